// SPDX-License-Identifier: Apache-2.0
// kestrel.hpp: C++17 classes over the stream interface (kestrel_stream.h).
// Header-only; any C++17 compiler (g++, clang++).  Failures of the library
// become exceptions here: std::invalid_argument for bad parameters,
// std::bad_alloc for memory, std::runtime_error otherwise (a variant this
// processor cannot run, an operation the engine kind lacks).
//
//   kestrel::engine eng(kestrel::mt19937, 5489);   // engine<mt19937_kind>
//   std::shuffle(v.begin(), v.end(), eng);          // a UniformRandomBitGenerator
//   kestrel::normal_distribution<double>(0.0, 1.0).fill(eng, z.data(), z.size());
//
// Order of values.  An engine hands out its raw values through operator()
// from a buffer that it refills in bulk, and through fill() and discard(),
// which take what the buffer holds first: together they are one sequence,
// in order, nothing dropped or repeated.  A distribution draws its values
// from the engine's stream, after whatever raw values the engine holds
// buffered (those stay for the engine's operator()); its operator() also
// draws a batch at a time and hands it out one by one, and its fill() takes
// that batch first.  reset() drops a distribution's batch.  So every value
// of the stream is used once, and the values of the engine alone, or of a
// distribution alone, keep the stream's order.
#ifndef KESTREL_HPP
#define KESTREL_HPP

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "kestrel_stream.h"

namespace kestrel {

enum class variant : int {
  automatic = KESTREL_VARIANT_AUTO,
  sse2 = KESTREL_VARIANT_SSE2,
  archavx2 = KESTREL_VARIANT_ARCHAVX2,
  archavx512 = KESTREL_VARIANT_ARCHAVX512
};

namespace detail {

[[noreturn]] inline void throw_status(int status, const char *what) {
  const std::string message = std::string(what) + ": " + kestrel_status_message(status);
  switch (status) {
    case STATUS_NO_MEMORY:
      throw std::bad_alloc();
    case STATUS_BAD_COUNT:
    case STATUS_BAD_ARGUMENT:
    case STATUS_BAD_STRIDE:
    case STATUS_BAD_PARAMETERS:
      throw std::invalid_argument(message);
    default:
      throw std::runtime_error(message);
  }
}

inline void check(int status, const char *what) {
  if (status != STATUS_OK) throw_status(status, what);
}

// The raw values of each kind, for fill_raw.
inline int fill_raw(kestrel_stream stream, std::size_t n, std::uint32_t *out) {
  return kestrel_stream_fill_u32(stream, n, out);
}
inline int fill_raw(kestrel_stream stream, std::size_t n, std::uint64_t *out) {
  return kestrel_stream_fill_u64(stream, n, out);
}

// Tells engines apart for the distributions' batches (an address can be
// reused by a later engine).
inline std::atomic<std::uint64_t> next_engine_id{1};

template <int Kind, class Result, Result Min, Result Max>
struct kind {
  static constexpr int id = Kind;
  using result_type = Result;
  static constexpr Result min = Min;
  static constexpr Result max = Max;
};

}  // namespace detail

// Engine kinds: the tag picks the engine's type, and with it the range of
// its raw values.
struct rand0_kind : detail::kind<KESTREL_ENGINE_RAND0, std::uint32_t, 1, 2147483646u> {};
struct rand_kind : detail::kind<KESTREL_ENGINE_RAND, std::uint32_t, 1, 2147483646u> {};
struct mcg31m1_kind : detail::kind<KESTREL_ENGINE_MCG31M1, std::uint32_t, 1, 2147483646u> {};
struct mcg59_kind
    : detail::kind<KESTREL_ENGINE_MCG59, std::uint64_t, 1, (std::uint64_t(1) << 59) - 1> {};
struct mt19937_kind : detail::kind<KESTREL_ENGINE_MT19937, std::uint32_t, 0, 0xFFFFFFFFu> {};
struct philox4x32_10_kind
    : detail::kind<KESTREL_ENGINE_PHILOX4X32_10, std::uint32_t, 0, 0xFFFFFFFFu> {};
inline constexpr rand0_kind rand0{};
inline constexpr rand_kind rand{};
inline constexpr mcg31m1_kind mcg31m1{};
inline constexpr mcg59_kind mcg59{};
inline constexpr mt19937_kind mt19937{};
inline constexpr philox4x32_10_kind philox4x32_10{};

// One stream of one kind: a UniformRandomBitGenerator (and min(), max() are
// the kind's exact range).  Copies continue the same values independently.
template <class Kind>
class engine {
 public:
  using result_type = typename Kind::result_type;
  static constexpr std::size_t buffer_size = 512;

  explicit engine(Kind, std::uint64_t seed, variant v = variant::automatic)
      : stream_(kestrel_stream_new(Kind::id, seed, int(v))) {
    if (stream_ == nullptr) detail::throw_status(kestrel_stream_get_status(), "kestrel::engine");
  }
  // Several seeds: a key for mt19937, one seed per vector lane for the
  // congruential kinds (kestrel_stream_new_ex).
  engine(Kind, const std::uint64_t *seeds, std::size_t count, variant v = variant::automatic)
      : stream_(kestrel_stream_new_ex(Kind::id, count, seeds, int(v))) {
    if (stream_ == nullptr) detail::throw_status(kestrel_stream_get_status(), "kestrel::engine");
  }
  engine(Kind k, std::initializer_list<std::uint64_t> seeds, variant v = variant::automatic)
      : engine(k, seeds.begin(), seeds.size(), v) {}
  engine(Kind k, const std::vector<std::uint64_t> &seeds, variant v = variant::automatic)
      : engine(k, seeds.data(), seeds.size(), v) {}

  engine(const engine &other) : stream_(kestrel_stream_copy(other.stream_)) {
    if (stream_ == nullptr) detail::throw_status(kestrel_stream_get_status(), "kestrel::engine");
    take_buffer_of(other);
  }
  engine(engine &&other) noexcept
      : stream_(std::exchange(other.stream_, nullptr)), id_(other.id_) {
    take_buffer_of(other);
    other.next_ = buffer_size;
  }
  engine &operator=(engine other) noexcept {
    swap(other);
    return *this;
  }
  ~engine() { kestrel_stream_delete(stream_); }

  void swap(engine &other) noexcept {
    std::swap(stream_, other.stream_);
    std::swap(id_, other.id_);
    std::swap(buffer_, other.buffer_);
    std::swap(next_, other.next_);
  }

  static constexpr result_type min() { return Kind::min; }
  static constexpr result_type max() { return Kind::max; }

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
    for (kestrel_stream s : streams) children.push_back(engine(s));
    return children;
  }

  // The engine's state as text: the saved stream (kestrel_stream_save, in
  // hexadecimal) and the values operator() holds read ahead.  >> puts it
  // into an engine of the same kind, of any variant, which then continues
  // exactly; a damaged text sets failbit and leaves the engine as it was.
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
    out << text << ' ' << (buffer_size - eng.next_);
    for (std::size_t i = eng.next_; i < buffer_size; ++i) out << ' ' << eng.buffer_[i];
    return out;
  }
  friend std::istream &operator>>(std::istream &in, engine &eng) {
    std::string tag, hex;
    std::size_t held = 0;
    if (!(in >> tag >> hex >> held) || tag != "kestrel-engine" || hex.size() % 2 != 0 ||
        hex.size() > 2 * KESTREL_STREAM_STATE_BYTES || held > buffer_size) {
      in.setstate(std::ios::failbit);
      return in;
    }
    unsigned char bytes[KESTREL_STREAM_STATE_BYTES];
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
      const int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
      if (high < 0 || low < 0) {
        in.setstate(std::ios::failbit);
        return in;
      }
      bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    result_type values[buffer_size];
    for (std::size_t i = 0; i < held; ++i) {
      if (!(in >> values[i]) || values[i] < min() || values[i] > max()) {
        in.setstate(std::ios::failbit);
        return in;
      }
    }
    if (kestrel_stream_load(eng.stream_, bytes, hex.size() / 2) != STATUS_OK) {
      in.setstate(std::ios::failbit);
      return in;
    }
    // The buffer's last `held` values are the ones to hand out.
    eng.next_ = buffer_size - held;
    std::copy(values, values + held, eng.buffer_ + eng.next_);
    return in;
  }

  kestrel::variant variant() const { return kestrel::variant(kestrel_stream_variant(stream_)); }
  // The stream behind the engine, for the C functions; it is ahead of the
  // engine by the values operator() holds buffered.
  kestrel_stream stream() const { return stream_; }
  // Unique to this engine among those alive (a copy gets its own).
  std::uint64_t id() const { return id_; }

 private:
  explicit engine(kestrel_stream adopted) : stream_(adopted) {}
  void no_read_ahead(const char *what) const {
    if (next_ != buffer_size) throw std::logic_error(std::string(what) + ": operator() holds values read ahead");
  }
  static int hex_digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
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

  kestrel_stream stream_;
  std::uint64_t id_ = detail::next_engine_id++;
  // Values read ahead for operator(): buffer_[next_ .. buffer_size - 1]
  // (none when next_ is buffer_size, so the test against the end is one
  // against a constant).
  std::size_t next_ = buffer_size;
  result_type buffer_[buffer_size];
};

namespace detail {

// What the distributions share: parameter storage, the batch their
// operator() hands out, and the fill that drains the batch first.
template <class Derived, class Result>
class batched_distribution {
 public:
  using result_type = Result;
  static constexpr std::size_t batch_size = 256;

  void reset() { next_ = batch_size; }

  // n values straight from the stream (the distribution's try_draw gives
  // the status).
  void draw(kestrel_stream stream, std::size_t n, result_type *out) const {
    check(static_cast<const Derived &>(*this).try_draw(stream, n, out), "kestrel distribution");
  }

  template <class Kind>
  result_type operator()(engine<Kind> &eng) {
    if (next_ == batch_size || source_ != eng.id()) {
      if (!batch_) batch_.reset(new result_type[batch_size]);
      draw(eng.stream(), batch_size, batch_.get());
      source_ = eng.id();
      next_ = 0;
    }
    return batch_[next_++];
  }

  template <class Kind>
  void fill(engine<Kind> &eng, result_type *out, std::size_t n) {
    const std::size_t held = take_batch(eng, out, n);
    draw(eng.stream(), n - held, out + held);
  }

  // The values of fill(eng, out, n), made by `threads` threads at once (0:
  // as many as the hardware runs), and eng left where fill leaves it.  The
  // rest of the batch comes first; the other values are cut into one part
  // per thread, each drawn from a copy of the stream that its thread skips
  // ahead to the part (kestrel_stream_skip_ahead says what that costs).
  template <class Kind>
  void parallel_fill(engine<Kind> &eng, result_type *out, std::size_t n, unsigned threads = 0) {
    const std::size_t held = take_batch(eng, out, n);
    out += held;
    n -= held;
    if (threads == 0) threads = std::thread::hardware_concurrency();
    if (threads <= 1 || n < 2 * std::size_t(threads)) {
      draw(eng.stream(), n, out);
      return;
    }
    const std::size_t part = (n + threads - 1) / threads;
    std::vector<kestrel_stream> copies;
    struct release {
      std::vector<kestrel_stream> &streams;
      ~release() {
        for (kestrel_stream s : streams) kestrel_stream_delete(s);
      }
    } releaser{copies};
    for (std::size_t first = part; first < n; first += part) {
      kestrel_stream copy = kestrel_stream_copy(eng.stream());
      if (copy == nullptr) throw_status(kestrel_stream_get_status(), "kestrel parallel_fill");
      copies.push_back(copy);
    }
    std::vector<std::thread> workers;
    std::vector<int> failures(copies.size(), STATUS_OK);
    for (std::size_t t = 0; t < copies.size(); ++t) {
      const std::size_t first = (t + 1) * part;
      const std::size_t count = n - first < part ? n - first : part;
      workers.emplace_back([this, &copies, &failures, t, first, count, out] {
        failures[t] = kestrel_stream_skip_ahead(copies[t], first);
        if (failures[t] == STATUS_OK)
          failures[t] = static_cast<const Derived &>(*this).try_draw(copies[t], count, out + first);
      });
    }
    const int mine = static_cast<const Derived &>(*this).try_draw(eng.stream(), part, out);
    for (std::thread &worker : workers) worker.join();
    check(mine, "kestrel parallel_fill");
    for (int status : failures) check(status, "kestrel parallel_fill");
    check(kestrel_stream_skip_ahead(eng.stream(), n - part), "kestrel parallel_fill");
  }

 protected:
  batched_distribution() = default;
  batched_distribution(const batched_distribution &) {}
  batched_distribution &operator=(const batched_distribution &) {
    reset();
    return *this;
  }

 private:
  // Hands out what the batch holds of eng's values, up to n.
  template <class Kind>
  std::size_t take_batch(const engine<Kind> &eng, result_type *out, std::size_t n) {
    if (source_ != eng.id()) return 0;
    const std::size_t held = batch_size - next_ < n ? batch_size - next_ : n;
    if (held != 0) std::copy(batch_.get() + next_, batch_.get() + next_ + held, out);
    next_ += held;
    return held;
  }

  std::unique_ptr<result_type[]> batch_;
  std::uint64_t source_ = 0;  // the id of the engine the batch came from
  std::size_t next_ = batch_size;  // batch_[next_ .. batch_size - 1] are left
};

// Checks a distribution's parameters as its fills will: a fill checks them
// before the stream, so one with no stream and no values says whether
// they pass.  The thread's stream status word is left as it was.
template <class Fill, class P>
void check_parameters(Fill fill, P first, P second, const char *what) {
  const int saved = kestrel_stream_get_status();
  const int status = fill(nullptr, first, second, 0, nullptr);
  kestrel_stream_set_status(saved);
  if (status != STATUS_NULL_ENGINE) check(status, what);
}

}  // namespace detail

namespace detail {

// A distribution of two parameters whose values the stream function Fill
// makes; the parameters are checked at construction as Fill checks them.
template <class Derived, class T, int (*Fill)(kestrel_stream, T, T, std::size_t, T *)>
class parameter_pair : public batched_distribution<Derived, T> {
 public:
  int try_draw(kestrel_stream stream, std::size_t n, T *out) const {
    return Fill(stream, first_, second_, n, out);
  }

 protected:
  parameter_pair(T first, T second, const char *what) : first_(first), second_(second) {
    check_parameters(Fill, first, second, what);
  }
  T first_, second_;
};

template <class Real>
struct real_fills;
template <>
struct real_fills<float> {
  static constexpr auto uniform = &kestrel_stream_fill_uniform_float;
  static constexpr auto normal = &kestrel_stream_fill_normal_float;
};
template <>
struct real_fills<double> {
  static constexpr auto uniform = &kestrel_stream_fill_uniform_double;
  static constexpr auto normal = &kestrel_stream_fill_normal_double;
};

}  // namespace detail

// floor(a + (b - a) u) for uniform u in [0, 1): values from a to b - 1, and
// b itself only where a + (b - a) u is exactly b.  Needs a < b.
class uniform_int_distribution
    : public detail::parameter_pair<uniform_int_distribution, std::int32_t,
                                    &kestrel_stream_fill_uniform_int> {
 public:
  uniform_int_distribution(std::int32_t a, std::int32_t b)
      : parameter_pair(a, b, "kestrel::uniform_int_distribution") {}
  std::int32_t a() const { return first_; }
  std::int32_t b() const { return second_; }
};

// a + (b - a) u: values in [a, b].  Needs finite a < b with b - a finite.
template <class Real = double>
class uniform_real_distribution
    : public detail::parameter_pair<uniform_real_distribution<Real>, Real,
                                    detail::real_fills<Real>::uniform> {
 public:
  explicit uniform_real_distribution(Real a = 0, Real b = 1)
      : uniform_real_distribution::parameter_pair(a, b, "kestrel::uniform_real_distribution") {}
  Real a() const { return this->first_; }
  Real b() const { return this->second_; }
};

// mean + sigma sqrt(2) erfinv(2u - 1).  Needs a finite mean and a finite
// sigma > 0.
template <class Real = double>
class normal_distribution
    : public detail::parameter_pair<normal_distribution<Real>, Real,
                                    detail::real_fills<Real>::normal> {
 public:
  explicit normal_distribution(Real mean = 0, Real sigma = 1)
      : normal_distribution::parameter_pair(mean, sigma, "kestrel::normal_distribution") {}
  Real mean() const { return this->first_; }
  Real stddev() const { return this->second_; }
};

}  // namespace kestrel

#endif  // KESTREL_HPP
