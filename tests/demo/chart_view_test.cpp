// What the demonstration does to make its chart cheap changes no pixel:
// the ranges and run extremes handed over from the history, its rising
// times, and the renderer's direct fill of rectangular backgrounds.
#include "demo/energy_chart.hpp"
#include "demo/energy_history.hpp"

#include "geometry/surface.hpp"

#include "chart/chart_renderer.hpp"
#include "plot/path.hpp"

#include <SDL2/SDL2_gfxPrimitives.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include <algorithm>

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
    auto plain = [&](SlidingHistory::Segments s) { return plot::Series(s.first, s.second); };
    demo::EnergyHistory view{shortcuts ? h.times_view() : plain(h.times()), {}};
    for (int k = 0; k < 4; ++k) view.data[k] = shortcuts ? h.series_view(k) : plain(h.series(k));
    demo::draw_energy_chart(target.get(), 0, 0, view, false);
    return target;
  };
  const auto plain = draw(false);
  const auto fast = draw(true);
  EXPECT_EQ(std::memcmp(plain->pixels, fast->pixels, static_cast<std::size_t>(plain->pitch) * plain->h), 0);
}

bool same_segments(const std::vector<plot::Segment>& a, const std::vector<plot::Segment>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].code != b[i].code || a[i].n != b[i].n) return false;
    if (std::memcmp(a[i].pts.data(), b[i].pts.data(), sizeof a[i].pts) != 0) return false;
  }
  return true;
}

// The column scan keeps the same points however it runs: four points a step
// or two, point by point or with the x grouped into columns once and shared
// by the lines (taken when x and y are chunked alike). Noisy y with many
// ties, in half the rounds NaN and infinities too; x climbing by uneven
// steps (some repeated, a few NaN); two chunks split anywhere; several maps.
TEST(ChartView, TheColumnScanKeepsTheSamePointsHoweverItRuns) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int round = 0; round < 20; ++round) {
    const std::size_t n = 3000 + 997 * static_cast<std::size_t>(round);
    const bool finite_y = round % 2 == 0;
    std::vector<double> x(n), y(n);
    double t = 0;
    for (std::size_t i = 0; i < n; ++i) {
      t += u(rng) < 0.1 ? 0 : u(rng) * 0.02;
      x[i] = u(rng) < 0.003 ? std::numeric_limits<double>::quiet_NaN() : t;
      y[i] = std::round(u(rng) * 40) - 20;
      const double r = u(rng);
      if (finite_y) continue;
      if (r < 0.01)
        y[i] = std::numeric_limits<double>::quiet_NaN();
      else if (r < 0.012)
        y[i] = (r < 0.011 ? 1 : -1) * std::numeric_limits<double>::infinity();
    }
    const std::size_t cut = n / 3 + static_cast<std::size_t>(round);
    auto split = [](const std::vector<double>& v, std::size_t at) {
      return plot::Series(std::span<const double>(v).first(at), std::span<const double>(v).subspan(at));
    };
    const plot::Series xs = split(x, cut);
    const plot::Series ys_apart = split(y, n / 2);  // chunked unlike x: point by point
    const plot::Series ys_along = split(y, cut);    // chunked like x: columns grouped once
    // The same x without NaN, as a history vouches for its times: the
    // grouping bisects instead of testing every x.
    std::vector<double> xr(x);
    for (std::size_t i = 0; i < n; ++i)
      if (std::isnan(xr[i])) xr[i] = i > 0 ? xr[i - 1] : 0;
    const plot::Series xr_plain = split(xr, cut);
    plot::Series xr_promised = split(xr, cut);
    xr_promised.set_non_decreasing();
    const std::array<double, 6> maps[] = {{1, 0, 0, -1, 0, 500}, {37.5, 0, 0, 3, 0, -2}, {0.25, 0, 0, -0.5, 17, 0}};
    for (const auto& m : maps) {
      const plot::Affine2D map(m[0], m[1], m[2], m[3], m[4], m[5]);
      plot::detail::use_two_lanes_only(true);
      const auto want = plot::Path::polyline(xs, ys_apart).cleaned(map);
      const auto narrow_along = plot::Path::polyline(xs, ys_along).cleaned(map);
      plot::detail::use_two_lanes_only(false);
      const auto wide_apart = plot::Path::polyline(xs, ys_apart).cleaned(map);
      const auto wide_along = plot::Path::polyline(xs, ys_along).cleaned(map);
      const auto again = plot::Path::polyline(xs, ys_along).cleaned(map);  // the grouping kept from the last line
      for (const auto* got : {&narrow_along, &wide_apart, &wide_along, &again})
        ASSERT_TRUE(same_segments(want, *got)) << "round " << round << ": " << want.size() << " vs " << got->size();
      ASSERT_LT(want.size(), n);  // the long-line path simplified
      ASSERT_TRUE(same_segments(plot::Path::polyline(xr_plain, ys_along).cleaned(map),
                                plot::Path::polyline(xr_promised, ys_along).cleaned(map)))
          << "round " << round << ", non-decreasing x";
    }
  }
}

// Rectangles given as polygons, corners in any order, open or closed,
// partly or wholly off the surface: the renderer's fill against SDL2_gfx's.
TEST(ChartView, RectangularPolygonsFillExactlyAsSdlGfxFillsThem) {
  struct Probe : chart::ChartRenderer {
    Probe() : ChartRenderer(100) {}
    using ChartRenderer::fill_polygon;
  };
  std::mt19937 rng(9);
  std::uniform_int_distribution<int> coord(-30, 130), byte(0, 255);
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGBA32}) {
    auto expected = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 100, 80, 32, format), "surface");
    auto actual = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 100, 80, 32, format), "surface");
    for (int i = 0; i < expected->pitch * expected->h; ++i) {
      static_cast<Uint8*>(expected->pixels)[i] = static_cast<Uint8>(byte(rng));
    }
    std::memcpy(actual->pixels, expected->pixels, static_cast<std::size_t>(expected->pitch) * expected->h);
    Probe probe;
    probe.surface = actual.get();
    for (int round = 0; round < 300; ++round) {
      const double x0 = coord(rng), x1 = coord(rng), y0 = coord(rng), y1 = coord(rng);
      std::vector<plot::Point> pts{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      std::rotate(pts.begin(), pts.begin() + round % 4, pts.end());
      if (round % 3 == 0) std::reverse(pts.begin(), pts.end());
      if (round % 2 == 0) pts.push_back(pts.front());
      if (round % 17 == 0) pts[1].x += 7;  // not a rectangle: the general fill
      const SDL_Color c{static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                        255};
      std::vector<Sint16> vx, vy;
      for (const plot::Point& p : pts) vx.push_back(static_cast<Sint16>(p.x)), vy.push_back(static_cast<Sint16>(p.y));
      filledPolygonRGBA(gfx::renderer_for(expected.get()), vx.data(), vy.data(), static_cast<int>(vx.size()), c.r, c.g,
                        c.b, 255);
      probe.fill_polygon(pts, c);
      probe.flush();
      ASSERT_EQ(std::memcmp(expected->pixels, actual->pixels, static_cast<std::size_t>(expected->pitch) * expected->h),
                0)
          << "round " << round;
    }
  }
}

}  // namespace
