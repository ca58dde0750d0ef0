// The equipartition readout: block-average standard errors against a direct
// computation, and the readout's arithmetic on hand-made histories.
#include "demo/equipartition.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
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
    const auto lines = demo::readout_lines(e, ru);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].cells[0].find("kT = 2"), std::string::npos);
    EXPECT_EQ(lines[1].cells.size(), 5u);  // predictions in the header
    EXPECT_NE(lines[1].cells[1].find("1.5"), std::string::npos);
    EXPECT_NE(lines[1].cells[4].find("0.82"), std::string::npos);
    EXPECT_EQ(lines[2].cells[1], "1.5");
    EXPECT_EQ(lines[3].cells[4], "0.5");
    EXPECT_NE(lines[4].cells[0].find("25%"), std::string::npos);
  }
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
    EXPECT_EQ(demo::readout_lines(e, true).size(), 1u);
    EXPECT_EQ(demo::readout_lines(e, false).size(), 1u);
  }
}

}  // namespace
