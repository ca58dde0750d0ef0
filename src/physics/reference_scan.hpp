// TEST ORACLE — not used by the engine.
//
// The candidates of the two collision passes as plain whole-table scans,
// quadratic in the gas size: every row for each end and sub-step, every pair
// for the gas. The engine's contact grid must give bit-for-bit the same gas
// table and dipoles; the tests check that on random configurations, and the
// benchmark times a whole step with these finders against the grid.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/particle_system.hpp"

namespace physics::reference {

inline void every_row(ParticleSystem& s, double, double, double, std::vector<int>& rows) {
  for (int j = 0; j < s.count; ++j) rows.push_back(j);
}

// Every pair whose paths' midpoints lie within the two half-paths and a
// contact of each other: the necessary condition the grid also uses, tested
// on every pair.
inline void every_pair(ParticleSystem& s, std::vector<std::uint64_t>& pairs) {
  pairs.clear();
  const double half = s.step_dt() / 2;
  std::vector<double> mx(s.count), my(s.count), reach(s.count);
  for (int i = 0; i < s.count; ++i) {
    const double vx = s.entities(i, VX), vy = s.entities(i, VY);
    mx[i] = s.entities(i, X) - vx * half;
    my[i] = s.entities(i, Y) - vy * half;
    reach[i] = std::abs(half) * std::sqrt(vx * vx + vy * vy);
  }
  const double base = s.gas_reach() * (1 + 1e-9);
  for (int i = 0; i < s.count; ++i) {
    for (int j = i + 1; j < s.count; ++j) {
      const double dx = mx[j] - mx[i], dy = my[j] - my[i], limit = base + reach[i] + reach[j];
      if (!(dx * dx + dy * dy >= limit * limit)) {  // NaN stays a candidate
        pairs.push_back(static_cast<std::uint64_t>(i) << 32 | static_cast<std::uint64_t>(j));
      }
    }
  }
}

inline constexpr ContactPasses QUADRATIC{&every_row, &every_pair};

// One charge–gas pass or gas pass over a whole step of length dt, as the
// engine's collide_charges_with_gas(dt) and collide_gas(dt) run them.
inline void charges_with_gas(ParticleSystem& s, double dt = DEMO_DT) { s.collide_charges_with_gas(dt, QUADRATIC); }

inline void gas_with_gas(ParticleSystem& s, double dt = DEMO_DT) { s.collide_gas(dt, QUADRATIC); }

// One whole step with the quadratic finders.
inline StepResult proceed_quadratic(ParticleSystem& s, double dt) { return s.proceed(dt, QUADRATIC); }

}  // namespace physics::reference
