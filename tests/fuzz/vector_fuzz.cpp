// SPDX-License-Identifier: Apache-2.0
// libFuzzer target over the vector interface of every variant this processor
// runs.  An input picks a variant, an engine kind and seed, and a sequence of
// requests; every value is checked against an independent model: the raw
// streams of the standard library's engines, and the uniform formula
// min(b, a + (b - a) * scale * C(r)) rounded as the variant rounds.  Null
// handles must leave zero results and their code in that variant's status
// word only.  Compiled once per variant with its flags (KESTREL_FUZZ_<variant>
// defined), and once more for the entry point.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "kestrel.h"
#include "support/processor.h"

// The bytes of an input, read front to back (zeros past the end).
struct FuzzInput {
  // The type sits outside the unnamed namespace because the fuzz_ functions take it across units:
  // a type local to each unit would make the caller and the definitions name different functions.
  const uint8_t *data;
  // Bytes left from data onward. take moves both fields together, so data + size keeps pointing at
  // the end of the input.
  size_t size;
};

// Everything below has internal linkage: each unit is compiled with its own
// instruction sets, and nothing of one may stand in for another's.
namespace {

// Copies the next bytes into a T as they lie in memory, so any bit pattern can come out, NaN and
// infinity included, and T must be trivially copyable. With the bytes 01 02 03 left, a uint32_t
// comes out as 0x00030201 on x86 and the input is then empty.
template <class T>
T take(FuzzInput &in) {
  T value{};
  // Copying and advancing by the smaller count keeps size from wrapping below zero. A request cut
  // short by the end of the input still runs, on zero bytes.
  const size_t n = in.size < sizeof value ? in.size : sizeof value;
  memcpy(&value, in.data, n);
  in.data += n;
  in.size -= n;
  return value;
}

// Ends the process through abort, which libFuzzer reports as a crash together with the input.
// Callers rely on it not returning: nothing after a failed check runs, so they free nothing first.
[[noreturn]] void fail(const char *what) {
  fprintf(stderr, "finding: %s\n", what);
  abort();
}

// The raw stream of each engine kind: the standard library's engines for the
// congruential kinds; for mt19937 (seeded by its key, which no standard
// engine offers) the single-value path of a copy made at construction.
struct Model {
  // 0 is rand0, 1 rand, 2 mcg31m1, 3 mcg59 and 4 mt19937, the same numbering by which the fuzz
  // function picks a constructor. Where the methods below test kind < 3, they mean the three
  // engines of modulus 2^31 - 1.
  int kind;
  // All four standard engines are members, but the constructor seeds just the one that belongs to
  // kind, and next and discard touch no other.
  std::linear_congruential_engine<uint64_t, 16807, 0, 2147483647> rand0;
  std::linear_congruential_engine<uint64_t, 48271, 0, 2147483647> rand;
  std::linear_congruential_engine<uint64_t, 1132489760, 0, 2147483647> mcg31m1;
  std::linear_congruential_engine<uint64_t, 302875106592253, 0, uint64_t(1) << 59> mcg59;
  // Set by the fuzz function after construction, for kind 4 alone, and deleted by it at the end.
  // Model has no destructor and does not own the handle.
  kestrel_engine mt_copy = nullptr;
  // A pointer to the variant's own single-value call, so that Model need not know the variant. It
  // must be set together with mt_copy before the first next() of kind 4.
  uint32_t (*mt_word)(kestrel_engine) = nullptr;
  // True while the seed itself is still to be handed out as the first raw value, as mcg31m1 and
  // mcg59 do. The standard engines start one step later, with the seed already multiplied.
  bool seed_first = false;
  uint64_t first = 0;

  Model(int kind, uint64_t seed) : kind(kind) {
    // Reduces the seed as the engine under test has to: to the low 59 bits for mcg59, otherwise to
    // the low 32 bits modulo 2^31 - 1. Seed 4294967295 becomes 1, and 2147483647 becomes 0. For
    // kind 4 the result goes unused.
    uint64_t s = kind == 3 ? seed & ((uint64_t(1) << 59) - 1) : uint32_t(seed) % 2147483647u;
    // Zero is a fixed point of a purely multiplicative generator, so its stream would be all
    // zeros. It is replaced by 1.
    if (s == 0) s = 1;
    if (kind == 0) rand0.seed(s);
    if (kind == 1) rand.seed(s);
    // The comma operators keep all three assignments under the one if. The engine holds s as its
    // state, so its first output is the value after s, and s itself waits in first.
    if (kind == 2) mcg31m1.seed(s), seed_first = true, first = s;
    if (kind == 3) mcg59.seed(s), seed_first = true, first = s;
  }
  // Hands out one raw value and moves the model one step. Every value taken from the engine under
  // test needs exactly one call, or all later comparisons are shifted.
  uint64_t next() {
    if (seed_first) {
      seed_first = false;
      return first;
    }
    switch (kind) {
      case 0: return rand0();
      case 1: return rand();
      case 2: return mcg31m1();
      case 3: return mcg59();
      default: return mt_word(mt_copy);
    }
  }
  // Skips n raw values. Kind 4 has no branch here, so the fuzz function must not skip that engine
  // either.
  void discard(uint64_t n) {
    // A pending seed counts as one of the n values but is not a step of the standard engine. For a
    // fresh mcg59 and n = 5, the loop runs once and the engine then discards 4. With n = 0 the
    // seed stays pending.
    for (; n > 0 && seed_first; --n) next();
    if (kind == 0) rand0.discard(n);
    if (kind == 1) rand.discard(n);
    if (kind == 2) mcg31m1.discard(n);
    if (kind == 3) mcg59.discard(n);
  }
  // The factor that brings a raw value into the unit interval: 2^-31, 2^-59 or 2^-32 by the range
  // of the kind. A large raw value can round up in the conversion to float, so the product can be
  // exactly 1.
  float float_scale() const { return kind < 3 ? 0x1p-31f : kind == 3 ? 0x1p-59f : 0x1p-32f; }
  // For modulus 2^31 - 1 the extra 2^-62 makes this the double nearest to 1 / (2^31 - 1). A float
  // has too few bits to hold that term beside 2^-31.
  double double_scale() const { return kind < 3 ? 0x1p-31 + 0x1p-62 : kind == 3 ? 0x1p-59 : 0x1p-32; }
  // The conversion C(r) to float, with the same intermediate steps as the variant, since each step
  // may round and the results are compared for equality.
  float to_float(uint64_t r, bool avx512) const {
    // Rounds twice, first to double and then to float. For r = 2^58 + 2^34 + 1 the double drops
    // the 1, which leaves a tie that goes to 2^58; a direct conversion would give 2^58 + 2^35.
    if (kind == 3) return float(double(r));
    // Without avx512 the word is converted as a signed number, and 2^32 is added back when its top
    // bit was set. That rounds twice: 2147483777 is read as -2147483519, becomes -2147483520, and
    // the sum 2147483776 is a tie that goes to 2147483648. A direct conversion gives 2147483904.
    if (kind == 4 && !avx512) {
      const float converted = float(int32_t(uint32_t(r)));
      return r >> 31 ? converted + 0x1p32f : converted;
    }
    // One rounding straight to float, for the 31-bit kinds in each variant and for mt19937 words
    // under avx512.
    return float(r);
  }
};

// Equality that also accepts NaN against NaN, which bounds with a NaN or an overflowing spread can
// produce on both sides. It does not tell 0 from -0.
template <class T>
bool same(T x, T y) {
  return x == y || (std::isnan(x) && std::isnan(y));
}

// o + f * x as the variant rounds it: separately in sse2, fused otherwise.
template <class T>
T scale_add(T x, T f, T o, bool fused) {
  // std::fma rounds once, after the addition.
  if (fused) return std::fma(f, x, o);
  // Storing the product in a volatile forces it to be rounded to T before the addition. Otherwise
  // the compiler could contract the two operations into one fused step and the sse2 model would
  // differ in the last bit.
  volatile T product = f * x;
  return product + o;
}

// The expected uniform value for the converted raw value x. For a = 2, b = 6, x = 2^30 and scale
// 2^-31, the spread is 4, the factor 2^-29 and the result 2 + 2 = 4.
template <class T>
T uniform_model(T a, T b, T x, T scale, bool fused) {
  // The difference is rounded to T on its own. For bounds far apart it overflows to infinity; the
  // result is then b for a positive x and NaN for x = 0.
  volatile T spread = b - a;
  // The spread is multiplied by the scale first and that factor then by x. Grouping the products
  // differently could round differently.
  const T y = scale_add(x, T(spread * scale), a, fused);
  // Rounding can carry y past b. With floats a = -1 and b = 0.75 * 2^-23, b - a rounds up to 1 +
  // 2^-23, so x * scale = 1 gives y = 2^-23 and b is returned. A NaN fails the comparison and
  // passes through.
  return y > b ? b : y;
}

// A record exists exactly where a < b is not true-false: bounds increasing
// or a NaN among them.
template <class T>
bool accepted(kestrel_distribution d, T a, T b) {
  // A null handle is right exactly when a >= b holds. Equal bounds must be refused, while a NaN
  // makes the comparison false, so a record is expected.
  if ((d == nullptr) != (a >= b)) fail("bounds check");
  // Tells the caller whether to draw. After a refusal neither engine nor model moves, and the two
  // stay in step.
  return d != nullptr;
}

// The N values of a uniform block against the model, each at most b.
template <class T, int N, class BlockT>
void check_uniform(const BlockT &block, T a, T b, Model &model, bool fused, bool avx512) {
  // The block is a vector type of the variant; copying its bytes gives the lanes in memory order,
  // which is the order of the stream. The block must hold at least N values of T.
  T values[N];
  memcpy(values, &block, sizeof values);
  for (T x : values) {
    // Drawn before any check, one raw value for each lane, so that after the block the model
    // stands where the engine stands.
    const uint64_t r = model.next();
    // Only floats need the variant's conversion steps. A raw value of the 31-bit and 32-bit kinds
    // fits a double exactly, and one of mcg59 is rounded once.
    const T c = sizeof(T) == 4 ? T(model.to_float(r, avx512)) : T(double(r));
    const T scale = sizeof(T) == 4 ? T(model.float_scale()) : T(model.double_scale());
    // An exact comparison without tolerance, which is why the model has to repeat each rounding of
    // the variant.
    if (!same(x, uniform_model(a, b, c, scale, fused))) fail("uniform value");
    if (x > b) fail("uniform value above b");
  }
}

// Put into the status word before a call with a null handle, so that a call which left the word
// alone would be noticed. The second set_status in that request returns the word it replaces, and
// that must be the null-engine code.
constexpr int kSentinel = 12345;

}  // namespace

// One variant's part, defined in its own unit.
#define KT_FUZZ_DECLARE(variant)        \
  void fuzz_##variant(FuzzInput &in);       \
  int status_##variant();               \
  void set_status_##variant(int s);
// Each fuzz_ function takes a kind byte and an 8-byte seed, builds engine and Model from them, and
// serves up to 64 requests while input is left. Both sides must use up raw values in step: refused
// bounds and null handles draw nothing, and the further distributions, whose draws the model does
// not follow, run on a copy of the engine. Skip-ahead moves both by the same count and is passed
// over for mt19937. The names need external linkage, since the entry point's unit calls them.
KT_FUZZ_DECLARE(sse2)
KT_FUZZ_DECLARE(archavx2)
KT_FUZZ_DECLARE(archavx512)
#undef KT_FUZZ_DECLARE

#define KT_FUZZ_VARIANT(variant, attributes, fused, avx512)                                  \
  attributes void fuzz_##variant(FuzzInput &in) {                                               \
    const int kind = take<uint8_t>(in) % 5;                                                \
    const uint64_t seed = take<uint64_t>(in);                                              \
    kestrel_engine e = kind == 0   ? kestrel_##variant##_new_rand0_engine(uint32_t(seed))   \
                       : kind == 1 ? kestrel_##variant##_new_rand_engine(uint32_t(seed))    \
                       : kind == 2 ? kestrel_##variant##_new_mcg31m1_engine(uint32_t(seed)) \
                       : kind == 3 ? kestrel_##variant##_new_mcg59_engine(seed)             \
                                   : kestrel_##variant##_new_mt19937_engine(uint32_t(seed));\
    if (e == nullptr) fail("constructor");                                                  \
    Model model(kind, seed);                                                                \
    if (kind == 4) {                                                                        \
      model.mt_copy = kestrel_##variant##_copy_engine(e);                                   \
      model.mt_word = [](kestrel_engine c) { return kestrel_##variant##_generate_uint(c); };\
    }                                                                                       \
    for (int step = 0; step < 64 && in.size > 0; ++step) {                                  \
      switch (take<uint8_t>(in) % 6) {                                                     \
        case 0: { /* raw values */                                                          \
          if (kind == 3) {                                                                  \
            auto block = kestrel_##variant##_generate8_ulong(e);                            \
            uint64_t v[8];                                                                  \
            memcpy(v, &block, sizeof v);                                                    \
            for (uint64_t x : v) if (x != model.next()) fail("ulong stream");               \
          } else {                                                                          \
            auto block = kestrel_##variant##_generate16_uint(e);                            \
            uint32_t v[16];                                                                 \
            memcpy(v, &block, sizeof v);                                                    \
            for (uint32_t x : v) if (x != model.next()) fail("uint stream");                \
          }                                                                                 \
          break;                                                                            \
        }                                                                                   \
        case 1: { /* uniform floats */                                                      \
          const float a = take<float>(in), b = take<float>(in);                             \
          kestrel_distribution d = kestrel_##variant##_new_uniform_distribution_float(a, b);\
          if (accepted(d, a, b)) {                                                          \
            check_uniform<float, 16>(kestrel_##variant##_generate16_float(e, d), a, b, model, \
                                     fused, avx512);                                        \
          }                                                                                 \
          kestrel_##variant##_delete_distribution(d);                                       \
          break;                                                                            \
        }                                                                                   \
        case 2: { /* uniform doubles */                                                     \
          const double a = take<double>(in), b = take<double>(in);                          \
          kestrel_distribution d = kestrel_##variant##_new_uniform_distribution_double(a, b);\
          if (accepted(d, a, b)) {                                                          \
            check_uniform<double, 8>(kestrel_##variant##_generate8_double(e, d), a, b, model, \
                                     fused, avx512);                                        \
          }                                                                                 \
          kestrel_##variant##_delete_distribution(d);                                       \
          break;                                                                            \
        }                                                                                   \
        case 3: { /* a null handle: zeros, this variant's word only */                      \
          kestrel_##variant##_set_status(kSentinel);                                        \
          auto block = kestrel_##variant##_generate4_double(nullptr, nullptr);              \
          double v[4];                                                                      \
          memcpy(v, &block, sizeof v);                                                      \
          for (double x : v) if (x != 0 || std::signbit(x)) fail("null result");            \
          if (kestrel_##variant##_get_status() != STATUS_NULL_DISTRIBUTION)                 \
            fail("null status");                                                            \
          if (kestrel_##variant##_generate_uint(nullptr) != 0) fail("null uint");           \
          if (kestrel_##variant##_set_status(kSentinel) != STATUS_NULL_ENGINE)              \
            fail("null engine status");                                                     \
          break;                                                                            \
        }                                                                                   \
        case 4: { /* a further distribution, any parameters, from a copy of the engine */   \
          const double first = take<double>(in), second = take<double>(in);                 \
          int32_t trials, good_bad[2];                                                      \
          memcpy(&trials, &second, sizeof trials);                                          \
          memcpy(good_bad, &first, sizeof good_bad);                                        \
          const int64_t population = int64_t(good_bad[0]) + good_bad[1];                    \
          /* 0-14 the transformed ones, gamma, Poisson, binomial, Bernoulli and geometric; */ \
          /* 252-255 from 15 on; 250 and 251 the negative binomial and hypergeometric */     \
          const int pick = take<uint8_t>(in);                                               \
          const int which = pick >= 252 ? pick - 237 : pick >= 250 ? pick - 231 : pick % 15; \
          kestrel_distribution d = nullptr;                                                 \
          switch (which) {                                                                  \
            case 0: d = kestrel_##variant##_new_open_uniform_distribution_double(); break;  \
            case 1: d = kestrel_##variant##_new_exponential_distribution_double(first); break; \
            case 2: d = kestrel_##variant##_new_rayleigh_distribution_double(first); break; \
            case 3: d = kestrel_##variant##_new_laplace_distribution_double(first, second); break; \
            case 4: d = kestrel_##variant##_new_logistic_distribution_double(first, second); break; \
            case 5: d = kestrel_##variant##_new_gumbel_distribution_double(first, second); break; \
            case 6: d = kestrel_##variant##_new_cauchy_distribution_double(first, second); break; \
            case 7: d = kestrel_##variant##_new_lognormal_distribution_double(first, second); break; \
            case 8: d = kestrel_##variant##_new_weibull_distribution_double(first, second); break; \
            case 9: d = kestrel_##variant##_new_pareto_distribution_double(first, second); break; \
            case 10: d = kestrel_##variant##_new_gamma_distribution_double(first, second); break; \
            case 11: d = kestrel_##variant##_new_poisson_distribution_int(first); break;    \
            case 15: d = kestrel_##variant##_new_chi_square_distribution_double(first); break; \
            case 16: d = kestrel_##variant##_new_student_t_distribution_double(first); break; \
            case 17: d = kestrel_##variant##_new_beta_distribution_double(first, second); break; \
            case 18: d = kestrel_##variant##_new_fisher_f_distribution_double(first, second); break; \
            case 19:                                                                        \
              d = kestrel_##variant##_new_negative_binomial_distribution_int(first, second); break; \
            case 20: /* good and bad from the first parameter's bits, sample the trials */  \
              d = kestrel_##variant##_new_hypergeometric_distribution_int(good_bad[0], good_bad[1], \
                                                                          trials);          \
              break;                                                                        \
            case 12: /* binomial: trials from the second parameter's low bits */            \
              d = kestrel_##variant##_new_binomial_distribution_int(trials, first); break;  \
            case 13: d = kestrel_##variant##_new_bernoulli_distribution_int(first); break;  \
            default: d = kestrel_##variant##_new_geometric_distribution_int(first); break;  \
          }                                                                                 \
          /* Refused parameters leave no record; accepted ones lie in their domain. */      \
          const bool positive_second = (which >= 3 && which <= 10) || which >= 17;          \
          const bool usable = which == 0 ||                                                 \
                              (which == 20 ? good_bad[0] >= 0 && good_bad[1] >= 0 &&       \
                                                 population <= INT32_MAX && trials >= 0 &&  \
                                                 trials <= population :                     \
                               which == 19 ? std::isfinite(first) && first > 0 &&          \
                                                 second >= 1e-7 && second <= 1 &&           \
                                                 first * ((1 - second) / second) <= 1e8 :   \
                              (which == 14 ? first >= 1e-7 && first <= 1 :                \
                               which == 13 ? first >= 0 && first <= 1 :                     \
                               which == 12 ? trials >= 0 && first >= 0 && first <= 1 :     \
                               which == 11 ? first >= 0 && first <= 1e9                    \
                                           : std::isfinite(first) &&                        \
                                                 (which >= 3 && which <= 7 || first > 0) && \
                                                 (!positive_second ||                       \
                                                  (std::isfinite(second) && second > 0))));  \
          if ((d != nullptr) != usable) fail("further distribution's parameter check");     \
          if (d == nullptr) break;                                                          \
          kestrel_engine copy = kestrel_##variant##_copy_engine(e);                         \
          if ((which >= 11 && which <= 14) || which >= 19) {                                \
            auto block = kestrel_##variant##_generate8_int(copy, d);                        \
            int32_t v[8];                                                                   \
            memcpy(v, &block, sizeof v);                                                    \
            for (int32_t x : v)                                                             \
              if (x < 0 || (which == 12 && x > trials) || (which == 13 && x > 1) ||         \
                  (which == 20 && (x > trials || x > good_bad[0] ||                         \
                                   x < int64_t(trials) - good_bad[1])))                     \
                fail("count");                                                              \
          } else {                                                                          \
            auto block = kestrel_##variant##_generate8_double(copy, d);                     \
            double v[8];                                                                    \
            memcpy(v, &block, sizeof v);                                                    \
            for (double x : v) if (std::isnan(x)) fail("NaN value");                        \
            if (which == 17)                                                                \
              for (double x : v) if (!(x >= 0 && x <= 1)) fail("beta value outside [0, 1]"); \
          }                                                                                 \
          kestrel_##variant##_delete_engine(copy);                                          \
          kestrel_##variant##_delete_distribution(d);                                       \
          break;                                                                            \
        }                                                                                   \
        default: { /* skip-ahead */                                                         \
          const uint64_t n = take<uint16_t>(in);                                           \
          if (kind == 4) break;                                                             \
          if (kestrel_##variant##_skipahead_engine(e, int64_t(n)) != e) fail("skipahead");  \
          model.discard(n);                                                                 \
          break;                                                                            \
        }                                                                                   \
      }                                                                                     \
    }                                                                                       \
    kestrel_##variant##_delete_engine(e);                                                   \
    kestrel_##variant##_delete_engine(model.mt_copy);                                       \
  }                                                                                         \
  attributes int status_##variant() { return kestrel_##variant##_get_status(); }             \
  attributes void set_status_##variant(int s) { kestrel_##variant##_set_status(s); }

#if defined(KESTREL_FUZZ_sse2)
KT_FUZZ_VARIANT(sse2, , false, false)
#elif defined(KESTREL_FUZZ_archavx2)
KT_FUZZ_VARIANT(archavx2, , true, false)
#elif defined(KESTREL_FUZZ_archavx512)
KT_FUZZ_VARIANT(archavx512, , true, true)
#endif
#undef KT_FUZZ_VARIANT

#if !defined(KESTREL_FUZZ_sse2) && !defined(KESTREL_FUZZ_archavx2) && \
    !defined(KESTREL_FUZZ_archavx512)
namespace {

// The calls the entry point needs from one variant, reached through pointers so that this unit
// itself contains none of the variant's instructions.
struct Variant {
  bool (*runs)();
  void (*fuzz)(FuzzInput &);
  int (*status)();
  void (*set_status)(int);
};
// The first input byte modulo 3 indexes this table, so a new order would give stored inputs
// another meaning. A fourth row would also need the 3 in the entry point changed.
const Variant kVariants[] = {
    {processor_runs_sse2, fuzz_sse2, status_sse2, set_status_sse2},
    {processor_runs_archavx2, fuzz_archavx2, status_archavx2, set_status_archavx2},
    {processor_runs_archavx512, fuzz_archavx512, status_archavx512, set_status_archavx512},
};

}  // namespace

// Runs one input against one variant and watches the status words of the others. A finding does
// not return from here, as fail aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in{data, size};
  const int pick = take<uint8_t>(in) % 3;
  // Asked before any other call into the variant, since its code may use instructions this
  // processor lacks. Such an input counts as done.
  if (!kVariants[pick].runs()) return 0;
  // The other variants' words must stay as they are.
  for (int v = 0; v < 3; ++v) {
    // Each other variant gets its own nonzero mark. With pick = 1, sse2 holds 1 and archavx512
    // holds 3, so a cleared word and one copied from a neighbour both show up. Variants the
    // processor cannot run are left out here and in the check below.
    if (v != pick && kVariants[v].runs()) kVariants[v].set_status(v + 1);
  }
  // in has already lost the byte that chose the variant; the kind byte comes next.
  kVariants[pick].fuzz(in);
  for (int v = 0; v < 3; ++v) {
    if (v != pick && kVariants[v].runs() && kVariants[v].status() != v + 1) {
      fail("another variant's status word changed");
    }
  }
  return 0;
}
#endif
