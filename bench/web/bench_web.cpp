// The frame benchmarks of bench_window for the browser: the running
// demonstration at 2000 gas particles on the page's canvas, driven by the
// page's animation frames as the program is. Writes two console lines and
// ends (the page's note):
//   web-bench: full history: F frames/s, M ms per frame in the program
//   web-bench: time-warp max: T time units/s, S steps/s, N steps/frame, F frames/s
#include "energy_chart.hpp"
#include "platform.hpp"
#include "running_demo.hpp"

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr double WARM_UP_S = 2;
constexpr double MEASURED_S = 8;

// One phase: a run started with `points` in its history, warmed up, then
// timed.
struct Phase {
  std::unique_ptr<bench::DemoRun> run;
  Clock::time_point started = Clock::now();
  Clock::time_point measuring;
  bool measured = false;
  long frames = 0;
  double busy_s = 0;
  double time_before = 0;

  explicit Phase(long points, bool max_warp) : run(std::make_unique<bench::DemoRun>()) {
    const std::string error = run->start(points);
    if (!error.empty()) {
      std::fprintf(stderr, "web-bench: %s\n", error.c_str());
      platform::end_program(1);
    }
    if (max_warp) run->warp_max();
  }

  // One frame; true once the phase is over.
  bool frame() {
    if (!measured && seconds_since(started) >= WARM_UP_S) {
      measured = true;
      measuring = Clock::now();
      time_before = run->screen->history.last_time();
    }
    const Clock::time_point t = Clock::now();
    run->app.run_frame();
    if (measured) {
      busy_s += seconds_since(t);
      ++frames;
    }
    return measured && seconds_since(measuring) >= MEASURED_S;
  }
  double wall_s() const { return seconds_since(measuring); }
};

std::unique_ptr<Phase> phase;
int phase_number = 0;

void frame() {
  if (!phase->frame()) return;
  const double wall = phase->wall_s();
  const double fps = static_cast<double>(phase->frames) / wall;
  if (phase_number == 0) {
    std::printf("web-bench: full history: %.1f frames/s, %.2f ms per frame in the program\n", fps,
                1000 * phase->busy_s / static_cast<double>(phase->frames));
    phase.reset();
    phase = std::make_unique<Phase>(0, true);
    phase_number = 1;
    return;
  }
  const double simulated = phase->run->screen->history.last_time() - phase->time_before;
  const double steps = simulated / phase->run->screen->dt;
  std::printf("web-bench: time-warp max: %.3f time units/s, %.0f steps/s, %.0f steps/frame, %.1f frames/s\n",
              simulated / wall, steps / wall, steps / static_cast<double>(phase->frames), fps);
  std::fflush(stdout);
  phase.reset();
  platform::end_program(0);
}

}  // namespace

int main() {
  app::init_graphics_layer();
  demo::setup_energy_chart();
  phase = std::make_unique<Phase>(200000, false);
  platform::run_main_loop([] { return true; }, frame, [] { return false; }, 0);
  return 0;
}
