// SPDX-License-Identifier: Apache-2.0
// The real-valued distributions' stream fills against <random> and
// Boost.Random (both with mt19937, one value per call), n = 10^6 values per
// fill, in interleaved rounds; prints the median nanoseconds per value of
// each and the ratios, and the fill's time per value over the normal fill's.
// Built and run by bench/real_distributions.sh (g++ -O3 -march=native).
#include <kestrel_stream.h>
#include <stdio.h>

#include <algorithm>
#include <boost/random/bernoulli_distribution.hpp>
#include <boost/random/beta_distribution.hpp>
#include <boost/random/binomial_distribution.hpp>
#include <boost/random/cauchy_distribution.hpp>
#include <boost/random/chi_squared_distribution.hpp>
#include <boost/random/discrete_distribution.hpp>
#include <boost/random/exponential_distribution.hpp>
#include <boost/random/extreme_value_distribution.hpp>
#include <boost/random/fisher_f_distribution.hpp>
#include <boost/random/gamma_distribution.hpp>
#include <boost/random/geometric_distribution.hpp>
#include <boost/random/laplace_distribution.hpp>
#include <boost/random/lognormal_distribution.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/negative_binomial_distribution.hpp>
#include <boost/random/poisson_distribution.hpp>
#include <boost/random/student_t_distribution.hpp>
#include <boost/random/weibull_distribution.hpp>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Times bulk fills against two libraries that make one value per call. Each distribution is a Row
// of up to three closures, which write into the same two result vectors and draw from one
// generator per library. The main loop runs every closure once per round and files its time under
// the row and library, and the table is then printed from the medians. The closures hold
// references and raw pointers into main's locals, so the vectors, engines and stream must stay in
// place until the last round is over.
constexpr size_t kValues = 1000000;
// An odd count gives the median a true middle sample: with 9 rounds it is the fifth smallest.
constexpr int kRounds = 9;

// Uses the steady clock, so an adjustment of the system time during a run cannot distort the
// difference. The call through std::function is paid once per fill of 10^6 values, not once per
// value.
double seconds(const std::function<void()> &run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds a closure that overwrites the whole of out, one call of the distribution per element. The
// distribution is copied into the closure, while engine and out are held by reference and must
// outlive it. T may differ from the distribution's result type: the bernoulli rows store bool
// results as 0 or 1 in int32_t.
template <class Distribution, class Engine, class T>
std::function<void()> one_at_a_time(Distribution distribution, Engine &engine,
                                    std::vector<T> &out) {
  // The lambda is mutable because a distribution's call operator may change its state, such as a
  // value kept for the next call. That state lives on in the closure from round to round.
  return [distribution, &engine, &out]() mutable {
    for (T &x : out) x = distribution(engine);
  };
}

// One line of the table. An empty function is skipped by the timing loop and printed as a dash, so
// a row can leave out a library without any other change.
struct Row {
  std::string name;
  std::function<void()> kestrel, standard, boost;  // empty where the library has none
};

// Takes its samples by value, so the sort does not reorder the caller's vector. The vector must
// not be empty, since element 0 would then be read; with an even count the upper of the two middle
// samples is returned.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // One stream serves every kestrel fill, so each fill continues from the state the previous one
  // left. The two peer engines below are shared among their rows in the same way and start from
  // the same seed.
  kestrel_stream stream = kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489, KESTREL_VARIANT_AUTO);
  std::mt19937 std_engine(5489);
  boost::random::mt19937 boost_engine(5489);
  std::vector<double> out(kValues);
  std::vector<int32_t> counts(kValues);
  // The fills capture these pointers by value, so resizing out or counts after this point would
  // leave them dangling.
  double *p = out.data();
  int32_t *c = counts.data();
  // Wraps a call in a closure without a result, which fits std::function<void()>. The call is
  // copied in, so the temporary lambda passed here may go away.
  auto fill = [&](auto call) { return [=] { call(); }; };
  // Weights 1 .. k for the weighted indices.
  std::vector<double> weights(1000);
  // The weights need not sum to 1: the first ten sum to 55 and all thousand to 500500.
  for (size_t i = 0; i < weights.size(); ++i) weights[i] = double(i + 1);
  // Both names point to the start of the same array; the count passed with the pointer decides how
  // many weights a row uses.
  const double *w10 = weights.data(), *w1000 = weights.data();
  // The normal row must stay first, because its kestrel time is the divisor of the table's last
  // column. Within a row the order is kestrel, <random>, Boost, and {} marks a library that is not
  // timed. Parameters must agree across the three, or the ratios would compare different
  // distributions. Rows of doubles write to out and rows of counts to counts.
  std::vector<Row> rows = {
      {"normal", fill([=] { kestrel_stream_fill_normal_double(stream, 0, 1, kValues, p); }),
       one_at_a_time(std::normal_distribution<double>(0, 1), std_engine, out), {}},
      {"exponential", fill([=] { kestrel_stream_fill_exponential_double(stream, 1, kValues, p); }),
       one_at_a_time(std::exponential_distribution<double>(1), std_engine, out),
       one_at_a_time(boost::random::exponential_distribution<double>(1), boost_engine, out)},
      {"lognormal", fill([=] { kestrel_stream_fill_lognormal_double(stream, 0, 1, kValues, p); }),
       one_at_a_time(std::lognormal_distribution<double>(0, 1), std_engine, out),
       one_at_a_time(boost::random::lognormal_distribution<double>(0, 1), boost_engine, out)},
      {"cauchy", fill([=] { kestrel_stream_fill_cauchy_double(stream, 0, 1, kValues, p); }),
       one_at_a_time(std::cauchy_distribution<double>(0, 1), std_engine, out),
       one_at_a_time(boost::random::cauchy_distribution<double>(0, 1), boost_engine, out)},
      {"laplace", fill([=] { kestrel_stream_fill_laplace_double(stream, 0, 1, kValues, p); }), {},
       one_at_a_time(boost::random::laplace_distribution<double>(0, 1), boost_engine, out)},
      {"logistic", fill([=] { kestrel_stream_fill_logistic_double(stream, 0, 1, kValues, p); }),
       {}, {}},
      {"gumbel", fill([=] { kestrel_stream_fill_gumbel_double(stream, 0, 1, kValues, p); }),
       one_at_a_time(std::extreme_value_distribution<double>(0, 1), std_engine, out),
       one_at_a_time(boost::random::extreme_value_distribution<double>(0, 1), boost_engine, out)},
      {"weibull", fill([=] { kestrel_stream_fill_weibull_double(stream, 1.5, 1, kValues, p); }),
       one_at_a_time(std::weibull_distribution<double>(1.5, 1), std_engine, out),
       one_at_a_time(boost::random::weibull_distribution<double>(1.5, 1), boost_engine, out)},
      {"rayleigh", fill([=] { kestrel_stream_fill_rayleigh_double(stream, 1, kValues, p); }), {},
       {}},
      {"pareto", fill([=] { kestrel_stream_fill_pareto_double(stream, 3, 1, kValues, p); }), {},
       {}},
      {"gamma(0.7)", fill([=] { kestrel_stream_fill_gamma_double(stream, 0.7, 1, kValues, p); }),
       one_at_a_time(std::gamma_distribution<double>(0.7, 1), std_engine, out),
       one_at_a_time(boost::random::gamma_distribution<double>(0.7, 1), boost_engine, out)},
      {"gamma(3.5)", fill([=] { kestrel_stream_fill_gamma_double(stream, 3.5, 1, kValues, p); }),
       one_at_a_time(std::gamma_distribution<double>(3.5, 1), std_engine, out),
       one_at_a_time(boost::random::gamma_distribution<double>(3.5, 1), boost_engine, out)},
      {"chi_square(3)", fill([=] { kestrel_stream_fill_chi_square_double(stream, 3, kValues, p); }),
       one_at_a_time(std::chi_squared_distribution<double>(3), std_engine, out),
       one_at_a_time(boost::random::chi_squared_distribution<double>(3), boost_engine, out)},
      {"student_t(5)", fill([=] { kestrel_stream_fill_student_t_double(stream, 5, kValues, p); }),
       one_at_a_time(std::student_t_distribution<double>(5), std_engine, out),
       one_at_a_time(boost::random::student_t_distribution<double>(5), boost_engine, out)},
      {"beta(0.5, 0.5)", fill([=] { kestrel_stream_fill_beta_double(stream, 0.5, 0.5, kValues, p); }),
       {}, one_at_a_time(boost::random::beta_distribution<double>(0.5, 0.5), boost_engine, out)},
      {"beta(2, 3)", fill([=] { kestrel_stream_fill_beta_double(stream, 2, 3, kValues, p); }), {},
       one_at_a_time(boost::random::beta_distribution<double>(2, 3), boost_engine, out)},
      {"fisher_f(5, 10)", fill([=] { kestrel_stream_fill_fisher_f_double(stream, 5, 10, kValues, p); }),
       one_at_a_time(std::fisher_f_distribution<double>(5, 10), std_engine, out),
       one_at_a_time(boost::random::fisher_f_distribution<double>(5, 10), boost_engine, out)},
      {"poisson(3.5)", fill([=] { kestrel_stream_fill_poisson_int32(stream, 3.5, kValues, c); }),
       one_at_a_time(std::poisson_distribution<int32_t>(3.5), std_engine, counts),
       one_at_a_time(boost::random::poisson_distribution<int32_t>(3.5), boost_engine, counts)},
      {"poisson(100)", fill([=] { kestrel_stream_fill_poisson_int32(stream, 100, kValues, c); }),
       one_at_a_time(std::poisson_distribution<int32_t>(100), std_engine, counts),
       one_at_a_time(boost::random::poisson_distribution<int32_t>(100), boost_engine, counts)},
      {"binomial(20, .3)", fill([=] { kestrel_stream_fill_binomial_int32(stream, 20, 0.3, kValues, c); }),
       one_at_a_time(std::binomial_distribution<int32_t>(20, 0.3), std_engine, counts),
       one_at_a_time(boost::random::binomial_distribution<int32_t>(20, 0.3), boost_engine, counts)},
      {"binomial(1000, .5)",
       fill([=] { kestrel_stream_fill_binomial_int32(stream, 1000, 0.5, kValues, c); }),
       one_at_a_time(std::binomial_distribution<int32_t>(1000, 0.5), std_engine, counts),
       one_at_a_time(boost::random::binomial_distribution<int32_t>(1000, 0.5), boost_engine, counts)},
      // Counts of one uniform value each.
      {"bernoulli(.3)", fill([=] { kestrel_stream_fill_bernoulli_int32(stream, 0.3, kValues, c); }),
       one_at_a_time(std::bernoulli_distribution(0.3), std_engine, counts),
       one_at_a_time(boost::random::bernoulli_distribution<double>(0.3), boost_engine, counts)},
      {"geometric(.3)", fill([=] { kestrel_stream_fill_geometric_int32(stream, 0.3, kValues, c); }),
       one_at_a_time(std::geometric_distribution<int32_t>(0.3), std_engine, counts),
       one_at_a_time(boost::random::geometric_distribution<int32_t>(0.3), boost_engine, counts)},
      {"geometric(.01)", fill([=] { kestrel_stream_fill_geometric_int32(stream, 0.01, kValues, c); }),
       one_at_a_time(std::geometric_distribution<int32_t>(0.01), std_engine, counts),
       one_at_a_time(boost::random::geometric_distribution<int32_t>(0.01), boost_engine, counts)},
      // Gamma-Poisson mixtures; hypergeometric by inversion and by HRUA (no
      // peer in <random> or Boost).
      {"neg_binomial(5, .3)",
       fill([=] { kestrel_stream_fill_negative_binomial_int32(stream, 5, 0.3, kValues, c); }),
       one_at_a_time(std::negative_binomial_distribution<int32_t>(5, 0.3), std_engine, counts),
       one_at_a_time(boost::random::negative_binomial_distribution<int32_t>(5, 0.3), boost_engine,
                     counts)},
      {"neg_binomial(1, .9)",
       fill([=] { kestrel_stream_fill_negative_binomial_int32(stream, 1, 0.9, kValues, c); }),
       one_at_a_time(std::negative_binomial_distribution<int32_t>(1, 0.9), std_engine, counts),
       one_at_a_time(boost::random::negative_binomial_distribution<int32_t>(1, 0.9), boost_engine,
                     counts)},
      {"hypergeom(10,20,5)",
       fill([=] { kestrel_stream_fill_hypergeometric_int32(stream, 10, 20, 5, kValues, c); }), {},
       {}},
      {"hypergeom(100,200,50)",
       fill([=] { kestrel_stream_fill_hypergeometric_int32(stream, 100, 200, 50, kValues, c); }),
       {}, {}},
      {"discrete(10)", fill([=] { kestrel_stream_fill_discrete_int32(stream, 10, w10, kValues, c); }),
       one_at_a_time(std::discrete_distribution<int32_t>(w10, w10 + 10), std_engine, counts),
       one_at_a_time(boost::random::discrete_distribution<int32_t>(w10, w10 + 10), boost_engine,
                     counts)},
      {"discrete(1000)",
       fill([=] { kestrel_stream_fill_discrete_int32(stream, 1000, w1000, kValues, c); }),
       one_at_a_time(std::discrete_distribution<int32_t>(w1000, w1000 + 1000), std_engine, counts),
       one_at_a_time(boost::random::discrete_distribution<int32_t>(w1000, w1000 + 1000),
                     boost_engine, counts)},
  };
  // A flat table of samples: library k of row r is at 3 * r + k, so the Boost times of the third
  // row (r = 2) are at index 8.
  std::vector<std::vector<double>> times(rows.size() * 3);
  // The rounds are the outer loop, so a slow spell of the machine falls on neighbouring rows of
  // one round instead of on all samples of one row.
  for (int round = 0; round < kRounds; ++round) {
    for (size_t r = 0; r < rows.size(); ++r) {
      // Pointers, not copies: copying a closure would copy its distribution, tables included, and
      // would lose the state it carries between rounds.
      const std::function<void()> *runs[3] = {&rows[r].kestrel, &rows[r].standard, &rows[r].boost};
      // An empty function tests false, and its list of samples then stays empty, which the
      // printing below relies on. The result is in nanoseconds per value: a fill that takes 0.002
      // s gives 0.002 / 10^6 * 10^9 = 2.
      for (int k = 0; k < 3; ++k)
        if (*runs[k]) times[3 * r + k].push_back(seconds(*runs[k]) / kValues * 1e9);
    }
  }
  // The stream was created with the automatic variant, so the variant is asked of the stream
  // itself to name what was measured.
  printf("variant %s, n = %zu values (double; int32 for the counts), median of %d interleaved rounds, ns per value\n",
         kestrel_variant_name(kestrel_stream_variant(stream)), kValues, kRounds);
  printf("%-18s %9s %9s %9s %10s %10s %10s\n", "distribution", "kestrel", "<random>", "Boost",
         "x<random>", "xBoost", "/normal");
  // Index 0 is row 0, library 0: the kestrel time of the normal row, which therefore shows 1.00 in
  // the last column.
  const double normal = median(times[0]);
  for (size_t r = 0; r < rows.size(); ++r) {
    // This median is taken without a check for samples, so each row must have a kestrel function.
    const double k = median(times[3 * r]);
    // Formats one peer's entry, as a time or as a ratio to the kestrel time. With t = 6 and k =
    // 1.5 it gives "6.00" or "4.0"; a ratio above 1 means that the peer takes longer.
    auto cell = [&](int which, bool ratio) {
      if (times[3 * r + which].empty()) return std::string("-");
      const double t = median(times[3 * r + which]);
      char text[32];
      snprintf(text, sizeof text, ratio ? "%.1f" : "%.2f", ratio ? t / k : t);
      return std::string(text);
    };
    // The strings returned by cell are temporaries that live until the end of this statement, so
    // their c_str pointers remain valid throughout the printf.
    printf("%-18s %9.2f %9s %9s %10s %10s %10.2f\n", rows[r].name.c_str(), k, cell(1, false).c_str(),
           cell(2, false).c_str(), cell(1, true).c_str(), cell(2, true).c_str(), k / normal);
  }
  // The closures in rows still hold this handle, so none of them may run from here on.
  kestrel_stream_delete(stream);
  return 0;
}
