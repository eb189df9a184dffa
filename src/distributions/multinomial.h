/* SPDX-License-Identifier: Apache-2.0 */
// Multinomial rows by conditional binomials: in a row of `trials` trials,
// category j's count is a binomial of the trials the categories before it
// left, of probability p[j] / (1 - p[0] - ... - p[j - 1]) (1 where p[j] is
// not below that rest), and the last category takes the trials left.  Each
// count comes from the binomial kind's own record and block of one value,
// so a row's counts are the binomial fill's values for those parameters.
// Counts that are certain draw nothing: those of probability 0 or 1 and
// every count after the trials run out.  The raw values a row takes follow
// from its counts alone, so rows do not depend on how a request is split.
#ifndef KESTREL_DISTRIBUTIONS_MULTINOMIAL_H
#define KESTREL_DISTRIBUTIONS_MULTINOMIAL_H

#include "distributions/binomial.h"
#include "frame/status.h"

namespace kestrel {
namespace KESTREL_VARIANT {

// rows rows of k counts each into out.  A binomial that gives up (a
// degenerate stream, distributions/rejection.h) ends the fill after its
// row, its status reported.
template <const EngineMethods *Row>
__attribute__((always_inline)) inline void multinomial_rows(kestrel_engine engine, int32_t trials,
                                                            size_t k, const double *p,
                                                            size_t rows, int32_t *out) {
  DistributionRecord binomial;
  __builtin_memset(&binomial, 0, sizeof binomial);
  binomial.kind = kBinomial;
  const kestrel_distribution record = reinterpret_cast<kestrel_distribution>(&binomial);
  const bool watch = thread_status != STATUS_UNSUPPORTED;
  for (size_t row = 0; row < rows; ++row, out += k) {
    int32_t left = trials;
    double rest = 1;
    size_t j = 0;
    for (; j + 1 < k && left > 0; ++j) {
      int32_t count = left;
      if (p[j] == 0) {
        count = 0;
      } else if (p[j] < rest) {
        const double share = p[j] / rest;
        if (share < 1) {
          KESTREL_EXPORT(update_binomial_distribution_int)(record, left, share);
          const Block<Element::int_, 1> drawn = binomial_block<1, Row>(engine, record);
          __builtin_memcpy(&count, &drawn, sizeof count);
        }
      }
      out[j] = count;
      left -= count;
      rest -= p[j];
    }
    for (; j + 1 < k; ++j) out[j] = 0;
    out[k - 1] = left;
    if (watch && thread_status == STATUS_UNSUPPORTED) return;
  }
}

}  // namespace KESTREL_VARIANT
}  // namespace kestrel

#endif
