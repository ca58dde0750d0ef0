// The engine's own sin, cos, asin and integer powers: as accurate as the C
// library's (within one unit in the last place), with the edge values of
// the C functions.
#include "same_math.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

namespace same = physics::same;

// Doubles between a and b (0: equal; NaN pairs count as equal).
std::int64_t ulps_apart(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return 0;
  const auto ordered = [](double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

std::vector<double> arguments() {
  std::vector<double> xs = {0.1, 0.5, 0.7853981633974483, 1.0, 1.5707963267948966, 2.0, 3.141592653589793,
                            4.71238898038469, 6.283185307179586, 10.0, 100.0, 1e3, 12345.678, 1e5, 1.6e6};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> near(-8.0, 8.0);
  std::uniform_real_distribution<double> far(-1e6, 1e6);
  std::uniform_real_distribution<double> small(-1e-6, 1e-6);
  for (int i = 0; i < 20000; ++i) xs.insert(xs.end(), {near(random), far(random), small(random)});
  // Near multiples of pi/2, where the reduction cancels most.
  for (int k = 1; k < 200; ++k) {
    const double m = k * (std::numbers::pi / 2);
    xs.insert(xs.end(), {m, std::nextafter(m, 0.0), std::nextafter(m, 1e9)});
  }
  const std::size_t n = xs.size();
  for (std::size_t i = 0; i < n; ++i) xs.push_back(-xs[i]);
  return xs;
}

TEST(SameMath, SinAndCosWithinOneUlpOfTheCLibrary) {
  for (double x : arguments()) {
    ASSERT_LE(ulps_apart(same::sin(x), std::sin(x)), 1) << "sin(" << x << ")";
    ASSERT_LE(ulps_apart(same::cos(x), std::cos(x)), 1) << "cos(" << x << ")";
  }
}

TEST(SameMath, SinAndCosOfHugeAnglesStayAccurate) {
  // Beyond the three-part reduction: within about 1e-16 of the true value.
  for (double x : {2e6, -3.75e7, 1e9, 123456789.123, 1e12, -4.5e14}) {
    EXPECT_NEAR(same::sin(x), std::sin(x), 1e-15) << x;
    EXPECT_NEAR(same::cos(x), std::cos(x), 1e-15) << x;
    EXPECT_NEAR(same::sin(x) * same::sin(x) + same::cos(x) * same::cos(x), 1.0, 1e-15) << x;
  }
}

TEST(SameMath, AsinWithinOneUlpOfTheCLibrary) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> xs = {0.0, 1e-9, 0.25, 0.4999999, 0.5, 0.6, 0.9, 0.975, 0.9750001, 0.999999, 1.0};
  for (int i = 0; i < 50000; ++i) xs.push_back(unit(random));
  for (double x : xs) {
    ASSERT_LE(ulps_apart(same::asin(x), std::asin(x)), 1) << "asin(" << x << ")";
    ASSERT_LE(ulps_apart(same::asin(-x), std::asin(-x)), 1) << "asin(" << -x << ")";
  }
}

TEST(SameMath, EdgeValuesAsTheCFunctions) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double x : {inf, -inf, nan}) {
    EXPECT_TRUE(std::isnan(same::sin(x))) << x;
    EXPECT_TRUE(std::isnan(same::cos(x))) << x;
  }
  for (double x : {1.0000001, -2.0, inf, nan}) EXPECT_TRUE(std::isnan(same::asin(x))) << x;
  EXPECT_TRUE(std::signbit(same::sin(-0.0)));
  EXPECT_TRUE(std::signbit(same::asin(-0.0)));
  EXPECT_EQ(same::cos(0.0), 1.0);
  EXPECT_EQ(same::asin(1.0), std::numbers::pi / 2);
  EXPECT_EQ(same::asin(-1.0), -std::numbers::pi / 2);
}

TEST(SameMath, PowersRoundOnceAndAgreeWithPow) {
  EXPECT_EQ(same::cube(3.0), 27.0);
  EXPECT_EQ(same::cube(-2.0), -8.0);
  EXPECT_EQ(same::pow5(2.0), 32.0);
  EXPECT_EQ(same::pow5(-3.0), -243.0);
  EXPECT_EQ(same::cube(0.0), 0.0);
  EXPECT_EQ(same::pow5(1e100), std::numeric_limits<double>::infinity());
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> distance(0.5, 2000.0);
  for (int i = 0; i < 50000; ++i) {
    const double x = distance(random);
    ASSERT_LE(ulps_apart(same::cube(x), std::pow(x, 3)), 1) << x;
    ASSERT_LE(ulps_apart(same::pow5(x), std::pow(x, 5)), 1) << x;
  }
}

}  // namespace
