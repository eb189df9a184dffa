/* SPDX-License-Identifier: Apache-2.0 */
/* Checks the Fortran example's output against the C stream interface: reads
 * its lines ("<fill> <a> <b> : <values>", "refused <status> <message>") on
 * stdin and repeats each fill on a stream of its own, the same kind, seed
 * and variant, value for value. */
#include <kestrel_stream.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* main makes one stream and sorts each input line by the first sscanf pattern that matches:
   version, variant, refusal or fill. For a fill line, fill parses the printed values into one
   buffer and draws as many into another, and main compares the two. The fills other than
   seeded_u32 share that stream, so the lines must come in the order they were printed, each fill
   starting where the last one ended. The first mismatch ends the run with exit code 1. */
enum { kMaxValues = 64 };

/* Returns 1 so that a caller can report and exit in one statement. The format has no newline
   because an input line brings its own. */
static int fail(const char *line, const char *why) {
  fprintf(stderr, "FAILED: %s: %s", why, line);
  return 1;
}

/* The fill called name: n values into out, and the printed ones parsed into
 * printed, as the type the name says, whose size goes to *bytes; its
 * status. */
static int fill(kestrel_stream s, const char *name, double a, double b, size_t n,
                char *values, void *out, void *printed, size_t *bytes) {
  char *next = values;
  size_t i;
/* next is both the start and the end pointer, so each conversion begins where the last one
   stopped. Setting *bytes here ties the compared size to the element type. */
#define PARSE(type, convert)                                      \
  *bytes = sizeof(type);                                          \
  for (i = 0; i < n; ++i) ((type *)printed)[i] = (type)convert;
  if (strcmp(name, "u32") == 0) {
    PARSE(uint32_t, strtoull(next, &next, 10));
    return kestrel_stream_fill_u32(s, n, out);
  }
  if (strcmp(name, "seeded_u32") == 0) {
    /* A stream of its own, seeded from the entropy word a. */
    const uint32_t word = (uint32_t)a;
    kestrel_stream seeded = kestrel_stream_new_seeded(KESTREL_ENGINE_MT19937, &word, 1,
                                                      KESTREL_VARIANT_AUTO);
    int status;
    PARSE(uint32_t, strtoull(next, &next, 10));
    status = kestrel_stream_fill_u32(seeded, n, out);
    kestrel_stream_delete(seeded);
    return status;
  }
  if (strcmp(name, "canonical_double") == 0) {
    PARSE(double, strtod(next, &next));
    return kestrel_stream_fill_canonical_double(s, n, out);
  }
  if (strcmp(name, "bounded_int64") == 0) {
    PARSE(int64_t, strtoll(next, &next, 10));
    /* The bounds were read as doubles, which hold integers exactly up to 2^53 in magnitude, so a
       line's bounds must stay within that. */
    return kestrel_stream_fill_bounded_int64(s, (int64_t)a, (int64_t)b, n, out);
  }
  if (strcmp(name, "uniform_int") == 0) {
    PARSE(int32_t, strtol(next, &next, 10));
    return kestrel_stream_fill_uniform_int(s, (int32_t)a, (int32_t)b, n, out);
  }
  if (strcmp(name, "uniform_double") == 0) {
    PARSE(double, strtod(next, &next));
    return kestrel_stream_fill_uniform_double(s, a, b, n, out);
  }
  if (strcmp(name, "normal_double") == 0) {
    PARSE(double, strtod(next, &next));
    return kestrel_stream_fill_normal_double(s, a, b, n, out);
  }
  if (strcmp(name, "exponential_double") == 0) {
    PARSE(double, strtod(next, &next));
    /* b is not used here, but the line must still carry a number for it, since main wants three
       converted fields. */
    return kestrel_stream_fill_exponential_double(s, a, n, out);
  }
  if (strcmp(name, "gamma_double") == 0) {
    PARSE(double, strtod(next, &next));
    return kestrel_stream_fill_gamma_double(s, a, b, n, out);
  }
  if (strcmp(name, "beta_double") == 0) {
    PARSE(double, strtod(next, &next));
    return kestrel_stream_fill_beta_double(s, a, b, n, out);
  }
  if (strcmp(name, "geometric_int32") == 0) {
    PARSE(int32_t, strtol(next, &next, 10));
    return kestrel_stream_fill_geometric_int32(s, a, n, out);
  }
  if (strcmp(name, "negative_binomial_int32") == 0) {
    PARSE(int32_t, strtol(next, &next, 10));
    return kestrel_stream_fill_negative_binomial_int32(s, a, b, n, out);
  }
  if (strcmp(name, "discrete_int32") == 0) {
    /* Weights a, 0, b. */
    const double weights[3] = {a, 0.0, b};
    PARSE(int32_t, strtol(next, &next, 10));
    return kestrel_stream_fill_discrete_int32(s, 3, weights, n, out);
  }
  if (strcmp(name, "multinomial_int32") == 0) {
    /* Rows of a trials over the b = 3 categories 0.2, 0.3, 0.5. */
    const double p[3] = {0.2, 0.3, 0.5};
    PARSE(int32_t, strtol(next, &next, 10));
    /* n counts values, not rows: 6 values make 2 rows of 3. A refusal here reaches main as a
       failed fill. */
    if (b != 3 || n % 3 != 0) return STATUS_BAD_ARGUMENT;
    return kestrel_stream_fill_multinomial_int32(s, (int32_t)a, 3, p, n / 3, out);
  }
  if (strcmp(name, "normal_float") == 0) {
    /* strtof rounds the text to float once; going through double first could round twice and
       change the last bit. */
    PARSE(float, strtof(next, &next));
    return kestrel_stream_fill_normal_float(s, (float)a, (float)b, n, out);
  }
#undef PARSE
  return STATUS_UNSUPPORTED;
}

int main(void) {
  kestrel_stream s = kestrel_stream_new(KESTREL_ENGINE_MT19937, 5489, KESTREL_VARIANT_AUTO);
  char line[4096], name[64];
  int fills = 0, refusals = 0;
  if (s == NULL) return fail("kestrel_stream_new\n", "no stream");
  while (fgets(line, sizeof line, stdin) != NULL) {
    char text[256];
    double a, b;
    int status, offset = 0;
    if (sscanf(line, "kestrel %255s", text) == 1) {
      if (strcmp(text, kestrel_version()) != 0) return fail(line, "another version");
    } else if (sscanf(line, "variant %255s", text) == 1) {
      if (strcmp(text, kestrel_variant_name(kestrel_stream_variant(s))) != 0)
        return fail(line, "another variant");
    } else if (sscanf(line, "refused %d %n", &status, &offset) == 1) {
      /* offset is where the message starts, 12 in "refused -11 text". Comparing only the message's
         length leaves out the newline that fgets keeps. */
      if (strncmp(line + offset, kestrel_status_message(status),
                  strlen(kestrel_status_message(status))) != 0)
        return fail(line, "not the library's message");
      ++refusals;
    } else if (sscanf(line, "%63s %lf %lf : %n", name, &a, &b, &offset) == 3 && offset > 0) {
      double out[kMaxValues], printed[kMaxValues];
      size_t n = 0, bytes = 0;
      char *p = line + offset;
      /* Counts the starts of values: "5 6\n" gives 2, since the newline starts none. */
      for (char *q = p; *q != '\0'; ++q)
        if (*q != ' ' && *q != '\n' && (q == p || q[-1] == ' ')) ++n;
      /* Must come before fill, which writes n elements to each buffer without knowing its size. */
      if (n > kMaxValues) return fail(line, "too many values");
      memset(out, 0, sizeof out);
      memset(printed, 0, sizeof printed);
      if (fill(s, name, a, b, n, p, out, printed, &bytes) != STATUS_OK)
        return fail(line, "fill failed");
      /* Compares bits, not numbers: the printed digits must convert back to the very same value,
         and 0.0 differs from -0.0. */
      if (memcmp(out, printed, n * bytes) != 0) return fail(line, "values differ from the C fill");
      ++fills;
    } else {
      return fail(line, "unexpected line");
    }
  }
  kestrel_stream_delete(s);
  /* Without this, empty input would pass, as the loop would have compared nothing. */
  if (fills == 0 || refusals == 0) return fail("\n", "no fill or no refusal read");
  printf("%d fills and %d refusal equal the C interface's\n", fills, refusals);
  return 0;
}
