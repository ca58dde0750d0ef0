// The equipartition readout: block-average standard errors against a direct
// computation, and the readout's arithmetic on hand-made histories.
#include "demo/equipartition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <array>
#include <string>
#include <vector>

namespace {

using demo::BlockAverages;
using demo::SlidingHistory;

// The estimate computed directly from the window's values: for every block
// length, the whole blocks (aligned on the first value ever recorded) that
// lie inside the window, their means, sd / sqrt(n - 1), the largest while a
// length has enough blocks.
BlockAverages::Estimate direct_estimate(const std::vector<double>& all, std::size_t window) {
  const std::size_t first = all.size() - window;  // index of the window's oldest value
  BlockAverages::Estimate best;
  for (int k = 0; k < BlockAverages::LEVELS; ++k) {
    const std::size_t len = BlockAverages::BASE << k;
    std::vector<double> means;
    for (std::size_t start = (first + len - 1) / len * len; start + len <= all.size(); start += len) {
      double sum = 0;
      for (std::size_t i = start; i < start + len; ++i) sum += all[i];
      means.push_back(sum / static_cast<double>(len));
    }
    if (means.size() < BlockAverages::MIN_BLOCKS) break;
    double m = 0;
    for (double x : means) m += x;
    m /= static_cast<double>(means.size());
    double sq = 0;
    for (double x : means) sq += (x - m) * (x - m);
    const double error = std::sqrt(sq / static_cast<double>(means.size())) / std::sqrt(means.size() - 1.0);
    if (!(error <= best.error)) best = {error, len, means.size()};
  }
  return best;
}

TEST(BlockAverages, FollowADirectComputationOverASlidingWindowOfACorrelatedSeries) {
  // AR(1) with a correlation time of about 50 steps, around a large level
  // (as kinetic energies are), through a window of 3 time units.
  const double phi = 0.98, level = 1.0e9, noise = 4.0e7;
  std::mt19937_64 rng(11);
  std::normal_distribution<double> gauss(0, 1);
  SlidingHistory h(3.0);
  std::vector<double> all;
  double x = 0;
  for (int i = 0; i < 120000; ++i) {
    x = phi * x + noise * gauss(rng);
    all.push_back(level + x);
    h.record({level + x, 0, 0, 0}, 1e-4);
    if (i % 7919 == 0 || i == 119999) {
      const auto want = direct_estimate(all, h.size());
      const auto got = h.kinetic_error(1);
      if (std::isnan(want.error)) {
        EXPECT_TRUE(std::isnan(got.error)) << i;
        continue;
      }
      EXPECT_EQ(got.block_length, want.block_length) << i;
      EXPECT_EQ(got.blocks, want.blocks) << i;
      EXPECT_NEAR(got.error, want.error, 1e-7 * want.error) << i;
    }
  }
  // Honest for correlated samples: near the true error of a window mean of
  // an AR(1) series, where the naive sd/sqrt(n) is far too small.
  const double n = static_cast<double>(h.size());
  const double sd = noise / std::sqrt(1 - phi * phi);
  const double truth = sd / std::sqrt(n) * std::sqrt((1 + phi) / (1 - phi));
  const double got = h.kinetic_error(1).error;
  EXPECT_GT(got, 0.6 * truth);
  EXPECT_LT(got, 1.6 * truth);
  EXPECT_LT(sd / std::sqrt(n), 0.2 * truth);
}

TEST(BlockAverages, AWindowTooShortHasNoErrorYet) {
  SlidingHistory h;
  for (int i = 0; i < 16 * 32 - 1; ++i) h.record({1.0 * (i % 5), 0, 0, 0}, 1e-4);
  EXPECT_TRUE(std::isnan(h.kinetic_error(1).error));
  h.record({2, 0, 0, 0}, 1e-4);
  EXPECT_EQ(h.kinetic_error(1).blocks, 16u);
  EXPECT_TRUE(std::isfinite(h.kinetic_error(1).error));
}

// ---------------------------------------------------------------------------
// The readout
// ---------------------------------------------------------------------------

// Records (K1, K2, kT, trans1, rot1, trans2, rot2, stuck) points.
void record(SlidingHistory& h, double k1, double k2, double kT, double t1, double r1, double t2, double r2,
            double stuck) {
  h.record({k1, k2, 0, 0}, 1e-4, {kT, t1, r1, t2, r2, stuck});
}

TEST(Equipartition, RatiosSpreadAndStuckShareOfAHandMadeWindow) {
  SlidingHistory h(0.00035);                 // four points, then it slides
  record(h, 99, 99, 99, 99, 99, 99, 99, 1);  // slides out below
  record(h, 3, 1, 2, 2, 1, 0.5, 0.5, 1);
  record(h, 3, 3, 2, 2, 1, 2.5, 0.5, 0);
  record(h, 3, 1, 2, 2, 1, 0.5, 0.5, 0);
  record(h, 3, 3, 2, 2, 1, 2.5, 0.5, 0);
  ASSERT_EQ(h.size(), 4u);
  const demo::Equipartition e = demo::read_equipartition(h);
  ASSERT_EQ(e.gas, demo::Equipartition::Gas::WARM);
  EXPECT_DOUBLE_EQ(e.kT, 2);
  EXPECT_DOUBLE_EQ(e.dipoles[0].k, 1.5);
  EXPECT_DOUBLE_EQ(e.dipoles[0].translation, 1.0);
  EXPECT_DOUBLE_EQ(e.dipoles[0].rotation, 0.5);
  EXPECT_DOUBLE_EQ(e.dipoles[0].spread, 0.0);
  EXPECT_DOUBLE_EQ(e.dipoles[1].k, 1.0);       // <K2> = 2
  EXPECT_DOUBLE_EQ(e.dipoles[1].spread, 0.5);  // σ = 1
  EXPECT_DOUBLE_EQ(e.dipoles[1].translation, 0.75);
  EXPECT_DOUBLE_EQ(e.dipoles[1].rotation, 0.25);
  EXPECT_DOUBLE_EQ(e.stuck_share, 0.25);
  EXPECT_TRUE(std::isnan(e.dipoles[0].k_error));  // four points: no blocks yet

  for (bool ru : {true, false}) {
    const demo::ReadoutTable t = demo::readout_table(e, ru);
    EXPECT_EQ(t.kT_line, "kT = 2");
    EXPECT_NE(t.stuck_note.find("25%"), std::string::npos);
    ASSERT_EQ(t.rows.size(), 4u);  // heads, predictions, two dipoles
    EXPECT_EQ(t.rows[0][1], "<K>/kT");
    // Stuck a quarter of the window: 1.5 · 0.75 + 0.75 · 0.25; the parts a
    // rigid pair shares out by its shape are not predicted.
    EXPECT_EQ((std::array{t.rows[1][1], t.rows[1][2], t.rows[1][3], t.rows[1][4]}),
              (std::array<std::string, 4>{"1.31", "—", "—", "—"}));
    EXPECT_NE(t.stuck_note.find("0.75"), std::string::npos);
    EXPECT_EQ(t.rows[2][1], "—") << "four points: no error yet, so no figure";
    EXPECT_EQ(t.rows[2][2], "1.00");
    EXPECT_EQ(t.rows[3][4], "0.50");
  }
}

TEST(Equipartition, AFigureAndItsErrorShareTheirLastDecimalPlace) {
  const double nan = std::nan("");
  struct Case {
    double value, error;
    const char* shown;
  } cases[] = {
      {1.4973, 0.0412, "1.50 ± 0.04"},
      {1.4973, 0.0123, "1.497 ± 0.012"},
      {1.5, 0.0454, "1.50 ± 0.05"},
      {12.3, 3.2, "12 ± 3"},
      {1234.4, 160, "1234 ± 160"},
      {1.5, 0.0, "1.50 ± 0.00"},
      {0.5, 0.00001234, "0.500000 ± 0.000012"},
      {1.5, nan, "—"},
      {nan, 0.1, "—"},
      {1.5, -0.1, "—"},
  };
  for (const Case& c : cases) EXPECT_EQ(demo::with_error(c.value, c.error), c.shown) << c.value << " " << c.error;
  EXPECT_EQ(demo::two_decimals(0.815), "0.81");
  EXPECT_EQ(demo::two_decimals(nan), "—");
}

TEST(Equipartition, WithoutGasOrWithAGasAtRestOneLineSaysThereIsNoTemperature) {
  struct Case {
    double kT;
    demo::Equipartition::Gas gas;
  } cases[] = {{std::nan(""), demo::Equipartition::Gas::NONE}, {0.0, demo::Equipartition::Gas::AT_REST}};
  for (const Case& c : cases) {
    SlidingHistory h;
    for (int i = 0; i < 3; ++i) record(h, 1, 1, c.kT, 1, 0, 1, 0, 0);
    const demo::Equipartition e = demo::read_equipartition(h);
    EXPECT_EQ(e.gas, c.gas);
    for (const bool ru : {true, false}) {
      const demo::ReadoutTable t = demo::readout_table(e, ru);
      EXPECT_FALSE(t.kT_line.empty());
      EXPECT_TRUE(t.rows.empty() && t.stuck_note.empty());
    }
  }
}

}  // namespace

// The theory of the lesson: 1.5 free, 0.75 a dipole stuck, the mix by the
// stuck share between; the curve gives it for each stretch from the
// window's start, beside each dipole's own <K>/kT.
TEST(Equipartition, TheTheoryLineOfFreeStuckAndMixedWindows) {
  for (const auto& [share, k] : {std::pair{0.0, 1.5}, {1.0, 0.75}, {0.4, 1.2}, {-1.0, 1.5}, {2.0, 0.75}})
    EXPECT_DOUBLE_EQ(demo::predicted_k(share), k) << share;

  // 8 lesson chunks of points: free for the first 2, stuck for the rest;
  // dipole 1 at K = 1.5 kT while free and 0.75 kT while stuck, dipole 2 at
  // twice that.
  constexpr int CHUNK = static_cast<int>(SlidingHistory::LESSON_CHUNK);
  SlidingHistory h(1);
  for (int i = 1; i < 8 * CHUNK; ++i) {  // sequence numbers 1 on: the first chunk is one point short
    const bool stuck = i >= 2 * CHUNK;
    const double k = stuck ? 1.5 : 3;
    record(h, k, 2 * k, 2, 0, 0, 0, 0, stuck ? 1 : 0);
  }
  const demo::LessonCurve c = demo::lesson_curve(h, 4);
  ASSERT_EQ(c.times.size(), 4u);
  EXPECT_DOUBLE_EQ(c.times.back(), h.last_time());
  // The stretches end at 2, 4, 6 and 8 chunks (less the one point the
  // first chunk lacks); the first 2 chunks are free.
  for (std::size_t j = 0; j < 4; ++j) {
    const double end = 2.0 * CHUNK * static_cast<double>(j + 1) - 1, share = (end - (2.0 * CHUNK - 1)) / end;
    const double theory = 1.5 * (1 - share) + 0.75 * share;
    EXPECT_NEAR(c.theory[j], theory, 1e-12) << j;
    EXPECT_NEAR(c.k[0][j], theory, 1e-12) << j;  // dipole 1 follows it exactly
    EXPECT_NEAR(c.k[1][j], 2 * theory, 1e-12) << j;
  }
  // As the window slides, the chunks follow it: the oldest leave.
  SlidingHistory sliding(0.1);  // 1000 points
  for (int i = 0; i < 5000; ++i) record(sliding, 3, 3, 2, 0, 0, 0, 0, 0);
  std::size_t points = 0;
  for (const auto& chunk : sliding.lesson_chunks()) points += chunk.points;
  EXPECT_EQ(points, sliding.size());
  EXPECT_NEAR(demo::lesson_curve(sliding, 10).k[0].back(), 1.5, 1e-12);
  // The readout's theory over the whole window is the curve's last.
  const demo::ReadoutTable t = demo::readout_table(demo::read_equipartition(h), false);
  EXPECT_EQ(t.rows[1][1], "0.94");
  EXPECT_NEAR(c.theory.back(), 1.5 * 0.25 + 0.75 * 0.75, 1e-3);
  // No warm gas: no curve.
  SlidingHistory cold(1);
  record(cold, 1, 1, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(demo::lesson_curve(cold, 10).times.empty());
}

TEST(Equipartition, EngineeringNotationKeepsThreeDigitsAndPowersOfAThousand) {
  const std::pair<double, const char*> cases[] = {
      {15334626, "15.3·10⁶"}, {1494956747, "1.49·10⁹"}, {25.5, "25.5"},        {5, "5.00"},
      {999.96, "1.00·10³"},    {-0.0012, "−1.20·10⁻³"},  {1e15, "1.00·10¹⁵"}, {0, "0"},
      {std::nan(""), "—"}};
  for (const auto& [v, shown] : cases) EXPECT_EQ(demo::engineering(v), shown) << v;
}
