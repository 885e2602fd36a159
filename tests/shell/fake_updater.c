/* A stand-in for the maker's updater library: NotifyUpdate writes its nine arguments, one per
   line (texts in UTF-8), to the file named by QX_FAKE_UPDATER_LOG. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static void PutUtf8(FILE* f, const wchar_t* text) {
  for (; text && *text; ++text) {
    unsigned long c = (unsigned long)*text;
    if (c < 0x80) {
      fputc((int)c, f);
    } else if (c < 0x800) {
      fputc((int)(0xC0 | (c >> 6)), f);
      fputc((int)(0x80 | (c & 0x3F)), f);
    } else if (c < 0x10000) {
      fputc((int)(0xE0 | (c >> 12)), f);
      fputc((int)(0x80 | ((c >> 6) & 0x3F)), f);
      fputc((int)(0x80 | (c & 0x3F)), f);
    } else {
      fputc((int)(0xF0 | (c >> 18)), f);
      fputc((int)(0x80 | ((c >> 12) & 0x3F)), f);
      fputc((int)(0x80 | ((c >> 6) & 0x3F)), f);
      fputc((int)(0x80 | (c & 0x3F)), f);
    }
  }
  fputc('\n', f);
}

void NotifyUpdate(void* frame, const wchar_t* title, const wchar_t* area, const wchar_t* folder, int p1, int p2, int p3,
                  int p4, int flag) {
  const char* path = getenv("QX_FAKE_UPDATER_LOG");
  if (!path) return;
  FILE* f = fopen(path, "w");
  if (!f) return;
  fprintf(f, "%p\n", frame);
  PutUtf8(f, title);
  PutUtf8(f, area);
  PutUtf8(f, folder);
  fprintf(f, "%d\n%d\n%d\n%d\n%d\n", p1, p2, p3, p4, flag);
  fclose(f);
}
