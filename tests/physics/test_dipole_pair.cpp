// Forces, the Runge–Kutta step, sticking and coming apart, the stuck motion.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "physics/particle_system.hpp"

using namespace physics;
constexpr double PI = std::numbers::pi;

namespace {

ParticleSystem pair(const Dipole& a, const Dipole& b, double charge = 1) {
  ParticleSystem s(physics::Setup{.avg_vel = 500, .charge = charge, .seed = 1});
  s.dipoles = {a, b};
  return s;
}

void set_state(ParticleSystem& s, DipoleState state) { s.dipoles[0].state = s.dipoles[1].state = state; }

}  // namespace

TEST(Force, SoftenedCoulomb) {
  const auto s = pair(Dipole(), Dipole());
  const Vec2 f = s.force(1, 1, {30, 0});
  EXPECT_NEAR(f.x(), 9e10 * 30 / std::pow(45.0, 3), 1e-6);
  EXPECT_NEAR(f.x(), 29629629.63, 0.01);
  EXPECT_EQ(f.y(), 0);
  EXPECT_EQ(s.force(1, -1, {30, 0}).x(), -f.x()) << "opposite charges attract";
  EXPECT_EQ(s.force(1, 1, {0, 0}), Vec2::Zero()) << "finite where charges meet";
}

TEST(Derivatives, TwoDipolesInLine) {
  const auto s = pair(Dipole({0, 0}), Dipole({100, 0}));
  const auto k = s.derivatives(s.dipoles[0], s.dipoles[1], 0.0001);
  EXPECT_NEAR(k[0].c_vel.x(), 113.050, 5e-4);  // F ≈ 2261001.407 · 1e-4 / 2
  EXPECT_NEAR(k[0].c_vel.x() * 2 / 0.0001, 2261001.407, 1e-3);
  EXPECT_EQ(k[0].c_vel.y(), 0);
  EXPECT_EQ(k[1].c_vel, -k[0].c_vel);
  for (const auto& d : k) {
    EXPECT_EQ(d.w, 0);
    EXPECT_EQ(d.pos, Vec2::Zero());
    EXPECT_EQ(d.actangle, 0);
    EXPECT_EQ(d.r, 15);
    EXPECT_EQ(d.state, DipoleState::NORMAL);
  }
}

TEST(Derivatives, TorquesTurnCrossedDipolesTheWayFieldsDo) {
  // p1 along +x at the origin, p2 along +y at (100, 0). Dipole 2's field at
  // dipole 1 points along −y, so p1 × E < 0; dipole 1's field at dipole 2
  // points along +x (on p1's axis), so p2 × E < 0 as well.
  const auto s = pair(Dipole({0, 0}), Dipole({100, 0}, 15, PI / 2));
  const auto k = s.derivatives(s.dipoles[0], s.dipoles[1], 0.0001);
  EXPECT_LT(k[0].w, 0);
  EXPECT_LT(k[1].w, 0);
}

TEST(RungeKutta, FreeFlightWithoutCharge) {
  auto s = pair(Dipole({0, 0}, 15, 0, {10, 0}, 2), Dipole({500, 0}), 0);
  s.runge_knuta_4(0.0001);
  EXPECT_NEAR(s.dipoles[0].pos.x(), 0.001, 1e-15);
  EXPECT_EQ(s.dipoles[0].pos.y(), 0);
  EXPECT_NEAR(s.dipoles[0].actangle, 0.0002, 1e-16);
  EXPECT_EQ(s.dipoles[0].c_vel, Vec2(10, 0));
  EXPECT_EQ(s.dipoles[0].w, 2);
  EXPECT_EQ(s.dipoles[1].pos, Vec2(500, 0));
}

TEST(RungeKutta, KeepsStateAndR) {
  auto s = pair(Dipole({0, 0}), Dipole({100, 0}));
  s.runge_knuta_4(0.0001);
  EXPECT_GT(s.dipoles[0].c_vel.x(), 0) << "the pair attracts";
  EXPECT_EQ(s.dipoles[0].r, 15);
  EXPECT_EQ(s.dipoles[1].state, DipoleState::NORMAL);
}

// Dipole 1 lies at the origin along x (ends (15, 0)+ and (−15, 0)−).
TEST(Sticking, StateTable) {
  struct Case {
    const char* what;
    Dipole second;
    DipoleState from, to;
    bool forced;
  };
  const Case cases[] = {
      {"opposite ends exactly r apart stick", Dipole({45, 0}), DipoleState::NORMAL, DipoleState::STUCK, false},
      {"like ends closest do not stick", Dipole({45, 0}, 15, PI), DipoleState::NORMAL, DipoleState::NORMAL, false},
      {"just beyond r: no sticking", Dipole({45.001, 0}), DipoleState::NORMAL, DipoleState::NORMAL, false},
      {"stuck, like ends closest: apart within r", Dipole({45, 0}, 15, PI), DipoleState::STUCK, DipoleState::NORMAL,
       false},
      {"stuck, opposite ends within r: stays", Dipole({40, 0}), DipoleState::STUCK, DipoleState::STUCK, false},
      {"stuck, beyond r: apart", Dipole({46, 0}), DipoleState::STUCK, DipoleState::NORMAL, false},
      // Centre at (15, 0): ends (30, 0)+ and (0, 0)−, all at 15 from a like
      // and an opposite end: a tie counts for both rules.
      {"tie, normal: sticks", Dipole({15, 0}), DipoleState::NORMAL, DipoleState::STUCK, false},
      {"tie, stuck: apart", Dipole({15, 0}), DipoleState::STUCK, DipoleState::NORMAL, false},
      {"forced: never sticks", Dipole({45, 0}), DipoleState::NORMAL, DipoleState::NORMAL, true},
      {"forced: never comes apart", Dipole({200, 0}), DipoleState::STUCK, DipoleState::STUCK, true},
  };
  for (const auto& c : cases) {
    auto s = pair(Dipole({0, 0}), c.second);
    set_state(s, c.from);
    s.update_dipole_pair(0.0001, c.forced);
    EXPECT_EQ(s.dipoles[0].state, c.to) << c.what;
    EXPECT_EQ(s.dipoles[1].state, c.to) << c.what;
  }
}

TEST(Sticking, SharesVelocitiesThenTurnsTogether) {
  auto s = pair(Dipole({0, 0}, 15, 0, {4, 0}, 1), Dipole({45, 0}, 15, 0, {0, 2}, 3));
  s.update_dipole_pair(0.0001);
  ASSERT_EQ(s.dipoles[0].state, DipoleState::STUCK);
  for (const auto& d : s.dipoles) {
    EXPECT_EQ(d.w, 2);
    EXPECT_EQ(d.c_vel, Vec2(2, 1));
    EXPECT_DOUBLE_EQ(d.actangle, 2 * 0.0001);
  }
  // Turned about the midpoint (22.5, 0) by 2·dt, then drifted by c_vel·dt.
  const double phi = 0.0002;
  EXPECT_NEAR(s.dipoles[0].pos.x(), 22.5 - 22.5 * std::cos(phi) + 2 * 0.0001, 1e-12);
  EXPECT_NEAR(s.dipoles[0].pos.y(), -22.5 * std::sin(phi) + 1 * 0.0001, 1e-12);
}

TEST(Sticking, ComingApartKeepsVelocities) {
  auto s = pair(Dipole({0, 0}, 15, 0, {4, 0}, 1), Dipole({100, 0}, 15, 0, {0, 2}, 3), 0);
  set_state(s, DipoleState::STUCK);
  s.update_dipole_pair(0.0001);
  EXPECT_EQ(s.dipoles[0].state, DipoleState::NORMAL);
  EXPECT_EQ(s.dipoles[0].w, 1);
  EXPECT_EQ(s.dipoles[1].w, 3);
  EXPECT_EQ(s.dipoles[1].c_vel, Vec2(0, 2));
}

TEST(StuckPair, DriftsWithItsCommonVelocity) {
  auto s = pair(Dipole({0, 0}, 15, 0, {10, 0}), Dipole({40, 0}, 15, 0, {10, 0}));
  set_state(s, DipoleState::STUCK);
  s.update_dipole_pair(0.0001, true);
  EXPECT_NEAR(s.dipoles[0].pos.x(), 0.001, 1e-15);
  EXPECT_NEAR(s.dipoles[1].pos.x(), 40.001, 1e-12);
  EXPECT_EQ(s.dipoles[0].pos.y(), 0);
}
