/* SPDX-License-Identifier: Apache-2.0 */
// Whether this processor has the instruction sets of a variant: the checks
// every test that picks its variants at run time makes.
#ifndef KESTREL_TESTS_SUPPORT_PROCESSOR_H
#define KESTREL_TESTS_SUPPORT_PROCESSOR_H

inline bool processor_runs_sse2() { return __builtin_cpu_supports("ssse3"); }
inline bool processor_runs_archavx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
         __builtin_cpu_supports("bmi2");
}
inline bool processor_runs_archavx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
}

#endif
