// SPDX-License-Identifier: Apache-2.0
// The kestrel tool against the stream interface: its values equal the
// stream's value for value, its options are checked before anything is
// written, and its exit statuses are those of its manual page.
#include <gtest/gtest.h>
#include <kestrel_stream.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built command-line tool through the shell and holds its exit status, standard output
// and standard error against results computed in this process through the stream library. The
// fixture gives each test a private directory. Each run writes its two output files there, over
// those of the run before, and reads them back into an Outcome. For values, a table pairs an
// option string with the library call that must give the same bytes. Text output is parsed back to
// bytes, so raw and text share one expected string. Expected bytes come from a fresh stream for
// each call, so no generator state passes between cases.
struct Outcome {
  int status;
  std::string out, err;
};

// Binary mode keeps the bytes as written, which the raw comparisons need. A file that cannot be
// opened gives an empty string, just as an empty file does, so a caller that expects "" cannot
// tell the two apart.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// googletest makes a new fixture object for each test, so each test has its own directory and
// tests running at the same time do not overwrite each other's files.
class Cli : public ::testing::Test {
 protected:
  // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable array
  // and not a pointer to a literal. If it fails, the fatal assertion leaves dir_ empty and
  // googletest skips the test body.
  void SetUp() override {
    char pattern[] = "/tmp/kestrel-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // Removes the directory with everything the tool wrote into it. The name goes into the shell
  // command unquoted, which works because the pattern and mkdtemp's letters and digits hold
  // nothing the shell treats specially.
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // Runs `prefix kestrel args` with standard output and error in files.
  Outcome run(const std::string &args, const std::string &prefix = "") {
    // The prefix stands before the tool so that the shell reads NAME=value as an environment
    // setting for this one command. The arguments are not quoted: the shell splits them at spaces,
    // so one string can hold many options, but it must not hold characters special to the shell.
    // KESTREL_TOOL has to be a string literal, since it is joined to its neighbours by the
    // compiler.
    const std::string command = prefix + " " KESTREL_TOOL " " + args + " > " + dir_ + "/out 2> " +
                                dir_ + "/err";
    // std::system returns a wait status, not an exit code, so it is decoded before use. A shell
    // that did not exit normally gives -1, and a tool killed by a signal is commonly reported by
    // the shell as 128 plus the signal number. Neither can be mistaken for the 0, 1 and 2 that the
    // tests expect.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir_ + "/out"),
            read_file(dir_ + "/err")};
  }
  // Only builds the name. Nothing is created, so a test can use it for a file that must not exist
  // yet.
  std::string path(const char *name) const { return dir_ + "/" + name; }

  // Holds no trailing slash; every user adds its own.
  std::string dir_;
};

// Leaves out the variants this processor cannot run, so the value tests pass on older machines by
// covering less. Refusal of the variants left out is tested separately, with the full list.
std::vector<int> runnable_variants() {
  std::vector<int> variants;
  for (int v : {KESTREL_VARIANT_SSE2, KESTREL_VARIANT_ARCHAVX2, KESTREL_VARIANT_ARCHAVX512})
    if (kestrel_variant_supported(v)) variants.push_back(v);
  return variants;
}

// The bytes that `fill` writes for n values from stream s, which it releases.
template <class T>
std::string filled_bytes(kestrel_stream s, size_t n,
                         const std::function<int(kestrel_stream, size_t, T *)> &fill) {
  // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
  // functions returning void. A failure here is recorded and the function goes on.
  EXPECT_NE(s, nullptr);
  std::vector<T> values(n);
  EXPECT_EQ(fill(s, n, values.data()), STATUS_OK);
  // The stream ends here, so callers pass one made for this call alone and keep no handle to it.
  kestrel_stream_delete(s);
  // The values as they lie in memory, in the machine's byte order: 3 values of uint64_t give a
  // string of 24 bytes. Zero bytes inside are kept because the length is given explicitly.
  return std::string(reinterpret_cast<const char *>(values.data()), n * sizeof(T));
}

// ... of a stream (kind, seed, variant) ...
template <class T>
std::string stream_bytes(int kind, uint64_t seed, int variant, size_t n,
                         const std::function<int(kestrel_stream, size_t, T *)> &fill) {
  // The stream is made anew on each call, so the bytes start at its first value however often a
  // case is evaluated.
  return filled_bytes(kestrel_stream_new(kind, seed, variant), n, fill);
}

// ... and of a stream seeded from entropy words.
template <class T>
std::string seeded_bytes(int kind, const std::vector<uint32_t> &words, int variant, size_t n,
                         const std::function<int(kestrel_stream, size_t, T *)> &fill) {
  return filled_bytes(kestrel_stream_new_seeded(kind, words.data(), words.size(), variant), n,
                      fill);
}

// The text lines of the tool, parsed, as the bytes of T values.
template <class T>
std::string parsed_lines(const std::string &text) {
  // Every line adds exactly one value, even a line without a number, which parses as zero. A stray
  // heading or blank line in the tool's text therefore lengthens the result and fails the
  // comparison.
  std::istringstream lines(text);
  std::string line, bytes;
  while (std::getline(lines, line)) {
    T value;
    // Each type has its own parser so that the last bit survives. Reading a float through strtod
    // and narrowing it could round twice, and strtoll would clamp a 64-bit unsigned value above
    // 2^63 - 1.
    if constexpr (std::is_same_v<T, float>) value = std::strtof(line.c_str(), nullptr);
    else if constexpr (std::is_same_v<T, double>) value = std::strtod(line.c_str(), nullptr);
    else if constexpr (std::is_signed_v<T>) value = static_cast<T>(std::strtoll(line.c_str(), nullptr, 10));
    else value = static_cast<T>(std::strtoull(line.c_str(), nullptr, 10));
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
  }
  return bytes;
}

// One row of the value table: a piece of command line and the two functions that make the result
// checkable. The element type is hidden inside those functions, which lets rows of different types
// share one vector.
struct ValueCase {
  const char *options;  // after --engine E --raw-seed S
  int kind;
  uint64_t seed;
  // Variant and count stay open, so the same row serves each variant at full length and the
  // automatic choice at a shorter one.
  std::function<std::string(int variant, size_t n)> expected;
  // Turns the tool's text into the same byte layout that expected returns.
  std::function<std::string(const std::string &text)> parse;
};

// The one type T sets the fill's element type, the size of the expected bytes and the parser, so
// these cannot disagree within a row. The lambda captures by copy because it outlives this call
// and its parameters. T is written out at each use, since it cannot be deduced from a lambda
// passed for a std::function.
template <class T>
ValueCase value_case(const char *options, int kind, uint64_t seed,
                     std::function<int(kestrel_stream, size_t, T *)> fill) {
  return {options, kind, seed,
          [=](int variant, size_t n) { return stream_bytes<T>(kind, seed, variant, n, fill); },
          parsed_lines<T>};
}

// Besides the values, the rows fix the defaults: an option left out of the string appears as a
// plain number in the fill call. Without --type, the raw rows expect the engine's own width (64
// bits for mcg59, 32 for the others), the continuous distributions expect double and the counts
// expect int32_t. A changed default in the tool breaks the row that relies on it.
std::vector<ValueCase> value_cases() {
  using std::function;
  return {
      value_case<uint32_t>("--engine rand0 --raw-seed 7", KESTREL_ENGINE_RAND0, 7, kestrel_stream_fill_u32),
      value_case<uint32_t>("--engine rand --raw-seed 7 --type u32", KESTREL_ENGINE_RAND, 7,
                           kestrel_stream_fill_u32),
      value_case<uint32_t>("--engine mcg31m1 --raw-seed 123456", KESTREL_ENGINE_MCG31M1, 123456,
                           kestrel_stream_fill_u32),
      value_case<uint64_t>("--engine mcg59 --raw-seed 576460752303423487", KESTREL_ENGINE_MCG59,
                           576460752303423487ull, kestrel_stream_fill_u64),
      value_case<uint32_t>("--engine mt19937 --raw-seed 5489", KESTREL_ENGINE_MT19937, 5489,
                           kestrel_stream_fill_u32),
      value_case<int32_t>("--engine mt19937 --raw-seed 1 --type i32 --a -5 --b 17",
                          KESTREL_ENGINE_MT19937, 1,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            // A plain --type i32 with bounds is expected to use the uniform
                            // integer fill. --distribution integers goes through the bounded fills
                            // instead, which the seed test covers.
                            return kestrel_stream_fill_uniform_int(s, -5, 17, n, out);
                          }),
      value_case<float>("--engine rand0 --raw-seed 3 --type f32", KESTREL_ENGINE_RAND0, 3,
                        [](kestrel_stream s, size_t n, float *out) {
                          // No distribution and no bounds are given, so this row expects --type
                          // f32 alone to mean uniform from 0 to 1.
                          return kestrel_stream_fill_uniform_float(s, 0, 1, n, out);
                        }),
      value_case<double>("--engine mcg59 --raw-seed 3 --type f64 --distribution uniform --a -2 --b 0.5",
                         KESTREL_ENGINE_MCG59, 3,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_uniform_double(s, -2, 0.5, n, out);
                         }),
      value_case<double>("--engine mt19937 --raw-seed 9 --distribution uniform", KESTREL_ENGINE_MT19937,
                         9,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_uniform_double(s, 0, 1, n, out);
                         }),
      value_case<float>("--engine mcg31m1 --raw-seed 11 --type f32 --distribution normal --mean 3 "
                        "--sigma 0.25",
                        KESTREL_ENGINE_MCG31M1, 11,
                        [](kestrel_stream s, size_t n, float *out) {
                          // 0.25 is exact in binary, so the float literal and the option's text
                          // name the same number.
                          return kestrel_stream_fill_normal_float(s, 3, 0.25f, n, out);
                        }),
      value_case<double>("--engine mt19937 --raw-seed 5489 --distribution normal", KESTREL_ENGINE_MT19937,
                         5489,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_normal_double(s, 0, 1, n, out);
                         }),
      value_case<double>("--engine rand --raw-seed 2 --type f64 --distribution normal --mean -1e3 "
                         "--sigma 1e-3",
                         KESTREL_ENGINE_RAND, 2,
                         [](kestrel_stream s, size_t n, double *out) {
                           // 1e-3 has no exact binary form. The row holds only if the tool rounds
                           // the option's text to the same double as the compiler rounds this
                           // literal.
                           return kestrel_stream_fill_normal_double(s, -1e3, 1e-3, n, out);
                         }),
      // The distributions with parameter options: given, and their defaults.
      value_case<double>("--engine mt19937 --raw-seed 4 --distribution gamma --shape 0.7 --scale 2",
                         KESTREL_ENGINE_MT19937, 4,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_gamma_double(s, 0.7, 2, n, out);
                         }),
      value_case<double>("--engine mcg59 --raw-seed 9 --distribution beta --alpha 0.4 --beta 3",
                         KESTREL_ENGINE_MCG59, 9,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_beta_double(s, 0.4, 3, n, out);
                         }),
      value_case<float>("--engine rand --raw-seed 3 --type f32 --distribution fisher_f --d2 7",
                        KESTREL_ENGINE_RAND, 3,
                        [](kestrel_stream s, size_t n, float *out) {
                          // Only --d2 is given; the 1 is the expected default of --d1.
                          return kestrel_stream_fill_fisher_f_float(s, 1, 7, n, out);
                        }),
      value_case<double>("--engine mt19937 --raw-seed 5 --distribution student_t --degrees 2.5",
                         KESTREL_ENGINE_MT19937, 5,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_student_t_double(s, 2.5, n, out);
                         }),
      value_case<double>("--engine mcg31m1 --raw-seed 7 --distribution chi_square",
                         KESTREL_ENGINE_MCG31M1, 7,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_chi_square_double(s, 1, n, out);
                         }),
      value_case<float>("--engine mcg59 --raw-seed 8 --type f32 --distribution exponential --scale 3",
                        KESTREL_ENGINE_MCG59, 8,
                        [](kestrel_stream s, size_t n, float *out) {
                          return kestrel_stream_fill_exponential_float(s, 3, n, out);
                        }),
      value_case<double>("--engine rand0 --raw-seed 6 --distribution lognormal --mean 1 --sigma 0.5",
                         KESTREL_ENGINE_RAND0, 6,
                         [](kestrel_stream s, size_t n, double *out) {
                           return kestrel_stream_fill_lognormal_double(s, 1, 0.5, n, out);
                         }),
      value_case<double>("--engine mt19937 --raw-seed 1 --distribution cauchy --location -2",
                         KESTREL_ENGINE_MT19937, 1,
                         [](kestrel_stream s, size_t n, double *out) {
                           // --location is given and --scale is not, so the second parameter is
                           // the expected default 1.
                           return kestrel_stream_fill_cauchy_double(s, -2, 1, n, out);
                         }),
      value_case<int32_t>("--engine mcg31m1 --raw-seed 3 --distribution poisson --lambda 42.5",
                          KESTREL_ENGINE_MCG31M1, 3,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            return kestrel_stream_fill_poisson_int32(s, 42.5, n, out);
                          }),
      value_case<int32_t>("--engine mt19937 --raw-seed 2 --distribution binomial --trials 500 --p 0.8",
                          KESTREL_ENGINE_MT19937, 2,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            return kestrel_stream_fill_binomial_int32(s, 500, 0.8, n, out);
                          }),
      value_case<int32_t>("--engine rand --raw-seed 5 --distribution binomial", KESTREL_ENGINE_RAND, 5,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            // Neither option is given: one trial with probability 0.5 is the
                            // expected default.
                            return kestrel_stream_fill_binomial_int32(s, 1, 0.5, n, out);
                          }),
      value_case<int32_t>("--engine mcg59 --raw-seed 8 --distribution bernoulli --p 0.25",
                          KESTREL_ENGINE_MCG59, 8,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            return kestrel_stream_fill_bernoulli_int32(s, 0.25, n, out);
                          }),
      value_case<int32_t>("--engine philox4x32_10 --raw-seed 4 --distribution geometric",
                          KESTREL_ENGINE_PHILOX4X32_10, 4,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            return kestrel_stream_fill_geometric_int32(s, 0.5, n, out);
                          }),
      value_case<int32_t>("--engine mcg31m1 --raw-seed 9 --distribution negative_binomial --k 2.5 "
                          "--p 0.1",
                          KESTREL_ENGINE_MCG31M1, 9,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            return kestrel_stream_fill_negative_binomial_int32(s, 2.5, 0.1, n, out);
                          }),
      value_case<int32_t>("--raw-seed 3 --distribution hypergeometric --good 400 --bad 300 "
                          "--sample 600",
                          KESTREL_ENGINE_MT19937, 3,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            // The row names no engine and so also checks that mt19937 is the
                            // default. The sample of 600 is larger than either group, so each draw
                            // must take at least 600 - 300 = 300 of the good ones and can take at
                            // most 400.
                            return kestrel_stream_fill_hypergeometric_int32(s, 400, 300, 600, n,
                                                                            out);
                          }),
      value_case<int32_t>("--engine mcg59 --raw-seed 8 --distribution discrete --weights "
                          "1,0,2.5,0x1p-3",
                          KESTREL_ENGINE_MCG59, 8,
                          [](kestrel_stream s, size_t n, int32_t *out) {
                            // The hexadecimal 0x1p-3 on the command line is 0.125 here. The
                            // weights sum to 3.625 and not to 1, and the second is zero, so the
                            // row covers both scaling and an outcome that has no weight.
                            const double w[] = {1, 0, 2.5, 0.125};
                            return kestrel_stream_fill_discrete_int32(s, 4, w, n, out);
                          }),
  };
}

// More values than one chunk of the tool, and not a multiple of it.
constexpr size_t kValues = 100003;

// The comparison is of bytes, without a tolerance, for floating-point values too. The text half
// therefore also requires the tool to print enough digits for each value to read back to the same
// bits.
TEST_F(Cli, RawAndTextOutputsEqualTheStreamValueForValueInEveryVariant) {
  for (const ValueCase &c : value_cases()) {
    for (int variant : runnable_variants()) {
      // Computed once for each variant and used for both formats. The variant is named explicitly
      // on both sides, so the environment has no say in this part.
      const std::string expected = c.expected(variant, kValues);
      const std::string common = std::string("generate ") + c.options + " --count " +
                                 std::to_string(kValues) + " --variant " +
                                 kestrel_variant_name(variant);
      const Outcome raw = run(common + " --format raw");
      // Fatal, because after a failed run the comparisons below would only add noise; the tool's
      // own error message is printed instead.
      ASSERT_EQ(raw.status, 0) << c.options << raw.err;
      // EXPECT_TRUE on the equality and not EXPECT_EQ, which would print both strings on a
      // failure: 100003 values are 400012 bytes at 4 bytes each, and twice that at 8.
      EXPECT_TRUE(raw.out == expected) << c.options << " raw, " << kestrel_variant_name(variant);
      const Outcome text = run(common + " --format text");
      ASSERT_EQ(text.status, 0) << c.options << text.err;
      EXPECT_TRUE(c.parse(text.out) == expected)
          << c.options << " text, " << kestrel_variant_name(variant);
    }
    // auto: the variant the stream interface picks.
    const Outcome automatic = run(std::string("generate ") + c.options + " --count 1000 --format raw");
    // The tool and this process each resolve the automatic choice for themselves. They agree
    // because the command inherits this process's environment unchanged.
    EXPECT_TRUE(automatic.out == c.expected(KESTREL_VARIANT_AUTO, 1000)) << c.options;
  }
}

// --seed: entropy words as numpy writes its integer and list seeds, through
// the seeded constructor (the default 5489); the canonical and integer
// distributions through their fills.
TEST_F(Cli, SeedsAreEntropyWordsAndTheNewDistributionsAreTheStreamsFills) {
  struct Case {
    const char *options;
    int kind;
    // The 32-bit words expected from the --seed text, the lowest word of each number first.
    std::vector<uint32_t> words;
    std::function<std::string(int kind, const std::vector<uint32_t> &words)> expected;
  };
  const size_t n = 3001;
  // Picks the fill by the engine's width: mcg59 gives 64-bit values, and the other engines in the
  // table give 32-bit ones.
  auto raw = [n](int kind, const std::vector<uint32_t> &words) {
    return kind == KESTREL_ENGINE_MCG59
               ? seeded_bytes<uint64_t>(kind, words, KESTREL_VARIANT_AUTO, n, kestrel_stream_fill_u64)
               : seeded_bytes<uint32_t>(kind, words, KESTREL_VARIANT_AUTO, n, kestrel_stream_fill_u32);
  };
  // 18446744073709551616 is 2^64, which splits into the words 0, 0, 1; the 7 after the comma adds
  // one more word, giving {0, 0, 1, 7}. A seed of 0 is still one word, not an empty list. The
  // first row gives no options at all and so fixes the default engine and seed together.
  const Case cases[] = {
      {"", KESTREL_ENGINE_MT19937, {5489}, raw},
      {"--seed 0 --engine mcg59", KESTREL_ENGINE_MCG59, {0}, raw},
      {"--seed 18446744073709551616,7", KESTREL_ENGINE_MT19937, {0, 0, 1, 7}, raw},
      {"--seed 4294967295 --engine rand0", KESTREL_ENGINE_RAND0, {4294967295u}, raw},
      {"--seed 9 --distribution canonical", KESTREL_ENGINE_MT19937, {9},
       [n](int kind, const std::vector<uint32_t> &words) {
         return seeded_bytes<double>(kind, words, KESTREL_VARIANT_AUTO, n,
                                     kestrel_stream_fill_canonical_double);
       }},
      {"--seed 9 --engine mcg31m1 --distribution canonical --type f32", KESTREL_ENGINE_MCG31M1,
       {9},
       [n](int kind, const std::vector<uint32_t> &words) {
         return seeded_bytes<float>(kind, words, KESTREL_VARIANT_AUTO, n,
                                    kestrel_stream_fill_canonical_float);
       }},
      {"--seed 5 --distribution integers --a -9223372036854775808 --b 9223372036854775807",
       KESTREL_ENGINE_MT19937, {5},
       [n](int kind, const std::vector<uint32_t> &words) {
         return seeded_bytes<int64_t>(kind, words, KESTREL_VARIANT_AUTO, n,
                                      [](kestrel_stream s, size_t count, int64_t *out) {
                                        // The widest range of the type. Its span, INT64_MAX -
                                        // INT64_MIN = 2^64 - 1, just fits in 64 unsigned bits,
                                        // while the number of possible values, 2^64, does not.
                                        // Code that computes the count instead of the span would
                                        // get 0 here.
                                        return kestrel_stream_fill_bounded_int64(
                                            s, INT64_MIN, INT64_MAX, count, out);
                                      });
       }},
      {"--seed 5 --engine mcg59 --distribution integers --type i32 --a 1 --b 6",
       KESTREL_ENGINE_MCG59, {5},
       [n](int kind, const std::vector<uint32_t> &words) {
         return seeded_bytes<int32_t>(kind, words, KESTREL_VARIANT_AUTO, n,
                                      [](kestrel_stream s, size_t count, int32_t *out) {
                                        // 32-bit results drawn from a 64-bit engine, so the output
                                        // width follows --type and not the engine.
                                        return kestrel_stream_fill_bounded_int32(s, 1, 6, count,
                                                                                 out);
                                      });
       }},
  };
  for (const Case &c : cases) {
    const Outcome r = run(std::string("generate --format raw --count ") + std::to_string(n) + " " +
                          c.options);
    ASSERT_EQ(r.status, 0) << c.options << r.err;
    EXPECT_TRUE(r.out == c.expected(c.kind, c.words)) << c.options;
  }
}

// Fixes the order of the two options: the skip comes first, then the leapfrog counts from there.
// Value i of the output is value skip + offset + i * stride of the plain stream. For --skip 5
// --leapfrog 0/3 these are the values 5, 8, 11 and so on, counted from 0.
TEST_F(Cli, SkipAndLeapfrogPickTheValuesOfThePlainStream) {
  struct Case {
    const char *options;
    int kind;
    uint64_t skip, offset, stride;
  };
  // The suffixes differ: 1Ki is 1024, while 2k is 2000. mt19937 appears with a skip only, because
  // the tool refuses a leapfrog for it.
  const Case cases[] = {
      {"--engine rand0 --skip 1000", KESTREL_ENGINE_RAND0, 1000, 0, 1},
      {"--engine mt19937 --skip 1Ki", KESTREL_ENGINE_MT19937, 1024, 0, 1},
      {"--engine mcg31m1 --leapfrog 3/8", KESTREL_ENGINE_MCG31M1, 0, 3, 8},
      {"--engine rand --skip 5 --leapfrog 0/3", KESTREL_ENGINE_RAND, 5, 0, 3},
      {"--engine mcg59 --skip 2k --leapfrog 6/7", KESTREL_ENGINE_MCG59, 2000, 6, 7},
  };
  const size_t n = 5000;
  for (const Case &c : cases) {
    const bool wide = c.kind == KESTREL_ENGINE_MCG59;
    // substr below counts bytes, so each index is multiplied by the size of one value.
    const size_t size = wide ? 8 : 4;
    // Reaches past the last value picked. For the mcg59 row it is 2000 + 6 + 5000 * 7 = 37006
    // values, and the last index read is 2000 + 6 + 4999 * 7 = 36999.
    const size_t plain_count = c.skip + c.offset + n * c.stride;
    const std::string plain =
        wide ? stream_bytes<uint64_t>(c.kind, 42, KESTREL_VARIANT_AUTO, plain_count,
                                      kestrel_stream_fill_u64)
             : stream_bytes<uint32_t>(c.kind, 42, KESTREL_VARIANT_AUTO, plain_count,
                                      kestrel_stream_fill_u32);
    std::string expected;
    for (size_t i = 0; i < n; ++i)
      expected += plain.substr((c.skip + c.offset + i * c.stride) * size, size);
    // The raw seed 42 must stay equal to the seed given to stream_bytes above.
    const Outcome r = run(std::string("generate --raw-seed 42 --format raw --count ") + std::to_string(n) +
                      " " + c.options);
    ASSERT_EQ(r.status, 0) << c.options << r.err;
    EXPECT_TRUE(r.out == expected) << c.options;
  }
}

// Skips of any 64-bit count: the values a^(k + skip) s of the congruential
// recurrences (for rand0 and rand the first value is a s, for mcg59 the seed
// itself), computed here by modular powers.
TEST_F(Cli, SkipsOfAny64BitCountLandWhereTheRecurrenceSays) {
  // Square and multiply: base runs through a, a^2, a^4 and so on, and the set bits of the exponent
  // choose the factors. Exponent 5, binary 101, gives a * a^4. Both factors stay below the
  // modulus, at most 2^59, so a product needs at most 118 bits, which is why the type is 128 bits
  // wide. Exponent 0 gives 1.
  auto power = [](unsigned __int128 base, uint64_t exponent, unsigned __int128 modulus) {
    unsigned __int128 result = 1;
    for (base %= modulus; exponent != 0; exponent >>= 1, base = base * base % modulus)
      if (exponent & 1) result = result * base % modulus;
    return result;
  };
  struct Case {
    const char *engine, *skip;
    uint64_t skipped;
    // first_power is the power of the multiplier in the engine's first value: 0 where that value
    // is the seed itself, 1 where the multiplier has already been applied once.
    uint64_t multiplier, modulus, first_power;
  };
  const uint64_t m31 = 2147483647, m59 = uint64_t(1) << 59;
  // 16777215Ti is (2^24 - 1) * 2^40 = 2^64 - 2^40, the largest whole number of Ti that fits in 64
  // bits. The skip is kept both as text for the tool and as a number for the formula, and the two
  // must be changed together.
  const Case cases[] = {
      {"mcg59", "18446744073709551615", UINT64_MAX, 302875106592253, m59, 0},
      {"mcg59", "16777215Ti", uint64_t(16777215) << 40, 302875106592253, m59, 0},
      {"rand", "18446744073709551615", UINT64_MAX, 48271, m31, 1},
      {"rand0", "18446744073709551614", UINT64_MAX - 1, 16807, m31, 1},
  };
  const uint64_t seed = 1234567;
  for (const Case &c : cases) {
    // --leapfrog 0/1 takes every value from the first on, so it must leave the output as it is
    // while still going through the option. No format is given, and the three values are expected
    // as text.
    const Outcome r = run(std::string("generate --engine ") + c.engine +
                          " --raw-seed 1234567 --skip " + c.skip + " --count 3 --leapfrog 0/1");
    ASSERT_EQ(r.status, 0) << c.engine << " " << c.skip << ": " << r.err;
    std::string expected;
    // The skip stays a separate exponent because the sum can overflow: for rand, UINT64_MAX + 0 +
    // 1 wraps to 0, and the formula would return the seed instead of the value after the skip.
    for (uint64_t k = 0; k < 3; ++k) {
      // a^(skip + k + first_power) computed as a^skip a^(k + first_power).
      const unsigned __int128 value = power(c.multiplier, c.skipped, c.modulus) *
                                      power(c.multiplier, k + c.first_power, c.modulus) %
                                      c.modulus * seed % c.modulus;
      expected += std::to_string(uint64_t(value)) + "\n";
    }
    EXPECT_EQ(r.out, expected) << c.engine << " --skip " << c.skip;
  }
  // mt19937 jumps there by a polynomial.
  EXPECT_EQ(run("generate --skip 18446744073709551615 --count 2").status, 0);
}

// Every option with a value it takes, and with values it refuses.
// Multinomial rows: one line of text each, the counts separated by spaces;
// raw and .npy (count by k) the stream's rows; rows across the tool's chunks.
TEST_F(Cli, MultinomialRowsAreTheStreamsRowsOneALine) {
  // The second probability is zero, so its column must still be printed, as a count of 0, for
  // every row to have four numbers. These values have to match the list in the command below.
  const double p[] = {0.1, 0.0, 0.5, 0.4};
  const size_t rows = 20011, k = 4;
  const std::string common = "generate --engine mt19937 --raw-seed 3 --distribution multinomial "
                             "--trials 40 --probabilities 0.1,0,0.5,0.4 --count " +
                             std::to_string(rows);
  const std::string expected = stream_bytes<int32_t>(
      KESTREL_ENGINE_MT19937, 3, KESTREL_VARIANT_AUTO, rows * k,
      [&](kestrel_stream s, size_t n, int32_t *out) {
        // stream_bytes counts single values, here 20011 * 4 = 80044, while the multinomial fill
        // counts rows, hence n / k.
        return kestrel_stream_fill_multinomial_int32(s, 40, k, p, n / k, out);
      });
  const Outcome raw = run(common + " --format raw");
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_TRUE(raw.out == expected);
  const Outcome text = run(common + " --format text");
  ASSERT_EQ(text.status, 0) << text.err;
  std::istringstream lines(text.out);
  std::string line, bytes;
  size_t count = 0;
  while (std::getline(lines, line)) {
    std::istringstream counts(line);
    int32_t value;
    size_t width = 0;
    // Reading stops at the end of the line, so width is the number of counts found on it. The
    // check that follows catches a row split over two lines or two rows joined into one, which the
    // bytes alone would not show.
    for (; counts >> value; ++width) bytes.append(reinterpret_cast<const char *>(&value), 4);
    ASSERT_EQ(width, k) << "line " << count << ": " << line;
    ++count;
  }
  EXPECT_EQ(count, rows);
  EXPECT_TRUE(bytes == expected);
  const Outcome npy = run(common + " --format npy");
  ASSERT_EQ(npy.status, 0) << npy.err;
  // The header of an .npy file describes the array as the text of a Python dictionary, so the
  // shape can be searched for directly. Rows come first, then the columns.
  EXPECT_NE(npy.out.find("'shape': (20011, 4), }"), std::string::npos);
  // Fatal, because the subtraction further down is unsigned: with a shorter file it would wrap,
  // and substr would throw.
  ASSERT_GE(npy.out.size(), expected.size());
  // Equal remainders mean that the header's length is a multiple of 64, the alignment the format
  // gives its data. The data are 320176 bytes, which leaves 48, so the whole file must leave 48
  // too.
  EXPECT_EQ(npy.out.size() % 64, expected.size() % 64);
  // The data are the tail of the file, so the header's exact length need not be known.
  EXPECT_TRUE(npy.out.substr(npy.out.size() - expected.size()) == expected);
}

// Runs each row twice, once into a named file and once to standard output. A refused command must
// exit with status 2, explain itself in one line and leave neither a file nor a byte of output. An
// accepted one must create its file, even for --count 0.
TEST_F(Cli, EveryOptionIsCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char *args;
    int status;
    // Part of the message, not all of it, so the wording after it may change freely. It is read
    // only for refused rows; accepted ones leave it empty.
    const char *named;  // the error line names this, with what is allowed
  };
  // Many rows sit on either side of a limit. 16777216Ti is 2^24 * 2^40 = 2^64, one past the
  // largest count, while leading zeros do not make a number too large. The bounds -1e308 and
  // 1.7e308 are finite, but their difference, 2.7e308, is beyond a double; -1e38 and 3e38 do the
  // same to a float. The probabilities 0.6,0.4,0.9 pass because all but the last sum to 1, and
  // 0.6,0.6,0.1 fail at 1.2. The integers distribution accepts equal bounds; uniform does not.
  const Case cases[] = {
      {"--engine rand0", 0, ""},
      {"--engine mcg59 --raw-seed 18446744073709551615", 0, ""},
      {"--engine mt19937 --raw-seed 4294967295", 0, ""},
      {"--seed 340282366920938463463374607431768211457,0,5", 0, ""},
      {"--distribution canonical --type f32", 0, ""},
      {"--distribution integers --a -9223372036854775808 --b 9223372036854775807", 0, ""},
      {"--distribution integers --type i32 --a 0 --b 0", 0, ""},
      {"--count 0", 0, ""},
      {"--count 2k", 0, ""},
      {"--count 1Mi --format raw", 0, ""},
      {"--type u64 --engine mcg59", 0, ""},
      {"--type i32 --a -3 --b 3", 0, ""},
      {"--type f32 --distribution normal --mean 1 --sigma 0x1p-3", 0, ""},
      {"--type f64 --a -1e300 --b 1e300", 0, ""},
      {"--distribution normal", 0, ""},
      {"--format npy", 0, ""},
      {"--variant sse2", 0, ""},
      {"--variant auto", 0, ""},
      {"--skip 1G --engine mcg59", 0, ""},
      {"--leapfrog 0/1 --engine rand", 0, ""},
      {"--quiet", 0, ""},
      {"--engine mt1993", 2, "--engine: mt1993 is not one of rand0, rand, mcg31m1, mcg59, mt19937"},
      {"--raw-seed -1", 2, "--raw-seed: -1 is not a whole number from 0 to 2^64 - 1"},
      {"--raw-seed 1e3", 2, "--raw-seed: 1e3 is not a whole number"},
      {"--raw-seed 4294967296 --engine rand0", 2,
       "--raw-seed 4294967296: rand0 takes raw seeds below 2^32"},
      {"--raw-seed 18446744073709551616 --engine mcg59", 2, "--raw-seed: 18446744073709551616 is not"},
      {"--seed -1", 2, "--seed: -1 is not a whole number >= 0 or a comma-separated list of them"},
      {"--seed 1,,2", 2, "--seed: 1,,2 is not a whole number >= 0"},
      {"--seed 1 --raw-seed 1", 2, "--seed 1 --raw-seed 1: give one of them"},
      {"--distribution integers --a 1", 2, "--distribution integers: give the bounds"},
      {"--distribution integers --a 2 --b 1", 2, "--a 2 --b 1: the bounds need a <= b"},
      {"--distribution integers --type i32 --a 0 --b 2147483648", 2,
       "--type i32 bounds are whole numbers of the type"},
      {"--distribution integers --a 0.5 --b 3", 2, "--type i64 bounds are whole numbers"},
      {"--distribution integers --type f64 --a 0 --b 1", 2, "--type f64 is not an integer type"},
      {"--distribution canonical --type i32", 2, "--type i32 values are uniform or integers"},
      {"--type i64", 2, "--type i64: values of --distribution integers only"},
      {"--count 12x", 2, "--count: 12x is not a count: a whole number with an optional suffix k, M"},
      {"--count -5", 2, "--count: -5 is not a count"},
      {"--count 1.5M", 2, "--count: 1.5M is not a count"},
      {"--count 20000000000000000000", 2, "--count: 20000000000000000000 is not a count"},
      {"--count 18446744073709551616", 2, "--count: 18446744073709551616 is not a count"},
      {"--skip 18446744073709551616", 2, "--skip: 18446744073709551616 is not a count"},
      {"--skip 16777216Ti", 2, "--skip: 16777216Ti is not a count"},
      {"--skip 00000000000000000000000000001k --engine rand", 0, ""},
      {"--count 99999999999T", 2, "--count: 99999999999T is not a count"},
      {"--type u16", 2, "--type: u16 is not one of u32, u64, i32, i64, f32, f64"},
      {"--type u64", 2, "--type u64: mt19937 gives 32-bit values (--type u32, i32, f32 or f64)"},
      {"--type u32 --engine mcg59", 2, "--type u32: mcg59 gives 64-bit values (--type u64"},
      {"--distribution pascal", 2,
       "--distribution: pascal is not one of uniform, normal, canonical, integers, open_uniform, "
       "exponential"},
      {"--distribution laplace --location 1 --scale 3 --type f32", 0, ""},
      {"--distribution poisson --lambda 0", 0, ""},
      {"--distribution binomial --trials 2147483647 --p 1", 0, ""},
      {"--distribution bernoulli --p 0", 0, ""},
      {"--distribution geometric --p 1e-7", 0, ""},
      {"--distribution negative_binomial --k 1e-300 --p 1", 0, ""},
      {"--distribution hypergeometric --good 2147483647 --bad 0 --sample 2147483647", 0, ""},
      {"--distribution negative_binomial --k 0", 2,
       "--k 0: --distribution negative_binomial takes above 0"},
      {"--distribution negative_binomial --k 1e9 --p 0.5", 2,
       "--k 1e9: --distribution negative_binomial takes above 0, with the mean"},
      {"--distribution hypergeometric --good 5 --bad 5 --sample 11", 2,
       "--sample 11: --distribution hypergeometric takes a whole number from 0 to good + bad"},
      {"--distribution hypergeometric --good -1", 2,
       "--good -1: --distribution hypergeometric takes a whole number from 0"},
      {"--distribution hypergeometric --sample 2.5", 2,
       "--sample 2.5: --distribution hypergeometric takes a whole number"},
      {"--distribution poisson --good 3", 2, "--good 3: applies to --distribution hypergeometric only"},
      {"--distribution discrete --weights 0,1e-300,5", 0, ""},
      {"--distribution multinomial --trials 2147483647 --probabilities 1", 0, ""},
      {"--distribution multinomial --probabilities 0.6,0.4,0.9", 0, ""},
      {"--distribution multinomial --trials 5 --probabilities 0.5,0.5 --format npy", 0, ""},
      {"--distribution weibull --shape 0", 2, "--shape 0: --distribution weibull takes above 0"},
      {"--distribution gamma --shape 2 --scale -1", 2, "--scale -1: --distribution gamma takes above 0"},
      {"--distribution gamma --shape 0 --scale 0", 2,
       "--shape 0: --distribution gamma takes above 0; --scale 0: --distribution gamma takes"},
      {"--distribution lognormal --mean 5 --sigma 0", 2,
       "kestrel: --sigma 0: --distribution lognormal takes above 0\n"},
      {"--distribution pareto --type f32 --scale 1e39", 2,
       "--scale 1e39: --distribution pareto takes above 0 (and finite as f32)"},
      {"--distribution cauchy --location nan", 2, "--location: nan is not a finite number"},
      {"--distribution poisson --lambda 2e9", 2, "--lambda 2e9: --distribution poisson takes from 0 to 1e9"},
      {"--distribution poisson --lambda -1", 2, "--lambda -1: --distribution poisson takes from 0"},
      {"--distribution binomial --trials -3", 2,
       "--trials -3: --distribution binomial takes a whole number from 0 to 2^31 - 1"},
      {"--distribution binomial --trials 2147483648", 2, "--trials 2147483648: --distribution binomial takes"},
      {"--distribution binomial --trials 2.5", 2, "--trials 2.5: --distribution binomial takes a whole"},
      {"--distribution binomial --p 1.5", 2, "--p 1.5: --distribution binomial takes from 0 to 1"},
      {"--distribution bernoulli --p -0.5", 2, "--p -0.5: --distribution bernoulli takes from 0 to 1"},
      {"--distribution geometric --p 0", 2, "--p 0: --distribution geometric takes from 1e-7 to 1"},
      {"--distribution geometric --type f32", 2, "--distribution geometric: counts are --type i32"},
      {"--distribution poisson --type f64", 2, "--distribution poisson: counts are --type i32"},
      {"--distribution beta --alpha 0 --beta 0", 2,
       "--alpha 0: --distribution beta takes above 0; --beta 0: --distribution beta takes"},
      {"--distribution beta --beta inf", 2, "--beta: inf is not a finite number"},
      {"--distribution fisher_f --d1 1e39 --type f32", 2,
       "--d1 1e39: --distribution fisher_f takes above 0 (and finite as f32)"},
      {"--distribution student_t --degrees -1", 2, "--degrees -1: --distribution student_t takes"},
      {"--distribution chi_square --d2 3", 2, "--d2 3: applies to --distribution fisher_f only"},
      {"--distribution gamma --degrees 3", 2,
       "--degrees 3: applies to --distribution chi_square or student_t only"},
      {"--distribution gumbel --type i32 --a 0 --b 1", 2, "--type i32 values are uniform or integers"},
      {"--distribution exponential --shape 2", 2,
       "--shape 2: applies to --distribution weibull, pareto or gamma only"},
      {"--distribution open_uniform --scale 2", 2, "--scale 2: applies to --distribution exponential"},
      {"--distribution normal --lambda 3", 2, "--lambda 3: applies to --distribution poisson only"},
      {"--p 0.5", 2, "--p 0.5: applies to --distribution binomial, bernoulli, geometric or "
                "negative_binomial only"},
      {"--distribution discrete", 2,
       "--distribution discrete: give --weights, a comma-separated list of weights finite and"},
      {"--distribution discrete --weights 1,-2", 2,
       "--weights 1,-2: --distribution discrete takes weights finite and >= 0, not all 0"},
      {"--distribution discrete --weights 0,0,0", 2, "--weights 0,0,0: --distribution discrete"},
      {"--distribution discrete --weights 1,,2", 2,
       "--weights: 1,,2 is not a comma-separated list of finite numbers"},
      {"--distribution discrete --weights 1,inf", 2, "--weights: 1,inf is not a comma-separated"},
      {"--distribution discrete --weights 2,3 --type f64", 2,
       "--distribution discrete: counts are --type i32"},
      {"--distribution discrete --weights 1 --trials 3", 2,
       "--trials 3: applies to --distribution binomial or multinomial only"},
      {"--weights 1,2", 2, "--weights 1,2: applies to --distribution discrete only"},
      {"--distribution multinomial --trials 4", 2,
       "--distribution multinomial: give --probabilities, a comma-separated list of"},
      {"--distribution multinomial --probabilities 0.6,0.6,0.1", 2,
       "--probabilities 0.6,0.6,0.1: --distribution multinomial takes probabilities from 0 to 1, "
       "all but the last summing to at most 1"},
      {"--distribution multinomial --probabilities 0.5,1.5", 2,
       "--probabilities 0.5,1.5: --distribution multinomial takes"},
      {"--distribution multinomial --trials -1 --probabilities 0.5,0.5", 2,
       "--trials -1: --distribution multinomial takes a whole number from 0 to 2^31 - 1"},
      {"--distribution multinomial --trials 0.5 --probabilities 1", 2,
       "--trials 0.5: --distribution multinomial takes a whole number"},
      {"--distribution binomial --probabilities 0.5,0.5", 2,
       "--probabilities 0.5,0.5: applies to --distribution multinomial only"},
      {"--distribution normal --type u32", 2, "--distribution normal: --type u32 is the engine's raw"},
      {"--distribution normal --type i32 --a 0 --b 1", 2, "--distribution normal: --type i32 values are uniform"},
      {"--type i32 --b 5", 2, "--type i32: give the bounds, --a and --b"},
      {"--type i32 --a 0.5 --b 5", 2, "--type i32 bounds are whole numbers"},
      {"--a nan --distribution uniform", 2, "--a: nan is not a finite number"},
      {"--b 1e999 --distribution uniform", 2, "--b: 1e999 is not a finite number"},
      {"--a 1 --b 0 --distribution uniform", 2, "--a 1 --b 0: the bounds need a < b"},
      {"--a 1 --b 1 --type f64", 2, "--a 1 --b 1: the bounds need a < b"},
      {"--a -1e308 --b 1.7e308 --type f64", 2, "the bounds need a < b with a finite difference"},
      {"--a -1e38 --b 3e38 --type f32", 2, "the bounds need a < b with a finite difference"},
      {"--a 3", 2, "--a 3: applies to --distribution uniform or integers only"},
      {"--mean 1 --distribution uniform", 2, "--mean 1: applies to --distribution normal or lognormal only"},
      {"--sigma 2 --type f64", 2, "--sigma 2: applies to --distribution normal or lognormal only"},
      {"--sigma 0 --distribution normal", 2, "--sigma 0 --mean 0: sigma must be above 0"},
      {"--sigma -1 --distribution normal", 2, "sigma must be above 0"},
      {"--sigma 1e300 --type f32 --distribution normal", 2, "sigma must be above 0, both finite"},
      {"--format csv", 2, "--format: csv is not one of raw, text, npy"},
      {"--format npy --count inf", 2, "--count inf: an .npy array has a length"},
      {"--variant avx2", 2, "--variant: avx2 is not one of auto, sse2, archavx2, archavx512"},
      {"--skip inf", 2, "--skip: inf is not a count"},
      {"--skip x", 2, "--skip: x is not a count"},
      {"--leapfrog 3", 2, "--leapfrog: 3 is not K/S with whole numbers 0 <= K < S"},
      {"--leapfrog 2/2", 2, "--leapfrog: 2/2 is not K/S"},
      {"--leapfrog 0/0", 2, "--leapfrog: 0/0 is not K/S"},
      {"--leapfrog 1/2", 2, "--leapfrog 1/2: mt19937 has no leapfrog (rand0, rand, mcg31m1 and mcg59"},
      {"--frobnicate", 2, "--frobnicate"},
      {"extra", 2, "extra"},
      {"--count", 2, "--count"},
  };
  for (const Case &c : cases) {
    const std::string output = path("values");
    // --count 3 keeps the accepted rows short. A row with its own --count gives the option a
    // second time, which the tool has to accept. In the last row the word after the bare --count
    // is --output, while in the second run nothing follows it.
    const Outcome r = run(std::string("generate --count 3 ") + c.args + " --output " + output);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    if (c.status == 0) {
      EXPECT_EQ(access(output.c_str(), F_OK), 0) << c.args;
    } else {
      // The first newline must be the last character, which means one complete line. On an empty
      // message both sides come out as npos and this check holds, so it is the search for the
      // named text below that catches a silent refusal.
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": not one line: " << r.err;
      EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << ": " << r.err;
      EXPECT_NE(access(output.c_str(), F_OK), 0) << c.args << ": wrote the output";
    }
    // The next row uses the same name. A file left behind would fail a refused row and make an
    // accepted one pass without writing anything.
    std::remove(output.c_str());
    // The same to standard output: nothing written on a refusal.
    const Outcome piped = run(std::string("generate --count 3 ") + c.args);
    EXPECT_EQ(piped.status, c.status) << c.args;
    if (c.status != 0) EXPECT_EQ(piped.out, "") << c.args;
  }
}

TEST_F(Cli, AnOutputThatCannotBeWrittenIsStatusOne) {
  // The file's directory does not exist, so the failure comes from opening the output. The options
  // themselves are valid, which is why the status is 1 and not the 2 of a refused command.
  const Outcome r = run("generate --count 3 --output " + path("missing") + "/values");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kestrel: --output " + path("missing") + "/values: No such file or directory\n");
  // /dev/full opens normally and fails each write for lack of space, so this reaches the error
  // path of writing, which the missing directory above does not.
  const Outcome full = run("generate --count 1M --format raw --output /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("writing /dev/full: No space left on device"), std::string::npos) << full.err;
}

TEST_F(Cli, VariantsThisProcessorLacksAndBadEnvironmentAreRefused) {
  // Goes over all three variants and not only the runnable ones, because those the processor lacks
  // are the ones that must be refused. Which branch is tested depends on the machine.
  for (int v : {KESTREL_VARIANT_SSE2, KESTREL_VARIANT_ARCHAVX2, KESTREL_VARIANT_ARCHAVX512}) {
    const Outcome r = run(std::string("generate --count 2 --variant ") + kestrel_variant_name(v));
    if (kestrel_variant_supported(v)) {
      EXPECT_EQ(r.status, 0);
      // KESTREL_VARIANT decides what auto runs.
      const Outcome chosen = run("generate --count 64 --format raw",
                             std::string("KESTREL_VARIANT=") + kestrel_variant_name(v));
      EXPECT_EQ(chosen.status, 0);
      // The command names neither engine nor seed, so the expected bytes use the defaults, mt19937
      // seeded with the entropy word 5489, in the variant that the environment names.
      EXPECT_TRUE(chosen.out == seeded_bytes<uint32_t>(KESTREL_ENGINE_MT19937, {5489}, v, 64,
                                                        kestrel_stream_fill_u32));
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(std::string("--variant ") + kestrel_variant_name(v) +
                           ": this processor does not run it"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.out, "");
    }
  }
  // No --variant is given, so the automatic choice applies and reads the environment. An unknown
  // name there must stop the run, not fall back to another variant in silence.
  const Outcome bogus = run("generate --count 2", "KESTREL_VARIANT=avx9");
  EXPECT_EQ(bogus.status, 2);
  EXPECT_EQ(bogus.err, "kestrel: KESTREL_VARIANT=avx9: not one of sse2, archavx2, archavx512\n");
  EXPECT_EQ(bogus.out, "");
}

TEST_F(Cli, CommandsHelpAndExitStatuses) {
  struct Case {
    const char *args;
    int status;
    // An empty string is found in any output, so the rows that expect status 2 make no demand on
    // standard output.
    const char *out;  // standard output contains this
  };
  const Case cases[] = {
      {"--help", 0, "generate"},
      {"generate --help", 0, "--leapfrog"},
      {"info --help", 0, "auto picks"},
      {"bench --help", 0, "--json"},
      {"info", 0, "auto: "},
      {"", 2, ""},
      {"frobnicate", 2, ""},
      {"bench --seconds 0", 2, ""},
  };
  for (const Case &c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args;
    if (c.status == 2) EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << r.err;
  }
  for (const char *flag : {"--version", "-V"}) {
    const Outcome version = run(flag);
    EXPECT_EQ(version.status, 0) << flag << version.err;
    // The expected number comes from the library this test is linked with, so a tool built from a
    // different version fails here.
    EXPECT_EQ(version.out, std::string("kestrel ") + kestrel_version() + "\n") << flag;
    EXPECT_EQ(version.err, "") << flag;
  }
  const Outcome info = run("info");
  // The choice is made again in this process, under the same environment, so the test needs no
  // knowledge of the processor it runs on.
  EXPECT_NE(info.out.find(std::string("auto: ") + kestrel_variant_name(kestrel_variant_auto())),
            std::string::npos)
      << info.out;
}

// head leaves after 100 bytes, and the tool's later writes meet a pipe without a reader. The rows
// with --count inf would never finish if the tool did not stop at that point, so a regression
// there shows as a hanging test.
TEST_F(Cli, AClosedPipeEndsTheRunQuietlyWithStatusZero) {
  for (const char *options : {"--count inf --format raw", "--count inf --format text",
                              "--count 10G --type f64 --distribution normal --format raw",
                              "--count 1G --format npy --engine mcg59"}) {
    // Without pipefail the pipeline would report only head's status and hide the tool's. bash is
    // named because std::system uses sh, which need not know that option. The redirection of
    // standard error stands outside the quotes and so collects messages from the whole pipeline.
    const std::string command = std::string("bash -c 'set -o pipefail; ") + KESTREL_TOOL +
                                " generate " + options + " | head -c 100 > /dev/null' 2> " +
                                path("err");
    // The undecoded wait status is enough here: 0 means a normal exit with status 0.
    EXPECT_EQ(std::system(command.c_str()), 0) << options;
    EXPECT_EQ(read_file(path("err")), "") << options;
  }
}

TEST_F(Cli, ProgressGoesToStandardErrorOnlyForAFileUnlessQuiet) {
  // The shell redirects standard output to a file here, but the tool was given no --output, so it
  // must stay silent. What counts is the option, not where standard output leads.
  const Outcome piped = run("generate --count 100k --format raw");
  EXPECT_EQ(piped.err, "");
  const Outcome file = run(std::string("generate --count 100k --output ") + path("v"));
  EXPECT_EQ(file.status, 0);
  // Only the final figure is looked for, because how many updates come before it may depend on
  // speed.
  EXPECT_NE(file.err.find("100%"), std::string::npos) << file.err;
  EXPECT_EQ(file.out, "");
  const Outcome quiet = run(std::string("generate --count 100k --quiet --output ") + path("v"));
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(read_file(path("v")).size() > 0, true);
}

// The page is generated by the tool from its own options and compared byte for byte with the
// stored file. Any change to the help text therefore needs the page to be generated again, with
// the command given in the failure message.
TEST_F(Cli, ManualPageIsTheCommittedOne) {
  const Outcome man = run("--man");
  EXPECT_EQ(man.status, 0);
  // A stored page that cannot be read counts as empty and so differs from any real output.
  EXPECT_TRUE(man.out == read_file(KESTREL_MAN_PAGE))
      << "docs/kestrel.1 is stale: tools/gen_man_page.sh build/cli/kestrel";
  // The comparison above would also hold if both texts were empty. Asking for the heading of each
  // command rules that out and makes sure that no command is missing from the page.
  for (const char *command : {"generate", "info", "bench"}) {
    EXPECT_NE(man.out.find(std::string(".SH \"kestrel ") + command + "\""), std::string::npos);
  }
}

}  // namespace
