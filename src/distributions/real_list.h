/* SPDX-License-Identifier: Apache-2.0 */
// The real-valued distributions beyond uniform and normal, listed once for
// the vector interface's kinds and the stream layer's fills: those made by
// one transformation of uniform (0, 1) values (or, for lognormal, of normal
// ones), and those sampled by rejection.
//   X(Name, name, arity, check, first, second)
// arity: parameters of the constructors (0, 1 or 2), named first and second;
// check: the stream layer's test of them (location_scale: first finite,
// second finite and > 0; shape_scale, shapes and scale: those > 0 and
// finite).
// A plain list of names: it includes nothing, so every layer may use it.
#ifndef KESTREL_DISTRIBUTIONS_REAL_LIST_H
#define KESTREL_DISTRIBUTIONS_REAL_LIST_H

#define KESTREL_TRANSFORMED_DISTRIBUTIONS(X)                  \
  X(OpenUniform, open_uniform, 0, nothing, unused, unused)    \
  X(Exponential, exponential, 1, scale, scale, unused)        \
  X(Rayleigh, rayleigh, 1, scale, scale, unused)              \
  X(Laplace, laplace, 2, location_scale, location, scale)     \
  X(Logistic, logistic, 2, location_scale, location, scale)   \
  X(Gumbel, gumbel, 2, location_scale, location, scale)       \
  X(Cauchy, cauchy, 2, location_scale, location, scale)       \
  X(Lognormal, lognormal, 2, location_scale, mean, sigma)     \
  X(Weibull, weibull, 2, shape_scale, shape, scale)           \
  X(Pareto, pareto, 2, shape_scale, shape, scale)

#define KESTREL_REJECTION_DISTRIBUTIONS(X)             \
  X(Gamma, gamma, 2, shape_scale, shape, scale)        \
  X(ChiSquare, chi_square, 1, scale, degrees, unused)  \
  X(StudentT, student_t, 1, scale, degrees, unused)    \
  X(Beta, beta, 2, shapes, a, b)                       \
  X(FisherF, fisher_f, 2, shapes, d1, d2)

#define KESTREL_REAL_DISTRIBUTIONS(X) \
  KESTREL_TRANSFORMED_DISTRIBUTIONS(X) KESTREL_REJECTION_DISTRIBUTIONS(X)

#endif
