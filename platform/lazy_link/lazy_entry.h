// Entry points of the program's own in place of the functions of a library it loads on first use.
//
// Nothing on the program's way to its first window calls these libraries; linking them would map
// and relocate each of them, and everything they need, at every start. Instead each function the
// program calls is a small entry point (the macro of lazy_entry.inc): its first call loads the
// library (lazy_link_bind.cpp) and stores the function's address, and every call then jumps
// straight there with the caller's registers and stack untouched, so any signature works. A
// function missing from a list is an undefined reference when the program links: add it there.
//
// Library numbers, as lazy_link_bind.cpp loads them.
#define LAZY_LINK_OPENSSL 0
#define LAZY_LINK_LIBZIP 1

#if !defined(__x86_64__)
#error "the entry points of libraries loaded on first use are written for x86-64"
#endif
