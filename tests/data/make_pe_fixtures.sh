#!/usr/bin/env bash
# Rebuilds the PE fixtures in tests/data/pe from nothing but this script: PNG pictures drawn by
# a few lines of Python, icons made from them with icoutils, resource scripts compiled with the
# mingw-w64 resource compiler, linked with an entry that only returns.
#
#   ver_full.exe      PE32+, VERSIONINFO (0804/1200, ProductVersion "1.2.3.4", Chinese strings),
#                     icon group 1 with 16, 32, 48 (9640 bytes) and 256 (270376 bytes) images
#   ver_notrans.exe   PE32, VERSIONINFO without VarFileInfo (strings under 000004e4), no icons
#   icon_named.exe    PE32+, one icon group named MAINICON (16, 32), no version block
#   icon_oversize.exe PE32+, one icon group whose only image is 128x128 (67624 bytes)
#   icon_png.exe      PE32+, icon group with a 16x16 bitmap (1128 bytes) and a 64x64 PNG image (~16 KB)
#   icon_wide.exe     PE32+, hand-made group whose image header claims 1200 pixels width
#   icon_missing.exe  PE32+, hand-made group naming an RT_ICON id the file does not hold
#   no_resources.exe  PE32+, no resource section at all
#
# Needs: binutils-mingw-w64-x86-64, icoutils, python3, cpp (the resource compiler preprocesses with it). Run from anywhere.
set -euo pipefail

out="$(cd "$(dirname "$0")" && pwd)/pe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"

python3 - <<'PY'
import struct, zlib

def png(path, size, rgba):
    raw = b"".join(b"\0" + bytes(rgba) * size for _ in range(size))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

for size, colour in ((16, (255, 0, 0, 255)), (32, (0, 255, 0, 255)), (48, (0, 0, 255, 255)),
                     (128, (9, 9, 9, 255)), (256, (200, 100, 50, 255))):
    png(f"p{size}.png", size, colour)

# A 64x64 picture of noise: its PNG stays near 16 KB, larger than a 16x16 bitmap image.
import random
random.seed(7)
noise = bytes(random.randrange(256) for _ in range(64 * 64 * 4))
raw = b"".join(b"\0" + noise[y * 256:(y + 1) * 256] for y in range(64))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
with open("noise64.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))

# A group directory with one entry naming RT_ICON `image_id`, and a bitmap image whose header
# says `width` x `width` (the bytes after the header are filler).
def group(path, entries):
    data = struct.pack("<HHH", 0, 1, len(entries))
    for width, size, image_id in entries:
        data += struct.pack("<BBBBHHIH", width & 0xff, width & 0xff, 0, 0, 1, 32, size, image_id)
    open(path, "wb").write(data)

def bitmap(path, width, total):
    header = struct.pack("<IiiHHIIiiII", 40, width, width * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    open(path, "wb").write(header + b"\x11" * (total - len(header)))

bitmap("wide.bin", 1200, 2000)
group("wide_group.bin", [(0, 2000, 5)])
bitmap("small.bin", 16, 40 + 16 * 16 * 4 + 16 * 4)
group("missing_group.bin", [(16, 40 + 16 * 16 * 4 + 16 * 4, 1), (32, 4264, 9)])
PY

icotool -c -b 32 -o full.ico p16.png p32.png p48.png p256.png
icotool -c -b 32 -o named.ico p16.png p32.png
icotool -c -b 32 -o oversize.ico p128.png
icotool -c -b 32 -o png.ico p16.png -r noise64.png

cat > ver_full.rc <<'RC'
#pragma code_page(65001)
1 ICON "full.ico"
1 VERSIONINFO
FILEVERSION 1,2,3,4
PRODUCTVERSION 1,2,3,4
FILEFLAGSMASK 0x3f
FILEOS 0x40004
FILETYPE 0x1
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "080404b0"
    BEGIN
      VALUE "CompanyName", "Tovrek 软件"
      VALUE "FileDescription", "测试程序"
      VALUE "FileVersion", "1, 2, 3, 4"
      VALUE "ProductName", "测试程序"
      VALUE "ProductVersion", "1.2.3.4"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x804, 1200
  END
END
RC

cat > ver_notrans.rc <<'RC'
1 VERSIONINFO
FILEVERSION 5,6,7,8
PRODUCTVERSION 5,6,7,8
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "000004e4"
    BEGIN
      VALUE "FileVersion", "5.6.7.8"
      VALUE "ProductVersion", "5.6.7.8"
    END
  END
END
RC

echo 'MAINICON ICON "named.ico"' > icon_named.rc
echo '1 ICON "oversize.ico"' > icon_oversize.rc
echo '1 ICON "png.ico"' > icon_png.rc
printf '5 3 "wide.bin"\n1 14 "wide_group.bin"\n' > icon_wide.rc
printf '1 3 "small.bin"\n1 14 "missing_group.bin"\n' > icon_missing.rc

printf '.text\n.globl start\nstart:\n  ret\n' > start.s
x86_64-w64-mingw32-as -o start64.o start.s
x86_64-w64-mingw32-as --32 -o start32.o start.s

link64() {  # name [rc]
  local objs=(start64.o)
  if [ -n "${2:-}" ]; then
    x86_64-w64-mingw32-windres --preprocessor=cpp -c 65001 -O coff -F pe-x86-64 -i "$2" -o "$1.res.o"
    objs+=("$1.res.o")
  fi
  x86_64-w64-mingw32-ld -m i386pep --no-insert-timestamp --entry=start --subsystem=windows -o "$out/$1.exe" "${objs[@]}"
}

link64 ver_full ver_full.rc
link64 icon_named icon_named.rc
link64 icon_oversize icon_oversize.rc
link64 icon_png icon_png.rc
link64 icon_wide icon_wide.rc
link64 icon_missing icon_missing.rc
link64 no_resources

x86_64-w64-mingw32-windres --preprocessor=cpp -O coff -F pe-i386 -i ver_notrans.rc -o ver_notrans.res.o
# The x86-64 package ships no 32-bit linker script; this one places just code and resources.
cat > pe32.x <<'LD'
OUTPUT_FORMAT(pei-i386)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + (__section_alignment__ < 0x1000 ? . : __section_alignment__) : { *(.text) }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4) { KEEP(*(.rsrc)) KEEP(*(.rsrc$*)) }
  /DISCARD/ : { *(.*) }
}
LD
x86_64-w64-mingw32-ld -m i386pe --no-insert-timestamp -T pe32.x --entry=start --subsystem=windows -o "$out/ver_notrans.exe" start32.o ver_notrans.res.o

# The icons the fixtures were made from, for comparing extracted images.
cp full.ico png.ico "$out/"
ls -l "$out"
