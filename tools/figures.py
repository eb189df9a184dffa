#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Draws the figures of the docs (Debian's python3-matplotlib and numpy).

  tools/figures.py histogram HIST.csv OUT.png
      The normal histogram of build/cli/kestrel-normal-tails (its last
      argument) against the exact expected count of every bin, log scale.
  tools/figures.py kernel-error SCAN_SSE2 SCAN_ARCHAVX2 SCAN_QUINTIC F64_SAMPLES OUT.png
      Each erfinv kernel's relative error over its domain against its bound:
      the three float scans of kestrel_erfinv_exhaustive_* (every float
      argument, the largest error of every piece) and samples of the double
      kernel (written by `tools/figures.py double-kernel-samples`).
  tools/figures.py double-kernel-samples TABLE.inc OUT.txt
      The committed double coefficients evaluated exactly (mpmath) at 24
      points of every piece against erfinv(1 - y) / (1 - y): the largest
      relative error of each piece and where.
  tools/figures.py throughput BENCH.json OUT.png
      Values per second of `kestrel bench --json`, per variant beside the
      standard library's engines measured in the same run.
  tools/figures.py scaling PARALLEL.json OUT.png
      GB/s of build-bench/bench/kestrel_bench_parallel --benchmark_format=json
      (parallel fills of 2^28 doubles) against the thread count, beside the
      parallel store loop of the same run.
  tools/figures.py limits LIMITS.json OUT.png
      GB/s of every stream fill of build-bench/bench/kestrel_bench_limits
      --benchmark_format=json at n = 10^3, 10^6 and 2^27, per variant,
      beside the ordinary store loop, the non-temporal store loop and memset
      writing 8-byte values in the same run.
  tools/figures.py distribution-counts KESTREL COUNT OUT.csv
      COUNT values of every row of HISTOGRAMS from `KESTREL generate` (the
      command-line tool; mt19937, seed 5489, archavx2), counted in the row's
      bins, the values outside them in one bin on each side.
  tools/figures.py distributions COUNTS.csv OUT.png
      One panel per row of those counts: the values per bin against the
      exact expected count (scipy.stats), log scale, with the chi-square
      statistic over the bins and its p-value.
  tools/figures.py check [CLI_BUILD_DIR]
      Every figure from small data into a temporary folder (the test
      `figures`), with the programs of CLI_BUILD_DIR (default build/cli).

The commands that drew the committed figures are in docs/figures/README.md."""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def save(figure, path):
    figure.tight_layout()
    # No time stamp in the file, so the same data draws the same bytes.
    figure.savefig(path, dpi=110, metadata={"Software": None})
    plt.close(figure)


def histogram(csv_path, out_path):
    with open(csv_path) as f:
        title = f.readline().lstrip("# ").strip()
    data = numpy.genfromtxt(csv_path, delimiter=",", skip_header=2)
    low, high, counts = data[:, 0], data[:, 1], data[:, 2]
    total = counts.sum()
    phi = numpy.vectorize(lambda x: 0.5 * math.erfc(-x / math.sqrt(2)))
    inner = numpy.isfinite(low) & numpy.isfinite(high)
    expected = total * (phi(high[inner]) - phi(low[inner]))
    centres = (low[inner] + high[inner]) / 2
    figure, axes = plt.subplots(figsize=(8, 4.5))
    shown = counts[inner] > 0
    axes.plot(centres[shown], counts[inner][shown], "C0.", markersize=3,
              label="kestrel values per bin")
    axes.plot(centres, expected, "k--", linewidth=0.8, label="exact expectation")
    axes.set_yscale("log")
    axes.set_ylim(0.3, total)
    axes.set_xlabel("x (bins of 0.05)")
    axes.set_ylabel("values per bin")
    axes.set_title(title, fontsize=9)
    axes.legend()
    save(figure, out_path)


# The distributions of the histograms figure, one row each: the panel's
# title, the options of `kestrel generate` after --distribution, the exact
# distribution from scipy.stats, and the range binned (60 bins; for counts,
# one bin per whole number in it).  A further distribution of the tool is
# one more row.
HISTOGRAMS = [
    ("open uniform", "open_uniform", lambda s: s.uniform(), (0, 1)),
    ("exponential, scale 2", "exponential --scale 2", lambda s: s.expon(scale=2), (0, 24)),
    ("Rayleigh, scale 1", "rayleigh", lambda s: s.rayleigh(), (0, 5.5)),
    ("Laplace (0, 1)", "laplace", lambda s: s.laplace(), (-12, 12)),
    ("logistic (0, 1)", "logistic", lambda s: s.logistic(), (-14, 14)),
    ("Gumbel (0, 1)", "gumbel", lambda s: s.gumbel_r(), (-2.5, 14)),
    ("Cauchy (0, 1)", "cauchy", lambda s: s.cauchy(), (-30, 30)),
    ("lognormal (0, 0.5)", "lognormal --sigma 0.5", lambda s: s.lognorm(0.5), (0, 8)),
    ("Weibull, shape 1.5", "weibull --shape 1.5", lambda s: s.weibull_min(1.5), (0, 6)),
    ("Pareto, shape 3", "pareto --shape 3", lambda s: s.pareto(3), (1, 20)),
    ("gamma, shape 0.5", "gamma --shape 0.5", lambda s: s.gamma(0.5), (0, 12)),
    ("gamma, shape 3.5", "gamma --shape 3.5", lambda s: s.gamma(3.5), (0, 20)),
    ("Poisson, λ 3.5", "poisson --lambda 3.5", lambda s: s.poisson(3.5), (0, 20)),
    ("Poisson, λ 100", "poisson --lambda 100", lambda s: s.poisson(100), (50, 155)),
    ("binomial (20, 0.3)", "binomial --trials 20 --p 0.3", lambda s: s.binom(20, 0.3), (0, 20)),
    ("binomial (1000, 0.5)", "binomial --trials 1000 --p 0.5", lambda s: s.binom(1000, 0.5),
     (430, 570)),
    # negative binomial and hypergeometric
    ("negative binomial (5, 0.3)", "negative_binomial --k 5 --p 0.3", lambda s: s.nbinom(5, 0.3),
     (0, 60)),
    ("hypergeometric (100, 200, 50)", "hypergeometric --good 100 --bad 200 --sample 50",
     lambda s: s.hypergeom(300, 100, 50), (3, 32)),
]
# The rejection families, the counts of one uniform value each, weighted
# indices and one multinomial count.  A row of six: the tool writes rows of
# row[4] values and the panel is of the count in column row[5].
HISTOGRAMS += [
    ("chi-square, 3 d.f.", "chi_square --degrees 3", lambda s: s.chi2(3), (0, 25)),
    ("Student t, 4 d.f.", "student_t --degrees 4", lambda s: s.t(4), (-12, 12)),
    ("beta (0.5, 3)", "beta --alpha 0.5 --beta 3", lambda s: s.beta(0.5, 3), (0, 1)),
    ("F (5, 12)", "fisher_f --d1 5 --d2 12", lambda s: s.f(5, 12), (0, 12)),
    ("Bernoulli, p 0.3", "bernoulli --p 0.3", lambda s: s.bernoulli(0.3), (0, 1)),
    ("geometric, p 0.2", "geometric --p 0.2", lambda s: s.geom(0.2, loc=-1), (0, 60)),
    ("weighted indices 1 : 0 : 2 : 5", "discrete --weights 1,0,2,5",
     lambda s: s.rv_discrete(values=(range(4), [0.125, 0, 0.25, 0.625])), (0, 3)),
    ("multinomial (40; 0.1, 0.5, 0.4), second count",
     "multinomial --trials 40 --probabilities 0.1,0.5,0.4", lambda s: s.binom(40, 0.5),
     (5, 35), 3, 1),
]


def exact_distribution(row):
    import scipy.stats
    return row[2](scipy.stats)


def bin_edges(row):
    low, high = row[3]
    if hasattr(exact_distribution(row), "pmf"):
        return numpy.arange(low, high + 2) - 0.5
    return numpy.linspace(low, high, 61)


def distribution_counts(kestrel, count, out_path):
    count = int(count)
    with open(out_path, "w") as out:
        out.write("# tools/figures.py distribution-counts %s %d %s\n"
                  % (os.path.relpath(kestrel, ROOT), count, os.path.relpath(out_path, ROOT)))
        out.write("# %d values of each distribution, mt19937 seed 5489, archavx2: "
                  "distribution,low,high,count\n" % count)
        for row in HISTOGRAMS:
            discrete = hasattr(exact_distribution(row), "pmf")
            raw = subprocess.run([kestrel, "generate", "--engine", "mt19937", "--seed", "5489",
                                  "--variant", "archavx2", "--count", str(count), "--format",
                                  "raw", "--quiet", "--distribution"] + row[1].split(),
                                 check=True, capture_output=True).stdout
            values = numpy.frombuffer(raw, dtype=numpy.int32 if discrete else numpy.float64)
            if len(row) > 4:
                values = values.reshape(-1, row[4])[:, row[5]]
            assert values.size == count, row[0]
            edges = bin_edges(row)
            inside, _ = numpy.histogram(values, edges)
            # numpy's last bin is closed; the values on the top edge belong above.
            on_top = int(numpy.count_nonzero(values == edges[-1]))
            inside[-1] -= on_top
            below = int(numpy.count_nonzero(values < edges[0]))
            above = int(numpy.count_nonzero(values > edges[-1])) + on_top
            cells = [(-math.inf, edges[0], below)]
            cells += [(edges[i], edges[i + 1], int(inside[i])) for i in range(len(inside))]
            cells.append((edges[-1], math.inf, above))
            for low, high, number in cells:
                out.write("%s,%r,%r,%d\n" % (row[0], float(low), float(high), number))


def distributions(csv_path, out_path):
    import scipy.stats
    with open(csv_path) as f:
        lines = [line.rstrip("\n") for line in f if not line.startswith("#")]
    cells = {}
    for line in lines:
        name, low, high, number = line.rsplit(",", 3)
        cells.setdefault(name, []).append((float(low), float(high), int(number)))
    rows = [row for row in HISTOGRAMS if row[0] in cells]
    columns = 4
    figure, panels = plt.subplots((len(rows) + columns - 1) // columns, columns,
                                  figsize=(12, 2.6 * ((len(rows) + columns - 1) // columns)),
                                  squeeze=False)
    for axes in panels.flat[len(rows):]:
        axes.set_visible(False)
    for axes, row in zip(panels.flat, rows):
        exact = exact_distribution(row)
        low, high, counts = (numpy.array(c) for c in zip(*cells[row[0]]))
        total = counts.sum()
        expected = total * (exact.cdf(high) - exact.cdf(low))
        if hasattr(exact, "pmf"):
            # P(low < X < high) for the whole number between half-integers.
            expected = total * (exact.cdf(numpy.floor(high)) - exact.cdf(numpy.floor(low)))
        # Chi-square over the bins of expected count 5 or more, the rest pooled.
        big = expected >= 5
        observed_cells = numpy.append(counts[big], counts[~big].sum())
        expected_cells = numpy.append(expected[big], expected[~big].sum())
        keep = expected_cells > 0
        statistic = float((((observed_cells - expected_cells) ** 2)[keep] / expected_cells[keep]).sum())
        freedom = int(keep.sum()) - 1
        p = scipy.stats.chi2.sf(statistic, freedom)
        inner = numpy.isfinite(low) & numpy.isfinite(high)
        centres = (low[inner] + high[inner]) / 2
        axes.plot(centres, expected[inner], "k-", linewidth=0.8, drawstyle="steps-mid",
                  label="exact")
        shown = counts[inner] > 0
        axes.plot(centres[shown], counts[inner][shown], "C0.", markersize=3, label="kestrel")
        axes.set_yscale("log")
        axes.set_ylim(0.3, total)
        axes.set_title("%s\nχ² %.0f on %d d.f., p = %.2f" % (row[0], statistic, freedom, p),
                       fontsize=8)
        axes.tick_params(labelsize=7)
    panels.flat[0].legend(fontsize=7)
    figure.suptitle("%d values of each distribution (mt19937, seed 5489, archavx2) per bin against "
                    "the exact expected count; values outside the range in the chi-square only"
                    % total, fontsize=9)
    save(figure, out_path)


SCAN_LINE = re.compile(r"piece +(\d+): max relative error ([0-9.e+-]+) at x = ([0-9.e+-]+)")


def read_scan(path):
    points = []
    with open(path) as f:
        for line in f:
            match = SCAN_LINE.match(line)
            if match:
                points.append((1 - float(match.group(3)), float(match.group(2))))
    return numpy.array(sorted(points))


def kernel_error(sse2, archavx2, quintic, f64_samples, out_path):
    figure, axes = plt.subplots(figsize=(8, 4.5))
    for path, label, style in ((sse2, "float cubic, sse2 (every float)", "C0."),
                               (archavx2, "float cubic, archavx2 (every float)", "C1x"),
                               (quintic, "float quintic, archavx512 (every float)", "C2+")):
        points = read_scan(path)
        axes.plot(points[:, 0], points[:, 1], style, markersize=4,
                  label=label + ", largest error per piece")
    worst = numpy.loadtxt(f64_samples)
    axes.plot(worst[:, 0], worst[:, 1], "C3.", markersize=2,
              label="double cubic, largest of 24 points per piece")
    for bound, label, colour, at in ((1.75e-7, "float cubic bound 1.75e-7", "C0", 2e-16),
                                     (1.78e-7, "float quintic bound 1.78e-7", "C2", 2e-11),
                                     (7.3e-9, "double bound 7.3e-9", "C3", 2e-16)):
        axes.axhline(bound, color=colour, linestyle=":", linewidth=0.8)
        axes.annotate(label, (at, bound), color=colour, fontsize=7, va="bottom")
    axes.set_xscale("log")
    axes.set_yscale("log")
    axes.set_xlabel("y = 1 - |x|")
    axes.set_ylabel("relative error of erfinv(x)")
    axes.set_ylim(1e-13, 1e-6)
    axes.legend(fontsize=7, loc="lower left")
    save(figure, out_path)


def double_kernel_samples(table_path, out_path):
    import mpmath
    mpmath.mp.dps = 40
    number = re.compile(r"-?0x[0-9a-f.]+p[+-]\d+")
    rows = [[float.fromhex(t) for t in number.findall(line)]
            for line in open(table_path) if line.startswith("{")]
    with open(out_path, "w") as out:
        out.write("# y, largest relative error of the piece: tools/figures.py double-kernel-samples %s\n"
                  % os.path.relpath(table_path, ROOT))
        for k, c in enumerate(rows[:848]):
            e, j = k // 16 - 53, k % 16
            start = mpmath.ldexp(1 + mpmath.mpf(j) / 16, e)
            width = mpmath.ldexp(mpmath.mpf(1) / 16, e)
            centre = start + width / 2
            worst = (0, 0)
            for i in range(24):
                y = start + width * (i + 0.5) / 24
                r = y - centre
                p = ((c[3] * r + c[2]) * r + c[1]) * r + c[0]
                g = mpmath.erfinv(1 - y) / (1 - y)
                worst = max(worst, (abs(p / g - 1), y))
            out.write("%.6e %.6e\n" % (float(worst[1]), float(worst[0])))


def throughput(json_path, out_path):
    with open(json_path) as f:
        report = json.load(f)
    rows = report["results"]
    groups = []
    for row in rows:
        key = (row["engine"], row["output"])
        if key not in groups:
            groups.append(key)
    variants = []
    for row in rows:
        if row["variant"] not in variants:
            variants.append(row["variant"])
    width = 0.8 / len(variants)
    figure, axes = plt.subplots(figsize=(11, 4.8))
    for v, variant in enumerate(variants):
        xs, ys = [], []
        for g, key in enumerate(groups):
            for row in rows:
                if row["variant"] == variant and (row["engine"], row["output"]) == key:
                    xs.append(g + (v - (len(variants) - 1) / 2) * width)
                    ys.append(row["values_per_second"] / 1e9)
        label = "C++ standard library (one value a call)" if variant == "std" else variant
        axes.bar(xs, ys, width, label=label)
    axes.set_xticks(range(len(groups)))
    axes.set_xticklabels(["%s\n%s" % key for key in groups], fontsize=6, rotation=90)
    axes.set_ylabel("10^9 values per second")
    axes.set_title("kestrel bench, fills of %d values (kestrel %s); load average %.1f on %d threads"
                   % (report["values_per_call"], report["version"], report["load_average"],
                      report["threads"]), fontsize=9)
    axes.legend(fontsize=8)
    save(figure, out_path)


def scaling(json_path, out_path):
    with open(json_path) as f:
        report = json.load(f)
    series = {}
    for row in report["benchmarks"]:
        name, threads = re.match(r"(.*)/(\d+)/real_time$", row["name"]).groups()
        series.setdefault(name, []).append((int(threads), row["bytes_per_second"] / 1e9))
    figure, axes = plt.subplots(figsize=(7, 4.2))
    for name, points in series.items():
        points.sort()
        style = "--" if name.startswith("baseline/") else "-"
        axes.plot([t for t, _ in points], [g for _, g in points], style, marker="o",
                  label=name.replace("baseline/", ""))
    axes.set_xlabel("threads")
    axes.set_ylabel("GB/s")
    axes.set_title("Filling 2^28 doubles from T threads; load average %.1f"
                   % report["context"]["load_avg"][0], fontsize=9)
    axes.legend(fontsize=8)
    axes.grid(alpha=0.3)
    save(figure, out_path)


def limits(json_path, out_path):
    with open(json_path) as f:
        report = json.load(f)
    fills, loops = {}, {}
    for row in report["benchmarks"]:
        if "bytes_per_second" not in row:
            continue
        parts = row["name"].split("/")
        rate = row["bytes_per_second"] / 1e9
        if parts[0] == "fill" and "cache-sized" not in parts[3]:
            _, variant, kind, what, size = parts[:5]
            fills.setdefault(size, {}).setdefault(variant, {})["%s %s" % (kind, what)] = rate
        elif parts[0] == "limit" and parts[2].startswith("8-byte"):
            loops.setdefault(parts[3], {})[parts[1]] = rate
    sizes = [s for s in ("1e3", "1e6", "2^27") if s in fills]
    figure, panels = plt.subplots(len(sizes), 1, figsize=(11, 3.2 * len(sizes)), squeeze=False)
    for axes, size in zip(panels[:, 0], sizes):
        variants = sorted(fills[size])
        names = sorted({n for v in variants for n in fills[size][v]})
        width = 0.8 / len(variants)
        for k, variant in enumerate(variants):
            xs = [i + (k - (len(variants) - 1) / 2) * width for i in range(len(names))]
            axes.bar(xs, [fills[size][variant].get(n, 0) for n in names], width, label=variant)
        for (loop, rate), style in zip(sorted(loops.get(size, {}).items()), ("-", "--", ":")):
            axes.axhline(rate, color="black", linestyle=style, linewidth=1, label=loop)
        axes.set_xticks(range(len(names)))
        axes.set_xticklabels(names, fontsize=6, rotation=90)
        axes.set_ylabel("GB/s written")
        axes.set_title("n = %s" % size, fontsize=9)
        axes.legend(fontsize=6, ncol=6, loc="lower left", bbox_to_anchor=(0, 1.0))
    figure.suptitle("Stream fills beside the store loops of the same run; load average %.1f"
                    % report["context"]["load_avg"][0], fontsize=9)
    save(figure, out_path)


def check(build=os.path.join(ROOT, "build", "cli")):
    data = os.path.join(ROOT, "docs", "figures", "data")
    with tempfile.TemporaryDirectory() as folder:
        hist = os.path.join(folder, "hist.csv")
        subprocess.run([os.path.join(build, "kestrel-normal-tails"), "mt19937", "auto", "f64",
                        "1000000", "2", "5489", hist], check=True, stdout=subprocess.DEVNULL)
        histogram(hist, os.path.join(folder, "histogram.png"))
        bench = subprocess.run([os.path.join(build, "kestrel"), "bench", "--seconds", "0.5",
                                "--json"], check=True, capture_output=True, text=True).stdout
        with open(os.path.join(folder, "bench.json"), "w") as f:
            f.write(bench)
        throughput(os.path.join(folder, "bench.json"), os.path.join(folder, "throughput.png"))
        kernel_error(*[os.path.join(data, name) for name in
                       ("erfinv_scan_sse2.txt", "erfinv_scan_archavx2.txt",
                        "erfinv_scan_quintic.txt", "erfinv_f64_samples.txt")],
                     os.path.join(folder, "kernel_error.png"))
        scaling(os.path.join(data, "parallel_bench.json"), os.path.join(folder, "scaling.png"))
        limits(os.path.join(data, "limits_bench.json"), os.path.join(folder, "limits.png"))
        counts = os.path.join(folder, "counts.csv")
        distribution_counts(os.path.join(build, "kestrel"), 20000, counts)
        distributions(counts, os.path.join(folder, "distributions.png"))
        for name in ("histogram.png", "throughput.png", "kernel_error.png", "scaling.png",
                     "limits.png", "distributions.png"):
            assert os.path.getsize(os.path.join(folder, name)) > 10000, name
    print("figures: all six drawn from small data")


COMMANDS = {"histogram": histogram, "kernel-error": kernel_error,
            "double-kernel-samples": double_kernel_samples, "throughput": throughput,
            "scaling": scaling, "limits": limits,
            "distribution-counts": distribution_counts, "distributions": distributions,
            "check": check}

if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in COMMANDS:
        sys.exit(__doc__)
    COMMANDS[sys.argv[1]](*sys.argv[2:])
