// SPDX-License-Identifier: Apache-2.0
// The shared drand48 state of kestrel.dll as loaded at start-up: x = 0 with
// the standard parameters, so the first drand48() is 11 * 2^-48.  Its own
// program, with a plain main, so that nothing draws before the check.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

#include "kestrel_drand48.h"

int main() {
  const double first = drand48();
  int failures = 0;
  auto check = [&failures](bool ok, const char *what) {
    if (!ok) {
      fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };

  HMODULE owner = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&drand48), &owner);
  check(owner != nullptr && owner == GetModuleHandleA("kestrel.dll"), "drand48 is kestrel.dll's");
  check(first == 11 * 0x1p-48, "first drand48() == 11 * 2^-48");
  if (first != 11 * 0x1p-48) fprintf(stderr, "  got %a\n", first);

  unsigned short probe[3] = {0, 0, 0};
  const unsigned short *saved = seed48(probe);
  check(saved[0] == 11 && saved[1] == 0 && saved[2] == 0, "state after it is 11");

  if (failures == 0) printf("drand48_fresh_test: passed\n");
  return failures == 0 ? 0 : 1;
}
