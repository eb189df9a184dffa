// SPDX-License-Identifier: Apache-2.0
// The POSIX calls of the tests' shims (sys/mman.h, unistd.h, stdlib.h) over
// the Win32 API; only what the tests ask for: anonymous private read-write
// mappings, the page size, and setting and removing environment variables.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void *mmap(void *, size_t length, int protection, int flags, int fd, long) {
  if (protection != (PROT_READ | PROT_WRITE) || flags != (MAP_PRIVATE | MAP_ANONYMOUS) ||
      fd != -1) {
    return MAP_FAILED;
  }
  void *memory = VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  return memory == nullptr ? MAP_FAILED : memory;
}

int mprotect(void *address, size_t length, int protection) {
  const DWORD wanted = protection == PROT_NONE ? PAGE_NOACCESS
                       : (protection & PROT_WRITE) ? PAGE_READWRITE
                                                   : PAGE_READONLY;
  DWORD previous;
  return VirtualProtect(address, length, wanted, &previous) ? 0 : -1;
}

int munmap(void *address, size_t) { return VirtualFree(address, 0, MEM_RELEASE) ? 0 : -1; }

long sysconf(int name) {
  if (name != _SC_PAGESIZE) return -1;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return static_cast<long>(info.dwPageSize);
}

// _putenv_s changes the environment of the process, which the DLL reads too;
// an empty value removes the variable.
int setenv(const char *name, const char *value, int overwrite) {
  if (!overwrite && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

int unsetenv(const char *name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
