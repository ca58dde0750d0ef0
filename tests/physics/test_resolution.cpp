// Steps resolved finely enough that no body outruns its own size: the
// faults of a fixed step at the sliders' extremes, as regression cases, and
// the plain step kept bit for bit where nothing is met.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "physics/particle_system.hpp"

using namespace physics;

namespace {

bool ends_inside(const ParticleSystem& s) {
  for (const Dipole& d : s.dipoles) {
    const auto [plus, minus] = d.get_positions();
    for (const Vec2& e : {plus, minus}) {
      if (!(e.x() >= 0 && e.x() <= s.max_width && e.y() >= 0 && e.y() <= s.max_height)) return false;
    }
  }
  return true;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

void set_row(ParticleSystem& s, int i, double x, double y, double vx, double vy) { s.entities.row(i) << x, y, vx, vy; }

void hold(ParticleSystem& s) {
  s.full = s.get_full_potential() + s.get_full_kinetic();
  s.full_p = s.get_full_particles_energy();
}

// What a step must never leave: two gas particles, or a particle and a
// charge, overlapping (by more than rounding) and still approaching. Every
// pair is looked at.
::testing::AssertionResult no_overlap_approaching(const ParticleSystem& s) {
  const auto row = [&](int i) {
    return std::pair{Vec2(s.entities(i, X), s.entities(i, Y)), Vec2(s.entities(i, VX), s.entities(i, VY))};
  };
  for (int i = 0; i < s.count; ++i) {
    const auto [p, v] = row(i);
    for (int j = i + 1; j < s.count; ++j) {
      const auto [q, u] = row(j);
      const Vec2 d = q - p;
      if (d.squaredNorm() < s.gas_contact_sq() * (1 - 1e-9) && dot(d, u - v) < 0 && d.squaredNorm() > 0) {
        return ::testing::AssertionFailure() << "rows " << i << " and " << j;
      }
    }
    for (int e = 0; e < 4; ++e) {
      const ChargeEnd end = s.charge_end(e);
      const Vec2 d = p - end.q;
      if (d.squaredNorm() < s.charge_contact_sq() * (1 - 1e-9) && dot(d, v - end.v) < 0 && d.squaredNorm() > 0) {
        return ::testing::AssertionFailure() << "row " << i << " and end " << e;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

// Each row ran off the box, or ended in a failed rescaling, with one step of
// 1e-4 taken whole.
TEST(Resolution, ExtremeSettingsRunAndKeepTheDipolesInTheBox) {
  struct Case {
    const char* what;
    int count;
    double width, height, speed, d_radius, distance, charge, charge_mass, m;
    std::uint64_t seed;
    int steps;
  };
  const Case cases[] = {
      {"heavy fast gas, light dipoles", 300, 300, 300, 50000, 5, 30, 0, 1, 50, 1, 1500},
      {"heavy gas at the top speed", 300, 300, 300, 100000, 1, 30, 0, 1, 50, 2, 1000},
      {"strong charges without gas", 0, 1500, 500, 500, 5, 30, 10, 1, 1, 1, 1500},
      {"strong charges in a slow gas", 300, 1500, 500, 500, 5, 30, 10, 1, 1, 3, 1500},
      {"long dipoles starting past the walls", 0, 300, 300, 500, 15, 200, 10, 1, 1, 1, 50},
      {"long dipoles starting past the walls", 0, 300, 300, 500, 15, 200, 10, 1, 1, 7, 50},
      // Both ends of an upright dipole past the right wall at step 2199.
      {"free dipoles in a small fast gas", 300, 300, 300, 5000, 5, 30, 0, 1, 1, 1, 2200},
  };
  for (const auto& c : cases) {
    ParticleSystem s(physics::Setup{.count = c.count,
                                    .avg_vel = c.speed,
                                    .m = c.m,
                                    .max_width = c.width,
                                    .max_height = c.height,
                                    .d_radius = c.d_radius,
                                    .distance = c.distance,
                                    .charge = c.charge,
                                    .charge_mass = c.charge_mass,
                                    .seed = c.seed});
    for (int step = 1; step <= c.steps; ++step) {
      StepResult res;
      ASSERT_NO_THROW(res = s.proceed(DEMO_DT)) << c.what << ", seed " << c.seed << ", step " << step;
      ASSERT_TRUE(std::isfinite(res[3])) << c.what << ", step " << step;
      ASSERT_TRUE(ends_inside(s)) << c.what << ", seed " << c.seed << ", step " << step;
    }
  }
}

// Contacts that a step used to lose, each set by hand: the particles start
// where the table says, the step is 1e-4, a resting dipole's positive end
// sits at Q = (115, 100) (contact distance 6), the other dipole far away.
TEST(Resolution, EveryContactIsMetInTimeOrder) {
  struct Row {
    double x, y, vx, vy;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<Vec2> velocities;  // every row's at the end
    bool dipole_hit;
  };
  const Case cases[] = {
      // B would reach Q's contact at 0.8·dt; A strikes it from below at
      // 0.2·dt and sends it up past the charge.
      {"A meets B before B meets the charge",
       {{121.6, 97.4, 0, 30000}, {121.8, 100, -10000, 0}},
       {{0, 0}, {-10000, 30000}},
       false},
      {"without A, B meets the charge", {{121.8, 100, -10000, 0}}, {{NAN, NAN}}, true},
      // C strikes E at 0.2·dt; E then reaches D at 0.8·dt, a pair too far
      // apart at the step's start to be looked at then.
      {"a deflected particle meets one it was not headed for",
       {{300, 300, 20000, 0}, {302.4, 300, 0, 0}, {305.6, 300, 0, 0}},
       {{0, 0}, {0, 0}, {20000, 0}},
       false},
      // Off the left wall at 0.25·dt, then into D at 0.85·dt.
      {"a particle turned by the wall meets one behind it",
       {{0.5, 300, -20000, 0}, {3.2, 300, 0, 0}},
       {{0, 0}, {20000, 0}},
       false},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.rows.size());
    ParticleSystem s(physics::Setup{.count = n,
                                    .avg_vel = 500,
                                    .m = 1,
                                    .radius = 1,
                                    .max_width = 1500,
                                    .max_height = 500,
                                    .d_radius = 5,
                                    .distance = 30,
                                    .charge = 0,
                                    .charge_mass = 1,
                                    .seed = 2});
    s.dipoles = {Dipole({100, 100}), Dipole({1200, 250})};
    for (int i = 0; i < n; ++i) set_row(s, i, c.rows[i].x, c.rows[i].y, c.rows[i].vx, c.rows[i].vy);
    hold(s);
    s.proceed(DEMO_DT);
    EXPECT_EQ(s.dipoles[0].c_vel != Vec2::Zero(), c.dipole_hit) << c.what;
    for (int i = 0; i < n; ++i) {
      if (std::isnan(c.velocities[i].x())) continue;
      EXPECT_NEAR(s.entities(i, VX), c.velocities[i].x(), 1e-6) << c.what << ", row " << i;
      EXPECT_NEAR(s.entities(i, VY), c.velocities[i].y(), 1e-6) << c.what << ", row " << i;
    }
    EXPECT_TRUE(no_overlap_approaching(s)) << c.what;
  }
}

// A particle driven into the crevice between the two large overlapping
// charges of a stuck pair (charge radius 15) bounces between them a few
// times and leaves; a hot dense gas around such a pair runs without a lost
// contact.
TEST(Resolution, TheCreviceOfAStuckPairIsResolved) {
  ParticleSystem one(physics::Setup{.count = 1,
                                    .avg_vel = 500,
                                    .m = 1,
                                    .radius = 1,
                                    .max_width = 300,
                                    .max_height = 300,
                                    .d_radius = 15,
                                    .distance = 30,
                                    .charge = 3,
                                    .charge_mass = 1,
                                    .seed = 5});
  one.dipoles = {Dipole({135, 150}, 15, 0), Dipole({170, 150}, 15, 0)};  // opposite ends 150 and 155
  one.dipoles[0].state = one.dipoles[1].state = DipoleState::STUCK;
  set_row(one, 0, 152.5, 166.5, 0, -100000);
  hold(one);
  ASSERT_NO_THROW(one.proceed(DEMO_DT));
  EXPECT_GE(one.last_step().events, 1);
  EXPECT_GT(one.entities(0, VY), 0) << "out of the crevice again";
  EXPECT_TRUE(no_overlap_approaching(one));

  ParticleSystem s(physics::Setup{.count = 2000,
                                  .avg_vel = 100000,
                                  .m = 1,
                                  .radius = 1,
                                  .max_width = 1500,
                                  .max_height = 500,
                                  .d_radius = 15,
                                  .distance = 30,
                                  .charge = 10,
                                  .charge_mass = 1,
                                  .seed = 8});
  s.dipoles = {Dipole({735, 250}, 15, 0), Dipole({770, 250}, 15, 0)};
  hold(s);
  long most = 0;
  int stuck = 0;
  for (int step = 0; step < 60; ++step) {
    ASSERT_NO_THROW(s.proceed(DEMO_DT)) << "step " << step;
    most = std::max(most, s.last_step().events);
    stuck += s.last_step().parts.stuck;
  }
  EXPECT_GT(stuck, 30);
  EXPECT_LT(most, MAX_STEP_EVENTS / 100);
  EXPECT_TRUE(no_overlap_approaching(s));
}

// Uncharged dipoles in a heavy gas: every contact is met where it happens,
// so the steps conserve the energy by themselves and the rescaling has
// nothing left to correct (it corrected most of the energy before).
TEST(Resolution, ContactsConserveEnergyWithoutTheRescaling) {
  ParticleSystem s(physics::Setup{.count = 300, .m = 50, .max_width = 300, .max_height = 300, .charge = 0, .seed = 4});
  double largest = 0;
  for (int step = 0; step < 1000; ++step) {
    s.proceed(DEMO_DT);
    largest = std::max(largest, s.last_step().correction);
  }
  EXPECT_LT(largest, 1e-12);
  EXPECT_GT(s.last_step().substeps, 1) << "light dipoles in a fast gas take sub-steps";
}

// The charged pair between contacts: what the rescaling has to correct in a
// step in which the pair neither sticks nor comes apart is the integrator's
// error alone, held below 1e-9 of the total (it reached 1e-3 on a close
// approach without gas, and 1e-5 where a fast-turning end crossed a wall
// beyond the straight path that timed it).
TEST(Resolution, ChargedPairKeepsItsEnergyBetweenContacts) {
  struct Case {
    const char* what;
    physics::Setup setup;
    std::array<Dipole, 2> dipoles;
    bool meets = true;  // contacts or walls are met
  };
  Dipole spinning_low({40, 150}, 15, 0.3), spinning_high({260, 150}, 15, 2.0);
  spinning_low.c_vel = {-3000, 500};
  spinning_low.w = 2500;
  spinning_high.c_vel = {2500, -800};
  spinning_high.w = -3000;
  const Case cases[] = {
      {"an approach from rest, no gas",
       {.count = 0, .max_width = 1500, .max_height = 500, .charge = 10, .seed = 1},
       {Dipole({600, 250}, 15, 0), Dipole({900, 280}, 15, 0.3)},
       false},
      {"fast-turning dipoles at the walls, no gas",
       {.count = 0, .max_width = 300, .max_height = 300, .charge = 2, .seed = 1},
       {spinning_low, spinning_high}},
      {"a hot gas in a small box",
       {.count = 300, .avg_vel = 50000, .max_width = 300, .max_height = 300, .charge = 2, .seed = 1},
       {Dipole({100, 150}, 15, 1.0), Dipole({200, 150}, 15, 0.5)}},
  };
  for (const Case& c : cases) {
    ParticleSystem s(c.setup);
    s.dipoles = c.dipoles;
    hold(s);
    double largest = 0;
    long met = 0, free_steps = 0;
    for (int step = 0; step < 2000; ++step) {
      ASSERT_NO_THROW(s.proceed(DEMO_DT)) << c.what << ", step " << step;
      const StepRecord& rec = s.last_step();
      met += rec.events;
      if (rec.stickings + rec.breakups + rec.releases > 0) continue;
      largest = std::max(largest, rec.correction);
      free_steps += rec.parts.stuck ? 0 : 1;
    }
    EXPECT_LT(largest, 1e-9) << c.what;
    EXPECT_GT(free_steps, 50) << c.what << ": the pair was hardly free";
    if (c.meets) {
      EXPECT_GT(met, 0) << c.what << ": nothing was met";
    }
  }
}

// A stuck pair is one rigid body: under gas impacts and walls the distances
// between its four charges, and so its potential energy, stay as they were.
TEST(Resolution, StuckPairStaysRigidUnderGasImpacts) {
  ParticleSystem s(
      physics::Setup{.count = 1500, .avg_vel = 5000, .m = 5, .max_width = 300, .max_height = 300, .seed = 5});
  // Opposite ends touching: positive end of dipole 1 at (150, 150), negative
  // end of dipole 2 at (155, 150).
  s.dipoles[0] = Dipole({135, 150}, 15, 0);
  s.dipoles[1] = Dipole({170, 150}, 15, 0);
  s.charge = 3;  // binds far more strongly than any impact of this gas can break
  s.proceed(DEMO_DT);
  ASSERT_EQ(s.dipoles[0].state, DipoleState::STUCK);
  const auto spans = [&] {
    const auto [a, b] = s.dipoles[0].get_positions();
    const auto [c, d] = s.dipoles[1].get_positions();
    return std::array<double, 4>{length(a - c), length(a - d), length(b - c), length(b - d)};
  };
  const auto before = spans();
  const double potential = s.get_full_potential();
  int stuck_steps = 0;
  for (int step = 0; step < 300 && s.dipoles[0].state == DipoleState::STUCK; ++step, ++stuck_steps) {
    s.proceed(DEMO_DT);
    if (s.dipoles[0].state != DipoleState::STUCK) break;
    const auto now = spans();
    for (int k = 0; k < 4; ++k) ASSERT_NEAR(now[k], before[k], 1e-9) << "step " << step;
    ASSERT_NEAR(s.get_full_potential(), potential, 1e-9 * std::abs(potential)) << "step " << step;
    ASSERT_EQ(bits(s.dipoles[0].w), bits(s.dipoles[1].w));
    ASSERT_EQ(s.dipoles[0].c_vel, s.dipoles[1].c_vel);
  }
  EXPECT_GT(stuck_steps, 50) << "long enough for many gas impacts";
}

// One particle meets a stuck pair at rest (head to tail along x, dipole 2's
// outer end at (185, 150)). Only an impact that gives the hit dipole more
// energy relative to its partner than binds them, and that opens the
// closest ends, breaks the pair; the two then move apart as free dipoles and
// do not stick again while their ends part. (Each particle stays clear of
// the walls within the step: a path bent by a wall is not a straight one.)
TEST(Resolution, OnlyAHardImpactThatOpensTheBondBreaksAStuckPair) {
  struct Case {
    const char* what;
    Vec2 at, velocity;
    bool breaks;
  };
  const Case cases[] = {
      {"hard, from above onto the outer end: turns the inner end away", {185, 157}, {0, -1e6}, true},
      {"gentle, from above", {185, 157}, {0, -2e3}, false},
      {"hard, along the axis: drives the dipole into its partner", {192, 150}, {-1e6, 0}, false},
  };
  for (const auto& c : cases) {
    ParticleSystem s(physics::Setup{.count = 1, .avg_vel = 5000, .max_width = 300, .max_height = 300, .seed = 5});
    s.dipoles[0] = Dipole({135, 150}, 15, 0);
    s.dipoles[1] = Dipole({170, 150}, 15, 0);
    s.entities(0, X) = 20;  // out of the way while the pair sticks
    s.entities(0, Y) = 20;
    s.entities(0, VX) = s.entities(0, VY) = 0;
    s.proceed(DEMO_DT);
    ASSERT_EQ(s.dipoles[0].state, DipoleState::STUCK) << c.what;
    const double binding = -s.get_full_potential();
    ASSERT_GT(binding, 0) << c.what;
    s.entities(0, X) = c.at.x();
    s.entities(0, Y) = c.at.y();
    s.entities(0, VX) = c.velocity.x();
    s.entities(0, VY) = c.velocity.y();
    s.prev_charge = 0;  // the particle's energy joins the energy held
    s.proceed(DEMO_DT);
    EXPECT_EQ(s.breakups, c.breaks ? 1 : 0) << c.what;
    EXPECT_EQ(s.dipoles[0].state, c.breaks ? DipoleState::NORMAL : DipoleState::STUCK) << c.what;
    if (!c.breaks) continue;
    const auto [a_plus, a_minus] = s.dipoles[0].get_positions();
    const auto [b_plus, b_minus] = s.dipoles[1].get_positions();
    const double opposite = std::min(length(a_plus - b_minus), length(a_minus - b_plus));
    EXPECT_TRUE(s.parting || opposite > s.r) << c.what << ": free to stick again within r";
    for (int step = 0; step < 20; ++step) {
      s.update_dipole_pair(DEMO_DT / 10);
      ASSERT_EQ(s.dipoles[0].state, DipoleState::NORMAL) << c.what << ", step " << step;
    }
  }
}

// Where nothing is met and one sub-step suffices, the step is the plain one
// of before: the gas drifts, the pair takes one Runge–Kutta step of dt, and
// the rescaling runs — the same bits.
TEST(Resolution, StepsWithoutContactsKeepThePlainStepsBits) {
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    ParticleSystem s(physics::Setup{.count = 40, .avg_vel = 500, .seed = seed});
    s.dipoles[0] = Dipole({400, 250}, 15, 0.3, {20, -10}, 3);
    s.dipoles[1] = Dipole({1100, 250}, 15, 2.0, {-15, 5}, -2);
    for (int i = 0; i < s.count; ++i) {  // the gas in a band of its own, far from the dipoles
      s.entities(i, X) = 100 + 30 * i;
      s.entities(i, Y) = 30;
    }
    for (int step = 0; step < 20; ++step) {
      ParticleSystem plain = s;
      plain.rebase_energy_if_changed();
      plain.entities.leftCols<2>() += DEMO_DT * plain.entities.rightCols<2>();
      plain.runge_knuta_4(DEMO_DT);
      const double gas = plain.rescale_energy();
      const StepResult expected = plain.step_result(gas);
      const StepResult got = s.proceed(DEMO_DT);
      ASSERT_EQ(s.last_step().substeps, 1);
      for (int e = 0; e < 4; ++e) ASSERT_EQ(bits(got[e]), bits(expected[e])) << "seed " << seed << " step " << step;
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(bits(s.dipoles[k].pos.x()), bits(plain.dipoles[k].pos.x()));
        ASSERT_EQ(bits(s.dipoles[k].actangle), bits(plain.dipoles[k].actangle));
        ASSERT_EQ(bits(s.dipoles[k].w), bits(plain.dipoles[k].w));
      }
      ASSERT_TRUE(s.entities == plain.entities);
    }
  }
}

// The pair's strong mutual force is resolved in sub-steps as the charges
// close in, and the pair sticks near the distance the rule names.
TEST(Resolution, StrongAttractionIsResolvedAndSticksNearTheRuleDistance) {
  ParticleSystem s(physics::Setup{.avg_vel = 500, .charge = 10, .seed = 1});
  s.dipoles[0] = Dipole({600, 250}, 15, 0);
  s.dipoles[1] = Dipole({700, 250}, 15, 0);
  s.full = s.get_full_potential();
  int most = 0;
  for (int step = 0; step < 5000 && s.dipoles[0].state == DipoleState::NORMAL; ++step) {
    ASSERT_NO_THROW(s.proceed(DEMO_DT)) << "step " << step;
    most = std::max(most, s.last_step().substeps);
  }
  ASSERT_EQ(s.dipoles[0].state, DipoleState::STUCK);
  EXPECT_GT(most, 4);
  const auto [a, b] = s.dipoles[0].get_positions();
  const auto [c, d] = s.dipoles[1].get_positions();
  EXPECT_GT(length(a - d), 15 * (1 - 2 * SUBSTEP_PAIR)) << "stuck within a sub-step's travel of r";
  EXPECT_LE(length(a - d), 15 + 1e-9);
}
