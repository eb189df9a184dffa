// SPDX-License-Identifier: Apache-2.0
// libFuzzer target over the stream interface.  An input picks a variant
// this processor runs, an engine kind and seed, and a sequence of calls:
// fills of every kind (with sizes and parameters it may refuse; canonical
// and bounded ones, whose consumption depends on rejections, checked for
// their range, the model then following the saved state), skips,
// leapfrogs, jumps, spawns, copies, saves and loads of saved states that it
// mutates.  A model follows the stream: the congruential kinds as x -> x s
// (mod m) by 128-bit arithmetic, mt19937 as std::mt19937 loaded with the
// stream's saved words.  Every raw value must be the model's, every other
// fill must move the stream by exactly its n values, every refusal must
// carry the documented status, write nothing and move nothing, and a
// mutated state must be accepted exactly when the documented format allows
// it, the stream then continuing from the fields' values.
#include <kestrel_stream.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

namespace {

struct FuzzInput {
  const uint8_t *data;
  size_t size;
  template <class T>
  T take() {
    T value{};
    const size_t n = size < sizeof value ? size : sizeof value;
    memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
};

[[noreturn]] void finding(const char *what) {
  fprintf(stderr, "finding: %s\n", what);
  abort();
}

void expect(bool holds, const char *what) {
  if (!holds) finding(what);
}

constexpr int kSentinel = 4321;
constexpr size_t kStateHeader = 40;
constexpr int kWords = 624;
constexpr uint64_t kMcg59Modulus = uint64_t(1) << 59;
constexpr uint64_t kModulus31 = 2147483647;

uint64_t multiplier_of(int kind) {
  static const uint64_t multipliers[] = {16807, 48271, 1132489760, 302875106592253};
  return multipliers[kind];
}

uint64_t le(const uint8_t *at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t(at[i]) << (8 * i);
  return value;
}

// What a stream of one kind hands out next, by arithmetic of its own.
struct Model {
  int kind;
  // Congruential kinds: the next value and the multiplier to the one after.
  uint64_t next = 0, step = 0;
  bool single = true;  // one seed's stream, never leapfrogged
  std::mt19937 twister;

  bool congruential() const { return kind != KESTREL_ENGINE_MT19937; }
  uint64_t modulus() const { return kind == KESTREL_ENGINE_MCG59 ? kMcg59Modulus : kModulus31; }
  uint64_t times(uint64_t x, uint64_t y) const {
    return uint64_t((unsigned __int128)x * y % modulus());
  }
  uint64_t power(uint64_t base, uint64_t exponent) const {
    uint64_t result = 1;
    for (; exponent != 0; exponent >>= 1, base = times(base, base))
      if (exponent & 1) result = times(result, base);
    return result;
  }
  // mcg59: values 2^t x odd repeat after 2^(57 - t) and see their
  // multiplier modulo 2^(59 - t) only.
  int twos() const { return __builtin_ctzll(next); }
  uint64_t period() const {
    if (kind != KESTREL_ENGINE_MCG59) return kModulus31 - 1;
    return twos() >= 57 ? 1 : uint64_t(1) << (57 - twos());
  }
  // Whether the values repeat within `bound` of them: only such a stream
  // may make a rejecting fill give up.
  bool repeats_within(uint64_t bound) const {
    if (!congruential()) return false;
    uint64_t x = times(next, step);
    for (uint64_t i = 1; i <= bound; ++i, x = times(x, step))
      if (x == next) return true;
    return false;
  }
  bool is_base_step(uint64_t s) const {
    if (kind != KESTREL_ENGINE_MCG59) return s == multiplier_of(kind);
    const uint64_t mask = twos() >= 59 ? 0 : (uint64_t(1) << (59 - twos())) - 1;
    return ((s ^ multiplier_of(kind)) & mask) == 0;
  }

  static Model seeded(int kind, uint64_t seed) {
    Model model{kind};
    if (!model.congruential()) return model;
    uint64_t s = kind == KESTREL_ENGINE_MCG59 ? seed & (kMcg59Modulus - 1) : seed % kModulus31;
    if (s == 0) s = 1;
    model.step = multiplier_of(kind);
    // rand0 and rand hand out a s first, mcg31m1 and mcg59 the seed.
    model.next = kind <= KESTREL_ENGINE_RAND ? model.times(s, model.step) : s;
    return model;
  }
  uint64_t draw() {
    if (!congruential()) return twister();
    const uint64_t value = next;
    next = times(next, step);
    return value;
  }
  void skip(uint64_t n) {
    if (congruential())
      next = times(next, power(step, n));
    else
      twister.discard(n);
  }
  // The model of a saved state the format accepts.
  void load(const std::vector<uint8_t> &state) {
    if (congruential()) {
      next = le(&state[16], 8);
      step = le(&state[24], 8);
      single = is_base_step(step);
      return;
    }
    std::stringstream text;
    for (int j = 0; j < kWords; ++j) text << le(&state[kStateHeader + 4 * j], 4) << ' ';
    text << le(&state[32], 4);
    text >> twister;
    if (!text) finding("model of an mt19937 state");
  }
};

// Whether the documented format takes these bytes as a state of `kind`.
bool state_valid(const std::vector<uint8_t> &b, int kind) {
  const bool words = kind == KESTREL_ENGINE_MT19937;
  if (b.size() != kStateHeader + (words ? 4 * kWords : 0)) return false;
  if (memcmp(b.data(), "KSTRSTAT", 8) != 0 || le(&b[8], 4) != 1 ||
      le(&b[12], 4) != uint64_t(kind) || le(&b[36], 4) != 0)
    return false;
  const uint64_t next = le(&b[16], 8), step = le(&b[24], 8), index = le(&b[32], 4);
  if (words) {
    if (next != 0 || step != 0 || index > uint64_t(kWords)) return false;
    // Not the zero state: the top bit of the first word, or any other bit.
    uint64_t bits = le(&b[kStateHeader], 4) & 0x80000000u;
    for (int j = 1; j < kWords; ++j) bits |= le(&b[kStateHeader + 4 * j], 4);
    return bits != 0;
  }
  if (index != 0 || next == 0) return false;
  if (kind == KESTREL_ENGINE_MCG59) {
    if (next >= kMcg59Modulus) return false;
    const int twos = __builtin_ctzll(next);
    const uint64_t mask = twos >= 59 ? 0 : (uint64_t(1) << (59 - twos)) - 1;
    return (step & ~mask) == 0 && (step & 3) == 1;
  }
  return next < kModulus31 && step != 0 && step < kModulus31;
}

std::vector<uint8_t> saved(kestrel_stream s) {
  size_t size = 0;
  expect(kestrel_stream_save(s, nullptr, 0, &size) == STATUS_OK, "save size");
  std::vector<uint8_t> bytes(size);
  expect(kestrel_stream_save(s, bytes.data(), bytes.size(), &size) == STATUS_OK, "save");
  return bytes;
}

// A refused call: its status returned and in the status word, the stream
// where it was (the caller checks the values that follow).
bool refused = false;  // in this step
void expect_refusal(int status, int expected, const char *what) {
  if (status != expected || kestrel_stream_get_status() != expected) finding(what);
  refused = true;
}

class Session {
 public:
  Session(FuzzInput &in, int variant) : in_(in), variant_(variant) {
    // The kinds the model knows: the congruential ones and mt19937.
    static const int kModelled[] = {KESTREL_ENGINE_RAND0, KESTREL_ENGINE_RAND,
                                    KESTREL_ENGINE_MCG31M1, KESTREL_ENGINE_MCG59,
                                    KESTREL_ENGINE_MT19937};
    const int kind = kModelled[in.take<uint8_t>() % 5];
    uint64_t seed = in.take<uint64_t>();
    if (kind != KESTREL_ENGINE_MCG59) seed = uint32_t(seed);
    stream_ = kestrel_stream_new(kind, seed, variant);
    expect(stream_ != nullptr, "constructor");
    model_ = Model::seeded(kind, seed);
    if (!model_.congruential()) model_.load(saved(stream_));
  }
  ~Session() { kestrel_stream_delete(stream_); }

  void run() {
    for (int step = 0; step < 48 && in_.size > 0; ++step) {
      kestrel_stream_set_status(kSentinel);
      refused = false;
      switch (in_.take<uint8_t>() % 12) {
        case 0: raw_fill(); break;
        case 1: uniform_fill(); break;
        case 2: normal_fill(); break;
        case 3: skip(); break;
        case 4: leapfrog(); break;
        case 5: jump(); break;
        case 6: spawn(); break;
        case 7: copy(); break;
        case 8: save_and_load(); break;
        case 9: load_mutated(); break;
        case 10: canonical_fill(); break;
        default: bounded_fill(); break;
      }
      if (!refused)
        expect(kestrel_stream_get_status() == kSentinel, "a call that worked set the status");
      expect(kestrel_stream_skips_fast(stream_) == (model_.congruential() && model_.single),
             "skips_fast");
    }
    check_raw(64);
  }

 private:
  bool wide() const { return model_.kind == KESTREL_ENGINE_MCG59; }

  // The next n raw values of the stream against the model's.
  void check_raw(size_t n) {
    std::vector<uint64_t> values(n);
    if (wide()) {
      expect(kestrel_stream_fill_u64(stream_, n, values.data()) == STATUS_OK, "fill_u64");
    } else {
      std::vector<uint32_t> words(n);
      expect(kestrel_stream_fill_u32(stream_, n, words.data()) == STATUS_OK, "fill_u32");
      values.assign(words.begin(), words.end());
    }
    for (uint64_t v : values) expect(v == model_.draw(), "raw value");
  }

  // A size for a fill: mostly small, sometimes one no buffer holds.
  size_t fill_size(bool *impossible) {
    const uint8_t pick = in_.take<uint8_t>();
    *impossible = pick >= 250;
    if (pick == 250) return SIZE_MAX;
    if (pick == 251) return size_t(1) << 62;  // 4- and 8-byte sizes wrap
    if (pick == 252) return size_t(PTRDIFF_MAX) / 4 + 1;
    if (pick >= 253) return size_t(1) << 61;
    return in_.take<uint16_t>() % 3000;
  }

  // Runs a fill of n elements of `element` bytes into a misaligned heap
  // block of exactly that size (or a null or impossible output), and checks
  // the outcome: the refusal expected, or the stream moved by n values.
  template <class Call>
  void fill_checked(size_t element, bool parameters_ok, int parameter_status, Call call) {
    bool impossible;
    const size_t n = fill_size(&impossible);
    const bool null_out = !impossible && n > 0 && in_.take<uint8_t>() % 16 == 0;
    const size_t misalign = in_.take<uint8_t>() % 8;
    std::vector<uint8_t> block(impossible || null_out ? 16 : misalign + n * element);
    if (!block.empty()) memset(block.data(), 0xA5, block.size());
    void *out = null_out ? nullptr : block.data() + (impossible ? 0 : misalign);
    const int status = call(n, out);
    if (!parameters_ok) return expect_refusal(status, parameter_status, "parameters refusal");
    if (impossible || null_out) {
      expect_refusal(status, STATUS_BAD_ARGUMENT, "impossible output refusal");
      for (uint8_t byte : block) expect(byte == 0xA5, "refused fill wrote");
      return;
    }
    if (status == STATUS_UNSUPPORTED && may_give_up_) {
      // A fill that rejects every candidate of a degenerate stream: the
      // stream stays where it was (the next step checks its values).
      expect(model_.repeats_within(uint64_t(1) << 16), "gave up on a stream of long period");
      expect(kestrel_stream_get_status() == STATUS_UNSUPPORTED, "give-up status");
      refused = true;
      return;
    }
    expect(status == STATUS_OK, "fill status");
    model_.skip(n);
  }

  void raw_fill() {
    const bool wrong_type = in_.take<uint8_t>() % 8 == 0;
    const bool u64 = wide() != wrong_type;
    if (wrong_type) {
      uint64_t sink[2] = {7, 7};
      const int status =
          u64 ? kestrel_stream_fill_u64(stream_, 2, sink)
              : kestrel_stream_fill_u32(stream_, 2, reinterpret_cast<uint32_t *>(sink));
      expect_refusal(status, STATUS_UNSUPPORTED, "raw type refusal");
      expect(sink[0] == 7 && sink[1] == 7, "refused raw fill wrote");
      return;
    }
    const size_t n = in_.take<uint16_t>() % 4000;
    check_raw(n);
  }

  // Every value of a fill that worked satisfies `holds`.
  template <class T, class Holds>
  static void check_values(int status, const void *out, size_t n, Holds holds, const char *what) {
    for (size_t i = 0; status == STATUS_OK && i < n; ++i) {
      T v;
      memcpy(&v, static_cast<const uint8_t *>(out) + sizeof(T) * i, sizeof(T));
      expect(holds(v), what);
    }
  }

  // A uniform fill of T with bounds from the input, each value within them.
  template <class T>
  void uniform_fill_of(int (*fill)(kestrel_stream, T, T, size_t, T *), bool (*usable)(T, T)) {
    const T a = in_.take<T>(), b = in_.take<T>();
    fill_checked(sizeof(T), usable(a, b), STATUS_BAD_PARAMETERS, [&](size_t n, void *out) {
      const int status = fill(stream_, a, b, n, static_cast<T *>(out));
      check_values<T>(
          status, out, n, [&](T v) { return a <= v && v <= b; }, "uniform range");
      return status;
    });
  }

  template <class T>
  static bool real_bounds(T a, T b) {
    return std::isfinite(a) && std::isfinite(b) && a < b && std::isfinite(b - a);
  }

  void uniform_fill() {
    switch (in_.take<uint8_t>() % 3) {
      case 0:
        return uniform_fill_of<int32_t>(kestrel_stream_fill_uniform_int,
                                        [](int32_t a, int32_t b) { return a < b; });
      case 1: return uniform_fill_of<float>(kestrel_stream_fill_uniform_float, real_bounds<float>);
      default:
        return uniform_fill_of<double>(kestrel_stream_fill_uniform_double, real_bounds<double>);
    }
  }

  // A normal fill of T with parameters from the input, no value NaN.
  template <class T>
  void normal_fill_of(int (*fill)(kestrel_stream, T, T, size_t, T *)) {
    const T mean = in_.take<T>(), sigma = in_.take<T>();
    const bool usable = std::isfinite(mean) && std::isfinite(sigma) && sigma > 0;
    fill_checked(sizeof(T), usable, STATUS_BAD_ARGUMENT, [&](size_t n, void *out) {
      const int status = fill(stream_, mean, sigma, n, static_cast<T *>(out));
      check_values<T>(
          status, out, n, [](T v) { return !std::isnan(v); }, "normal value NaN");
      return status;
    });
  }

  void normal_fill() {
    if (in_.take<uint8_t>() % 2 == 0)
      normal_fill_of<float>(kestrel_stream_fill_normal_float);
    else
      normal_fill_of<double>(kestrel_stream_fill_normal_double);
  }

  // Fills whose consumption of raw values depends on rejections: the values
  // are checked for their range, and the model follows the saved state.
  template <class Call>
  void fill_then_follow(size_t element, bool parameters_ok, Call call) {
    bool moved = false;
    may_give_up_ = true;
    fill_checked(element, parameters_ok, STATUS_BAD_PARAMETERS, [&](size_t n, void *out) {
      const int status = call(n, out);
      moved = status == STATUS_OK;
      return status;
    });
    may_give_up_ = false;
    if (!moved) return;
    const bool single = model_.single;  // a fill leaves the stream's kind as it was
    model_.load(saved(stream_));
    model_.single = single;
  }

  template <class T>
  void canonical_fill_of(int (*fill)(kestrel_stream, size_t, T *)) {
    fill_then_follow(sizeof(T), true, [&](size_t n, void *out) {
      const int status = fill(stream_, n, static_cast<T *>(out));
      check_values<T>(
          status, out, n, [](T v) { return v >= 0 && v < 1; }, "canonical range");
      return status;
    });
  }

  void canonical_fill() {
    if (in_.take<uint8_t>() % 2 == 0)
      canonical_fill_of<float>(kestrel_stream_fill_canonical_float);
    else
      canonical_fill_of<double>(kestrel_stream_fill_canonical_double);
  }

  template <class T>
  void bounded_fill_of(int (*fill)(kestrel_stream, T, T, size_t, T *)) {
    const T lo = in_.take<T>(), hi = in_.take<T>();
    fill_then_follow(sizeof(T), lo <= hi, [&](size_t n, void *out) {
      const int status = fill(stream_, lo, hi, n, static_cast<T *>(out));
      check_values<T>(
          status, out, n, [&](T v) { return lo <= v && v <= hi; }, "bounded range");
      return status;
    });
  }

  void bounded_fill() {
    switch (in_.take<uint8_t>() % 4) {
      case 0: return bounded_fill_of<int32_t>(kestrel_stream_fill_bounded_int32);
      case 1: return bounded_fill_of<int64_t>(kestrel_stream_fill_bounded_int64);
      case 2: return bounded_fill_of<uint32_t>(kestrel_stream_fill_bounded_uint32);
      default: return bounded_fill_of<uint64_t>(kestrel_stream_fill_bounded_uint64);
    }
  }

  void skip() {
    // Streams that skip by jumps take any count; the others draw what they
    // pass, and mt19937 takes a polynomial's time above 2^27.
    const uint64_t n =
        model_.congruential() && model_.single ? in_.take<uint64_t>() : in_.take<uint16_t>();
    expect(kestrel_stream_skip_ahead(stream_, n) == STATUS_OK, "skip status");
    model_.skip(n);
  }

  void leapfrog() {
    const int32_t offset = int32_t(in_.take<uint8_t>()) - 8;
    const int32_t stride = int32_t(in_.take<uint8_t>()) - 8;
    const int status = kestrel_stream_leapfrog(stream_, offset, stride);
    if (!model_.congruential() || !model_.single)
      return expect_refusal(status, STATUS_UNSUPPORTED, "leapfrog of no single stream");
    if (offset < 0) return expect_refusal(status, STATUS_BAD_ARGUMENT, "leapfrog offset");
    if (stride < 1) return expect_refusal(status, STATUS_BAD_STRIDE, "leapfrog stride");
    expect(status == STATUS_OK, "leapfrog status");
    model_.skip(uint64_t(offset));
    if (stride > 1) {
      model_.step = model_.power(model_.step, uint64_t(stride));
      model_.single = false;
    }
  }

  void jump() {
    const uint64_t count = in_.take<uint8_t>() % 3;
    const int status = kestrel_stream_jump(stream_, count);
    if (model_.congruential()) return expect_refusal(status, STATUS_UNSUPPORTED, "jump refusal");
    expect(status == STATUS_OK, "jump status");
    // Where a jump lands is the jump tests' business; the model follows.
    model_.load(saved(stream_));
  }

  void spawn() {
    const size_t count = in_.take<uint8_t>() % 4;
    uint64_t length =
        in_.take<uint8_t>() % 4 == 0 ? 0 : in_.take<uint64_t>() >> (in_.take<uint8_t>() % 64);
    kestrel_stream children[3] = {};
    const bool null_children = count > 0 && in_.take<uint8_t>() % 16 == 0;
    const int status =
        kestrel_stream_spawn(stream_, count, length, null_children ? nullptr : children);
    if (count == 0) return expect(status == STATUS_OK, "spawn of none");
    if (null_children) return expect_refusal(status, STATUS_BAD_ARGUMENT, "spawn into null");
    if (model_.congruential()) {
      if (!model_.single)
        return expect_refusal(status, STATUS_UNSUPPORTED, "spawn of no single stream");
      const uint64_t parts = count + 1;
      if (length == 0) length = model_.period() / parts;
      const bool fits = length != 0 && length <= model_.period() / parts;
      if (!fits) {
        expect_refusal(status, STATUS_BAD_COUNT, "spawn that does not fit");
        for (kestrel_stream child : children) expect(child == nullptr, "refused spawn wrote");
        return;
      }
    }
    expect(status == STATUS_OK, "spawn status");
    kestrel_stream previous = stream_;
    for (size_t i = 0; i < count; ++i) {
      expect(kestrel_stream_variant(children[i]) == variant_, "child's variant");
      if (model_.congruential()) {
        Model child = model_;
        child.skip((i + 1) * length);
        uint64_t first[2];
        const int filled =
            wide() ? kestrel_stream_fill_u64(children[i], 2, first)
                   : kestrel_stream_fill_u32(children[i], 2, reinterpret_cast<uint32_t *>(first));
        expect(filled == STATUS_OK, "child fill");
        if (!wide()) {
          uint32_t words[2];
          memcpy(words, first, sizeof words);
          first[0] = words[0], first[1] = words[1];
        }
        expect(first[0] == child.draw() && first[1] == child.draw(), "child's values");
      } else {
        // Child i is the one before it (the parent for the first) jumped once.
        kestrel_stream jumped = kestrel_stream_copy(previous);
        expect(jumped != nullptr && kestrel_stream_jump(jumped, 1) == STATUS_OK, "jumped copy");
        expect(saved(jumped) == saved(children[i]), "child is one jump on");
        kestrel_stream_delete(jumped);
      }
      previous = children[i];
    }
    for (size_t i = 0; i < count; ++i) kestrel_stream_delete(children[i]);
  }

  void copy() {
    kestrel_stream copied = kestrel_stream_copy(stream_);
    expect(copied != nullptr && kestrel_stream_variant(copied) == variant_, "copy");
    kestrel_stream_delete(stream_);
    stream_ = copied;
  }

  // The state moved into a stream of another variant that runs here.
  void save_and_load() {
    const int other = 1 + in_.take<uint8_t>() % 3;
    if (!kestrel_variant_supported(other)) return;
    kestrel_stream moved = kestrel_stream_new(model_.kind, 1, other);
    expect(moved != nullptr, "stream of another variant");
    const std::vector<uint8_t> state = saved(stream_);
    expect(kestrel_stream_load(moved, state.data(), state.size()) == STATUS_OK,
           "load of a saved state");
    kestrel_stream_delete(stream_);
    stream_ = moved;
    variant_ = other;
    // A saved state holds next and step only: a leapfrog whose step sees
    // the base one (an mcg59 value 2^57 sees steps modulo 4) loads as the
    // single stream it equals.
    if (model_.congruential()) model_.single = model_.single || model_.is_base_step(model_.step);
  }

  // A saved state with bytes changed, cut or lengthened: accepted exactly
  // when the format allows it; refused ones change nothing.
  void load_mutated() {
    std::vector<uint8_t> state = saved(stream_);
    const int edits = 1 + in_.take<uint8_t>() % 4;
    for (int e = 0; e < edits; ++e) {
      const uint16_t where = in_.take<uint16_t>();
      const uint8_t what = in_.take<uint8_t>();
      switch (what % 4) {
        case 0: state[where % state.size()] = in_.take<uint8_t>(); break;
        case 1: state[where % state.size()] ^= uint8_t(1u << (what >> 5)); break;
        case 2: state.resize(where % (state.size() + 8)); break;
        default: {
          // A field of the header set to a value of the input.
          const uint64_t value = in_.take<uint64_t>();
          const size_t at = 8 * (2 + what % 2);
          if (state.size() >= at + 8) memcpy(&state[at], &value, 8);
        }
      }
      if (state.empty()) state.push_back(0);
    }
    const bool valid = state_valid(state, model_.kind);
    const int status = kestrel_stream_load(stream_, state.data(), state.size());
    if (!valid) return expect_refusal(status, STATUS_BAD_ARGUMENT, "damaged state refusal");
    expect(status == STATUS_OK, "valid state accepted");
    model_.load(state);
  }

  FuzzInput &in_;
  int variant_;
  kestrel_stream stream_ = nullptr;
  Model model_{0};
  bool may_give_up_ = false;  // the fill rejects candidates
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in{data, size};
  const int variant = 1 + in.take<uint8_t>() % 3;
  if (!kestrel_variant_supported(variant)) return 0;
  Session session(in, variant);
  session.run();
  return 0;
}
