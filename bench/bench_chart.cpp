// The energy chart as the demonstration draws it every frame: build the
// figure from the whole history, draw it, copy it onto the window, release
// it. The argument is the number of points per series.
#include "demo/energy_chart.hpp"
#include "demo/energy_history.hpp"

#include "geometry/surface.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// A random walk of each energy around a level, one point per step of
// 0.0001, recorded by the demonstration's history (which keeps exactly n).
std::unique_ptr<demo::SlidingHistory> make_history(long n) {
  auto h = std::make_unique<demo::SlidingHistory>(1e9, static_cast<std::size_t>(n));
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0, 1);
  demo::SlidingHistory::Point v{900, 1100, -300, 5200};
  const std::array<double, 4> level{1000, 1000, -800, 5200};
  for (long i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < 3; ++k) v[k] += 0.02 * (level[k] - v[k]) + 25 * noise(rng);
    h->record(v, 0.0001);
  }
  return h;
}

void BM_Chart(benchmark::State& state) {
  static const bool ready = [] {
    demo::setup_energy_chart();
    return true;
  }();
  (void)ready;
  const auto h = make_history(state.range(0));
  gfx::SurfacePtr window =
      gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGB888), "window");
  for (auto _ : state) {
    // A fresh view every time, as the demonstration makes one each frame.
    demo::draw_energy_chart(window.get(), 0, 500, demo::chart_view(*h), true);
    benchmark::ClobberMemory();
  }
  state.counters["points"] = static_cast<double>(h->size());
}
BENCHMARK(BM_Chart)->Arg(1)->Arg(1000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
