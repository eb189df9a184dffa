// SPDX-License-Identifier: Apache-2.0
// kestrel.hpp: C++17 classes over the stream interface (kestrel_stream.h),
// made to stand in for the standard library's engines and distributions.
// Header-only; any C++17 compiler (g++, clang++).  Failures of the library
// become exceptions here: std::invalid_argument for bad parameters (the text
// names the parameter and its value), std::bad_alloc for memory,
// std::runtime_error otherwise (a variant this processor cannot run, an
// operation the engine kind lacks).
//
//   kestrel::mt19937_engine eng;                    // as std::mt19937, value for value
//   std::seed_seq seq{1, 2, 3};
//   kestrel::mt19937_engine same(seq);              // == std::mt19937(seq)
//   kestrel::uniform_int_distribution<long long> die(1, 6);   // [1, 6]
//   kestrel::engine raw(kestrel::mt19937, 5489);   // the kind's own raw seeding
//   kestrel::normal_distribution<double>(0.0, 1.0).fill(eng, z.data(), z.size());
//
// Engines.  engine<Kind> is a RandomNumberEngine.  Seeded from a value or a
// seed sequence (and by default), it starts where the standard library's
// twin starts: mt19937_engine as std::mt19937, minstd_rand0 and minstd_rand
// as std's, mcg31m1_engine and mcg59_engine as the
// std::linear_congruential_engine of their multiplier and modulus.  The
// constructors that take a kind tag first, engine(kestrel::mcg59, seed),
// seed the kind's own way instead (kestrel_stream_new: for mt19937 a key of
// one word, for mcg31m1 and mcg59 the seed is the first value).
//
// Order of values.  An engine hands out its raw values through operator()
// from a buffer that it refills in bulk, and through fill() and discard(),
// which take what the buffer holds first: together they are one sequence,
// in order, nothing dropped or repeated.  A distribution given a kestrel
// engine draws its values from the engine's stream, after whatever raw
// values the engine holds buffered (those stay for the engine's operator());
// its operator() also draws a batch at a time and hands it out one by one,
// and its fill() takes that batch first.  reset() drops a distribution's
// batch.  So every value of the stream is used once, and the values of the
// engine alone, or of a distribution alone, keep the stream's order.  Given
// any other generator, a distribution draws from its operator() one value
// at a time.
#ifndef KESTREL_HPP
#define KESTREL_HPP

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <ios>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>
#if __has_include(<charconv>)
#include <charconv>
#endif

#include "kestrel_stream.h"

namespace kestrel {

// The variant a stream runs on: automatic picks the widest this processor
// runs (or the one KESTREL_VARIANT names), the others name one.
enum class variant : int {
  automatic = KESTREL_VARIANT_AUTO,
  sse2 = KESTREL_VARIANT_SSE2,
  archavx2 = KESTREL_VARIANT_ARCHAVX2,
  archavx512 = KESTREL_VARIANT_ARCHAVX512
};

namespace detail {
struct kind_tag {};
template <class Kind>
using if_kind = std::enable_if_t<std::is_base_of_v<kind_tag, Kind>>;
}  // namespace detail

// The second parameter keeps the constructors' deduction to kind tags
// (kestrel::rand, a function, goes through a constructor of its own).
template <class Kind, class = detail::if_kind<Kind>>
class engine;

namespace detail {

template <class Derived, class Result, class Param, class Generic>
class distribution;

// The value as a message shows it: the shortest text that reads back as it.
template <class T>
std::string shown(T value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
#else
  std::ostringstream out;
  out.precision(std::numeric_limits<T>::max_digits10);
  out << +value;
  return out.str();
#endif
}

[[noreturn]] inline void refuse(const char *who, const std::string &why) {
  throw std::invalid_argument(std::string(who) + ": " + why);
}

[[noreturn]] inline void throw_status(int status, const char *what) {
  const std::string message = std::string(what) + ": " + kestrel_status_message(status);
  switch (status) {
    case KESTREL_STATUS_NO_MEMORY:
      throw std::bad_alloc();
    case KESTREL_STATUS_BAD_COUNT:
    case KESTREL_STATUS_BAD_ARGUMENT:
    case KESTREL_STATUS_BAD_STRIDE:
    case KESTREL_STATUS_BAD_PARAMETERS:
      throw std::invalid_argument(message);
    default:
      throw std::runtime_error(message);
  }
}

inline void check(int status, const char *what) {
  if (status != KESTREL_STATUS_OK) throw_status(status, what);
}

// The raw values of each kind, for fill_raw.
inline int fill_raw(kestrel_stream stream, std::size_t n, std::uint32_t *out) {
  return kestrel_stream_fill_u32(stream, n, out);
}
inline int fill_raw(kestrel_stream stream, std::size_t n, std::uint64_t *out) {
  return kestrel_stream_fill_u64(stream, n, out);
}

// Facts of each kind from the list in kestrel_codes.h.
constexpr int seed_bits(int kind) {
#define KESTREL_KIND_SEED_BITS_(NAME, name, number, raw_bits, bits) \
  if (kind == number) return bits;
  KESTREL_ENGINE_KINDS(KESTREL_KIND_SEED_BITS_)
#undef KESTREL_KIND_SEED_BITS_
  return 0;
}
constexpr const char *kind_name(int kind) {
#define KESTREL_KIND_NAME_(NAME, name, number, raw_bits, seed_bits) \
  if (kind == number) return #name;
  KESTREL_ENGINE_KINDS(KESTREL_KIND_NAME_)
#undef KESTREL_KIND_NAME_
  return "unknown";
}

// Refuses, by name, what the stream constructors would refuse by code.
inline void check_variant(variant v, const char *who) {
  const int number = int(v);
  if (number == KESTREL_VARIANT_AUTO) return;
  if (kestrel_variant_name(number) == nullptr)
    refuse(who, "variant must be automatic, sse2, archavx2 or archavx512, got " + shown(number));
  if (!kestrel_variant_supported(number))
    throw std::runtime_error(std::string(who) + ": variant " + kestrel_variant_name(number) +
                             " does not run on this processor");
}
inline void check_seed(int kind, std::uint64_t seed, const char *what, const char *who) {
  if (seed_bits(kind) < 64 && seed >> seed_bits(kind) != 0)
    refuse(who, std::string(what) + " must be below 2^" + shown(seed_bits(kind)) + " for " +
                    kind_name(kind) + ", got " + shown(seed));
}

// Tells engines apart for the distributions' batches (an address can be
// reused by a later engine).
inline std::atomic<std::uint64_t> next_engine_id{1};

// What every kind tag gives: its number, the type and range of its raw
// values, and its std twin's default seed.
template <int Kind, class Result, Result Min, Result Max, Result DefaultSeed>
struct kind : kind_tag {
  // The kind's number (KESTREL_ENGINE_*), raw value type, range and default seed.
  static constexpr int id = Kind;
  using result_type = Result;
  static constexpr Result min = Min;
  static constexpr Result max = Max;
  static constexpr Result default_seed = DefaultSeed;
};
// x_{i+1} = multiplier x_i mod modulus, values 1 to modulus - 1.
template <int Kind, class Result, Result Multiplier, Result Modulus>
struct congruential : kind<Kind, Result, 1, Modulus - 1, 1> {
  // The recurrence's constants.
  static constexpr Result multiplier = Multiplier;
  static constexpr Result modulus = Modulus;
};

// The argument type of the function kestrel::rand, which no call of the C
// library's rand() can make.
struct kind_only {
  explicit kind_only() = default;
};

}  // namespace detail

// Engine kinds: the tag picks the engine's type, and with it the range of
// its raw values (the congruential kinds' std twins have the same).
struct rand0_kind : detail::congruential<KESTREL_ENGINE_RAND0, std::uint32_t, 16807u, 2147483647u> {};
struct rand_kind : detail::congruential<KESTREL_ENGINE_RAND, std::uint32_t, 48271u, 2147483647u> {};
struct mcg31m1_kind
    : detail::congruential<KESTREL_ENGINE_MCG31M1, std::uint32_t, 1132489760u, 2147483647u> {};
struct mcg59_kind : detail::congruential<KESTREL_ENGINE_MCG59, std::uint64_t,
                                         302875106592253u /* 13^13 */, std::uint64_t(1) << 59> {};
struct mt19937_kind : detail::kind<KESTREL_ENGINE_MT19937, std::uint32_t, 0, 0xFFFFFFFFu, 5489u> {};
// The key is the seed; no std twin, so the default seed is key 0.
struct philox4x32_10_kind
    : detail::kind<KESTREL_ENGINE_PHILOX4X32_10, std::uint32_t, 0, 0xFFFFFFFFu, 0u> {};
// The tags that name a kind where an engine is made:
// kestrel::engine eng(kestrel::mt19937, 5489).
inline constexpr rand0_kind rand0{};
inline constexpr mcg31m1_kind mcg31m1{};
inline constexpr mcg59_kind mcg59{};
inline constexpr mt19937_kind mt19937{};
inline constexpr philox4x32_10_kind philox4x32_10{};
// rand names a function rather than an object, so that with `using
// namespace kestrel;` a call rand() still finds the C library's rand (an
// object of that name would make the call ambiguous).  It goes where the
// other tags go: kestrel::engine eng(kestrel::rand, 1).
constexpr rand_kind rand(detail::kind_only) { return {}; }

namespace detail {

// A saved stream (the versioned format of kestrel_stream_save) that puts
// the engine where its std twin starts from `value` or from a seed sequence.
struct state_image {
  unsigned char bytes[KESTREL_STREAM_STATE_BYTES] = {};
  std::size_t size = 0;

  void put(std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
  }
  explicit state_image(int kind) {
    const char magic[] = "KSTRSTAT";
    std::copy(magic, magic + 8, bytes);
    put(8, 1, 4);  // version
    put(12, std::uint64_t(kind), 4);
  }
};

template <class Kind>
state_image congruential_image(std::uint64_t state) {
  // std's seeding: state s mod m (0 becomes 1); its first value is a s.
  constexpr std::uint64_t m = Kind::modulus, a = Kind::multiplier;
  constexpr bool power_of_two = (m & (m - 1)) == 0;
  state %= m;
  if (state == 0) state = 1;
  const std::uint64_t next = power_of_two ? (a * state) & (m - 1) : (a * state) % m;
  std::uint64_t step = a;
  if (power_of_two) {
    // The format keeps the multiplier reduced modulo m / 2^t for a next
    // value 2^t u, u odd.
    int t = 0;
    while ((next >> t & 1) == 0) ++t;
    step &= (m >> t) - 1;
  }
  state_image image(Kind::id);
  image.put(16, next, 8);
  image.put(24, step, 8);
  image.size = 40;
  return image;
}

inline state_image mt19937_image(const std::uint32_t (&words)[624]) {
  state_image image(KESTREL_ENGINE_MT19937);
  image.put(32, 624, 4);  // every word used: the next value twists first
  for (std::size_t i = 0; i < 624; ++i) image.put(40 + 4 * i, words[i], 4);
  image.size = KESTREL_STREAM_STATE_BYTES;
  return image;
}

// philox4x32_10 at counter 0 of `key` (docs/parallel-streams.md).
inline state_image philox_image(std::uint64_t key) {
  state_image image(KESTREL_ENGINE_PHILOX4X32_10);
  image.put(16, key, 8);
  image.put(24, 1, 8);  // stride
  image.size = 56;
  return image;
}

template <class Kind>
state_image image_from_value(typename Kind::result_type value) {
  if constexpr (Kind::id == KESTREL_ENGINE_PHILOX4X32_10) {
    return philox_image(value);
  } else if constexpr (Kind::id == KESTREL_ENGINE_MT19937) {
    std::uint32_t words[624];
    words[0] = std::uint32_t(value);
    for (std::uint32_t i = 1; i < 624; ++i)
      words[i] = 1812433253u * (words[i - 1] ^ (words[i - 1] >> 30)) + i;
    return mt19937_image(words);
  } else {
    return congruential_image<Kind>(value);
  }
}

template <class Kind, class Sseq>
state_image image_from_sequence(Sseq &sequence) {
  if constexpr (Kind::id == KESTREL_ENGINE_PHILOX4X32_10) {
    // The key from two words, the first the low half.
    std::uint32_t words[2];
    sequence.generate(words, words + 2);
    return philox_image(std::uint64_t(words[1]) << 32 | words[0]);
  } else if constexpr (Kind::id == KESTREL_ENGINE_MT19937) {
    std::uint32_t words[624];
    sequence.generate(words, words + 624);
    // The 19937 bits of state (the top bit of the first word and the other
    // words) must not all be zero.
    if ((words[0] & 0x80000000u) == 0 &&
        std::all_of(words + 1, words + 624, [](std::uint32_t w) { return w == 0; }))
      words[0] = 0x80000000u;
    return mt19937_image(words);
  } else {
    // As std::linear_congruential_engine: k = ceil(log2(m) / 32) words
    // after three skipped ones (1 for the 31-bit kinds, 2 for mcg59).
    constexpr std::size_t k = Kind::modulus > (std::uint64_t(1) << 32) ? 2 : 1;
    std::uint32_t words[k + 3];
    sequence.generate(words, words + k + 3);
    std::uint64_t sum = 0;
    for (std::size_t j = 0; j < k; ++j) sum |= std::uint64_t(words[j + 3]) << (32 * j);
    return congruential_image<Kind>(sum);
  }
}

// A seed sequence for the engines: anything with generate() over 32-bit
// words (std::seed_seq among them).
template <class Sseq, class = void>
struct is_seed_sequence : std::false_type {};
template <class Sseq>
struct is_seed_sequence<Sseq, std::void_t<decltype(std::declval<Sseq &>().generate(
                                  std::declval<std::uint32_t *>(), std::declval<std::uint32_t *>()))>>
    : std::true_type {};

}  // namespace detail

// One stream of one kind: a RandomNumberEngine, whose min() and max() are
// the kind's exact range.  Copies continue the same values independently.
template <class Kind, class>
class engine {
 public:
  // The raw values' type, and how many values operator() reads ahead.
  using result_type = typename Kind::result_type;
  static constexpr std::size_t buffer_size = 512;
  // As the std twin's: 5489 for mt19937, 1 for the congruential kinds.
  static constexpr result_type default_seed = Kind::default_seed;

  engine() : engine(default_seed) {}
  // The std twin's stream for this seed (the congruential kinds: seed mod m,
  // 0 as 1); on any variant.
  // (Both delegate, so that the stream is released if seeding throws, as
  // a seed sequence's generate() may.)
  explicit engine(result_type value, kestrel::variant v = kestrel::variant::automatic)
      : engine(adopted, blank(v)) {
    seed(value);
  }
  // The std twin's stream for this seed sequence; on any variant.
  template <class Sseq, std::enable_if_t<detail::is_seed_sequence<Sseq>::value, int> = 0>
  explicit engine(Sseq &sequence, kestrel::variant v = kestrel::variant::automatic)
      : engine(adopted, blank(v)) {
    seed(sequence);
  }

  // The kind's own seeding (kestrel_stream_new): one seed, below 2^32 for
  // every kind but mcg59.
  engine(Kind, std::uint64_t seed,
         kestrel::variant v = kestrel::variant::automatic) {
    detail::check_variant(v, "kestrel::engine");
    detail::check_seed(Kind::id, seed, "seed", "kestrel::engine");
    adopt_new(kestrel_stream_new(Kind::id, seed, int(v)));
  }
  // Several seeds: a key for mt19937, one seed per vector lane for the
  // congruential kinds (kestrel_stream_new_ex).
  engine(Kind, const std::uint64_t *seeds, std::size_t count,
         kestrel::variant v = kestrel::variant::automatic) {
    detail::check_variant(v, "kestrel::engine");
    for (std::size_t i = 0; seeds != nullptr && i < count; ++i)
      detail::check_seed(Kind::id, seeds[i], ("seeds[" + std::to_string(i) + "]").c_str(),
                         "kestrel::engine");
    adopt_new(kestrel_stream_new_ex(Kind::id, count, seeds, int(v)));
  }
  // The same seeds as a list or a vector.
  engine(Kind k, std::initializer_list<std::uint64_t> seeds,
         kestrel::variant v = kestrel::variant::automatic)
      : engine(k, seeds.begin(), seeds.size(), v) {}
  engine(Kind k, const std::vector<std::uint64_t> &seeds,
         kestrel::variant v = kestrel::variant::automatic)
      : engine(k, seeds.data(), seeds.size(), v) {}

  // The same, with the kind named by the function kestrel::rand.
  using kind_function = Kind (*)(detail::kind_only);
  engine(kind_function, std::uint64_t seed, kestrel::variant v = kestrel::variant::automatic)
      : engine(Kind{}, seed, v) {}
  engine(kind_function, const std::uint64_t *seeds, std::size_t count,
         kestrel::variant v = kestrel::variant::automatic)
      : engine(Kind{}, seeds, count, v) {}
  engine(kind_function, std::initializer_list<std::uint64_t> seeds,
         kestrel::variant v = kestrel::variant::automatic)
      : engine(Kind{}, seeds, v) {}
  engine(kind_function, const std::vector<std::uint64_t> &seeds,
         kestrel::variant v = kestrel::variant::automatic)
      : engine(Kind{}, seeds, v) {}

  // Seeded from entropy words as numpy's SeedSequence mixes them, the way
  // Python's kestrel.Generator(seed) and the command line's --seed seed
  // (mt19937: numpy.random.MT19937(seed)'s values); an integer seed's words
  // are its base-2^32 digits, least significant first.  No words: 128 bits
  // of the operating system's entropy, which entropy() gives back to
  // reproduce the engine.
  static engine from_entropy(const std::vector<std::uint32_t> &words = {},
                             kestrel::variant v = kestrel::variant::automatic) {
    detail::check_variant(v, "kestrel::engine::from_entropy");
    kestrel_stream stream = kestrel_stream_new_seeded(Kind::id, words.data(), words.size(), int(v));
    if (stream == nullptr)
      detail::throw_status(kestrel_stream_get_status(), "kestrel::engine::from_entropy");
    engine made(adopted, stream);
    made.from_entropy_ = true;
    return made;
  }
  // from_entropy of the seed's base-2^32 digits (one word, or two from 2^32 on).
  static engine from_seed(std::uint64_t seed, kestrel::variant v = kestrel::variant::automatic) {
    std::vector<std::uint32_t> digits{std::uint32_t(seed)};
    if (seed >> 32 != 0) digits.push_back(std::uint32_t(seed >> 32));
    return from_entropy(digits, v);
  }
  // The entropy words of from_entropy or from_seed (empty for an engine
  // seeded another way since).
  std::vector<std::uint32_t> entropy() const {
    std::size_t count = 0;
    if (!from_entropy_ || kestrel_stream_seed_words(stream_, nullptr, 0, &count) != KESTREL_STATUS_OK)
      return {};
    std::vector<std::uint32_t> words(count);
    detail::check(kestrel_stream_seed_words(stream_, words.data(), count, &count),
                  "kestrel::engine::entropy");
    return words;
  }

  // A copy continues the same values independently (std::bad_alloc where
  // no copy can be made).
  engine(const engine &other) : stream_(kestrel_stream_copy(other.stream_)) {
    if (stream_ == nullptr) detail::throw_status(kestrel_stream_get_status(), "kestrel::engine");
    take_buffer_of(other);
    from_entropy_ = other.from_entropy_;
  }
  // Takes the stream and the values read ahead; the source is left without.
  engine(engine &&other) noexcept
      : stream_(std::exchange(other.stream_, nullptr)), id_(other.id_),
        from_entropy_(other.from_entropy_) {
    take_buffer_of(other);
    other.next_ = buffer_size;
  }
  // Copy or move assignment, by swap.
  engine &operator=(engine other) noexcept {
    swap(other);
    return *this;
  }
  ~engine() { kestrel_stream_delete(stream_); }

  // Exchanges the two engines' streams and the values they read ahead.
  void swap(engine &other) noexcept {
    std::swap(stream_, other.stream_);
    std::swap(id_, other.id_);
    std::swap(buffer_, other.buffer_);
    std::swap(next_, other.next_);
    std::swap(from_entropy_, other.from_entropy_);
  }

  // As the constructors from a value and from a seed sequence; the variant
  // stays.
  void seed() { seed(default_seed); }
  void seed(result_type value) { load(detail::image_from_value<Kind>(value)); }
  // From a seed sequence, as the constructor from one.
  template <class Sseq, std::enable_if_t<detail::is_seed_sequence<Sseq>::value, int> = 0>
  void seed(Sseq &sequence) {
    load(detail::image_from_sequence<Kind>(sequence));
  }

  // The kind's exact range of raw values.
  static constexpr result_type min() { return Kind::min; }
  static constexpr result_type max() { return Kind::max; }

  // The next raw value, from the buffer that is refilled in bulk.
  result_type operator()() {
    if (next_ == buffer_size) refill();
    return buffer_[next_++];
  }

  // n raw values into out: the buffered ones first, then straight from the
  // stream.
  void fill(result_type *out, std::size_t n) {
    const std::size_t held = take_buffered(out, n);
    detail::check(detail::fill_raw(stream_, n - held, out + held), "kestrel::engine::fill");
  }

  // As n calls of operator().
  void discard(unsigned long long n) {
    const std::size_t held = buffer_size - next_ < n ? buffer_size - next_ : std::size_t(n);
    next_ += held;
    detail::check(kestrel_stream_skip_ahead(stream_, n - held), "kestrel::engine::discard");
  }

  // Substream offset of stride interleaved ones, counted from the next
  // value.  Only before operator() has read ahead (and only for the
  // congruential kinds built from one seed).
  void leapfrog(std::int32_t offset, std::int32_t stride) {
    if (offset < 0) detail::refuse("kestrel::engine::leapfrog", "offset must be >= 0, got " + detail::shown(offset));
    if (stride < 1) detail::refuse("kestrel::engine::leapfrog", "stride must be >= 1, got " + detail::shown(stride));
    no_read_ahead("kestrel::engine::leapfrog");
    detail::check(kestrel_stream_leapfrog(stream_, offset, stride), "kestrel::engine::leapfrog");
  }

  // mt19937: moves on by count x 2^128 values.  Only before operator() has
  // read ahead.
  void jump(std::uint64_t count = 1) {
    no_read_ahead("kestrel::engine::jump");
    detail::check(kestrel_stream_jump(stream_, count), "kestrel::engine::jump");
  }

  // count engines that never overlap this one or each other for `length`
  // values each (kestrel_stream_spawn; 0: the longest equal parts).  They
  // start after the values operator() holds read ahead, which stay this
  // engine's.
  std::vector<engine> spawn(std::size_t count, std::uint64_t length = 0) const {
    std::vector<kestrel_stream> streams(count);
    detail::check(kestrel_stream_spawn(stream_, count, length, streams.data()),
                  "kestrel::engine::spawn");
    std::vector<engine> children;
    children.reserve(count);
    for (kestrel_stream s : streams) children.push_back(engine(adopted, s));
    return children;
  }

  // Equal when they will hand out the same values, whatever their variants.
  // The next 624 values decide it: for mt19937 they fix the state's words,
  // for a congruential stream (from one seed, a sequence or a saved state)
  // its first two already fix its value and multiplier.
  friend bool operator==(const engine &x, const engine &y) {
    if (&x == &y) return true;
    constexpr std::size_t deciding = 624;
    engine a(x), b(y);
    result_type from_x[deciding], from_y[deciding];
    a.fill(from_x, deciding);
    b.fill(from_y, deciding);
    return std::equal(from_x, from_x + deciding, from_y);
  }
  // !(x == y).
  friend bool operator!=(const engine &x, const engine &y) { return !(x == y); }

  // The engine's state as text: the saved stream (kestrel_stream_save, in
  // hexadecimal) and the values operator() holds read ahead, in decimal
  // whatever the stream's flags (which are kept).  >> puts it into an
  // engine of the same kind, of any variant, which then continues exactly
  // (and compares equal); a damaged text sets failbit and leaves the engine
  // as it was.  Multi-seed congruential engines have no such state (<<
  // throws std::runtime_error).
  friend std::ostream &operator<<(std::ostream &out, const engine &eng) {
    unsigned char bytes[KESTREL_STREAM_STATE_BYTES];
    std::size_t size = 0;
    detail::check(kestrel_stream_save(eng.stream_, bytes, sizeof bytes, &size),
                  "kestrel::engine <<");
    static const char digits[] = "0123456789abcdef";
    std::string text = "kestrel-engine ";
    for (std::size_t i = 0; i < size; ++i) {
      text += digits[bytes[i] >> 4];
      text += digits[bytes[i] & 15];
    }
    text += ' ' + std::to_string(buffer_size - eng.next_);
    for (std::size_t i = eng.next_; i < buffer_size; ++i) text += ' ' + std::to_string(eng.buffer_[i]);
    return out << text;
  }
  // Reads what << writes (see there).
  friend std::istream &operator>>(std::istream &in, engine &eng) {
    const std::ios::fmtflags flags = in.flags();
    in.flags(std::ios::dec | std::ios::skipws);
    eng.read(in);
    in.flags(flags);
    return in;
  }

  // The variant the engine's stream runs on.
  kestrel::variant variant() const { return kestrel::variant(kestrel_stream_variant(stream_)); }
  // The stream behind the engine, for the C functions; it is ahead of the
  // engine by the values operator() holds buffered.
  kestrel_stream stream() const { return stream_; }
  // Unique to this engine among those alive (a copy gets its own).
  std::uint64_t id() const { return id_; }

 private:
  template <class, class, class, class>
  friend class detail::distribution;
  struct adopt_tag {};
  static constexpr adopt_tag adopted{};
  engine(adopt_tag, kestrel_stream stream) : stream_(stream) {}

  static kestrel_stream blank(kestrel::variant v) {
    detail::check_variant(v, "kestrel::engine");
    kestrel_stream stream = kestrel_stream_new(Kind::id, 1, int(v));
    if (stream == nullptr) detail::throw_status(kestrel_stream_get_status(), "kestrel::engine");
    return stream;
  }
  void adopt_new(kestrel_stream stream) {
    if (stream == nullptr) detail::throw_status(kestrel_stream_get_status(), "kestrel::engine");
    stream_ = stream;
  }
  void load(const detail::state_image &image) {
    detail::check(kestrel_stream_load(stream_, image.bytes, image.size), "kestrel::engine::seed");
    next_ = buffer_size;
    from_entropy_ = false;
  }
  // Puts `stream` behind the engine (its read-ahead values stay) and
  // returns the one that was.
  kestrel_stream exchange_stream(kestrel_stream stream) { return std::exchange(stream_, stream); }

  void no_read_ahead(const char *what) const {
    if (next_ != buffer_size) throw std::logic_error(std::string(what) + ": operator() holds values read ahead");
  }
  static int hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  }
  void read(std::istream &in) {
    std::string tag, hex;
    std::size_t held = 0;
    if (!(in >> tag >> hex >> held) || tag != "kestrel-engine" || hex.size() % 2 != 0 ||
        hex.size() > 2 * KESTREL_STREAM_STATE_BYTES || held > buffer_size) {
      in.setstate(std::ios::failbit);
      return;
    }
    unsigned char bytes[KESTREL_STREAM_STATE_BYTES];
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
      const int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
      if (high < 0 || low < 0) {
        in.setstate(std::ios::failbit);
        return;
      }
      bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    result_type values[buffer_size];
    for (std::size_t i = 0; i < held; ++i) {
      if (!(in >> values[i]) || values[i] < min() || values[i] > max()) {
        in.setstate(std::ios::failbit);
        return;
      }
    }
    if (kestrel_stream_load(stream_, bytes, hex.size() / 2) != KESTREL_STATUS_OK) {
      in.setstate(std::ios::failbit);
      return;
    }
    // The buffer's last `held` values are the ones to hand out.
    from_entropy_ = false;
    next_ = buffer_size - held;
    std::copy(values, values + held, buffer_ + next_);
  }
  void refill() {
    detail::check(detail::fill_raw(stream_, buffer_size, buffer_), "kestrel::engine");
    next_ = 0;
  }
  std::size_t take_buffered(result_type *out, std::size_t n) {
    const std::size_t held = buffer_size - next_ < n ? buffer_size - next_ : n;
    std::copy(buffer_ + next_, buffer_ + next_ + held, out);
    next_ += held;
    return held;
  }
  void take_buffer_of(const engine &other) {
    next_ = other.next_;
    std::copy(other.buffer_ + next_, other.buffer_ + buffer_size, buffer_ + next_);
  }

  kestrel_stream stream_ = nullptr;
  std::uint64_t id_ = detail::next_engine_id++;
  // Values read ahead for operator(): buffer_[next_ .. buffer_size - 1]
  // (none when next_ is buffer_size, so the test against the end is one
  // against a constant).
  std::size_t next_ = buffer_size;
  bool from_entropy_ = false;  // seeded by from_entropy (and not since)
  result_type buffer_[buffer_size];
};

// The std twins' names.
using minstd_rand0 = engine<rand0_kind>;
using minstd_rand = engine<rand_kind>;
using mcg31m1_engine = engine<mcg31m1_kind>;
using mcg59_engine = engine<mcg59_kind>;
using mt19937_engine = engine<mt19937_kind>;

namespace detail {

template <class G>
struct is_engine : std::false_type {};
template <class Kind>
struct is_engine<engine<Kind>> : std::true_type {};

// Uniform bits from any UniformRandomBitGenerator.  Each accepted draw
// gives `bits` of them: a draw d = g() - min below q 2^bits gives d / q (its
// high part, as the low bits of some generators are weak).  bits is the
// width that gives the most bits per draw on average: all of them for a
// range of a power of two, such as std::mt19937's; 27 from 15 of 16 draws
// of std::minstd_rand's 2^31 - 2 values.
template <class G>
struct bit_source {
  static constexpr std::uint64_t span = std::uint64_t(G::max()) - std::uint64_t(G::min());
  struct shape {
    int bits;
    std::uint64_t quotient;
  };
  static constexpr shape best() {
    if (span == ~std::uint64_t(0)) return {64, 1};
    shape chosen{0, 0};
    double most = 0;
    for (int k = 1; k < 64 && (std::uint64_t(1) << k) <= span + 1; ++k) {
      const std::uint64_t q = (span + 1) >> k;
      const double per_draw = double(k) * double(q << k) / (double(span) + 1);
      if (per_draw > most) most = per_draw, chosen = {k, q};
    }
    return chosen;
  }
  static constexpr int bits = best().bits;
  static constexpr std::uint64_t quotient = best().quotient;
  static constexpr std::uint64_t last = bits == 64 ? span : (quotient << bits) - 1;
  static_assert(bits > 0, "a generator of at least two values");

  static std::uint64_t draw(G &g) {
    for (;;) {
      const std::uint64_t d = std::uint64_t(g()) - std::uint64_t(G::min());
      if (d <= last) return quotient == 1 ? d : d / quotient;
    }
  }
};

// A word of U's width, every value equally likely.
template <class U, class G>
U uniform_word(G &g) {
  constexpr int k = bit_source<G>::bits, width = std::numeric_limits<U>::digits;
  if constexpr (k >= width) {
    return U(bit_source<G>::draw(g));
  } else {
    U word = U(bit_source<G>::draw(g));
    for (int have = k; have < width; have += k) word = U(U(word << k) | U(bit_source<G>::draw(g)));
    return word;
  }
}

// Lemire's nearly divisionless method: uniform in [0, n], unbiased.
inline std::uint64_t high_product(std::uint64_t x, std::uint64_t y, std::uint64_t *low) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 wide;  // (__extension__: no -Wpedantic warning)
  const wide product = static_cast<wide>(x) * y;
  *low = std::uint64_t(product);
  return std::uint64_t(product >> 64);
#else
  const std::uint64_t x0 = x & 0xFFFFFFFFu, x1 = x >> 32, y0 = y & 0xFFFFFFFFu, y1 = y >> 32;
  const std::uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  *low = (middle << 32) | (p00 & 0xFFFFFFFFu);
  return p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}
inline std::uint32_t high_product(std::uint32_t x, std::uint32_t y, std::uint32_t *low) {
  const std::uint64_t product = std::uint64_t(x) * y;
  *low = std::uint32_t(product);
  return std::uint32_t(product >> 32);
}
template <class U, class G>
U uniform_at_most(G &g, U n) {
  if (n == std::numeric_limits<U>::max()) return uniform_word<U>(g);
  const U range = U(n + 1);
  U low;
  U high = high_product(uniform_word<U>(g), range, &low);
  if (low < range) {
    const U threshold = U(U(0) - range) % range;
    while (low < threshold) high = high_product(uniform_word<U>(g), range, &low);
  }
  return high;
}

// [0, 1) with Real's resolution: 24 random bits for float, 53 for double
// (from 32-bit words as numpy makes them: 27 high bits of one word, 26 of
// the next).
template <class Real, class G>
Real canonical(G &g) {
  constexpr int k = bit_source<G>::bits;
  if constexpr (std::is_same_v<Real, float>) {
    if constexpr (k >= 24) return float(bit_source<G>::draw(g) >> (k - 24)) * 0x1p-24f;
    else return float(uniform_word<std::uint32_t>(g) >> 8) * 0x1p-24f;
  } else {
    if constexpr (k >= 53) {
      return double(bit_source<G>::draw(g) >> (k - 53)) * 0x1p-53;
    } else {
      const std::uint32_t high = uniform_word<std::uint32_t>(g) >> 5;
      const std::uint32_t low = uniform_word<std::uint32_t>(g) >> 6;
      return (double(high) * 67108864.0 + double(low)) * 0x1p-53;
    }
  }
}

// a + (b - a) u for u in [0, 1), kept below b where the sum rounds up to it.
template <class Real>
Real scaled(Real a, Real b, Real u) {
  const Real x = a + (b - a) * u;
  return x < b ? x : std::nextafter(b, a);
}

// The state of a distribution's path for other generators, when it has
// none (std's distributions serve as such state where one is used).
struct no_state {
  void reset() {}
  friend bool operator==(const no_state &, const no_state &) { return true; }
  friend std::ostream &operator<<(std::ostream &out, const no_state &) { return out; }
  friend std::istream &operator>>(std::istream &in, no_state &) { return in; }
};

// A param_type's storage, comparison and text.  Derived gives
//   static constexpr const char *distribution_name;
//   static std::string refusal(const std::array<T, N> &values): empty when
//     the values are usable, else what is wrong ("sigma must be ... got -1").
template <class Derived, class T, std::size_t N>
class parameters {
 public:
  // Equal when every value is.
  friend bool operator==(const Derived &x, const Derived &y) { return x.values_ == y.values_; }
  friend bool operator!=(const Derived &x, const Derived &y) { return !(x == y); }
  // The values in decimal, exactly (whatever the stream's flags, which
  // are kept); >> refuses values that the constructor would (failbit).
  friend std::ostream &operator<<(std::ostream &out, const Derived &p) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) text += (i == 0 ? "" : " ") + shown(p.values_[i]);
    return out << text;
  }
  // Reads what << writes.
  friend std::istream &operator>>(std::istream &in, Derived &p) {
    const std::ios::fmtflags flags = in.flags();
    in.flags(std::ios::dec | std::ios::skipws);
    std::array<T, N> values{};
    for (T &value : values) in >> value;
    if (in && Derived::refusal(values).empty()) p.values_ = values;
    else in.setstate(std::ios::failbit);
    in.flags(flags);
    return in;
  }

 protected:
  // Checks the values: std::invalid_argument with what refusal says.
  explicit parameters(const std::array<T, N> &values) : values_(values) {
    const std::string why = Derived::refusal(values_);
    if (!why.empty()) refuse(Derived::distribution_name, why);
  }
  std::array<T, N> values_;
};

// What the distributions share: the parameters, operator() and fill for
// any generator, the batch their operator() hands out of a kestrel engine's
// stream, and parallel_fill.  Derived gives
//   template <class G> result_type generate(G &g, const param_type &p):
//     one value from any UniformRandomBitGenerator (it may keep state in
//     generic_, of type Generic);
//   static constexpr bool has_stream_fill: whether the stream interface
//     fills its values; then
//   static int fill_stream(kestrel_stream, const param_type &, size_t n,
//     result_type *out): n values (a status code), and
//   static constexpr unsigned raw_values_per_value(int kind): how many raw
//     values each takes, 0 when that varies (parallel_fill then fills on
//     one thread);
//   min() and max().
template <class Derived, class Result, class Param, class Generic = no_state>
class distribution {
 public:
  // The values' and the parameters' types, and how many values operator()
  // draws from a kestrel engine's stream at a time.
  using result_type = Result;
  using param_type = Param;
  static constexpr std::size_t batch_size = 256;

  // Drops the values operator() holds drawn: the next is drawn afresh.
  void reset() {
    next_ = batch_size;
    generic_.reset();
  }
  // The parameters.
  param_type param() const { return param_; }
  // Sets the parameters, and drops the values operator() holds drawn.
  void param(const param_type &p) {
    param_ = p;
    next_ = batch_size;
  }

  // One value: from a kestrel engine out of a batch of its stream's values,
  // from any other UniformRandomBitGenerator as the std distribution makes it.
  template <class G>
  result_type operator()(G &g) {
    if constexpr (takes_stream<G>) {
      if (next_ == batch_size || source_ != g.id()) {
        if (!batch_) batch_.reset(new result_type[batch_size]);
        draw(g.stream(), param_, batch_size, batch_.get());
        source_ = g.id();
        next_ = 0;
      }
      return batch_[next_++];
    } else {
      return derived().generate(g, param_);
    }
  }
  // With other parameters: one value straight from a kestrel engine's
  // stream (after the engine's buffered values), or from g.
  template <class G>
  result_type operator()(G &g, const param_type &p) {
    if (p == param_) return (*this)(g);
    if constexpr (takes_stream<G>) {
      result_type value;
      draw(g.stream(), p, 1, &value);
      return value;
    } else {
      return derived().generate(g, p);
    }
  }

  // n values, as n calls of operator() give them.
  template <class G>
  void fill(G &g, result_type *out, std::size_t n) {
    if constexpr (takes_stream<G>) {
      const std::size_t held = take_batch(g, out, n);
      draw(g.stream(), param_, n - held, out + held);
    } else {
      for (std::size_t i = 0; i < n; ++i) out[i] = derived().generate(g, param_);
    }
  }

  // The values of fill(eng, out, n), made by `threads` threads at once (0:
  // as many as the hardware runs), and eng left where fill leaves it.  The
  // rest of the batch comes first; the other values are cut into one part
  // per thread, each drawn from a copy of the stream skipped ahead to the
  // part (kestrel_stream_skip_ahead says what that costs).  A thread that
  // cannot be started leaves its part to the calling thread, so the values
  // are the same with fewer threads.  A distribution whose values take a
  // varying number of raw values fills on the calling thread alone.  On a
  // failure (an exception) neither eng nor the batch has moved.
  template <class Kind>
  void parallel_fill(engine<Kind> &eng, result_type *out, std::size_t n, unsigned threads = 0) {
    std::size_t per_value = 0;
    if constexpr (Derived::has_stream_fill) per_value = Derived::raw_values_per_value(Kind::id);
    if (threads == 0) threads = std::thread::hardware_concurrency();
    const std::size_t held = source_ == eng.id() ? std::min(batch_size - next_, n) : 0;
    const std::size_t rest = n - held;
    if (per_value == 0 || threads <= 1 || rest < 2 * std::size_t(threads)) {
      fill(eng, out, n);
      return;
    }
    const std::size_t part = (rest + threads - 1) / threads;
    const std::size_t parts = (rest + part - 1) / part;
    struct copies_of_stream {
      std::vector<kestrel_stream> streams;
      ~copies_of_stream() {
        for (kestrel_stream s : streams) kestrel_stream_delete(s);
      }
    } copies;
    copies.streams.reserve(parts);
    for (std::size_t t = 0; t < parts; ++t) {
      kestrel_stream copy = kestrel_stream_copy(eng.stream());
      if (copy == nullptr) throw_status(kestrel_stream_get_status(), "kestrel parallel_fill");
      copies.streams.push_back(copy);
    }
    std::vector<int> statuses(parts, KESTREL_STATUS_OK);
    const param_type p = param_;
    result_type *const first_out = out + held;
    auto draw_part = [&copies, &statuses, p, part, rest, per_value, first_out](std::size_t t) {
      const std::size_t first = t * part, count = std::min(part, rest - first);
      int status = kestrel_stream_skip_ahead(copies.streams[t], first * per_value);
      if (status == KESTREL_STATUS_OK)
        status = Derived::fill_stream(copies.streams[t], p, count, first_out + first);
      statuses[t] = status;
    };
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    struct joiner {
      std::vector<std::thread> &threads;
      ~joiner() {
        for (std::thread &t : threads) t.join();
      }
    } join_all{workers};
    std::size_t started = 1;
    try {
      for (; started < parts; ++started) workers.emplace_back(draw_part, started);
    } catch (const std::system_error &) {
      // No more threads now: this one draws the parts left.
    }
    draw_part(0);
    for (std::size_t t = started; t < parts; ++t) draw_part(t);
    for (std::thread &t : workers) t.join();
    workers.clear();
    for (int status : statuses) check(status, "kestrel parallel_fill");
    take_batch(eng, out, held);
    // The last part's copy ends where fill would leave the stream.
    copies.streams.back() = eng.exchange_stream(copies.streams.back());
  }

  // Equal when they give the same values from equal generators: the same
  // parameters, the same state for other generators, and the same values
  // held in the batch from the same engine.
  friend bool operator==(const Derived &x, const Derived &y) {
    const std::size_t held_x = x.source_ == 0 ? 0 : batch_size - x.next_;
    const std::size_t held_y = y.source_ == 0 ? 0 : batch_size - y.next_;
    return x.param_ == y.param_ && x.generic_ == y.generic_ && held_x == held_y &&
           (held_x == 0 || (x.source_ == y.source_ &&
                            std::equal(x.batch_.get() + x.next_, x.batch_.get() + batch_size,
                                       y.batch_.get() + y.next_)));
  }
  // !(x == y).
  friend bool operator!=(const Derived &x, const Derived &y) { return !(x == y); }
  // The parameters and the state for other generators; not a batch, which
  // >> drops.  So what >> reads equals what << wrote when that held no
  // batch (after reset(), or before any draw from a kestrel engine).
  friend std::ostream &operator<<(std::ostream &out, const Derived &d) {
    return out << d.param_ << ' ' << d.generic_;
  }
  // Reads what << writes (see there).
  friend std::istream &operator>>(std::istream &in, Derived &d) {
    param_type p;
    Generic generic;
    if (in >> p >> generic) {
      d.param_ = p;
      d.generic_ = generic;
      d.next_ = batch_size;
    }
    return in;
  }

 protected:
  // From parameters already checked by their constructor.
  explicit distribution(const param_type &p) : param_(p) {}
  // A copy continues as the original would, batch included (as a copy of
  // an engine does with its buffer).
  distribution(const distribution &other)
      : param_(other.param_), generic_(other.generic_), source_(other.source_), next_(other.next_) {
    if (other.batch_) {
      batch_.reset(new result_type[batch_size]);
      std::copy(other.batch_.get(), other.batch_.get() + batch_size, batch_.get());
    }
  }
  // As the copy constructor.
  distribution &operator=(const distribution &other) {
    if (this != &other) {
      distribution copy(other);
      swap_with(copy);
    }
    return *this;
  }
  // A move takes the drawn values along.
  distribution(distribution &&) = default;
  distribution &operator=(distribution &&) = default;

  param_type param_;
  Generic generic_;

 private:
  template <class G>
  static constexpr bool takes_stream = is_engine<G>::value && Derived::has_stream_fill;

  Derived &derived() { return static_cast<Derived &>(*this); }
  void swap_with(distribution &other) noexcept {
    std::swap(param_, other.param_);
    std::swap(generic_, other.generic_);
    std::swap(batch_, other.batch_);
    std::swap(source_, other.source_);
    std::swap(next_, other.next_);
  }
  static void draw(kestrel_stream stream, const param_type &p, std::size_t n, result_type *out) {
    check(Derived::fill_stream(stream, p, n, out), Param::distribution_name);
  }
  // Hands out what the batch holds of eng's values, up to n.
  template <class Kind>
  std::size_t take_batch(const engine<Kind> &eng, result_type *out, std::size_t n) {
    if (source_ != eng.id()) return 0;
    const std::size_t held = std::min(batch_size - next_, n);
    if (held != 0) std::copy(batch_.get() + next_, batch_.get() + next_ + held, out);
    next_ += held;
    return held;
  }

  std::unique_ptr<result_type[]> batch_;
  std::uint64_t source_ = 0;  // the id of the engine the batch came from
  std::size_t next_ = batch_size;  // batch_[next_ .. batch_size - 1] are left
};

// Calls rather than constant pointers: a DLL's imported functions have no
// constant address.
template <class Real>
struct real_fills;
template <>
struct real_fills<float> {
  static int normal(kestrel_stream s, float mean, float sigma, std::size_t n, float *out) {
    return kestrel_stream_fill_normal_float(s, mean, sigma, n, out);
  }
  static int canonical(kestrel_stream s, std::size_t n, float *out) {
    return kestrel_stream_fill_canonical_float(s, n, out);
  }
};
template <>
struct real_fills<double> {
  static int normal(kestrel_stream s, double mean, double sigma, std::size_t n, double *out) {
    return kestrel_stream_fill_normal_double(s, mean, sigma, n, out);
  }
  static int canonical(kestrel_stream s, std::size_t n, double *out) {
    return kestrel_stream_fill_canonical_double(s, n, out);
  }
};

inline int bounded(kestrel_stream s, std::int32_t lo, std::int32_t hi, std::size_t n, std::int32_t *out) {
  return kestrel_stream_fill_bounded_int32(s, lo, hi, n, out);
}
inline int bounded(kestrel_stream s, std::uint32_t lo, std::uint32_t hi, std::size_t n, std::uint32_t *out) {
  return kestrel_stream_fill_bounded_uint32(s, lo, hi, n, out);
}
inline int bounded(kestrel_stream s, std::int64_t lo, std::int64_t hi, std::size_t n, std::int64_t *out) {
  return kestrel_stream_fill_bounded_int64(s, lo, hi, n, out);
}
inline int bounded(kestrel_stream s, std::uint64_t lo, std::uint64_t hi, std::size_t n, std::uint64_t *out) {
  return kestrel_stream_fill_bounded_uint64(s, lo, hi, n, out);
}

// The stream's bounded fill of the fixed-width type of IntType's size and
// signedness, through a staging buffer where IntType is another type.
template <class IntType>
int fill_bounded(kestrel_stream stream, IntType lo, IntType hi, std::size_t n, IntType *out) {
  using fixed = std::conditional_t<
      (sizeof(IntType) > 4), std::conditional_t<std::is_signed_v<IntType>, std::int64_t, std::uint64_t>,
      std::conditional_t<std::is_signed_v<IntType>, std::int32_t, std::uint32_t>>;
  if constexpr (std::is_same_v<fixed, IntType>) {
    return bounded(stream, lo, hi, n, out);
  } else {
    fixed staging[256];
    std::size_t done = 0;
    do {  // once at least, so that a null stream is reported for n = 0
      const std::size_t count = std::min<std::size_t>(256, n - done);
      const int status = bounded(stream, fixed(lo), fixed(hi), count, staging);
      if (status != KESTREL_STATUS_OK) return status;
      std::transform(staging, staging + count, out + done, [](fixed v) { return IntType(v); });
      done += count;
    } while (done < n);
    return KESTREL_STATUS_OK;
  }
}

template <class T>
constexpr bool is_standard_integer =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

}  // namespace detail

// Integers in [a, b], each equally likely (Lemire's nearly divisionless
// method on the generator's bits), for every integer type std's
// uniform_int_distribution takes.  Needs a <= b.
template <class IntType = int>
class uniform_int_distribution;

// The parameters of uniform_int_distribution: a and b.
template <class IntType>
struct uniform_int_parameters
    : detail::parameters<uniform_int_parameters<IntType>, IntType, 2> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = uniform_int_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::uniform_int_distribution";
  explicit uniform_int_parameters(IntType a = 0, IntType b = std::numeric_limits<IntType>::max())
      : uniform_int_parameters::parameters({a, b}) {}
  IntType a() const { return this->values_[0]; }
  IntType b() const { return this->values_[1]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<IntType, 2> &v) {
    if (v[1] < v[0])
      return "b must be >= a, got a = " + detail::shown(v[0]) + ", b = " + detail::shown(v[1]);
    return {};
  }
};

template <class IntType>
class uniform_int_distribution
    : public detail::distribution<uniform_int_distribution<IntType>, IntType,
                                  uniform_int_parameters<IntType>> {
  static_assert(detail::is_standard_integer<IntType>,
                "short, int, long, long long or one of their unsigned types");
  using base = detail::distribution<uniform_int_distribution<IntType>, IntType,
                                    uniform_int_parameters<IntType>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameters and the range of values.
  using param_type = uniform_int_parameters<IntType>;
  uniform_int_distribution() : uniform_int_distribution(0) {}
  explicit uniform_int_distribution(IntType a, IntType b = std::numeric_limits<IntType>::max())
      : base(param_type(a, b)) {}
  explicit uniform_int_distribution(const param_type &p) : base(p) {}
  IntType a() const { return this->param_.a(); }
  IntType b() const { return this->param_.b(); }
  IntType min() const { return a(); }
  IntType max() const { return b(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream stream, const param_type &p, std::size_t n, IntType *out) {
    return detail::fill_bounded(stream, p.a(), p.b(), n, out);
  }
  // Rejected words take more.
  static constexpr unsigned raw_values_per_value(int) { return 0; }
  // 32-bit words for ranges of up to 2^32 values, else 64-bit ones (the
  // first word the high half), as the stream's bounded fills take them.
  template <class G>
  IntType generate(G &g, const param_type &p) {
    if constexpr (sizeof(IntType) <= 4) {
      const std::uint32_t span = std::uint32_t(std::uint32_t(p.b()) - std::uint32_t(p.a()));
      return IntType(std::uint32_t(std::uint32_t(p.a()) + detail::uniform_at_most(g, span)));
    } else {
      const std::uint64_t span = std::uint64_t(p.b()) - std::uint64_t(p.a());
      const std::uint64_t offset = span >> 32 == 0
                                       ? detail::uniform_at_most(g, std::uint32_t(span))
                                       : detail::uniform_at_most(g, span);
      return IntType(std::uint64_t(p.a()) + offset);
    }
  }
};

// a + (b - a) u for u uniform in [0, 1) with the type's resolution, kept
// below b: values in [a, b).  Needs finite a < b with b - a finite.
template <class Real = double>
class uniform_real_distribution;

// The parameters of uniform_real_distribution: a and b.
template <class Real>
struct uniform_real_parameters : detail::parameters<uniform_real_parameters<Real>, Real, 2> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = uniform_real_distribution<Real>;
  static constexpr const char *distribution_name = "kestrel::uniform_real_distribution";
  explicit uniform_real_parameters(Real a = 0, Real b = 1)
      : uniform_real_parameters::parameters({a, b}) {}
  Real a() const { return this->values_[0]; }
  Real b() const { return this->values_[1]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<Real, 2> &v) {
    using detail::shown;
    if (!std::isfinite(v[0])) return "a must be finite, got " + shown(v[0]);
    if (!std::isfinite(v[1])) return "b must be finite, got " + shown(v[1]);
    if (!(v[0] < v[1])) return "b must be > a, got a = " + shown(v[0]) + ", b = " + shown(v[1]);
    if (!std::isfinite(v[1] - v[0]))
      return "b - a must be finite, got a = " + shown(v[0]) + ", b = " + shown(v[1]);
    return {};
  }
};

template <class Real>
class uniform_real_distribution
    : public detail::distribution<uniform_real_distribution<Real>, Real,
                                  uniform_real_parameters<Real>> {
  static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>, "float or double");
  using base = detail::distribution<uniform_real_distribution<Real>, Real,
                                    uniform_real_parameters<Real>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameters and the range of values.
  using param_type = uniform_real_parameters<Real>;
  uniform_real_distribution() : uniform_real_distribution(0) {}
  explicit uniform_real_distribution(Real a, Real b = 1) : base(param_type(a, b)) {}
  explicit uniform_real_distribution(const param_type &p) : base(p) {}
  Real a() const { return this->param_.a(); }
  Real b() const { return this->param_.b(); }
  Real min() const { return a(); }
  Real max() const { return b(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream stream, const param_type &p, std::size_t n, Real *out) {
    const int status = detail::real_fills<Real>::canonical(stream, n, out);
    if (status == KESTREL_STATUS_OK)
      for (std::size_t i = 0; i < n; ++i) out[i] = detail::scaled(p.a(), p.b(), out[i]);
    return status;
  }
  // mt19937: a word per float, two per double; mcg59 one value each; the
  // 31-bit kinds reject a few.
  static constexpr unsigned raw_values_per_value(int kind) {
    return kind == KESTREL_ENGINE_MT19937 ? unsigned(sizeof(Real) / 4)
           : kind == KESTREL_ENGINE_MCG59 ? 1
                                          : 0;
  }
  template <class G>
  Real generate(G &g, const param_type &p) {
    return detail::scaled(p.a(), p.b(), detail::canonical<Real>(g));
  }
};

// From a kestrel engine mean + sigma sqrt(2) erfinv(2u - 1), one raw value
// each; from another generator std::normal_distribution's values.  Needs a
// finite mean and a finite sigma > 0.
template <class Real = double>
class normal_distribution;

// The parameters of normal_distribution: the mean and sigma.
template <class Real>
struct normal_parameters : detail::parameters<normal_parameters<Real>, Real, 2> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = normal_distribution<Real>;
  static constexpr const char *distribution_name = "kestrel::normal_distribution";
  explicit normal_parameters(Real mean = 0, Real sigma = 1)
      : normal_parameters::parameters({mean, sigma}) {}
  Real mean() const { return this->values_[0]; }
  Real stddev() const { return this->values_[1]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<Real, 2> &v) {
    if (!std::isfinite(v[0])) return "mean must be finite, got " + detail::shown(v[0]);
    if (!(std::isfinite(v[1]) && v[1] > 0))
      return "sigma must be finite and > 0, got " + detail::shown(v[1]);
    return {};
  }
};

template <class Real>
class normal_distribution
    : public detail::distribution<normal_distribution<Real>, Real, normal_parameters<Real>,
                                  std::normal_distribution<Real>> {
  static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>, "float or double");
  using base = detail::distribution<normal_distribution<Real>, Real, normal_parameters<Real>,
                                    std::normal_distribution<Real>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameters and the range of values.
  using param_type = normal_parameters<Real>;
  normal_distribution() : normal_distribution(0) {}
  explicit normal_distribution(Real mean, Real sigma = 1) : base(param_type(mean, sigma)) {}
  explicit normal_distribution(const param_type &p) : base(p) {}
  Real mean() const { return this->param_.mean(); }
  Real stddev() const { return this->param_.stddev(); }
  Real min() const { return std::numeric_limits<Real>::lowest(); }
  Real max() const { return std::numeric_limits<Real>::max(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream stream, const param_type &p, std::size_t n, Real *out) {
    return detail::real_fills<Real>::normal(stream, p.mean(), p.stddev(), n, out);
  }
  static constexpr unsigned raw_values_per_value(int) { return 1; }
  template <class G>
  Real generate(G &g, const param_type &p) {
    return this->generic_(g, typename std::normal_distribution<Real>::param_type(p.mean(), p.stddev()));
  }
};


namespace detail {
// Refusals of one parameter: empty when usable.
template <class T>
std::string unless_finite(const char *name, T value) {
  return std::isfinite(value) ? std::string()
                               : std::string(name) + " must be finite, got " + shown(value);
}
template <class T>
std::string unless_positive(const char *name, T value) {
  return std::isfinite(value) && value > 0
             ? std::string()
             : std::string(name) + " must be finite and > 0, got " + shown(value);
}
// An int32 fill into IntType: in place for int32, else through a staging
// buffer; once at least, so that a null stream is reported for n = 0.
template <class IntType, class Fill>
int fill_as_int32(std::size_t n, IntType *out, Fill fill) {
  if constexpr (std::is_same_v<IntType, std::int32_t>) {
    return fill(n, out);
  } else {
    std::int32_t staging[256];
    std::size_t done = 0;
    do {
      const std::size_t count = std::min<std::size_t>(256, n - done);
      const int status = fill(count, staging);
      if (status != KESTREL_STATUS_OK) return status;
      std::transform(staging, staging + count, out + done,
                     [](std::int32_t v) { return IntType(v); });
      done += count;
    } while (done < n);
    return KESTREL_STATUS_OK;
  }
}

}  // namespace detail

namespace detail {
// [0, 1) values of canonical<Real> other than 0: uniform on (0, 1).
template <class Real, class G>
Real open_canonical(G &g) {
  Real u;
  do u = canonical<Real>(g);
  while (u == 0);
  return u;
}

// Beta values of shapes a, b (or, for ratio, the F values (d2 / d1) X / (1 - X)
// of shapes d1 / 2, d2 / 2): Cheng's BB and BC on logarithms, as the stream
// fills make them (docs/distributions.md), one candidate after another from g.
template <class G>
double cheng_beta(G &g, double a, double b, bool ratio, double log_factor) {
  const double p = std::min(a, b), q = std::max(a, b), half_alpha = p / 2 + q / 2;
  const double log_alpha = std::log(q) + std::log1p(p / q);
  const bool bc = p <= 1;
  const double log_s = std::log(bc ? q : p), log_o = std::log(bc ? p : q);
  const bool first_is_s = bc ? a > b : a <= b;
  const double h = 2 / (1 + p / q);
  const double c = bc ? p : std::sqrt(p) * std::sqrt(h - 1 / p) / std::sqrt(1 - 1 / half_alpha);
  const double delta = 1 + q - p;
  const double k1 = delta * (0.0138889 + 0.0416667 * p) / (q / p - 0.777778);
  const double k2 = 0.25 + (0.5 + 0.25 / delta) * p, log4 = std::log(4.0);
  for (;;) {
    const double u1 = open_canonical<double>(g), u2 = open_canonical<double>(g);
    const double y = u1 * u2, z = u1 * y, log_z = std::log(z);
    const double v = std::log(u1 / (1 - u1)) / c;
    const double o_less_v = log_o - v;
    const double high = std::max(o_less_v, log_s), low = std::min(o_less_v, log_s);
    const double sum_less_v = high + std::log1p(std::exp(low - high));
    const double lead = log_alpha - sum_less_v;
    bool accepted;
    if (!bc) {
      accepted = (p + c) * v + 2 * (half_alpha * (lead - v)) - log4 >= log_z;
    } else {
      const bool tested = 2 * (half_alpha * lead) - log4 >= log_z;
      accepted = u1 < 0.5 ? !(u2 / 4 + z - y >= k1) && tested
                          : z <= 0.25 || (!(z >= k2) && tested);
    }
    if (!accepted) continue;
    const double first = first_is_s ? log_s : o_less_v, second = first_is_s ? o_less_v : log_s;
    return std::exp(ratio ? first - second + log_factor : first - sum_less_v);
  }
}
}  // namespace detail

// Distributions of one or two real parameters, filled by the stream
// interface from a kestrel engine (docs/distributions.md says how), and from
// any other generator by `Generic` (std's distribution of the name, whose
// state it then is, or detail::no_state) as `generate` says:
//   KESTREL_REAL_2_(name, first, first default, first check, second, second
//                   default, second check, smallest value, largest value,
//                   Generic, stream fill name, the stream's parameters, raw
//                   values per value or 0, (one value from g and p))
//   KESTREL_REAL_1_(name, parameter, default, check, smallest, largest,
//                   Generic, fill, (the stream's parameter), per value,
//                   (one value))
// and std's twins, KESTREL_TWIN_2_ and KESTREL_TWIN_1_, whose Generic is
// std's and whose value from g is std's.
#define KESTREL_REAL_2_(name, first, first_default, first_check, second, second_default,        \
                        second_check, lowest, highest, Generic, fill, arguments, per_value,     \
                        value)                                                                  \
  template <class Real = double>                                                              \
  class name##_distribution;                                                                  \
  template <class Real>                                                                       \
  struct name##_parameters : detail::parameters<name##_parameters<Real>, Real, 2> {           \
    using distribution_type = name##_distribution<Real>;                                      \
    static constexpr const char *distribution_name = "kestrel::" #name "_distribution";       \
    explicit name##_parameters(Real first = first_default, Real second = second_default)      \
        : name##_parameters::parameters({first, second}) {}                                   \
    Real first() const { return this->values_[0]; }                                           \
    Real second() const { return this->values_[1]; }                                          \
    static std::string refusal(const std::array<Real, 2> &v) {                                \
      const std::string why = detail::first_check(#first, v[0]);                              \
      return why.empty() ? detail::second_check(#second, v[1]) : why;                         \
    }                                                                                         \
  };                                                                                          \
  template <class Real>                                                                       \
  class name##_distribution                                                                   \
      : public detail::distribution<name##_distribution<Real>, Real, name##_parameters<Real>, \
                                    KESTREL_UNPAREN_ Generic> {                               \
    static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>,                \
                  "float or double");                                                         \
    using base = detail::distribution<name##_distribution<Real>, Real,                        \
                                      name##_parameters<Real>, KESTREL_UNPAREN_ Generic>;     \
    friend base;                                                                              \
                                                                                              \
   public:                                                                                    \
    using param_type = name##_parameters<Real>;                                               \
    name##_distribution() : name##_distribution(first_default) {}                             \
    explicit name##_distribution(Real first, Real second = second_default)                    \
        : base(param_type(first, second)) {}                                                  \
    explicit name##_distribution(const param_type &p) : base(p) {}                            \
    Real first() const { return this->param_.first(); }                                       \
    Real second() const { return this->param_.second(); }                                     \
    Real min() const { return lowest; }                                                       \
    Real max() const { return highest; }                                                      \
                                                                                              \
   private:                                                                                   \
    KESTREL_REAL_PRIVATE_(fill, arguments, per_value, value)                                  \
  };
#define KESTREL_REAL_1_(name, first, first_default, first_check, lowest, highest, Generic,     \
                        fill, arguments, per_value, value)                                     \
  template <class Real = double>                                                              \
  class name##_distribution;                                                                  \
  template <class Real>                                                                       \
  struct name##_parameters : detail::parameters<name##_parameters<Real>, Real, 1> {           \
    using distribution_type = name##_distribution<Real>;                                      \
    static constexpr const char *distribution_name = "kestrel::" #name "_distribution";       \
    explicit name##_parameters(Real first = first_default)                                    \
        : name##_parameters::parameters({first}) {}                                           \
    Real first() const { return this->values_[0]; }                                           \
    static std::string refusal(const std::array<Real, 1> &v) {                                \
      return detail::first_check(#first, v[0]);                                               \
    }                                                                                         \
  };                                                                                          \
  template <class Real>                                                                       \
  class name##_distribution                                                                   \
      : public detail::distribution<name##_distribution<Real>, Real, name##_parameters<Real>, \
                                    KESTREL_UNPAREN_ Generic> {                               \
    static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>,                \
                  "float or double");                                                         \
    using base = detail::distribution<name##_distribution<Real>, Real,                        \
                                      name##_parameters<Real>, KESTREL_UNPAREN_ Generic>;     \
    friend base;                                                                              \
                                                                                              \
   public:                                                                                    \
    using param_type = name##_parameters<Real>;                                               \
    name##_distribution() : name##_distribution(first_default) {}                             \
    explicit name##_distribution(Real first) : base(param_type(first)) {}                     \
    explicit name##_distribution(const param_type &p) : base(p) {}                            \
    Real first() const { return this->param_.first(); }                                       \
    Real min() const { return lowest; }                                                       \
    Real max() const { return highest; }                                                      \
                                                                                              \
   private:                                                                                   \
    KESTREL_REAL_PRIVATE_(fill, arguments, per_value, value)                                  \
  };
#define KESTREL_REAL_PRIVATE_(fill, arguments, per_value, value)                              \
  static constexpr bool has_stream_fill = true;                                               \
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, Real *out) {   \
    if constexpr (std::is_same_v<Real, float>)                                                \
      return kestrel_stream_fill_##fill##_float(s, KESTREL_UNPAREN_ arguments, n, out);        \
    else                                                                                      \
      return kestrel_stream_fill_##fill##_double(s, KESTREL_UNPAREN_ arguments, n, out);       \
  }                                                                                           \
  static constexpr unsigned raw_values_per_value(int) { return per_value; }                   \
  template <class G>                                                                          \
  Real generate([[maybe_unused]] G &g, [[maybe_unused]] const param_type &p) {                \
    return KESTREL_UNPAREN_ value;                                                            \
  }
#define KESTREL_TWIN_2_(name, first, first_default, first_check, second, second_default,       \
                        second_check, lowest, fill, arguments, per_value)                      \
  KESTREL_REAL_2_(name, first, first_default, first_check, second, second_default,            \
                  second_check, lowest, std::numeric_limits<Real>::infinity(),                \
                  (std::name##_distribution<Real>), fill, arguments, per_value,               \
                  (this->generic_(g, typename std::name##_distribution<Real>::param_type(     \
                                         p.first(), p.second()))))
#define KESTREL_TWIN_1_(name, first, first_default, first_check, lowest, fill, arguments,      \
                        per_value)                                                             \
  KESTREL_REAL_1_(name, first, first_default, first_check, lowest,                            \
                  std::numeric_limits<Real>::infinity(), (std::name##_distribution<Real>),    \
                  fill, arguments, per_value,                                                 \
                  (this->generic_(                                                            \
                      g, typename std::name##_distribution<Real>::param_type(p.first()))))
#define KESTREL_UNPAREN_(...) __VA_ARGS__
#define KESTREL_INFINITY_ std::numeric_limits<Real>::infinity()

// Shape alpha and scale beta; rejection, so the raw values per value vary.
KESTREL_TWIN_2_(gamma, alpha, 1, unless_positive, beta, 1, unless_positive, Real(0), gamma,
                (p.alpha(), p.beta()), 0)
// exp(m + s z).
KESTREL_TWIN_2_(lognormal, m, 0, unless_finite, s, 1, unless_positive, Real(0), lognormal,
                (p.m(), p.s()), 1)
// a + b tan(pi (u - 1/2)).
KESTREL_TWIN_2_(cauchy, a, 0, unless_finite, b, 1, unless_positive, -KESTREL_INFINITY_, cauchy,
                (p.a(), p.b()), 1)
// a - b log(-log u): the Gumbel distribution.
KESTREL_TWIN_2_(extreme_value, a, 0, unless_finite, b, 1, unless_positive, -KESTREL_INFINITY_,
                gumbel, (p.a(), p.b()), 1)
// Shape a, scale b: b (-log u)^(1/a).
KESTREL_TWIN_2_(weibull, a, 1, unless_positive, b, 1, unless_positive, Real(0), weibull,
                (p.a(), p.b()), 1)
// n degrees of freedom: gamma(n / 2, 2).
KESTREL_TWIN_1_(chi_squared, n, 1, unless_positive, Real(0), chi_square, (p.n()), 0)
// n degrees of freedom: Bailey's polar rejection.
KESTREL_TWIN_1_(student_t, n, 1, unless_positive, -KESTREL_INFINITY_, student_t, (p.n()), 0)
// m and n degrees of freedom: (n / m) X / (1 - X), X of beta(m / 2, n / 2).
KESTREL_TWIN_2_(fisher_f, m, 1, unless_positive, n, 1, unless_positive, Real(0), fisher_f,
                (p.m(), p.n()), 0)

// kestrel's own, in the same shape (other generators: the same method, on
// canonical<Real> values other than 0 as u).
// Location a, scale b: a + b log(2u) below u = 1/2, a - b log(2 (1 - u)) from it.
KESTREL_REAL_2_(laplace, a, 0, unless_finite, b, 1, unless_positive, -KESTREL_INFINITY_,
                KESTREL_INFINITY_, (detail::no_state), laplace, (p.a(), p.b()), 1,
                ([&] {
                  const Real u = detail::open_canonical<Real>(g);
                  return u < Real(0.5) ? p.a() + p.b() * std::log(2 * u)
                                       : p.a() - p.b() * std::log(2 * (1 - u));
                }()))
// Location a, scale b: a + b log(u / (1 - u)).
KESTREL_REAL_2_(logistic, a, 0, unless_finite, b, 1, unless_positive, -KESTREL_INFINITY_,
                KESTREL_INFINITY_, (detail::no_state), logistic, (p.a(), p.b()), 1,
                ([&] {
                  const Real u = detail::open_canonical<Real>(g);
                  return p.a() + p.b() * std::log(u / (1 - u));
                }()))
// Scale sigma: sigma sqrt(-2 log u).
KESTREL_REAL_1_(rayleigh, sigma, 1, unless_positive, Real(0), KESTREL_INFINITY_,
                (detail::no_state), rayleigh, (p.sigma()), 1,
                (p.sigma() * std::sqrt(-2 * std::log(detail::open_canonical<Real>(g)))))
// Shape a, scale b: b u^(-1/a), at least b.
KESTREL_REAL_2_(pareto, a, 1, unless_positive, b, 1, unless_positive, this->param_.b(),
                KESTREL_INFINITY_, (detail::no_state), pareto, (p.a(), p.b()), 1,
                (p.b() * std::pow(detail::open_canonical<Real>(g), -1 / p.a())))
// Shapes alpha and beta: Cheng's rejections BB and BC.
KESTREL_REAL_2_(beta, alpha, 1, unless_positive, beta, 1, unless_positive, Real(0), Real(1),
                (detail::no_state), beta, (p.alpha(), p.beta()), 0,
                (Real(detail::cheng_beta(g, p.alpha(), p.beta(), false, 0))))
#undef KESTREL_TWIN_1_
#undef KESTREL_TWIN_2_
#undef KESTREL_REAL_1_
#undef KESTREL_REAL_2_
#undef KESTREL_REAL_PRIVATE_
#undef KESTREL_INFINITY_
#undef KESTREL_UNPAREN_

// Rate lambda: -log(u) / lambda, from the stream's exponential fill of scale
// 1 / lambda (refused, as out of range, where that is not finite).
template <class Real = double>
class exponential_distribution;
// The parameters of exponential_distribution: lambda.
template <class Real>
struct exponential_parameters : detail::parameters<exponential_parameters<Real>, Real, 1> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = exponential_distribution<Real>;
  static constexpr const char *distribution_name = "kestrel::exponential_distribution";
  explicit exponential_parameters(Real lambda = 1) : exponential_parameters::parameters({lambda}) {}
  Real lambda() const { return this->values_[0]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<Real, 1> &v) {
    const std::string why = detail::unless_positive("lambda", v[0]);
    return why.empty() ? detail::unless_positive("1 / lambda", Real(1) / v[0]) : why;
  }
};
template <class Real>
class exponential_distribution
    : public detail::distribution<exponential_distribution<Real>, Real,
                                  exponential_parameters<Real>,
                                  std::exponential_distribution<Real>> {
  static_assert(std::is_same_v<Real, float> || std::is_same_v<Real, double>, "float or double");
  using base = detail::distribution<exponential_distribution<Real>, Real,
                                    exponential_parameters<Real>,
                                    std::exponential_distribution<Real>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameters and the range of values.
  using param_type = exponential_parameters<Real>;
  exponential_distribution() : exponential_distribution(1) {}
  explicit exponential_distribution(Real lambda) : base(param_type(lambda)) {}
  explicit exponential_distribution(const param_type &p) : base(p) {}
  Real lambda() const { return this->param_.lambda(); }
  Real min() const { return 0; }
  Real max() const { return std::numeric_limits<Real>::infinity(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, Real *out) {
    if constexpr (std::is_same_v<Real, float>)
      return kestrel_stream_fill_exponential_float(s, 1 / p.lambda(), n, out);
    else
      return kestrel_stream_fill_exponential_double(s, 1 / p.lambda(), n, out);
  }
  static constexpr unsigned raw_values_per_value(int) { return 1; }
  template <class G>
  Real generate(G &g, const param_type &p) {
    return this->generic_(g, typename std::exponential_distribution<Real>::param_type(p.lambda()));
  }
};

// Counts of mean 0 < mean <= 10^9 (the stream's Poisson fill: inversion
// below 10, rejection above), as IntType.
template <class IntType = int>
class poisson_distribution;
// The parameters of poisson_distribution: the mean.
template <class IntType>
struct poisson_parameters : detail::parameters<poisson_parameters<IntType>, double, 1> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = poisson_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::poisson_distribution";
  explicit poisson_parameters(double mean = 1) : poisson_parameters::parameters({mean}) {}
  double mean() const { return this->values_[0]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<double, 1> &v) {
    if (!(v[0] > 0 && v[0] <= 1e9))
      return "mean must be > 0 and <= 1e9, got " + detail::shown(v[0]);
    return {};
  }
};
template <class IntType>
class poisson_distribution
    : public detail::distribution<poisson_distribution<IntType>, IntType,
                                  poisson_parameters<IntType>, std::poisson_distribution<IntType>> {
  static_assert(detail::is_standard_integer<IntType> && sizeof(IntType) >= 4,
                "int, long, long long or one of their unsigned types");
  using base = detail::distribution<poisson_distribution<IntType>, IntType,
                                    poisson_parameters<IntType>,
                                    std::poisson_distribution<IntType>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameters and the range of values.
  using param_type = poisson_parameters<IntType>;
  poisson_distribution() : poisson_distribution(1.0) {}
  explicit poisson_distribution(double mean) : base(param_type(mean)) {}
  explicit poisson_distribution(const param_type &p) : base(p) {}
  double mean() const { return this->param_.mean(); }
  IntType min() const { return 0; }
  IntType max() const { return std::numeric_limits<IntType>::max(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, IntType *out) {
    return detail::fill_as_int32(n, out, [&](std::size_t count, std::int32_t *to) {
      return kestrel_stream_fill_poisson_int32(s, p.mean(), count, to);
    });
  }
  static constexpr unsigned raw_values_per_value(int) { return 0; }
  template <class G>
  IntType generate(G &g, const param_type &p) {
    return this->generic_(g, typename std::poisson_distribution<IntType>::param_type(p.mean()));
  }
};

// Counts of t trials of probability p, t >= 0 (and below 2^31), 0 <= p <= 1
// (the stream's binomial fill: inversion below t min(p, 1 - p) = 10,
// rejection above), as IntType.
template <class IntType = int>
class binomial_distribution;
// The parameters of binomial_distribution: t and p.
template <class IntType>
struct binomial_parameters : detail::parameters<binomial_parameters<IntType>, double, 2> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = binomial_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::binomial_distribution";
  explicit binomial_parameters(IntType t = 1, double p = 0.5)
      : binomial_parameters::parameters({double(t), p}) {}
  IntType t() const { return IntType(this->values_[0]); }
  double p() const { return this->values_[1]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<double, 2> &v) {
    if (!(v[0] >= 0 && v[0] <= 2147483647.0))
      return "t must be >= 0 and below 2^31, got " + detail::shown(v[0]);
    if (!(v[1] >= 0 && v[1] <= 1)) return "p must be in [0, 1], got " + detail::shown(v[1]);
    return {};
  }
};
template <class IntType>
class binomial_distribution
    : public detail::distribution<binomial_distribution<IntType>, IntType,
                                  binomial_parameters<IntType>, std::binomial_distribution<IntType>> {
  static_assert(detail::is_standard_integer<IntType> && sizeof(IntType) >= 4,
                "int, long, long long or one of their unsigned types");
  using base = detail::distribution<binomial_distribution<IntType>, IntType,
                                    binomial_parameters<IntType>,
                                    std::binomial_distribution<IntType>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameters and the range of values.
  using param_type = binomial_parameters<IntType>;
  binomial_distribution() : binomial_distribution(1) {}
  explicit binomial_distribution(IntType t, double p = 0.5) : base(param_type(t, p)) {}
  explicit binomial_distribution(const param_type &p) : base(p) {}
  IntType t() const { return this->param_.t(); }
  double p() const { return this->param_.p(); }
  IntType min() const { return 0; }
  IntType max() const { return t(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, IntType *out) {
    const std::int32_t trials = std::int32_t(p.t());
    return detail::fill_as_int32(n, out, [&](std::size_t count, std::int32_t *to) {
      return kestrel_stream_fill_binomial_int32(s, trials, p.p(), count, to);
    });
  }
  static constexpr unsigned raw_values_per_value(int) { return 0; }
  template <class G>
  IntType generate(G &g, const param_type &p) {
    return this->generic_(
        g, typename std::binomial_distribution<IntType>::param_type(p.t(), p.p()));
  }
};

// Bernoulli values, true with probability p, 0 <= p <= 1 (the stream's
// Bernoulli fill: true where a uniform value in (0, 1) is below p); one raw
// value per value.
class bernoulli_distribution;
// The parameters of bernoulli_distribution: p.
struct bernoulli_parameters : detail::parameters<bernoulli_parameters, double, 1> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = bernoulli_distribution;
  static constexpr const char *distribution_name = "kestrel::bernoulli_distribution";
  explicit bernoulli_parameters(double p = 0.5) : bernoulli_parameters::parameters({p}) {}
  double p() const { return this->values_[0]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<double, 1> &v) {
    if (!(v[0] >= 0 && v[0] <= 1)) return "p must be in [0, 1], got " + detail::shown(v[0]);
    return {};
  }
};
// std::bernoulli_distribution's twin: true with probability p, from one
// open uniform value u per value (u < p).
class bernoulli_distribution
    : public detail::distribution<bernoulli_distribution, bool, bernoulli_parameters,
                                  std::bernoulli_distribution> {
  using base = detail::distribution<bernoulli_distribution, bool, bernoulli_parameters,
                                    std::bernoulli_distribution>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameter and the range of values.
  using param_type = bernoulli_parameters;
  bernoulli_distribution() : bernoulli_distribution(0.5) {}
  explicit bernoulli_distribution(double p) : base(param_type(p)) {}
  explicit bernoulli_distribution(const param_type &p) : base(p) {}
  double p() const { return this->param_.p(); }
  bool min() const { return false; }
  bool max() const { return true; }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, bool *out) {
    return detail::fill_as_int32(n, out, [&](std::size_t count, std::int32_t *to) {
      return kestrel_stream_fill_bernoulli_int32(s, p.p(), count, to);
    });
  }
  static constexpr unsigned raw_values_per_value(int) { return 1; }
  template <class G>
  bool generate(G &g, const param_type &p) {
    return this->generic_(g, std::bernoulli_distribution::param_type(p.p()));
  }
};

// Failures before the first success of trials of probability p,
// 10^-7 <= p <= 1 (the stream's geometric fill, by inversion; the bound
// keeps the values within int32), as IntType; one raw value per value.
template <class IntType = int>
class geometric_distribution;
// The parameters of geometric_distribution: p.
template <class IntType>
struct geometric_parameters : detail::parameters<geometric_parameters<IntType>, double, 1> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = geometric_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::geometric_distribution";
  explicit geometric_parameters(double p = 0.5) : geometric_parameters::parameters({p}) {}
  double p() const { return this->values_[0]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<double, 1> &v) {
    if (!(v[0] >= 1e-7 && v[0] <= 1))
      return "p must be in [1e-7, 1], got " + detail::shown(v[0]);
    return {};
  }
};
template <class IntType>
class geometric_distribution
    : public detail::distribution<geometric_distribution<IntType>, IntType,
                                  geometric_parameters<IntType>,
                                  std::geometric_distribution<IntType>> {
  static_assert(detail::is_standard_integer<IntType> && sizeof(IntType) >= 4,
                "int, long, long long or one of their unsigned types");
  using base = detail::distribution<geometric_distribution<IntType>, IntType,
                                    geometric_parameters<IntType>,
                                    std::geometric_distribution<IntType>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameter and the range of values.
  using param_type = geometric_parameters<IntType>;
  geometric_distribution() : geometric_distribution(0.5) {}
  explicit geometric_distribution(double p) : base(param_type(p)) {}
  explicit geometric_distribution(const param_type &p) : base(p) {}
  double p() const { return this->param_.p(); }
  IntType min() const { return 0; }
  IntType max() const { return std::numeric_limits<IntType>::max(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, IntType *out) {
    return detail::fill_as_int32(n, out, [&](std::size_t count, std::int32_t *to) {
      return kestrel_stream_fill_geometric_int32(s, p.p(), count, to);
    });
  }
  static constexpr unsigned raw_values_per_value(int) { return 1; }
  // std's takes p below 1 only; p = 1 is always 0.
  template <class G>
  IntType generate(G &g, const param_type &p) {
    if (p.p() == 1) return 0;
    return this->generic_(g, typename std::geometric_distribution<IntType>::param_type(p.p()));
  }
};

// Failures before the k-th success of trials of probability p, k > 0,
// 10^-7 <= p <= 1 and the mean k (1 - p) / p at most 10^8 (the stream's
// negative binomial fill: a Poisson count of mean a gamma value of shape k
// and scale (1 - p) / p; the bounds keep the values within int32), as
// IntType.
template <class IntType = int>
class negative_binomial_distribution;
// The parameters of negative_binomial_distribution: k and p.
template <class IntType>
struct negative_binomial_parameters
    : detail::parameters<negative_binomial_parameters<IntType>, double, 2> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = negative_binomial_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::negative_binomial_distribution";
  explicit negative_binomial_parameters(IntType k = 1, double p = 0.5)
      : negative_binomial_parameters::parameters({double(k), p}) {}
  IntType k() const { return IntType(this->values_[0]); }
  double p() const { return this->values_[1]; }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<double, 2> &v) {
    if (!(v[0] > 0)) return "k must be > 0, got " + detail::shown(v[0]);
    if (!(v[1] >= 1e-7 && v[1] <= 1)) return "p must be in [1e-7, 1], got " + detail::shown(v[1]);
    if (!(v[0] * ((1 - v[1]) / v[1]) <= 1e8))
      return "the mean k (1 - p) / p must be <= 1e8, got " +
             detail::shown(v[0] * ((1 - v[1]) / v[1]));
    return {};
  }
};
template <class IntType>
class negative_binomial_distribution
    : public detail::distribution<negative_binomial_distribution<IntType>, IntType,
                                  negative_binomial_parameters<IntType>,
                                  std::negative_binomial_distribution<IntType>> {
  static_assert(detail::is_standard_integer<IntType> && sizeof(IntType) >= 4,
                "int, long, long long or one of their unsigned types");
  using base = detail::distribution<negative_binomial_distribution<IntType>, IntType,
                                    negative_binomial_parameters<IntType>,
                                    std::negative_binomial_distribution<IntType>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused parameters, naming the
  // parameter and its value), the parameters and the range of values.
  using param_type = negative_binomial_parameters<IntType>;
  negative_binomial_distribution() : negative_binomial_distribution(1) {}
  explicit negative_binomial_distribution(IntType k, double p = 0.5) : base(param_type(k, p)) {}
  explicit negative_binomial_distribution(const param_type &p) : base(p) {}
  IntType k() const { return this->param_.k(); }
  double p() const { return this->param_.p(); }
  IntType min() const { return 0; }
  IntType max() const { return std::numeric_limits<IntType>::max(); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, IntType *out) {
    return detail::fill_as_int32(n, out, [&](std::size_t count, std::int32_t *to) {
      return kestrel_stream_fill_negative_binomial_int32(s, double(p.k()), p.p(), count, to);
    });
  }
  static constexpr unsigned raw_values_per_value(int) { return 0; }
  // std's draws a gamma value of scale (1 - p) / p, 0 for p = 1: always 0.
  template <class G>
  IntType generate(G &g, const param_type &p) {
    if (p.p() == 1) return 0;
    return this->generic_(
        g, typename std::negative_binomial_distribution<IntType>::param_type(p.k(), p.p()));
  }
};

namespace detail {
// A hypergeometric value from any generator: inversion from the mode, the
// terms found by their ratios from the mode's, which comes from lgamma.
template <class G>
std::int64_t hypergeometric_by_inversion(G &g, std::int64_t good, std::int64_t bad,
                                         std::int64_t sample) {
  const std::int64_t low = std::max<std::int64_t>(0, sample - bad);
  const std::int64_t high = std::min(sample, good);
  if (low == high) return low;
  const auto log_choose = [](double n, double k) {
    return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1);
  };
  const double total = double(good + bad);
  std::int64_t mode = std::int64_t((double(sample) + 1) * (double(good) + 1) / (total + 2));
  mode = std::min(std::max(mode, low), high);
  const double at_mode = std::exp(log_choose(double(good), double(mode)) +
                                  log_choose(double(bad), double(sample - mode)) -
                                  log_choose(total, double(sample)));
  // P(k + 1) / P(k)
  const auto up = [&](std::int64_t k) {
    return double(good - k) * double(sample - k) / (double(k + 1) * double(bad - sample + k + 1));
  };
  double u = open_canonical<double>(g);
  std::int64_t down_k = mode, up_k = mode;
  double down_term = at_mode, up_term = at_mode;
  u -= at_mode;
  while (u > 0 && (down_k > low || up_k < high)) {
    if (up_k < high) {
      up_term *= up(up_k);
      ++up_k;
      u -= up_term;
      if (u <= 0) return up_k;
    }
    if (down_k > low) {
      down_term /= up(down_k - 1);
      --down_k;
      u -= down_term;
      if (u <= 0) return down_k;
    }
  }
  return u <= 0 ? mode : up_k;
}
}  // namespace detail

// The good items among `sample` drawn without replacement from `good` good
// and `bad` bad ones, good >= 0, bad >= 0, good + bad < 2^31 and
// 0 <= sample <= good + bad (the stream's hypergeometric fill: inversion
// below a mean of 10, ratio-of-uniforms rejection above; other generators:
// inversion from the mode), as IntType.
template <class IntType = int>
class hypergeometric_distribution;
// The parameters of hypergeometric_distribution: good, bad and sample.
template <class IntType>
struct hypergeometric_parameters
    : detail::parameters<hypergeometric_parameters<IntType>, double, 3> {
  // The distribution these parameters are of, its name in messages, the
  // constructor (which throws std::invalid_argument for what refusal
  // names) and the values.
  using distribution_type = hypergeometric_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::hypergeometric_distribution";
  explicit hypergeometric_parameters(IntType good = 1, IntType bad = 1, IntType sample = 1)
      : hypergeometric_parameters::parameters({double(good), double(bad), double(sample)}) {}
  IntType good() const { return IntType(this->values_[0]); }
  IntType bad() const { return IntType(this->values_[1]); }
  IntType sample() const { return IntType(this->values_[2]); }
  // Empty where the values are usable, else the parameter, the condition
  // and the value.
  static std::string refusal(const std::array<double, 3> &v) {
    if (!(v[0] >= 0)) return "good must be >= 0, got " + detail::shown(v[0]);
    if (!(v[1] >= 0)) return "bad must be >= 0, got " + detail::shown(v[1]);
    if (!(v[0] + v[1] <= 2147483647.0))
      return "good + bad must be below 2^31, got " + detail::shown(v[0] + v[1]);
    if (!(v[2] >= 0 && v[2] <= v[0] + v[1]))
      return "sample must be in [0, good + bad], got " + detail::shown(v[2]);
    return {};
  }
};
template <class IntType>
class hypergeometric_distribution
    : public detail::distribution<hypergeometric_distribution<IntType>, IntType,
                                  hypergeometric_parameters<IntType>, detail::no_state> {
  static_assert(detail::is_standard_integer<IntType> && sizeof(IntType) >= 4,
                "int, long, long long or one of their unsigned types");
  using base = detail::distribution<hypergeometric_distribution<IntType>, IntType,
                                    hypergeometric_parameters<IntType>, detail::no_state>;
  friend base;

 public:
  // param_type, the constructors (which throw std::invalid_argument for
  // refused parameters, naming the parameter and its value), the
  // parameters and the range of values.
  using param_type = hypergeometric_parameters<IntType>;
  hypergeometric_distribution() : hypergeometric_distribution(1, 1, 1) {}
  explicit hypergeometric_distribution(IntType good, IntType bad, IntType sample)
      : base(param_type(good, bad, sample)) {}
  explicit hypergeometric_distribution(const param_type &p) : base(p) {}
  IntType good() const { return this->param_.good(); }
  IntType bad() const { return this->param_.bad(); }
  IntType sample() const { return this->param_.sample(); }
  IntType min() const { return sample() > bad() ? IntType(sample() - bad()) : IntType(0); }
  IntType max() const { return std::min(sample(), good()); }

 private:
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, IntType *out) {
    return detail::fill_as_int32(n, out, [&](std::size_t count, std::int32_t *to) {
      return kestrel_stream_fill_hypergeometric_int32(s, std::int32_t(p.good()),
                                                      std::int32_t(p.bad()),
                                                      std::int32_t(p.sample()), count, to);
    });
  }
  static constexpr unsigned raw_values_per_value(int) { return 0; }
  template <class G>
  IntType generate(G &g, const param_type &p) {
    return IntType(detail::hypergeometric_by_inversion(g, p.good(), p.bad(), p.sample()));
  }
};

// Indices 0 .. n-1 of probability w_i / (the sum of the weights), as
// std::discrete_distribution draws them (the stream's weighted fill: an
// alias table, built for each fill, and one raw value per value), as
// IntType.  Weights must be finite and >= 0, not all 0, fewer than 2^31;
// none gives the one index 0, as std's.
template <class IntType = int>
class discrete_distribution;
// The parameters of discrete_distribution: the probabilities, the weights
// divided by their sum.
template <class IntType>
class discrete_parameters {
 public:
  // The distribution these parameters are of, its name in messages, and
  // std's constructors (which throw std::invalid_argument for what refusal
  // names).
  using distribution_type = discrete_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::discrete_distribution";
  discrete_parameters() : p_{1.0} {}
  template <class InputIt>
  discrete_parameters(InputIt first, InputIt last) : p_(checked(std::vector<double>(first, last))) {}
  discrete_parameters(std::initializer_list<double> weights)
      : discrete_parameters(weights.begin(), weights.end()) {}
  template <class UnaryOperation>
  discrete_parameters(std::size_t count, double xmin, double xmax, UnaryOperation fw)
      : p_(checked(weights_of(count, xmin, xmax, fw))) {}
  std::vector<double> probabilities() const { return p_; }
  // Empty where the weights are usable, else the first bad one.
  static std::string refusal(const std::vector<double> &w) {
    if (w.size() > 2147483647u) return "fewer than 2^31 weights, got " + std::to_string(w.size());
    bool positive = false;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (!(std::isfinite(w[i]) && w[i] >= 0))
        return "weights must be finite and >= 0, got w[" + std::to_string(i) + "] = " +
               detail::shown(w[i]);
      positive |= w[i] > 0;
    }
    if (!positive) return "weights must not all be 0";
    return {};
  }
  // Equal when every probability is.
  friend bool operator==(const discrete_parameters &x, const discrete_parameters &y) {
    return x.p_ == y.p_;
  }
  // Unequal when some probability is.
  friend bool operator!=(const discrete_parameters &x, const discrete_parameters &y) {
    return !(x == y);
  }
  // The count, then the probabilities in decimal, exactly.
  friend std::ostream &operator<<(std::ostream &out, const discrete_parameters &p) {
    std::string text = std::to_string(p.p_.size());
    for (double v : p.p_) text += " " + detail::shown(v);
    return out << text;
  }
  // Reads what << writes; refuses what the constructor would (failbit).
  friend std::istream &operator>>(std::istream &in, discrete_parameters &p) {
    const std::ios::fmtflags flags = in.flags();
    in.flags(std::ios::dec | std::ios::skipws);
    std::size_t count = 0;
    std::vector<double> values;
    if (in >> count && count >= 1 && count <= 2147483647u) {
      double v;
      while (values.size() < count && in >> v) values.push_back(v);
    }
    if (in && values.size() == count && refusal(values).empty()) p.p_ = normalised(values);
    else in.setstate(std::ios::failbit);
    in.flags(flags);
    return in;
  }

 private:
  template <class UnaryOperation>
  static std::vector<double> weights_of(std::size_t count, double xmin, double xmax,
                                        UnaryOperation fw) {
    std::vector<double> w;
    const double delta = count == 0 ? 0 : (xmax - xmin) / double(count);
    for (std::size_t i = 0; i < count; ++i) w.push_back(fw(xmin + delta * (double(i) + 0.5)));
    return w;
  }
  static std::vector<double> normalised(std::vector<double> w) {
    long double sum = 0;
    const double largest = *std::max_element(w.begin(), w.end());
    for (double v : w) sum += v / largest;
    for (double &v : w) v = double(v / largest / sum);
    return w;
  }
  static std::vector<double> checked(std::vector<double> w) {
    if (w.empty()) return {1.0};
    const std::string why = refusal(w);
    if (!why.empty()) detail::refuse(distribution_name, why);
    return normalised(std::move(w));
  }
  std::vector<double> p_;
};
template <class IntType>
class discrete_distribution
    : public detail::distribution<discrete_distribution<IntType>, IntType,
                                  discrete_parameters<IntType>,
                                  std::discrete_distribution<IntType>> {
  static_assert(detail::is_standard_integer<IntType> && sizeof(IntType) >= 4,
                "int, long, long long or one of their unsigned types");
  using base = detail::distribution<discrete_distribution<IntType>, IntType,
                                    discrete_parameters<IntType>,
                                    std::discrete_distribution<IntType>>;
  friend base;

 public:
  // As the std distribution of the same name: param_type, the constructors
  // (which throw std::invalid_argument for refused weights, naming the
  // first and its value), the probabilities and the range of values.
  using param_type = discrete_parameters<IntType>;
  discrete_distribution() : discrete_distribution(param_type()) {}
  template <class InputIt>
  discrete_distribution(InputIt first, InputIt last) : discrete_distribution(param_type(first, last)) {}
  discrete_distribution(std::initializer_list<double> weights)
      : discrete_distribution(param_type(weights)) {}
  template <class UnaryOperation>
  discrete_distribution(std::size_t count, double xmin, double xmax, UnaryOperation fw)
      : discrete_distribution(param_type(count, xmin, xmax, fw)) {}
  explicit discrete_distribution(const param_type &p) : base(p) { keep_generic(); }
  std::vector<double> probabilities() const { return this->param_.probabilities(); }
  IntType min() const { return 0; }
  IntType max() const { return IntType(this->param_.probabilities().size() - 1); }
  // The parameters; setting them drops the values operator() holds drawn.
  using base::param;
  // Sets the parameters and drops the values operator() holds drawn.
  void param(const param_type &p) {
    base::param(p);
    keep_generic();
  }

 private:
  // std's distribution of the same probabilities, for other generators.
  void keep_generic() {
    const std::vector<double> p = this->param_.probabilities();
    this->generic_.param(typename std::discrete_distribution<IntType>::param_type(p.begin(), p.end()));
  }
  static constexpr bool has_stream_fill = true;
  static int fill_stream(kestrel_stream s, const param_type &p, std::size_t n, IntType *out) {
    const std::vector<double> w = p.probabilities();
    return detail::fill_as_int32(n, out, [&](std::size_t count, std::int32_t *to) {
      return kestrel_stream_fill_discrete_int32(s, w.size(), w.data(), count, to);
    });
  }
  static constexpr unsigned raw_values_per_value(int) { return 1; }
  template <class G>
  IntType generate(G &g, const param_type &p) {
    if (&p == &this->param_) return this->generic_(g);
    const std::vector<double> w = p.probabilities();
    return std::discrete_distribution<IntType>(w.begin(), w.end())(g);
  }
};

// Multinomial rows: the counts of trials independent trials among k
// categories of probabilities p_0 .. p_{k-1}, as std::vector<IntType> of k
// counts summing to trials (std has no such distribution; numpy's
// Generator.multinomial takes the same parameters).  From a kestrel engine
// the stream's multinomial fill makes them (conditional binomials of the
// binomial fill); from other generators, conditional binomials of
// std::binomial_distribution.  The probabilities must be finite and in
// [0, 1], the first k - 1 summing to at most 1 + 1e-12; the last category
// takes the trials the others leave.
template <class IntType = int>
class multinomial_distribution;
// The parameters of multinomial_distribution: the trials (0 to 2^31 - 1)
// and the k >= 1 probabilities.
template <class IntType>
class multinomial_parameters {
 public:
  // The distribution these parameters are of, its name in messages, and
  // the constructors (std::invalid_argument for what refusal names); the
  // default is one trial of one category.
  using distribution_type = multinomial_distribution<IntType>;
  static constexpr const char *distribution_name = "kestrel::multinomial_distribution";
  multinomial_parameters() : trials_(1), p_{1.0} {}
  template <class InputIt>
  multinomial_parameters(IntType trials, InputIt first, InputIt last)
      : trials_(trials), p_(checked(trials, std::vector<double>(first, last))) {}
  multinomial_parameters(IntType trials, std::initializer_list<double> probabilities)
      : multinomial_parameters(trials, probabilities.begin(), probabilities.end()) {}
  // The trials, and the probabilities of the categories.
  IntType trials() const { return trials_; }
  std::vector<double> probabilities() const { return p_; }
  // Empty where the parameters are usable, else what is wrong.
  static std::string refusal(long long trials, const std::vector<double> &p) {
    if (trials < 0 || trials > 2147483647)
      return "trials must be from 0 to 2^31 - 1, got " + std::to_string(trials);
    if (p.empty()) return "at least one probability";
    for (std::size_t i = 0; i < p.size(); ++i)
      if (!(p[i] >= 0 && p[i] <= 1))
        return "probabilities must be in [0, 1], got p[" + std::to_string(i) + "] = " +
               detail::shown(p[i]);
    if (kestrel_stream_fill_multinomial_int32(nullptr, 0, p.size(), p.data(), 0, nullptr) ==
        KESTREL_STATUS_BAD_ARGUMENT)
      return "the probabilities but the last must sum to at most 1 + 1e-12";
    return {};
  }
  // Equal when the trials and every probability are.
  friend bool operator==(const multinomial_parameters &x, const multinomial_parameters &y) {
    return x.trials_ == y.trials_ && x.p_ == y.p_;
  }
  // Unequal when the trials or some probability are.
  friend bool operator!=(const multinomial_parameters &x, const multinomial_parameters &y) {
    return !(x == y);
  }
  // The trials, the count of probabilities, then the probabilities in
  // decimal, exactly.
  friend std::ostream &operator<<(std::ostream &out, const multinomial_parameters &p) {
    std::string text = std::to_string(p.trials_) + " " + std::to_string(p.p_.size());
    for (double v : p.p_) text += " " + detail::shown(v);
    return out << text;
  }
  // Reads what << writes; refuses what the constructor would (failbit).
  friend std::istream &operator>>(std::istream &in, multinomial_parameters &p) {
    const std::ios::fmtflags flags = in.flags();
    in.flags(std::ios::dec | std::ios::skipws);
    long long trials = -1;
    std::size_t count = 0;
    std::vector<double> values;
    if (in >> trials >> count && count >= 1 && count <= 2147483647u) {
      double v;
      while (values.size() < count && in >> v) values.push_back(v);
    }
    if (in && values.size() == count && refusal(trials, values).empty()) {
      p.trials_ = IntType(trials);
      p.p_ = values;
    } else {
      in.setstate(std::ios::failbit);
    }
    in.flags(flags);
    return in;
  }

 private:
  static std::vector<double> checked(IntType trials, std::vector<double> p) {
    const std::string why = refusal(static_cast<long long>(trials), p);
    if (!why.empty()) detail::refuse(distribution_name, why);
    return p;
  }
  IntType trials_;
  std::vector<double> p_;
};
template <class IntType>
class multinomial_distribution {
  static_assert(detail::is_standard_integer<IntType> && sizeof(IntType) >= 4,
                "int, long, long long or one of their unsigned types");

 public:
  // A row of k counts, the parameters, and the constructors (which throw
  // std::invalid_argument for refused parameters, naming what is wrong).
  using result_type = std::vector<IntType>;
  using param_type = multinomial_parameters<IntType>;
  multinomial_distribution() = default;
  template <class InputIt>
  multinomial_distribution(IntType trials, InputIt first, InputIt last)
      : param_(trials, first, last) {}
  multinomial_distribution(IntType trials, std::initializer_list<double> probabilities)
      : param_(trials, probabilities) {}
  explicit multinomial_distribution(const param_type &p) : param_(p) {}
  // Holds nothing drawn: a no-op.
  void reset() {}
  // The parameters, and their parts: the trials, the probabilities, and
  // their count k (the counts a row has).
  param_type param() const { return param_; }
  IntType trials() const { return param_.trials(); }
  std::vector<double> probabilities() const { return param_.probabilities(); }
  std::size_t categories() const { return param_.probabilities().size(); }
  // Sets the parameters.
  void param(const param_type &p) { param_ = p; }
  // The smallest and largest row, count by count: k zeros, k times trials.
  result_type min() const { return result_type(categories(), IntType(0)); }
  result_type max() const { return result_type(categories(), trials()); }

  // One row, from g.
  template <class G>
  result_type operator()(G &g) {
    return (*this)(g, param_);
  }
  // One row of other parameters, from g.
  template <class G>
  result_type operator()(G &g, const param_type &p) {
    result_type row(p.probabilities().size());
    fill_rows(g, p, row.data(), 1);
    return row;
  }
  // rows rows into out, row i at out[i k .. i k + k - 1]: the rows of as
  // many calls of operator(); from a kestrel engine in one stream fill.
  template <class G>
  void fill(G &g, IntType *out, std::size_t rows) {
    fill_rows(g, param_, out, rows);
  }

  // Equal when their parameters are (no state is held).
  friend bool operator==(const multinomial_distribution &x, const multinomial_distribution &y) {
    return x.param_ == y.param_;
  }
  // !(x == y).
  friend bool operator!=(const multinomial_distribution &x, const multinomial_distribution &y) {
    return !(x == y);
  }
  // The parameters.
  friend std::ostream &operator<<(std::ostream &out, const multinomial_distribution &d) {
    return out << d.param_;
  }
  // Reads what << writes.
  friend std::istream &operator>>(std::istream &in, multinomial_distribution &d) {
    param_type p;
    if (in >> p) d.param_ = p;
    return in;
  }

 private:
  template <class G>
  static void fill_rows(G &g, const param_type &p, IntType *out, std::size_t rows) {
    const std::vector<double> w = p.probabilities();
    const std::size_t k = w.size();
    if constexpr (detail::is_engine<G>::value) {
      const std::int32_t trials = std::int32_t(p.trials());
      if constexpr (std::is_same_v<IntType, std::int32_t>) {
        detail::check(kestrel_stream_fill_multinomial_int32(g.stream(), trials, k, w.data(), rows,
                                                            out),
                      param_type::distribution_name);
      } else {
        std::vector<std::int32_t> staging(rows * k);
        detail::check(kestrel_stream_fill_multinomial_int32(g.stream(), trials, k, w.data(), rows,
                                                            staging.data()),
                      param_type::distribution_name);
        std::transform(staging.begin(), staging.end(), out, [](std::int32_t v) { return IntType(v); });
      }
    } else {
      for (std::size_t r = 0; r < rows; ++r, out += k) {
        IntType left = p.trials();
        double rest = 1;
        std::size_t j = 0;
        for (; j + 1 < k && left > 0; ++j) {
          IntType count = left;
          if (w[j] == 0) count = 0;
          else if (w[j] < rest && w[j] / rest < 1)
            count = std::binomial_distribution<IntType>(left, w[j] / rest)(g);
          out[j] = count;
          left -= count;
          rest -= w[j];
        }
        for (; j + 1 < k; ++j) out[j] = 0;
        out[k - 1] = left;
      }
    }
  }

  param_type param_;
};

}  // namespace kestrel

#endif  // KESTREL_HPP
