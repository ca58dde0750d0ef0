// Seeded random parameter combinations on the sliders' grids, each built
// and stepped as a running demonstration steps it (dt = 1e-4 per frame),
// with charge, charge mass and particle mass moved mid-run in every third.
// Every step must give four finite energies or fail with the engine's own
// error; every real a frame would turn into pixels must be finite, or the
// checked conversion must refuse it.
//
// SWEEP_COMBINATIONS and SWEEP_STEPS set the size (the long variant is
// built with larger ones).
#include "sweep_support.hpp"

#include "app/app.hpp"
#include "demo/demo_screen.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef SWEEP_COMBINATIONS
#define SWEEP_COMBINATIONS 300
#endif
#ifndef SWEEP_STEPS
#define SWEEP_STEPS 300
#endif

namespace {

using hardening::Values;

constexpr std::uint64_t BASE_SEED = 0x5eed'0000;

struct Tally {
  long steps = 0;
  int engine_errors = 0;   // runs ended by the engine's own error
  int refused_pixels = 0;  // runs ended by a position the conversion refuses
  int changed = 0;         // runs with charge / masses moved mid-run
  std::vector<std::string> faults;
  std::vector<std::string> notes;  // first few tolerated endings, for the log
};

class ParameterSweep : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::init_graphics_layer(); }

  void SetUp() override {
    app_ = std::make_unique<app::App>(1920, [](int) {});
    screen_ = std::make_unique<demo::DemoScreen>(*app_, demo::DemoOptions{.seed = 1});
  }

  // One combination, stepped until it ends or `steps` are taken.
  void run(std::uint64_t seed, int steps, Tally& t) {
    std::mt19937_64 rng(seed);
    const auto grids = hardening::slider_grids(*screen_);
    const Values v = hardening::draw_values(grids, rng);
    const bool change = seed % 3 == 0;
    std::uniform_int_distribution<int> when(1, steps - 1);
    const int change_at = when(rng);
    const int charge = hardening::draw_on(grids[hardening::CHARGE], rng);
    const int charge_mass = hardening::draw_on(grids[hardening::CHARGE_MASS], rng);
    const int mass = hardening::draw_on(grids[hardening::MASS], rng);
    t.changed += change ? 1 : 0;

    const double scale0 = screen_->scale0, scale = screen_->scale;
    const auto where = [&](int step) {
      std::string s = "seed " + std::to_string(seed) + " step " + std::to_string(step) + ": " + hardening::describe(v);
      if (change) {
        s += " (at step " + std::to_string(change_at) + ": charge=" + std::to_string(charge) +
             " charge_mass=" + std::to_string(charge_mass) + " m=" + std::to_string(mass) + ")";
      }
      return s;
    };

    std::unique_ptr<physics::ParticleSystem> ps;
    try {
      ps = std::make_unique<physics::ParticleSystem>(hardening::build_system(v, seed));
    } catch (const std::exception& e) {
      t.faults.push_back(where(0) + ": construction failed: " + e.what());
      return;
    }
    for (int step = 1; step <= steps; ++step) {
      if (change && step == change_at) {
        ps->charge = charge;
        ps->charge_mass = charge_mass;
        ps->m = mass;
      }
      physics::StepResult result;
      try {
        result = ps->proceed(screen_->dt);
      } catch (const std::domain_error& e) {  // the engine's own error: the run ends
        ++t.engine_errors;
        if (t.notes.size() < 5) t.notes.push_back(where(step) + ": engine error: " + e.what());
        return;
      } catch (const std::exception& e) {
        t.faults.push_back(where(step) + ": unexpected exception: " + e.what());
        return;
      }
      ++t.steps;
      for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(result[k])) {
          t.faults.push_back(where(step) + ": step result " + std::to_string(k) + " is " + std::to_string(result[k]));
          return;
        }
      }
      bool refused = false;
      std::string first_refused;
      hardening::for_each_pixel_value(*ps, scale0, scale, [&](const char* what, double x) {
        bool this_refused = false;
        try {
          (void)geo::to_pixels(x);
        } catch (const std::domain_error&) {
          this_refused = true;
          if (std::isfinite(x)) t.faults.push_back(where(step) + ": finite " + what + " refused");
        } catch (const std::range_error&) {
          this_refused = true;
        }
        if (!std::isfinite(x) && !this_refused) t.faults.push_back(where(step) + ": non-finite " + what + " accepted");
        if (this_refused && !refused) first_refused = std::string(what) + " = " + std::to_string(x);
        refused = refused || this_refused;
      });
      if (refused) {  // the frame would end the run here
        ++t.refused_pixels;
        if (t.notes.size() < 5) t.notes.push_back(where(step) + ": pixel conversion refused " + first_refused);
        return;
      }
    }
  }

  void sweep(int combinations, int steps) {
    Tally t;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < combinations; ++i) run(BASE_SEED + static_cast<std::uint64_t>(i), steps, t);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "sweep: " << combinations << " combinations x " << steps << " steps; " << t.steps << " steps taken in "
              << seconds << " s; " << t.changed << " changed mid-run; " << t.engine_errors
              << " ended by the engine's error; " << t.refused_pixels << " ended by a refused pixel conversion\n";
    for (const std::string& n : t.notes) std::cout << "  " << n << '\n';
    for (std::size_t i = 0; i < t.faults.size() && i < 20; ++i) ADD_FAILURE() << t.faults[i];
    EXPECT_TRUE(t.faults.empty()) << t.faults.size() << " faults";
  }

  std::unique_ptr<app::App> app_;
  std::unique_ptr<demo::DemoScreen> screen_;
};

TEST_F(ParameterSweep, EveryStepGivesFourFiniteEnergiesOrTheEnginesErrorAndDrawablePositions) {
  sweep(SWEEP_COMBINATIONS, SWEEP_STEPS);
}

}  // namespace
