// The step: walls, collisions, the rescaling and the energy it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "particle_system.hpp"

using namespace physics;
constexpr double PI = std::numbers::pi;

namespace {

// A quiet system: no charge, masses 1, dipoles parked far from everything.
ParticleSystem quiet(int count, double width = 1500, double height = 500) {
  ParticleSystem s(count, 1, width, height, 500, 5, 15, 0, 1, 1, 1, 3);
  s.dipoles = {Dipole({300, 250}), Dipole({1200, 250})};
  return s;
}

void set_row(ParticleSystem& s, int i, double x, double y, double vx, double vy) {
  s.entities.row(i) << x, y, vx, vy;
}

}  // namespace

TEST(GasWalls, ReflectCentresStrictly) {
  struct Case { const char* what; double x, y, vx, vy; double ex, ey, evx, evy; };
  const Case cases[] = {
      {"drift ends at x = −0.5", 0.5, 50, -10, 0, 0, 50, 10, 0},
      {"drift ends exactly at x = 0", 1, 50, -10, 0, 0, 50, -10, 0},
      {"beyond the right wall", 99.5, 50, 10, 0, 100, 50, -10, 0},
      {"into a corner", 0.5, 99.5, -10, 10, 0, 100, 10, -10},
      {"free flight", 50, 50, 10, -20, 51, 48, 10, -20},
  };
  for (const auto& c : cases) {
    auto s = quiet(1, 100, 100);
    set_row(s, 0, c.x, c.y, c.vx, c.vy);
    s.drift_gas(0.1);
    EXPECT_EQ(s.entities(0, X), c.ex) << c.what;
    EXPECT_EQ(s.entities(0, Y), c.ey) << c.what;
    EXPECT_EQ(s.entities(0, VX), c.evx) << c.what;
    EXPECT_EQ(s.entities(0, VY), c.evy) << c.what;
  }
}

TEST(DipoleWalls, EndBeyondTheLeftWallPushesThePairBack) {
  auto s = quiet(0);
  s.dipoles[0] = Dipole({12, 50}, 15, PI, {-5, 1});  // positive end at x = −3
  s.dipoles[1] = Dipole({40, 50}, 15, 0, {-7, 0});
  s.dipoles[0].state = s.dipoles[1].state = DipoleState::STUCK;
  s.reflect_dipoles();
  EXPECT_EQ(s.dipoles[0].pos, Vec2(15, 50));
  EXPECT_EQ(s.dipoles[0].c_vel, Vec2(5, 1));
  EXPECT_EQ(s.dipoles[1].pos, Vec2(43, 50)) << "the stuck partner moves with it";
  EXPECT_EQ(s.dipoles[1].c_vel, Vec2(7, 0));

  s.dipoles[0] = Dipole({12, 50}, 15, PI, {-5, 1});
  s.dipoles[1] = Dipole({40, 50}, 15, 0, {-7, 0});
  s.reflect_dipoles();
  EXPECT_EQ(s.dipoles[1].pos, Vec2(40, 50)) << "a free partner stays";
}

TEST(DipoleWalls, SpinIsReversedOnlyWhenItDrivesTheEndOut) {
  struct Case { const char* what; Dipole d; Vec2 pos; Vec2 c_vel; double w; };
  const double overshoot = 495 + 15 * std::sin(PI / 4) - 500;
  const Case cases[] = {
      {"π/4, positive end above the top", Dipole({100, 495}, 15, PI / 4, {0, 3}, 2),
       {100, 495 - overshoot}, {0, -3}, -2},
      {"flat, 2 above the top, w > 0: flipped twice", Dipole({100, 502}, 15, 0, {1, 3}, 3),
       {100, 498}, {1, -3}, 3},
      {"flat, 2 above the top, w < 0: flipped once", Dipole({100, 502}, 15, 0, {1, 3}, -3),
       {100, 498}, {1, -3}, 3},
      {"inside: untouched", Dipole({100, 100}, 15, 1, {1, 3}, 5), {100, 100}, {1, 3}, 5},
  };
  for (const auto& c : cases) {
    auto s = quiet(0);
    s.dipoles[0] = c.d;
    s.reflect_dipoles();
    EXPECT_NEAR(s.dipoles[0].pos.x(), c.pos.x(), 1e-12) << c.what;
    EXPECT_NEAR(s.dipoles[0].pos.y(), c.pos.y(), 1e-12) << c.what;
    EXPECT_EQ(s.dipoles[0].c_vel, c.c_vel) << c.what;
    EXPECT_EQ(s.dipoles[0].w, c.w) << c.what;
  }
}

TEST(ChargeGas, HeadOnAlongTheAxis) {
  auto s = quiet(1);
  s.dipoles[0] = Dipole({-15, 0});  // positive end Q = (0, 0), at rest
  set_row(s, 0, 2, 0, -5, 0);
  s.collide_charges_with_gas();
  EXPECT_EQ(s.entities(0, VX), 0);
  EXPECT_EQ(s.entities(0, VY), 0);
  EXPECT_EQ(s.dv[0], Vec2(-2.5, 0));
  EXPECT_EQ(s.dw[0], 0);
  EXPECT_EQ(s.dv[1], Vec2::Zero());
}

TEST(ChargeGas, OffTheAxisTurnsTheDipole) {
  auto s = quiet(1);
  s.dipoles[0] = Dipole({0, 0});  // positive end Q = (15, 0)
  set_row(s, 0, 15, 2, 0, -5);
  s.collide_charges_with_gas();
  EXPECT_EQ(s.entities(0, VY), 0);
  EXPECT_EQ(s.dv[0], Vec2(0, -2.5));
  EXPECT_DOUBLE_EQ(s.dw[0], -75.0 / 235);
}

TEST(ChargeGas, NoContactAtTheEndsPositionOrBeyondReach) {
  for (const double y : {0.0, 6.0, 6.5}) {  // on Q, at exactly radius + d_radius, beyond
    auto s = quiet(1);
    s.dipoles[0] = Dipole({0, 0});
    set_row(s, 0, 15, y, 0, -5);
    s.collide_charges_with_gas();
    EXPECT_EQ(s.entities(0, VY), -5) << y;
    EXPECT_EQ(s.dv[0], Vec2::Zero()) << y;
  }
}

TEST(GasGas, ExchangeOnContactWhetherApproachingOrNot) {
  struct Case { const char* what; Vec2 b; Vec2 va, vb, ea, eb; };
  const Case cases[] = {
      {"approaching", {1, 0}, {1, 0}, {-1, 0}, {-1, 0}, {1, 0}},
      {"moving apart", {1, 0}, {-1, 0}, {1, 0}, {1, 0}, {-1, 0}},
      {"same point: no exchange", {0, 0}, {1, 0}, {-1, 0}, {1, 0}, {-1, 0}},
      {"exactly 2·radius apart: no exchange", {2, 0}, {1, 0}, {-1, 0}, {1, 0}, {-1, 0}},
      {"glancing: only normal parts swap", {0, 1}, {3, 1}, {0, -1}, {3, -1}, {0, 1}},
  };
  for (const auto& c : cases) {
    auto s = quiet(2, 100, 100);
    set_row(s, 0, 10, 10, c.va.x(), c.va.y());
    set_row(s, 1, 10 + c.b.x(), 10 + c.b.y(), c.vb.x(), c.vb.y());
    s.collide_gas();
    EXPECT_EQ(Vec2(s.entities(0, VX), s.entities(0, VY)), c.ea) << c.what;
    EXPECT_EQ(Vec2(s.entities(1, VX), s.entities(1, VY)), c.eb) << c.what;
  }
}

TEST(GasGas, RowMeetsAllItsContactsWithItsOldVelocity) {
  // Row 0 touches rows 1 and 2; both see row 0's velocity from before its turn.
  auto s = quiet(3, 100, 100);
  set_row(s, 0, 10, 10, 2, 0);
  set_row(s, 1, 11, 10, 0, 0);
  set_row(s, 2, 9, 10, 0, 0);
  s.collide_gas();
  EXPECT_EQ(s.entities(1, VX), 2);
  EXPECT_EQ(s.entities(2, VX), 2);
  EXPECT_EQ(s.entities(0, VX), -2);  // 2 + (−2) + (−2)
}

TEST(Rescaling, BringsKineticEnergyToTheTarget) {
  auto s = quiet(3, 100, 100);
  s.entities.col(VX) << 1, 2, 3;
  s.entities.col(VY) << 0, 0, 0;
  s.dipoles[0].c_vel = {1, 0};
  s.full = 0;
  s.full_p = 100;
  s.rescale_energy();
  EXPECT_NEAR(s.get_full_kinetic() + s.get_full_particles_energy(), 100, 1e-12);
  EXPECT_NEAR(s.entities(1, VX) / s.entities(0, VX), 2, 1e-15) << "one common factor";
}

TEST(Rescaling, NegativeTargetPrintsItAndThrows) {
  auto s = quiet(3, 100, 100);
  s.full = -1e6;
  s.full_p = 0.5;
  testing::internal::CaptureStderr();
  EXPECT_THROW(s.rescale_energy(), std::domain_error);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, "-999999.5\n");
}

TEST(Rescaling, NothingMovingStaysAtRest) {
  auto s = quiet(2, 100, 100);
  s.entities.col(VX).setZero();
  s.entities.col(VY).setZero();
  s.full_p = 10;  // unreachable by scaling zero
  s.rescale_energy();
  EXPECT_EQ(s.get_full_particles_energy(), 0);
  EXPECT_TRUE(s.entities.allFinite());
  EXPECT_TRUE(s.dipoles[0].c_vel.allFinite());
}

TEST(Rescaling, NoChargeAndNoGasLeavesVelocitiesAlone) {
  auto s = quiet(0);
  s.dipoles[0].c_vel = {3, 4};
  s.full = 1;  // far from the kinetic energy 25
  s.rescale_energy();
  EXPECT_EQ(s.dipoles[0].c_vel, Vec2(3, 4));
}

TEST(Step, ResultIsTheFourEnergies) {
  ParticleSystem s(50, 1, 300, 300, 500, 5, 15, 1, 1, 1, 1, 5);
  const StepResult res = s.proceed(0.0001);
  EXPECT_EQ(res[0] + res[1], s.get_full_kinetic());
  EXPECT_EQ(res[2], s.get_full_potential());
  EXPECT_EQ(res[3], s.get_full_energy());
}

TEST(Step, UnchargedPairIsReleasedAndNeverSticks) {
  ParticleSystem s(0, 1, 300, 300, 500, 5, 15, 0, 1, 1, 1, 5);
  s.dipoles = {Dipole({100, 100}), Dipole({130, 100})};  // ends touching, opposite
  s.dipoles[0].state = s.dipoles[1].state = DipoleState::STUCK;
  s.proceed(0.0001);
  EXPECT_EQ(s.dipoles[0].state, DipoleState::NORMAL);
  EXPECT_EQ(s.dipoles[1].state, DipoleState::NORMAL);
}

// Over 10,000 steps of the demonstration's default system with 500 gas
// particles the total stays at its baseline.
TEST(Step, HoldsTheTotalEnergy) {
  ParticleSystem s(500, 1, 1500, 500, 50000, 5, 15, 1, 1, 1, 1, 2024);
  const double baseline = s.full + s.full_p;
  double worst = 0;
  for (int step = 0; step < 10000; ++step) {
    const StepResult res = s.proceed(0.0001);
    worst = std::max(worst, std::abs(res[3] - baseline) / std::abs(baseline));
  }
  EXPECT_LT(worst, 1e-9);
}

TEST(Step, ChangedParametersRebaseTheEnergy) {
  struct Case { const char* what; void (*change)(ParticleSystem&); };
  const Case cases[] = {
      {"charge", [](ParticleSystem& s) { s.charge = 2; }},
      {"charge_mass", [](ParticleSystem& s) { s.charge_mass = 3; }},
      {"m", [](ParticleSystem& s) { s.m = 0.5; }},
  };
  for (const auto& c : cases) {
    ParticleSystem s(100, 1, 400, 300, 500, 5, 15, 1, 1, 1, 1, 9);
    for (int i = 0; i < 20; ++i) s.proceed(0.0001);
    const double old_total = s.full + s.full_p;
    c.change(s);
    const double dipoles = s.get_full_potential() + s.get_full_kinetic();
    const double gas = s.get_full_particles_energy();
    s.proceed(0.0001);
    EXPECT_EQ(s.full, dipoles) << c.what;
    EXPECT_EQ(s.full_p, gas) << c.what;
    EXPECT_NE(s.full + s.full_p, old_total) << c.what;
    for (int i = 0; i < 20; ++i) {
      EXPECT_NEAR(s.proceed(0.0001)[3], dipoles + gas, 1e-9 * std::abs(dipoles + gas)) << c.what;
    }
  }
}

TEST(Step, SameSeedSameRun) {
  ParticleSystem a(200, 1, 300, 300, 5000, 5, 15, 1, 1, 1, 1, 77);
  ParticleSystem b(200, 1, 300, 300, 5000, 5, 15, 1, 1, 1, 1, 77);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(a.proceed(0.0001), b.proceed(0.0001));
  EXPECT_EQ(a.entities, b.entities);
}
