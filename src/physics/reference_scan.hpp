// TEST ORACLE — not used by the engine.
//
// The candidates of a step's contact search as plain whole-table scans,
// quadratic in the gas size: every row for every search, every pair whose
// first paths may meet. The engine's contact grid must give bit-for-bit the
// same gas table and dipoles; the tests check that on random configurations,
// and the benchmark times a whole step with these finders against the grid.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/particle_system.hpp"

namespace physics::reference {

inline void every_row(const GasPaths& paths, double, double, double, std::vector<int>& rows) {
  for (int j = 0; j < paths.count; ++j) rows.push_back(j);
}

// Every pair whose paths' midpoints lie within the two half-paths and a
// contact of each other: the necessary condition the grid also uses, tested
// on every pair.
inline void every_pair(const GasPaths& paths, std::vector<std::uint64_t>& pairs) {
  pairs.clear();
  const double base = paths.contact * (1 + 1e-9);
  for (int i = 0; i < paths.count; ++i) {
    for (int j = i + 1; j < paths.count; ++j) {
      const double dx = paths.mid[2 * j] - paths.mid[2 * i], dy = paths.mid[2 * j + 1] - paths.mid[2 * i + 1];
      const double limit = base + paths.reach[i] + paths.reach[j];
      if (!(dx * dx + dy * dy >= limit * limit)) {  // NaN stays a candidate
        pairs.push_back(static_cast<std::uint64_t>(i) << 32 | static_cast<std::uint64_t>(j));
      }
    }
  }
}

inline constexpr ContactFinders QUADRATIC{&every_row, &every_pair};

// One whole step with the quadratic finders.
inline StepResult proceed_quadratic(ParticleSystem& s, double dt) { return s.proceed(dt, QUADRATIC); }

}  // namespace physics::reference
