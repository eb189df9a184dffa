// SPDX-License-Identifier: Apache-2.0
// Where every block entry of the variant puts its result, read by an assembly
// caller that knows only the calling convention: one register, a group of
// registers, or the caller's memory, as the table of the interface says.
#include <random>

#include "support/variant_under_test.h"

extern "C" {
struct ProbeResult {
  alignas(64) uint8_t vector[8][64];
  uint64_t rax;
};
void kestrel_probe_xmm(const void *, uint64_t, uint64_t, uint64_t, ProbeResult *);
void kestrel_probe_ymm(const void *, uint64_t, uint64_t, uint64_t, ProbeResult *);
void kestrel_probe_zmm(const void *, uint64_t, uint64_t, uint64_t, ProbeResult *);
}

namespace {

struct BlockEntry {
  const char *name;
  const void *function;
  int element_bytes;
  int count;
  bool takes_distribution;
};

constexpr int bytes_of(const char *element) {
  return element[0] == 'd' || (element[0] == 'u' && element[1] == 'l') ? 8 : 4;
}

#define KT_ENGINE_ENTRY(element, count, name) \
  {#name, (const void *)&V(name), bytes_of(#element), count, false},
#define KT_DISTRIBUTION_ENTRY(element, count, name) \
  {#name, (const void *)&V(name), bytes_of(#element), count, true},
#define KT_IGNORE_OP(result, name, parameters)
#define KT_IGNORE_SINGLE(result, element, name, parameters)
const BlockEntry kEntries[] = {KESTREL_OPERATIONS(KT_IGNORE_OP, KT_ENGINE_ENTRY,
                                                  KT_DISTRIBUTION_ENTRY,
                                                  KT_IGNORE_SINGLE, KT_IGNORE_SINGLE)};

constexpr int kRegisterBytes = kestrel::KESTREL_VARIANT::kVectorBytes;

ProbeResult probe(const void *function, uint64_t rax, uint64_t rcx, uint64_t rdx) {
  ProbeResult result;
  memset(&result, 0, sizeof result);
#if defined(KESTREL_VARIANT_sse2)
  kestrel_probe_xmm(function, rax, rcx, rdx, &result);
#elif defined(KESTREL_VARIANT_archavx2)
  kestrel_probe_ymm(function, rax, rcx, rdx, &result);
#else
  kestrel_probe_zmm(function, rax, rcx, rdx, &result);
#endif
  return result;
}

// Calls `entry` as regcall prescribes and returns the bytes of its block.
// A block of more than four registers comes back through the caller's memory,
// which must stay untouched past the block.
std::vector<uint8_t> call_entry(const BlockEntry &entry, kestrel_engine engine,
                                kestrel_distribution distribution) {
  const int bytes = entry.element_bytes * entry.count;
  const int registers = bytes > kRegisterBytes ? bytes / kRegisterBytes : 1;
  std::vector<uint8_t> block(bytes);
  if (registers > 4) {
    constexpr uint8_t kPattern = 0xA5;
    alignas(64) uint8_t memory[256 + 2 * kRegisterBytes];
    memset(memory, kPattern, sizeof memory);
    const ProbeResult result = probe(entry.function, (uint64_t)memory,
                                     (uint64_t)engine, (uint64_t)distribution);
    EXPECT_EQ(result.rax, (uint64_t)memory) << entry.name << " returns its address";
    memcpy(block.data(), memory, bytes);
    EXPECT_EQ(std::vector<uint8_t>(memory + bytes, memory + sizeof memory),
              std::vector<uint8_t>(sizeof memory - bytes, kPattern))
        << entry.name << " writes past its block";
  } else {
    const ProbeResult result =
        probe(entry.function, (uint64_t)engine, (uint64_t)distribution, 0);
    const int per_register = bytes < kRegisterBytes ? bytes : kRegisterBytes;
    for (int r = 0; r < registers; ++r) {
      memcpy(block.data() + r * per_register, result.vector[r], per_register);
    }
  }
  return block;
}

}  // namespace

class Placement : public VariantTest {};

TEST_F(Placement, UintBlocksCarryTheStreamWhereTheConventionPutsThem) {
  std::minstd_rand0 reference(1);
  std::vector<uint32_t> stream(32);
  for (uint32_t &value : stream) value = reference();
  for (const BlockEntry &entry : kEntries) {
    if (entry.takes_distribution || entry.element_bytes != 4) continue;
    kestrel_engine engine = V(new_rand0_engine)(1);
    const std::vector<uint8_t> block = call_entry(entry, engine, nullptr);
    std::vector<uint32_t> values(entry.count);
    memcpy(values.data(), block.data(), block.size());
    EXPECT_EQ(values, std::vector<uint32_t>(stream.begin(), stream.begin() + entry.count))
        << entry.name;
    V(delete_engine)(engine);
  }
}

TEST_F(Placement, FailingBlocksAreZeroEverywhereTheirResultTravels) {
  // ulong blocks on a 31-bit engine are unsupported; distribution blocks get
  // a null distribution.  Either way the whole result must be zero.
  kestrel_engine engine = V(new_rand_engine)(7);
  for (const BlockEntry &entry : kEntries) {
    if (!entry.takes_distribution && entry.element_bytes == 4) continue;
    const std::vector<uint8_t> block = call_entry(entry, engine, nullptr);
    EXPECT_EQ(block, std::vector<uint8_t>(block.size(), 0)) << entry.name;
    EXPECT_EQ(V(get_status)(), entry.takes_distribution ? STATUS_NULL_DISTRIBUTION
                                                        : STATUS_UNSUPPORTED)
        << entry.name;
    const std::vector<uint8_t> null_engine = call_entry(entry, nullptr, nullptr);
    EXPECT_EQ(null_engine, std::vector<uint8_t>(null_engine.size(), 0)) << entry.name;
  }
  V(delete_engine)(engine);
}

TEST_F(Placement, EveryBlockEntryIsProbed) {
  EXPECT_EQ(sizeof kEntries / sizeof kEntries[0], 30u);
}
