/* SPDX-License-Identifier: Apache-2.0 */
/*
 * testu01_stdin: runs a TestU01 battery on the 32-bit words read from
 * standard input (an external generator), prints TestU01's report, then one
 * line per test whose p-value lies outside [0.001, 0.999]:
 *
 *   testu01_stdin smallcrush|crush|bigcrush NAME
 *   ...
 *   FAIL<TAB>number<TAB>test name<TAB>p-value
 *
 * (number: the statistic's place in the battery, from 1; tests the battery
 * skipped have no p-value and are left out). *
 * Status 0 when the battery ran (failures included), 3 when the input ended
 * before the battery did.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bbattery.h"
#include "gofw.h"
#include "unif01.h"

enum { kCount = 1 << 14 };
static uint32_t words[kCount];
static size_t next_word, word_count;

static unsigned int read_word(void) {
  if (next_word == word_count) {
    word_count = fread(words, sizeof words[0], kCount, stdin);
    next_word = 0;
    if (word_count == 0) {
      fprintf(stderr, "testu01_stdin: the input ended before the battery\n");
      exit(3);
    }
  }
  return words[next_word++];
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: testu01_stdin smallcrush|crush|bigcrush NAME\n");
    return 2;
  }
  unif01_Gen *gen = unif01_CreateExternGenBits(argv[2], read_word);
  if (strcmp(argv[1], "smallcrush") == 0) bbattery_SmallCrush(gen);
  else if (strcmp(argv[1], "crush") == 0) bbattery_Crush(gen);
  else if (strcmp(argv[1], "bigcrush") == 0) bbattery_BigCrush(gen);
  else {
    fprintf(stderr, "testu01_stdin: unknown battery %s (smallcrush, crush, bigcrush)\n", argv[1]);
    return 2;
  }
  for (int i = 0; i < bbattery_NTests; ++i) {
    const double p = bbattery_pVal[i];
    if (p >= 0.0 && (p < gofw_Suspectp || p > 1.0 - gofw_Suspectp))
      printf("FAIL\t%d\t%s\t%.3g\n", i + 1, bbattery_TestNames[i], p);
  }
  unif01_DeleteExternGenBits(gen);
  return 0;
}
