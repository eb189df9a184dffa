// A program of another project: kestrel_stream.h only, any C++ compiler.
// Checks that the library it was linked with is the version its build system
// found and that mt19937 gives std::mt19937's values.
#include <kestrel_stream.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#ifndef KESTREL_FOUND_VERSION
#error "build with -DKESTREL_FOUND_VERSION=\"<the version the build system found>\""
#endif

int main() {
  if (std::strcmp(kestrel_version(), KESTREL_FOUND_VERSION) != 0) {
    std::fprintf(stderr, "linked kestrel %s, found %s\n", kestrel_version(),
                 KESTREL_FOUND_VERSION);
    return 1;
  }
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489, KESTREL_VARIANT_AUTO);
  if (stream == nullptr) {
    std::fprintf(stderr, "kestrel_stream_new: %s\n",
                 kestrel_status_message(kestrel_stream_get_status()));
    return 1;
  }
  std::vector<uint32_t> values(10000);
  int status = kestrel_stream_fill_u32(stream, values.size(), values.data());
  const char *variant = kestrel_variant_name(kestrel_stream_variant(stream));
  kestrel_stream_delete(stream);
  if (status != STATUS_OK) {
    std::fprintf(stderr, "kestrel_stream_fill_u32: %s\n", kestrel_status_message(status));
    return 1;
  }
  std::mt19937 reference(5489);
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i] != reference()) {
      std::fprintf(stderr, "value %zu differs from std::mt19937\n", i);
      return 1;
    }
  }
  std::printf("kestrel %s (%s): %zu mt19937 values equal std::mt19937's\n", kestrel_version(),
              variant, values.size());
  return 0;
}
