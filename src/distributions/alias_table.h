/* SPDX-License-Identifier: Apache-2.0 */
// Walker's alias table of k outcomes with weights w[0 .. k-1], built by
// Vose's method (compiled once: alias_table.cpp): column j keeps its own
// outcome j for the share threshold[j] of it and gives alias[j] the rest,
// so that outcome i takes (threshold[i] + the shares of the columns aliased
// to i) / k = w[i] / sum w, up to the rounding of the thresholds (each
// within a few ulp).  distributions/discrete.h draws from it.
#ifndef KESTREL_DISTRIBUTIONS_ALIAS_TABLE_H
#define KESTREL_DISTRIBUTIONS_ALIAS_TABLE_H

#include <stddef.h>
#include <stdint.h>

namespace kestrel {

// Whether k >= 1 weights, each finite and >= 0, not all 0, make a table.
bool alias_weights_usable(size_t k, const double *weights);
// The table of usable weights into threshold[k] and alias[k], work[k] the
// construction's lists.  An outcome of weight 0 is never drawn.
void build_alias_table(size_t k, const double *weights, double *threshold, int32_t *alias,
                       int32_t *work);

}  // namespace kestrel

#endif
