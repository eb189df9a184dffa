// SPDX-License-Identifier: Apache-2.0
// A program of another project: kestrel_stream.h only, any C++ compiler.
// Checks that the library it was linked with is the version its build system
// found and that mt19937 gives the reference code's first values for its
// published key.
#include <kestrel_stream.h>

#include <cstdio>
#include <cstring>

#ifndef KESTREL_FOUND_VERSION
#error "build with -DKESTREL_FOUND_VERSION=\"<the version the build system found>\""
#endif

int main() {
  if (std::strcmp(kestrel_version(), KESTREL_FOUND_VERSION) != 0) {
    std::fprintf(stderr, "linked kestrel %s, found %s\n", kestrel_version(),
                 KESTREL_FOUND_VERSION);
    return 1;
  }
  const uint64_t key[] = {0x123, 0x234, 0x345, 0x456};
  const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
  kestrel_stream stream = kestrel_stream_new_ex(KESTREL_ENGINE_MT19937, 4, key,
                                                KESTREL_VARIANT_AUTO);
  if (stream == nullptr) {
    std::fprintf(stderr, "kestrel_stream_new_ex: %s\n",
                 kestrel_status_message(kestrel_stream_get_status()));
    return 1;
  }
  uint32_t values[5];
  int status = kestrel_stream_fill_u32(stream, 5, values);
  const char *variant = kestrel_variant_name(kestrel_stream_variant(stream));
  kestrel_stream_delete(stream);
  if (status != STATUS_OK) {
    std::fprintf(stderr, "kestrel_stream_fill_u32: %s\n", kestrel_status_message(status));
    return 1;
  }
  if (std::memcmp(values, expected, sizeof values) != 0) {
    std::fprintf(stderr, "mt19937 gives %u %u %u %u %u\n", values[0], values[1], values[2],
                 values[3], values[4]);
    return 1;
  }
  std::printf("kestrel %s (%s): mt19937 gives the reference values\n", kestrel_version(),
              variant);
  return 0;
}
