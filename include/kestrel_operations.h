/* SPDX-License-Identifier: Apache-2.0 */
/*
 * The 134 operations of the kestrel vector interface, listed once.
 *
 * Every variant (sse2, archavx2, archavx512) exports each of them as
 * __regcall3__kestrel_<variant>_<operation>.  This list is expanded into the
 * declarations of kestrel.h and into the library's dispatch entries.
 *
 *   KESTREL_OP(result, name, parameters)
 *       an operation with a scalar or handle result;
 *   KESTREL_ENGINE_BLOCK(element, count, name)
 *       a block of `count` raw values drawn from an engine: (engine) -> block;
 *   KESTREL_DISTRIBUTION_BLOCK(element, count, name)
 *       a block of `count` values through a distribution:
 *       (engine, distribution) -> block;
 *   KESTREL_SINGLE_VALUE(result, element, name, parameters)
 *       an unnumbered generate_<element>: one value as a scalar.
 *   KESTREL_SAME_AS_BLOCK1(result, element, name, parameters)
 *       generate_float and generate_double: the block of 1 exported under a
 *       second name (a float or double and a block of one share a register).
 */
#ifndef KESTREL_OPERATIONS_H
#define KESTREL_OPERATIONS_H

/* The list: each entry one operation, in one of the five forms above. */
#define KESTREL_OPERATIONS(KESTREL_OP, KESTREL_ENGINE_BLOCK,                   \
                           KESTREL_DISTRIBUTION_BLOCK, KESTREL_SINGLE_VALUE,   \
                           KESTREL_SAME_AS_BLOCK1)                             \
  KESTREL_OP(int32_t, set_status, (int32_t status))                            \
  KESTREL_OP(int32_t, get_status, (void))                                      \
  KESTREL_OP(kestrel_engine, new_rand0_engine, (uint32_t seed))                \
  KESTREL_OP(kestrel_engine, new_rand_engine, (uint32_t seed))                 \
  KESTREL_OP(kestrel_engine, new_mcg31m1_engine, (uint32_t seed))              \
  KESTREL_OP(kestrel_engine, new_mcg59_engine, (uint64_t seed))                \
  KESTREL_OP(kestrel_engine, new_mt19937_engine, (uint32_t seed))              \
  KESTREL_OP(kestrel_engine, new_philox4x32_10_engine, (uint64_t seed))          \
  KESTREL_OP(kestrel_engine, new_rand0_engine_ex,                              \
             (int32_t count, const uint32_t *seeds))                           \
  KESTREL_OP(kestrel_engine, new_rand_engine_ex,                               \
             (int32_t count, const uint32_t *seeds))                           \
  KESTREL_OP(kestrel_engine, new_mcg31m1_engine_ex,                            \
             (int32_t count, const uint32_t *seeds))                           \
  KESTREL_OP(kestrel_engine, new_mcg59_engine_ex,                              \
             (int32_t count, const uint64_t *seeds))                           \
  KESTREL_OP(kestrel_engine, new_mt19937_engine_ex,                            \
             (int32_t count, const uint32_t *seeds))                           \
  KESTREL_OP(kestrel_engine, new_philox4x32_10_engine_ex,                      \
             (int32_t count, const uint64_t *seeds))                           \
  KESTREL_OP(kestrel_engine, copy_engine, (kestrel_engine engine))             \
  KESTREL_OP(kestrel_engine, delete_engine, (kestrel_engine engine))           \
  KESTREL_OP(kestrel_engine, skipahead_engine,                                 \
             (kestrel_engine engine, int64_t count))                           \
  KESTREL_OP(kestrel_engine, leapfrog_engine,                                  \
             (kestrel_engine engine, int32_t offset, int32_t stride))          \
  KESTREL_SINGLE_VALUE(uint32_t, uint, generate_uint, (kestrel_engine engine)) \
  KESTREL_ENGINE_BLOCK(uint, 1, generate1_uint)                                \
  KESTREL_ENGINE_BLOCK(uint, 2, generate2_uint)                                \
  KESTREL_ENGINE_BLOCK(uint, 4, generate4_uint)                                \
  KESTREL_ENGINE_BLOCK(uint, 8, generate8_uint)                                \
  KESTREL_ENGINE_BLOCK(uint, 16, generate16_uint)                              \
  KESTREL_ENGINE_BLOCK(uint, 32, generate32_uint)                              \
  KESTREL_SINGLE_VALUE(uint64_t, ulong, generate_ulong,                        \
                       (kestrel_engine engine))                                \
  KESTREL_ENGINE_BLOCK(ulong, 1, generate1_ulong)                              \
  KESTREL_ENGINE_BLOCK(ulong, 2, generate2_ulong)                              \
  KESTREL_ENGINE_BLOCK(ulong, 4, generate4_ulong)                              \
  KESTREL_ENGINE_BLOCK(ulong, 8, generate8_ulong)                              \
  KESTREL_ENGINE_BLOCK(ulong, 16, generate16_ulong)                            \
  KESTREL_ENGINE_BLOCK(ulong, 32, generate32_ulong)                            \
  KESTREL_OP(kestrel_distribution, new_uniform_distribution_int,               \
             (int32_t a, int32_t b))                                           \
  KESTREL_OP(kestrel_distribution, new_uniform_distribution_float,             \
             (float a, float b))                                               \
  KESTREL_OP(kestrel_distribution, new_uniform_distribution_double,            \
             (double a, double b))                                             \
  KESTREL_OP(kestrel_distribution, update_uniform_distribution_int,            \
             (kestrel_distribution distribution, int32_t a, int32_t b))        \
  KESTREL_OP(kestrel_distribution, update_uniform_distribution_float,          \
             (kestrel_distribution distribution, float a, float b))            \
  KESTREL_OP(kestrel_distribution, update_uniform_distribution_double,         \
             (kestrel_distribution distribution, double a, double b))          \
  KESTREL_OP(kestrel_distribution, new_normal_distribution_float,              \
             (float mean, float deviation))                                    \
  KESTREL_OP(kestrel_distribution, new_normal_distribution_double,             \
             (double mean, double deviation))                                  \
  KESTREL_OP(kestrel_distribution, update_normal_distribution_float,           \
             (kestrel_distribution distribution, float mean, float deviation)) \
  KESTREL_OP(kestrel_distribution, update_normal_distribution_double,          \
             (kestrel_distribution distribution, double mean,                  \
              double deviation))                                               \
  KESTREL_OP(kestrel_distribution, new_open_uniform_distribution_float, (void))\
  KESTREL_OP(kestrel_distribution, new_open_uniform_distribution_double,       \
             (void))                                                          \
  KESTREL_OP(kestrel_distribution, new_exponential_distribution_float,         \
             (float scale))                                                   \
  KESTREL_OP(kestrel_distribution, new_exponential_distribution_double,        \
             (double scale))                                                  \
  KESTREL_OP(kestrel_distribution, update_exponential_distribution_float,      \
             (kestrel_distribution distribution, float scale))                \
  KESTREL_OP(kestrel_distribution, update_exponential_distribution_double,     \
             (kestrel_distribution distribution, double scale))               \
  KESTREL_OP(kestrel_distribution, new_rayleigh_distribution_float,            \
             (float scale))                                                   \
  KESTREL_OP(kestrel_distribution, new_rayleigh_distribution_double,           \
             (double scale))                                                  \
  KESTREL_OP(kestrel_distribution, update_rayleigh_distribution_float,         \
             (kestrel_distribution distribution, float scale))                \
  KESTREL_OP(kestrel_distribution, update_rayleigh_distribution_double,        \
             (kestrel_distribution distribution, double scale))               \
  KESTREL_OP(kestrel_distribution, new_laplace_distribution_float,             \
             (float location, float scale))                                   \
  KESTREL_OP(kestrel_distribution, new_laplace_distribution_double,            \
             (double location, double scale))                                 \
  KESTREL_OP(kestrel_distribution, update_laplace_distribution_float,          \
             (kestrel_distribution distribution, float location, float scale))\
  KESTREL_OP(kestrel_distribution, update_laplace_distribution_double,         \
             (kestrel_distribution distribution, double location,             \
              double scale))                                                   \
  KESTREL_OP(kestrel_distribution, new_logistic_distribution_float,            \
             (float location, float scale))                                   \
  KESTREL_OP(kestrel_distribution, new_logistic_distribution_double,           \
             (double location, double scale))                                 \
  KESTREL_OP(kestrel_distribution, update_logistic_distribution_float,         \
             (kestrel_distribution distribution, float location, float scale))\
  KESTREL_OP(kestrel_distribution, update_logistic_distribution_double,        \
             (kestrel_distribution distribution, double location,             \
              double scale))                                                   \
  KESTREL_OP(kestrel_distribution, new_gumbel_distribution_float,              \
             (float location, float scale))                                   \
  KESTREL_OP(kestrel_distribution, new_gumbel_distribution_double,             \
             (double location, double scale))                                 \
  KESTREL_OP(kestrel_distribution, update_gumbel_distribution_float,           \
             (kestrel_distribution distribution, float location, float scale))\
  KESTREL_OP(kestrel_distribution, update_gumbel_distribution_double,          \
             (kestrel_distribution distribution, double location,             \
              double scale))                                                   \
  KESTREL_OP(kestrel_distribution, new_cauchy_distribution_float,              \
             (float location, float scale))                                   \
  KESTREL_OP(kestrel_distribution, new_cauchy_distribution_double,             \
             (double location, double scale))                                 \
  KESTREL_OP(kestrel_distribution, update_cauchy_distribution_float,           \
             (kestrel_distribution distribution, float location, float scale))\
  KESTREL_OP(kestrel_distribution, update_cauchy_distribution_double,          \
             (kestrel_distribution distribution, double location,             \
              double scale))                                                   \
  KESTREL_OP(kestrel_distribution, new_lognormal_distribution_float,           \
             (float mean, float sigma))                                       \
  KESTREL_OP(kestrel_distribution, new_lognormal_distribution_double,          \
             (double mean, double sigma))                                     \
  KESTREL_OP(kestrel_distribution, update_lognormal_distribution_float,        \
             (kestrel_distribution distribution, float mean, float sigma))    \
  KESTREL_OP(kestrel_distribution, update_lognormal_distribution_double,       \
             (kestrel_distribution distribution, double mean, double sigma))  \
  KESTREL_OP(kestrel_distribution, new_weibull_distribution_float,             \
             (float shape, float scale))                                      \
  KESTREL_OP(kestrel_distribution, new_weibull_distribution_double,            \
             (double shape, double scale))                                    \
  KESTREL_OP(kestrel_distribution, update_weibull_distribution_float,          \
             (kestrel_distribution distribution, float shape, float scale))   \
  KESTREL_OP(kestrel_distribution, update_weibull_distribution_double,         \
             (kestrel_distribution distribution, double shape, double scale)) \
  KESTREL_OP(kestrel_distribution, new_pareto_distribution_float,              \
             (float shape, float scale))                                      \
  KESTREL_OP(kestrel_distribution, new_pareto_distribution_double,             \
             (double shape, double scale))                                    \
  KESTREL_OP(kestrel_distribution, update_pareto_distribution_float,           \
             (kestrel_distribution distribution, float shape, float scale))   \
  KESTREL_OP(kestrel_distribution, update_pareto_distribution_double,          \
             (kestrel_distribution distribution, double shape, double scale)) \
  KESTREL_OP(kestrel_distribution, new_gamma_distribution_float,               \
             (float shape, float scale))                                      \
  KESTREL_OP(kestrel_distribution, new_gamma_distribution_double,              \
             (double shape, double scale))                                    \
  KESTREL_OP(kestrel_distribution, update_gamma_distribution_float,            \
             (kestrel_distribution distribution, float shape, float scale))   \
  KESTREL_OP(kestrel_distribution, update_gamma_distribution_double,           \
             (kestrel_distribution distribution, double shape,                \
              double scale))                                                  \
  KESTREL_OP(kestrel_distribution, new_chi_square_distribution_float,          \
             (float degrees))                                                  \
  KESTREL_OP(kestrel_distribution, new_chi_square_distribution_double,         \
             (double degrees))                                                 \
  KESTREL_OP(kestrel_distribution, update_chi_square_distribution_float,       \
             (kestrel_distribution distribution, float degrees))               \
  KESTREL_OP(kestrel_distribution, update_chi_square_distribution_double,      \
             (kestrel_distribution distribution, double degrees))              \
  KESTREL_OP(kestrel_distribution, new_student_t_distribution_float,           \
             (float degrees))                                                  \
  KESTREL_OP(kestrel_distribution, new_student_t_distribution_double,          \
             (double degrees))                                                 \
  KESTREL_OP(kestrel_distribution, update_student_t_distribution_float,        \
             (kestrel_distribution distribution, float degrees))               \
  KESTREL_OP(kestrel_distribution, update_student_t_distribution_double,       \
             (kestrel_distribution distribution, double degrees))              \
  KESTREL_OP(kestrel_distribution, new_beta_distribution_float,                \
             (float a, float b))                                               \
  KESTREL_OP(kestrel_distribution, new_beta_distribution_double,               \
             (double a, double b))                                             \
  KESTREL_OP(kestrel_distribution, update_beta_distribution_float,             \
             (kestrel_distribution distribution, float a, float b))            \
  KESTREL_OP(kestrel_distribution, update_beta_distribution_double,            \
             (kestrel_distribution distribution, double a, double b))          \
  KESTREL_OP(kestrel_distribution, new_fisher_f_distribution_float,            \
             (float d1, float d2))                                             \
  KESTREL_OP(kestrel_distribution, new_fisher_f_distribution_double,           \
             (double d1, double d2))                                           \
  KESTREL_OP(kestrel_distribution, update_fisher_f_distribution_float,         \
             (kestrel_distribution distribution, float d1, float d2))          \
  KESTREL_OP(kestrel_distribution, update_fisher_f_distribution_double,        \
             (kestrel_distribution distribution, double d1, double d2))        \
  KESTREL_OP(kestrel_distribution, new_poisson_distribution_int,               \
             (double lambda))                                                 \
  KESTREL_OP(kestrel_distribution, update_poisson_distribution_int,            \
             (kestrel_distribution distribution, double lambda))              \
  KESTREL_OP(kestrel_distribution, new_binomial_distribution_int,              \
             (int32_t n, double p))                                           \
  KESTREL_OP(kestrel_distribution, update_binomial_distribution_int,           \
             (kestrel_distribution distribution, int32_t n, double p))        \
  KESTREL_OP(kestrel_distribution, new_bernoulli_distribution_int,             \
             (double p))                                                      \
  KESTREL_OP(kestrel_distribution, update_bernoulli_distribution_int,          \
             (kestrel_distribution distribution, double p))                   \
  KESTREL_OP(kestrel_distribution, new_geometric_distribution_int,             \
             (double p))                                                      \
  KESTREL_OP(kestrel_distribution, update_geometric_distribution_int,          \
             (kestrel_distribution distribution, double p))                   \
  KESTREL_OP(kestrel_distribution, new_negative_binomial_distribution_int,     \
             (double k, double p))                                            \
  KESTREL_OP(kestrel_distribution, update_negative_binomial_distribution_int,  \
             (kestrel_distribution distribution, double k, double p))         \
  KESTREL_OP(kestrel_distribution, new_hypergeometric_distribution_int,        \
             (int32_t good, int32_t bad, int32_t sample))                     \
  KESTREL_OP(kestrel_distribution, update_hypergeometric_distribution_int,     \
             (kestrel_distribution distribution, int32_t good, int32_t bad,   \
              int32_t sample))                                                \
  KESTREL_OP(kestrel_distribution, delete_distribution,                        \
             (kestrel_distribution distribution))                              \
  KESTREL_SINGLE_VALUE(int32_t, int, generate_int,                             \
                       (kestrel_engine engine,                                 \
                        kestrel_distribution distribution))                    \
  KESTREL_DISTRIBUTION_BLOCK(int, 1, generate1_int)                            \
  KESTREL_DISTRIBUTION_BLOCK(int, 2, generate2_int)                            \
  KESTREL_DISTRIBUTION_BLOCK(int, 4, generate4_int)                            \
  KESTREL_DISTRIBUTION_BLOCK(int, 8, generate8_int)                            \
  KESTREL_DISTRIBUTION_BLOCK(int, 16, generate16_int)                          \
  KESTREL_DISTRIBUTION_BLOCK(int, 32, generate32_int)                          \
  KESTREL_SAME_AS_BLOCK1(float, float, generate_float,                         \
                         (kestrel_engine engine,                               \
                          kestrel_distribution distribution))                  \
  KESTREL_DISTRIBUTION_BLOCK(float, 1, generate1_float)                        \
  KESTREL_DISTRIBUTION_BLOCK(float, 2, generate2_float)                        \
  KESTREL_DISTRIBUTION_BLOCK(float, 4, generate4_float)                        \
  KESTREL_DISTRIBUTION_BLOCK(float, 8, generate8_float)                        \
  KESTREL_DISTRIBUTION_BLOCK(float, 16, generate16_float)                      \
  KESTREL_DISTRIBUTION_BLOCK(float, 32, generate32_float)                      \
  KESTREL_SAME_AS_BLOCK1(double, double, generate_double,                      \
                         (kestrel_engine engine,                               \
                          kestrel_distribution distribution))                  \
  KESTREL_DISTRIBUTION_BLOCK(double, 1, generate1_double)                      \
  KESTREL_DISTRIBUTION_BLOCK(double, 2, generate2_double)                      \
  KESTREL_DISTRIBUTION_BLOCK(double, 4, generate4_double)                      \
  KESTREL_DISTRIBUTION_BLOCK(double, 8, generate8_double)                      \
  KESTREL_DISTRIBUTION_BLOCK(double, 16, generate16_double)                    \
  KESTREL_DISTRIBUTION_BLOCK(double, 32, generate32_double)

#endif /* KESTREL_OPERATIONS_H */
