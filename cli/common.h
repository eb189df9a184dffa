/* SPDX-License-Identifier: Apache-2.0 */
// Names, number parsing and the stream handle shared by the commands of the
// kestrel tool.  The tool speaks only the stream interface.
#ifndef KESTREL_CLI_COMMON_H
#define KESTREL_CLI_COMMON_H

#include <kestrel_stream.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kcli {

// An engine kind of KESTREL_ENGINE_KINDS.
struct EngineKind {
  const char *name;
  int kind;
  int raw_bits;
  int seed_bits;
};
const std::vector<EngineKind> &engine_kinds();
const EngineKind *find_engine(const std::string &name);

// A variant of KESTREL_VARIANTS, AUTO first.
struct VariantName {
  const char *name;
  int variant;
};
const std::vector<VariantName> &variant_names();
std::string joined(const std::vector<std::string> &names, const char *separator = ", ");
std::vector<std::string> engine_name_list();
std::vector<std::string> variant_name_list();
// The variants this processor runs, widest last.
std::vector<std::string> supported_variants();

// Counts: digits with an optional suffix k, M, G, T (powers of 1000) or Ki,
// Mi, Gi, Ti (powers of 1024); "inf" where allowed.  nullopt: not a count.
constexpr uint64_t kInfinite = UINT64_MAX;
std::optional<uint64_t> parse_count(const std::string &text, bool allow_infinite);
extern const char *const kCountForms;
// A finite decimal or hexadecimal floating-point number.
std::optional<double> parse_real(const std::string &text);
std::optional<uint64_t> parse_unsigned(const std::string &text);
std::optional<int64_t> parse_signed(const std::string &text);
// Entropy words of a seed as numpy's SeedSequence takes it: whole numbers
// >= 0 of any size, separated by commas, each as its base-2^32 digits,
// least significant first (0 is one word 0).  nullopt: not such a list.
std::optional<std::vector<uint32_t>> parse_seed_words(const std::string &text);

// A bad request: one line naming the option; the tool exits with status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Owns one stream: from a raw seed, or seeded from entropy words.
class Stream {
 public:
  Stream(int kind, uint64_t seed, int variant);
  Stream(int kind, const std::vector<uint32_t> &words, int variant);
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
  ~Stream() { kestrel_stream_delete(handle_); }
  kestrel_stream get() const { return handle_; }

 private:
  // Throws the error of a constructor that returned null; `seed` names the
  // seed option as given.
  [[noreturn]] static void refused(int variant, const std::string &seed);
  kestrel_stream handle_;
};

}  // namespace kcli

#endif
