// SPDX-License-Identifier: Apache-2.0
#include "common.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kcli {

// Turns the names and numbers of the command line into values the stream library takes, and wraps
// the library's stream handle. The engine and variant tables are expanded from the library's own
// list macros, once each on first use, and the lookups and name lists read from them. The parsers
// accept a whole string or give nullopt, so they serve both to validate an option and to read it
// later. Stream turns a null handle into an exception whose text names the setting at fault.
const std::vector<EngineKind> &engine_kinds() {
#define KCLI_ENGINE_(NAME, name, number, raw_bits, seed_bits) \
  {#name, KESTREL_ENGINE_##NAME, raw_bits, seed_bits},
  static const std::vector<EngineKind> kinds = {KESTREL_ENGINE_KINDS(KCLI_ENGINE_)};
#undef KCLI_ENGINE_
  return kinds;
}

const EngineKind *find_engine(const std::string &name) {
  for (const EngineKind &kind : engine_kinds())
    if (name == kind.name) return &kind;
  return nullptr;
}

const std::vector<VariantName> &variant_names() {
#define KCLI_VARIANT_(NAME, name, number, bytes) {#name, KESTREL_VARIANT_##NAME},
  static const std::vector<VariantName> names = {{"auto", KESTREL_VARIANT_AUTO},
                                                 KESTREL_VARIANTS(KCLI_VARIANT_)};
#undef KCLI_VARIANT_
  return names;
}

std::string joined(const std::vector<std::string> &names, const char *separator) {
  std::string text;
  for (const std::string &name : names) text += (text.empty() ? "" : separator) + name;
  return text;
}

std::vector<std::string> engine_name_list() {
  std::vector<std::string> names;
  for (const EngineKind &kind : engine_kinds()) names.push_back(kind.name);
  return names;
}

std::vector<std::string> variant_name_list() {
  std::vector<std::string> names;
  for (const VariantName &variant : variant_names()) names.push_back(variant.name);
  return names;
}

std::vector<std::string> supported_variants() {
  std::vector<std::string> names;
  for (const VariantName &variant : variant_names())
    if (variant.variant != KESTREL_VARIANT_AUTO && kestrel_variant_supported(variant.variant))
      names.push_back(variant.name);
  return names;
}

const char *const kCountForms =
    "a whole number with an optional suffix k, M, G, T (powers of 1000) or Ki, Mi, Gi, Ti "
    "(powers of 1024)";

std::optional<uint64_t> parse_count(const std::string &text, bool allow_infinite) {
  if (allow_infinite && text == "inf") return kInfinite;
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Nineteen digits stay below 2^64 (9999999999999999999 is about 1.0e19, the limit 1.8e19), so
  // strtoull cannot overflow here. Longer text is refused even if it starts with zeros.
  if (digits == 0 || digits > 19) return std::nullopt;
  uint64_t value = std::strtoull(text.substr(0, digits).c_str(), nullptr, 10);
  const std::string suffix = text.substr(digits);
  static const char *const kSuffixes[] = {"k", "M", "G", "T"};
  uint64_t multiplier = 1;
  if (!suffix.empty()) {
    const bool binary = suffix.size() == 2 && suffix[1] == 'i';
    if (suffix.size() != 1 && !binary) return std::nullopt;
    std::string letter = suffix.substr(0, 1);
    // The table spells thousand as k while the binary suffix is Ki; a lone K finds no match and is
    // refused.
    if (binary && letter == "K") letter = "k";
    int power = 0;
    while (power < 4 && letter != kSuffixes[power]) ++power;
    if (power == 4) return std::nullopt;
    // power is an index, so the loop runs once more than its value: 2Mi finds power 1, multiplies
    // twice to 1048576 and gives 2097152.
    for (int i = 0; i <= power; ++i) multiplier *= binary ? 1024 : 1000;
  }
  // Dividing first keeps the product from wrapping, and the - 1 keeps a finite count from
  // equalling kInfinite.
  if (value > (kInfinite - 1) / multiplier) return std::nullopt;
  return value * multiplier;
}

std::optional<double> parse_real(const std::string &text) {
  if (text.empty()) return std::nullopt;
  char *end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // strtod reads "nan" and "inf" as numbers, hence the isfinite test; the test of *end refuses
  // trailing text such as "1x".
  if (*end != '\0' || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<uint64_t> parse_unsigned(const std::string &text) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  errno = 0;
  const uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
  // Twenty digits can still exceed 2^64 - 1, which strtoull reports through errno, hence the reset
  // above.
  if (errno == ERANGE) return std::nullopt;
  return value;
}

std::optional<int64_t> parse_signed(const std::string &text) {
  const bool negative = !text.empty() && text[0] == '-';
  const auto magnitude = parse_unsigned(negative ? text.substr(1) : text);
  if (!magnitude || *magnitude > uint64_t(INT64_MAX) + (negative ? 1 : 0)) return std::nullopt;
  // Subtracting in unsigned arithmetic lets -9223372036854775808 through: its magnitude 2^63 does
  // not fit int64_t, but 0 - 2^63 wraps to the right bits.
  return negative ? int64_t(0 - *magnitude) : int64_t(*magnitude);
}

std::optional<std::vector<uint32_t>> parse_seed_words(const std::string &text) {
  std::vector<uint32_t> words;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string number =
        text.substr(start, comma == std::string::npos ? comma : comma - start);
    if (number.empty()) return std::nullopt;
    // Decimal digits to base 2^32, most significant digit first.
    std::vector<uint32_t> digits{0};
    for (char c : number) {
      if (c < '0' || c > '9') return std::nullopt;
      uint64_t carry = uint64_t(c - '0');
      // Multiplies the number so far by 10 and adds the next digit. At the last digit of
      // 4294967296 the list is {429496729}: value is 4294967296, the word becomes 0 and the carry
      // 1 is appended, giving the words 0, 1.
      for (uint32_t &digit : digits) {
        const uint64_t value = uint64_t(digit) * 10 + carry;
        digit = uint32_t(value);
        carry = value >> 32;
      }
      if (carry != 0) digits.push_back(uint32_t(carry));
    }
    words.insert(words.end(), digits.begin(), digits.end());
    if (comma == std::string::npos) return words;
    start = comma + 1;
  }
}

Stream::Stream(int kind, uint64_t seed, int variant)
    : handle_(kestrel_stream_new(kind, seed, variant)) {
  if (handle_ == nullptr) refused(variant, "--raw-seed " + std::to_string(seed));
}

Stream::Stream(int kind, const std::vector<uint32_t> &words, int variant)
    : handle_(kestrel_stream_new_seeded(kind, words.data(), words.size(), variant)) {
  if (handle_ == nullptr) refused(variant, "--seed");
}

void Stream::refused(int variant, const std::string &seed) {
  // Read first, since supported_variants() below calls the library again.
  const int status = kestrel_stream_get_status();
  if (status == STATUS_NO_MEMORY) throw std::runtime_error(kestrel_status_message(status));
  const char *environment = std::getenv("KESTREL_VARIANT");
  std::vector<std::string> variants = variant_name_list();
  variants.erase(variants.begin());  // "auto"
  const std::string runs = "this processor does not run it (it runs " +
                           joined(supported_variants()) + ")";
  if (variant == KESTREL_VARIANT_AUTO && environment != nullptr)
    throw UsageError(std::string("KESTREL_VARIANT=") + environment + ": " +
                     (status == STATUS_UNSUPPORTED ? runs : "not one of " + joined(variants)));
  if (status == STATUS_UNSUPPORTED)
    throw UsageError(std::string("--variant ") + kestrel_variant_name(variant) + ": " + runs);
  throw UsageError(seed + ": " + kestrel_status_message(status));
}

}  // namespace kcli
