// The energy chart as the demonstration draws it every frame: build the
// figure from the whole history, draw it, copy it onto the window, release
// it. The argument is the number of points per series.
#include "energy_chart.hpp"

#include "surface.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct History {
  std::vector<double> times;
  std::array<std::vector<double>, 4> data;
};

// A random walk of each energy around a level, one point per step of 0.0001.
History make_history(int n) {
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0, 1);
  History h;
  std::array<double, 4> v{900, 1100, -300, 5200};
  const std::array<double, 4> level{1000, 1000, -800, 5200};
  for (int i = 0; i < n; ++i) {
    h.times.push_back(0.0001 * (i + 1));
    for (std::size_t k = 0; k < 4; ++k) {
      if (k < 3) v[k] += 0.02 * (level[k] - v[k]) + 25 * noise(rng);
      h.data[k].push_back(v[k]);
    }
  }
  return h;
}

void BM_Chart(benchmark::State& state) {
  static const bool ready = [] {
    demo::setup_energy_chart();
    return true;
  }();
  (void)ready;
  const History h = make_history(static_cast<int>(state.range(0)));
  // The ranges of finite values, as a history keeps them while it records.
  std::array<std::pair<double, double>, 5> ranges;
  ranges[0] = plot::finite_range(h.times);
  for (std::size_t k = 0; k < 4; ++k) ranges[k + 1] = plot::finite_range(h.data[k]);
  auto series = [&](const std::vector<double>& v, std::size_t k) {
    plot::Series s(v);
    s.set_finite_range(ranges[k]);
    return s;
  };
  gfx::SurfacePtr window = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGB888), "window");
  for (auto _ : state) {
    // A fresh view every time, as the demonstration makes one each frame.
    const demo::EnergyHistory view{series(h.times, 0),
                                   {series(h.data[0], 1), series(h.data[1], 2), series(h.data[2], 3), series(h.data[3], 4)}};
    demo::draw_energy_chart(window.get(), 0, 500, view, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Chart)->Arg(1)->Arg(1000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
