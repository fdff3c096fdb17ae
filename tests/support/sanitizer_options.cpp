// Options for the sanitizer runtime of every test program (asan preset only).
//
// intercept_tls_get_addr=0: GCC 12's LeakSanitizer reads the dynamic TLS blocks it recorded from
// __tls_get_addr when it scans for leaks at exit, and with the glibc here some records are not
// real blocks; its scan then crashes ("Tracer caught signal 11") in programs that loaded Mesa's
// GL drivers, depending only on the programs' layout. Not recording them keeps the scan sound;
// static TLS and every thread's stack are still scanned.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
