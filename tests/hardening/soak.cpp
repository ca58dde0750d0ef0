// Soak: one long headless demonstration run, real frames through
// App::run_frame, until the energy history has filled and slid for a while.
//
//   soak FRAMES [PARTICLES] [REPORT_EVERY]
//
// Prints, every REPORT_EVERY frames, the frame, the history's length, the
// frame rate and the process's resident and peak resident memory (VmRSS,
// VmHWM); ends with status 1 if the run stops before FRAMES (a failing step
// returns the screen to NOT_STARTED) or the history outgrows its bound.
// Run it under /usr/bin/time -v for the kernel's own peak figure.
#include "app/app.hpp"
#include "ui/authors_screen.hpp"
#include "demo/demo_screen.hpp"
#include "demo/energy_chart.hpp"
#include "ui/menu_screen.hpp"
#include "ui/theory_screen.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when absent.
long status_kb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: soak FRAMES [PARTICLES] [REPORT_EVERY]\n";
    return 2;
  }
  const long frames = std::strtol(argv[1], nullptr, 10);
  const int particles = argc > 2 ? std::atoi(argv[2]) : 2000;
  const long every = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 10000;

  app::init_graphics_layer();
  demo::setup_energy_chart();
  app::App app(1920, [](int) {});
  app.make_menu_screen = app::build<ui::MenuScreen>;
  app.make_authors_screen = app::build<ui::AuthorsScreen>;
  app.make_theory_screen = app::build<ui::TheoryScreen>;
  app.make_demo_screen = [](app::App& a) {
    return app::ScreenRef(std::make_shared<demo::DemoScreen>(a, demo::DemoOptions{.seed = 2024}));
  };
  app.build_screens();
  app.active_screen = app.demo_screen;
  auto& d = *app.demo_screen.get_if<demo::DemoScreen>();

  // The particle slider at the count wanted, one input step, then Start.
  d.slider.set_value(particles);
  d.handle_events({});
  d._update_screen();
  d._check_buttons({1125, 835});
  if (d.mode != demo::ACTIVATED || d.particle_system->count != particles) {
    std::cerr << "soak: the run did not start with " << particles << " particles\n";
    return 1;
  }

  std::cout << "frame history_points frames_per_s VmRSS_kB VmHWM_kB" << std::endl;
  auto last = std::chrono::steady_clock::now();
  std::size_t most = 0;
  for (long f = 1; f <= frames; ++f) {
    app.run_frame();
    if (d.mode != demo::ACTIVATED) {
      std::cerr << "soak: the run stopped at frame " << f << '\n';
      return 1;
    }
    most = std::max(most, d.history.size());
    if (f % every == 0 || f == frames) {
      const auto now = std::chrono::steady_clock::now();
      const double rate =
          static_cast<double>(f % every == 0 ? every : f % every) / std::chrono::duration<double>(now - last).count();
      last = now;
      std::cout << f << ' ' << d.history.size() << ' ' << rate << ' ' << status_kb("VmRSS") << ' ' << status_kb("VmHWM")
                << std::endl;
    }
  }
  if (most > d.history.max_points()) {
    std::cerr << "soak: the history grew to " << most << " points\n";
    return 1;
  }
  std::cout << "soak: " << frames << " frames, history " << d.history.size() << " points (most " << most
            << "), spanning " << d.history.last_time() - d.history.first_time() << " time units" << std::endl;
  return 0;
}
