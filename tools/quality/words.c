/* SPDX-License-Identifier: Apache-2.0 */
/*
 * words: turns a stream of binary values on standard input into the 32-bit
 * words that the test batteries read, on standard output.
 *
 *   words FORM
 *
 *   u32     32-bit words, copied (mt19937).
 *   u31     32-bit words holding values below 2^31 (rand0, rand, mcg31m1):
 *           shifted left by one, so the value's 31 bits are the word's top
 *           bits and its lowest bit is 0, as u = r / 2^31 would give them.
 *   u59     64-bit words holding values below 2^59 (mcg59): the top 32 of
 *           the 59 bits (r >> 27), as u = r / 2^59 would give them.
 *   p31     the same 31-bit values, every bit of each, packed end to end
 *           (least significant first) into the output words: no bit of the
 *           output is fixed, for tests that look at all 32 bits.
 *   p59     the 59-bit values of u59, packed likewise.
 *   f64     uniform doubles u in [0, 1]: floor(u 2^32), 1.0 giving 2^32 - 1.
 *   f32     uniform floats, likewise.
 *   n64     standard normal doubles x: floor(Phi(x) 2^32), Phi the normal
 *           distribution function 0.5 erfc(-x / sqrt 2) in double precision.
 *   n32     standard normal floats, likewise (Phi evaluated in double).
 *
 * Ends with status 0 when either side closes.
 */
#include <errno.h>
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { kCount = 1 << 14 };

static uint32_t from_unit(double u) {
  const double scaled = floor(u * 4294967296.0);
  if (!(scaled >= 0.0)) return 0;
  return scaled >= 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)scaled;
}

static uint32_t from_normal(double x) { return from_unit(0.5 * erfc(-x / sqrt(2.0))); }

/* Packs the low `bits` bits of every input value end to end. */
static int packed(int bits) {
  static unsigned char in[kCount * 8];
  static uint32_t out[kCount];
  const size_t size = bits > 32 ? 8 : 4;
  unsigned __int128 pending = 0;
  int held = 0;
  for (;;) {
    const size_t n = fread(in, size, kCount / 2, stdin);
    if (n == 0) return 0;
    size_t made = 0;
    for (size_t i = 0; i < n; ++i) {
      uint64_t value = 0;
      memcpy(&value, in + i * size, size);
      pending |= (unsigned __int128)(value & ((UINT64_C(1) << bits) - 1)) << held;
      held += bits;
      while (held >= 32) {
        out[made++] = (uint32_t)pending;
        pending >>= 32;
        held -= 32;
      }
    }
    if (fwrite(out, 4, made, stdout) != made) return errno == EPIPE ? 0 : 1;
  }
}

int main(int argc, char **argv) {
  static const char *const forms[] = {"u32", "u31", "u59", "f64", "f32", "n64", "n32",
                                      "p31", "p59"};
  static const size_t sizes[] = {4, 4, 8, 8, 4, 8, 4, 4, 8};
  int form = -1;
  for (int i = 0; argc == 2 && i < 9; ++i)
    if (strcmp(argv[1], forms[i]) == 0) form = i;
  if (form < 0) {
    fprintf(stderr, "usage: words u32|u31|u59|f64|f32|n64|n32|p31|p59\n");
    return 2;
  }

  signal(SIGPIPE, SIG_IGN);
  if (form >= 7) return packed(form == 7 ? 31 : 59);
  static unsigned char in[kCount * 8];
  static uint32_t out[kCount];
  const size_t size = sizes[form];
  for (;;) {
    const size_t n = fread(in, size, kCount, stdin);
    if (n == 0) return 0;
    for (size_t i = 0; i < n; ++i) {
      const unsigned char *p = in + i * size;
      uint32_t u32;
      uint64_t u64;
      float f;
      double d;
      switch (form) {
        case 0: memcpy(&out[i], p, 4); break;
        case 1: memcpy(&u32, p, 4); out[i] = u32 << 1; break;
        case 2: memcpy(&u64, p, 8); out[i] = (uint32_t)(u64 >> 27); break;
        case 3: memcpy(&d, p, 8); out[i] = from_unit(d); break;
        case 4: memcpy(&f, p, 4); out[i] = from_unit(f); break;
        case 5: memcpy(&d, p, 8); out[i] = from_normal(d); break;
        default: memcpy(&f, p, 4); out[i] = from_normal(f); break;
      }
    }
    if (fwrite(out, 4, n, stdout) != n) return errno == EPIPE ? 0 : 1;
  }
}
