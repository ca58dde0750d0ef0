// The distributions view: what each panel draws and says for samples of the
// right and of a wrong law, the stuck pair, the log axis, the histogram
// file, and a picture for the eye.
#include "demo/distribution_chart.hpp"

#include "chart/chart_backend.hpp"
#include "chart/image_export.hpp"
#include "plot/backend.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using physics::LessonHistograms;

// Steps of two free dipoles whose energies follow the gamma laws (f = 2 of
// translation, f = 1 of rotation, in units of kT = 1), or, with `wrong`,
// whose total follows Gamma(1) instead of Gamma(3/2); a gas whose speeds
// follow the 2-D Maxwell law.
struct Lesson {
  LessonHistograms lesson;
  physics::SpeedPool gas{10};
  explicit Lesson(bool wrong, bool stuck = false) {
    std::mt19937 rng(11);
    std::gamma_distribution<double> trans(1, 1), rot(0.5, 1), total(1, 1);
    std::normal_distribution<double> velocity(0, 1);
    for (int i = 0; i < 20000; ++i) {
      double k[2], parts[6] = {1, 0, 0, 0, 0, stuck ? 1.0 : 0.0};
      for (int d = 0; d < 2; ++d) {
        parts[1 + 2 * d] = trans(rng);
        parts[2 + 2 * d] = rot(rng);
        k[d] = wrong ? total(rng) : parts[1 + 2 * d] + parts[2 + 2 * d];
      }
      if (stuck) k[1] = 0;
      lesson.add_energies(k[0], k[1], parts);
    }
    for (int f = 0; f < 10; ++f) {
      std::vector<double> speeds;
      for (int p = 0; p < 500; ++p) speeds.push_back(std::hypot(velocity(rng), velocity(rng)));
      gas.push(speeds, 1, 1, f);
    }
  }
  demo::DistributionData data() const {
    demo::DistributionData d;
    d.lesson = &lesson;
    d.gas = &gas.histogram();
    return d;
  }
};

// Every text a figure draws: titles, labels, panel lines, legend rows.
void texts_of(plot::Artist& a, std::vector<std::string>& out) {
  for (plot::Artist* c : a.get_children()) {
    if (auto* t = dynamic_cast<plot::Text*>(c)) out.push_back(t->get_text());
    if (auto* l = dynamic_cast<plot::Legend*>(c))
      for (const plot::Text& t : l->get_texts()) out.push_back(t.get_text());
    if (auto* ax = dynamic_cast<plot::Axes*>(c)) {
      out.push_back(ax->xaxis().label().get_text());
      out.push_back(ax->title().get_text());
    }
    texts_of(*c, out);
  }
}

bool says(plot::Figure& fig, const std::string& words) {
  std::vector<std::string> all;
  texts_of(fig, all);
  for (const std::string& t : all)
    if (t.find(words) != std::string::npos) return true;
  return false;
}

int count_rgb(SDL_Surface* s, SDL_Rect area, Uint8 r, Uint8 g, Uint8 b) {
  int n = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      SDL_Color p{};
      const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
      SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * 4), s->format, &p.r, &p.g, &p.b);
      n += p.r == r && p.g == g && p.b == b;
    }
  return n;
}

class DistributionChartTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { demo::setup_energy_chart(); }
  void TearDown() override { plot::close_all(); }
};

}  // namespace

TEST_F(DistributionChartTest, EachPanelSaysWhetherItsHistogramsAgreeWithTheLaw) {
  struct Case {
    bool wrong;
    demo::EnergyKind energy;
    bool russian;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases{
      {false, demo::EnergyKind::TOTAL, false, {"Agrees: within the errors", "f = 3", "Γ(3/2)"}},
      {false, demo::EnergyKind::TRANSLATION, true, {"Согласуется", "f = 2", "Γ(1)", "Максвелл 2D"}},
      {false, demo::EnergyKind::ROTATION, false, {"f = 1", "Γ(1/2)", "Maxwell 2D"}},
      {true, demo::EnergyKind::TOTAL, false, {"Disagrees: beyond the errors", "f = 3"}},
      {true, demo::EnergyKind::TOTAL, true, {"Не согласуется"}},
  };
  for (const Case& c : cases) {
    const Lesson l(c.wrong);
    plot::Figure& fig = demo::build_distribution_chart(l.data(), c.russian, {true, c.energy, false});
    for (const std::string& words : c.said) EXPECT_TRUE(says(fig, words)) << words;
    plot::close(fig);
  }
  // Nothing yet: no verdict.
  const LessonHistograms empty;
  const physics::Histogram no_gas(0, 5, 50);
  demo::DistributionData nothing;
  nothing.lesson = &empty;
  nothing.gas = &no_gas;
  plot::Figure& fig = demo::build_distribution_chart(nothing, false, {true, demo::EnergyKind::TOTAL, false});
  EXPECT_TRUE(says(fig, "Too few samples to judge"));
  EXPECT_TRUE(says(fig, "χ²/dof = — and —"));
  plot::close(fig);
  plot::Figure& ru = demo::build_distribution_chart(nothing, true, {true, demo::EnergyKind::TOTAL, false});
  EXPECT_TRUE(says(ru, "χ²/ст. св. = — и —"));
  plot::close(ru);
}

TEST_F(DistributionChartTest, TheStuckPairIsOneBodyWithItsOwnCurve) {
  const Lesson l(false, true);
  demo::DistributionData d = l.data();
  d.stuck = true;
  for (const demo::EnergyKind kind : {demo::EnergyKind::TOTAL, demo::EnergyKind::ROTATION}) {
    plot::Figure& fig = demo::build_distribution_chart(d, false, {true, kind, false});
    EXPECT_TRUE(says(fig, "Stuck pair: one rigid body, f = 3"));
    EXPECT_TRUE(says(fig, "pair (K1+K2)"));
    EXPECT_TRUE(says(fig, "Γ(3/2)"));
    EXPECT_FALSE(says(fig, "dipole 1"));
    plot::close(fig);
  }
}

TEST_F(DistributionChartTest, TheViewIsDrawnInItsColoursOnBothScales) {
  const Lesson l(false);
  gfx::SurfacePtr target = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 1000, 500, 32, SDL_PIXELFORMAT_ARGB8888),
                                      "SDL_CreateRGBSurfaceWithFormat");
  std::vector<std::vector<Uint8>> pictures;
  for (const bool log_y : {false, true}) {
    SDL_FillRect(target.get(), nullptr, 0);
    demo::draw_distribution_chart(target.get(), 0, 0, l.data(), false, {true, demo::EnergyKind::TOTAL, log_y});
    const SDL_Rect left{0, 0, 600, 500}, right{600, 0, 400, 500};
    EXPECT_GT(count_rgb(target.get(), left, 255, 215, 0), 200) << "gold, dipole 1";
    EXPECT_GT(count_rgb(target.get(), left, 0, 128, 0), 200) << "green, dipole 2";
    EXPECT_GT(count_rgb(target.get(), right, 0xdc, 0xdc, 0xdc), 5000) << "the gas' bars";
    EXPECT_EQ(count_rgb(target.get(), right, 255, 215, 0), 0);
    const char* dir = std::getenv("DIPOLE_TEST_OUTPUT");
    const std::filesystem::path out = dir != nullptr ? dir : std::filesystem::temp_directory_path();
    chart::write_image(target.get(), (out / (log_y ? "distributions_log.png" : "distributions.png")).string());
    const auto* p = static_cast<const Uint8*>(target->pixels);
    pictures.emplace_back(p, p + static_cast<std::size_t>(target->pitch) * target->h);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_TRUE(plot::get_all_fig_managers().empty());  // the figures are released
}

TEST_F(DistributionChartTest, TheHistogramFileHasEverySeriesBinByBin) {
  const Lesson l(false);
  std::ostringstream out;
  demo::write_lesson_histograms(out, l.data());
  std::istringstream in(out.str());
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "series,law,bin_lo,bin_hi,density,error,theory");
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u * LessonHistograms::ENERGY_BINS + LessonHistograms::SPEED_BINS);
  EXPECT_EQ(lines.front().rfind("dipole1_total,gamma(3/2),0,0.20000000000000001,", 0), 0u) << lines.front();
  EXPECT_EQ(lines.back().rfind("gas_speed,maxwell2d,4.9", 0), 0u) << lines.back();
}
