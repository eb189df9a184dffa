#ifndef KESTREL_BENCH_BUFFER_H
#define KESTREL_BENCH_BUFFER_H
// Every benchmark fills a buffer of this many values per iteration.
constexpr int kBenchValues = 4096;
#endif
