// SPDX-License-Identifier: Apache-2.0
// The shipped shared library: symbol aliases, and the status words of the
// three variants seen side by side.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "kestrel.h"

namespace {

void *exported(const std::string &name) {
  static void *library = dlopen(KESTREL_LIBRARY_PATH, RTLD_NOW);
  EXPECT_NE(library, nullptr) << dlerror();
  return library == nullptr ? nullptr : dlsym(library, name.c_str());
}

}  // namespace

#include "support/library_checks.h"
