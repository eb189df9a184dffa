/* SPDX-License-Identifier: Apache-2.0 */
/*
 * kestrel_stream.h: the standard-ABI interface of kestrel.
 *
 * A stream owns one engine of one variant and fills arrays of any length
 * with its raw values or with uniform or normal values.  Every function uses
 * the platform's ordinary C calling convention and no vector type, so any C
 * or C++ compiler (gcc, g++, clang), and any foreign-function interface, can
 * call it.  The values are those of the variant's block functions of
 * kestrel.h for the same engine state, however a request is split.
 *
 * Variants: KESTREL_VARIANT_AUTO picks the widest variant that this processor
 * and its operating system run (archavx512, archavx2, then sse2), unless the
 * environment variable KESTREL_VARIANT names one (sse2, archavx2,
 * archavx512), which is then required.  An explicit variant that this
 * processor cannot run is refused (STATUS_UNSUPPORTED), never run.
 *
 * Errors: every function that can fail returns a status code (STATUS_OK on
 * success), or a null handle for the constructors, and leaves the code in
 * this thread's stream status word (kestrel_stream_get_status) and, where
 * the stream's variant is known, in that variant's status word of
 * kestrel.h.  A failing call writes nothing to its output and leaves the
 * stream where it was.  Successful calls never write either word.  The codes
 * are named KESTREL_STATUS_* (kestrel_codes.h) and, unless
 * KESTREL_NO_SHORT_STATUS_NAMES is defined before this header, STATUS_*.
 *
 * Threads: a stream is used by one thread at a time; different streams may
 * be used by different threads at once.
 */
#ifndef KESTREL_STREAM_H
#define KESTREL_STREAM_H

#include <stddef.h>
#include <stdint.h>

#include "kestrel_codes.h"

#if defined(_WIN32) && defined(KESTREL_BUILDING_LIBRARY)
#define KESTREL_STREAM_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(KESTREL_STATIC)
#define KESTREL_STREAM_API __declspec(dllimport)
#elif defined(KESTREL_BUILDING_LIBRARY) && defined(__GNUC__)
#define KESTREL_STREAM_API __attribute__((visibility("default")))
#else
#define KESTREL_STREAM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A stream's handle; the record behind it belongs to the library. */
typedef struct kestrel_stream_record *kestrel_stream;

/* Construction.  kind: KESTREL_ENGINE_*; variant: KESTREL_VARIANT_*.
 *   kestrel_stream_new: one seed (below 2^32 for every kind but mcg59 and
 *     philox4x32_10; for mt19937 a key of one word; for philox4x32_10 the
 *     64-bit key, stream id 0).  The raw sequence is the same in every
 *     variant.
 *   kestrel_stream_new_ex: count seeds (below 2^32 but for mcg59), as the
 *     vector interface's new_<kind>_engine_ex: for mt19937 a key of count
 *     words, the same in every variant; for the congruential kinds 0 or 1
 *     seed as kestrel_stream_new, or one seed per 64-bit lane of the variant
 *     (2, 4 or 8; more are ignored), a sequence that depends on the variant;
 *     for philox4x32_10 up to 3 (more: STATUS_BAD_COUNT): the key, the
 *     stream id and the first counter within the stream, each 0 if absent.
 *   kestrel_stream_new_philox: philox4x32_10 from a key and a stream id:
 *     its values start at word 0 of counter stream_id x 2^64, so stream s
 *     has 2^66 values of its own before stream s + 1 begins.  The same as
 *     kestrel_stream_new_ex with the seeds {key, stream_id}.
 * Failures: STATUS_BAD_ARGUMENT (unknown kind or variant, seed too wide, null
 * seeds, KESTREL_VARIANT set to an unknown name, a lane seed that reduces to
 * zero), STATUS_BAD_COUNT, STATUS_UNSUPPORTED (variant not runnable here),
 * STATUS_NO_MEMORY. */
KESTREL_STREAM_API kestrel_stream kestrel_stream_new(int kind, uint64_t seed, int variant);
KESTREL_STREAM_API kestrel_stream kestrel_stream_new_ex(int kind, size_t count,
                                                        const uint64_t *seeds, int variant);
KESTREL_STREAM_API kestrel_stream kestrel_stream_new_philox(uint64_t key, uint64_t stream_id,
                                                            int variant);
/* Seeded from entropy: the words (count of them, each any 32-bit value) are
 * mixed by numpy's SeedSequence algorithm (pool of 4 words) and the engine
 * state is derived from its output, the same in every variant:
 *   mt19937: numpy's MT19937(seed): state words 1..623 are output words
 *     1..623, word 0 is 0x80000000, and the first value handed out is word
 *     623 tempered; fill_u32 then equals numpy's random_raw();
 *   congruential kinds: x = the first two output words, little end first,
 *     as one 64-bit integer; the first raw value is 1 + x mod (2^31 - 2)
 *     (rand0, rand, mcg31m1) or (x >> 5) | 1 (mcg59, odd: full period 2^57);
 *   philox4x32_10: the key is x, from counter 0 (stream id 0); further
 *     streams of the same seeding by kestrel_stream_jump or spawn.
 * numpy's integer seeds as words: an integer s >= 0 is its 32-bit digits,
 * least significant first (0 is one word 0, 2^64 is {0, 0, 1}); a sequence
 * of integers is their digits one after another.  count 0: 128 bits (four
 * words) from the operating system (getrandom, BCryptGenRandom on Windows),
 * readable back by kestrel_stream_seed_words to reproduce the stream.
 * _key: numpy's SeedSequence(words, spawn_key=key), key_count words of the
 * key's integers written as above; new_seeded is new_seeded_key with no key.
 * The streams skip, leapfrog, spawn, save and load as kestrel_stream_new's.
 * Failures: STATUS_BAD_ARGUMENT (unknown kind or variant, KESTREL_VARIANT
 * an unknown name, words null with count > 0, key null with key_count > 0),
 * STATUS_UNSUPPORTED (variant not runnable here; the operating system gave
 * no entropy), STATUS_NO_MEMORY. */
KESTREL_STREAM_API kestrel_stream kestrel_stream_new_seeded(int kind, const uint32_t *words,
                                                            size_t count, int variant);
KESTREL_STREAM_API kestrel_stream kestrel_stream_new_seeded_key(int kind, const uint32_t *words,
                                                                size_t count,
                                                                const uint32_t *key,
                                                                size_t key_count, int variant);
/* The entropy words a seeded stream was built from (those of the operating
 * system when it was given none): *count receives their number (4 for the
 * operating system's); with words null nothing else happens; capacity below
 * the count: STATUS_BAD_ARGUMENT, nothing written.  Copies and spawned
 * children report the words of the stream they came from.  A stream from
 * raw seeds: STATUS_UNSUPPORTED. */
KESTREL_STREAM_API int kestrel_stream_seed_words(kestrel_stream stream, uint32_t *words,
                                                 size_t capacity, size_t *count);
/* The first n output words of numpy's SeedSequence(words, spawn_key=key)
 * .generate_state(n, numpy.uint32) (count 0: empty entropy, not the
 * operating system's).  Null words, key or out with a nonzero count, or n
 * words that no buffer can hold: STATUS_BAD_ARGUMENT. */
KESTREL_STREAM_API int kestrel_seed_sequence_generate(const uint32_t *words, size_t count,
                                                      const uint32_t *key, size_t key_count,
                                                      size_t n, uint32_t *out);
/* A new stream in the same state, of the same variant. */
KESTREL_STREAM_API kestrel_stream kestrel_stream_copy(kestrel_stream stream);
/* Releases the stream; null is allowed and does nothing. */
KESTREL_STREAM_API void kestrel_stream_delete(kestrel_stream stream);

/* The stream's KESTREL_VARIANT_* and KESTREL_ENGINE_* (STATUS_NULL_ENGINE for
 * a null handle). */
KESTREL_STREAM_API int kestrel_stream_variant(kestrel_stream stream);
KESTREL_STREAM_API int kestrel_stream_kind(kestrel_stream stream);

/* Moves the stream on by count values: the next value is the one that count
 * draws would have reached.  The congruential kinds built from one seed and
 * never leapfrogged jump in time proportional to the bits of count; mt19937
 * draws and discards fewer than 2^21 values and jumps further ones by a
 * polynomial computed for the count (at most about 1 ms; STATUS_NO_MEMORY,
 * the stream unmoved, where its 160 KiB table cannot be had);
 * philox4x32_10 adds to its counter, in constant time, leapfrogged or not;
 * other leapfrogged and multi-seed streams draw and discard. */
KESTREL_STREAM_API int kestrel_stream_skip_ahead(kestrel_stream stream, uint64_t count);
/* kestrel_stream_skip_ahead by count_high x 2^64 + count_low values.  Counts
 * of 2^64 and more: philox4x32_10 only, in constant time (counts wrap modulo
 * its 2^130 values); other kinds STATUS_UNSUPPORTED. */
KESTREL_STREAM_API int kestrel_stream_skip_ahead_u128(kestrel_stream stream, uint64_t count_high,
                                                      uint64_t count_low);
/* 1 when kestrel_stream_skip_ahead jumps whatever the count (in time
 * proportional to its bits, or constant), 0 when it draws and discards some
 * counts;
 * STATUS_NULL_ENGINE for a null handle. */
KESTREL_STREAM_API int kestrel_stream_skips_fast(kestrel_stream stream);
/* Makes the stream hand out its values offset, offset + stride,
 * offset + 2 stride, ...: substream offset of stride interleaved ones.
 * Congruential kinds and philox4x32_10 (mt19937: STATUS_UNSUPPORTED), on a
 * stream built from one seed (any philox4x32_10 stream) and not yet
 * leapfrogged (otherwise STATUS_UNSUPPORTED: the
 * result would not be a substream of it).  offset < 0: STATUS_BAD_ARGUMENT;
 * stride < 1: STATUS_BAD_STRIDE.  Stride 1 is kestrel_stream_skip_ahead by
 * offset: the stream stays one that skips fast and may be leapfrogged. */
KESTREL_STREAM_API int kestrel_stream_leapfrog(kestrel_stream stream, int32_t offset,
                                               int32_t stride);

/* mt19937: moves the stream on by count x 2^128 values, by one polynomial
 * computed for the count: about 0.25 ms for a count of 1, at most about 2 ms
 * for any count (STATUS_NO_MEMORY, the stream unmoved, as for
 * kestrel_stream_skip_ahead); philox4x32_10: by count stream ids (count x
 * 2^66 values of the key, leapfrogged or not), in constant time; other kinds
 * STATUS_UNSUPPORTED. */
KESTREL_STREAM_API int kestrel_stream_jump(kestrel_stream stream, uint64_t count);
/* count new streams that never overlap each other or the parent for
 * `length` values each: the parent keeps its next `length` values, child i
 * (0-based) starts (i + 1) x length values on (congruential kinds, by
 * skip-ahead) or (i + 1) x 2^128 values on (mt19937, by jumps; any length).
 * length 0: the longest equal parts, the kind's period divided by count + 1
 * (for mt19937, 2^128).  philox4x32_10: child i at (i + 1) x length values
 * on, any length and count (its 2^130 values hold any split); length 0: the
 * next stream ids, child i i + 1 jumps on (2^66 values each).  A split that
 * does not fit in the period, or a count whose array of handles would
 * exceed PTRDIFF_MAX bytes: STATUS_BAD_COUNT, checked before anything is
 * made; a leapfrogged or multi-seed stream: STATUS_UNSUPPORTED; children
 * null with count > 0: STATUS_BAD_ARGUMENT.  On failure nothing is
 * written to children. */
KESTREL_STREAM_API int kestrel_stream_spawn(kestrel_stream stream, size_t count, uint64_t length,
                                            kestrel_stream *children);

/* Saved states: a versioned format of at most KESTREL_STREAM_STATE_BYTES
 * bytes that does not depend on the variant (docs/parallel-streams.md).
 * save: *size receives the state's size; with bytes null nothing else
 * happens; capacity below the size: STATUS_BAD_ARGUMENT, nothing written.
 * Multi-seed congruential streams have no such state: STATUS_UNSUPPORTED.
 * load: into a stream of the same kind, of any variant, which then continues
 * the saved sequence; a wrong size, magic, version or kind, or a state the
 * kind cannot be in: STATUS_BAD_ARGUMENT, the stream unchanged. */
enum { KESTREL_STREAM_STATE_BYTES = 2536 };
KESTREL_STREAM_API int kestrel_stream_save(kestrel_stream stream, void *bytes, size_t capacity,
                                           size_t *size);
KESTREL_STREAM_API int kestrel_stream_load(kestrel_stream stream, const void *bytes, size_t size);

/* Fills out[0 .. n-1], any n (0 included), any alignment; the stream moves on
 * exactly n values.  Raw values: u32 for rand0, rand, mcg31m1 and mt19937,
 * u64 for mcg59 (STATUS_UNSUPPORTED otherwise).  Uniform values: a < b, both
 * finite, b - a finite (STATUS_BAD_PARAMETERS otherwise); a + (b - a) u,
 * as numpy documents its uniform in [a, b) with b reachable by rounding
 * (and where u is 1, docs/distributions.md), never above b; int values
 * floor(a + (b - a) u), in [a, b - 1] but for the few raw values that round
 * to b.  Normal values: mean finite, sigma finite and > 0
 * (STATUS_BAD_ARGUMENT otherwise).  Then a null stream: STATUS_NULL_ENGINE;
 * null out with n > 0, or n values that no buffer can hold (more than
 * PTRDIFF_MAX bytes, or past the end of the address space):
 * STATUS_BAD_ARGUMENT.  (A distribution fill checks its parameters first,
 * so one with a null stream and n = 0 tells whether they pass.) */
KESTREL_STREAM_API int kestrel_stream_fill_u32(kestrel_stream stream, size_t n, uint32_t *out);
KESTREL_STREAM_API int kestrel_stream_fill_u64(kestrel_stream stream, size_t n, uint64_t *out);
KESTREL_STREAM_API int kestrel_stream_fill_uniform_int(kestrel_stream stream, int32_t a,
                                                       int32_t b, size_t n, int32_t *out);
KESTREL_STREAM_API int kestrel_stream_fill_uniform_float(kestrel_stream stream, float a,
                                                         float b, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_uniform_double(kestrel_stream stream, double a,
                                                          double b, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_normal_float(kestrel_stream stream, float mean,
                                                        float sigma, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_normal_double(kestrel_stream stream, double mean,
                                                         double sigma, size_t n, double *out);

/* Fills of the distributions made by one transformation, with the rules of
 * the fills above (parameters out of their domain: STATUS_BAD_ARGUMENT).  A
 * location must be finite, a scale, sigma or shape finite and > 0.  Values
 * (u uniform on (0, 1), z standard normal; docs/distributions.md):
 *   open_uniform u;  exponential -scale log u;  rayleigh scale sqrt(-2 log u);
 *   laplace, logistic, gumbel and cauchy: location + scale times the standard
 *   one;  lognormal exp(mean + sigma z);  weibull scale (-log u)^(1/shape);
 *   pareto scale u^(-1/shape) (at least scale);  gamma of shape and scale
 *   (by rejection: the values still depend only on the stream and the
 *   request, not on how requests are split). */
KESTREL_STREAM_API int kestrel_stream_fill_open_uniform_float(kestrel_stream stream, size_t n,
                                                              float *out);
KESTREL_STREAM_API int kestrel_stream_fill_open_uniform_double(kestrel_stream stream, size_t n,
                                                               double *out);
KESTREL_STREAM_API int kestrel_stream_fill_exponential_float(kestrel_stream stream, float scale,
                                                             size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_exponential_double(kestrel_stream stream, double scale,
                                                              size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_rayleigh_float(kestrel_stream stream, float scale,
                                                          size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_rayleigh_double(kestrel_stream stream, double scale,
                                                           size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_laplace_float(kestrel_stream stream, float location,
                                                         float scale, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_laplace_double(kestrel_stream stream, double location,
                                                          double scale, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_logistic_float(kestrel_stream stream, float location,
                                                          float scale, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_logistic_double(kestrel_stream stream, double location,
                                                           double scale, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_gumbel_float(kestrel_stream stream, float location,
                                                        float scale, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_gumbel_double(kestrel_stream stream, double location,
                                                         double scale, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_cauchy_float(kestrel_stream stream, float location,
                                                        float scale, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_cauchy_double(kestrel_stream stream, double location,
                                                         double scale, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_lognormal_float(kestrel_stream stream, float mean,
                                                           float sigma, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_lognormal_double(kestrel_stream stream, double mean,
                                                            double sigma, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_weibull_float(kestrel_stream stream, float shape,
                                                         float scale, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_weibull_double(kestrel_stream stream, double shape,
                                                          double scale, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_pareto_float(kestrel_stream stream, float shape,
                                                        float scale, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_pareto_double(kestrel_stream stream, double shape,
                                                         double scale, size_t n, double *out);
/* Gamma values of shape and scale, both finite and > 0: Marsaglia and
 * Tsang's rejection, boosted below shape 1; the values depend only on the
 * stream and the request, not on how requests are split. */
KESTREL_STREAM_API int kestrel_stream_fill_gamma_float(kestrel_stream stream, float shape,
                                                     float scale, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_gamma_double(kestrel_stream stream, double shape,
                                                      double scale, size_t n, double *out);

/* Chi-square values of `degrees` degrees of freedom (finite, > 0): gamma
 * (degrees / 2, 2), the gamma fill's values.  Student's t values of `degrees`
 * (finite, > 0): Bailey's polar rejection.  Beta values of shapes a and b
 * (finite, > 0) and F values of d1 and d2 degrees of freedom (finite, > 0):
 * Cheng's rejections BB and BC.  STATUS_BAD_ARGUMENT otherwise; the values
 * depend only on the stream and the request, not on how requests are split. */
KESTREL_STREAM_API int kestrel_stream_fill_chi_square_float(kestrel_stream stream,
                                                            float degrees, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_chi_square_double(kestrel_stream stream,
                                                             double degrees, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_student_t_float(kestrel_stream stream,
                                                           float degrees, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_student_t_double(kestrel_stream stream,
                                                            double degrees, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_beta_float(kestrel_stream stream,
                                                      float a, float b, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_beta_double(kestrel_stream stream,
                                                       double a, double b, size_t n, double *out);
KESTREL_STREAM_API int kestrel_stream_fill_fisher_f_float(kestrel_stream stream,
                                                          float d1, float d2, size_t n, float *out);
KESTREL_STREAM_API int kestrel_stream_fill_fisher_f_double(kestrel_stream stream,
                                                           double d1, double d2, size_t n, double *out);

/* Poisson counts of mean lambda, 0 <= lambda <= 10^9 (STATUS_BAD_ARGUMENT
 * otherwise): inversion below lambda = 10, rejection (PTRS) above; the
 * values depend only on the stream and the request, not on its split. */
KESTREL_STREAM_API int kestrel_stream_fill_poisson_int32(kestrel_stream stream, double lambda,
                                                       size_t n, int32_t *out);
/* Binomial counts of `trials` trials of probability p, trials >= 0 and
 * 0 <= p <= 1 (STATUS_BAD_ARGUMENT otherwise): inversion below
 * trials min(p, 1 - p) = 10, rejection (BTRS) above; the values depend only
 * on the stream and the request, not on its split. */
KESTREL_STREAM_API int kestrel_stream_fill_binomial_int32(kestrel_stream stream, int32_t trials,
                                                        double p, size_t n, int32_t *out);
/* Bernoulli values, 1 with probability p and 0 otherwise, 0 <= p <= 1
 * (STATUS_BAD_ARGUMENT otherwise): 1 where a uniform u in (0, 1) is below p,
 * so p = 0 and p = 1 are exact and p in between counts on the engine's
 * double grid (2^-32 for the 32-bit kinds); one raw value per value. */
KESTREL_STREAM_API int kestrel_stream_fill_bernoulli_int32(kestrel_stream stream, double p,
                                                         size_t n, int32_t *out);
/* Geometric values, the failures before the first success of trials of
 * probability p, 10^-7 <= p <= 1 (STATUS_BAD_ARGUMENT otherwise; the bound
 * keeps the values within int32): by inversion, floor(log u / log(1 - p))
 * for one uniform u in (0, 1) per value. */
KESTREL_STREAM_API int kestrel_stream_fill_geometric_int32(kestrel_stream stream, double p,
                                                         size_t n, int32_t *out);
/* Negative binomial values, the failures before the k-th success of trials
 * of probability p: k finite and > 0 (not only whole), 10^-7 <= p <= 1 and
 * the mean k (1 - p) / p at most 10^8 (STATUS_BAD_ARGUMENT otherwise; the
 * bounds keep the values within int32).  Each value is a Poisson count of
 * mean a gamma value of shape k and scale (1 - p) / p, both drawn as the
 * gamma and Poisson fills draw them, value after value; the values depend
 * only on the stream and the request, not on its split. */
KESTREL_STREAM_API int kestrel_stream_fill_negative_binomial_int32(kestrel_stream stream,
                                                                 double k, double p, size_t n,
                                                                 int32_t *out);
/* Hypergeometric values, the good items among `sample` drawn without
 * replacement from `good` good and `bad` bad ones: good >= 0, bad >= 0,
 * good + bad < 2^31 and 0 <= sample <= good + bad (STATUS_BAD_ARGUMENT
 * otherwise).  Inversion below a mean of 10 (of the smaller class and the
 * smaller of sample and its complement), ratio-of-uniforms rejection (HRUA)
 * above; the values depend only on the stream and the request, not on its
 * split. */
KESTREL_STREAM_API int kestrel_stream_fill_hypergeometric_int32(kestrel_stream stream,
                                                              int32_t good, int32_t bad,
                                                              int32_t sample, size_t n,
                                                              int32_t *out);
/* Indices 0 .. k-1 drawn with probabilities weights[i] / (the sum of the
 * weights), as std::discrete_distribution draws them: 1 <= k < 2^31
 * weights, each finite and >= 0, not all 0 (STATUS_BAD_ARGUMENT otherwise;
 * a weight of 0 is never drawn).  By Walker's alias table, built for the
 * call (time and memory linear in k; STATUS_NO_MEMORY where the table does
 * not fit), and one uniform u in (0, 1) per value: column floor(u k), its
 * own index or its alias by the rest u k - floor(u k).  Each probability
 * is exact up to the rounding of the table and the engine's grid of u
 * (2^-32 for the 32-bit kinds); the values depend only on the stream and
 * the request, not on its split. */
KESTREL_STREAM_API int kestrel_stream_fill_discrete_int32(kestrel_stream stream, size_t k,
                                                        const double *weights, size_t n,
                                                        int32_t *out);
/* n multinomial rows of k counts each, row i at out[i k .. i k + k - 1]:
 * `trials` trials (>= 0) over k >= 1 categories of probabilities[0 .. k-1],
 * each finite and in [0, 1], the first k - 1 summing to at most 1 + 10^-12
 * (as numpy's Generator.multinomial takes them; the last category takes the
 * trials the others leave, its own probability only checked), else
 * STATUS_BAD_ARGUMENT; n k counts that no buffer can hold (n k overflowing
 * included): STATUS_BAD_ARGUMENT.  By conditional binomials: category j's
 * count is a binomial value, as the binomial fill makes it, of the trials
 * left, of probability p[j] / (1 - p[0] - ... - p[j - 1]) (1 where p[j] is
 * not below that rest); counts that are certain (probability 0 or 1, no
 * trials left) draw nothing.  Every row sums to trials; the values depend
 * only on the stream and the request, not on its split. */
KESTREL_STREAM_API int kestrel_stream_fill_multinomial_int32(kestrel_stream stream, int32_t trials,
                                                           size_t k, const double *probabilities,
                                                           size_t n, int32_t *out);
/* Standard uniform values in [0, 1), never 1: k 2^-24 (float) or k 2^-53
 * (double) with k exactly uniform below 2^24 or 2^53.  mt19937 forms k as
 * numpy's random() over MT19937 does: (w >> 8) for floats, and
 * (a >> 5) 2^26 + (b >> 6) from two words for doubles (the same doubles as
 * numpy.random.Generator(numpy.random.MT19937(seed)).random()); the other
 * kinds as docs/distributions.md says (mcg59 one value's top bits; the
 * 31-bit kinds one value per float and two per double, a few of them
 * rejected to make the bits exact).  Null stream: STATUS_NULL_ENGINE; null
 * out with n > 0, or n values that no buffer can hold: STATUS_BAD_ARGUMENT.
 *
 * Every fill that rejects candidates (these, the bounded integers, gamma,
 * Poisson, binomial, multinomial) gives up after 4096 candidates in a row are rejected,
 * which no stream of full period does: only a degenerate congruential
 * stream can (an mcg59 stream from an even seed such as 2^57 is constant).
 * It then returns STATUS_UNSUPPORTED, the stream where it was and out's
 * contents unspecified, rather than never returning. */
KESTREL_STREAM_API int kestrel_stream_fill_canonical_float(kestrel_stream stream, size_t n,
                                                           float *out);
KESTREL_STREAM_API int kestrel_stream_fill_canonical_double(kestrel_stream stream, size_t n,
                                                            double *out);
/* Integers uniform on the closed range [lo, hi], unbiased, any range of the
 * type (the full one included; lo = hi gives lo).  Lemire's method: r =
 * the high half of w s for s = hi - lo + 1 and a uniform word w of 32 bits
 * (s <= 2^32) or 64 bits, w rejected when the low half is below 2^32 mod s
 * (2^64 mod s); words as docs/distributions.md says per kind.  The values
 * depend only on the raw values, not on the variant or on how a request is
 * split; the stream moves on by the raw values read, rejected ones
 * included, so usually by n times the values a word takes.  numpy's
 * integers(low, high) is [low, high - 1].  lo > hi: STATUS_BAD_PARAMETERS
 * (checked first); then as the canonical fills. */
KESTREL_STREAM_API int kestrel_stream_fill_bounded_int32(kestrel_stream stream, int32_t lo,
                                                         int32_t hi, size_t n, int32_t *out);
KESTREL_STREAM_API int kestrel_stream_fill_bounded_int64(kestrel_stream stream, int64_t lo,
                                                         int64_t hi, size_t n, int64_t *out);
KESTREL_STREAM_API int kestrel_stream_fill_bounded_uint32(kestrel_stream stream, uint32_t lo,
                                                          uint32_t hi, size_t n, uint32_t *out);
KESTREL_STREAM_API int kestrel_stream_fill_bounded_uint64(kestrel_stream stream, uint64_t lo,
                                                          uint64_t hi, size_t n, uint64_t *out);

/* This thread's stream status word: the code of the last failing stream
 * call (0 at thread start).  set returns the previous value. */
KESTREL_STREAM_API int kestrel_stream_get_status(void);
KESTREL_STREAM_API int kestrel_stream_set_status(int status);

/* An English description of a status code that names the cases giving it
 * ("unknown status" for a value that is none); never null. */
KESTREL_STREAM_API const char *kestrel_status_message(int status);
/* "sse2", "archavx2", "archavx512", "auto"; null for other values. */
KESTREL_STREAM_API const char *kestrel_variant_name(int variant);
/* 1 when this processor and operating system run the variant, else 0. */
KESTREL_STREAM_API int kestrel_variant_supported(int variant);
/* The variant that KESTREL_VARIANT_AUTO picks now, KESTREL_VARIANT included,
 * or the status a stream constructor with AUTO would fail with. */
KESTREL_STREAM_API int kestrel_variant_auto(void);
/* The library's version, "major.minor.patch". */
KESTREL_STREAM_API const char *kestrel_version(void);

#ifdef __cplusplus
}
#endif

#endif /* KESTREL_STREAM_H */
