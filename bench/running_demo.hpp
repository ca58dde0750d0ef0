// A running demonstration at 2000 gas particles, as the frame benchmarks
// time it (frame_fixture.hpp, and the browser's bench/web): the App on
// whatever video driver SDL was given, the demonstration screen active and
// started as the program starts it (stepped beside the drawing where the
// platform has threads), the history prefilled.
#pragma once

#include "demo_screen.hpp"
#include "platform/platform.hpp"
#include "physics/scenarios.hpp"

#include <array>
#include <memory>
#include <random>
#include <string>

namespace bench {

// Kinetic energies wandering around their level, a potential and a total,
// as a run would record them, with their parts (kT, translation and
// rotation of each dipole, free) that the distributions count.
inline void prefill(demo::SlidingHistory& h, long points, double dt) {
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0, 1);
  std::array<double, 4> v{900, 1100, -300, 5200};
  const std::array<double, 4> level{1000, 1000, -800, 5200};
  for (long i = 0; i < points; ++i) {
    for (std::size_t k = 0; k < 3; ++k) v[k] += 0.02 * (level[k] - v[k]) + 25 * noise(rng);
    const double kT = 1000 / 1.5;
    h.record(v, dt, {kT, v[0] * 2 / 3, v[0] / 3, v[1] * 2 / 3, v[1] / 3, 0});
  }
}

struct DemoRun {
  app::App app{1920, [](int) {}};
  std::shared_ptr<demo::DemoScreen> screen;

  // Starts a run of `particles` particles (the other parameters the
  // sliders' defaults) or of a lecture's scenario, with `points` already in
  // the history; "" when it started, else what went wrong.
  std::string start(long points, int particles = 2000) { return start(points, particles, nullptr); }
  std::string start(long points, const physics::Scenario& scenario) { return start(points, 0, &scenario); }

  std::string start(long points, int particles, const physics::Scenario* scenario) {
    demo::DemoOptions options;
    options.seed = 1;
    options.step_beside_drawing = platform::has_worker_threads();
    screen = std::make_shared<demo::DemoScreen>(app, options);
    app.demo_screen = app::ScreenRef(screen);
    app.menu_screen = app.demo_screen;
    app.active_screen = app.demo_screen;
    if (scenario != nullptr) {
      screen->apply_scenario(*scenario);
      particles = scenario->setup.count;
    } else {
      screen->slider.set_value(particles);
    }
    screen->handle_events({});
    const ui::Button& start_button = screen->buttons.front();
    screen->_check_buttons({start_button.rect.left + 1, start_button.rect.top + 1});
    if (screen->mode != demo::ACTIVATED || screen->particle_system->count != particles) {
      return "the run did not start with " + std::to_string(particles) + " particles";
    }
    prefill(screen->history, points, screen->dt);
    return {};
  }

  // The chart area's distributions view instead of the energies.
  void show_distributions() { screen->chart_settings.distributions = true; }
  void show_lesson() { screen->chart_settings.lesson = true; }

  // The fastest time-warp, or another (an index into WARP_STEPS).
  void warp_max() { warp(static_cast<int>(demo::WARP_STEPS.size()) - 1); }
  void warp(int setting) { screen->warp = setting; }
};

}  // namespace bench
