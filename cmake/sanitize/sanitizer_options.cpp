// Linked into every program of the sanitizer build (RADON_SANITIZE): the
// options AddressSanitizer starts with, before ASAN_OPTIONS adds to them.
//
// intercept_tls_get_addr=0: GCC's sanitizer runtime up to GCC 13 takes a
// thread-local block that happens to start 16 bytes into a page for one with
// an old glibc's header and reads a bogus range from the two words before it;
// the leak check at exit then faults on that range ("Tracer caught signal
// 11") in about one run of two of a test that prints a PDF, whose printing
// libraries allocate such blocks. Without the interception the leak check
// still scans every thread's stack, static TLS and the heap; only the blocks
// of dynamically loaded libraries' TLS are no longer roots.
extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
