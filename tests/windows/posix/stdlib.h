/* SPDX-License-Identifier: Apache-2.0 */
// mingw-w64's <stdlib.h> plus setenv and unsetenv, which the stream tests
// use to set KESTREL_VARIANT (implemented in posix.cpp).
#ifndef KESTREL_TESTS_WINDOWS_STDLIB_H
#define KESTREL_TESTS_WINDOWS_STDLIB_H

#include_next <stdlib.h>

int setenv(const char *name, const char *value, int overwrite);
int unsetenv(const char *name);

#endif
