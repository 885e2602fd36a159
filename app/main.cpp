// Program entry. The window shell that the program runs is not built yet; until then the
// program reports that and ends.

#include <cstdio>

int main() {
  std::fputs("QXDeskhive_Wnd: the window shell is not built yet\n", stderr);
  return 0;
}
