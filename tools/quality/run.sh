#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs one test battery on one stream:
#
#   tools/quality/run.sh --cache DIR [--kestrel BIN] [--seed N] [--variant V] SOURCE BATTERY
#
# DIR: the cache that build.sh filled.  BIN: the kestrel tool (default
# build/cli/kestrel).  SOURCE:
#   ENGINE                  raw values of rand0, rand, mcg31m1, mcg59, mt19937 or
#                           philox4x32_10
#   philox4x32_10:streams64 the words of 64 philox4x32_10 streams (key N, stream
#                           ids 0 to 63) interleaved word by word
#   ENGINE:uniform-double   uniform doubles in (0, 1)
#   ENGINE:uniform-float    uniform floats in (0, 1)
#   ENGINE:normal-double    standard normal doubles through the normal distribution function
#   ENGINE:normal-float     standard normal floats, likewise
#   std:minstd_rand0        std::minstd_rand0(N)
#   std:mt19937             std::mt19937 in the state that kestrel's mt19937 seeded with N has
# Every source becomes 32-bit words through tools/quality/words.c (which
# says how: 31-bit values fill the top 31 bits, 59-bit ones give their top
# 32; for PractRand, which reads every bit, 31-bit values are packed end to
# end instead).  BATTERY: smallcrush, crush, bigcrush (TestU01), or practrand:LENGTH
# (RNG_test stdin32 up to LENGTH, e.g. 64GB, stopping at the first FAIL).
# Prints the pipeline, the battery's report, and last the verdict: one
# "FAIL<TAB>number<TAB>test<TAB>p-value" line per TestU01 failure, or
# "practrand: first FAIL at LENGTH" / "practrand: no FAIL up to LENGTH".
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache= kestrel=$root/build/cli/kestrel seed=5489 variant=auto
while [ $# -gt 2 ]; do
  case $1 in
    --cache) cache=$(realpath "$2"); shift 2 ;;
    --kestrel) kestrel=$(realpath "$2"); shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --variant) variant=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 2 ] || [ -z "$cache" ]; then
  sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
source=$1 battery=$2
bin=$cache/bin

case $source in
  std:minstd_rand0) producer=("$bin/twin" minstd_rand0 "$seed"); form=u31 ;;
  std:mt19937) producer=("$bin/twin" mt19937 "$seed"); form=u32 ;;
  philox4x32_10:streams64) producer=("$bin/interleaved" "$seed" 64); form=u32 ;;
  *)
    engine=${source%%:*} output=${source#"$engine"}
    output=${output#:}
    generate=("$kestrel" generate --engine "$engine" --seed "$seed" --variant "$variant"
              --count inf --format raw --quiet)
    case $engine:$output in
      rand0: | rand: | mcg31m1:) producer=("${generate[@]}" --type u32); form=u31 ;;
      mcg59:) producer=("${generate[@]}" --type u64); form=u59 ;;
      mt19937: | philox4x32_10:) producer=("${generate[@]}" --type u32); form=u32 ;;
      *:uniform-double) producer=("${generate[@]}" --type f64 --distribution uniform); form=f64 ;;
      *:uniform-float) producer=("${generate[@]}" --type f32 --distribution uniform); form=f32 ;;
      *:normal-double) producer=("${generate[@]}" --type f64 --distribution normal); form=n64 ;;
      *:normal-float) producer=("${generate[@]}" --type f32 --distribution normal); form=n32 ;;
      *) echo "run.sh: unknown source $source" >&2; exit 2 ;;
    esac ;;
esac
name=${source/:/-}-seed$seed
[ "$variant" = auto ] || name=$name-$variant

echo "date: $(date -u +%Y-%m-%dT%H:%MZ)"
echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
case $battery in
  smallcrush | crush | bigcrush)
    echo "pipeline: ${producer[*]##*/} | words $form | testu01_stdin $battery $name"
    "${producer[@]}" | "$bin/words" "$form" | "$bin/testu01_stdin" "$battery" "$name" ;;
  practrand:*)
    length=${battery#practrand:}
    # PractRand reads every bit of its words: 31-bit values go in whole,
    # packed end to end, rather than with a fixed bit.  mcg59 keeps its top
    # 32 bits, the ones its uniform values use: its low bits have short
    # periods (bit 0 is fixed), which `words p59` shows at once.
    case $form in u31) form=p31 ;; esac
    echo "pipeline: ${producer[*]##*/} | words $form | RNG_test stdin32 -tlmin 1MB -tlmax $length -tlfail -multithreaded"
    "${producer[@]}" | "$bin/words" "$form" |
      # RNG_test line-buffered: a run stopped early by ending RNG_test keeps
      # every length it reported (awk then reads to the end and summarises).
      stdbuf -oL "$bin/RNG_test" stdin32 -tlmin 1MB -tlmax "$length" -tlfail -multithreaded |
      awk -v max="$length" '
        { print }
        /^length=/ { at = $2 " " $3 }
        /FAIL/ && !failed { failed = at }
        END {
          if (failed) print "practrand: first FAIL at " failed
          else print "practrand: no FAIL up to " max
        }' ;;
  *) echo "run.sh: unknown battery $battery (smallcrush, crush, bigcrush, practrand:LENGTH)" >&2; exit 2 ;;
esac
