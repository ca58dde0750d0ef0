// The engine's own sin, cos, asin and integer powers: within one unit in the
// last place of the true value (a table computed to 60 digits, not the C
// library, which on some platforms is off by far more), with the edge
// values of the C functions; and the set-up's uniform draws.
#include "physics/same_math.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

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

struct TrigCase {
  double x, first, second;
};
struct PairCase {
  double x, value;
};
#include "same_math_reference.inc"

TEST(SameMath, SinAndCosWithinOneUlpOfTheTrueValue) {
  for (const TrigCase& c : TRIG_CASES) {
    EXPECT_LE(ulps_apart(same::sin(c.x), c.first), 1) << "sin(" << c.x << ")";
    EXPECT_LE(ulps_apart(same::cos(c.x), c.second), 1) << "cos(" << c.x << ")";
  }
}

TEST(SameMath, AsinWithinOneUlpOfTheTrueValue) {
  for (const PairCase& c : ASIN_CASES) EXPECT_LE(ulps_apart(same::asin(c.x), c.value), 1) << "asin(" << c.x << ")";
}

TEST(SameMath, PowersWithinOneUlpOfTheTrueValue) {
  for (const TrigCase& c : POWER_CASES) {
    EXPECT_LE(ulps_apart(same::cube(c.x), c.first), 1) << "cube(" << c.x << ")";
    EXPECT_LE(ulps_apart(same::pow5(c.x), c.second), 1) << "pow5(" << c.x << ")";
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
  // Beyond 2^53 turns no angle is meant; the result stays a sine, the same
  // everywhere, and no integer overflows on the way (the sanitizer build).
  for (double x : {1e17, -1e100, 1.7e308, -1.7e308}) {
    EXPECT_LE(std::abs(same::sin(x)), 1.0) << x;
    EXPECT_LE(std::abs(same::cos(x)), 1.0) << x;
  }
  EXPECT_TRUE(std::signbit(same::sin(-0.0)));
  EXPECT_TRUE(std::signbit(same::asin(-0.0)));
  EXPECT_EQ(same::cos(0.0), 1.0);
  EXPECT_EQ(same::asin(1.0), std::numbers::pi / 2);
  EXPECT_EQ(same::asin(-1.0), -std::numbers::pi / 2);
}

TEST(SameMath, SmallIntegerPowersAreExact) {
  EXPECT_EQ(same::cube(3.0), 27.0);
  EXPECT_EQ(same::cube(-2.0), -8.0);
  EXPECT_EQ(same::pow5(2.0), 32.0);
  EXPECT_EQ(same::pow5(-3.0), -243.0);
  EXPECT_EQ(same::cube(0.0), 0.0);
  EXPECT_EQ(same::pow5(1e100), std::numeric_limits<double>::infinity());
}

}  // namespace

// The set-up's draws take the generator's bits themselves, so a seed gives
// the same start under every standard library: these values hold on every
// platform (the generator's own outputs are fixed by the standard).
TEST(SameDraws, TheSetUpsMappingsOfAFixedSeed) {
  std::mt19937_64 standard;
  standard.discard(9999);
  EXPECT_EQ(standard(), 9981545732273789042ull);  // the standard's own check of the generator

  std::mt19937_64 a(42), b(42), c(42);
  const std::array<double, 4> reals{0.51031106590907793, 0.27806278770939485, 0.5042904014960532, -0.72745463273512589};
  for (const double want : reals) EXPECT_EQ(physics::same::uniform_symmetric(a), want);
  for (const std::uint64_t want : {406u, 824u, 450u, 662u}) EXPECT_EQ(physics::same::uniform_below(b, 1000), want);
  // Just above 2^63, nearly half the draws are refused: the fourth value
  // comes from the fifth draw.
  const std::uint64_t big = (std::uint64_t{1} << 63) + 1;
  for (const std::uint64_t want :
       {4706788815403344597ull, 2564676540648719015ull, 4651257987612965641ull, 7438999416573663572ull})
    EXPECT_EQ(physics::same::uniform_below(c, big), want);
  // The ends of the ranges.
  std::mt19937_64 d(7);
  for (int i = 0; i < 1000; ++i) {
    const double v = physics::same::uniform_symmetric(d);
    ASSERT_TRUE(v >= -1 && v < 1) << v;
    ASSERT_EQ(physics::same::uniform_below(d, 1), 0u);
  }
}
