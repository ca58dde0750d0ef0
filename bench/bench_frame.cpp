// Whole demonstration frames, headless: the App's run_frame() with the
// demonstration running 2000 gas particles (input step, redraw with step,
// record, chart, gas, dipoles, buttons, widgets, and the window update) on
// SDL's dummy video driver and its software window surface.
//
// The argument is the number of points per series already in the history
// when the timing starts: 0 (a fresh Start) or 200000 (a full 20-unit
// window at dt = 0.0001). The counter "fps" is frames per second.
#include "demo_screen.hpp"
#include "energy_chart.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

// Kinetic energies wandering around their level, a potential and a total,
// as a run would record them.
void prefill(demo::SlidingHistory& h, long points, double dt) {
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0, 1);
  std::array<double, 4> v{900, 1100, -300, 5200};
  const std::array<double, 4> level{1000, 1000, -800, 5200};
  for (long i = 0; i < points; ++i) {
    for (std::size_t k = 0; k < 3; ++k) v[k] += 0.02 * (level[k] - v[k]) + 25 * noise(rng);
    h.record(v, dt);
  }
}

void BM_Frame(benchmark::State& state) {
  app::App app(1920, [](int) {});
  demo::DemoOptions options;
  options.seed = 1;
  auto screen = std::make_shared<demo::DemoScreen>(app, options);
  app.demo_screen = app::ScreenRef(screen);
  app.menu_screen = app.demo_screen;
  app.active_screen = app.demo_screen;

  screen->slider.set_value(2000);
  screen->handle_events({});
  const ui::Button& start = screen->buttons.front();
  screen->_check_buttons({start.rect.left + 1, start.rect.top + 1});
  if (screen->mode != demo::ACTIVATED || screen->particle_system->count != 2000) {
    state.SkipWithError("the run did not start with 2000 particles");
    return;
  }
  prefill(screen->history, state.range(0), screen->dt);

  for (auto _ : state) app.run_frame();

  if (screen->mode != demo::ACTIVATED) state.SkipWithError("the run stopped during the benchmark");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["points"] = static_cast<double>(screen->history.size());
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  // Headless whatever the environment: the dummy driver's window surface is
  // a plain software surface.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  app::init_graphics_layer();
  demo::setup_energy_chart();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
