// ThreadSanitizer cannot see the dynamic loader's own lock: code-page converters load and unload
// their modules through it (glibc's iconv), from the client and the local server threads alike,
// and TSan reports those loader-internal accesses as races. Only frames inside the loader are
// suppressed; every race in the program's code is still reported.
extern "C" const char* __tsan_default_suppressions() {
  return "race:_dl_close_worker\n"
         "race:_dl_check_map_versions\n"
         "race:_dl_map_object\n"
         "race:_dl_open\n";
}
