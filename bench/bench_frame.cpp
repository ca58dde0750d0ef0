// Whole demonstration frames, headless: the App's run_frame() with the
// demonstration running 2000 gas particles (input step, redraw with step,
// record, chart, gas, dipoles, buttons, widgets, and the window update) on
// SDL's dummy video driver and its software window surface.
//
// The argument is the number of points per series already in the history
// when the timing starts: 0 (a fresh Start) or 200000 (a full 20-unit
// window at dt = 0.0001). The counter "fps" is frames per second.
//
// A save of a full window, in its two parts: BM_SaveTaken what the frame
// that saves pays (the copy of the history, the charts drawn), and
// BM_SaveWritten what the worker thread takes to write the files.
#include "frame_fixture.hpp"
#include "run_saver.hpp"

#include <cstdlib>
#include <filesystem>

namespace {

void BM_Frame(benchmark::State& state) {
  bench::RunningDemo demo;
  if (!demo.start(state, state.range(0))) return;
  for (auto _ : state) demo.app.run_frame();
  demo.report(state);
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(3);

demo::SaveExtras full_extras(bench::RunningDemo& demo) {
  demo::SaveExtras extras;
  extras.histograms = demo.screen->distribution_data();
  extras.view = demo::ChartSettings{true, demo::EnergyKind::TOTAL, false};
  return extras;
}

void BM_SaveTaken(benchmark::State& state) {
  bench::RunningDemo demo;
  if (!demo.start(state, 200000)) return;
  const demo::SaveExtras extras = full_extras(demo);
  for (auto _ : state) {
    auto job = demo::prepare_save(demo.screen->history, true, demo::ALL_SERIES_SHOWN, extras);
    benchmark::DoNotOptimize(job);
  }
}
BENCHMARK(BM_SaveTaken)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SaveWritten(benchmark::State& state) {
  bench::RunningDemo demo;
  if (!demo.start(state, 200000)) return;
  const auto job = demo::prepare_save(demo.screen->history, true, demo::ALL_SERIES_SHOWN, full_extras(demo));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dipole-bench-save";
  for (auto _ : state) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const demo::SaveResult r = demo::write_save(folder, "bench", *job);
    if (!r.ok()) state.SkipWithError(r.error.message().c_str());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveWritten)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  // Headless whatever the environment: the dummy driver's window surface is
  // a plain software surface.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  return bench::run_benchmarks(argc, argv);
}
