// SPDX-License-Identifier: Apache-2.0
// kestrel.dll through LoadLibrary and GetProcAddress alone, as a program that
// never linked against it: every export under its exact name; every block
// entry of each variant this processor runs, read where the regcall table
// puts it by an assembly caller and through the header's block types, against
// reference generators; the scalar results; the status words of threads that
// were running before the load; and the drand48 state as loaded.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

// Types and the list of operations only: nothing here is imported.
#include "kestrel.h"
#include "support/processor.h"

extern "C" {
// The assembly probes know this struct by its offsets alone: vector takes bytes 0 to 511 and rax
// follows at 512. Each register has a 64-byte slot whatever its width, so a narrower one fills
// just the low bytes of its slot.
struct ProbeResult {
  alignas(64) uint8_t vector[8][64];
  uint64_t rax;
};
void kestrel_probe_xmm(const void *, uint64_t, uint64_t, uint64_t, ProbeResult *);
void kestrel_probe_ymm(const void *, uint64_t, uint64_t, uint64_t, ProbeResult *);
void kestrel_probe_zmm(const void *, uint64_t, uint64_t, uint64_t, ProbeResult *);
}

#define KT_REGCALL __attribute__((regcall))
#define KT_CAT3_(a, b, c) a##b##c
#define KT_CAT3(a, b, c) KT_CAT3_(a, b, c)
#define KT_IGNORE_OP(result, name, parameters)
#define KT_IGNORE_SINGLE(result, element, name, parameters)

namespace kt_dll {

struct TypedBlock {
  const char *name;
  // The entry is known only at run time, hence the untyped pointer; the function behind call gives
  // it its real type. The block goes to out, which must have room for the largest one.
  void (*call)(const void *function, kestrel_engine, kestrel_distribution, uint8_t *out);
};

}  // namespace kt_dll

// The same source is included once per variant, each time giving a kTypedBlocks in a namespace
// named after KT_VARIANT. Both macros are undefined afterwards so that the next variant can define
// them anew.
#define KT_VARIANT sse2
#define KT_TARGET
#include "dll_typed_calls.inc"
#undef KT_TARGET
#undef KT_VARIANT
#define KT_VARIANT archavx2
// Lets these functions alone use the wide registers, while the rest of the program still runs on a
// processor without them. They may be called only where the variant's runs flag is set.
#define KT_TARGET __attribute__((target("avx2,fma,bmi2")))
#include "dll_typed_calls.inc"
#undef KT_TARGET
#undef KT_VARIANT
#define KT_VARIANT archavx512
#define KT_TARGET __attribute__((target("avx512f,avx512dq,avx512vl,bmi2")))
#include "dll_typed_calls.inc"
#undef KT_TARGET
#undef KT_VARIANT

namespace {

using kt_dll::TypedBlock;

// kestrel.dll, loaded for the lifetime of the object; unloaded after it when
// nothing else holds it, so that every test starts from a fresh load.
class Library {
 public:
  Library() : module_(LoadLibraryA("kestrel.dll")) {}
  ~Library() {
    // After this every pointer from find() or entry() dangles. An object that calls into the DLL
    // from its destructor, as Fixtures does, must therefore be declared after the Library, to be
    // destroyed before it.
    if (module_ != nullptr) FreeLibrary(module_);
  }
  Library(const Library &) = delete;
  Library &operator=(const Library &) = delete;

  bool loaded() const { return module_ != nullptr; }
  void *find(const std::string &name) const {
    return reinterpret_cast<void *>(GetProcAddress(module_, name.c_str()));
  }
  // The export of `variant`'s operation, as a pointer of type F.
  template <class F>
  F entry(const std::string &variant, const std::string &operation) const {
    // The prefix __regcall3__ is what clang puts before the C name of a regcall function. The
    // check is EXPECT because ASSERT needs a function returning void; a missing export is recorded
    // as a failure and null is returned.
    void *function = find("__regcall3__kestrel_" + variant + "_" + operation);
    EXPECT_NE(function, nullptr) << variant << " " << operation;
    return (F)function;
  }

 private:
  HMODULE module_;
};

using NewEngine32 = kestrel_engine(KT_REGCALL *)(uint32_t);
using NewEngine64 = kestrel_engine(KT_REGCALL *)(uint64_t);
using EngineOp = kestrel_engine(KT_REGCALL *)(kestrel_engine);
using DistributionOp = kestrel_distribution(KT_REGCALL *)(kestrel_distribution);
using NewIntDistribution = kestrel_distribution(KT_REGCALL *)(int32_t, int32_t);
using NewFloatDistribution = kestrel_distribution(KT_REGCALL *)(float, float);
using NewDoubleDistribution = kestrel_distribution(KT_REGCALL *)(double, double);
using GetStatus = int32_t(KT_REGCALL *)(void);
using SetStatus = int32_t(KT_REGCALL *)(int32_t);
template <class R>
using EngineValue = R(KT_REGCALL *)(kestrel_engine);
template <class R>
using DistributionValue = R(KT_REGCALL *)(kestrel_engine, kestrel_distribution);

struct Variant {
  const char *tag;
  // Bytes in one vector register. From it probed_block works out how many registers a block takes,
  // so it must match the width that probe stores.
  int register_bytes;
  bool runs;
  void (*probe)(const void *, uint64_t, uint64_t, uint64_t, ProbeResult *);
  const TypedBlock *typed;
};

std::vector<Variant> variants() {
  return {{"sse2", 16, processor_runs_sse2(), kestrel_probe_xmm, kt_dll::sse2::kTypedBlocks},
          {"archavx2", 32, processor_runs_archavx2(), kestrel_probe_ymm,
           kt_dll::archavx2::kTypedBlocks},
          {"archavx512", 64, processor_runs_archavx512(), kestrel_probe_zmm,
           kt_dll::archavx512::kTypedBlocks}};
}

// The operations of one variant, from the single list the library is built
// from.
#define KT_OP_NAME(result, name, parameters) #name,
#define KT_BLOCK_NAME(element, count, name) #name,
#define KT_SINGLE_NAME(result, element, name, parameters) #name,
const char *const kOperations[] = {KESTREL_OPERATIONS(KT_OP_NAME, KT_BLOCK_NAME, KT_BLOCK_NAME,
                                                      KT_SINGLE_NAME, KT_SINGLE_NAME)};
const char *const kDrand48[] = {"srand48", "seed48",  "lcong48", "drand48", "erand48",
                                "lrand48", "nrand48", "mrand48", "jrand48"};

struct BlockEntry {
  const char *name;
  char element;  // u(int), l (ulong), i(nt), f(loat), d(ouble)
  int count;
  bool takes_distribution;
  int bytes() const { return count * (element == 'l' || element == 'd' ? 8 : 4); }
};
// Two characters tell "ulong" from "uint", which begin alike: "ulong" gives l, "uint" gives u, and
// the others give their first letter.
constexpr char element_code(const char *element) {
  return element[0] == 'u' && element[1] == 'l' ? 'l' : element[0];
}
#define KT_ENGINE_ENTRY(element, count, name) {#name, element_code(#element), count, false},
#define KT_DISTRIBUTION_ENTRY(element, count, name) {#name, element_code(#element), count, true},
const BlockEntry kBlocks[] = {KESTREL_OPERATIONS(KT_IGNORE_OP, KT_ENGINE_ENTRY,
                                                 KT_DISTRIBUTION_ENTRY, KT_IGNORE_SINGLE,
                                                 KT_IGNORE_SINGLE)};
constexpr int kBlockCount = sizeof kBlocks / sizeof kBlocks[0];

// Reference streams: rand0 from seed 1 is std::minstd_rand0; mcg59 from seed
// 1 is 1, a, a^2, ... modulo 2^59 with a = 13^13.
std::vector<uint32_t> rand0_stream(int count) {
  std::minstd_rand0 reference(1);
  std::vector<uint32_t> values(count);
  for (uint32_t &value : values) value = reference();
  return values;
}
std::vector<uint64_t> mcg59_stream(int count) {
  std::vector<uint64_t> values(count);
  uint64_t x = 1;
  for (uint64_t &value : values) {
    // Stored before the step, so the first value is the seed itself; the rand0 stream by contrast
    // begins one step after its seed, with 16807.
    value = x;
    // The product wraps modulo 2^64, which does not disturb its low 59 bits, since 2^59 divides
    // 2^64.
    x = x * 302875106592253u & ((uint64_t{1} << 59) - 1);
  }
  return values;
}

// Uniform distributions over a rand0 engine: [0, 1000) as int, [0, 1) as
// float and double.  With a = 0 every variant computes f * C(y) rounded once.
constexpr double kRand0DoubleScale = 0x1.00000002p-31;  // 2^-31 + 2^-62
int32_t uniform_int(uint32_t y) {
  // The scale holds the first two terms of the series for 1 / (2^31 - 1). The width is multiplied
  // in first, so only the product with y rounds differently from value to value. The second rand0
  // value, 282475249, gives about 131.54 and so 131.
  const double factor = 1000.0 * kRand0DoubleScale;
  return static_cast<int32_t>(floor(factor * static_cast<double>(y)));
}
// Converting y to float rounds it to 24 bits, and scaling by a power of two is exact, so there is
// one rounding here too.
float uniform_float(uint32_t y) { return static_cast<float>(y) * 0x1p-31f; }
double uniform_double(uint32_t y) { return static_cast<double>(y) * kRand0DoubleScale; }

// The first `count` values the entry yields from a fresh engine, as bytes.
std::vector<uint8_t> expected_bytes(char element, int count) {
  // Bytes let one comparison serve every element type and demand equality to the last bit.
  std::vector<uint8_t> bytes;
  auto append = [&bytes](const auto &value) {
    const auto *p = reinterpret_cast<const uint8_t *>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
  };
  if (element == 'l') {
    for (uint64_t value : mcg59_stream(count)) append(value);
    return bytes;
  }
  for (uint32_t y : rand0_stream(count)) {
    switch (element) {
      case 'u': append(y); break;
      case 'i': append(uniform_int(y)); break;
      case 'f': append(uniform_float(y)); break;
      default: append(uniform_double(y)); break;
    }
  }
  return bytes;
}

// One variant's engines and distributions from the DLL.
class Fixtures {
 public:
  Fixtures(const Library &dll, const std::string &variant)
      : new_rand0_(dll.entry<NewEngine32>(variant, "new_rand0_engine")),
        new_mcg59_(dll.entry<NewEngine64>(variant, "new_mcg59_engine")),
        delete_engine_(dll.entry<EngineOp>(variant, "delete_engine")),
        delete_distribution_(dll.entry<DistributionOp>(variant, "delete_distribution")) {
    // The bounds here and in the two calls below are those built into uniform_int, uniform_float
    // and uniform_double, and must change with them.
    distributions_[0] =
        dll.entry<NewIntDistribution>(variant, "new_uniform_distribution_int")(0, 1000);
    distributions_[1] =
        dll.entry<NewFloatDistribution>(variant, "new_uniform_distribution_float")(0, 1);
    distributions_[2] =
        dll.entry<NewDoubleDistribution>(variant, "new_uniform_distribution_double")(0, 1);
  }
  ~Fixtures() {
    for (kestrel_distribution d : distributions_) delete_distribution_(d);
    for (kestrel_engine e : engines_) delete_engine_(e);
  }
  Fixtures(const Fixtures &) = delete;
  Fixtures &operator=(const Fixtures &) = delete;

  // A fresh engine at the start of the reference stream of `element`.
  kestrel_engine engine(char element) {
    // Each call makes another engine from seed 1, so a caller never continues a stream already
    // used. The object keeps the handle for its destructor; callers must not delete it.
    engines_.push_back(element == 'l' ? new_mcg59_(1) : new_rand0_(1));
    return engines_.back();
  }
  kestrel_distribution distribution(char element) {
    return element == 'i' ? distributions_[0] : element == 'f' ? distributions_[1]
           : element == 'd' ? distributions_[2] : nullptr;
  }

 private:
  NewEngine32 new_rand0_;
  NewEngine64 new_mcg59_;
  EngineOp delete_engine_;
  DistributionOp delete_distribution_;
  kestrel_distribution distributions_[3] = {};
  std::vector<kestrel_engine> engines_;
};

// The entry called by the assembly probe as regcall places its result: one
// register, a group of up to four, or the caller's memory.
std::vector<uint8_t> probed_block(const Variant &variant, const BlockEntry &entry,
                                  const void *function, kestrel_engine engine,
                                  kestrel_distribution distribution) {
  const int bytes = entry.bytes();
  // A block of 32 ints, 128 bytes, needs 8 registers of 16 bytes, which exceeds the group of four
  // and goes to memory; it fits 4 registers of 32 bytes or 2 of 64. A block smaller than a
  // register still takes one.
  const int registers = bytes > variant.register_bytes ? bytes / variant.register_bytes : 1;
  std::vector<uint8_t> block(bytes);
  ProbeResult result;
  memset(&result, 0, sizeof result);
  if (registers > 4) {
    alignas(64) uint8_t memory[256];
    // A fill pattern, so that bytes the entry leaves unwritten do not pass for zeros of a result.
    memset(memory, 0xA5, sizeof memory);
    // A result in memory takes its address as the first argument, which moves the engine and the
    // distribution to second and third place.
    variant.probe(function, reinterpret_cast<uint64_t>(memory),
                  reinterpret_cast<uint64_t>(engine), reinterpret_cast<uint64_t>(distribution),
                  &result);
    EXPECT_EQ(result.rax, reinterpret_cast<uint64_t>(memory)) << entry.name << " returns its address";
    memcpy(block.data(), memory, bytes);
  } else {
    variant.probe(function, reinterpret_cast<uint64_t>(engine),
                  reinterpret_cast<uint64_t>(distribution), 0, &result);
    // For a block smaller than the register only its own bytes are copied; what lies above them is
    // not looked at.
    const int per_register = bytes < variant.register_bytes ? bytes : variant.register_bytes;
    for (int r = 0; r < registers; ++r) {
      memcpy(block.data() + r * per_register, result.vector[r], per_register);
    }
  }
  return block;
}

}  // namespace

TEST(LoadedAtRunTime, FindsEveryExportByItsExactName) {
  Library dll;
  ASSERT_TRUE(dll.loaded()) << "LoadLibrary(kestrel.dll) failed: " << GetLastError();
  // Pins the length of the list the names come from, so adding or removing an operation must also
  // change this number.
  EXPECT_EQ(sizeof kOperations / sizeof kOperations[0], 134u);
  for (const Variant &variant : variants()) {
    for (const char *operation : kOperations) {
      const std::string name = std::string("__regcall3__kestrel_") + variant.tag + "_" + operation;
      EXPECT_NE(dll.find(name), nullptr) << name;
      // No other decoration: no leading underscore, no @N, no bare C name.
      EXPECT_EQ(dll.find("_" + name), nullptr) << name;
      EXPECT_EQ(dll.find(name + "@8"), nullptr) << name;
      EXPECT_EQ(dll.find(std::string("kestrel_") + variant.tag + "_" + operation), nullptr);
    }
  }
  for (const char *name : kDrand48) {
    EXPECT_NE(dll.find(name), nullptr) << name;
    EXPECT_EQ(dll.find(std::string("_") + name), nullptr) << name;
  }
}

TEST(LoadedAtRunTime, EveryBlockComesBackWhereTheTableSaysWithTheReferenceValues) {
  Library dll;
  ASSERT_TRUE(dll.loaded());
  int probed = 0, runnable = 0;
  for (const Variant &variant : variants()) {
    runnable += variant.runs;
    if (!variant.runs) {
      printf("(%s: this processor lacks its instruction sets; entries found, not called)\n",
             variant.tag);
      continue;
    }
    Fixtures fixtures(dll, variant.tag);
    for (int i = 0; i < kBlockCount; ++i) {
      const BlockEntry &entry = kBlocks[i];
      const TypedBlock &typed = variant.typed[i];
      // Both tables are walked by one index, and a mismatch would call an entry through the wrong
      // type, so it stops the test before the call.
      ASSERT_STREQ(typed.name, entry.name);
      SCOPED_TRACE(std::string(variant.tag) + " " + entry.name);
      const void *function = dll.entry<const void *>(variant.tag, entry.name);
      kestrel_distribution distribution = fixtures.distribution(entry.element);
      const std::vector<uint8_t> expected = expected_bytes(entry.element, entry.count);

      // The probe and the typed call each get a fresh engine, because both are compared with the
      // start of the same reference stream.
      EXPECT_EQ(probed_block(variant, entry, function, fixtures.engine(entry.element),
                             distribution),
                expected);
      alignas(64) uint8_t memory[256];
      typed.call(function, fixtures.engine(entry.element), distribution, memory);
      EXPECT_EQ(std::vector<uint8_t>(memory, memory + entry.bytes()), expected);
      ++probed;
    }
  }
  EXPECT_EQ(probed, runnable * kBlockCount);
  // Without this a run in which no variant could be called would pass with nothing proved.
  EXPECT_GE(runnable, 1);
}

TEST(LoadedAtRunTime, ScalarResultsOfEveryVariant) {
  Library dll;
  ASSERT_TRUE(dll.loaded());
  const std::vector<uint32_t> rand0 = rand0_stream(5);
  const std::vector<uint64_t> mcg59 = mcg59_stream(2);
  for (const Variant &variant : variants()) {
    if (!variant.runs) continue;
    SCOPED_TRACE(variant.tag);
    Fixtures fixtures(dll, variant.tag);
    // One engine serves the five calls below, each taking one value, so their order fixes which
    // reference value, rand0[0] to rand0[4], each must match.
    kestrel_engine engine = fixtures.engine('u');
    const auto generate_uint = dll.entry<EngineValue<uint32_t>>(variant.tag, "generate_uint");
    EXPECT_EQ(generate_uint(engine), rand0[0]);
    EXPECT_EQ(generate_uint(engine), rand0[1]);
    EXPECT_EQ(dll.entry<DistributionValue<int32_t>>(variant.tag, "generate_int")(
                  engine, fixtures.distribution('i')),
              uniform_int(rand0[2]));
    EXPECT_EQ(dll.entry<DistributionValue<float>>(variant.tag, "generate_float")(
                  engine, fixtures.distribution('f')),
              uniform_float(rand0[3]));
    EXPECT_EQ(dll.entry<DistributionValue<double>>(variant.tag, "generate_double")(
                  engine, fixtures.distribution('d')),
              uniform_double(rand0[4]));
    kestrel_engine wide = fixtures.engine('l');
    const auto generate_ulong = dll.entry<EngineValue<uint64_t>>(variant.tag, "generate_ulong");
    EXPECT_EQ(generate_ulong(wide), mcg59[0]);
    EXPECT_EQ(generate_ulong(wide), mcg59[1]);
    // A failure: zero, and the status of this thread and variant.
    dll.entry<SetStatus>(variant.tag, "set_status")(STATUS_OK);
    EXPECT_EQ(generate_uint(wide), 0u);
    EXPECT_EQ(dll.entry<GetStatus>(variant.tag, "get_status")(), STATUS_UNSUPPORTED);
  }
}

TEST(LoadedAtRunTime, ThreadsRunningBeforeTheLoadGetStatusWordsOfTheirOwn) {
  // A Win32 event: std::promise needs libstdc++'s emulated TLS, which
  // clang's native TLS cannot reach.
  const HANDLE loaded = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(loaded, nullptr);
  // The value 1 is none of those expected, so a thread that returned without making its calls
  // would fail the checks.
  int32_t early_before = 1, early_after = 1;
  GetStatus get_status = nullptr;
  SetStatus set_status = nullptr;
  std::thread early([&] {
    // The main thread writes both function pointers before it signals the event, and this wait
    // orders those writes before the reads below.
    WaitForSingleObject(loaded, INFINITE);
    if (get_status == nullptr || set_status == nullptr) return;
    early_before = get_status();
    set_status(-3);
    early_after = get_status();
  });

  Library dll;  // loaded while `early` runs
  // No ASSERT until the thread is joined: returning while it is still joinable would end the
  // process through std::terminate. After a failed load the event is set all the same, and the
  // thread finds null pointers and leaves.
  if (dll.loaded()) {
    get_status = dll.entry<GetStatus>("sse2", "get_status");
    set_status = dll.entry<SetStatus>("sse2", "set_status");
    // Set before the early thread is released, so that a word shared between the threads would
    // reach it as -13 and not 0.
    set_status(-13);
  }
  SetEvent(loaded);
  early.join();
  CloseHandle(loaded);
  ASSERT_TRUE(dll.loaded());
  EXPECT_EQ(early_before, 0);
  EXPECT_EQ(early_after, -3);
  EXPECT_EQ(get_status(), -13);

  int32_t late = 1;
  std::thread([&] { late = get_status(); }).join();
  EXPECT_EQ(late, 0);

  // Each variant keeps a status word of its own: the -13 of sse2 must not show in the others, nor
  // may their errors change it.
  for (const Variant &variant : variants()) {
    if (!variant.runs || std::string(variant.tag) == "sse2") continue;
    EXPECT_EQ(dll.entry<GetStatus>(variant.tag, "get_status")(), STATUS_OK) << variant.tag;
    dll.entry<EngineOp>(variant.tag, "copy_engine")(nullptr);
    EXPECT_EQ(dll.entry<GetStatus>(variant.tag, "get_status")(), STATUS_NULL_ENGINE);
  }
  EXPECT_EQ(get_status(), -13);
}

TEST(LoadedAtRunTime, Drand48StartsFromTheStateAsLoadedAtEveryLoad) {
  // The Library is destroyed at the end of each turn, so the second load shows that neither the
  // drand48 step nor the srand48 seed of the first survives.
  for (int load = 0; load < 2; ++load) {
    Library dll;
    ASSERT_TRUE(dll.loaded());
    const auto drand48_of = reinterpret_cast<double (*)(void)>(dll.find("drand48"));
    const auto mrand48_of = reinterpret_cast<long (*)(void)>(dll.find("mrand48"));
    const auto srand48_of = reinterpret_cast<void (*)(long)>(dll.find("srand48"));
    ASSERT_NE(drand48_of, nullptr);
    // The step is x = a x + 11 modulo 2^48 and the result is x / 2^48, so 11 * 2^-48 means that
    // the state was 0 when loaded.
    EXPECT_EQ(drand48_of(), 11 * 0x1p-48) << "load " << load;
    // A 32-bit long, negative where bit 47 of the state is set.
    srand48_of(-123456789);
    // The first four values only advance the state; the fifth and sixth are compared.
    long values[6];
    for (long &value : values) value = mrand48_of();
    EXPECT_EQ(values[4], -743601248);
    EXPECT_EQ(values[5], -1072040072);
  }
}
