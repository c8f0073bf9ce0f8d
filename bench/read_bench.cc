// Reading a generated makefile of N distinct targets with 5 dependencies each: the reader, the
// macro expansion of every rule line and the graph's look-ups, which must grow linearly with N.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "base/diag.h"
#include "base/input.h"
#include "macros/dialect.h"
#include "macros/table.h"
#include "platform/console.h"
#include "reader/interp.h"

namespace {

// Writes the makefile for n targets from a fixed seed; returns its path.
std::string generate(int n) {
  std::string path = "/tmp/dosmake-read-bench-" + std::to_string(n) + ".mak";
  std::ofstream out(path);
  std::mt19937 rng(12345);
  out << "CC = cc\nCFLAGS = -O2 -Wall\n.c.obj:\n\t$(CC) $(CFLAGS) -c $<\n\n";
  out << "all: t0.obj\n\n";
  for (int i = 0; i < n; ++i) {
    out << "t" << i << ".obj: src" << i << ".c";
    for (int d = 0; d < 4; ++d) out << " inc" << rng() % (n / 10 + 1) << ".h";
    out << "\n\t$(CC) $(CFLAGS) -c src" << i << ".c\n";
  }
  return path;
}

// Each iteration reads the makefile in a child process, so every run starts from an empty graph.
// With extended, the extended dialect is switched on before the first line.
void readwith(benchmark::State& state, bool extended) {
  std::string path = generate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
      std::string sink;
      dosmake::concapture(&sink);
      if (extended) dosmake::define(dosmake::SWITCHNAME, "1");
      if (!dosmake::openfile(path.c_str())) _exit(2);
      dosmake::process(path.c_str());
      _exit(dosmake::errorcount ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("reading failed");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::remove(path.c_str());
}

// Both readings at 10,000 and 100,000 targets, five runs each, with the min and max beside the
// median.
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10000)
      ->Arg(100000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ComputeStatistics(
          "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
      });
}

void readmakefile(benchmark::State& state) {
  readwith(state, false);
}

// The same makefile read in the extended dialect, for its ratio to the base dialect's reading.
void readextended(benchmark::State& state) {
  readwith(state, true);
}

BENCHMARK(readextended)->Apply(sizes);

BENCHMARK(readmakefile)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
