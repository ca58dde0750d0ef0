// The sliding energy history and its running statistics, checked against
// plain two-pass computations over the same window.
#include "demo/energy_history.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <deque>
#include <limits>
#include <random>
#include <vector>

namespace {

using demo::SlidingHistory;

std::vector<double> values_of(SlidingHistory::Segments s) {
  std::vector<double> v(s.first.begin(), s.first.end());
  v.insert(v.end(), s.second.begin(), s.second.end());
  return v;
}

// The reference: mean, then the mean squared offset from it.
std::pair<double, double> reference(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  const double mean = sum / v.size();
  double sq = 0;
  for (double x : v) sq += (x - mean) * (x - mean);
  return {mean, std::sqrt(sq / v.size())};
}

TEST(SlidingHistory, ResetHoldsOnePlaceholderAndTheFirstRecordReplacesIt) {
  SlidingHistory h;
  ASSERT_EQ(h.size(), 1u);
  EXPECT_FALSE(h.has_data());
  EXPECT_EQ(h.time(0), 0.0);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(h.value(s, 0), 0.0);

  h.record({1, 2, 3, 4}, 0.0001);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(h.has_data());
  EXPECT_EQ(h.time(0), 0.0001);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(h.value(s, 0), s + 1.0);

  h.record({5, 6, 7, 8}, 0.0001);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h.time(1), 0.0001 + 0.0001);  // running sums of dt
  EXPECT_EQ(h.value(3, 1), 8.0);

  h.reset();
  EXPECT_EQ(h.size(), 1u);
  EXPECT_FALSE(h.has_data());
  EXPECT_EQ(h.last_time(), 0.0);
}

// A window of 1 time unit at dt = 0.125 (exact in binary): the window grows
// to span 1, then every record drops exactly the oldest point. The ring
// wraps many times (capacity 1024 is far above the 9 points).
TEST(SlidingHistory, SlidesOnceTheWindowSpansItsLengthAndKeepsItsLengthAfterwards) {
  SlidingHistory h(1.0);
  std::deque<double> expected_times{0};  // the model: a plain queue
  double t = 0;
  for (int i = 1; i <= 5000; ++i) {
    h.record({double(i), 0, 0, 0}, 0.125);
    t += 0.125;
    expected_times.push_back(t);
    if (i == 1 || expected_times.back() - expected_times.front() >= 1.0) expected_times.pop_front();
    ASSERT_EQ(h.size(), expected_times.size()) << "after record " << i;
    ASSERT_EQ(h.first_time(), expected_times.front());
    ASSERT_EQ(h.last_time(), expected_times.back());
  }
  // 1 / 0.125 = 8 steps span the window; it then holds 8 points.
  EXPECT_EQ(h.size(), 8u);
  const auto times = values_of(h.times());
  EXPECT_EQ(times, std::vector<double>(expected_times.begin(), expected_times.end()));
  EXPECT_EQ(h.value(0, h.size() - 1), 5000.0);
}

TEST(SlidingHistory, StaysBoundedWhenTheTimesStopAdvancing) {
  // dt so small next to the time that t + dt == t: the span is never
  // reached, the point bound still holds.
  SlidingHistory h(20.0, 100);
  h.record({0, 0, 0, 0}, 1e20);
  for (int i = 0; i < 1000; ++i) h.record({double(i), 0, 0, 0}, 1.0);
  EXPECT_EQ(h.size(), 100u);
  EXPECT_EQ(h.value(0, 99), 999.0);
  EXPECT_EQ(h.value(0, 0), 900.0);
}

// Kinetic energies of realistic size and spread, through growth, wrapping,
// sliding and several resyncs: the truncated mean and deviation equal those
// of a two-pass computation over the window at every checkpoint.
TEST(SlidingHistory, RunningStatisticsTruncateLikeTwoPasses) {
  SlidingHistory h(0.5);  // 5000 points at dt = 1e-4
  std::mt19937_64 rng(7);
  std::normal_distribution<double> noise(0, 1);
  double drift = 0;
  for (int i = 1; i <= 3 * int(SlidingHistory::RESYNC_EVERY); ++i) {
    drift += 0.01 * noise(rng);
    const double k1 = std::abs(3000 + 400 * drift + 250 * noise(rng));
    const double k2 = std::abs(50 + 30 * noise(rng));
    h.record({k1, k2, -100 * noise(rng), 1e4}, 0.0001);
    if (i % 997 != 0) continue;
    for (int n = 1; n <= 2; ++n) {
      const auto [mean, dev] = h.kinetic_stats(n);
      const auto [rmean, rdev] = reference(values_of(h.series(n - 1)));
      ASSERT_EQ(std::trunc(mean), std::trunc(rmean)) << "record " << i << " dipole " << n;
      ASSERT_EQ(std::trunc(dev), std::trunc(rdev)) << "record " << i << " dipole " << n;
      ASSERT_NEAR(mean, rmean, 1e-9 * std::abs(rmean));
      ASSERT_NEAR(dev, rdev, 1e-9 * rdev + 1e-12);
    }
  }
}

// The running extremes equal a scan of the window's finite values, while
// the window grows, wraps and slides, with NaN and infinities mixed in.
TEST(SlidingHistory, RunningExtremesAreThoseOfAScanOfTheFiniteValues) {
  SlidingHistory h(0.003);  // 30 points at dt = 1e-4
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-50, 50);
  std::uniform_int_distribution<int> pick(0, 19);
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
  auto scan = [](const std::vector<double>& v) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (double x : v)
      if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
    return std::make_pair(lo, hi);
  };
  EXPECT_EQ(h.series_range(0), std::make_pair(0.0, 0.0));
  for (int i = 0; i < 3000; ++i) {
    SlidingHistory::Point p;
    for (double& v : p) v = pick(rng) == 0 ? specials[pick(rng) % 3] : std::round(u(rng));  // ties too
    if (i % 500 < 40) p = {specials[0], specials[0], specials[0], specials[0]};  // stretches with nothing finite
    h.record(p, 0.0001);
    ASSERT_EQ(h.times_range(), scan(values_of(h.times()))) << i;
    for (int s = 0; s < 4; ++s) ASSERT_EQ(h.series_range(s), scan(values_of(h.series(s)))) << i << " " << s;
  }
}

// The extremes of any run of a series view (first occurrences, as a scan
// from the front finds them) while the window grows, wraps at a capacity
// that is no multiple of the index's blocks, is reset, and holds a NaN for
// a while (then the view has none to offer).
TEST(SlidingHistory, SeriesViewsGiveTheExtremesOfAnyRunAsAScanWould) {
  SlidingHistory h(1e9, 700);  // capacity grows 1024 → 701 slots, then wraps
  std::mt19937_64 rng(13);
  std::uniform_int_distribution<int> level(-6, 6);  // many ties
  std::uniform_int_distribution<std::size_t> any;
  for (int i = 0; i < 5000; ++i) {
    if (i == 2600) h.reset();
    SlidingHistory::Point p{double(level(rng)), double(level(rng)) * 0.5, 3, double(level(rng))};
    if (i == 4000) p[1] = std::numeric_limits<double>::quiet_NaN();
    h.record(p, 0.0001);
    for (int s = 0; s < 4; ++s) {
      const std::vector<double> v = values_of(h.series(s));
      const plot::Series view = h.series_view(s);
      const bool nan_inside = s == 1 && i >= 4000 && i < 4700;
      for (int q = 0; q < 6; ++q) {
        std::size_t b = any(rng) % v.size(), e = any(rng) % v.size();
        if (b > e) std::swap(b, e);
        if (q == 0) b = 0, e = v.size() - 1;  // the whole window
        const std::optional<plot::Extremes> got = view.extremes(b, e + 1);
        ASSERT_EQ(got.has_value(), !nan_inside) << i;
        if (!got) continue;
        const auto lo = std::min_element(v.begin() + b, v.begin() + e + 1);
        const auto hi = std::max_element(v.begin() + b, v.begin() + e + 1);
        ASSERT_EQ(got->lo, *lo) << i << " " << s << " [" << b << ", " << e << "]";
        ASSERT_EQ(got->hi, *hi) << i << " " << s << " [" << b << ", " << e << "]";
        ASSERT_EQ(got->lo_i, std::size_t(lo - v.begin())) << i << " " << s << " [" << b << ", " << e << "]";
        ASSERT_EQ(got->hi_i, std::size_t(hi - v.begin())) << i << " " << s << " [" << b << ", " << e << "]";
      }
    }
  }
}

// The times view vouches for rising times only while they do rise.
TEST(SlidingHistory, TheTimesViewIsNonDecreasingOnlyWhileTheTimesRise) {
  SlidingHistory h;
  const SlidingHistory::Point p{1, 2, 3, 4};
  for (int i = 0; i < 3; ++i) h.record(p, 0.0001);
  EXPECT_TRUE(h.times_view().non_decreasing());
  h.record(p, -0.0001);
  EXPECT_FALSE(h.times_view().non_decreasing());
  h.reset();
  h.record(p, 0.0001);
  EXPECT_TRUE(h.times_view().non_decreasing());
  h.record(p, std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(h.times_view().non_decreasing());
}

TEST(SlidingHistory, StatisticsOfTheResetStateAndOfConstantSeriesAreExact) {
  SlidingHistory h;
  EXPECT_EQ(h.kinetic_stats(1), std::make_pair(0.0, 0.0));
  for (int i = 0; i < 100; ++i) h.record({1234.5, 7, 0, 0}, 0.0001);
  EXPECT_EQ(h.kinetic_stats(1), std::make_pair(1234.5, 0.0));
  EXPECT_EQ(h.kinetic_stats(2), std::make_pair(7.0, 0.0));
}

TEST(SlidingHistory, ANonFiniteValueMakesTheStatisticsNonFiniteUntilItSlidesOut) {
  SlidingHistory h(0.0005);  // windows of 5 points at dt = 1e-4
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  h.record({10, 10, 0, 0}, 0.0001);
  h.record({nan, inf, 0, 0}, 0.0001);
  EXPECT_FALSE(std::isfinite(h.kinetic_stats(1).first));
  EXPECT_FALSE(std::isfinite(h.kinetic_stats(2).second));
  for (int i = 0; i < 10; ++i) h.record({10, 20, 0, 0}, 0.0001);
  EXPECT_EQ(h.kinetic_stats(1), std::make_pair(10.0, 0.0));
  EXPECT_EQ(h.kinetic_stats(2), std::make_pair(20.0, 0.0));
}

TEST(SlidingHistory, HugeFiniteValuesFallBackToTwoPasses) {
  // Squares overflow the running sums; the answer is still finite.
  SlidingHistory h;
  h.record({1e300, 0, 0, 0}, 0.0001);
  h.record({-1e300, 0, 0, 0}, 0.0001);
  const auto [mean, dev] = h.kinetic_stats(1);
  const auto [rmean, rdev] = reference(values_of(h.series(0)));
  EXPECT_EQ(mean, rmean);
  EXPECT_EQ(dev, rdev);
}

TEST(TruncatedDecimal, TruncatesTowardZeroAndPrintsEveryDigit) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0, "0"},
               {-0.9, "0"},
               {2.9, "2"},
               {-2.9, "-2"},
               {50000.99, "50000"},
               {-0.0, "0"},
               {1e30, "1000000000000000019884624838656"}};
  for (const auto& c : cases) EXPECT_EQ(demo::truncated_decimal(c.v), c.text) << c.v;
  EXPECT_THROW(demo::truncated_decimal(std::nan("")), std::domain_error);
}

}  // namespace

namespace {

// Every series of the lesson's histograms, bin by bin.
std::vector<std::int64_t> all_counts(const physics::LessonHistograms& l) {
  std::vector<std::int64_t> out;
  for (int s = 0; s < physics::LessonHistograms::SERIES; ++s) {
    const physics::Histogram& h = l.histogram(static_cast<physics::LessonHistograms::Series>(s));
    for (int i = 0; i < h.bins(); ++i) out.push_back(h.count(i));
    out.push_back(h.total());
  }
  return out;
}

}  // namespace

TEST(SlidingHistory, TheLessonHistogramsCountWhatTheWindowHoldsAsPointsEnterAndLeave) {
  // Energies that wander over the bins, stuck now and then, kT changing and
  // once not finite; the window slides over them many times.
  SlidingHistory h(0.05);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 10);
  for (int i = 0; i < 4000; ++i) {
    const double kT = i == 1700 ? std::numeric_limits<double>::quiet_NaN() : 1 + (i % 7) * 0.1;
    const SlidingHistory::Parts parts{kT, u(rng), u(rng), u(rng), u(rng), (i / 37) % 3 == 0 ? 1.0 : 0.0};
    h.record({u(rng), u(rng), 0, 0}, 0.0001, parts);
    if (i % 250 != 0 && i != 3999) continue;
    physics::LessonHistograms direct;
    for (std::size_t k = 0; k < h.size(); ++k) {
      double p[SlidingHistory::PARTS];
      for (int j = 0; j < SlidingHistory::PARTS; ++j) p[j] = h.part(j, k);
      direct.add_energies(h.value(0, k), h.value(1, k), p);
    }
    ASSERT_EQ(all_counts(h.lesson()), all_counts(direct)) << "after record " << i;
  }
  EXPECT_GT(h.lesson().histogram(physics::LessonHistograms::PAIR).total(), 0);
  h.reset();
  EXPECT_EQ(all_counts(h.lesson()), all_counts(physics::LessonHistograms{}));
}

TEST(SlidingHistory, TheInefficiencyOfCorrelatedKineticEnergiesExceedsOne) {
  // Independent values: about 1; the same values each held for 64 steps:
  // about 64 (n samples weigh as n / 64).
  std::mt19937 rng(5);
  std::exponential_distribution<double> e(1);
  SlidingHistory independent(1e9), held(1e9);
  double value = 0;
  for (int i = 0; i < 1 << 16; ++i) {
    independent.record({e(rng), e(rng), 0, 0}, 1);
    if (i % 64 == 0) value = e(rng);
    held.record({value, value, 0, 0}, 1);
  }
  EXPECT_LT(independent.kinetic_inefficiency(1), 2);  // the largest of noisy estimates: a little above 1
  EXPECT_GT(held.kinetic_inefficiency(2), 30);
  EXPECT_LT(held.kinetic_inefficiency(2), 130);
  EXPECT_EQ(SlidingHistory().kinetic_inefficiency(1), 1);  // too short to tell
}

TEST(SlidingHistory, TheHistogramsInefficiencyFollowsTheSlidingWindow) {
  // Warm gas, free pair; dipole 2's energy held for 64 steps at a time,
  // dipole 1's new every step. Once the window slides, the bins of dipole 2
  // weigh as one sample in 64, dipole 1's as independent ones. A short
  // window falls back to the kinetic series' figure.
  std::mt19937 rng(9);
  std::exponential_distribution<double> e(1);
  SlidingHistory h(40000);
  EXPECT_EQ(h.lesson_inefficiency(physics::LessonHistograms::TOTAL1), h.kinetic_inefficiency(1));
  double held = 0;
  for (int i = 0; i < 150000; ++i) {
    if (i % 64 == 0) held = e(rng);
    h.record({e(rng), held, 0, 0}, 1, {1, 0.5, 0.5, 0.5, 0.5, 0});
  }
  EXPECT_NEAR(h.lesson_inefficiency(physics::LessonHistograms::TOTAL1), 1, 0.3);
  EXPECT_NEAR(h.lesson_inefficiency(physics::LessonHistograms::TOTAL2), 64, 16);
  EXPECT_EQ(h.lesson_inefficiency(physics::LessonHistograms::GAS), 1);
}
