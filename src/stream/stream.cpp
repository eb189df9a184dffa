// SPDX-License-Identifier: Apache-2.0
// The standard-ABI stream interface.  Compiled once, for the baseline
// processor: it checks every request, picks a variant and reaches that
// variant's exported functions only through its VariantOps table.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "kestrel_stream.h"
#include "distributions/alias_table.h"
#include "distributions/multinomial_parameters.h"
#include "engines/mt19937/jump.h"
#include "seeding/seed_sequence.h"
#include "simd/processor.h"
#include "stream/variant_ops.h"

using kestrel::platform::bit;
using kestrel::platform::Feature;
using kestrel::stream::kShapes;
using kestrel::stream::Shape;
using kestrel::stream::VariantOps;
namespace seeding = kestrel::seeding;

// Each C entry point checks its request and then works through the table of the variant the stream
// was made with, kept in the handle next to the engine. The handle owns its engine, its
// distribution records and any entropy words, and kestrel_stream_delete releases them. Fills pass
// through a few templates that fix the order of the checks and send rejection sampling through
// fill_or_give_up. Positions move by the variant's own skip, by reading an EngineState, changing
// it and writing it back, or by drawing and discarding. Failures come back as a status and stay in
// a per-thread word.
struct kestrel_stream_record {
  const VariantOps *ops;
  int variant;
  // Fixed at creation: decode_state refuses a saved state of another kind, so loading cannot
  // change it.
  int kind;
  // Owned by the stream. fill_or_give_up may put an earlier copy in its place, so read the handle
  // from the stream again after a fill instead of keeping it.
  kestrel_engine engine;
  // A congruential engine from one seed or a philox4x32_10 engine, never
  // leapfrogged: its skip-ahead is exact and it may be leapfrogged.
  bool single_stream;
  // The entropy words of a seeded stream (null for raw seeds), copies and
  // spawned children included.
  uint32_t *seed_words;
  // Length of seed_words in words, 0 while that pointer is null.
  size_t seed_count;
  // One record per kind of values, made on first use, with the parameters
  // it holds.
  kestrel_distribution records[kShapes];
  // The parameters each record was last made or updated with. A row is unset until the record of
  // the same index exists. Shapes with fewer than three parameters hold 0 in the rest.
  double parameters[kShapes][3];
};

namespace {

// One word per thread, so failures on different threads do not overwrite each other. A successful
// call leaves it alone: it keeps the last failure until kestrel_stream_set_status replaces it.
__thread int stream_status = STATUS_OK;

// Expands to 0 +1 +1 +1, one term for each entry of the KESTREL_VARIANTS list.
constexpr int kVariantCount = 0
#define KESTREL_COUNT_VARIANT(NAME, name, number, bytes) +1
    KESTREL_VARIANTS(KESTREL_COUNT_VARIANT)
#undef KESTREL_COUNT_VARIANT
    ;

// Indexed by KESTREL_VARIANT_*; the numbers must run 1, 2, 3, ...
#define KESTREL_CHECK_VARIANT_NUMBER(NAME, name, number, bytes) \
  static_assert(KESTREL_VARIANT_##NAME == number && number >= 1 && number <= kVariantCount, \
                "variants are numbered 1 ... their count");
// variant_by_name returns the listed number and variant_ops is indexed with it, so a gap or a
// swapped number would select the wrong table. Slot 0 stays null because resolve_variant returns a
// number from 1 up or a negative status.
KESTREL_VARIANTS(KESTREL_CHECK_VARIANT_NUMBER)
#undef KESTREL_CHECK_VARIANT_NUMBER

const VariantOps *const variant_ops[kVariantCount + 1] = {
    nullptr,
#define KESTREL_VARIANT_OPS(NAME, name, number, bytes) &kestrel::name::stream_ops,
    KESTREL_VARIANTS(KESTREL_VARIANT_OPS)
#undef KESTREL_VARIANT_OPS
};

// The instruction sets each variant is compiled with, exactly CMake's
// KESTREL_FLAGS_<variant> (tests/check_facts.py compares them) ...
#define KESTREL_COMPILED_WITH_sse2 (bit(Feature::ssse3))
#define KESTREL_COMPILED_WITH_archavx2 (bit(Feature::avx2) | bit(Feature::fma) | bit(Feature::bmi2))
#define KESTREL_COMPILED_WITH_archavx512 \
  (bit(Feature::avx512f) | bit(Feature::avx512dq) | bit(Feature::avx512vl) | bit(Feature::bmi2))
// ... and what they imply: the older sets, and the register state the
// system must save.
constexpr uint32_t kSse2Needs = KESTREL_COMPILED_WITH_sse2 | bit(Feature::sse2) | bit(Feature::sse3);
// The needs accumulate, so a processor that passes the test of a wider variant passes those of the
// narrower ones too. os_ymm is separate from avx because a processor can have the instructions
// while the system does not save the wide registers.
constexpr uint32_t kArchavx2Needs =
    KESTREL_COMPILED_WITH_archavx2 | kSse2Needs | bit(Feature::avx) | bit(Feature::os_ymm);
// fma arrives here through kArchavx2Needs, although the flags of this variant do not list it.
constexpr uint32_t kArchavx512Needs =
    KESTREL_COMPILED_WITH_archavx512 | kArchavx2Needs | bit(Feature::os_zmm);
// Written by hand, unlike variant_ops, which grows with the list. The assertion below stops the
// build when a variant is added or renumbered, until this table and the assertion are brought into
// line.
constexpr uint32_t variant_needs[kVariantCount + 1] = {0, kSse2Needs, kArchavx2Needs,
                                                       kArchavx512Needs};
static_assert(KESTREL_VARIANT_SSE2 == 1 && KESTREL_VARIANT_ARCHAVX2 == 2 &&
                  KESTREL_VARIANT_ARCHAVX512 == 3 && kVariantCount == 3,
              "variant_needs lists every variant in order");

// a * b when it is at most `limit`, else false.  Every product of counts
// and sizes in this layer is taken here, so none can wrap.
bool checked_product(uint64_t a, uint64_t b, uint64_t limit, uint64_t *product) {
  // The builtin stores the wrapped product even when it reports an overflow, so *product means
  // something only after true. The limit alone would not do: 2^33 times 2^31 wraps to 0, which is
  // below any limit.
  return !__builtin_mul_overflow(a, b, product) && *product <= limit;
}

// The bytes of `count` elements of `size` bytes when an object can have
// them (at most PTRDIFF_MAX), else false.
bool object_bytes(size_t count, size_t size, size_t *bytes) {
  // *bytes is written only on success. With a 64-bit PTRDIFF_MAX of 2^63 - 1, 2^60 doubles need
  // 2^63 bytes and are refused, while one double fewer passes.
  uint64_t product;
  if (!checked_product(count, size, PTRDIFF_MAX, &product)) return false;
  *bytes = size_t(product);
  return true;
}

// Pairs with malloc in allocate_array; the default deleter of unique_ptr would call delete[] on
// memory that did not come from new[].
struct FreeDeleter {
  void operator()(void *memory) const { free(memory); }
};

// k elements of T, or null when they do not fit in memory.
template <typename T>
std::unique_ptr<T[], FreeDeleter> allocate_array(size_t k) {
  // A size that is too large and a malloc that fails both end as a null pointer, so the caller
  // needs one test. The elements are not initialized.
  size_t bytes = 0;
  T *memory = object_bytes(k, sizeof(T), &bytes) ? static_cast<T *>(malloc(bytes)) : nullptr;
  return std::unique_ptr<T[], FreeDeleter>(memory);
}

// An output of n elements of `size` bytes that some buffer could be:
// non-null unless empty, its bytes an object's size, its end inside the
// address space.
bool output_possible(const void *out, size_t n, size_t size) {
  if (n == 0) return true;
  size_t bytes;
  uintptr_t end;
  // The order matters: object_bytes sets `bytes` before the addition reads it. The addition
  // refuses a buffer that would run past the last address, such as 20 bytes starting 16 below the
  // top. This is arithmetic only and does not show that the memory exists.
  return out != nullptr && object_bytes(n, size, &bytes) &&
         !__builtin_add_overflow(uintptr_t(out), bytes, &end);
}

bool valid_variant(int variant) { return variant >= 1 && variant <= kVariantCount; }

// The variant must lie in 1 ... kVariantCount, since it indexes variant_needs without a check;
// callers test valid_variant first or loop inside that range. The comparison is with `needs`, not
// with 0, because one missing feature is enough to rule the variant out.
bool runs_here(int variant) {
  const uint32_t needs = variant_needs[variant];
  return (kestrel::platform::processor_features() & needs) == needs;
}

int variant_by_name(const char *name) {
// Becomes one exact, case-sensitive comparison for each variant. The macro parameter is spelled
// name_ because one called `name` would also replace the function's argument inside strcmp.
#define KESTREL_MATCH_VARIANT(NAME, name_, number, bytes) \
  if (strcmp(name, #name_) == 0) return number;
  KESTREL_VARIANTS(KESTREL_MATCH_VARIANT)
#undef KESTREL_MATCH_VARIANT
  if (strcmp(name, "auto") == 0) return KESTREL_VARIANT_AUTO;
  return -1;
}

// The variant a request names, or a status: AUTO is KESTREL_VARIANT where
// set, else the widest variant that runs here.
int resolve_variant(int requested) {
  if (requested == KESTREL_VARIANT_AUTO) {
    // Read again at each AUTO request, so a change of the environment affects streams made later
    // and not those that exist. A variant asked for by number ignores it. An empty value counts as
    // unset, "auto" falls through to the search below, and an unknown name is an error instead of
    // a silent fallback.
    const char *forced = getenv("KESTREL_VARIANT");
    if (forced != nullptr && *forced != '\0') {
      requested = variant_by_name(forced);
      if (requested < 0) return STATUS_BAD_ARGUMENT;
    }
  }
  if (requested == KESTREL_VARIANT_AUTO) {
    // Tries 3, then 2, then 1: a processor with the AVX2 needs but without AVX-512 gets 2.
    for (int variant = kVariantCount; variant >= 1; --variant)
      if (runs_here(variant)) return variant;
    return STATUS_UNSUPPORTED;
  }
  // A number that came from the environment passes through here as well. A variant that was named
  // but cannot run is reported and not replaced by a narrower one.
  if (!valid_variant(requested)) return STATUS_BAD_ARGUMENT;
  return runs_here(requested) ? requested : STATUS_UNSUPPORTED;
}

// Records a failure in the stream word and, where known, the variant's word.
int fail(const VariantOps *ops, int status) {
  // `ops` is null when the failure comes before a variant is chosen or when there is no stream to
  // take it from. The status is handed back so that callers can write return fail(...); functions
  // that return a handle follow it with a comma and nullptr.
  stream_status = status;
  if (ops != nullptr) ops->set_status(status);
  return status;
}

// raw_bits chooses between the u32 and u64 fills, seed_bits decides fits_seed and whether seeds
// are narrowed, and the two flags choose how a stream is skipped, split and guarded. A listed kind
// with neither flag is mt19937.
struct KindFacts {
  int raw_bits;
  int seed_bits;
  bool congruential;
  // philox4x32_10: a position is a counter, moved in constant time however
  // the stream was made or leapfrogged; u64 values are pairs of words.
  bool counter_based;
};

bool valid_kind(int kind) { return kind >= 0 && kind < KESTREL_ENGINE_KIND_COUNT; }

KindFacts facts_of(int kind) {
  switch (kind) {
// congruential is defined by exclusion: a kind added to the list counts as congruential, with the
// skips, periods and engine copies that follow from it, unless it is excluded here.
#define KESTREL_KIND_FACTS(NAME, name, number, raw_bits, seed_bits) \
  case KESTREL_ENGINE_##NAME:                                       \
    return {raw_bits, seed_bits,                                    \
            KESTREL_ENGINE_##NAME != KESTREL_ENGINE_MT19937 &&      \
                KESTREL_ENGINE_##NAME != KESTREL_ENGINE_PHILOX4X32_10, \
            KESTREL_ENGINE_##NAME == KESTREL_ENGINE_PHILOX4X32_10};
    KESTREL_ENGINE_KINDS(KESTREL_KIND_FACTS)
#undef KESTREL_KIND_FACTS
  }
  return {0, 0, false, false};
}

// A stream around `engine`, or null (out of memory, the engine released).
kestrel_stream wrap(const VariantOps *ops, int variant, int kind, kestrel_engine engine,
                    bool single_stream) {
  auto *stream = static_cast<kestrel_stream>(malloc(sizeof(kestrel_stream_record)));
  if (stream == nullptr) {
    ops->delete_engine(engine);
    return nullptr;
  }
  stream->ops = ops;
  stream->variant = variant;
  stream->kind = kind;
  stream->engine = engine;
  stream->single_stream = single_stream;
  stream->seed_words = nullptr;
  stream->seed_count = 0;
  // prepare_record and kestrel_stream_delete tell a missing record by null, and malloc leaves
  // memory unset. `parameters` may stay unset because it is read only beside a record that exists.
  for (int shape = 0; shape < kShapes; ++shape) stream->records[shape] = nullptr;
  return stream;
}

// The status of a constructor of the vector interface that returned null.
int constructor_failure(const VariantOps *ops) { return ops->get_status(); }

// For a 32-bit kind 4294967295 passes and 4294967296 does not. Without this test the later
// narrowing to uint32_t would turn different seeds into the same stream.
bool fits_seed(int kind, uint64_t seed) {
  return facts_of(kind).seed_bits == 64 || seed <= UINT32_MAX;
}

// The stream's record for `shape`, made on first use and updated when the
// parameters change; STATUS_NO_MEMORY when it cannot be made.
int prepare_record(kestrel_stream stream, Shape shape, double first, double second,
                   double third, kestrel_distribution *record) {
  const int index = int(shape);
  // A reference into the stream, so the assignment below stores the new record where
  // kestrel_stream_delete will find it.
  kestrel_distribution &held = stream->records[index];
  double *parameters = stream->parameters[index];
  if (held == nullptr) {
    held = stream->ops->new_distribution(shape, first, second, third);
    // The slot is still null at this point, so the next fill of this shape tries again.
    if (held == nullptr) return fail(stream->ops, STATUS_NO_MEMORY);
  } else if (parameters[0] != first || parameters[1] != second || parameters[2] != third) {
    // Changing a record in place keeps one record per shape for the life of the stream. Repeated
    // fills with the same parameters skip this call and cost three comparisons.
    stream->ops->update_distribution(shape, held, first, second, third);
  }
  parameters[0] = first;
  parameters[1] = second;
  parameters[2] = third;
  *record = held;
  return STATUS_OK;
}

template <class T>
bool uniform_bounds_usable(T a, T b) {
  // The last test refuses bounds that are finite but too far apart: -3e38f and 3e38f differ by
  // 6e38, above the largest float of about 3.4e38. The cast to T makes the test apply to the width
  // in the element type and not in a wider one used for the calculation.
  return isfinite(a) && isfinite(b) && a < b && isfinite(T(b - a));
}

template <class T>
bool normal_parameters_usable(T mean, T sigma) {
  return isfinite(mean) && isfinite(sigma) && sigma > 0;
}

// The parameter checks of the transformed distributions' fills, by the
// `check` of their list: a location finite, a scale or shape finite and > 0.
template <class T>
bool usable_nothing(T, T) {
  // Each usable_ function takes two values whatever the arity of its distribution, so that
  // KESTREL_TRANSFORMED_FILL_ can call any of them in the same way.
  return true;
}
template <class T>
bool usable_scale(T scale, T) {
  return isfinite(scale) && scale > 0;
}
template <class T>
bool usable_location_scale(T location, T scale) {
  // usable_scale ignores its second argument; the scale is repeated only to fill the place.
  return isfinite(location) && usable_scale(scale, scale);
}
template <class T>
bool usable_shape_scale(T shape, T scale) {
  return usable_scale(shape, shape) && usable_scale(scale, scale);
}
template <class T>
bool usable_shapes(T first, T second) {
  return usable_shape_scale(first, second);
}

// Shapes sampled by rejection (distributions/rejection.h).
bool rejects(Shape shape) {
  // fill_shape uses the answer to choose fill_or_give_up. A shape that rejects but is not listed
  // here would report STATUS_OK even when its fill had given up, because the direct path does not
  // look at the variant's word.
  switch (shape) {
#define KESTREL_REJECTING_SHAPE_(Name, name, arity, check, first, second) \
  case Shape::name##_float:                                              \
  case Shape::name##_double:
    KESTREL_REJECTION_DISTRIBUTIONS(KESTREL_REJECTING_SHAPE_)
#undef KESTREL_REJECTING_SHAPE_
    case Shape::poisson_int:
    case Shape::binomial_int:
    case Shape::negative_binomial_int:
    case Shape::hypergeometric_int:
      return true;
    default:
      return false;
  }
}

// fill(engine) for a fill that rejects candidates.  Such a fill gives up,
// with STATUS_UNSUPPORTED in the variant's word, on a run of rejections that
// only a degenerate stream makes (a congruential stream of short period: the
// mcg59 stream from seed 2^57 is constant).  Only congruential streams can
// be degenerate; for them the engine is copied first, so that a fill that
// gives up leaves the stream where it was.
template <class Fill>
int fill_or_give_up(kestrel_stream stream, Fill fill) {
  const VariantOps *ops = stream->ops;
  if (!facts_of(stream->kind).congruential) {
    fill(stream->engine);
    return STATUS_OK;
  }
  // Taken before anything is drawn, since an engine that has moved on cannot be wound back. Each
  // such fill of a congruential stream pays for one engine copy, whatever its length; without the
  // copy the fill does not start.
  kestrel_engine before = ops->copy_engine(stream->engine);
  if (before == nullptr) return fail(ops, STATUS_NO_MEMORY);
  // Clears the variant's word, so that a STATUS_UNSUPPORTED left by an earlier call is not taken
  // for this fill giving up. The old value is kept in `word`.
  const int32_t word = ops->set_status(STATUS_OK);
  fill(stream->engine);
  const bool gave_up = ops->get_status() == STATUS_UNSUPPORTED;
  // The outcome has been read, so the caller's status goes back. A fill that succeeds leaves the
  // variant's word as it was; one that gave up sets it again through fail below.
  ops->set_status(word);
  if (!gave_up) {
    ops->delete_engine(before);
    return STATUS_OK;
  }
  // The engine that moved is dropped and the copy takes over, so the stream stands where it did
  // before the call and its engine handle has changed.
  ops->delete_engine(stream->engine);
  stream->engine = before;
  return fail(ops, STATUS_UNSUPPORTED);
}

// A distribution fill: parameters (`usable`, else `parameter_status`), then
// stream, output, record and values.
template <class T>
int fill_shape(kestrel_stream stream, Shape shape, bool usable, int parameter_status,
               double first, double second, size_t n, T *out,
               void (*VariantOps::*fill)(kestrel_engine, kestrel_distribution, size_t, T *),
               double third = 0) {
  // Parameters are judged before the stream: bad parameters with a null stream give
  // parameter_status and not STATUS_NULL_ENGINE.
  if (!usable) return fail(stream == nullptr ? nullptr : stream->ops, parameter_status);
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (!output_possible(out, n, sizeof(T))) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  // An empty fill has its arguments checked, but makes no record and draws nothing.
  if (n == 0) return STATUS_OK;
  kestrel_distribution record;
  const int status = prepare_record(stream, shape, first, second, third, &record);
  if (status != STATUS_OK) return status;
  // The lambda takes the engine as an argument instead of reading it from the stream, so
  // fill_or_give_up decides which engine is drawn from.
  if (rejects(shape)) {
    return fill_or_give_up(stream, [&](kestrel_engine engine) {
      (stream->ops->*fill)(engine, record, n, out);
    });
  }
  (stream->ops->*fill)(stream->engine, record, n, out);
  return STATUS_OK;
}

// `fill` points to a member of VariantOps that is itself a function pointer: ops->*fill selects
// the entry in this stream's table and the call follows. One template thus serves both widths and
// each variant.
template <class T>
int fill_raw(kestrel_stream stream, int bits, size_t n, T *out,
             void (*VariantOps::*fill)(kestrel_engine, size_t, T *)) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  const KindFacts facts = facts_of(stream->kind);
  // A counter-based stream delivers both widths, the other kinds only their own. This comes before
  // the output is looked at, so the wrong width is reported even for n = 0.
  if (facts.raw_bits != bits && !facts.counter_based) return fail(stream->ops, STATUS_UNSUPPORTED);
  if (!output_possible(out, n, sizeof(T))) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  if (n != 0) (stream->ops->*fill)(stream->engine, n, out);
  return STATUS_OK;
}

// No distribution record is involved: the variant receives the kind with each call. The fill goes
// through fill_or_give_up, so a congruential engine is copied first here too.
template <class T>
int fill_canonical(kestrel_stream stream, size_t n, T *out,
                   void (*VariantOps::*fill)(kestrel_engine, int, size_t, T *)) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (!output_possible(out, n, sizeof(T))) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  if (n == 0) return STATUS_OK;
  return fill_or_give_up(stream, [&](kestrel_engine engine) {
    (stream->ops->*fill)(engine, stream->kind, n, out);
  });
}

// Bounds first (lo <= hi, else STATUS_BAD_PARAMETERS), as the distribution
// fills check their parameters first.
template <class T>
int fill_bounded(kestrel_stream stream, bool ordered, T lo, T span, size_t n, T *out,
                 void (*VariantOps::*fill)(kestrel_engine, int, T, T, size_t, T *)) {
  // `ordered` is the caller's lo <= hi in the type of the bounds. It has to be decided there,
  // because lo and span arrive as unsigned numbers that no longer show the order.
  if (!ordered) return fail(stream == nullptr ? nullptr : stream->ops, STATUS_BAD_PARAMETERS);
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (!output_possible(out, n, sizeof(T))) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  if (n == 0) return STATUS_OK;
  return fill_or_give_up(stream, [&](kestrel_engine engine) {
    (stream->ops->*fill)(engine, stream->kind, lo, span, n, out);
  });
}

// From here on an mt19937 skip jumps by a polynomial computed for the count
// (0.25 ms for the jump and 6 to 9 us a bit above the 14th) rather than
// drawing the values (about 0.25 ns each): drawing 2^20 values costs a
// little less than the jump, 2^21 more.
constexpr uint64_t kMt19937JumpFrom = uint64_t(1) << 21;

// Moves a stream on by drawing and discarding: exact for every stream.
template <class T>
void discard_raw(kestrel_stream stream, uint64_t count,
                 void (*VariantOps::*fill)(kestrel_engine, size_t, T *)) {
  // A count of 3000 is drawn as 1024, 1024 and 952. The scratch array takes at most 8 KiB of
  // stack, and the time grows with the count.
  constexpr size_t kChunk = 1024;
  T scratch[kChunk];
  for (; count != 0; count -= count < kChunk ? count : kChunk)
    (stream->ops->*fill)(stream->engine, count < kChunk ? size_t(count) : kChunk, scratch);
}
void discard(kestrel_stream stream, uint64_t count) {
  // The count is in raw values of the kind's own width, so the width of the draw must match it;
  // drawing the other width would move the stream by a different amount or not be possible.
  if (facts_of(stream->kind).raw_bits == 64)
    discard_raw(stream, count, &VariantOps::fill_u64);
  else
    discard_raw(stream, count, &VariantOps::fill_u32);
}

// The saved-state format: little-endian fields at fixed offsets.
constexpr char kStateMagic[8] = {'K', 'S', 'T', 'R', 'S', 'T', 'A', 'T'};
// decode_state accepts exactly this number, so a change to the layout needs a new one to keep old
// bytes from being read by the new rules.
constexpr uint32_t kStateVersion = 1;
// The magic takes bytes 0 to 7, the version starts at 8, the kind at 12, two 8-byte fields at 16
// and 24, a 4-byte field at 32 and four zero bytes at 36. What the fields at 16, 24 and 32 hold
// depends on the kind.
constexpr size_t kStateHeaderBytes = 40;
constexpr size_t kStateWordsBytes = 4 * kestrel::mt19937::kWords;
// The public constant is the size of the longest state, that of mt19937, so a buffer of that size
// holds a state of each kind.
static_assert(kStateHeaderBytes + kStateWordsBytes == KESTREL_STREAM_STATE_BYTES,
              "the header's state size");

// philox4x32_10: the counter after the header.
constexpr size_t kStateCounterBytes = 16;

// 56 bytes for philox4x32_10 and 40 for a congruential kind. Saving reports this size and loading
// demands exactly it.
size_t state_bytes(int kind) {
  if (kind == KESTREL_ENGINE_MT19937) return kStateHeaderBytes + kStateWordsBytes;
  if (kind == KESTREL_ENGINE_PHILOX4X32_10) return kStateHeaderBytes + kStateCounterBytes;
  return kStateHeaderBytes;
}

// Shifting makes the bytes the same on machines of either byte order: 0x0102 in 4 bytes is written
// as 02 01 00 00. Bits above the requested bytes are dropped.
void put_le(unsigned char *at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
uint64_t get_le(const unsigned char *at, int bytes) {
  uint64_t value = 0;
  // The cast comes before the shift, because a byte promoted to int could not be shifted by 32 or
  // more.
  for (int i = 0; i < bytes; ++i) value |= uint64_t(at[i]) << (8 * i);
  return value;
}

void encode_state(const kestrel::EngineState &state, unsigned char *out) {
  memcpy(out, kStateMagic, sizeof kStateMagic);
  put_le(out + 8, kStateVersion, 4);
  put_le(out + 12, uint32_t(state.kind), 4);
  if (state.kind == KESTREL_ENGINE_PHILOX4X32_10) {
    // This kind reuses the header: the key sits where others keep `next`, the stride where they
    // keep `step`, and the word where mt19937 keeps its position.
    put_le(out + 16, state.key, 8);
    put_le(out + 24, state.stride, 8);
    put_le(out + 32, state.at.word, 4);
    put_le(out + 36, 0, 4);
    put_le(out + kStateHeaderBytes, state.at.counter[0], 8);
    put_le(out + kStateHeaderBytes + 8, state.at.counter[1], 8);
    return;
  }
  const bool words = state.kind == KESTREL_ENGINE_MT19937;
  // Fields a kind does not use are written as 0, and decode_state refuses anything else in them.
  // Changing what is written here therefore needs the matching change there.
  put_le(out + 16, words ? 0 : state.next, 8);
  put_le(out + 24, words ? 0 : state.step, 8);
  put_le(out + 32, words ? uint32_t(state.position) : 0, 4);
  put_le(out + 36, 0, 4);
  if (words)
    for (int j = 0; j < kestrel::mt19937::kWords; ++j)
      put_le(out + kStateHeaderBytes + 4 * j, state.words[j], 4);
}

// STATUS_OK with *state filled, or STATUS_BAD_ARGUMENT.
int decode_state(const unsigned char *in, size_t size, int kind, kestrel::EngineState *state) {
  // The size is compared first and the chain stops at the first mismatch, so a short buffer is
  // refused before memcmp or get_le reads from it. A state of another kind fails here even when
  // its length happens to fit.
  if (size != state_bytes(kind) || memcmp(in, kStateMagic, sizeof kStateMagic) != 0 ||
      get_le(in + 8, 4) != kStateVersion || get_le(in + 12, 4) != uint64_t(kind) ||
      get_le(in + 36, 4) != 0)
    return STATUS_BAD_ARGUMENT;
  // Leaves the fields that belong to other kinds at 0 instead of holding whatever was on the
  // caller's stack.
  memset(state, 0, sizeof *state);
  state->kind = kind;
  if (kind == KESTREL_ENGINE_PHILOX4X32_10) {
    state->key = get_le(in + 16, 8);
    state->stride = get_le(in + 24, 8);
    const uint64_t word = get_le(in + 32, 4);
    // Each philox4x32 counter yields four 32-bit words, so the place within them runs from 0 to 3.
    if (word > 3) return STATUS_BAD_ARGUMENT;
    state->at.word = uint32_t(word);
    state->at.counter[0] = get_le(in + kStateHeaderBytes, 8);
    state->at.counter[1] = get_le(in + kStateHeaderBytes + 8, 8);
  } else if (kind == KESTREL_ENGINE_MT19937) {
    // These two slots carry `next` and `step` for the congruential kinds; the encoder writes 0
    // there for mt19937.
    if (get_le(in + 16, 8) != 0 || get_le(in + 24, 8) != 0) return STATUS_BAD_ARGUMENT;
    state->position = int32_t(get_le(in + 32, 4));
    if (get_le(in + 32, 4) > uint64_t(kestrel::mt19937::kWords)) return STATUS_BAD_ARGUMENT;
    for (int j = 0; j < kestrel::mt19937::kWords; ++j)
      state->words[j] = uint32_t(get_le(in + kStateHeaderBytes + 4 * j, 4));
  } else {
    if (get_le(in + 32, 4) != 0) return STATUS_BAD_ARGUMENT;
    state->next = get_le(in + 16, 8);
    state->step = get_le(in + 24, 8);
  }
  // The tests above cover the format. Whether the values form a state an engine can hold is left
  // to this last check.
  return kestrel::check_engine_state(*state);
}

// The number of values before a congruential stream whose next value is
// `next` repeats.
uint64_t congruential_period(int kind, uint64_t next) {
  // The remaining congruential kinds have one period, 2147483646, whatever their state.
  if (kind != KESTREL_ENGINE_MCG59) return (uint64_t(1) << 31) - 2;
  // `next` must not be 0, for which the builtin has no defined result. Factors of two in an mcg59
  // value survive each step and shorten the period: an odd value gives 2^57, a value of 8 gives
  // 2^54, and 2^57 gives 1. The test for 57 also keeps the shift count from going negative.
  const int twos = __builtin_ctzll(next);
  return twos >= 57 ? 1 : uint64_t(1) << (57 - twos);
}

// Moves an mt19937 stream on by `move`(its words, count): a jump of count
// times 2^128 values, or of count values.
int move_mt19937(kestrel_stream stream, bool (*move)(uint32_t (&)[kestrel::mt19937::kWords], uint64_t),
                 uint64_t count) {
  if (count == 0) return STATUS_OK;
  kestrel::EngineState state;
  int status = stream->ops->read_state(stream->engine, &state);
  if (status != STATUS_OK) return status;
  // `move` works on a local copy, so a failure here leaves the engine where it was. The status is
  // returned without being recorded; the entry points pass it to fail.
  if (!move(state.words, count)) return STATUS_NO_MEMORY;
  return stream->ops->write_state(stream->engine, state);
}

// Moves a philox4x32_10 stream to `move`(its state): constant time.
template <class Move>
int move_philox(kestrel_stream stream, Move move) {
  // The same read, change and write back as move_mt19937, except that `move` cannot fail.
  // Recording the status is again the caller's part.
  kestrel::EngineState state;
  int status = stream->ops->read_state(stream->engine, &state);
  if (status != STATUS_OK) return status;
  move(state);
  return stream->ops->write_state(stream->engine, state);
}

// Skips count_high x 2^64 + count_low values of a philox4x32_10 stream.
int skip_philox(kestrel_stream stream, uint64_t count_low, uint64_t count_high) {
  // The stride goes along so that a leapfrogged stream is moved by the values it delivers, not by
  // those of the sequence it was taken from.
  return move_philox(stream, [&](kestrel::EngineState &state) {
    state.at = kestrel::philox::advance(state.at, count_low, count_high, state.stride);
  });
}

// Keeps a copy of `count` entropy words (count > 0) in the stream; false
// when out of memory.
bool keep_seed_words(kestrel_stream stream, const uint32_t *words, size_t count) {
  // Meant for a stream fresh from wrap, whose seed_words is null; a buffer already held would not
  // be freed. The count is set last, so after a failure the stream still has a null pointer with a
  // count of 0 and can be deleted as usual.
  size_t bytes;
  if (!object_bytes(count, sizeof(uint32_t), &bytes)) return false;
  stream->seed_words = static_cast<uint32_t *>(malloc(bytes));
  if (stream->seed_words == nullptr) return false;
  memcpy(stream->seed_words, words, bytes);
  stream->seed_count = count;
  return true;
}

}  // namespace

extern "C" {

kestrel_stream kestrel_stream_new_philox(uint64_t key, uint64_t stream_id, int variant) {
  // The order is fixed: the key first, then the stream id. The two seeds describe one stream,
  // which is why kestrel_stream_new_ex marks this kind as a single stream even with a count of 2.
  const uint64_t seeds[2] = {key, stream_id};
  return kestrel_stream_new_ex(KESTREL_ENGINE_PHILOX4X32_10, 2, seeds, variant);
}

kestrel_stream kestrel_stream_new(int kind, uint64_t seed, int variant) {
  if (!valid_kind(kind)) return fail(nullptr, STATUS_BAD_ARGUMENT), nullptr;
  const int resolved = resolve_variant(variant);
  // Until a variant is resolved there is no table, so the failure goes to the stream word alone.
  // The test relies on failure statuses being negative and variant numbers positive.
  if (resolved < 0) return fail(nullptr, resolved), nullptr;
  const VariantOps *ops = variant_ops[resolved];
  if (!fits_seed(kind, seed)) return fail(ops, STATUS_BAD_ARGUMENT), nullptr;
  kestrel_engine engine = ops->new_engine(kind, seed);
  // The variant has left its reason in its own word; it is read there and copied to the stream
  // word.
  if (engine == nullptr) return fail(ops, constructor_failure(ops)), nullptr;
  const KindFacts facts = facts_of(kind);
  // One seed makes one sequence, so the kinds that can be leapfrogged start out as single streams;
  // mt19937 does not.
  kestrel_stream stream = wrap(ops, resolved, kind, engine, facts.congruential || facts.counter_based);
  // wrap has already released the engine when it returns null, so deleting it here would release
  // it twice.
  if (stream == nullptr) return fail(ops, STATUS_NO_MEMORY), nullptr;
  return stream;
}

kestrel_stream kestrel_stream_new_ex(int kind, size_t count, const uint64_t *seeds,
                                     int variant) {
  if (!valid_kind(kind)) return fail(nullptr, STATUS_BAD_ARGUMENT), nullptr;
  const int resolved = resolve_variant(variant);
  if (resolved < 0) return fail(nullptr, resolved), nullptr;
  const VariantOps *ops = variant_ops[resolved];
  // Comes before the seeds are read, and makes the int32_t(count) casts below exact.
  if (count > size_t(INT32_MAX)) return fail(ops, STATUS_BAD_COUNT), nullptr;
  if (seeds == nullptr) return fail(ops, STATUS_BAD_ARGUMENT), nullptr;
  for (size_t i = 0; i < count; ++i)
    if (!fits_seed(kind, seeds[i])) return fail(ops, STATUS_BAD_ARGUMENT), nullptr;

  kestrel_engine engine;
  // new_engine_ex receives the seeds in the width of the kind, so the caller's uint64_t array can
  // be passed on only for the 64-bit kinds.
  if (facts_of(kind).seed_bits == 64) {
    engine = ops->new_engine_ex(kind, int32_t(count), seeds);
  } else {
    // The 32-bit kinds take their seeds as uint32_t.
    size_t bytes;
    // A count of 0 still asks for one element, because malloc(0) may return null and would be
    // taken for a lack of memory.
    auto *narrow = object_bytes(count == 0 ? 1 : count, sizeof(uint32_t), &bytes)
                       ? static_cast<uint32_t *>(malloc(bytes))
                       : nullptr;
    if (narrow == nullptr) return fail(ops, STATUS_NO_MEMORY), nullptr;
    for (size_t i = 0; i < count; ++i) narrow[i] = uint32_t(seeds[i]);
    engine = ops->new_engine_ex(kind, int32_t(count), narrow);
    free(narrow);
  }
  if (engine == nullptr) return fail(ops, constructor_failure(ops)), nullptr;
  // Several seeds give a congruential engine several sequences side by side, which neither the
  // exact skip nor leapfrog covers. For a counter-based kind the seeds describe one sequence, so
  // their number does not matter.
  const bool single_stream =
      (facts_of(kind).congruential && count <= 1) || facts_of(kind).counter_based;
  kestrel_stream stream = wrap(ops, resolved, kind, engine, single_stream);
  if (stream == nullptr) return fail(ops, STATUS_NO_MEMORY), nullptr;
  return stream;
}

// The state is derived from the entropy words and the key together. Only the words are kept in the
// stream, so a caller who wants to make the same stream again must remember the key.
kestrel_stream kestrel_stream_new_seeded_key(int kind, const uint32_t *words, size_t count,
                                            const uint32_t *key, size_t key_count,
                                            int variant) {
  if (!valid_kind(kind)) return fail(nullptr, STATUS_BAD_ARGUMENT), nullptr;
  const int resolved = resolve_variant(variant);
  if (resolved < 0) return fail(nullptr, resolved), nullptr;
  const VariantOps *ops = variant_ops[resolved];
  if ((key == nullptr && key_count != 0) || (words == nullptr && count != 0))
    return fail(ops, STATUS_BAD_ARGUMENT), nullptr;
  // Must live until keep_seed_words has copied it, because `words` may point here. With system
  // entropy, kestrel_stream_seed_words later returns the words that were actually used.
  uint32_t system_words[seeding::kSystemEntropyWords];
  if (count == 0) {
    count = seeding::kSystemEntropyWords;
    if (!seeding::system_entropy(system_words, count))
      return fail(ops, STATUS_UNSUPPORTED), nullptr;
    words = system_words;
  }
  const kestrel::EngineState state =
      seeding::seeded_state(kind, seeding::mix_entropy(words, count, key, key_count));
  // Seed 1 only serves to obtain an engine of the right kind; write_state replaces its state
  // before anything is drawn.
  kestrel_engine engine = ops->new_engine(kind, 1);
  if (engine == nullptr) return fail(ops, constructor_failure(ops)), nullptr;
  const int status = ops->write_state(engine, state);
  if (status != STATUS_OK) {
    // No stream owns the engine yet, so it is released directly. Once wrap has succeeded,
    // kestrel_stream_delete is the one to call, as it releases the engine along with the stream.
    ops->delete_engine(engine);
    return fail(ops, status), nullptr;
  }
  const KindFacts facts = facts_of(kind);
  kestrel_stream stream = wrap(ops, resolved, kind, engine, facts.congruential || facts.counter_based);
  if (stream == nullptr) return fail(ops, STATUS_NO_MEMORY), nullptr;
  if (!keep_seed_words(stream, words, count)) {
    kestrel_stream_delete(stream);
    return fail(ops, STATUS_NO_MEMORY), nullptr;
  }
  return stream;
}

kestrel_stream kestrel_stream_new_seeded(int kind, const uint32_t *words, size_t count,
                                         int variant) {
  return kestrel_stream_new_seeded_key(kind, words, count, nullptr, 0, variant);
}

int kestrel_stream_seed_words(kestrel_stream stream, uint32_t *words, size_t capacity,
                              size_t *count) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (stream->seed_words == nullptr) return fail(stream->ops, STATUS_UNSUPPORTED);
  // Set before the capacity is tested, so a caller whose buffer is too small still learns the
  // size. Passing null for `words` asks for the size alone.
  if (count != nullptr) *count = stream->seed_count;
  if (words == nullptr) return STATUS_OK;
  if (capacity < stream->seed_count) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  memcpy(words, stream->seed_words, stream->seed_count * sizeof(uint32_t));
  return STATUS_OK;
}

int kestrel_seed_sequence_generate(const uint32_t *words, size_t count, const uint32_t *key,
                                   size_t key_count, size_t n, uint32_t *out) {
  if ((words == nullptr && count != 0) || (key == nullptr && key_count != 0) ||
      !output_possible(out, n, sizeof(uint32_t)))
    return fail(nullptr, STATUS_BAD_ARGUMENT);
  // The same mixing as in kestrel_stream_new_seeded_key, with the output handed over as plain
  // words. There is no stream here, so a failure above reaches only the stream word.
  seeding::generate_words(seeding::mix_entropy(words, count, key, key_count), out, n);
  return STATUS_OK;
}

// The copy has its own engine at the same position and its own entropy words, so either stream can
// be used or deleted without the other. Distribution records are not copied; the new stream makes
// its own when it first needs them.
kestrel_stream kestrel_stream_copy(kestrel_stream stream) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE), nullptr;
  kestrel_engine engine = stream->ops->copy_engine(stream->engine);
  if (engine == nullptr) return fail(stream->ops, constructor_failure(stream->ops)), nullptr;
  kestrel_stream copy =
      wrap(stream->ops, stream->variant, stream->kind, engine, stream->single_stream);
  if (copy == nullptr) return fail(stream->ops, STATUS_NO_MEMORY), nullptr;
  if (stream->seed_words != nullptr &&
      !keep_seed_words(copy, stream->seed_words, stream->seed_count)) {
    kestrel_stream_delete(copy);
    return fail(stream->ops, STATUS_NO_MEMORY), nullptr;
  }
  return copy;
}

// Records and engine go back to the variant that made them, so the table is used before the
// stream's own memory is freed. A null stream is accepted, as free accepts null.
void kestrel_stream_delete(kestrel_stream stream) {
  if (stream == nullptr) return;
  for (kestrel_distribution record : stream->records)
    if (record != nullptr) stream->ops->delete_distribution(record);
  stream->ops->delete_engine(stream->engine);
  free(stream->seed_words);
  free(stream);
}

int kestrel_stream_variant(kestrel_stream stream) {
  return stream == nullptr ? fail(nullptr, STATUS_NULL_ENGINE) : stream->variant;
}

int kestrel_stream_kind(kestrel_stream stream) {
  return stream == nullptr ? fail(nullptr, STATUS_NULL_ENGINE) : stream->kind;
}

// Long mt19937 skips jump by polynomial. Short ones, and skips of congruential streams with
// several seeds or a leapfrog, draw and discard, which takes time in proportion to the count. The
// others use the engine's own skip. The mt19937 test comes first because that kind is never a
// single stream and would otherwise always be drawn.
int kestrel_stream_skip_ahead(kestrel_stream stream, uint64_t count) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (stream->kind == KESTREL_ENGINE_MT19937 && count >= kMt19937JumpFrom) {
    const int status = move_mt19937(stream, kestrel::mt19937::jump_by, count);
    return status == STATUS_OK ? STATUS_OK : fail(stream->ops, status);
  }
  if (!stream->single_stream && !facts_of(stream->kind).counter_based) {
    discard(stream, count);
    return STATUS_OK;
  }
  // The vector interface's counts stop at 2^63 - 1; skips compose.
  while (count != 0) {
    // A count of 2^64 - 1 is skipped in three steps: 2^63 - 1, again 2^63 - 1, and 1.
    const uint64_t step = count > uint64_t(INT64_MAX) ? uint64_t(INT64_MAX) : count;
    stream->ops->skipahead_engine(stream->engine, int64_t(step));
    count -= step;
  }
  return STATUS_OK;
}

int kestrel_stream_skip_ahead_u128(kestrel_stream stream, uint64_t count_high,
                                   uint64_t count_low) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  // A count that fits in 64 bits works for each kind; only larger ones need a counter.
  if (count_high == 0) return kestrel_stream_skip_ahead(stream, count_low);
  if (!facts_of(stream->kind).counter_based) return fail(stream->ops, STATUS_UNSUPPORTED);
  // The halves change places: this function takes the high half first, skip_philox the low half.
  const int status = skip_philox(stream, count_low, count_high);
  return status == STATUS_OK ? STATUS_OK : fail(stream->ops, status);
}

int kestrel_stream_skips_fast(kestrel_stream stream) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  // A philox4x32_10 stream stays at 1 after a leapfrog, while a congruential one drops to 0.
  // mt19937 gives 0 although its long skips jump.
  return stream->single_stream || facts_of(stream->kind).counter_based ? 1 : 0;
}

// With offset 1 and stride 3 the stream goes on with values 1, 4, 7 and so on of its former
// sequence, counted from 0 at the current position. The arguments are checked before the engine is
// touched, so a refused call leaves the stream as it was.
int kestrel_stream_leapfrog(kestrel_stream stream, int32_t offset, int32_t stride) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (!stream->single_stream) return fail(stream->ops, STATUS_UNSUPPORTED);
  if (offset < 0) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  if (stride < 1) return fail(stream->ops, STATUS_BAD_STRIDE);
  // Every value from `offset` on: the same single stream, skipped.
  if (stride == 1) return kestrel_stream_skip_ahead(stream, uint64_t(offset));
  stream->ops->leapfrog_engine(stream->engine, offset, stride);
  // From now on a further leapfrog is refused, for philox4x32_10 too. Skips of a congruential
  // stream fall back to drawing, while a philox4x32_10 stream keeps its fast skip because that
  // depends on the kind.
  stream->single_stream = false;
  return STATUS_OK;
}

int kestrel_stream_jump(kestrel_stream stream, uint64_t count) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (facts_of(stream->kind).counter_based) {
    // count x 2^64 counters: as many stream ids on, whatever the stride.
    const int status = move_philox(stream, [&](kestrel::EngineState &state) {
      // Only the upper half of the counter moves: a jump of 3 takes stream id 5 to 8 and keeps the
      // place within the stream. The sum wraps at 2^64.
      state.at.counter[1] += count;
    });
    return status == STATUS_OK ? STATUS_OK : fail(stream->ops, status);
  }
  // The congruential kinds have periods of at most 2^57 values, far below a jump of 2^128.
  if (stream->kind != KESTREL_ENGINE_MT19937) return fail(stream->ops, STATUS_UNSUPPORTED);
  const int status = move_mt19937(stream, kestrel::mt19937::jump_2pow128, count);
  return status == STATUS_OK ? STATUS_OK : fail(stream->ops, status);
}

int kestrel_stream_spawn(kestrel_stream stream, size_t count, uint64_t length,
                         kestrel_stream *children) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (count == 0) return STATUS_OK;
  if (children == nullptr) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  // The handles' array must be an object (which bounds count + 1 too).
  size_t handle_bytes;
  if (!object_bytes(count, sizeof(kestrel_stream), &handle_bytes))
    return fail(stream->ops, STATUS_BAD_COUNT);
  // philox4x32_10 children take the next stream ids (length 0) or the
  // next ranges of `length` values of the stream: any split fits in 2^130.
  const bool counter_based = facts_of(stream->kind).counter_based;
  // Jumping children start so far apart that no length has to be checked. The other two ways place
  // them `length` values apart.
  const bool jumps = stream->kind == KESTREL_ENGINE_MT19937 || (counter_based && length == 0);
  // Turns away congruential streams that were leapfrogged or made from several seeds. A
  // leapfrogged philox4x32_10 stream may still spawn.
  if (!jumps && !counter_based && !stream->single_stream)
    return fail(stream->ops, STATUS_UNSUPPORTED);
  if (!jumps && !counter_based) {
    kestrel::EngineState state;
    const int status = stream->ops->read_state(stream->engine, &state);
    if (status != STATUS_OK) return fail(stream->ops, status);
    const uint64_t period = congruential_period(stream->kind, state.next);
    // One part more than there are children, because the parent keeps the first. With a period of
    // 2147483646, three children and no length given, each of the 4 parts has 536870911 values.
    const uint64_t parts = uint64_t(count) + 1;
    if (length == 0) length = period / parts;
    uint64_t used;
    // A length of 0 after the division means more parts than values. A length chosen by the caller
    // must fit once for each part, or the last child would run into values of the parent.
    if (length == 0 || !checked_product(parts, length, period, &used))
      return fail(stream->ops, STATUS_BAD_COUNT);
  }
  // The children are collected in a private array, so the caller's array stays untouched unless
  // the whole set succeeds.
  auto *made = static_cast<kestrel_stream *>(malloc(handle_bytes));
  if (made == nullptr) return fail(stream->ops, STATUS_NO_MEMORY);
  int status = STATUS_OK;
  size_t made_count = 0;
  while (made_count < count) {
    // Each child one part (one jump) past the one before.
    kestrel_stream child = kestrel_stream_copy(made_count > 0 ? made[made_count - 1] : stream);
    if (child == nullptr) {
      status = STATUS_NO_MEMORY;
      break;
    }
    // Counted before it is moved, so the cleanup below also deletes a child whose move failed.
    made[made_count++] = child;
    if (jumps && counter_based) {
      status = kestrel_stream_jump(child, 1);
    } else if (jumps) {
      status = move_mt19937(child, kestrel::mt19937::jump_2pow128, 1);
    } else if (counter_based) {
      // The child starts as a copy of the one before, so the moves add up: with a length of 1000
      // the children begin 1000, 2000 and 3000 values on. The parent itself does not move.
      status = skip_philox(child, length, 0);
    } else {
      status = kestrel_stream_skip_ahead(child, length);
    }
    if (status != STATUS_OK) break;
  }
  if (status != STATUS_OK) {
    while (made_count > 0) kestrel_stream_delete(made[--made_count]);
    free(made);
    return fail(stream->ops, status);
  }
  // Ownership of the children passes to the caller here; only the array that held the handles is
  // freed.
  memcpy(children, made, handle_bytes);
  free(made);
  return STATUS_OK;
}

int kestrel_stream_save(kestrel_stream stream, void *bytes, size_t capacity, size_t *size) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  kestrel::EngineState state;
  // Read before the size is reported, so a stream whose state cannot be read fails even when only
  // the size is asked for.
  const int status = stream->ops->read_state(stream->engine, &state);
  if (status != STATUS_OK) return fail(stream->ops, status);
  const size_t needed = state_bytes(stream->kind);
  // Set before the capacity test, so both a call with null `bytes` and one with a short buffer
  // learn the size needed.
  if (size != nullptr) *size = needed;
  if (bytes == nullptr) return STATUS_OK;
  if (capacity < needed) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  encode_state(state, static_cast<unsigned char *>(bytes));
  return STATUS_OK;
}

int kestrel_stream_load(kestrel_stream stream, const void *bytes, size_t size) {
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (bytes == nullptr) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  kestrel::EngineState state;
  // Decoded into a local state first: bytes that are refused do not reach the engine.
  int status = decode_state(static_cast<const unsigned char *>(bytes), size, stream->kind, &state);
  if (status == STATUS_OK) status = stream->ops->write_state(stream->engine, state);
  if (status != STATUS_OK) return fail(stream->ops, status);
  // Worked out from the loaded state, since the saved stream may have been leapfrogged when this
  // one was not, or the reverse. A philox4x32_10 stride of 1 or a congruential step equal to the
  // base step means no leapfrog. mt19937 gets false, as at creation.
  stream->single_stream = facts_of(stream->kind).counter_based
                              ? state.stride == 1
                              : facts_of(stream->kind).congruential &&
                                    state.step == kestrel::base_step(state);
  return STATUS_OK;
}

int kestrel_stream_fill_u32(kestrel_stream stream, size_t n, uint32_t *out) {
  return fill_raw(stream, 32, n, out, &VariantOps::fill_u32);
}

int kestrel_stream_fill_u64(kestrel_stream stream, size_t n, uint64_t *out) {
  return fill_raw(stream, 64, n, out, &VariantOps::fill_u64);
}

int kestrel_stream_fill_uniform_int(kestrel_stream stream, int32_t a, int32_t b, size_t n,
                                    int32_t *out) {
  // A double holds each int32_t exactly, so the comparison in prepare_record notices any change of
  // the bounds.
  return fill_shape(stream, Shape::uniform_int, a < b, STATUS_BAD_PARAMETERS, a, b, n, out,
                    &VariantOps::fill_int);
}

int kestrel_stream_fill_uniform_float(kestrel_stream stream, float a, float b, size_t n,
                                      float *out) {
  return fill_shape(stream, Shape::uniform_float, uniform_bounds_usable(a, b),
                    STATUS_BAD_PARAMETERS, a, b, n, out, &VariantOps::fill_float);
}

int kestrel_stream_fill_uniform_double(kestrel_stream stream, double a, double b, size_t n,
                                       double *out) {
  return fill_shape(stream, Shape::uniform_double, uniform_bounds_usable(a, b),
                    STATUS_BAD_PARAMETERS, a, b, n, out, &VariantOps::fill_double);
}

int kestrel_stream_fill_normal_float(kestrel_stream stream, float mean, float sigma, size_t n,
                                     float *out) {
  // Unusable parameters give STATUS_BAD_ARGUMENT here, while the uniform fills give
  // STATUS_BAD_PARAMETERS.
  return fill_shape(stream, Shape::normal_float, normal_parameters_usable(mean, sigma),
                    STATUS_BAD_ARGUMENT, mean, sigma, n, out, &VariantOps::fill_float);
}

int kestrel_stream_fill_normal_double(kestrel_stream stream, double mean, double sigma,
                                      size_t n, double *out) {
  return fill_shape(stream, Shape::normal_double, normal_parameters_usable(mean, sigma),
                    STATUS_BAD_ARGUMENT, mean, sigma, n, out, &VariantOps::fill_double);
}

// kestrel_stream_fill_<name>_<element>(stream, parameters..., n, out) by
// the arity of the transformed distribution.
#define KESTREL_TRANSFORMED_FILL_(name, check, element, parameters, first, second) \
  int kestrel_stream_fill_##name##_##element parameters {                         \
    return fill_shape(stream, Shape::name##_##element,                             \
                      usable_##check<element>(first, second), STATUS_BAD_ARGUMENT, \
                      first, second, n, out, &VariantOps::fill_##element);         \
  }
// The two zeros stand in for parameters that do not exist. They pass through the check and into
// the record unchanged, so the record is made once and not updated.
#define KESTREL_TRANSFORMED_FILL_0_(name, check, element, first, second) \
  KESTREL_TRANSFORMED_FILL_(name, check, element,                        \
                            (kestrel_stream stream, size_t n, element * out), 0, 0)
// `first` is the parameter name from the list; it becomes both the name in the C signature and the
// value passed to the check and the fill.
#define KESTREL_TRANSFORMED_FILL_1_(name, check, element, first, second)                    \
  KESTREL_TRANSFORMED_FILL_(name, check, element,                                           \
                            (kestrel_stream stream, element first, size_t n, element * out), \
                            first, 0)
#define KESTREL_TRANSFORMED_FILL_2_(name, check, element, first, second)                  \
  KESTREL_TRANSFORMED_FILL_(                                                              \
      name, check, element,                                                               \
      (kestrel_stream stream, element first, element second, size_t n, element * out),    \
      first, second)
// Pastes the arity into the macro name to choose the signature, and produces a float and a double
// function for each list entry.
#define KESTREL_TRANSFORMED_FILLS_(Name, name, arity, check, first, second)         \
  KESTREL_TRANSFORMED_FILL_##arity##_(name, check, float, first, second)            \
  KESTREL_TRANSFORMED_FILL_##arity##_(name, check, double, first, second)
KESTREL_REAL_DISTRIBUTIONS(KESTREL_TRANSFORMED_FILLS_)
#undef KESTREL_TRANSFORMED_FILLS_

int kestrel_stream_fill_poisson_int32(kestrel_stream stream, double lambda, size_t n,
                                      int32_t *out) {
  // NaN fails both comparisons and is refused. The cap of 1e9 lies below INT32_MAX, 2147483647,
  // the largest value the output can hold.
  return fill_shape(stream, Shape::poisson_int, lambda >= 0 && lambda <= 1e9,
                    STATUS_BAD_ARGUMENT, lambda, 0, n, out, &VariantOps::fill_int);
}

int kestrel_stream_fill_binomial_int32(kestrel_stream stream, int32_t trials, double p, size_t n,
                                       int32_t *out) {
  return fill_shape(stream, Shape::binomial_int, trials >= 0 && p >= 0 && p <= 1,
                    STATUS_BAD_ARGUMENT, trials, p, n, out, &VariantOps::fill_int);
}

int kestrel_stream_fill_bernoulli_int32(kestrel_stream stream, double p, size_t n,
                                        int32_t *out) {
  return fill_shape(stream, Shape::bernoulli_int, p >= 0 && p <= 1, STATUS_BAD_ARGUMENT, p, 0,
                    n, out, &VariantOps::fill_int);
}

int kestrel_stream_fill_geometric_int32(kestrel_stream stream, double p, size_t n,
                                        int32_t *out) {
  // The mean number of failures before a success, (1 - p) / p, grows without limit as p nears 0;
  // at the smallest p accepted it is about 1e7.
  return fill_shape(stream, Shape::geometric_int, p >= 1e-7 && p <= 1, STATUS_BAD_ARGUMENT, p,
                    0, n, out, &VariantOps::fill_int);
}

int kestrel_stream_fill_negative_binomial_int32(kestrel_stream stream, double k, double p,
                                                size_t n, int32_t *out) {
  // The last term bounds the mean of the distribution: with p = 1e-7, k = 5 gives about 5e7 and
  // passes, while k = 50 gives about 5e8 and does not. The tests on p stand before it, so the
  // division is not reached with p = 0.
  const bool usable = isfinite(k) && k > 0 && p >= 1e-7 && p <= 1 && k * ((1 - p) / p) <= 1e8;
  return fill_shape(stream, Shape::negative_binomial_int, usable, STATUS_BAD_ARGUMENT, k, p, n,
                    out, &VariantOps::fill_int);
}

int kestrel_stream_fill_hypergeometric_int32(kestrel_stream stream, int32_t good, int32_t bad,
                                             int32_t sample, size_t n, int32_t *out) {
  // Added in 64 bits, because two int32_t counts of 2000000000 make 4000000000, which an int
  // cannot hold.
  const int64_t total = int64_t(good) + bad;
  const bool usable =
      good >= 0 && bad >= 0 && total <= INT32_MAX && sample >= 0 && sample <= total;
  // The sample size travels as the trailing third parameter, so changing it alone also updates the
  // record.
  return fill_shape(stream, Shape::hypergeometric_int, usable, STATUS_BAD_ARGUMENT, good, bad, n,
                    out, &VariantOps::fill_int, sample);
}

int kestrel_stream_fill_discrete_int32(kestrel_stream stream, size_t k, const double *weights,
                                       size_t n, int32_t *out) {
  // The weights are not kept in a record: each call that is not empty builds the table again, so
  // many small fills cost more than one large one.
  if (!kestrel::alias_weights_usable(k, weights))
    return fail(stream == nullptr ? nullptr : stream->ops, STATUS_BAD_ARGUMENT);
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  if (!output_possible(out, n, sizeof(int32_t))) return fail(stream->ops, STATUS_BAD_ARGUMENT);
  if (n == 0) return STATUS_OK;
  // malloc, not operator new: the stream layer keeps the C++ exception runtime
  // (and, statically linked, its thread library) out of the shared library.
  const auto threshold = allocate_array<double>(k);
  const auto alias = allocate_array<int32_t>(k);
  const auto work = allocate_array<int32_t>(k);
  // Whichever of the arrays was obtained is freed as the function returns.
  if (!threshold || !alias || !work) return fail(stream->ops, STATUS_NO_MEMORY);
  // `work` is scratch space for the build; the fill needs only the thresholds and aliases.
  kestrel::build_alias_table(k, weights, threshold.get(), alias.get(), work.get());
  stream->ops->fill_alias(stream->engine, int32_t(k), threshold.get(), alias.get(), n, out);
  return STATUS_OK;
}

int kestrel_stream_fill_multinomial_int32(kestrel_stream stream, int32_t trials, size_t k,
                                          const double *probabilities, size_t n, int32_t *out) {
  if (trials < 0 || !kestrel::multinomial_probabilities_usable(k, probabilities))
    return fail(stream == nullptr ? nullptr : stream->ops, STATUS_BAD_ARGUMENT);
  if (stream == nullptr) return fail(nullptr, STATUS_NULL_ENGINE);
  uint64_t counts;
  // The output is n rows of k counts, so n = 3 and k = 4 need 12 elements. The product is checked
  // first, so `counts` is read only when it has not wrapped.
  if (!checked_product(n, k, SIZE_MAX, &counts) || !output_possible(out, size_t(counts), sizeof *out))
    return fail(stream->ops, STATUS_BAD_ARGUMENT);
  if (counts == 0) return STATUS_OK;
  return fill_or_give_up(stream, [&](kestrel_engine engine) {
    // As with the discrete fill there is no record: the probabilities go to the variant with each
    // call.
    stream->ops->fill_multinomial(engine, trials, k, probabilities, n, out);
  });
}

int kestrel_stream_fill_canonical_float(kestrel_stream stream, size_t n, float *out) {
  return fill_canonical(stream, n, out, &VariantOps::fill_canonical_float);
}

int kestrel_stream_fill_canonical_double(kestrel_stream stream, size_t n, double *out) {
  return fill_canonical(stream, n, out, &VariantOps::fill_canonical_double);
}

int kestrel_stream_fill_bounded_int32(kestrel_stream stream, int32_t lo, int32_t hi, size_t n,
                                      int32_t *out) {
  // Unsigned subtraction gives the width of any signed range: -5 to 10 becomes 10 - 4294967291,
  // which wraps to 15. The full range gives 4294967295, where a signed subtraction would overflow
  // and the number of values, 2^32, would not fit. Writing int32_t objects through a uint32_t
  // pointer is allowed, since the types differ only in sign.
  return fill_bounded(stream, lo <= hi, uint32_t(lo), uint32_t(hi) - uint32_t(lo), n,
                      reinterpret_cast<uint32_t *>(out), &VariantOps::fill_bounded32);
}

int kestrel_stream_fill_bounded_int64(kestrel_stream stream, int64_t lo, int64_t hi, size_t n,
                                      int64_t *out) {
  return fill_bounded(stream, lo <= hi, uint64_t(lo), uint64_t(hi) - uint64_t(lo), n,
                      reinterpret_cast<uint64_t *>(out), &VariantOps::fill_bounded64);
}

int kestrel_stream_fill_bounded_uint32(kestrel_stream stream, uint32_t lo, uint32_t hi, size_t n,
                                       uint32_t *out) {
  // With lo > hi the subtraction wraps, but `ordered` is then false and fill_bounded returns
  // before it uses the span.
  return fill_bounded(stream, lo <= hi, lo, hi - lo, n, out, &VariantOps::fill_bounded32);
}

int kestrel_stream_fill_bounded_uint64(kestrel_stream stream, uint64_t lo, uint64_t hi, size_t n,
                                       uint64_t *out) {
  return fill_bounded(stream, lo <= hi, lo, hi - lo, n, out, &VariantOps::fill_bounded64);
}

int kestrel_stream_get_status(void) { return stream_status; }

// Returns the old value, so a caller can clear the word, make calls and put it back. Only this
// thread's stream word changes; the variant's own word does not.
int kestrel_stream_set_status(int status) {
  const int previous = stream_status;
  stream_status = status;
  return previous;
}

// The texts are string literals that the caller must not free. An unknown status gets a text too,
// whereas kestrel_variant_name answers an unknown number with null.
const char *kestrel_status_message(int status) {
  switch (status) {
    case STATUS_OK: return "no failure";
    case STATUS_BAD_COUNT:
      return "count rejected: a negative seed count, or one above 2^31 - 1, or a lane seed "
             "count from 2 to one less than the variant's lanes (4 in archavx2, 8 in "
             "archavx512); or a spawn that does not fit in the engine's period (count + 1 "
             "parts of the requested length, or of at least one value, are longer than the "
             "period left to the stream)";
    case STATUS_BAD_ARGUMENT:
      return "bad argument: a null pointer where values are read or written, an unknown "
             "engine kind or variant (KESTREL_VARIANT naming none included), a seed too wide "
             "for the kind or a lane seed that reduces to zero, a negative skip count or "
             "leapfrog offset, distribution parameters out of their domain (normal: a "
             "finite mean and a finite sigma > 0; the others in docs/distributions.md), a "
             "saved state that is damaged or of another kind, or a buffer too small for a "
             "saved state or for the seed words";
    case STATUS_BAD_STRIDE: return "leapfrog stride below 1";
    case STATUS_BAD_PARAMETERS:
      return "bounds rejected: uniform bounds must be finite with a < b and b - a finite "
             "(integer ones a < b), bounded integers lo <= hi";
    case STATUS_NULL_ENGINE: return "null engine or stream handle";
    case STATUS_NULL_DISTRIBUTION: return "null distribution record";
    case STATUS_NO_MEMORY: return "out of memory";
    case STATUS_UNSUPPORTED:
      return "not supported: by the engine kind (jumps but for mt19937, leapfrog of "
             "mt19937, raw values of the other width), by this stream (leapfrog, spawn or a "
             "saved state of a leapfrogged or multi-seed stream; seed words of a stream from "
             "raw seeds; a fill that rejects every candidate of a degenerate stream, such as "
             "the constant mcg59 stream of seed 2^57), by this processor (a variant it cannot run), or no entropy from the "
             "operating system";
  }
  return "unknown status";
}

const char *kestrel_variant_name(int variant) {
  switch (variant) {
    case KESTREL_VARIANT_AUTO: return "auto";
#define KESTREL_VARIANT_NAME(NAME, name, number, bytes) \
  case KESTREL_VARIANT_##NAME:                          \
    return #name;
    KESTREL_VARIANTS(KESTREL_VARIANT_NAME)
#undef KESTREL_VARIANT_NAME
  }
  return nullptr;
}

int kestrel_variant_supported(int variant) {
  // The range is tested first, because runs_here uses the number as an index.
  return valid_variant(variant) && runs_here(variant) ? 1 : 0;
}

// Follows the KESTREL_VARIANT setting as a new stream would, so the result can be a negative
// status when that names an unknown variant or one this processor cannot run.
int kestrel_variant_auto(void) { return resolve_variant(KESTREL_VARIANT_AUTO); }

const char *kestrel_version(void) { return KESTREL_VERSION_STRING; }

}  // extern "C"
