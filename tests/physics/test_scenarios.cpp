// The lecture's set-ups show their lesson in a short run of the engine.
#include <gtest/gtest.h>

#include "physics/particle_system.hpp"
#include "physics/scenarios.hpp"

using namespace physics;

namespace {

ParticleSystem build(const Scenario& s, std::uint64_t seed) { return ParticleSystem(s.setup.with_seed(seed)); }

}  // namespace

// A hot gas and weak charges: the pair sticks and gas impacts break it
// apart, again and again, within half a time unit.
TEST(Scenarios, BreakingApartSticksAndIsBrokenAgainAndAgain) {
  for (std::uint64_t seed : {1u, 2u}) {
    ParticleSystem s = build(*find_scenario("breaking-apart"), seed);
    int stickings = 0, stuck_steps = 0;
    bool was_stuck = false;
    constexpr int STEPS = 5000;
    for (int step = 0; step < STEPS; ++step) {
      ASSERT_NO_THROW(s.proceed(DEMO_DT)) << "seed " << seed << ", step " << step;
      const bool stuck = s.dipoles[0].state == DipoleState::STUCK;
      stickings += stuck && !was_stuck ? 1 : 0;
      stuck_steps += stuck ? 1 : 0;
      was_stuck = stuck;
    }
    EXPECT_GE(stickings, 5) << "seed " << seed;
    EXPECT_GE(s.breakups, 5) << "seed " << seed;
    EXPECT_GT(stuck_steps, STEPS / 20) << "seed " << seed;
    EXPECT_LT(stuck_steps, STEPS - STEPS / 20) << "seed " << seed;
  }
}

// Strong charges in a cool gas: once stuck, no impact of that gas can
// break the pair.
TEST(Scenarios, BindingStaysStuckOnceStuck) {
  ParticleSystem s = build(*find_scenario("binding"), 1);
  bool stuck = false;
  for (int step = 0; step < 30000 && !stuck; ++step) {
    s.proceed(DEMO_DT);
    stuck = s.dipoles[0].state == DipoleState::STUCK;
  }
  ASSERT_TRUE(stuck) << "sticks within three time units";
  for (int step = 0; step < 2000; ++step) {
    s.proceed(DEMO_DT);
    ASSERT_EQ(s.dipoles[0].state, DipoleState::STUCK) << "step " << step;
  }
  EXPECT_EQ(s.breakups, 0);
}
