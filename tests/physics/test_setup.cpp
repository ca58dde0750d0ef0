// Construction, set-up, Dipole arithmetic and the mean gas speed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <stdexcept>

#include "physics/parameters.hpp"
#include "physics/particle_system.hpp"

using namespace physics;
constexpr double PI = std::numbers::pi;

namespace {

ParticleSystem system_with(int count, double radius, double width, double height, double avg_vel = 500,
                           std::uint64_t seed = 7) {
  return ParticleSystem(physics::Setup{
      .count = count, .avg_vel = avg_vel, .radius = radius, .max_width = width, .max_height = height, .seed = seed});
}

// For boxes too small for that dipole (30 long, charges 10 across): one 2
// long with charges 1 across.
ParticleSystem small_dipoles(int count, double radius, double width, double height, double avg_vel = 500) {
  return ParticleSystem(physics::Setup{.count = count,
                                       .avg_vel = avg_vel,
                                       .radius = radius,
                                       .max_width = width,
                                       .max_height = height,
                                       .d_radius = 0.5,
                                       .distance = 2,
                                       .seed = 7});
}

}  // namespace

TEST(Setup, RejectsBadBoxesAndRadii) {
  struct Case {
    const char* what;
    int count;
    double radius, width, height, d_radius = 5, distance = 30;
  };
  const Case cases[] = {
      {"width below 2.5 radii", 1, 2, 4.99, 100},
      {"height below 2.5 radii", 1, 2, 100, 4.99},
      {"zero radius", 1, 0, 100, 100},
      {"negative radius", 1, -1, 100, 100},
      {"NaN radius", 1, NAN, 100, 100},
      {"NaN width", 1, 1, NAN, 100},
      {"infinite box", 1, 1, INFINITY, 100},
      {"grid beyond 2^53 points", 1, 1, 1e12, 1e12},
      {"negative count", -1, 1, 100, 100},
      {"dipole longer than the box is wide", 1, 1, 29.9, 100},
      {"dipole longer than the box is high", 1, 1, 100, 29.9},
      {"box holds the dipole only along its diagonal", 1, 1, 25, 25},
      {"negative distance counts by its size", 1, 1, 100, 29.9, 5, -30},
      {"NaN distance", 1, 1, 100, 100, 5, NAN},
      {"charge wider than the box", 1, 1, 1500, 500, 250.5},
      {"NaN charge radius", 1, 1, 100, 100, NAN},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(ParticleSystem(physics::Setup{.count = c.count,
                                               .avg_vel = 500,
                                               .radius = c.radius,
                                               .max_width = c.width,
                                               .max_height = c.height,
                                               .d_radius = c.d_radius,
                                               .distance = c.distance,
                                               .seed = 7}),
                 std::invalid_argument)
        << c.what;
  }
  EXPECT_NO_THROW(small_dipoles(3, 2, 5, 5)) << "exactly 2.5 radii is enough";
  EXPECT_NO_THROW(system_with(1, 1, 30, 30)) << "a dipole exactly as long as the box is wide fits";
  EXPECT_NO_THROW(ParticleSystem(physics::Setup{.count = 1, .avg_vel = 500, .d_radius = 250, .seed = 7}))
      << "a charge exactly as wide as the box is high fits";
}

TEST(Setup, GasStartsOnTheGridAtTheGivenSpeed) {
  // nx = floor(20 / 2.5) = 8 columns from 1 to 19, ny = floor(10 / 2.5) = 4 rows from 1 to 9.
  const auto s = small_dipoles(400, 1, 20, 10, 300);
  std::set<double> xs, ys;
  for (int i = 0; i < s.count; ++i) {
    xs.insert(s.entities(i, X));
    ys.insert(s.entities(i, Y));
    EXPECT_NEAR(std::hypot(s.entities(i, VX), s.entities(i, VY)), 300, 1e-9);
  }
  EXPECT_EQ(xs, (std::set<double>{1, 1 + 18.0 / 7, 1 + 2 * (18.0 / 7), 1 + 3 * (18.0 / 7), 1 + 4 * (18.0 / 7),
                                  1 + 5 * (18.0 / 7), 1 + 6 * (18.0 / 7), 19}));
  EXPECT_EQ(ys, (std::set<double>{1, 1 + 8.0 / 3, 1 + 2 * (8.0 / 3), 9}));
  EXPECT_DOUBLE_EQ(s.full_p, 400 * 300.0 * 300 / 2);
  EXPECT_EQ(s.prev_charge, s.charge);
  EXPECT_EQ(s.dipoles[0].state, DipoleState::NORMAL);
}

TEST(Setup, OneColumnBoxPutsEverythingAtXRadius) {
  const auto s = small_dipoles(50, 2, 9, 100);  // 9 / 5 → one column
  for (int i = 0; i < s.count; ++i) EXPECT_EQ(s.entities(i, X), 2);
  EXPECT_EQ(s.dipoles[0].pos.x(), 1);        // halved
  EXPECT_EQ(s.dipoles[1].pos.x(), 1 + 4.5);  // halved, then + width / 2
}

TEST(Setup, DipolesStartAtRestInTheirHalvesWithFullLength) {
  for (std::uint64_t seed = 1; seed <= 50; ++seed) {
    const auto s = system_with(5, 1, 1500, 500, 500, seed);
    const auto& d1 = s.dipoles[0];
    const auto& d2 = s.dipoles[1];
    EXPECT_GE(d1.pos.x(), 0.5);
    EXPECT_LE(d1.pos.x(), 1499.0 / 2);
    EXPECT_GE(d2.pos.x(), 750 + 0.5);
    EXPECT_LE(d2.pos.x(), 1500 - 0.5);
    for (const auto& d : s.dipoles) {
      EXPECT_GE(d.pos.y(), 1);
      EXPECT_LE(d.pos.y(), 499);
      const auto [plus, minus] = d.get_positions();
      EXPECT_NEAR((plus - minus).norm(), 30, 1e-12);
      EXPECT_GE(d.actangle, -PI / 2);
      EXPECT_LT(d.actangle, 3 * PI / 2);
      EXPECT_EQ(d.c_vel, Vec2::Zero());
      EXPECT_EQ(d.w, 0);
    }
    EXPECT_EQ(s.full, s.get_full_potential());
  }
}

TEST(Setup, DipoleDirectionFromTwoPicks) {
  const auto s = system_with(0, 1, 100, 100);
  struct Case {
    int i;
    Vec2 a, b, centre;
    double angle;
  };
  const Case cases[] = {
      // A = (10, 5), B = (12, 3) after halving: d = (−1, 1), asin(1/√2) + π.
      {0, {20, 5}, {24, 3}, {11, 4}, 5 * PI / 4}, {0, {24, 5}, {20, 3}, {11, 4}, PI / 4},
      {0, {20, 3}, {24, 5}, {11, 4}, 3 * PI / 4},  // d = (−1, −1): mirrored in y
      {1, {20, 5}, {24, 3}, {61, 4}, 5 * PI / 4},  // dipole 2: + width / 2
      {0, {20, 5}, {20, 5}, {10, 5}, 0},           // same point: +x by decision
  };
  for (const auto& c : cases) {
    const Dipole d = s.place_dipole(c.i, c.a, c.b);
    EXPECT_EQ(d.pos, c.centre);
    EXPECT_NEAR(d.actangle, c.angle, 1e-15);
    EXPECT_EQ(d.r, 15);
  }
}

TEST(Setup, SeedsRepeatAndDiffer) {
  const auto a = system_with(20, 1, 100, 100, 500, 11);
  const auto b = system_with(20, 1, 100, 100, 500, 11);
  const auto c = system_with(20, 1, 100, 100, 500, 12);
  EXPECT_EQ(a.entities, b.entities);
  EXPECT_EQ(a.dipoles[0].pos, b.dipoles[0].pos);
  EXPECT_NE(a.entities, c.entities);
}

// Each row of the parameter table reaches its own field of the set-up, and
// the system takes every field (half the distance as r).
TEST(Setup, EveryParameterReachesItsOwnFieldAndTheSystem) {
  for (int p = 0; p < PARAMETER_COUNT; ++p) {
    physics::Setup s;
    s.set(Parameter(p), 7);
    for (int q = 0; q < PARAMETER_COUNT; ++q) {
      EXPECT_EQ(s.get(Parameter(q)), q == p ? 7 : PARAMETERS[q].initial)
          << PARAMETERS[p].name << " set, " << PARAMETERS[q].name << " read";
    }
  }
  const physics::Setup s{.count = 2,
                         .avg_vel = 3,
                         .m = 4,
                         .radius = 1.5,
                         .max_width = 300,
                         .max_height = 200,
                         .d_radius = 6,
                         .distance = 40,
                         .charge = 8,
                         .charge_mass = 9,
                         .seed = 10};
  const ParticleSystem sys(s);
  EXPECT_EQ((std::array{double(sys.count), sys.avg_vel, sys.m, sys.radius, sys.max_width, sys.max_height, sys.d_radius,
                        sys.r, sys.charge, sys.charge_mass, double(sys.seed())}),
            (std::array{2.0, 3.0, 4.0, 1.5, 300.0, 200.0, 6.0, 20.0, 8.0, 9.0, 10.0}));
}

TEST(Setup, NoGasMeansNoTable) {
  auto s = system_with(0, 1, 100, 100);
  EXPECT_EQ(s.entities.rows(), 0);
  EXPECT_EQ(s.full_p, 0);
  EXPECT_EQ(s.get_average_speed(), 0);
  s.set_average_speed(10);
  EXPECT_EQ(s.entities.rows(), 0);
}

TEST(Dipole, AdditionAndDivisionKeepTheLeftOperandsRAndState) {
  const Dipole stuck({1, 2}, 15, 0.5, {3, 4}, 6, DipoleState::STUCK);
  const Dipole step({10, 20}, 7, 1, {30, 40}, 2);
  const Dipole sum = stuck + step;
  EXPECT_EQ(sum.pos, Vec2(11, 22));
  EXPECT_EQ(sum.actangle, 1.5);
  EXPECT_EQ(sum.c_vel, Vec2(33, 44));
  EXPECT_EQ(sum.w, 8);
  EXPECT_EQ(sum.r, 15);
  EXPECT_EQ(sum.state, DipoleState::STUCK);
  const Dipole half = stuck / 2;
  EXPECT_EQ(half.pos, Vec2(0.5, 1));
  EXPECT_EQ(half.c_vel, Vec2(1.5, 2));
  EXPECT_EQ(half.w, 3);
  EXPECT_EQ(half.r, 15);
  EXPECT_EQ(half.state, DipoleState::STUCK);
}

TEST(Dipole, CopiesOwnTheirVectors) {
  Dipole a({1, 1});
  Dipole b = a;
  b.pos.x() += 5;
  b.c_vel *= 2;
  EXPECT_EQ(a.pos, Vec2(1, 1));
}

TEST(AverageSpeed, StopsAndRestartsTheGas) {
  auto s = system_with(30, 1, 100, 100, 40);
  EXPECT_NEAR(s.get_average_speed(), 40, 1e-9);
  s.set_average_speed(80);
  EXPECT_NEAR(s.get_average_speed(), 80, 1e-9);

  s.set_average_speed(0.0005);  // below 0.001: the gas stops
  EXPECT_EQ(s.get_average_speed(), 0);

  s.dipoles[0].w = 3;
  s.set_average_speed(25);  // stopped: the set-up runs again, then scales
  EXPECT_NEAR(s.get_average_speed(), 25, 1e-9);
  EXPECT_EQ(s.dipoles[0].w, 0);
  EXPECT_EQ(s.full_p, 30 * 40.0 * 40 / 2) << "baselines of the new set-up, not of the new speed";
}

TEST(AverageSpeed, NeverLoopsOnASystemBornSlow) {
  auto crawling = system_with(10, 1, 100, 100, 0.0001);
  crawling.set_average_speed(5);  // one new set-up, still slow, scaled from it
  EXPECT_NEAR(crawling.get_average_speed(), 5, 1e-9);

  auto still = system_with(10, 1, 100, 100, 0);
  still.set_average_speed(5);  // nothing to scale from: stays at rest
  EXPECT_EQ(still.get_average_speed(), 0);
}
