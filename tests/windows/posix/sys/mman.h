/* SPDX-License-Identifier: Apache-2.0 */
// Anonymous private mappings and page protection, as the tests use them;
// posix.cpp implements them over VirtualAlloc and VirtualProtect.
#ifndef KESTREL_TESTS_WINDOWS_SYS_MMAN_H
#define KESTREL_TESTS_WINDOWS_SYS_MMAN_H

#include <stddef.h>

#define PROT_NONE 0
#define PROT_READ 1
#define PROT_WRITE 2
#define MAP_PRIVATE 2
#define MAP_ANONYMOUS 0x20
#define MAP_FAILED ((void *)-1)

void *mmap(void *address, size_t length, int protection, int flags, int fd, long offset);
int mprotect(void *address, size_t length, int protection);
int munmap(void *address, size_t length);

#endif
