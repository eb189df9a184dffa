/* SPDX-License-Identifier: Apache-2.0 */
// mingw-w64's <unistd.h> plus the one sysconf query the tests make
// (implemented in posix.cpp).
#ifndef KESTREL_TESTS_WINDOWS_UNISTD_H
#define KESTREL_TESTS_WINDOWS_UNISTD_H

#include_next <unistd.h>

#define _SC_PAGESIZE 30

long sysconf(int name);

#endif
