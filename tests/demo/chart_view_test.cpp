// The ranges the screen hands the chart from the history's running
// extremes change nothing: the same chart pixels as when the chart scans
// the series itself.
#include "energy_chart.hpp"
#include "energy_history.hpp"

#include "surface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using demo::SlidingHistory;

// The whole chart from a sliding history, drawn with and without the
// shortcuts: the same pixels.
TEST(ChartView, TheChartIsTheSameWithTheHistorysRangesAsWithItsOwnScan) {
  demo::setup_energy_chart();
  SlidingHistory h(0.5);  // 5000 points, wrapping
  std::mt19937 rng(3);
  std::normal_distribution<double> noise(0, 1);
  SlidingHistory::Point v{900, 1100, -300, 5200};
  for (int i = 0; i < 12000; ++i) {
    for (int k = 0; k < 3; ++k) v[k] += 0.02 * ((k == 2 ? -800 : 1000) - v[k]) + 25 * noise(rng);
    h.record(v, 0.0001);
  }
  auto draw = [&](bool shortcuts) {
    auto target = gfx::make_rgba_surface(1000, 500);
    auto series = [&](SlidingHistory::Segments s, std::pair<double, double> range) {
      plot::Series out(s.first, s.second);
      if (shortcuts) out.set_finite_range(range);
      return out;
    };
    demo::EnergyHistory view{series(h.times(), h.times_range()), {}};
    for (int k = 0; k < 4; ++k) view.data[k] = series(h.series(k), h.series_range(k));
    demo::draw_energy_chart(target.get(), 0, 0, view, false);
    return target;
  };
  const auto plain = draw(false);
  const auto fast = draw(true);
  EXPECT_EQ(std::memcmp(plain->pixels, fast->pixels, static_cast<std::size_t>(plain->pitch) * plain->h), 0);
}

}  // namespace
