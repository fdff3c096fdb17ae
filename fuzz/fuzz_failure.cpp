/*
 * Ends a failed check with abort, whose signal libFuzzer records as a crash.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

void FuzzFailure(const char* target, const char* what) {
  std::fprintf(stderr, "fuzz %s: %s\n", target, what);
  std::abort();
}
