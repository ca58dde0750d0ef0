// The step: walls, collisions, the rescaling and the energy it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "physics/particle_system.hpp"

using namespace physics;
constexpr double PI = std::numbers::pi;

namespace {

// A quiet system: no charge, masses 1, dipoles parked far from everything.
ParticleSystem quiet(int count, double width = 1500, double height = 500) {
  ParticleSystem s(
      physics::Setup{.count = count, .avg_vel = 500, .max_width = width, .max_height = height, .charge = 0, .seed = 3});
  s.dipoles = {Dipole({300, 250}), Dipole({1200, 250})};
  return s;
}

void set_row(ParticleSystem& s, int i, double x, double y, double vx, double vy) { s.entities.row(i) << x, y, vx, vy; }

}  // namespace

TEST(GasWalls, ReflectCentresStrictly) {
  // The travel beyond a wall comes back into the box.
  struct Case {
    const char* what;
    double x, y, vx, vy;
    double ex, ey, evx, evy;
  };
  const Case cases[] = {
      {"drift ends at x = −0.5", 0.5, 50, -10, 0, 0.5, 50, 10, 0},
      {"drift ends exactly at x = 0", 1, 50, -10, 0, 0, 50, -10, 0},
      {"beyond the right wall", 99.5, 50, 10, 0, 99.5, 50, -10, 0},
      {"into a corner", 0.5, 99.5, -10, 10, 0.5, 99.5, 10, -10},
      {"free flight", 50, 50, 10, -20, 51, 48, 10, -20},
      {"farther beyond than the box is wide: at the far wall", 50, 50, -2000, 0, 100, 50, 2000, 0},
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
  struct Case {
    const char* what;
    Dipole d;
    Vec2 pos;
    Vec2 c_vel;
    double w;
  };
  const double overshoot = 495 + 15 * std::sin(PI / 4) - 500;
  const Case cases[] = {
      {"π/4, positive end above the top",
       Dipole({100, 495}, 15, PI / 4, {0, 3}, 2),
       {100, 495 - overshoot},
       {0, -3},
       -2},
      {"flat, 2 above the top, w > 0: flipped twice", Dipole({100, 502}, 15, 0, {1, 3}, 3), {100, 498}, {1, -3}, 3},
      {"flat, 2 above the top, w < 0: flipped once", Dipole({100, 502}, 15, 0, {1, 3}, -3), {100, 498}, {1, -3}, 3},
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

// One contact of a resting dipole (r 15, d_radius 5, masses 1: M = 2,
// I = 20 + 450 = 470) with a particle moving at 5 towards its positive end.
TEST(ChargeGas, HeadOnAlongTheAxis) {
  auto s = quiet(1);
  s.dipoles[0] = Dipole({-15, 0});  // positive end Q = (0, 0)
  set_row(s, 0, 2, 0, -5, 0);
  s.collide_charges_with_gas();
  // Lever arm parallel to n: j = 10 / (1 + 1/2) = 20/3.
  EXPECT_DOUBLE_EQ(s.entities(0, VX), 5.0 / 3);
  EXPECT_EQ(s.entities(0, VY), 0);
  EXPECT_DOUBLE_EQ(s.dv[0].x(), -10.0 / 3);
  EXPECT_EQ(s.dv[0].y(), 0);
  EXPECT_EQ(s.dw[0], 0);
  EXPECT_EQ(s.dv[1], Vec2::Zero());
}

TEST(ChargeGas, OffTheAxisTurnsTheDipole) {
  auto s = quiet(1);
  s.dipoles[0] = Dipole({0, 0});  // positive end Q = (15, 0)
  set_row(s, 0, 15, 2, 0, -5);
  s.collide_charges_with_gas();
  // a × n = 15: j = 10 / (1 + 1/2 + 225/470) = 470/93.
  EXPECT_EQ(s.entities(0, VX), 0);
  EXPECT_NEAR(s.entities(0, VY), 5.0 / 93, 1e-15);  // −5 + 470/93: cancellation
  EXPECT_EQ(s.dv[0].x(), 0);
  EXPECT_DOUBLE_EQ(s.dv[0].y(), -235.0 / 93);
  EXPECT_DOUBLE_EQ(s.dw[0], -5.0 / 31);
}

TEST(ChargeGas, SeparatingContactChangesNothing) {
  struct Case {
    const char* what;
    Vec2 particle_v;
    Dipole d;
  };
  const Case cases[] = {
      {"particle leaving", {0, 5}, Dipole({0, 0})},
      {"particle grazing", {3, 0}, Dipole({0, 0})},
      {"dipole pulling away", {0, 0}, Dipole({0, 0}, 15, 0, {0, -1})},
      {"end turning away", {0, 0}, Dipole({0, 0}, 15, 0, {0, 0}, -0.1)},
  };
  for (const auto& c : cases) {
    auto s = quiet(1);
    s.dipoles[0] = c.d;
    set_row(s, 0, 15.01, 2, c.particle_v.x(), c.particle_v.y());  // its path ends past Q's side
    s.collide_charges_with_gas();
    EXPECT_EQ(s.entities(0, VX), c.particle_v.x()) << c.what;
    EXPECT_EQ(s.entities(0, VY), c.particle_v.y()) << c.what;
    EXPECT_EQ(s.dv[0], Vec2::Zero()) << c.what;
    EXPECT_EQ(s.dw[0], 0) << c.what;
  }
}

// Kinetic energy, momentum and angular momentum (about any fixed point) of
// particle plus dipole are the same before and after one contact, whatever
// the masses, the spin and the lever arm.
TEST(ChargeGas, OneContactConservesEnergyAndBothMomenta) {
  // The particle sits `offset` from end `e` and approaches it.
  struct Case {
    double m, charge_mass;
    Dipole d;
    int e;
    Vec2 offset, v;
  };
  const Dipole turning({40, 30}, 15, 0.7, {2, -1}, 0.8);
  const Dipole heavy({40, 30}, 15, -2.1, {-3, 5}, -1.5);
  const Dipole spinning({10, 10}, 15, 1.2, {0, 0}, 3);
  const Case cases[] = {
      {1, 1, Dipole({0, 0}), 0, {0, 2}, {0, -5}},   {1, 1, Dipole({-15, 0}), 0, {2, 0}, {-5, 0}},
      {3, 0.5, turning, 0, {3.2, -2.4}, {-20, 10}}, {3, 0.5, turning, 1, {3.2, -2.4}, {-20, 10}},
      {0.2, 4, heavy, 0, {3.2, -2.4}, {-40, 30}},   {0.2, 4, heavy, 1, {3.2, -2.4}, {-40, 30}},
      {1, 1, spinning, 0, {-3.2, 2.4}, {0, 0}},  // the spin alone drives the end into it
      {1, 1, spinning, 1, {3.2, -2.4}, {0, 0}},
  };
  const Vec2 origins[] = {{0, 0}, {100, -40}, {-7, 300}};
  for (std::size_t ci = 0; ci < std::size(cases); ++ci) {
    const auto& c = cases[ci];
    ParticleSystem s(
        physics::Setup{.count = 1, .avg_vel = 500, .m = c.m, .charge = 0, .charge_mass = c.charge_mass, .seed = 3});
    s.dipoles = {c.d, Dipole({1200, 250})};
    const auto [plus, minus] = c.d.get_positions();
    const Vec2 at = (c.e == 0 ? plus : minus) + c.offset;
    set_row(s, 0, at.x(), at.y(), c.v.x(), c.v.y());

    const auto totals = [&](const Vec2& origin) {
      const Dipole& d = s.dipoles[0];
      const Vec2 p(s.entities(0, X), s.entities(0, Y)), v(s.entities(0, VX), s.entities(0, VY));
      const double energy = 0.5 * s.m * v.squaredNorm() + get_kinetic(d, s.charge_mass, 5, 15);
      const Vec2 momentum = s.m * v + 2 * s.charge_mass * d.c_vel;
      const double angular =
          s.m * cross(p - origin, v) + 2 * s.charge_mass * cross(d.pos - origin, d.c_vel) + s.moment_of_inertia() * d.w;
      return std::tuple{energy, momentum, angular};
    };
    std::vector<std::tuple<double, Vec2, double>> before;
    for (const auto& o : origins) before.push_back(totals(o));
    s.collide_charges_with_gas();
    s.add_collision_velocities();
    EXPECT_NE(Vec2(s.entities(0, VX), s.entities(0, VY)), c.v) << "case " << ci << " collides";
    for (std::size_t oi = 0; oi < std::size(origins); ++oi) {
      const auto [e0, p0, l0] = before[oi];
      const auto [e1, p1, l1] = totals(origins[oi]);
      EXPECT_NEAR(e1, e0, 1e-12 * (1 + e0)) << "energy, case " << ci;
      EXPECT_NEAR((p1 - p0).norm(), 0, 1e-12 * (1 + p0.norm())) << "momentum, case " << ci;
      EXPECT_NEAR(l1, l0, 1e-11 * (1 + std::abs(l0))) << "angular momentum, case " << ci << " origin " << oi;
    }
  }
}

TEST(ChargeGas, ContactsAlongThePathsWithinTheStep) {
  // The table holds where each particle's path ends; the end at Q = (15, 0)
  // of a resting dipole. Contact distance radius + d_radius = 6.
  struct Case {
    const char* what;
    double y, vy;
    bool met;
  };
  const Case cases[] = {
      {"ends on Q, having come through the contact", 0, -5, true},
      {"stops short of the contact distance", 6.5, -5, false},
      {"flies past the end in one step", -20, -400000, true},  // 40 a step, 12 across
      {"coincident and at rest", 0, 0, false},
  };
  for (const auto& c : cases) {
    auto s = quiet(1);
    s.dipoles[0] = Dipole({0, 0});
    set_row(s, 0, 15, c.y, 0, c.vy);
    s.collide_charges_with_gas();
    EXPECT_EQ(s.entities(0, VY) != c.vy, c.met) << c.what;
    EXPECT_EQ(s.dv[0] != Vec2::Zero(), c.met) << c.what;
    if (c.met) {
      EXPECT_GT(s.entities(0, VY), 0) << c.what << ": bounced back up";
    }
    if (c.y < -1) {
      EXPECT_GE(s.entities(0, Y), 6 - 1e-9) << c.what << ": stays on the near side";
    }
  }
}

TEST(GasGas, MetAtTheTimeAndPlaceOfContact) {
  // Two particles (radius 1) on the x axis; the table holds where the step
  // of 1e-4 would have taken them without the contact.
  struct Case {
    const char* what;
    double xb;
    Vec2 va, vb, ea, eb;
    double end_a, end_b;
  };
  const Case cases[] = {
      {"overlapping and approaching", 11, {1, 0}, {-1, 0}, {-1, 0}, {1, 0}, NAN, NAN},
      {"overlapping and moving apart: left alone", 11, {-1, 0}, {1, 0}, {-1, 0}, {1, 0}, 10, 11},
      {"same point, same velocity: left alone", 10, {1, 0}, {1, 0}, {1, 0}, {1, 0}, 10, 10},
      // Starts 2.5 apart at 9 and 11.5, touches at 2.5e-5 (at 9.25 and
      // 11.25), and flies back for the 7.5e-5 left.
      {"meeting within the step", 10.5, {10000, 0}, {-10000, 0}, {-10000, 0}, {10000, 0}, 8.5, 12},
      // Would have swapped places; touches at once instead.
      {"passing through each other", 10, {20000, 0}, {-20000, 0}, {-20000, 0}, {20000, 0}, 8, 14},
  };
  for (const auto& c : cases) {
    auto s = quiet(2, 100, 100);
    const double xa = c.what[0] == 'p' ? 12 : 10;
    set_row(s, 0, xa, 10, c.va.x(), c.va.y());
    set_row(s, 1, c.xb, 10, c.vb.x(), c.vb.y());
    s.collide_gas();
    EXPECT_EQ(Vec2(s.entities(0, VX), s.entities(0, VY)), c.ea) << c.what;
    EXPECT_EQ(Vec2(s.entities(1, VX), s.entities(1, VY)), c.eb) << c.what;
    if (!std::isnan(c.end_a)) {
      EXPECT_NEAR(s.entities(0, X), c.end_a, 1e-9) << c.what;
      EXPECT_NEAR(s.entities(1, X), c.end_b, 1e-9) << c.what;
    }
  }
  // A glancing contact swaps (nearly) only the normal parts: the normal is
  // taken where the two touch, a little off the y axis.
  auto s = quiet(2, 100, 100);
  set_row(s, 0, 10, 10, 3, 1);
  set_row(s, 1, 10, 11, 0, -1);
  s.collide_gas();
  EXPECT_NEAR((Vec2(s.entities(0, VX), s.entities(0, VY)) - Vec2(3, -1)).norm(), 0, 2e-3);
  EXPECT_NEAR((Vec2(s.entities(1, VX), s.entities(1, VY)) - Vec2(0, 1)).norm(), 0, 2e-3);
}

TEST(GasGas, RowMeetsItsContactsOneAfterTheOther) {
  // Row 0 at speed 2 between two resting neighbours: it hands its velocity
  // to row 1 and is then at rest for row 2 (not −2, 2, 2: three times the
  // energy).
  auto s = quiet(3, 100, 100);
  set_row(s, 0, 10, 10, 2, 0);
  set_row(s, 1, 11, 10, 0, 0);
  set_row(s, 2, 9, 10, 0, 0);
  s.collide_gas();
  EXPECT_EQ(s.entities(0, VX), 0);
  EXPECT_EQ(s.entities(1, VX), 2);
  EXPECT_EQ(s.entities(2, VX), 0);
}

TEST(GasGas, CrowdedGasKeepsEnergyAndMomentum) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    ParticleSystem s(
        physics::Setup{.count = 800, .avg_vel = 100, .max_width = 50, .max_height = 50, .charge = 0, .seed = seed});
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(0, 50), vel(-100, 100);
    for (int i = 0; i < s.count; ++i) set_row(s, i, pos(rng), pos(rng), vel(rng), vel(rng));
    const double energy = s.get_full_particles_energy();
    const Vec2 momentum(s.entities.col(VX).sum(), s.entities.col(VY).sum());
    const GasTable before = s.entities;
    s.collide_gas();
    EXPECT_NE(s.entities, before) << "many contacts";
    EXPECT_NEAR(s.get_full_particles_energy(), energy, 1e-12 * energy);
    EXPECT_NEAR(s.entities.col(VX).sum(), momentum.x(), 1e-9);
    EXPECT_NEAR(s.entities.col(VY).sum(), momentum.y(), 1e-9);
  }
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

// The rescaling stops early once a factor comes out exactly 1; it must end
// with the very bits of all RESCALE_PASSES passes, written out here plainly.
TEST(Rescaling, StoppingEarlyEndsWithTheBitsOfEveryPass) {
  struct Case {
    int count;
    double speed, charge;
  };
  const Case cases[] = {{2000, 50000, 1}, {300, 500, 1}, {300, 500, 0}, {0, 500, 1}};
  for (const auto& c : cases) {
    ParticleSystem s(physics::Setup{.count = c.count, .avg_vel = c.speed, .charge = c.charge, .seed = 11});
    int factors_of_one = 0;
    for (int step = 0; step < 40; ++step) {
      s.proceed(0.0001);
      s.full_p *= 1 + 1e-9 * (step % 5);  // a target the last step did not reach
      ParticleSystem plain = s;
      const double kin_est = plain.full + plain.full_p - plain.get_full_potential();
      double kinetic = plain.get_full_kinetic() + plain.get_full_particles_energy();
      for (int pass = 0; pass < RESCALE_PASSES; ++pass) {
        const double coef = std::sqrt(kin_est / kinetic);
        factors_of_one += coef == 1;
        for (Dipole& d : plain.dipoles) d.c_vel *= coef, d.w *= coef;
        plain.entities.rightCols<2>() *= coef;
        kinetic = plain.get_full_kinetic() + plain.get_full_particles_energy();
        if (std::abs(kin_est - kinetic) < EPS) break;
      }
      const double gas = s.rescale_energy();
      ASSERT_EQ(s.entities, plain.entities) << c.count << " gas, step " << step;
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(s.dipoles[k].c_vel, plain.dipoles[k].c_vel) << c.count << " gas, step " << step;
        ASSERT_EQ(s.dipoles[k].w, plain.dipoles[k].w) << c.count << " gas, step " << step;
      }
      ASSERT_EQ(gas, s.get_full_particles_energy()) << c.count << " gas, step " << step;
    }
    if (c.count > 0) {
      EXPECT_GT(factors_of_one, 0) << c.count << " gas: the early stop is exercised";
    }
  }
}

TEST(Step, ResultIsTheFourEnergies) {
  ParticleSystem s(physics::Setup{.count = 50, .avg_vel = 500, .max_width = 300, .max_height = 300, .seed = 5});
  const StepResult res = s.proceed(0.0001);
  EXPECT_EQ(res[0] + res[1], s.get_full_kinetic());
  EXPECT_EQ(res[2], s.get_full_potential());
  EXPECT_EQ(res[3], s.get_full_energy());
}

TEST(Step, UnchargedPairIsReleasedAndNeverSticks) {
  ParticleSystem s(physics::Setup{.avg_vel = 500, .max_width = 300, .max_height = 300, .charge = 0, .seed = 5});
  s.dipoles = {Dipole({100, 100}), Dipole({130, 100})};  // ends touching, opposite
  s.dipoles[0].state = s.dipoles[1].state = DipoleState::STUCK;
  s.proceed(0.0001);
  EXPECT_EQ(s.dipoles[0].state, DipoleState::NORMAL);
  EXPECT_EQ(s.dipoles[1].state, DipoleState::NORMAL);
}

// Over 10,000 steps of the demonstration's default system with 500 gas
// particles the total stays at its baseline.
TEST(Step, HoldsTheTotalEnergy) {
  ParticleSystem s(physics::Setup{.count = 500, .seed = 2024});
  const double baseline = s.full + s.full_p;
  double worst = 0;
  for (int step = 0; step < 10000; ++step) {
    const StepResult res = s.proceed(0.0001);
    worst = std::max(worst, std::abs(res[3] - baseline) / std::abs(baseline));
  }
  EXPECT_LT(worst, 1e-9);
}

TEST(Step, ChangedParametersRebaseTheEnergy) {
  struct Case {
    const char* what;
    void (*change)(ParticleSystem&);
  };
  const Case cases[] = {
      {"charge", [](ParticleSystem& s) { s.charge = 2; }},
      {"charge_mass", [](ParticleSystem& s) { s.charge_mass = 3; }},
      {"m", [](ParticleSystem& s) { s.m = 0.5; }},
  };
  for (const auto& c : cases) {
    ParticleSystem s(physics::Setup{.count = 100, .avg_vel = 500, .max_width = 400, .max_height = 300, .seed = 9});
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
  ParticleSystem a(physics::Setup{.count = 200, .avg_vel = 5000, .max_width = 300, .max_height = 300, .seed = 77});
  ParticleSystem b(physics::Setup{.count = 200, .avg_vel = 5000, .max_width = 300, .max_height = 300, .seed = 77});
  for (int i = 0; i < 200; ++i) EXPECT_EQ(a.proceed(0.0001), b.proceed(0.0001));
  EXPECT_EQ(a.entities, b.entities);
}
