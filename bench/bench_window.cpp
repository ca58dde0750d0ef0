// Whole demonstration frames presented to a real window: the frames of
// bench_frame (2000 gas particles, history empty or full) on the display
// SDL finds (run it under Xvfb, or on a desktop), with the presentation path
// the program itself chooses. Without a display it falls back to the dummy
// driver and says so in the label.
//
//   BM_WindowFrame/P/V          frames per second ("fps") with P points in
//                               the history (0 or 200000), the chart area
//                               showing the energies (V = 0) or the
//                               distributions (V = 1)
//   BM_TimeWarpMax              the fastest time-warp: simulated time units
//                               per wall-clock second ("time/s")
#include "frame_fixture.hpp"
#include "platform/platform.hpp"

#include <cstdlib>
#include <string>

namespace {

std::string path_label(const app::App& app) {
  const std::string renderer = platform::surface_renderer(app.window);
  return std::string(SDL_GetCurrentVideoDriver()) +
         (renderer.empty() ? ", " + app.present_path() : ", via " + renderer);
}

void BM_WindowFrame(benchmark::State& state) {
  bench::RunningDemo demo;
  if (!demo.start(state, state.range(0))) return;
  if (state.range(1) != 0) demo.show_distributions();
  for (auto _ : state) demo.app.run_frame();
  demo.report(state);
  state.SetLabel(path_label(demo.app));
}
BENCHMARK(BM_WindowFrame)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

void BM_TimeWarpMax(benchmark::State& state) {
  bench::RunningDemo demo;
  if (!demo.start(state, 0)) return;
  demo.warp_max();
  const double before = demo.screen->history.last_time();
  long frames = 0;
  for (auto _ : state) {
    demo.app.run_frame();
    ++frames;
  }
  demo.report(state);
  // The history's times are running sums of the step.
  const double simulated = demo.screen->history.last_time() - before;
  state.counters["time/s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
  state.counters["steps/frame"] = simulated / demo.screen->dt / static_cast<double>(frames);
  state.SetLabel(path_label(demo.app));
}
BENCHMARK(BM_TimeWarpMax)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  return bench::run_benchmarks(argc, argv);
}
