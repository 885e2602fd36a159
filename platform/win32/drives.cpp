/*
 * Answers drive questions from the kernel's mount table, which is read again on each call, so a
 * newly mounted disk shows up at once. The drive list goes through DiskMounts, which narrows the
 * table by file system type and device. GetDriveTypeW searches the whole table instead, so it can
 * also classify network and memory mounts that the list leaves out.
 */
#include "win32/drives.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"

namespace {

struct Mount {
  std::string device;
  std::string point;
  std::string type;
};

// Mount table fields escape blanks and backslashes as octal.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // "\040" is octal for 32, a blank: the three digits are consumed here and the loop's own step
    // passes the backslash. The length test makes sure three characters follow.
    if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
      out.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

std::vector<Mount> ReadMounts() {
  std::vector<Mount> mounts;
  std::ifstream in("/proc/self/mounts");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Mount m;
    // Splitting at blanks works because blanks inside a field are still escaped, so Unescape must
    // come after the split. A line with fewer than three fields is dropped.
    if (fields >> m.device >> m.point >> m.type) {
      m.point = Unescape(m.point);
      mounts.push_back(std::move(m));
    }
  }
  return mounts;
}

bool IsDiskType(const std::string& type) {
  static const std::set<std::string> kDisk = {"ext2",     "ext3",    "ext4",    "xfs",    "btrfs", "vfat",
                                              "exfat",    "ntfs",    "ntfs3",   "f2fs",   "zfs",   "jfs",
                                              "reiserfs", "fuseblk", "overlay", "hfsplus"};
  return kDisk.count(type) != 0;
}
bool IsRemoteType(const std::string& type) {
  return type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3";
}
bool IsMemoryType(const std::string& type) { return type == "tmpfs" || type == "ramfs"; }

// The disk mounts, each device once (its first mount point).
std::vector<Mount> DiskMounts() {
  std::vector<Mount> disks;
  std::set<dev_t> seen;
  for (const Mount& m : ReadMounts()) {
    if (!IsDiskType(m.type)) continue;
    struct stat st {};
    // A mount point that cannot be examined is left out. A file system mounted on "/" and bound
    // again elsewhere reports the same st_dev, so the second insert fails and the first mount
    // point stands for both.
    if (stat(m.point.c_str(), &st) != 0 || !seen.insert(st.st_dev).second) continue;
    disks.push_back(m);
  }
  return disks;
}

bool IsRemovableDevice(const std::string& device) {
  if (device.rfind("/dev/", 0) != 0) return false;
  std::string name = device.substr(5);
  // A partition ("sdb1") belongs to its disk ("sdb").
  while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
  std::ifstream flag("/sys/block/" + name + "/removable");
  int removable = 0;
  // A missing or unreadable flag file makes the extraction fail, which counts as not removable.
  return flag >> removable && removable == 1;
}

}  // namespace

DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer) {
  std::wstring list;
  for (const Mount& m : DiskMounts()) {
    list += win32::Utf8ToWide(m.point);
    list.push_back(L'\0');
  }
  // For "/" and "/home" the list holds 2 + 6 = 8 characters, so 9 are needed: a buffer of 9
  // returns 8, a smaller or null one returns 9 and is left untouched.
  if (list.size() + 1 > bufferLength || !buffer) return static_cast<DWORD>(list.size() + 1);
  std::copy(list.begin(), list.end(), buffer);
  buffer[list.size()] = L'\0';
  return static_cast<DWORD>(list.size());
}

UINT GetDriveTypeW(LPCWSTR root) {
  if (!root) return DRIVE_NO_ROOT_DIR;
  std::string point = win32::ToSystemPath(root);
  while (point.size() > 1 && point.back() == '/') point.pop_back();
  if (point.empty()) point.push_back('/');  // not = "/": GCC 12 takes that for an overlapping copy
  std::vector<Mount> mounts = ReadMounts();
  // The last mount on a point is the one in force.
  for (auto m = mounts.rbegin(); m != mounts.rend(); ++m) {
    if (m->point != point) continue;
    if (IsDiskType(m->type)) return IsRemovableDevice(m->device) ? DRIVE_REMOVABLE : DRIVE_FIXED;
    if (IsRemoteType(m->type)) return DRIVE_REMOTE;
    if (IsMemoryType(m->type)) return DRIVE_RAMDISK;
    // Mounted, but of a type in none of the three groups, such as proc.
    return DRIVE_UNKNOWN;
  }
  return DRIVE_NO_ROOT_DIR;
}
