// The lesson's distributions: the laws, the sliding histogram and the fit.
#include "physics/distributions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <random>
#include <sstream>

using namespace physics;

TEST(Laws, DensitiesAndDistributionFunctionsAgainstTabulatedValues) {
  const double e = std::exp(1.0), pi = std::numbers::pi;
  struct Case {
    double shape, x, density, cdf;
  };
  const Case cases[] = {
      {0.5, 1, 1 / (e * std::sqrt(pi)), 0.8427007929497149},  // erf(1)
      {1, 1, 1 / e, 1 - 1 / e},                               // the Boltzmann exponential
      {1.5, 1, 2 / (e * std::sqrt(pi)), 0.4275932955291202},  // erf(1) - 2/(e sqrt(pi))
      {1.5, 0.25, 2 * 0.5 * std::exp(-0.25) / std::sqrt(pi), 0.0811085883453241},
      {2, 3, 3 * std::exp(-3.0), 1 - 4 * std::exp(-3.0)},  // the series and continued fraction
      {2, 0.5, 0.5 * std::exp(-0.5), 1 - 1.5 * std::exp(-0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("shape " + std::to_string(c.shape) + ", x " + std::to_string(c.x));
    EXPECT_NEAR(gamma_density(c.shape, c.x), c.density, 1e-13);
    EXPECT_NEAR(gamma_cdf(c.shape, c.x), c.cdf, 1e-13);
  }
  // The general path agrees with the closed forms it stands beside.
  for (const double x : {0.1, 0.9, 1.6, 4.0, 12.0}) {
    EXPECT_NEAR(gamma_cdf(1.5 + 1e-12, x), gamma_cdf(1.5, x), 1e-10) << x;
    EXPECT_NEAR(gamma_cdf(0.5 + 1e-12, x), gamma_cdf(0.5, x), 1e-10) << x;
  }
  EXPECT_NEAR(maxwell_2d_density(1), std::exp(-0.5), 1e-15);
  EXPECT_NEAR(maxwell_2d_cdf(2), 1 - std::exp(-2.0), 1e-15);
  for (const double bad : {-1.0, 0.0, std::nan(""), -HUGE_VAL}) {
    EXPECT_EQ(gamma_density(1.5, bad), 0);
    EXPECT_EQ(gamma_cdf(1.5, bad), 0);
    EXPECT_EQ(maxwell_2d_cdf(bad), 0);
  }
  EXPECT_EQ(gamma_cdf(0.7, INFINITY), 1);
}

TEST(Histogram, FollowsASlidingWindowAsADirectCountDoes) {
  Histogram h(0, 2, 8);
  std::deque<double> window;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> u(-0.5, 2.5);  // some outside the range
  for (int i = 0; i < 3000; ++i) {
    const double x = i % 97 == 0 ? NAN : u(rng);
    window.push_back(x);
    h.add(x);
    if (window.size() > 250) {
      h.remove(window.front());
      window.pop_front();
    }
    if (i % 50 != 0) continue;
    ASSERT_EQ(h.total(), static_cast<std::int64_t>(window.size()));
    for (int b = 0; b < h.bins(); ++b) {
      std::int64_t direct = 0;
      for (const double v : window) direct += v >= h.edge(b) && v < h.edge(b) + h.width() && v < 2;
      ASSERT_EQ(h.count(b), direct) << "sample " << i << ", bin " << b;
    }
  }
  h.clear();
  EXPECT_EQ(h.total(), 0);
  EXPECT_EQ(h.density(0), 0);
}

TEST(Fit, SamplesOfTheRightLawAgreeAndOfAWrongOneDoNot) {
  std::mt19937_64 rng(11);
  struct Case {
    double drawn_shape, law_shape;
    bool agrees;
  };
  for (const Case c : {Case{1.5, 1.5, true}, Case{1, 1, true}, Case{0.5, 0.5, true}, Case{1.5, 1, false},
                       Case{1, 1.5, false}, Case{1.4, 1.5, false}}) {
    SCOPED_TRACE("drawn " + std::to_string(c.drawn_shape) + ", law " + std::to_string(c.law_shape));
    std::gamma_distribution<double> law(c.drawn_shape, 1.0);
    Histogram h(0, 8, 40);
    for (int i = 0; i < 200000; ++i) h.add(law(rng));
    const Fit f = fit(
        h, [&](double x) { return gamma_cdf(c.law_shape, x); }, 1);
    EXPECT_EQ(f.agrees, c.agrees) << f.chi2_per_dof << " over " << f.dof;
    EXPECT_GT(f.dof, 10);
  }
  // Correlated samples: each drawn value ten times over. Counted as
  // independent, the noise looks too large to be chance now and then; with
  // the inefficiency (10) the figure sits near 1.
  std::gamma_distribution<double> law(1.5, 1.0);
  Histogram h(0, 8, 40);
  std::vector<double> series;
  for (int i = 0; i < 20000; ++i) {
    const double x = law(rng);
    for (int k = 0; k < 10; ++k) h.add(x), series.push_back(x);
  }
  const double g = inefficiency(series);
  EXPECT_GT(g, 8);
  EXPECT_LT(g, 13);
  const Fit f = fit(
      h, [](double x) { return gamma_cdf(1.5, x); }, g);
  EXPECT_TRUE(f.agrees) << f.chi2_per_dof;
  EXPECT_LT(f.chi2_per_dof, 2);
  // Too few samples for any bin: no figure, no agreement.
  Histogram few(0, 8, 40);
  few.add(1);
  EXPECT_TRUE(std::isnan(fit(
                             few, [](double x) { return gamma_cdf(1.5, x); }, 1)
                             .chi2_per_dof));
}

// Errors honest both ways: an AR(1) series (Gaussian, correlation rho from
// one sample to the next) made exponential by its own distribution
// function, cut into windows. With the bins' inefficiency from block counts
// the mean chi^2/dof of the right law over the windows is 1; the
// inefficiency of the series' mean, larger than the bins', makes it small.
TEST(BlockCounts, ErrorsOfACorrelatedSeriesGiveAMeanFigureOfOne) {
  std::mt19937 rng(11);
  std::normal_distribution<double> noise(0, 1);
  constexpr double RHO = 0.98;
  constexpr int WINDOWS = 30, LENGTH = 60000;
  double x = noise(rng), blocks_sum = 0, mean_sum = 0;
  int small = 0;
  for (int w = 0; w < WINDOWS; ++w) {
    Histogram h(0, 8, 40);
    SlidingBlockCounts counts(40);
    counts.clear(0);
    std::vector<double> series;
    for (int i = 0; i < LENGTH; ++i) {
      x = RHO * x + std::sqrt(1 - RHO * RHO) * noise(rng);
      const double y = -std::log(0.5 * std::erfc(x / std::sqrt(2.0)));  // exponential
      h.add(y);
      counts.step(true, h.bin_of(y));
      series.push_back(y);
    }
    const auto law = [](double v) { return gamma_cdf(1, v); };
    const double g = counts.inefficiency();
    ASSERT_TRUE(std::isfinite(g));
    const Fit f = fit(h, law, g);
    blocks_sum += f.chi2_per_dof;
    small += f.too_small;
    mean_sum += fit(h, law, inefficiency(series)).chi2_per_dof;
  }
  EXPECT_NEAR(blocks_sum / WINDOWS, 1, 0.15);
  EXPECT_LT(mean_sum / WINDOWS, 0.8);
  EXPECT_LE(small, 1);
}

TEST(BlockCounts, TheFigureOfIndependentAndOfHeldSamples) {
  // Blocks of equal size: independent draws give about 1, each value held
  // for 8 samples inside a block about 8; too few blocks give none.
  std::mt19937 rng(3);
  std::exponential_distribution<double> law(1);
  const Histogram shape(0, 8, 40);
  BlockCounts independent(40), held(40), one(40);
  for (int b = 0; b < 400; ++b) {
    std::vector<int> a(40), c(40);
    for (int i = 0; i < 256; ++i) {
      const int bin = shape.bin_of(law(rng));
      if (bin >= 0) ++a[static_cast<std::size_t>(bin)];
    }
    for (int i = 0; i < 32; ++i) {
      const int bin = shape.bin_of(law(rng));
      if (bin >= 0) c[static_cast<std::size_t>(bin)] += 8;
    }
    independent.change(a, 256, +1);
    held.change(c, 256, +1);
    if (b == 0) one.change(a, 256, +1);
  }
  EXPECT_NEAR(independent.inefficiency(), 1, 0.15);
  EXPECT_NEAR(held.inefficiency(), 8, 1.2);
  EXPECT_TRUE(std::isnan(one.inefficiency()));
  EXPECT_TRUE(std::isnan(BlockCounts(40).inefficiency()));
}

TEST(LessonHistograms, StuckStepsGoToThePairAndTheFileHasOneLineABin) {
  LessonHistograms l;
  const double free_parts[6] = {2, 1, 0.5, 2, 1, 0};
  const double stuck_parts[6] = {2, 1, 0.5, 2, 1, 1};
  l.add_energies(3, 3, free_parts);
  l.add_energies(3, 3, stuck_parts);
  l.add_energies(3, 3, free_parts, -1);
  const double cold[6] = {0, 1, 1, 1, 1, 0};
  l.add_energies(3, 3, cold);  // no warm gas: nothing
  EXPECT_EQ(l.histogram(LessonHistograms::TOTAL1).total(), 0);
  EXPECT_EQ(l.histogram(LessonHistograms::PAIR).total(), 1);
  EXPECT_EQ(l.histogram(LessonHistograms::PAIR).count(15), 1);  // (3 + 3) / 2 = 3, bins of 0.2
  l.add_gas({1.0, 2.0}, 0.5, 2);                                // units of sqrt(kT/m) = 0.5
  EXPECT_EQ(l.histogram(LessonHistograms::GAS).count(20), 1);
  EXPECT_EQ(l.histogram(LessonHistograms::GAS).count(40), 1);
  std::vector<Fit> fits;
  std::vector<HistogramSeries> series;
  fits.reserve(LessonHistograms::SERIES);
  for (int s = 0; s < LessonHistograms::SERIES; ++s) {
    const auto id = static_cast<LessonHistograms::Series>(s);
    fits.push_back(fit(
        l.histogram(id), [id](double x) { return LessonHistograms::cdf(id, x); }, 1));
    series.push_back({LessonHistograms::name(id), LessonHistograms::law(id), &l.histogram(id), &fits.back()});
  }
  std::ostringstream out;
  write_histograms(out, series);
  std::istringstream in(out.str());
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "series,law,bin_lo,bin_hi,density,error,theory");
  int lines = 0;
  while (std::getline(in, line)) ++lines;
  EXPECT_EQ(lines, 7 * LessonHistograms::ENERGY_BINS + LessonHistograms::SPEED_BINS);
  EXPECT_NE(out.str().find("pair_total,gamma(3/2),3,3.2000000000000002,5,"), std::string::npos);
}

TEST(SpeedPool, HoldsTheLastSnapshotsInTheirOwnUnitsAndWeighsTheirRepeats) {
  physics::SpeedPool pool(3);
  // Snapshot k: speeds k, 2k at kT = 4, m = 1 (unit 2): k/2 and k.
  for (int k = 1; k <= 5; ++k) pool.push({double(k), 2.0 * k}, 4, 1, 0.1 * k);
  pool.push({1, 2}, 0, 1, 0.6);  // no warm gas: no snapshot
  physics::Histogram direct(0, physics::LessonHistograms::SPEED_TOP, physics::LessonHistograms::SPEED_BINS);
  for (int k = 3; k <= 5; ++k) {
    direct.add(k / 2.0);
    direct.add(k);
  }
  ASSERT_EQ(pool.snapshots(), 3u);
  for (int i = 0; i < direct.bins(); ++i) EXPECT_EQ(pool.histogram().count(i), direct.count(i)) << i;
  EXPECT_EQ(pool.histogram().total(), direct.total());
  // Snapshots 0.1 apart: a mean free time of 0.1 repeats each speed about
  // three times, a long one the whole pool, a short one hardly at all.
  EXPECT_DOUBLE_EQ(pool.inefficiency(0.1), 3);
  EXPECT_DOUBLE_EQ(pool.inefficiency(0.05), 2);
  EXPECT_DOUBLE_EQ(pool.inefficiency(1e9), 3);
  EXPECT_DOUBLE_EQ(pool.inefficiency(std::numeric_limits<double>::infinity()), 3);
  EXPECT_DOUBLE_EQ(pool.inefficiency(0), 1);
  pool.clear();
  EXPECT_EQ(pool.histogram().total(), 0);
  EXPECT_EQ(pool.inefficiency(1), 1);
}

TEST(SpeedPool, WithEnoughParticlesTheirOwnHistogramsWeighTheRepeats) {
  // 200 particles over 20 snapshots: new speeds every snapshot weigh as
  // independent ones; speeds kept through every snapshot as one snapshot
  // (g about 20), whatever the mean free time says.
  std::mt19937 rng(8);
  std::normal_distribution<double> v(0, 1);
  physics::SpeedPool fresh(20), kept(20);
  std::vector<double> same;
  for (int p = 0; p < 200; ++p) same.push_back(std::hypot(v(rng), v(rng)));
  for (int k = 0; k < 25; ++k) {
    std::vector<double> speeds;
    for (int p = 0; p < 200; ++p) speeds.push_back(std::hypot(v(rng), v(rng)));
    fresh.push(speeds, 1, 1, k);
    kept.push(same, 1, 1, k);
  }
  EXPECT_LT(fresh.inefficiency(1e9), 1.3);
  EXPECT_NEAR(kept.inefficiency(0), 20, 3);
  // Another gas (a new count of particles) starts the pool again.
  kept.push({1, 2, 3}, 1, 1, 30);
  EXPECT_EQ(kept.snapshots(), 1u);
  EXPECT_EQ(kept.histogram().total(), 3);
}

TEST(SpeedPool, MeanFreeTimeOfTheHardDiskGas) {
  // 1001 disks of radius 1 in 1000 x 1000, kT = m = 1: n = 1e-3, v_rel =
  // sqrt(pi), tau = 1 / (1e-3 * 4 * sqrt(pi)).
  EXPECT_NEAR(physics::mean_free_time(1001, 1, 1000, 1000, 1, 1), 1 / (4e-3 * std::sqrt(std::numbers::pi)), 1e-9);
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [count, kT] : {std::pair{1, 1.0}, {0, 1.0}, {100, 0.0}, {100, std::nan("")}})
    EXPECT_EQ(physics::mean_free_time(count, 1, 100, 100, kT, 1), inf) << count << " " << kT;
}
