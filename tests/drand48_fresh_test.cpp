// SPDX-License-Identifier: Apache-2.0
// The shared drand48 state as the library is loaded: x = 0 with the standard
// parameters, so the first drand48() is the addend 11 times 2^-48.  A program
// of its own, with a plain main, so that nothing draws before the check.
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kestrel_drand48.h"

namespace {

int failures = 0;

void check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

// glibc's drand48 starts from the same state, so a mislink to libc would
// pass the value check: insist that the calls bind into libkestrel.
bool resolves_into_kestrel(const char *name, void *address) {
  Dl_info info;
  if (address != dlsym(RTLD_DEFAULT, name) || dladdr(address, &info) == 0 ||
      info.dli_fname == nullptr) {
    fprintf(stderr, "%s: cannot locate its definition\n", name);
    return false;
  }
  if (strstr(info.dli_fname, "kestrel") == nullptr) {
    fprintf(stderr, "%s resolves into %s: link libkestrel ahead of libc\n", name,
            info.dli_fname);
    return false;
  }
  return true;
}

}  // namespace

int main() {
  const double first = drand48();

  check(resolves_into_kestrel("drand48", reinterpret_cast<void *>(&drand48)),
        "drand48 is kestrel's");
  check(resolves_into_kestrel("seed48", reinterpret_cast<void *>(&seed48)),
        "seed48 is kestrel's");
  check(first == 11 * 0x1p-48, "first drand48() == 11 * 2^-48");
  if (first != 11 * 0x1p-48) fprintf(stderr, "  got %a\n", first);

  // The state is now the addend itself.
  unsigned short probe[3] = {0, 0, 0};
  const unsigned short *saved = seed48(probe);
  check(saved[0] == 11 && saved[1] == 0 && saved[2] == 0, "state after it is 11");

  if (failures == 0) printf("drand48_fresh_test: passed\n");
  return failures == 0 ? 0 : 1;
}
