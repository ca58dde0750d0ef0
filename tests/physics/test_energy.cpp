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

TEST(Potential, OfThePair) {
  struct Case {
    const char* what;
    Vec2 b;
    double charge, expected;
  };
  const double d5 = std::pow(115.0, 5);
  const Case cases[] = {
      {"in line, head to tail", {100, 0}, 1, 9e10 * (900.0 * 10000 - 3 * 3000.0 * 3000) / d5},
      {"side by side", {0, 100}, 1, 9e10 * 900.0 * 10000 / d5},
      {"coincident centres", {0, 0}, 1, 0},
      {"no charge", {100, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(pair_at({0, 0}, c.b, c.charge).get_full_potential(), c.expected, 1e-6) << c.what;
  }
  EXPECT_NEAR(pair_at({0, 0}, {100, 0}).get_full_potential(), -80542631.118, 1e-3);
  EXPECT_NEAR(pair_at({0, 0}, {0, 100}).get_full_potential(), 40271315.559, 1e-3);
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
