// Whole demonstration frames presented to a real window: the frames of
// bench_frame (2000 gas particles, history empty or full) on the display
// SDL finds (run it under Xvfb, or on a desktop), with the presentation path
// the program itself chooses. Without a display it falls back to the dummy
// driver and says so in the label.
//
//   BM_WindowFrame/P/V          frames per second ("fps") with P points in
//                               the history (0 or 200000), the chart area
//                               showing the energies (V = 0), the
//                               distributions (V = 1) or the lesson, <K>/kT
//                               (V = 2)
//   BM_TimeWarpMax/RUN          the fastest time-warp: simulated time units
//                               per wall-clock second ("time/s"); RUN 2000
//                               or 300 particles (the sliders' other
//                               defaults: speed 50000 in 1500 × 500), or the
//                               equipartition scenario (300 particles,
//                               speed 5000 in 300 × 300)
//   BM_TimeWarp1000/RUN         the same at ×1000
//   BM_MaxBudget/P/MS           "max" at P particles with a budget of MS ms
//                               a frame (the one that chose the budget)
#include "frame_fixture.hpp"
#include "platform/platform.hpp"

#include <cstdlib>
#include <functional>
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
  if (state.range(1) == 1) demo.show_distributions();
  if (state.range(1) == 2) demo.show_lesson();
  for (auto _ : state) demo.app.run_frame();
  demo.report(state);
  state.SetLabel(path_label(demo.app));
}
BENCHMARK(BM_WindowFrame)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Args({0, 2})
    ->Args({200000, 2})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

template <class Run>
void time_warp(benchmark::State& state, const Run& run, int setting,
               const std::function<void(demo::TimeWarp&)>& adjust = {}) {
  bench::RunningDemo demo;
  if (!demo.start(state, 0, run)) return;
  demo.warp(setting);
  if (adjust) adjust(demo.screen->time_warp);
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
constexpr int MAX = static_cast<int>(demo::WARP_STEPS.size()) - 1, X1000 = 3;
const physics::Scenario& equipartition = *physics::find_scenario("equipartition");

void BM_TimeWarpMax(benchmark::State& state, int particles) { time_warp(state, particles, MAX); }
void BM_TimeWarpMax(benchmark::State& state, const physics::Scenario* scenario) { time_warp(state, *scenario, MAX); }
void BM_TimeWarp1000(benchmark::State& state, int particles) { time_warp(state, particles, X1000); }
BENCHMARK_CAPTURE(BM_TimeWarpMax, 2000, 2000)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_TimeWarp1000, 2000, 2000)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_TimeWarpMax, 300, 300)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_TimeWarp1000, 300, 300)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_TimeWarpMax, equipartition, &equipartition)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

void BM_MaxBudget(benchmark::State& state) {
  const double budget = static_cast<double>(state.range(1)) / 1000;
  time_warp(state, static_cast<int>(state.range(0)), MAX,
            [budget](demo::TimeWarp& w) { w.max_seconds = w.max_beside_seconds = budget; });
}
BENCHMARK(BM_MaxBudget)
    ->ArgsProduct({{300, 2000}, {10, 15, 20, 25, 33, 40}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
  return bench::run_benchmarks(argc, argv);
}
