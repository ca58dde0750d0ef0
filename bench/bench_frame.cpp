// Whole demonstration frames, headless: the App's run_frame() with the
// demonstration running 2000 gas particles (input step, redraw with step,
// record, chart, gas, dipoles, buttons, widgets, and the window update) on
// SDL's dummy video driver and its software window surface.
//
// The argument is the number of points per series already in the history
// when the timing starts: 0 (a fresh Start) or 200000 (a full 20-unit
// window at dt = 0.0001). The counter "fps" is frames per second.
#include "frame_fixture.hpp"

#include <cstdlib>

namespace {

void BM_Frame(benchmark::State& state) {
  bench::RunningDemo demo;
  if (!demo.start(state, state.range(0))) return;
  for (auto _ : state) demo.app.run_frame();
  demo.report(state);
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  // Headless whatever the environment: the dummy driver's window surface is
  // a plain software surface.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  return bench::run_benchmarks(argc, argv);
}
