#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Markdown tables of the logs that tools/quality/run.sh wrote:

    tools/quality/summary.py LOG...

One row per log: the source, the date and commit of the run, then for
TestU01 the number and names of the failed tests (p outside [0.001, 0.999]),
for PractRand the first length with a FAIL and the tests that failed there."""
import re
import sys

rows = {}
for path in sys.argv[1:]:
    text = open(path).read()
    header = dict(re.findall(r"^(date|commit|pipeline): (.*)$", text, re.M))
    pipeline = header.get("pipeline", "")
    battery = "practrand" if "RNG_test" in pipeline else pipeline.split("testu01_stdin ")[-1].split()[0]
    producer = pipeline.split("|")[0].split()
    if producer and producer[0] == "twin":
        source = "std::%s (seed %s)" % (producer[1], producer[2])
    elif producer and producer[0] == "kestrel-interleave":
        source = "%s raw, %s streams by %s, interleaved (seed %s)" % (
            producer[1], producer[3], producer[4], producer[2])
    else:
        option = {k: v for k, v in zip(producer, producer[1:]) if k.startswith("--")}
        kind = option.get("--distribution", "raw")
        source = "%s %s %s (seed %s)" % (option.get("--engine"), kind,
                                         option.get("--type"), option.get("--seed"))
    fails = re.findall(r"^FAIL\t(\d+)\t(.*)\t(.*)$", text, re.M)
    if battery == "practrand":
        verdict = re.findall(r"^practrand: (.*)$", text, re.M)
        result = verdict[0] if verdict else "not finished"
        for block in re.split(r"^(?=length=)", text, flags=re.M):
            failed = re.findall(r"^  (\S+)\s.*FAIL", block, re.M)
            if block.startswith("length=") and failed:
                result += " (%s)" % ", ".join(sorted(set(name.split("(")[0] for name in failed)))
                break
    elif "Summary results of" not in text:
        # TestU01 marks each p-value outside [0.001, 0.999] with *****.
        tests = len(re.findall(r"^[a-z]+_[A-Za-z0-9]+ test:$", text, re.M))
        suspect = len(re.findall(r"^p-value of test .*\*\*\*\*\*", text, re.M))
        result = "not finished: %d tests run, %d p-values outside [0.001, 0.999]" % (tests, suspect)
    else:
        result = "%d: %s" % (len(fails), ", ".join(name for _, name, p in fails)) \
            if fails else "0"
    rows.setdefault(battery, []).append((source, header.get("date", "?"),
                                         header.get("commit", "?"), result))
for battery, lines in rows.items():
    print("\n%s\n\n| stream (producer) | run | commit | %s |\n|---|---|---|---|"
          % (battery, "first FAIL" if battery == "practrand" else "failed tests"))
    for source, date, commit, result in lines:
        print("| `%s` | %s | %s | %s |" % (source, date, commit, result))
