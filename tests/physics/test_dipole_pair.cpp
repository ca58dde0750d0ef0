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

namespace {

// Momentum and angular momentum about the origin of the two dipoles, as free
// dipoles or as the rigid pair.
std::pair<Vec2, double> momenta(const ParticleSystem& s) {
  const double mass = 2 * s.charge_mass;
  Vec2 p = Vec2::Zero();
  double l = 0;
  if (s.dipoles[0].state == DipoleState::STUCK) {
    const Vec2 mid = (s.dipoles[0].pos + s.dipoles[1].pos) / 2;
    const Vec2 v = s.dipoles[0].c_vel;
    // The pair's moment about its midpoint, from its kinetic energy at unit spin.
    ParticleSystem spin = s;
    for (Dipole& d : spin.dipoles) d.c_vel = Vec2::Zero(), d.w = 1;
    const double inertia = 2 * spin.get_full_kinetic();
    return {2 * mass * v, 2 * mass * cross(mid, v) + inertia * s.dipoles[0].w};
  }
  for (const Dipole& d : s.dipoles) {
    p += mass * d.c_vel;
    l += mass * cross(d.pos, d.c_vel) + s.moment_of_inertia() * d.w;
  }
  return {p, l};
}

}  // namespace

// Sticking makes one rigid body of the two: momentum and angular momentum
// (spins and the orbital motion of the centres) are kept, kinetic energy is
// only lost, and what is lost is the step's heat of binding. Coming apart
// again frees two dipoles that move as the body did: nothing changes.
TEST(Sticking, KeepsMomentumAndAngularMomentumAndOnlyLosesEnergy) {
  struct Case {
    const char* what;
    Dipole a, b;
  };
  const Case cases[] = {
      {"spins only", Dipole({0, 0}, 15, 0, {0, 0}, 1), Dipole({45, 0}, 15, 0, {0, 0}, 3)},
      {"head-on", Dipole({0, 0}, 15, 0, {40, 0}), Dipole({45, 0}, 15, 0, {-40, 0})},
      {"sliding past: orbital motion", Dipole({0, 0}, 15, 0, {0, 30}), Dipole({45, 0}, 15, 0, {0, -30})},
      {"everything at once", Dipole({3, 2}, 15, 0.2, {4, -7}, 2.5), Dipole({44, 6}, 15, -0.1, {-9, 5}, -4)},
      {"moving together, turning together", Dipole({0, 0}, 15, 0, {5, 5}, 0.3), Dipole({45, 0}, 15, 0, {5, 5}, 0.3)},
  };
  for (const auto& c : cases) {
    auto s = pair(c.a, c.b);
    const auto [p0, l0] = momenta(s);
    const double k0 = s.get_full_kinetic();
    s.update_dipole_pair(0);
    ASSERT_EQ(s.dipoles[0].state, DipoleState::STUCK) << c.what;
    EXPECT_EQ(s.dipoles[0].c_vel, s.dipoles[1].c_vel) << c.what << ": one body";
    EXPECT_EQ(s.dipoles[0].w, s.dipoles[1].w) << c.what;
    const auto [p1, l1] = momenta(s);
    const double k1 = s.get_full_kinetic();
    EXPECT_NEAR((p1 - p0).norm(), 0, 1e-12 * (1 + p0.norm())) << c.what;
    EXPECT_NEAR(l1, l0, 1e-11 * (1 + std::abs(l0))) << c.what;
    EXPECT_LE(k1, k0 * (1 + 1e-15)) << c.what << ": no energy made";
    EXPECT_NEAR(s.last_step().heat, k0 - k1, 1e-9 * (1 + k0)) << c.what;
    EXPECT_EQ(s.last_step().stickings, 1) << c.what;

    // Like ends closest now: apart, as the body moved.
    ParticleSystem apart = s;
    apart.dipoles[1].actangle += PI;
    const double k2 = apart.get_full_kinetic();
    apart.update_dipole_pair(0);
    ASSERT_EQ(apart.dipoles[0].state, DipoleState::NORMAL) << c.what;
    EXPECT_NEAR(apart.get_full_kinetic(), k2, 1e-12 * (1 + k2)) << c.what << ": coming apart keeps the energy";
  }
}

TEST(Sticking, ComingApartMovesEachDipoleAsTheBodyDid) {
  // The rigid pair about its midpoint (22.5, 0), V = (4, 0), w = 2: dipole 1
  // at −22.5 along x moves at V + w × (−22.5, 0) = (4, −45), dipole 2 at
  // (4, 45).
  auto s = pair(Dipole({0, 0}, 15, 0, {4, 0}, 2), Dipole({45, 0}, 15, PI, {4, 0}, 2));
  set_state(s, DipoleState::STUCK);
  s.update_dipole_pair(0);
  ASSERT_EQ(s.dipoles[0].state, DipoleState::NORMAL) << "like ends closest";
  EXPECT_EQ(s.dipoles[0].c_vel, Vec2(4, -45));
  EXPECT_EQ(s.dipoles[1].c_vel, Vec2(4, 45));
  EXPECT_EQ(s.dipoles[0].w, 2);
  EXPECT_EQ(s.dipoles[1].w, 2);
  EXPECT_EQ(s.last_step().releases, 1);
}

TEST(StuckPair, DriftsWithItsCommonVelocity) {
  auto s = pair(Dipole({0, 0}, 15, 0, {10, 0}), Dipole({40, 0}, 15, 0, {10, 0}));
  set_state(s, DipoleState::STUCK);
  s.update_dipole_pair(0.0001, true);
  EXPECT_NEAR(s.dipoles[0].pos.x(), 0.001, 1e-15);
  EXPECT_NEAR(s.dipoles[1].pos.x(), 40.001, 1e-12);
  EXPECT_EQ(s.dipoles[0].pos.y(), 0);
}
