// A module as the program loads them (the updater library is one): it carries no HTTP client of
// its own and links against the program's CHttpSocket, resolved when it is loaded.

#include <cstring>

#include "net/http_socket.h"

extern "C" int FormatRequestThroughHost(const char* server, const char* object, char* out, int size) {
  CHttpSocket http;
  long length = 0;
  const char* header = http.FormatRequestHeader(const_cast<char*>(server), const_cast<char*>(object), length);
  if (!header || length <= 0 || length >= size) return 0;
  std::memcpy(out, header, static_cast<size_t>(length));
  out[length] = '\0';
  return static_cast<int>(length);
}
