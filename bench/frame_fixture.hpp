// A running demonstration at 2000 gas particles, as the frame benchmarks
// time it: the App on whatever video driver SDL was given, the
// demonstration screen active and started, the history prefilled.
#pragma once

#include "demo_screen.hpp"
#include "energy_chart.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>

namespace bench {

// Kinetic energies wandering around their level, a potential and a total,
// as a run would record them.
inline void prefill(demo::SlidingHistory& h, long points, double dt) {
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0, 1);
  std::array<double, 4> v{900, 1100, -300, 5200};
  const std::array<double, 4> level{1000, 1000, -800, 5200};
  for (long i = 0; i < points; ++i) {
    for (std::size_t k = 0; k < 3; ++k) v[k] += 0.02 * (level[k] - v[k]) + 25 * noise(rng);
    h.record(v, dt);
  }
}

struct RunningDemo {
  app::App app{1920, [](int) {}};
  std::shared_ptr<demo::DemoScreen> screen;

  // Starts a run of 2000 particles with `points` already in the history;
  // false (and the benchmark skipped with an error) when it did not start.
  bool start(benchmark::State& state, long points) {
    demo::DemoOptions options;
    options.seed = 1;
    screen = std::make_shared<demo::DemoScreen>(app, options);
    app.demo_screen = app::ScreenRef(screen);
    app.menu_screen = app.demo_screen;
    app.active_screen = app.demo_screen;
    screen->slider.set_value(2000);
    screen->handle_events({});
    const ui::Button& start_button = screen->buttons.front();
    screen->_check_buttons({start_button.rect.left + 1, start_button.rect.top + 1});
    if (screen->mode != demo::ACTIVATED || screen->particle_system->count != 2000) {
      state.SkipWithError("the run did not start with 2000 particles");
      return false;
    }
    prefill(screen->history, points, screen->dt);
    return true;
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
