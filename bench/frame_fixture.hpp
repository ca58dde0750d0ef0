// The running demonstration of running_demo.hpp inside Google Benchmark.
#pragma once

#include "energy_chart.hpp"
#include "running_demo.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

struct RunningDemo : DemoRun {
  // DemoRun::start, the benchmark skipped with an error when it failed.
  template <class... Run>
  bool start(benchmark::State& state, long points, const Run&... run) {
    const std::string error = DemoRun::start(points, run...);
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
  }

  // Frames per second, and the error when the run stopped while timed.
  void report(benchmark::State& state) const {
    if (screen->mode != demo::ACTIVATED) state.SkipWithError("the run stopped during the benchmark");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points"] = static_cast<double>(screen->history.size());
  }
};

// The benchmarks' main: the graphics layer and the chart as the program
// sets them up, then the benchmarks.
inline int run_benchmarks(int argc, char** argv) {
  app::init_graphics_layer();
  demo::setup_energy_chart();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
