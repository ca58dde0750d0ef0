// The energies of a system.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/particle_system.hpp"

using namespace physics;

namespace {

// Two dipoles at rest with actangle 0, no gas, charge 1, r 15, masses 1.
ParticleSystem pair_at(const Vec2& a, const Vec2& b, double charge = 1) {
  ParticleSystem s(physics::Setup{.avg_vel = 500, .charge = charge, .seed = 1});
  s.dipoles[0] = Dipole(a, 15, 0);
  s.dipoles[1] = Dipole(b, 15, 0);
  return s;
}

}  // namespace

TEST(Kinetic, OfOneDipole) {
  struct Case {
    const char* what;
    Dipole d;
    std::optional<Vec2> center;
    double expected;
  };
  const Case cases[] = {
      {"at rest", Dipole({3, 4}), std::nullopt, 0},
      {"at rest, about a centre", Dipole({3, 4}), Vec2(50, 0), 0},
      {"spinning w 1: 20 + 450 halves to 235", Dipole({0, 0}, 15, 0, {0, 0}, 1), std::nullopt, 235},
      {"own centre given: r1 = r2 = r", Dipole({2, 3}, 15, 0, {0, 0}, 1), Vec2(2, 3), 235},
      {"translation: m·|v|²", Dipole({0, 0}, 15, 0, {3, 4}, 0), std::nullopt, 25},
      // About (15, 0): ends at 0 and 30 away: ½·(20 + 0 + 900)·1 = 460.
      {"about the positive end", Dipole({0, 0}, 15, 0, {0, 0}, 1), Vec2(15, 0), 460},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(get_kinetic(c.d, 1, 5, 15, c.center), c.expected) << c.what;
}

namespace {

// Two charges of product qq at distance s: K·qq·(1/(s + r) − r/(2·(s + r)²)).
double charge_pair(double qq, double s) { return 9e10 * qq * (1 / (s + 15) - 15 / (2 * (s + 15) * (s + 15))); }

}  // namespace

TEST(Potential, OfThePair) {
  struct Case {
    const char* what;
    Vec2 b;
    double charge, expected;
  };
  const Case cases[] = {
      // Ends at ±15 and 100 ± 15: like pairs 100 apart, opposite 70 and 130.
      {"in line, head to tail", {100, 0}, 1, 2 * charge_pair(1, 100) - charge_pair(1, 70) - charge_pair(1, 130)},
      {"side by side", {0, 100}, 1, 2 * charge_pair(1, 100) - 2 * charge_pair(1, std::hypot(30.0, 100.0))},
      {"coincident centres: two pairs meet", {0, 0}, 2, 4 * (2 * charge_pair(1, 0) - 2 * charge_pair(1, 30))},
      {"no charge", {100, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(pair_at({0, 0}, c.b, c.charge).get_full_potential(), c.expected, 1e-9 * std::abs(c.expected)) << c.what;
  }
  EXPECT_NEAR(pair_at({0, 0}, {1e7, 3e6}).get_full_potential(), 0, 1e-3) << "vanishes far apart";
}

// The forces and torques the step integrates are minus the gradient of the
// potential energy: central differences of get_full_potential() in each
// dipole's position and angle against derivatives(), from far apart to
// charges touching.
TEST(Potential, IsThePotentialOfTheForces) {
  struct Case {
    Dipole a, b;
  };
  const Case cases[] = {
      {Dipole({0, 0}, 15, 0.3), Dipole({800, 40}, 15, 2.1)},
      {Dipole({0, 0}, 15, 0), Dipole({75, 0}, 15, 0)},         // opposite ends 45 apart
      {Dipole({0, 0}, 15, 0.2), Dipole({31, 4}, 15, -0.1)},    // about touching
      {Dipole({10, 5}, 15, 1.0), Dipole({12, -3}, 15, -2.5)},  // crossed
  };
  for (std::size_t ci = 0; ci < std::size(cases); ++ci) {
    auto s = pair_at({0, 0}, {0, 0}, 2);
    s.dipoles = {cases[ci].a, cases[ci].b};
    const auto rates = s.derivatives(s.dipoles[0], s.dipoles[1], 1);  // c_vel: F/(2·charge_mass), w: τ/I
    const double mass = 2 * s.charge_mass, inertia = s.moment_of_inertia();
    for (int k = 0; k < 2; ++k) {
      const Vec2 force = rates[k].c_vel * mass;
      const double torque = rates[k].w * inertia;
      const double scale = force.norm() + std::abs(torque) / 15;
      const auto slope = [&](auto&& shift, double h) {
        auto plus = s, minus = s;
        shift(plus.dipoles[k], h);
        shift(minus.dipoles[k], -h);
        return (plus.get_full_potential() - minus.get_full_potential()) / (2 * h);
      };
      const double h = 1e-4;
      EXPECT_NEAR(-slope([](Dipole& d, double e) { d.pos.x() += e; }, h), force.x(), 1e-6 * scale) << ci << "/" << k;
      EXPECT_NEAR(-slope([](Dipole& d, double e) { d.pos.y() += e; }, h), force.y(), 1e-6 * scale) << ci << "/" << k;
      EXPECT_NEAR(-slope([](Dipole& d, double e) { d.actangle += e; }, h / 15), torque, 1e-6 * scale * 15)
          << ci << "/" << k;
    }
  }
}

TEST(Energy, StuckPairSpinsAboutItsMidpoint) {
  auto s = pair_at({0, 0}, {40, 0});
  s.dipoles[0].w = s.dipoles[1].w = 1;
  const double apart = s.get_full_kinetic();
  EXPECT_DOUBLE_EQ(apart, 2 * 235);
  s.dipoles[0].state = s.dipoles[1].state = DipoleState::STUCK;
  // About (20, 0): dipole 1's ends are 5 and 35 away, dipole 2's 5 and 35.
  EXPECT_DOUBLE_EQ(s.get_full_kinetic(), 2 * 0.5 * (20 + 25 + 1225));
}

TEST(Energy, TotalAddsGasOnlyWhenThereIsGas) {
  auto empty = pair_at({0, 0}, {100, 0});
  empty.dipoles[0].c_vel = {1, 0};
  EXPECT_EQ(empty.get_full_particles_energy(), 0);
  EXPECT_EQ(empty.get_full_energy(), empty.get_full_kinetic() + empty.get_full_potential());

  ParticleSystem gas(
      physics::Setup{.count = 2, .avg_vel = 3, .m = 2, .max_width = 100, .max_height = 100, .charge = 0, .seed = 1});
  gas.entities.col(VX) << 1, 2;
  gas.entities.col(VY) << 0, -2;
  EXPECT_EQ(gas.get_full_particles_energy(), 2 * (1 + 4 + 4) / 2.0);
}

// charge_mass 2 tells ½·(2·charge_mass)·v² from the other readings of "mass".
TEST(EnergyParts, SplitEachDipolesKineticEnergy) {
  ParticleSystem s(physics::Setup{.avg_vel = 500, .charge_mass = 2, .seed = 1});
  s.dipoles[0] = Dipole({100, 100}, 15, 0, {3, 4}, 1);
  s.dipoles[1] = Dipole({140, 100}, 15, 0, {1, 0}, 0);
  auto parts = s.energy_parts();
  EXPECT_FALSE(parts.stuck);
  EXPECT_EQ(parts.translation, (std::array<double, 2>{50, 2}));
  EXPECT_EQ(parts.rotation, (std::array<double, 2>{470, 0}));  // 2·½·(20 + 450)·1²

  // Stuck: about the midpoint (120, 100), dipole 1's ends are 5 and 35 away,
  // dipole 2's 5 and 35; the translation does not change.
  s.dipoles[0].state = s.dipoles[1].state = DipoleState::STUCK;
  s.dipoles[1].w = 1;
  parts = s.energy_parts();
  EXPECT_TRUE(parts.stuck);
  EXPECT_EQ(parts.translation, (std::array<double, 2>{50, 2}));
  EXPECT_EQ(parts.rotation, (std::array<double, 2>{20 + 25 + 1225, 20 + 25 + 1225}));
}

TEST(EnergyParts, GasTemperatureIsTheMeanEnergyPerParticle) {
  // Two particles of mass 2 at speed 3: 9 each.
  ParticleSystem gas(
      physics::Setup{.count = 2, .avg_vel = 3, .m = 2, .max_width = 100, .max_height = 100, .charge = 0, .seed = 1});
  EXPECT_DOUBLE_EQ(gas.energy_parts().kT, 9);
  gas.set_average_speed(6);
  EXPECT_DOUBLE_EQ(gas.energy_parts().kT, 36);

  const ParticleSystem none(physics::Setup{.avg_vel = 3, .max_width = 100, .max_height = 100, .seed = 1});
  EXPECT_TRUE(std::isnan(none.energy_parts().kT));

  ParticleSystem still(physics::Setup{.count = 10, .avg_vel = 0, .max_width = 100, .max_height = 100, .seed = 1});
  EXPECT_EQ(still.energy_parts().kT, 0) << "a gas at rest has kT 0, not none";
  still.proceed(0.0001);
  EXPECT_EQ(still.energy_parts().kT, 0);
}

// Over steps that make the pair stick (closest ends 5 apart, opposite), the
// parts add up to the step's kinetic energies bit for bit and the gas part
// is the one a fresh pass over the gas table gives.
TEST(EnergyParts, AgreeWithEveryStepResult) {
  ParticleSystem s(physics::Setup{
      .count = 40, .avg_vel = 500, .m = 1.5, .max_width = 300, .max_height = 300, .charge_mass = 2, .seed = 5});
  s.dipoles[0] = Dipole({100, 150}, 15, 0);
  s.dipoles[1] = Dipole({135, 150}, 15, 0);
  s.full = s.get_full_potential();
  int stuck_steps = 0;
  for (int step = 1; step <= 30; ++step) {
    const StepResult res = s.proceed(0.0001);
    const EnergyParts parts = s.energy_parts();
    // The step's record holds the same energies and parts, to the bit.
    const StepRecord& rec = s.last_step();
    EXPECT_EQ(rec.energies(), res) << "step " << step;
    EXPECT_EQ(part_values(rec.parts), part_values(parts)) << "step " << step;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(parts.translation[k] + parts.rotation[k], res[k]) << "step " << step << ", dipole " << k + 1;
      EXPECT_EQ(parts.translation[k], 2 * s.dipoles[k].c_vel.squaredNorm()) << "step " << step;
    }
    EXPECT_EQ(parts.kT, s.get_full_particles_energy() / 40) << "step " << step;
    EXPECT_EQ(parts.stuck, s.dipoles[0].state == DipoleState::STUCK) << "step " << step;
    stuck_steps += parts.stuck;
  }
  EXPECT_GT(stuck_steps, 0) << "the pair never stuck: the stuck split went untested";
}
