// The energy chart: limits, language, colours, values that are not finite,
// and a picture of a real-looking run for the eye.
#include "demo/energy_chart.hpp"

#include "chart/chart_backend.hpp"
#include "chart/chart_renderer.hpp"
#include "chart/image_export.hpp"
#include "plot/backend.hpp"
#include "plot/rc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// A history owning its columns, viewed as the chart reads it.
struct History {
  std::vector<double> times;
  std::array<std::vector<double>, 4> data;
  void add(double t, double k1, double k2, double pot, double total) {
    times.push_back(t);
    for (auto [i, v] : {std::pair{0, k1}, {1, k2}, {2, pot}, {3, total}})
      data[static_cast<std::size_t>(i)].push_back(v);
  }
  demo::EnergyHistory view() const { return {times, {data[0], data[1], data[2], data[3]}}; }
};

// A run of `n` steps of 0.0001: kinetic energies wandering around their
// mean, a negative potential that deepens when the pair sticks and comes
// back when it parts, and a constant total.
History realistic_run(int n, double t0 = 0.0001) {
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 1);
  History h;
  double k1 = 900, k2 = 1100, pot = -300;
  for (int i = 0; i < n; ++i) {
    const double t = t0 + i * 0.0001;
    const bool stuck = std::fmod(t, 0.2) > 0.12;
    k1 += 0.02 * (1000 - k1) + 25 * noise(rng);
    k2 += 0.02 * (1000 - k2) + 25 * noise(rng);
    pot += 0.01 * ((stuck ? -2600 : -350) - pot) + 8 * noise(rng);
    h.add(t, k1, k2, pot, 5200);
  }
  return h;
}

int count_color(SDL_Surface* s, SDL_Color c, SDL_Rect area) {
  int n = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
      SDL_Color p{};
      SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * 4), s->format, &p.r, &p.g, &p.b);
      n += p.r == c.r && p.g == c.g && p.b == c.b;
    }
  return n;
}

std::filesystem::path output_dir() {
  const char* d = std::getenv("DIPOLE_TEST_OUTPUT");
  return d != nullptr ? d : std::filesystem::temp_directory_path();
}

class EnergyChartTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { demo::setup_energy_chart(); }
  void TearDown() override { plot::close_all(); }

  // Builds the chart and hands back its axes (the figure stays open until TearDown).
  plot::Axes& build(const History& h, bool russian = true) {
    plot::Figure& fig = demo::build_energy_chart(h.view(), russian);
    return *fig.axes().at(0);
  }
};

}  // namespace

TEST_F(EnergyChartTest, DefaultsAndBackendAreSetOnce) {
  EXPECT_EQ(plot::rc().figure_width, 10);
  EXPECT_EQ(plot::rc().figure_height, 5);
  EXPECT_EQ(plot::rc().font_size, 12);
  EXPECT_EQ(plot::rc().line_width, 5);
  EXPECT_EQ(plot::current_backend().name, chart::BACKEND_NAME);
  History h;
  h.add(0, 0, 0, 0, 0);
  auto* fig = dynamic_cast<chart::FigureSurface*>(&demo::build_energy_chart(h.view(), true));
  ASSERT_NE(fig, nullptr);
  EXPECT_EQ(fig->get_size(), (std::pair{1000, 500}));
}

TEST_F(EnergyChartTest, LowerLimitsFollowTheOldestTimeAndTheLowestNonTotalEnergy) {
  History placeholder;
  placeholder.add(0, 0, 0, 0, 0);
  plot::Axes& a = build(placeholder);
  EXPECT_EQ(a.get_xlim().first, 0);
  EXPECT_EQ(a.get_ylim().first, 0);
  EXPECT_GT(a.get_xlim().second, 0);
  EXPECT_GT(a.get_ylim().second, 0);

  // A negative potential moves the bottom below zero; a lower total does not.
  History h;
  h.add(5.0, 3, 4, -2, -50);
  h.add(5.1, 1, 6, -7, -50);
  plot::Axes& b = build(h);
  EXPECT_EQ(b.get_xlim().first, 5.0);
  EXPECT_EQ(b.get_ylim().first, -7);
  EXPECT_GT(b.get_xlim().second, 5.1);
  // With a positive potential the lowest kinetic energy sets it.
  History k;
  k.add(1, 3, 0.5, 2, 10);
  EXPECT_EQ(build(k).get_ylim().first, 0.5);
}

TEST_F(EnergyChartTest, HiddenSeriesAreNotDrawnAndSetNoLimit) {
  // Kinetic 1 in 1..2, kinetic 2 in 10..20, potential in -300..-100, total 1000.
  History h;
  h.add(3, 1, 10, -300, 1000);
  h.add(4, 2, 20, -100, 1000);
  const auto all_xlim = build(h).get_xlim();
  struct Case {
    demo::ShownSeries shown;
    std::optional<double> bottom;  // the lower limit set, if any
  };
  const Case cases[] = {
      {{true, true, true, true}, -300},
      {{true, true, false, true}, 1},
      {{false, true, false, true}, 10},
      {{true, false, false, false}, 1},
      {{false, false, true, true}, -300},
      {{false, false, false, true}, std::nullopt},
      {{false, false, false, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    plot::Axes& ax = *demo::build_energy_chart(h.view(), false, c.shown).axes().at(0);
    std::string which;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::size_t i = 0; i < 4; ++i) {
      which += c.shown[i] ? '1' : '0';
      EXPECT_EQ(ax.get_lines()[i]->get_visible(), c.shown[i]) << which;
      if (!c.shown[i]) continue;
      lo = std::min({lo, h.data[i][0], h.data[i][1]});
      hi = std::max({hi, h.data[i][0], h.data[i][1]});
    }
    if (!(lo <= hi)) lo = 0, hi = 1;  // nothing shown: the unit range
    const auto [bottom, top] = ax.get_ylim();
    EXPECT_EQ(bottom, c.bottom.value_or(plot::auto_limits(lo, hi).first)) << which;
    EXPECT_EQ(top, plot::auto_limits(lo, hi).second) << which;
    EXPECT_EQ(ax.get_xlim(), all_xlim) << which;  // the time axis does not move
    EXPECT_EQ(ax.get_legend()->get_texts().size(), 4u);
  }
}

TEST_F(EnergyChartTest, TextsFollowTheLanguageFlag) {
  History h = realistic_run(10);
  struct Case {
    bool russian;
    const char* xlabel;
    const char* ylabel;
    const char* title;
    std::vector<std::string> legend;
  };
  // The time in the time-warp line's units, the energy with its unit,
  // "Total" as the distributions' buttons say it, the legend beside the plot.
  for (const Case& c : {Case{true,
                             "Время (ед. времени)",
                             "Энергия (ед. модели)",
                             "Энергии диполей",
                             {"диполь 1 (кин.)", "диполь 2 (кин.)", "Потенц.", "Полная"}},
                        Case{false,
                             "Time (time units)",
                             "Energy (simulation units)",
                             "Dipoles' energies",
                             {"dipole 1 (kin)", "dipole 2 (kin)", "Poten.", "Total"}}}) {
    plot::Axes& ax = build(h, c.russian);
    EXPECT_EQ(ax.xaxis().label().get_text(), c.xlabel);
    EXPECT_EQ(ax.xaxis().label().font().size, 15);
    EXPECT_EQ(ax.yaxis().label().get_text(), c.ylabel);
    EXPECT_EQ(ax.title().get_text(), c.title);
    EXPECT_EQ(ax.title().font().size, 15);
    ASSERT_NE(ax.get_legend(), nullptr);
    EXPECT_EQ(ax.get_legend()->get_loc(), "outside right");
    std::vector<std::string> got;
    for (const auto& t : ax.get_legend()->get_texts()) {
      got.push_back(t.get_text());
      EXPECT_EQ(t.font().size, 12);
    }
    EXPECT_EQ(got, c.legend);
    ASSERT_EQ(ax.get_lines().size(), 4u);
    EXPECT_TRUE(ax.xaxis().grid_on());
  }
}

TEST_F(EnergyChartTest, DrawsTheFourColoursAtItsPlaceAndReleasesTheFigure) {
  gfx::SurfacePtr window =
      gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 1200, 1100, 32, SDL_PIXELFORMAT_RGB888), "window");
  SDL_FillRect(window.get(), nullptr, SDL_MapRGB(window->format, 10, 20, 30));
  History h = realistic_run(3000);
  demo::draw_energy_chart(window.get(), 0, 500, h.view(), false);
  EXPECT_TRUE(plot::get_all_fig_managers().empty());
  const SDL_Rect chart{0, 500, 1000, 500};
  // Dipole 1 is translucent gold over dipole 2: gold on white, its mix with
  // green where the two meet; then green, purple, brown.
  for (SDL_Color c : {SDL_Color{255, 227, 77, 255}, SDL_Color{178, 189, 0, 255}, SDL_Color{0, 128, 0, 255},
                      SDL_Color{128, 0, 128, 255}, SDL_Color{165, 42, 42, 255}})
    EXPECT_GT(count_color(window.get(), c, chart), 100) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  // The legend beside the plot, never on its data: the frame of the legend
  // lies right of the axes box.
  {
    plot::Figure& fig = demo::build_energy_chart(h.view(), false);
    demo::CloseFigure release{fig};
    demo::draw_figure(fig);
    plot::Axes& ax = *fig.axes().at(0);
    chart::ChartRenderer laid_out(100);  // the layout of the draw stands; nothing is measured anew
    const plot::Bbox box = ax.get_window_box(laid_out);
    ASSERT_EQ(ax.get_legend()->get_entry_extents().size(), 4u);
    for (const plot::Bbox& row : ax.get_legend()->get_entry_extents()) EXPECT_GT(row.x0, box.x1);
  }
  // Nothing outside the chart's 1000 × 500 pixels changed.
  const SDL_Color bg{10, 20, 30, 255};
  EXPECT_EQ(count_color(window.get(), bg, {0, 0, 1200, 500}), 1200 * 500);
  EXPECT_EQ(count_color(window.get(), bg, {1000, 500, 200, 600}), 200 * 600);
  EXPECT_EQ(count_color(window.get(), bg, {0, 1000, 1200, 100}), 1200 * 100);
  EXPECT_EQ(count_color(window.get(), bg, chart), 0);

  // A picture to look at, in both languages.
  chart::write_image(window.get(), (output_dir() / "energy_chart_window.png").string());
  for (bool russian : {true, false}) {
    auto* fig = dynamic_cast<chart::FigureSurface*>(&demo::build_energy_chart(h.view(), russian));
    fig->savefig((output_dir() / (russian ? "energy_chart_ru.png" : "energy_chart_en.png")).string());
  }
}

TEST_F(EnergyChartTest, ValuesThatAreNotFiniteAreDroppedAndUnequalSeriesFail) {
  gfx::SurfacePtr s = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 1000, 500, 32, SDL_PIXELFORMAT_RGB888), "s");
  History h = realistic_run(400);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  h.data[0][10] = nan;
  h.data[2][0] = -inf;
  h.data[3][200] = inf;
  h.times[0] = nan;
  EXPECT_NO_THROW(demo::draw_energy_chart(s.get(), 0, 0, h.view(), true));
  plot::Axes& ax = build(h);
  EXPECT_TRUE(std::isfinite(ax.get_xlim().first) && std::isfinite(ax.get_ylim().first));
  for (auto& series : h.data) std::fill(series.begin(), series.end(), nan);
  EXPECT_NO_THROW(demo::draw_energy_chart(s.get(), 0, 0, h.view(), true));

  plot::close_all();
  History bad = realistic_run(5);
  bad.data[1].pop_back();
  EXPECT_THROW(demo::draw_energy_chart(s.get(), 0, 0, bad.view(), true), std::invalid_argument);
  EXPECT_TRUE(plot::get_all_fig_managers().empty());  // released on failure too
  EXPECT_THROW(demo::draw_energy_chart(nullptr, 0, 0, h.view(), true), std::invalid_argument);
}

TEST_F(EnergyChartTest, ADequeHistoryIsReadInPlace) {
  History h = realistic_run(1000, 20.0);
  std::deque<double> t(h.times.begin(), h.times.end());
  std::array<std::deque<double>, 4> d;
  for (std::size_t i = 0; i < 4; ++i) d[i].assign(h.data[i].begin(), h.data[i].end());
  demo::EnergyHistory view{plot::Series::of_runs(t),
                           {plot::Series::of_runs(d[0]), plot::Series::of_runs(d[1]), plot::Series::of_runs(d[2]),
                            plot::Series::of_runs(d[3])}};
  plot::Figure& fig = demo::build_energy_chart(view, false);
  EXPECT_EQ(fig.axes()[0]->get_xlim().first, 20.0);
  EXPECT_EQ(fig.axes()[0]->get_lines()[0]->get_xdata().size(), 1000u);
}
