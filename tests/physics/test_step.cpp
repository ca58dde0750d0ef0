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

// The state set by hand becomes the energy the step holds.
void hold(ParticleSystem& s) {
  s.full = s.get_full_potential() + s.get_full_kinetic();
  s.full_p = s.get_full_particles_energy();
}

Vec2 velocity(const ParticleSystem& s, int i) { return Vec2(s.entities(i, VX), s.entities(i, VY)); }

// Equal but for the rescaling's last bits.
void expect_close(const Vec2& got, const Vec2& want, const char* what) {
  EXPECT_NEAR(got.x(), want.x(), 1e-12 * (1 + want.norm())) << what;
  EXPECT_NEAR(got.y(), want.y(), 1e-12 * (1 + want.norm())) << what;
}

}  // namespace

TEST(GasWalls, ReflectCentresStrictly) {
  // The travel beyond a wall comes back into the box (a step of 0.1).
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
    s.dipoles = {Dipole({30, 80}), Dipole({70, 20})};
    set_row(s, 0, c.x, c.y, c.vx, c.vy);
    hold(s);
    s.proceed(0.1);
    EXPECT_EQ(s.entities(0, X), c.ex) << c.what;
    EXPECT_EQ(s.entities(0, Y), c.ey) << c.what;
    EXPECT_DOUBLE_EQ(s.entities(0, VX), c.evx) << c.what;
    EXPECT_DOUBLE_EQ(s.entities(0, VY), c.evy) << c.what;
  }
}

// A body with an end beyond a wall comes back by the overshoot; an end on or
// beyond a wall moving outwards bounces: its normal velocity is reversed
// and the body's kinetic energy and its momentum along the wall are kept.
TEST(DipoleWalls, BodiesComeBackAndBounceElastically) {
  struct Case {
    const char* what;
    Dipole a, b;
    bool stuck;
    int end;  // the end beyond the wall
    int axis;
    double shift;
  };
  const double overshoot = 495 + 15 * std::sin(PI / 4) - 500;
  const Case cases[] = {
      {"positive end at x = −3, head-on", Dipole({12, 50}, 15, PI, {-5, 1}), Dipole({400, 250}), false, 0, 0, 3},
      {"stuck pair: the partner comes along", Dipole({12, 50}, 15, PI, {-5, 1}, 0.5),
       Dipole({40, 50}, 15, 0, {-5, 1}, 0.5), true, 0, 0, 3},
      {"π/4, spinning into the top", Dipole({100, 495}, 15, PI / 4, {0, 3}, 2), Dipole({400, 250}), false, 0, 1,
       -overshoot},
      {"spinning against its drift", Dipole({100, 495}, 15, PI / 4, {4, 30}, -1), Dipole({400, 250}), false, 0, 1,
       -overshoot},
  };
  for (const auto& c : cases) {
    auto s = quiet(0);
    s.dipoles = {c.a, c.b};
    if (c.stuck) s.dipoles[0].state = s.dipoles[1].state = DipoleState::STUCK;
    const double kinetic = s.get_full_kinetic();
    const Vec2 start = s.dipoles[0].pos, partner = s.dipoles[1].pos;
    const double along = s.dipoles[0].c_vel[1 - c.axis];
    s.reflect_dipoles();
    EXPECT_NEAR(s.dipoles[0].pos[c.axis] - start[c.axis], c.shift, 1e-12) << c.what;
    EXPECT_NEAR(s.dipoles[1].pos[c.axis] - partner[c.axis], c.stuck ? c.shift : 0, 1e-12) << c.what;
    const ChargeEnd end = s.charge_end(c.end);
    const double inward = c.shift > 0 ? end.v[c.axis] : -end.v[c.axis];
    EXPECT_GT(inward, 0) << c.what << ": moves inwards";
    EXPECT_NEAR(s.get_full_kinetic(), kinetic, 1e-12 * kinetic) << c.what;
    EXPECT_EQ(s.dipoles[0].c_vel[1 - c.axis], along) << c.what << ": no impulse along the wall";
    for (const Dipole& d : s.dipoles) {
      const auto [plus, minus] = d.get_positions();
      for (const Vec2& e : {plus, minus}) {
        EXPECT_TRUE(e.x() >= 0 && e.x() <= 1500 && e.y() >= 0 && e.y() <= 500) << c.what;
      }
    }
    if (c.stuck) {
      EXPECT_EQ(s.dipoles[0].c_vel, s.dipoles[1].c_vel) << c.what << ": still one body";
      EXPECT_EQ(s.dipoles[0].w, s.dipoles[1].w) << c.what;
    }
  }
  // The head-on case by hand: lever parallel to the wall's normal, so the
  // dipole (mass 2) takes j = 2·5·2 = 20: c_vel.x from −5 to 5, no turn.
  auto s = quiet(0);
  s.dipoles[0] = Dipole({12, 50}, 15, PI, {-5, 1});
  s.reflect_dipoles();
  EXPECT_EQ(s.dipoles[0].pos, Vec2(15, 50));
  EXPECT_EQ(s.dipoles[0].c_vel, Vec2(5, 1));
  EXPECT_EQ(s.dipoles[0].w, 0);
}

// One contact of a resting dipole (r 15, d_radius 5, masses 1: M = 2,
// I = 20 + 450 = 470) with a particle moving at 5 towards its positive end
// Q = (115, 100), met at once (the particle starts within the contact
// distance 6, approaching).
TEST(ChargeGas, HeadOnAlongTheAxis) {
  auto s = quiet(1);
  s.dipoles[0] = Dipole({100, 100});
  set_row(s, 0, 117, 100, -5, 0);
  hold(s);
  s.proceed(DEMO_DT);
  // Lever arm parallel to n: j = 10 / (1 + 1/2) = 20/3.
  expect_close(velocity(s, 0), {5.0 / 3, 0}, "particle");
  expect_close(s.dipoles[0].c_vel, {-10.0 / 3, 0}, "dipole");
  EXPECT_EQ(s.dipoles[0].w, 0);
  EXPECT_EQ(s.dipoles[1].c_vel, Vec2::Zero());
}

TEST(ChargeGas, OffTheAxisTurnsTheDipole) {
  auto s = quiet(1);
  s.dipoles[0] = Dipole({100, 100});
  set_row(s, 0, 115, 102, 0, -5);
  hold(s);
  s.proceed(DEMO_DT);
  // a × n = 15: j = 10 / (1 + 1/2 + 225/470) = 470/93.
  expect_close(velocity(s, 0), {0, 5.0 / 93}, "particle");
  expect_close(s.dipoles[0].c_vel, {0, -470.0 / 93 / 2}, "dipole");
  EXPECT_NEAR(s.dipoles[0].w, -5.0 / 31, 1e-12);
}

TEST(ChargeGas, SeparatingContactChangesNothing) {
  struct Case {
    const char* what;
    Vec2 particle_v;
    Dipole d;
  };
  const Case cases[] = {
      {"particle leaving", {0, 5}, Dipole({100, 100})},
      {"particle grazing", {3, 0}, Dipole({100, 100})},
      {"dipole pulling away", {0, 0}, Dipole({100, 100}, 15, 0, {0, -1})},
      {"end turning away", {0, 0}, Dipole({100, 100}, 15, 0, {0, 0}, -0.1)},
  };
  for (const auto& c : cases) {
    auto s = quiet(1);
    s.dipoles[0] = c.d;
    set_row(s, 0, 115.01, 102, c.particle_v.x(), c.particle_v.y());
    hold(s);
    s.proceed(DEMO_DT);
    EXPECT_EQ(velocity(s, 0), c.particle_v) << c.what;
    EXPECT_EQ(s.dipoles[0].c_vel, c.d.c_vel) << c.what;
    EXPECT_EQ(s.dipoles[0].w, c.d.w) << c.what;
    EXPECT_EQ(s.last_step().events, 0) << c.what;
  }
}

// Kinetic energy, momentum and angular momentum (about any fixed point) of
// particle plus dipole are the same before and after a step with one
// contact, whatever the masses, the spin and the lever arm.
TEST(ChargeGas, OneContactConservesEnergyAndBothMomenta) {
  // The particle sits `offset` from end `e` and approaches it.
  struct Case {
    double m, charge_mass;
    Dipole d;
    int e;
    Vec2 offset, v;
  };
  const Dipole turning({140, 130}, 15, 0.7, {2, -1}, 0.8);
  const Dipole heavy({140, 130}, 15, -2.1, {-3, 5}, -1.5);
  const Dipole spinning({110, 110}, 15, 1.2, {0, 0}, 3);
  const Case cases[] = {
      {1, 1, Dipole({100, 100}), 0, {0, 2}, {0, -5}}, {1, 1, Dipole({85, 100}), 0, {2, 0}, {-5, 0}},
      {3, 0.5, turning, 0, {3.2, -2.4}, {-20, 10}},   {3, 0.5, turning, 1, {3.2, -2.4}, {-20, 10}},
      {0.2, 4, heavy, 0, {3.2, -2.4}, {-40, 30}},     {0.2, 4, heavy, 1, {3.2, -2.4}, {-40, 30}},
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
    hold(s);

    const auto totals = [&](const Vec2& origin) {
      const Dipole& d = s.dipoles[0];
      const Vec2 p(s.entities(0, X), s.entities(0, Y)), v = velocity(s, 0);
      const double energy = 0.5 * s.m * v.squaredNorm() + get_kinetic(d, s.charge_mass, 5, 15);
      const Vec2 momentum = s.m * v + 2 * s.charge_mass * d.c_vel;
      const double angular =
          s.m * cross(p - origin, v) + 2 * s.charge_mass * cross(d.pos - origin, d.c_vel) + s.moment_of_inertia() * d.w;
      return std::tuple{energy, momentum, angular};
    };
    std::vector<std::tuple<double, Vec2, double>> before;
    for (const auto& o : origins) before.push_back(totals(o));
    s.proceed(DEMO_DT);
    EXPECT_NE(velocity(s, 0), c.v) << "case " << ci << " collides";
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
  // The end at Q = (115, 100) of a resting dipole; each particle starts above
  // it. Contact distance radius + d_radius = 6.
  struct Case {
    const char* what;
    double y, vy;
    bool met;
  };
  const Case cases[] = {
      {"comes to the contact within the step", 106.0002, -5, true},
      {"stops short of the contact distance", 106.5, -5, false},
      {"flies past the end in one step", 120, -400000, true},  // 40 a step, 12 across
      {"coincident and at rest", 100, 0, false},
  };
  for (const auto& c : cases) {
    auto s = quiet(1);
    s.dipoles[0] = Dipole({100, 100});
    set_row(s, 0, 115, c.y, 0, c.vy);
    hold(s);
    s.proceed(DEMO_DT);
    EXPECT_EQ(s.entities(0, VY) != c.vy, c.met) << c.what;
    EXPECT_EQ(s.dipoles[0].c_vel != Vec2::Zero(), c.met) << c.what;
    if (c.met) {
      EXPECT_GT(s.entities(0, VY), 0) << c.what << ": bounced back up";
      EXPECT_GE(s.entities(0, Y), 106 - 1e-9) << c.what << ": stays on the near side";
    }
  }
}

TEST(GasGas, MetAtTheTimeAndPlaceOfContact) {
  // Two particles (radius 1) on the x axis, starting at xa and xb, in a step
  // of 1e-4.
  struct Case {
    const char* what;
    double xa, xb;
    Vec2 va, vb, ea, eb;
    double end_a, end_b;
  };
  const Case cases[] = {
      {"overlapping and approaching", 10, 11, {1, 0}, {-1, 0}, {-1, 0}, {1, 0}, NAN, NAN},
      {"overlapping and moving apart: left alone", 10, 11, {-1, 0}, {1, 0}, {-1, 0}, {1, 0}, 10 - 1e-4, 11 + 1e-4},
      {"same point, same velocity: left alone", 10, 10, {1, 0}, {1, 0}, {1, 0}, {1, 0}, 10.0001, 10.0001},
      // 2.5 apart: touches at 2.5e-5 (at 9.25 and 11.25), and flies back
      // for the 7.5e-5 left.
      {"meeting within the step", 9, 11.5, {10000, 0}, {-10000, 0}, {-10000, 0}, {10000, 0}, 8.5, 12},
      // Would have swapped places; touches at once instead.
      {"passing through each other", 10, 12, {20000, 0}, {-20000, 0}, {-20000, 0}, {20000, 0}, 8, 14},
  };
  for (const auto& c : cases) {
    auto s = quiet(2, 100, 100);
    s.dipoles = {Dipole({30, 80}), Dipole({70, 50})};
    set_row(s, 0, c.xa, 10, c.va.x(), c.va.y());
    set_row(s, 1, c.xb, 10, c.vb.x(), c.vb.y());
    hold(s);
    s.proceed(DEMO_DT);
    expect_close(velocity(s, 0), c.ea, c.what);
    expect_close(velocity(s, 1), c.eb, c.what);
    if (!std::isnan(c.end_a)) {
      EXPECT_NEAR(s.entities(0, X), c.end_a, 1e-9) << c.what;
      EXPECT_NEAR(s.entities(1, X), c.end_b, 1e-9) << c.what;
    }
  }
  // A glancing contact swaps only the normal parts: here the normal is y.
  auto s = quiet(2, 100, 100);
  s.dipoles = {Dipole({30, 80}), Dipole({70, 50})};
  set_row(s, 0, 10, 10, 3, 1);
  set_row(s, 1, 10, 11, 0, -1);
  hold(s);
  s.proceed(DEMO_DT);
  expect_close(velocity(s, 0), {3, -1}, "glancing");
  expect_close(velocity(s, 1), {0, 1}, "glancing");
}

TEST(GasGas, RowMeetsItsContactsOneAfterTheOther) {
  // Row 0 at speed 2 between two resting neighbours: it hands its velocity
  // to row 1 and is then at rest for row 2 (not −2, 2, 2: three times the
  // energy).
  auto s = quiet(3, 100, 100);
  s.dipoles = {Dipole({30, 80}), Dipole({70, 50})};
  set_row(s, 0, 10, 10, 2, 0);
  set_row(s, 1, 11, 10, 0, 0);
  set_row(s, 2, 9, 10, 0, 0);
  hold(s);
  s.proceed(DEMO_DT);
  EXPECT_NEAR(s.entities(0, VX), 0, 1e-12);
  EXPECT_NEAR(s.entities(1, VX), 2, 1e-12);
  EXPECT_EQ(s.entities(2, VX), 0);
}

// A crowd in the middle of a large box (no walls within the step's reach):
// the gas's own contacts keep its energy and momentum.
TEST(GasGas, CrowdedGasKeepsEnergyAndMomentum) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    ParticleSystem s(physics::Setup{.count = 800,
                                    .avg_vel = 100,
                                    .m = 1,
                                    .radius = 1,
                                    .max_width = 1000,
                                    .max_height = 1000,
                                    .d_radius = 5,
                                    .distance = 30,
                                    .charge = 0,
                                    .charge_mass = 1,
                                    .seed = seed});
    s.dipoles = {Dipole({100, 100}), Dipole({900, 900})};
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> pos(475, 525), vel(-100, 100);
    for (int i = 0; i < s.count; ++i) set_row(s, i, pos(rng), pos(rng), vel(rng), vel(rng));
    hold(s);
    const double energy = s.get_full_particles_energy();
    const Vec2 momentum(s.entities.col(VX).sum(), s.entities.col(VY).sum());
    const GasTable before = s.entities;
    s.proceed(DEMO_DT);
    EXPECT_GT(s.last_step().events, 100) << "many contacts";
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
