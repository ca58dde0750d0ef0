// TEST ORACLE — not used by the engine.
//
// The two collision passes as plain whole-table scans, quadratic in the gas
// size: for each end, and for each row i in row order, every later row is
// tested. The engine's contact grid must give bit-for-bit the same gas table
// and dipole sums; the tests check that on random configurations, and the
// benchmark times a whole step with these passes against the grid.
#pragma once

#include <vector>

#include "particle_system.hpp"

namespace physics::reference {

inline void charges_with_gas(ParticleSystem& s) {
  if (s.count <= 0) return;
  std::vector<int> rows;
  for (int e = 0; e < 4; ++e) {
    const ChargeEnd end = s.charge_end(e);
    rows.clear();
    for (int j = 0; j < s.count; ++j) {
      if (s.charge_touches(end, j)) rows.push_back(j);
    }
    if (!rows.empty()) s.resolve_charge_contacts(end, rows);
  }
}

inline void gas_with_gas(ParticleSystem& s) {
  if (s.count <= 0) return;
  std::vector<int> rows;
  for (int i = 0; i < s.count; ++i) {
    rows.clear();
    for (int j = i + 1; j < s.count; ++j) {
      if (s.gas_touches(i, j)) rows.push_back(j);
    }
    if (!rows.empty()) s.resolve_gas_turn(i, rows);
  }
}

inline constexpr ContactPasses QUADRATIC{&charges_with_gas, &gas_with_gas};

// One whole step with the quadratic passes.
inline StepResult proceed_quadratic(ParticleSystem& s, double dt) {
  return s.proceed(dt, QUADRATIC);
}

}  // namespace physics::reference
