// SPDX-License-Identifier: Apache-2.0
// kestrel info: the library, this processor, and the variant AUTO picks.
#include <cpuid.h>

#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "common.h"

namespace kcli {
namespace {

// The name points at a string literal from variant_needs, so nothing here owns or frees it.
struct Feature {
  const char *name;
  bool present;
};

// The register state the operating system saves (XCR0): bit 1 SSE, bit 2
// AVX, bits 5-7 AVX-512.
unsigned long long saved_state() {
  unsigned eax, ebx, ecx, edx;
  // XGETBV raises an invalid-opcode fault unless the system has enabled it, which the OSXSAVE bit
  // of CPUID leaf 1 tells, so this test must come first. The 0 returned otherwise fails each state
  // test in run_info.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_OSXSAVE)) return 0;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  // The cast comes before the shift because shifting a 32-bit unsigned by 32 is undefined.
  return (static_cast<unsigned long long>(high) << 32) | low;
}

// What each variant needs, as `gcc`'s names of the instruction sets.
struct Needs {
  int variant;
  std::vector<Feature> features;
  // XCR0 bits that must all be set. 0xE6 is bits 1, 2, 5, 6 and 7, so the ZMM row also asks for
  // the XMM and YMM state.
  unsigned long long state;
  const char *state_name;
};

// Only explains a verdict: run_info takes the verdict itself from kestrel_variant_supported. When
// the library's requirements change, this table must follow, or the reasons printed after "lacks"
// go stale.
std::vector<Needs> variant_needs() {
  __builtin_cpu_init();
  return {
      {KESTREL_VARIANT_SSE2,
       {{"sse2", __builtin_cpu_supports("sse2")}, {"sse3", __builtin_cpu_supports("sse3")},
        {"ssse3", __builtin_cpu_supports("ssse3")}},
       0x2, "XMM"},
      {KESTREL_VARIANT_ARCHAVX2,
       {{"avx2", __builtin_cpu_supports("avx2")}, {"fma", __builtin_cpu_supports("fma")},
        {"bmi2", __builtin_cpu_supports("bmi2")}},
       0x6, "YMM"},
      {KESTREL_VARIANT_ARCHAVX512,
       {{"avx512f", __builtin_cpu_supports("avx512f")},
        {"avx512dq", __builtin_cpu_supports("avx512dq")},
        {"avx512vl", __builtin_cpu_supports("avx512vl")}, {"bmi2", __builtin_cpu_supports("bmi2")}},
       0xE6, "ZMM"},
  };
}

int run_info() {
  std::printf("kestrel %s\n", kestrel_version());
  const unsigned long long state = saved_state();
  std::string has, lacks;
  const std::vector<Needs> needs = variant_needs();
  for (const Needs &need : needs)
    for (const Feature &feature : need.features) {
      std::string &list = feature.present ? has : lacks;
      const std::string word = std::string(" ") + feature.name;
      // bmi2 belongs to two variants but is listed once. The spaces on both sides make the search
      // match whole words: " sse3 " is not found in " ssse3 ".
      if ((list + " ").find(word + " ") == std::string::npos) list += word;
    }
  std::printf("processor: has%s\n", has.empty() ? " none of these" : has.c_str());
  if (!lacks.empty()) std::printf("           lacks%s\n", lacks.c_str());
  // Each test compares against the whole mask, since a nonzero result is not enough: a state of
  // 0x7 gives 0x6 under 0xE6, so it prints XMM and YMM but not ZMM.
  std::printf("operating system saves: %s%s%s\n", (state & 0x2) == 0x2 ? "XMM " : "",
              (state & 0x6) == 0x6 ? "YMM " : "", (state & 0xE6) == 0xE6 ? "ZMM" : "");
  std::printf("variants:\n");
  for (const Needs &need : needs) {
    std::string missing;
    for (const Feature &feature : need.features)
      if (!feature.present) missing += std::string(" ") + feature.name;
    if ((state & need.state) != need.state)
      missing += std::string(" (") + need.state_name + " state not saved by the system)";
    std::printf("  %-11s %s%s\n", kestrel_variant_name(need.variant),
                kestrel_variant_supported(need.variant) ? "runs here" : "does not run here: lacks",
                kestrel_variant_supported(need.variant) ? "" : missing.c_str());
  }
  const char *environment = std::getenv("KESTREL_VARIANT");
  std::printf("KESTREL_VARIANT: %s\n", environment ? environment : "not set");
  // One int carries both outcomes: a negative value is a status for kestrel_status_message, any
  // other a variant.
  const int picked = kestrel_variant_auto();
  if (picked < 0)
    std::printf("auto: fails (%s)\n", kestrel_status_message(picked));
  else
    std::printf("auto: %s (%s)\n", kestrel_variant_name(picked),
                environment ? "KESTREL_VARIANT names it"
                            : "the widest variant this processor and operating system run");
  std::printf("engines:");
  for (const EngineKind &kind : engine_kinds())
    std::printf(" %s (u%d)", kind.name, kind.raw_bits);
  std::printf("\n");
  return 0;
}

}  // namespace

void add_info(CLI::App &app, Action &action) {
  CLI::App *command = app.add_subcommand(
      "info",
      "Prints the library's version, this processor's instruction sets, which variants run "
      "here, and which one auto picks and why.");
  // Parsing only stores run_info; main calls it after parse returns, so a bad command line or
  // --man ends the run before anything is printed here. The capture is by reference, so action
  // must outlive the parse.
  command->callback([&action] { action = run_info; });
}

}  // namespace kcli
