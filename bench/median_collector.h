#pragma once
// A console reporter that also keeps each benchmark's time per iteration, in nanoseconds, by
// function name and argument, so a program can print its summary figures after the run: the
// median when repetitions run (it comes after its repetitions and wins).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/system/process_heap.h"

class MedianCollector : public benchmark::ConsoleReporter {
 public:
  // ns["BM_Frame"][5000] (argument 0 for a benchmark without one)
  std::map<std::string, std::map<int, double>> ns;
  // The same for CPU time.
  std::map<std::string, std::map<int, double>> cpuNs;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      const int arg = r.run_name.args.empty() ? 0 : std::stoi(r.run_name.args);
      const double n = static_cast<double>(r.iterations);
      ns[r.run_name.function_name][arg] = r.real_accumulated_time * 1e9 / n;
      cpuNs[r.run_name.function_name][arg] = r.cpu_accumulated_time * 1e9 / n;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Runs the benchmarks the command line selects with SDL's dummy video and audio drivers (unless
// the environment names others) and the game's own heap, collecting their times; false when the
// command line holds an argument the benchmark library does not know.
inline bool RunHeadlessBenchmarks(int argc, char** argv, MedianCollector& reporter) {
  // As the game's main does first: a world's objects then lie on huge pages, as they do in play.
  PrepareProcessHeap();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}
