// SPDX-License-Identifier: Apache-2.0
// kestrel generate: values of one stream on standard output or in a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "commands.h"
#include "common.h"

namespace kcli {
namespace {

// Writes the values of one stream as binary, text or a NumPy array. add_generate binds the options
// to a Request of strings and leaves an action that calls run_generate. That has plan_of check the
// options against each other and turn them into a typed Plan, opens the stream, then loops: fill a
// chunk, format it if the output is text, write it, redraw the progress. Distributions with
// parameters are rows of one table, which drives the option checks, the help and the fills alike.
// The output is opened after these checks, so a refused request leaves an existing file untouched.
enum class Type { u32, u64, i32, i64, f32, f64 };
// The order matters: plan_of casts the index of a name in kDistributions plus 1 to this type.
// "normal" has index 1 and becomes 2, the enumerator after raw and uniform.
enum class Distribution { raw, uniform, normal, canonical, integers, parameterised };

// The distributions beyond those four: one row each with its parameter
// options, and a fill of one signature over the stream interface's fills.
// Their domains are the library's: a fill of no values checks them.
using ParameterFill = int (*)(kestrel_stream, Type, const double *parameters, size_t n, void *out);
// A distribution of a list of numbers (weights, probabilities) as well.
using ListFill = int (*)(kestrel_stream, const double *parameters, const std::vector<double> &list,
                         size_t n, void *out);
// The place of a parameter in its row is also its index in the array the fills receive, so the
// first entry arrives as p[0].
struct Parameter {
  const char *option;  // null: the distribution has no parameter here
  double fallback;     // the value when the option is not given
  const char *domain;  // what the library takes, for the refusal
  bool whole = false;  // an int32 count
};
// The size of each parameter array here; hypergeometric uses all three. A row that lists fewer
// leaves the rest with a null option, which the loops over them skip.
constexpr int kMostParameters = 3;
// One row of kParameterised. Either fill or list_fill is set, and fill_of picks between them by
// testing list_fill; a row with a list leaves fill null.
struct ParameterisedDistribution {
  const char *name;
  bool counts;  // i32 counts; otherwise f32 or f64 values
  Parameter parameters[kMostParameters];
  ParameterFill fill;
  // The list option, what the library takes of it, and the fill that takes
  // it (then in place of fill); rows: each value is a row of as many counts
  // as the list has numbers, one line of text.
  const char *list = nullptr;
  const char *list_domain = "";
  ListFill list_fill = nullptr;
  bool rows = false;
};

// The three overloads differ in the type of the library function they take, so overload resolution
// finds the one with no, one or two parameters, and T comes out as float or double. This one
// ignores the parameter array.
template <class T>
int fill_with(int (*fill)(kestrel_stream, size_t, T *), kestrel_stream s, const double *,
              size_t n, void *out) {
  return fill(s, n, static_cast<T *>(out));
}
// Parameters are held as double and narrowed here, so a float fill sees the rounded value. The
// check in check_parameters passes through the same cast and judges what will really be used.
template <class T>
int fill_with(int (*fill)(kestrel_stream, T, size_t, T *), kestrel_stream s, const double *p,
              size_t n, void *out) {
  return fill(s, static_cast<T>(p[0]), n, static_cast<T *>(out));
}
template <class T>
int fill_with(int (*fill)(kestrel_stream, T, T, size_t, T *), kestrel_stream s, const double *p,
              size_t n, void *out) {
  return fill(s, static_cast<T>(p[0]), static_cast<T>(p[1]), n, static_cast<T *>(out));
}
// Builds a fill of the common signature from the library's float and double pair. The lambda
// captures nothing, which lets it convert to the plain function pointer ParameterFill. Any type
// but f32 takes the double branch, so plan_of must have refused the integer types for these rows
// beforehand.
#define KCLI_REAL_FILL(name)                                                         \
  [](kestrel_stream s, Type type, const double *p, size_t n, void *out) {            \
    return type == Type::f32 ? fill_with(kestrel_stream_fill_##name##_float, s, p, n, out) \
                             : fill_with(kestrel_stream_fill_##name##_double, s, p, n, out); \
  }

// A null option means that the slot has no parameter: check_parameters leaves its fallback in
// place and asks the request for nothing.
constexpr Parameter kNone = {nullptr, 0, ""};
constexpr Parameter kLocation = {"--location", 0, "finite"};
constexpr Parameter kScale = {"--scale", 1, "above 0"};
constexpr Parameter kShape = {"--shape", 1, "above 0"};
constexpr Parameter kLogMean = {"--mean", 0, "finite"};
constexpr Parameter kLogSigma = {"--sigma", 1, "above 0"};
constexpr Parameter kDegrees = {"--degrees", 1, "above 0"};
constexpr Parameter kAlpha = {"--alpha", 1, "above 0"};
constexpr Parameter kBeta = {"--beta", 1, "above 0"};
constexpr Parameter kDegrees1 = {"--d1", 1, "above 0"};
constexpr Parameter kDegrees2 = {"--d2", 1, "above 0"};
// The domain texts appear in messages and help; the test itself is the library's, so a text has to
// be kept in step with what the library accepts.
constexpr Parameter kProbability = {"--p", 0.5, "from 0 to 1"};

// A new row is enough to make a distribution known to the name list, the checks and the fill. A
// parameter option that no row has used before also needs an entry in kParameterOptions, and a
// list option one in kListOptions, as add_generate registers them from there.
const ParameterisedDistribution kParameterised[] = {
    {"open_uniform", false, {kNone, kNone}, KCLI_REAL_FILL(open_uniform)},
    {"exponential", false, {kScale, kNone}, KCLI_REAL_FILL(exponential)},
    {"rayleigh", false, {kScale, kNone}, KCLI_REAL_FILL(rayleigh)},
    {"laplace", false, {kLocation, kScale}, KCLI_REAL_FILL(laplace)},
    {"logistic", false, {kLocation, kScale}, KCLI_REAL_FILL(logistic)},
    {"gumbel", false, {kLocation, kScale}, KCLI_REAL_FILL(gumbel)},
    {"cauchy", false, {kLocation, kScale}, KCLI_REAL_FILL(cauchy)},
    {"lognormal", false, {kLogMean, kLogSigma}, KCLI_REAL_FILL(lognormal)},
    {"weibull", false, {kShape, kScale}, KCLI_REAL_FILL(weibull)},
    {"pareto", false, {kShape, kScale}, KCLI_REAL_FILL(pareto)},
    {"gamma", false, {kShape, kScale}, KCLI_REAL_FILL(gamma)},
    {"chi_square", false, {kDegrees, kNone}, KCLI_REAL_FILL(chi_square)},
    {"student_t", false, {kDegrees, kNone}, KCLI_REAL_FILL(student_t)},
    {"beta", false, {kAlpha, kBeta}, KCLI_REAL_FILL(beta)},
    {"fisher_f", false, {kDegrees1, kDegrees2}, KCLI_REAL_FILL(fisher_f)},
    {"poisson", true, {{"--lambda", 1, "from 0 to 1e9"}, kNone},
     [](kestrel_stream s, Type, const double *p, size_t n, void *out) {
       return kestrel_stream_fill_poisson_int32(s, p[0], n, static_cast<int32_t *>(out));
     }},
    {"binomial", true, {{"--trials", 1, "a whole number from 0 to 2^31 - 1", true},
                        kProbability},
     [](kestrel_stream s, Type, const double *p, size_t n, void *out) {
       // The cast is defined because --trials is marked whole: check_parameters has already
       // refused fractions and magnitudes above 2^31 - 1.
       return kestrel_stream_fill_binomial_int32(s, static_cast<int32_t>(p[0]), p[1], n,
                                                 static_cast<int32_t *>(out));
     }},
    {"bernoulli", true, {kProbability, kNone},
     [](kestrel_stream s, Type, const double *p, size_t n, void *out) {
       return kestrel_stream_fill_bernoulli_int32(s, p[0], n, static_cast<int32_t *>(out));
     }},
    {"geometric", true, {{"--p", 0.5, "from 1e-7 to 1"}, kNone},
     [](kestrel_stream s, Type, const double *p, size_t n, void *out) {
       return kestrel_stream_fill_geometric_int32(s, p[0], n, static_cast<int32_t *>(out));
     }},
    {"negative_binomial", true, {{"--k", 1, "above 0, with the mean k (1 - p) / p at most 1e8"},
                                 {"--p", 0.5, "from 1e-7 to 1"}},
     [](kestrel_stream s, Type, const double *p, size_t n, void *out) {
       return kestrel_stream_fill_negative_binomial_int32(s, p[0], p[1], n,
                                                          static_cast<int32_t *>(out));
     }},
    {"hypergeometric", true,
     {{"--good", 1, "a whole number from 0, good + bad below 2^31", true},
      {"--bad", 1, "a whole number from 0, good + bad below 2^31", true},
      {"--sample", 1, "a whole number from 0 to good + bad", true}},
     [](kestrel_stream s, Type, const double *p, size_t n, void *out) {
       // All three parameters are marked whole, so each fits int32_t by now. Their sum may not,
       // which is left to the library to judge.
       return kestrel_stream_fill_hypergeometric_int32(
           s, static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]),
           n, static_cast<int32_t *>(out));
     }},
    {"discrete", true, {kNone, kNone}, nullptr, "--weights",
     "weights finite and >= 0, not all 0",
     [](kestrel_stream s, const double *, const std::vector<double> &w, size_t n, void *out) {
       // The number of weights comes from the list itself; the parameter array is unused, as the
       // row has no parameters.
       return kestrel_stream_fill_discrete_int32(s, w.size(), w.data(), n,
                                                 static_cast<int32_t *>(out));
     }},
    {"multinomial", true, {{"--trials", 1, "a whole number from 0 to 2^31 - 1", true}, kNone},
     nullptr, "--probabilities",
     "probabilities from 0 to 1, all but the last summing to at most 1 (the last category "
     "takes the trials the others leave)",
     [](kestrel_stream s, const double *p, const std::vector<double> &list, size_t n, void *out) {
       // Here n counts rows, and each row takes list.size() counts, so out must have room for n *
       // list.size() values. The rows flag at the end of the entry tells run_generate to size its
       // buffers that way.
       return kestrel_stream_fill_multinomial_int32(s, static_cast<int32_t>(p[0]), list.size(),
                                                    list.data(), n, static_cast<int32_t *>(out));
     },
     true},
};
#undef KCLI_REAL_FILL

// The options of parameters that only these distributions have (--mean and
// --sigma are normal's too), with what they are.
const std::pair<const char *, const char *> kParameterOptions[] = {
    {"--location", "Location"}, {"--scale", "Scale"},   {"--shape", "Shape"},
    {"--lambda", "Mean"},       {"--trials", "Trials"}, {"--p", "Probability of a trial"},
    {"--degrees", "Degrees of freedom"}, {"--alpha", "First shape"}, {"--beta", "Second shape"},
    {"--d1", "Numerator's degrees of freedom"}, {"--d2", "Denominator's degrees of freedom"},
    {"--k", "Successes"}, {"--good", "Good items"}, {"--bad", "Bad items"},
    {"--sample", "Items drawn"},
};

// The list options, with what they are.
const std::pair<const char *, const char *> kListOptions[] = {
    {"--weights", "Weights of the indices 0, 1, ... (drawn with probability weight / sum)"},
    {"--probabilities", "Probabilities of the categories of each row"},
};

// Returns the library's status. check_parameters calls it with a null stream and n of 0 to test
// parameters, fill calls it to draw, so both reach the same library function.
int fill_of(const ParameterisedDistribution &d, kestrel_stream s, Type type,
            const double *parameters, const std::vector<double> &list, size_t n, void *out) {
  return d.list_fill != nullptr ? d.list_fill(s, parameters, list, n, out)
                                : d.fill(s, type, parameters, n, out);
}

// "1,2.5,3" as numbers, each finite; nullopt for anything else.
std::optional<std::vector<double>> parse_list(const std::string &text) {
  std::vector<double> numbers;
  size_t from = 0;
  while (true) {
    const size_t comma = text.find(',', from);
    // Without a further comma the count is npos - from, which substr cuts to the end of the text.
    // An empty piece fails in parse_real, so "", "1,,2" and "1," are refused and a returned list
    // has at least one number.
    const auto number = parse_real(text.substr(from, comma - from));
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    if (comma == std::string::npos) return numbers;
    from = comma + 1;
  }
}

// Looks at the parameters alone; a list option such as --weights is compared with d.list by the
// callers.
bool takes(const ParameterisedDistribution &d, const std::string &option) {
  for (const Parameter &parameter : d.parameters)
    if (parameter.option != nullptr && option == parameter.option) return true;
  return false;
}

// The distributions that take an option, as "a, b or c".
std::string takers(const std::string &option) {
  std::vector<std::string> names;
  // normal is not a row of the table, so its two options are added by hand.
  if (option == "--mean" || option == "--sigma") names.push_back("normal");
  for (const ParameterisedDistribution &d : kParameterised)
    if (takes(d, option) || (d.list != nullptr && option == d.list)) names.push_back(d.name);
  // Needs at least one taker, as back() of an empty vector is undefined. For --shape the names are
  // weibull, pareto and gamma: gamma is set aside, the others are joined, and the text is
  // "weibull, pareto or gamma".
  std::string text = names.back();
  if (names.size() > 1) {
    names.pop_back();
    text = joined(names) + " or " + text;
  }
  return text;
}
// In the order of kFormats, since plan_of casts an index of that list to this type.
enum class Format { raw, text, npy };

// An empty string means that the option was not given. plan_of relies on this to tell an explicit
// default from an absent option, for instance when it refuses --a with a distribution that has no
// bounds.
struct Request {
  // As given on the command line; checked by the options' validators.
  std::string engine = "mt19937", seed, raw_seed, count = "10", type, distribution, a, b, mean,
              sigma, format = "text", output, variant = "auto", skip = "0", leapfrog;
  bool quiet = false;
  std::map<std::string, std::string> parameters;  // kParameterOptions as given
  std::map<std::string, std::string> lists;       // kListOptions as given
};

// What plan_of makes of a Request: numbers instead of text, with the combinations checked.
// run_generate and fill read it without checking again. engine and parameterised point into static
// tables, so a copied Plan stays valid.
struct Plan {
  const EngineKind *engine;
  // Seeded from entropy words (--seed, the default 5489), or from a raw seed.
  bool raw_seeded = false;
  // The seed used when neither seed option is given; the help text of --seed repeats the number.
  std::vector<uint32_t> words{5489};
  uint64_t raw_seed = 0;
  // For --count inf, count holds kInfinite, but the loop in run_generate goes by endless.
  uint64_t count, skip;
  bool endless;  // --count inf: until the reader closes
  Type type;
  Distribution distribution;
  double a = 0, b = 1, mean = 0, sigma = 1;
  // Kept apart from a and b because a double holds whole numbers exactly just up to 2^53, too few
  // for the bounds of an i64.
  int64_t lo = 0, hi = 0;  // integers
  const ParameterisedDistribution *parameterised = nullptr;
  double parameters[kMostParameters] = {};
  std::vector<double> list;  // of a distribution with a list option
  Format format;
  int variant;
  int32_t leapfrog_offset = 0, leapfrog_stride = 1;
};

// Must agree with the pointer types that fill casts its buffer to, since run_generate sizes the
// buffer with it.
size_t value_bytes(Type type) {
  return type == Type::u64 || type == Type::i64 || type == Type::f64 ? 8 : 4;
}
const char *npy_descriptor(Type type) {
  // Indexed by the value of Type, so the entries follow the order of its enumerators.
  static const char *const names[] = {"<u4", "<u8", "<i4", "<i8", "<f4", "<f8"};
  return names[static_cast<int>(type)];
}

// The list is captured by value because callers pass temporaries, such as the result of
// engine_name_list(), while the validator runs later, during parsing. CLI11 takes an empty return
// as acceptance and other text as the error message.
CLI::Validator member_of(const std::vector<std::string> &names) {
  return CLI::Validator(
      [names](std::string &value) -> std::string {
        for (const std::string &name : names)
          if (value == name) return {};
        return value + " is not one of " + joined(names);
      },
      "");
}

std::string choices(const std::vector<std::string> &names) { return "{" + joined(names, "|") + "}"; }

// Runs the parser and drops the value. plan_of parses the same text again and dereferences the
// result unchecked, so validator and plan_of must use the same parser; the same holds for the
// validators that follow.
CLI::Validator count_validator(bool allow_infinite) {
  return CLI::Validator(
      [allow_infinite](std::string &value) -> std::string {
        if (parse_count(value, allow_infinite)) return {};
        return value + " is not a count: " + kCountForms + (allow_infinite ? ", or inf" : "");
      },
      "");
}

CLI::Validator real_validator() {
  return CLI::Validator(
      [](std::string &value) -> std::string {
        if (parse_real(value)) return {};
        return value + " is not a finite number";
      },
      "");
}

CLI::Validator raw_seed_validator() {
  return CLI::Validator(
      [](std::string &value) -> std::string {
        if (parse_unsigned(value)) return {};
        return value + " is not a whole number from 0 to 2^64 - 1";
      },
      "");
}

CLI::Validator seed_validator() {
  return CLI::Validator(
      [](std::string &value) -> std::string {
        if (parse_seed_words(value)) return {};
        return value + " is not a whole number >= 0 or a comma-separated list of them";
      },
      "");
}

std::optional<std::pair<int32_t, int32_t>> parse_leapfrog(const std::string &text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto offset = parse_unsigned(text.substr(0, slash));
  const auto stride = parse_unsigned(text.substr(slash + 1));
  // These limits make both casts below exact. "2/5" gives {2, 5}; "5/5" is refused because the
  // offset must be below the stride, and "0/0" because the stride must be at least 1. A second
  // slash already fails in parse_unsigned.
  if (!offset || !stride || *stride < 1 || *stride > INT32_MAX || *offset >= *stride)
    return std::nullopt;
  return std::make_pair(static_cast<int32_t>(*offset), static_cast<int32_t>(*stride));
}

CLI::Validator leapfrog_validator() {
  return CLI::Validator(
      [](std::string &value) -> std::string {
        if (parse_leapfrog(value)) return {};
        return value + " is not K/S with whole numbers 0 <= K < S <= 2147483647";
      },
      "");
}

// In the order of Type, because plan_of casts an index of this list to it.
const std::vector<std::string> kTypes = {"u32", "u64", "i32", "i64", "f32", "f64"};
std::vector<std::string> distribution_names() {
  // These four come first, in the order of Distribution after raw; plan_of depends on that, and
  // add_generate skips exactly four names to list the remaining ones in the help.
  std::vector<std::string> names = {"uniform", "normal", "canonical", "integers"};
  for (const ParameterisedDistribution &d : kParameterised) names.push_back(d.name);
  return names;
}
// Runs during static initialisation and reads kParameterised, so it has to stand after that table:
// objects of one file are initialised in the order of their definitions.
const std::vector<std::string> kDistributions = distribution_names();
const std::vector<std::string> kFormats = {"raw", "text", "npy"};

// Gives -1 for an unknown name. The callers cast the result to an enumeration without a test,
// which holds because member_of has accepted the name or plan_of has chosen it itself.
int index_of(const std::vector<std::string> &names, const std::string &name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Takes the parameters of plan.parameterised from the request and has the
// library check them; a refusal names the parameters out of their domain.
void check_parameters(const Request &request, const std::string &type, Plan &plan) {
  const ParameterisedDistribution &d = *plan.parameterised;
  // --mean and --sigma have fields of their own, being shared with normal. The other options are
  // found in the map, where add_generate has created an entry for each, so at() does not throw.
  auto given = [&](const std::string &option) -> const std::string & {
    return option == "--mean"    ? request.mean
           : option == "--sigma" ? request.sigma
                                 : request.parameters.at(option);
  };
  // The defaults are kept beside the actual values so that a refusal can be traced below by
  // changing one parameter at a time.
  double fallbacks[kMostParameters];
  for (int i = 0; i < kMostParameters; ++i) {
    const Parameter &parameter = d.parameters[i];
    fallbacks[i] = parameter.fallback;
    plan.parameters[i] = parameter.fallback;
    if (parameter.option == nullptr || given(parameter.option).empty()) continue;
    const std::string &text = given(parameter.option);
    const double value = *parse_real(text);
    // Done before the library is asked, because the fills cast these values to int32_t, and
    // casting 3e9 would be undefined while 2.5 would silently become 2. A negative whole number
    // passes here and is left to the library.
    if (parameter.whole && !(value == std::floor(value) && std::fabs(value) <= INT32_MAX))
      throw UsageError(std::string(parameter.option) + " " + text + ": --distribution " + d.name +
                       " takes " + parameter.domain);
    plan.parameters[i] = value;
  }
  if (d.list != nullptr) {
    // One branch is a string and the other a literal, so the result is a temporary; binding it to
    // the reference keeps it alive to the end of the block.
    const std::string &text = request.lists.count(d.list) ? request.lists.at(d.list) : "";
    if (text.empty())
      throw UsageError(std::string("--distribution ") + d.name + ": give " + d.list +
                       ", a comma-separated list of " + d.list_domain);
    plan.list = *parse_list(text);
  }
  // A fill with no stream and no values checks the parameters alone.
  auto refused = [&](const double *parameters) {
    // The parameter named parameters is handed over instead of plan.parameters so that the same
    // test can try other combinations. Statuses other than STATUS_BAD_ARGUMENT do not count as a
    // refusal.
    return fill_of(d, nullptr, plan.type, parameters, plan.list, 0, nullptr) ==
           STATUS_BAD_ARGUMENT;
  };
  if (!refused(plan.parameters)) return;
  // With the parameters at their defaults the list is the one thing left to blame, so a refusal
  // here names it. Otherwise the search goes on among the parameters, with the list as given.
  if (d.list != nullptr && refused(fallbacks))
    throw UsageError(std::string(d.list) + " " + request.lists.at(d.list) + ": --distribution " +
                     d.name + " takes " + d.list_domain);
  std::string bad;
  // Tries each value alone, the others at their defaults. For gamma with --shape -1 --scale 2 the
  // first round tests (-1, 1) and is refused, the second tests (1, 2) and passes, so the message
  // names --shape alone. Several culprits are joined with "; ".
  for (int i = 0; i < kMostParameters; ++i) {
    double one[kMostParameters];
    std::copy(fallbacks, fallbacks + kMostParameters, one);
    one[i] = plan.parameters[i];
    const Parameter &parameter = d.parameters[i];
    if (parameter.option != nullptr && refused(one))
      bad += std::string(bad.empty() ? "" : "; ") + parameter.option + " " +
             given(parameter.option) + ": --distribution " + d.name + " takes " +
             parameter.domain;
  }
  // Values can be fine one by one and still clash. For hypergeometric with --good 0 --bad 0 and
  // the default sample of 1, each zero passes beside the other's default of 1, but together they
  // leave nothing to draw from.
  if (bad.empty())
    bad = std::string("--distribution ") + d.name + ": these parameters together are refused";
  // An f32 fill narrows the parameters to float, so a value such as 1e300 lies in the stated
  // domain and is refused nevertheless; the added words explain that.
  throw UsageError(bad + (type == "f32" ? " (and finite as f32)" : ""));
}

// The checks that involve more than one option.
Plan plan_of(const Request &request) {
  // Expects text that has passed the validators: the parsers' results are dereferenced and the
  // looked-up engine is used without a null test. The order matters too, as the type has to be
  // settled before the bounds and parameters can be judged in it.
  Plan plan;
  plan.engine = find_engine(request.engine);
  if (!request.seed.empty() && !request.raw_seed.empty())
    throw UsageError("--seed " + request.seed + " --raw-seed " + request.raw_seed +
                     ": give one of them");
  if (!request.seed.empty()) plan.words = *parse_seed_words(request.seed);
  if (!request.raw_seed.empty()) {
    plan.raw_seeded = true;
    plan.raw_seed = *parse_unsigned(request.raw_seed);
    // The width is tested first because shifting a 64-bit value by 64 is undefined. With 32 seed
    // bits, 4294967295 >> 32 is 0 and passes, while 4294967296 >> 32 is 1 and is refused.
    if (plan.engine->seed_bits < 64 && plan.raw_seed >> plan.engine->seed_bits)
      throw UsageError("--raw-seed " + request.raw_seed + ": " + plan.engine->name +
                       " takes raw seeds below 2^" + std::to_string(plan.engine->seed_bits));
  }
  plan.count = *parse_count(request.count, true);
  plan.endless = request.count == "inf";
  plan.skip = *parse_count(request.skip, false);
  plan.format = static_cast<Format>(index_of(kFormats, request.format));
  // plan.variant has no initial value; the loop sets it because --variant was accepted from these
  // same names.
  for (const VariantName &variant : variant_names())
    if (request.variant == variant.name) plan.variant = variant.variant;
  const char *raw_type = plan.engine->raw_bits == 64 ? "u64" : "u32";
  for (const ParameterisedDistribution &d : kParameterised)
    if (request.distribution == d.name) plan.parameterised = &d;
  const bool counts = plan.parameterised != nullptr && plan.parameterised->counts;
  std::string type = request.type;
  // The default type follows from the distribution: the engine's raw type without one, i64 for
  // integers, i32 for counts and f64 for the others. The order of the tests matters, since counts
  // is false both for integers and for no distribution at all.
  if (type.empty())
    type = request.distribution.empty()            ? raw_type
           : request.distribution == "integers" ? "i64"
           : counts                             ? "i32"
                                                : "f64";
  plan.type = static_cast<Type>(index_of(kTypes, type));
  const bool raw = plan.type == Type::u32 || plan.type == Type::u64;
  if (raw && type != raw_type)
    throw UsageError("--type " + type + ": " + plan.engine->name + " gives " +
                     std::to_string(plan.engine->raw_bits) + "-bit values (--type " + raw_type +
                     ", i32, f32 or f64)");
  if (raw && !request.distribution.empty())
    throw UsageError("--distribution " + request.distribution + ": --type " + type +
                     " is the engine's raw values; the distributions' values are --type i32, "
                     "i64, f32 or f64");
  // Without --distribution the index 0 stands for uniform, so --type f32 alone gives uniform
  // values.
  const int named =
      request.distribution.empty() ? 0 : index_of(kDistributions, request.distribution);
  // Raw types win first, then the table's rows. Only the four built-in names get as far as the
  // cast, where + 1 steps over raw: "integers" has index 3 and becomes 4.
  plan.distribution = raw                         ? Distribution::raw
                      : plan.parameterised != nullptr ? Distribution::parameterised
                                                      : static_cast<Distribution>(named + 1);
  const bool integer_type = plan.type == Type::i32 || plan.type == Type::i64;
  const bool integers = plan.distribution == Distribution::integers;
  if (plan.type == Type::i64 && !integers)
    throw UsageError("--type i64: values of --distribution integers only");
  if (counts && plan.type != Type::i32)
    throw UsageError("--distribution " + request.distribution + ": counts are --type i32");
  // What remains after the checks above is i32 with normal, canonical or a row of the table that
  // gives real values. Refusing it here is what lets KCLI_REAL_FILL distinguish just f32 and f64.
  if (integer_type && plan.distribution != Distribution::uniform && !integers && !counts)
    throw UsageError("--distribution " + request.distribution + ": --type " + type +
                     " values are uniform or integers (--type f32 or f64)");
  if (integers && !integer_type)
    throw UsageError("--distribution integers: --type " + type + " is not an integer type (i32 "
                     "or i64)");
  const bool uniform = plan.distribution == Distribution::uniform;
  const bool normal = plan.distribution == Distribution::normal;
  // Refuses an option that the chosen distribution would ignore, so that a mistaken command does
  // not quietly produce other values than intended. An option that was not given passes.
  auto only = [](const std::string &given, const std::string &option, bool applies,
                 const std::string &where) {
    if (!given.empty() && !applies)
      throw UsageError(option + " " + given + ": applies to " + where + " only");
  };
  only(request.a, "--a", uniform || integers, "--distribution uniform or integers");
  only(request.b, "--b", uniform || integers, "--distribution uniform or integers");
  if (integers) {
    if (request.a.empty() || request.b.empty())
      throw UsageError("--distribution integers: give the bounds, --a and --b (whole numbers, "
                       "a <= b)");
    // The validator of --a and --b accepts any finite real, so "1.5" or "1e3" gets this far and is
    // refused here, where whole numbers in plain digits are needed.
    const auto lo = parse_signed(request.a), hi = parse_signed(request.b);
    const int64_t low = plan.type == Type::i32 ? INT32_MIN : INT64_MIN;
    const int64_t high = plan.type == Type::i32 ? INT32_MAX : INT64_MAX;
    // For i64 the range is already enforced by parse_signed; the comparisons matter for i32, where
    // fill casts both bounds to int32_t.
    if (!lo || !hi || *lo < low || *hi > high || *hi < low || *lo > high)
      throw UsageError("--a " + request.a + " --b " + request.b + ": --type " + type +
                       " bounds are whole numbers of the type");
    if (*lo > *hi)
      throw UsageError("--a " + request.a + " --b " + request.b + ": the bounds need a <= b");
    plan.lo = *lo;
    plan.hi = *hi;
  }
  const ParameterisedDistribution *const d = plan.parameterised;
  only(request.mean, "--mean", normal || (d && takes(*d, "--mean")),
       "--distribution " + takers("--mean"));
  only(request.sigma, "--sigma", normal || (d && takes(*d, "--sigma")),
       "--distribution " + takers("--sigma"));
  for (const auto &[option, given] : request.parameters)
    only(given, option, d && takes(*d, option), "--distribution " + takers(option));
  for (const auto &[option, given] : request.lists)
    only(given, option, d && d->list != nullptr && option == d->list,
         "--distribution " + takers(option));
  // Comes after the loops above, so a given option that belongs to another distribution has been
  // reported already.
  if (d != nullptr) check_parameters(request, type, plan);
  // Concerns uniform i32 values: counts take no bounds, and integers has demanded its own above.
  // The defaults 0 and 1 would make every value 0, as the values are floor(a + (b - a) u).
  if (plan.type == Type::i32 && !counts && (request.a.empty() || request.b.empty()))
    throw UsageError("--type i32: give the bounds, --a and --b (whole numbers, a < b)");
  if (!request.a.empty() && !integers) plan.a = *parse_real(request.a);
  if (!request.b.empty() && !integers) plan.b = *parse_real(request.b);
  if (!request.mean.empty() && normal) plan.mean = *parse_real(request.mean);
  if (!request.sigma.empty() && normal) plan.sigma = *parse_real(request.sigma);
  // fill casts these bounds to int32_t, which is exact only for whole numbers in that range.
  if (uniform && plan.type == Type::i32) {
    for (double bound : {plan.a, plan.b})
      if (bound != std::floor(bound) || bound < INT32_MIN || bound > INT32_MAX)
        throw UsageError("--a " + std::to_string(plan.a) + " --b " + std::to_string(plan.b) +
                         ": --type i32 bounds are whole numbers from -2^31 to 2^31 - 1");
  }
  // The bounds are compared as the type that will hold them. With f32, --a 1 --b 1.00000001 are
  // two different doubles but both round to the float 1, so the range is empty and is refused.
  const double a = plan.type == Type::f32 ? static_cast<float>(plan.a) : plan.a;
  const double b = plan.type == Type::f32 ? static_cast<float>(plan.b) : plan.b;
  // The difference must be finite as well as the bounds: from -1e308 to 1e308 it is 2e308, beyond
  // the largest double. Writing the test as a negation also refuses any comparison with NaN.
  if (uniform && !(a < b && std::isfinite(b - a) &&
                   (plan.type != Type::f32 || std::isfinite(static_cast<float>(b - a)))))
    throw UsageError("--a " + request.a + " --b " + request.b +
                     ": the bounds need a < b with a finite difference");
  // A sigma above 0 as a double can vanish as a float: 1e-50 becomes 0 and is refused for f32.
  if (normal && (!(plan.sigma > 0) ||
                 (plan.type == Type::f32 && !(static_cast<float>(plan.sigma) > 0 &&
                                              std::isfinite(static_cast<float>(plan.sigma)) &&
                                              std::isfinite(static_cast<float>(plan.mean))))))
    throw UsageError("--sigma " + (request.sigma.empty() ? "1" : request.sigma) + " --mean " +
                     (request.mean.empty() ? "0" : request.mean) +
                     ": sigma must be above 0, both finite in the value type");
  if (!request.leapfrog.empty()) {
    const auto leapfrog = *parse_leapfrog(request.leapfrog);
    plan.leapfrog_offset = leapfrog.first;
    plan.leapfrog_stride = leapfrog.second;
  }
  // The length stands in the header, which is written before the first value, so it must be known
  // at the start.
  if (plan.format == Format::npy && plan.endless)
    throw UsageError("--count inf: an .npy array has a length (give --count N, or --format raw)");
  return plan;
}

// Fills n values of the plan's type into out.
int fill(const Plan &plan, kestrel_stream stream, size_t n, void *out) {
  const bool normal = plan.distribution == Distribution::normal;
  // Rows of the table are served first; the switch below knows just the built-in distributions.
  if (plan.parameterised != nullptr)
    return fill_of(*plan.parameterised, stream, plan.type, plan.parameters, plan.list, n, out);
  switch (plan.type) {
    case Type::u32: return kestrel_stream_fill_u32(stream, n, static_cast<uint32_t *>(out));
    case Type::u64: return kestrel_stream_fill_u64(stream, n, static_cast<uint64_t *>(out));
    case Type::i32:
      // integers includes both bounds and passes the exact lo and hi; uniform i32 passes the
      // bounds kept as doubles, which plan_of has found to be whole and in range.
      if (plan.distribution == Distribution::integers)
        return kestrel_stream_fill_bounded_int32(stream, int32_t(plan.lo), int32_t(plan.hi), n,
                                                 static_cast<int32_t *>(out));
      return kestrel_stream_fill_uniform_int(stream, static_cast<int32_t>(plan.a),
                                             static_cast<int32_t>(plan.b), n,
                                             static_cast<int32_t *>(out));
    case Type::i64:
      return kestrel_stream_fill_bounded_int64(stream, plan.lo, plan.hi, n,
                                               static_cast<int64_t *>(out));
    case Type::f32:
      if (plan.distribution == Distribution::canonical)
        return kestrel_stream_fill_canonical_float(stream, n, static_cast<float *>(out));
      return normal ? kestrel_stream_fill_normal_float(stream, static_cast<float>(plan.mean),
                                                       static_cast<float>(plan.sigma), n,
                                                       static_cast<float *>(out))
                    : kestrel_stream_fill_uniform_float(stream, static_cast<float>(plan.a),
                                                        static_cast<float>(plan.b), n,
                                                        static_cast<float *>(out));
    case Type::f64:
      if (plan.distribution == Distribution::canonical)
        return kestrel_stream_fill_canonical_double(stream, n, static_cast<double *>(out));
      return normal ? kestrel_stream_fill_normal_double(stream, plan.mean, plan.sigma, n,
                                                        static_cast<double *>(out))
                    : kestrel_stream_fill_uniform_double(stream, plan.a, plan.b, n,
                                                         static_cast<double *>(out));
  }
  // Reached only for a value outside the enumeration, as each case above returns.
  return STATUS_BAD_ARGUMENT;
}

// Writes values as lines of decimal text, shortest round-trip form, `width`
// values a line separated by spaces.
template <class T>
size_t format_text(const void *values, size_t n, size_t width, char *out) {
  const T *typed = static_cast<const T *>(values);
  char *at = out;
  for (size_t i = 0; i < n; ++i) {
    // Allows 32 bytes for each value, as does the buffer in run_generate. The longest text is that
    // of a double such as -1.7976931348623157e+308, 24 characters, so the separator still fits.
    // The result of to_chars is used without an error test for that reason.
    at = std::to_chars(at, at + 32, typed[i]).ptr;
    *at++ = (i + 1) % width == 0 ? '\n' : ' ';
  }
  return static_cast<size_t>(at - out);
}

// Picks the element type for the template above. n counts single values, not rows, so the caller
// multiplies by width; with whole rows the text ends in a newline.
size_t format_text(Type type, const void *values, size_t n, size_t width, char *out) {
  switch (type) {
    case Type::u32: return format_text<uint32_t>(values, n, width, out);
    case Type::u64: return format_text<uint64_t>(values, n, width, out);
    case Type::i32: return format_text<int32_t>(values, n, width, out);
    case Type::i64: return format_text<int64_t>(values, n, width, out);
    case Type::f32: return format_text<float>(values, n, width, out);
    case Type::f64: return format_text<double>(values, n, width, out);
  }
  return 0;
}

// The .npy version 1.0 header of an array of count values, or of count
// rows of `width` values where width > 1.
std::string npy_header(Type type, uint64_t count, size_t width) {
  // The shape is a Python tuple: 10 values give "(10,)", where the comma is needed for a tuple of
  // one, and 10 rows of 3 give "(10, 3)".
  const std::string shape =
      std::to_string(count) + (width > 1 ? ", " + std::to_string(width) + ")" : ",)");
  std::string header = std::string("{'descr': '") + npy_descriptor(type) +
                       "', 'fortran_order': False, 'shape': (" + shape + ", }";
  const size_t fixed = 10;  // magic, version, header length
  // Pads with spaces so that the data starts at a multiple of 64 bytes, counting the fixed part
  // and the newline. For 10 values of f64 the text has 58 characters: 10 + 58 + 1 is 69, 69 % 64
  // is 5, so 59 spaces bring the total to 128. The outer % 64 gives no padding if the length fits
  // already.
  header.append((64 - (fixed + header.size() + 1) % 64) % 64, ' ');
  header += '\n';
  const uint16_t length = static_cast<uint16_t>(header.size());
  // The explicit 8 is needed because the literal contains a zero byte, at which the string would
  // otherwise end. The length follows as two bytes, low one first.
  return std::string("\x93NUMPY\x01\x00", 8) + static_cast<char>(length & 0xFF) +
         static_cast<char>(length >> 8) + header;
}

// Standard output or a file; a reader that went away ends the run quietly.
class Output {
 public:
  explicit Output(const std::string &path) : path_(path.empty() ? "standard output" : path) {
    // Creates the file or empties an existing one, so construct this only when the request is
    // known to be good.
    fd_ = path.empty() ? STDOUT_FILENO : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd_ < 0) throw std::runtime_error("--output " + path + ": " + std::strerror(errno));
  }
  ~Output() {
    // Covers the ways out that skip close(), such as an exception or a reader that went away;
    // errors are ignored here. After close() the descriptor is -1 and nothing is closed twice.
    if (fd_ != STDOUT_FILENO && fd_ >= 0) ::close(fd_);
  }
  // false when the reader has closed the pipe.
  bool write(const void *data, size_t bytes) {
    const char *at = static_cast<const char *>(data);
    // write may take fewer bytes than asked, for a pipe above all, so the loop goes on from where
    // it stopped; a call interrupted by a signal is repeated.
    while (bytes > 0) {
      const ssize_t written = ::write(fd_, at, bytes);
      if (written < 0 && errno == EINTR) continue;
      // The call fails with EPIPE only if SIGPIPE does not end the process first, so this path
      // needs that signal ignored or handled.
      if (written < 0 && errno == EPIPE) return false;
      if (written < 0) throw std::runtime_error("writing " + path_ + ": " + std::strerror(errno));
      at += written;
      bytes -= static_cast<size_t>(written);
    }
    return true;
  }
  // Called at the end of a full run, because some file systems report a failed write no sooner
  // than on closing. Standard output stays open, but no write may follow in either case.
  void close() {
    if (fd_ != STDOUT_FILENO && ::close(fd_) != 0)
      throw std::runtime_error("closing " + path_ + ": " + std::strerror(errno));
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_;
};

// Divides by 1000 until the value is below 1000 or the suffixes run out: 2500000 becomes 2.5 after
// two steps and prints as "2.5M", while 999 takes no step and prints without decimals.
std::string with_suffix(double value) {
  static const char *const suffixes[] = {"", "k", "M", "G", "T", "P"};
  int power = 0;
  while (value >= 1000 && power < 5) value /= 1000, ++power;
  char text[32];
  std::snprintf(text, sizeof text, power ? "%.1f%s" : "%.0f%s", value, suffixes[power]);
  return text;
}

// The progress line on standard error, redrawn at most five times a second.
class Progress {
 public:
  // total: nullopt for an endless run.
  Progress(bool shown, std::optional<uint64_t> total) : shown_(shown), total_(total) {}
  void update(uint64_t done, uint64_t bytes, bool last = false) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    // Skips most calls, which come once a chunk; the last one is always drawn so that the line
    // ends with the final numbers.
    if (!last && now - drawn_ < std::chrono::milliseconds(200)) return;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    // The average since construction, not the current speed. bytes is what was written, so text
    // output counts its characters.
    const double rate = seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
    std::string line = "\r";
    if (total_) {
      const int width = 30;
      // A count of 0 would divide 0 by 0, so it shows as complete. done must not exceed the total,
      // or width - filled below would go negative. For 32768 of 100000, part is 0.32768: 9 marks,
      // 21 dots and 33%.
      const double part = *total_ ? static_cast<double>(done) / static_cast<double>(*total_) : 1.0;
      const int filled = static_cast<int>(part * width);
      line += "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] ";
      char percent[16];
      std::snprintf(percent, sizeof percent, "%3.0f%% ", part * 100);
      line += percent + with_suffix(static_cast<double>(done)) + "/" +
              with_suffix(static_cast<double>(*total_));
    } else {
      line += with_suffix(static_cast<double>(done));
    }
    line += " values, " + with_suffix(rate) + "B/s ";
    if (last) line += "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // True while the cursor rests at the end of an unfinished line; the last call ends the line
    // itself.
    drawn_any_ = !last;
  }
  // Ends a line left open when the run stops early.
  void stop() {
    if (drawn_any_) std::fputs("\n", stderr);
    drawn_any_ = false;
  }

 private:
  bool shown_, drawn_any_ = false;
  std::optional<uint64_t> total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(), drawn_;
};

// Returns 0 also when the reader closes the pipe early. Refused options leave as UsageError and
// other failures as runtime_error, with Stream and Output released by their destructors.
int run_generate(const Request &request) {
  const Plan plan = plan_of(request);
  // Stream cannot be copied; both branches are temporaries of the same type, so C++17 builds the
  // chosen one directly in place.
  const Stream stream = plan.raw_seeded ? Stream(plan.engine->kind, plan.raw_seed, plan.variant)
                                        : Stream(plan.engine->kind, plan.words, plan.variant);
  // Skipping comes before the leapfrog, so the offset counts from the new position: --skip 10
  // --leapfrog 1/4 takes the values 11, 15, 19 and so on, counted from 0.
  int status = kestrel_stream_skip_ahead(stream.get(), plan.skip);
  // A stride of 1 takes each value, which the stream does anyway, so engines without leapfrog
  // accept 0/1.
  if (status == STATUS_OK && plan.leapfrog_stride > 1)
    status = kestrel_stream_leapfrog(stream.get(), plan.leapfrog_offset, plan.leapfrog_stride);
  if (status == STATUS_UNSUPPORTED)
    throw UsageError("--leapfrog " + request.leapfrog + ": " + plan.engine->name +
                     " has no leapfrog (rand0, rand, mcg31m1 and mcg59 have)");
  if (status != STATUS_OK) throw std::runtime_error(kestrel_status_message(status));

  // Values a count takes: a row's counts, or one value.
  const size_t width =
      plan.parameterised != nullptr && plan.parameterised->rows ? plan.list.size() : 1;
  // Keeps a chunk near 32768 single values however wide the rows are: rows of 3 give 10922 a
  // chunk. The lower limit of 1 serves lists longer than 32768. width is not 0, because parse_list
  // returns no empty list.
  const size_t kChunk = std::max<size_t>(1, (size_t{1} << 15) / width);
  const size_t bytes = value_bytes(plan.type) * width;
  std::vector<unsigned char> values(kChunk * bytes);
  // Sized for the 32 bytes a value that format_text may use; it stays empty for the binary
  // formats.
  std::vector<char> text(plan.format == Format::text ? kChunk * width * 32 : 0);
  Output output(request.output);
  // Without a file the values may share the terminal or a log with standard error, so the line
  // then appears just when standard error is a terminal.
  Progress progress(!request.quiet && (!request.output.empty() || isatty(STDERR_FILENO)),
                    plan.endless ? std::nullopt : std::optional<uint64_t>(plan.count));
  uint64_t done = 0, written = 0;
  auto put = [&](const void *data, size_t size) {
    written += size;
    return output.write(data, size);
  };
  if (plan.format == Format::npy) {
    const std::string header = npy_header(plan.type, plan.count, width);
    if (!put(header.data(), header.size())) return 0;  // the reader has gone
  }
  // A count of 0 skips the loop; an .npy file then consists of its header alone.
  while (plan.endless || done < plan.count) {
    // The last chunk is cut to what remains: 40000 single values are made as 32768 and then 7232.
    // The minimum is taken in 64 bits, before the cast to size_t.
    const size_t n =
        plan.endless ? kChunk : static_cast<size_t>(std::min<uint64_t>(kChunk, plan.count - done));
    status = fill(plan, stream.get(), n, values.data());
    if (status != STATUS_OK) throw std::runtime_error(kestrel_status_message(status));
    const bool open = plan.format == Format::text
                          ? put(text.data(),
                                format_text(plan.type, values.data(), n * width, width, text.data()))
                          : put(values.data(), n * bytes);
    if (!open) {  // the reader has gone: a normal end
      progress.stop();
      return 0;
    }
    // Counts values, or rows where a value is a row, which is the unit of --count.
    done += n;
    progress.update(done, written);
  }
  // Closed before the final line is drawn, so a failure on closing is not preceded by a completed
  // bar.
  output.close();
  progress.update(done, written, true);
  return 0;
}

}  // namespace

void add_generate(CLI::App &app, Action &action) {
  // Shared, because it must outlive this function: the options write into its fields during
  // parsing, and the callback and the action each hold a reference to it.
  auto request = std::make_shared<Request>();
  CLI::App *command = app.add_subcommand(
      "generate",
      "Writes values of one stream: the engine's raw values, or values of a distribution made "
      "from them, as binary, text or a NumPy .npy array.");
  // A repeated option: the last one counts.
  command->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // The policy set above applies to options added after it, so it has to come before the first of
  // them. default_str changes the text of the help; the value itself is the initial one in
  // Request.
  command->add_option("--engine", request->engine, "Engine kind")
      ->check(member_of(engine_name_list()))
      ->type_name(choices(engine_name_list()))
      ->default_str(request->engine);
  // The default shown here comes from Plan, and request->seed stays empty if the option is absent.
  // Filling it in would make each --raw-seed look like a conflict in plan_of.
  command->add_option("--seed", request->seed,
                      "Seed from entropy: a whole number of any size, or a comma-separated "
                      "list of them, mixed as numpy's SeedSequence mixes it (mt19937 then "
                      "gives numpy's MT19937(seed) values; philox4x32_10 its key from the "
                      "mixed words)")
      ->check(seed_validator())
      ->type_name("N[,N...]")
      ->default_str("5489");
  command->add_option("--raw-seed", request->raw_seed,
                      "Seed the engine directly instead, its raw seeding (below 2^32 for "
                      "every engine but mcg59 and philox4x32_10; for mt19937 a key of one word; "
                      "for philox4x32_10 the key, stream id 0)")
      ->check(raw_seed_validator())
      ->type_name("N");
  command->add_option("--count", request->count,
                      std::string("How many values (rows of --distribution multinomial): ") + kCountForms +
                          "; inf: until the reader closes the pipe")
      ->check(count_validator(true))
      ->type_name("N|inf")
      ->default_str(request->count);
  command->add_option("--type", request->type,
                      "Value type: u32 or u64 the engine's raw values (u64 for mcg59, u32 for "
                      "the others; the default without --distribution), i32 uniform or "
                      "bounded integers or counts (the default of --distribution poisson, "
                      "binomial, bernoulli, geometric, negative_binomial, hypergeometric, discrete "
                      "and multinomial), i64 bounded integers (the default of --distribution "
                      "integers), f32 or f64 values of the others (f64 is the default)")
      ->check(member_of(kTypes))
      ->type_name(choices(kTypes));
  command->add_option("--distribution", request->distribution,
                      "Distribution of i32, i64, f32 and f64 values (default uniform): "
                      "uniform in [a, b], normal, canonical in [0, 1) (never 1), integers "
                      "in [a, b] (both included, unbiased), and " +
                          joined(std::vector<std::string>(kDistributions.begin() + 4,
                                                          kDistributions.end())) +
                          " with the parameters below")
      ->check(member_of(kDistributions))
      ->type_name(choices(kDistributions));
  command->add_option("--a", request->a,
                      "Lower bound of uniform values (default 0; uniform i32 values are "
                      "floor(a + (b - a) u)) or of integers")
      ->check(real_validator())
      ->type_name("X");
  command->add_option("--b", request->b,
                      "Upper bound of uniform values (default 1) or of integers; i32 and i64 "
                      "values need both bounds")
      ->check(real_validator())
      ->type_name("X");
  command->add_option("--mean", request->mean,
                      "Mean of normal values, and of the logarithm of lognormal ones (default 0)")
      ->check(real_validator())
      ->type_name("X");
  command->add_option("--sigma", request->sigma,
                      "Standard deviation of normal values, and of the logarithm of lognormal "
                      "ones, above 0 (default 1)")
      ->check(real_validator())
      ->type_name("X");
  for (const auto &[option, what] : kParameterOptions) {
    const ParameterisedDistribution *taker = nullptr;
    for (const ParameterisedDistribution &d : kParameterised)
      if (takes(d, option)) taker = &d;
    // Walks to the parameter without a limit, so each entry of kParameterOptions must belong to
    // some row of kParameterised; for one without a taker the pointer would be null.
    const Parameter *parameter = taker->parameters;
    while (parameter->option == nullptr || option != std::string(parameter->option)) ++parameter;
    std::string fallback = std::to_string(parameter->fallback);
    // to_string writes six decimals: "0.500000" is cut to "0.5", and "1.000000" to "1." and then
    // "1". The point stops the search, so "0.000000" ends as "0".
    fallback.erase(fallback.find_last_not_of('0') + 1);
    if (fallback.back() == '.') fallback.pop_back();
    // operator[] creates the entry, empty, and the option keeps a reference to it. That works
    // because a std::map does not move its elements when others are added. Creating them all here
    // is also what lets check_parameters use at().
    command->add_option(option, request->parameters[option],
                        std::string(what) + " of --distribution " + takers(option) + ", " +
                            parameter->domain + " (default " + fallback + ")")
        ->check(real_validator())
        ->type_name(parameter->whole ? "N" : "X");
  }
  for (const auto &[option, what] : kListOptions) {
    // Bound to a map entry in the same way as the parameters above.
    command->add_option(option, request->lists[option],
                        std::string(what) + " of --distribution " + takers(option) +
                            ": a comma-separated list")
        ->check(CLI::Validator(
            [](std::string &value) -> std::string {
              if (parse_list(value)) return {};
              return value + " is not a comma-separated list of finite numbers";
            },
            ""))
        ->type_name("X[,X...]");
  }
  command->add_option("--format", request->format,
                      "Output: raw (the values' bytes, little-endian), text (one decimal "
                      "value a line, shortest form that reads back exactly; a multinomial row "
                      "a line, its counts separated by spaces), npy (a NumPy array, of count "
                      "rows by k counts for multinomial; needs a finite count)")
      ->check(member_of(kFormats))
      ->type_name(choices(kFormats))
      ->default_str(request->format);
  command->add_option("--output", request->output, "Write to FILE instead of standard output")
      ->type_name("FILE");
  command->add_option("--variant", request->variant,
                      "Variant that computes the values (auto: the widest this processor "
                      "runs, or the one KESTREL_VARIANT names)")
      ->check(member_of(variant_name_list()))
      ->type_name(choices(variant_name_list()))
      ->default_str(request->variant);
  command->add_option("--skip", request->skip,
                      std::string("Start after this many values of the engine's stream: ") +
                          kCountForms)
      ->check(count_validator(false))
      ->type_name("N")
      ->default_str(request->skip);
  command->add_option("--leapfrog", request->leapfrog,
                      "Take the values K, K + S, K + 2S, ... (after --skip) of the stream: "
                      "substream K of S interleaved ones (rand0, rand, mcg31m1, mcg59)")
      ->check(leapfrog_validator())
      ->type_name("K/S");
  command->add_flag("--quiet", request->quiet,
                    "No progress line (shown on standard error when writing a file or when "
                    "standard error is a terminal)");
  // Runs when the subcommand has been parsed and merely stores the work; the caller runs the
  // action afterwards. action is captured by reference, so the caller's object must still exist
  // during parsing, while the stored action holds the request by itself.
  command->callback([request, &action] { action = [request] { return run_generate(*request); }; });
}

}  // namespace kcli
