// What one step did and the energies it left: the one record of a step that
// the window's history, the saved run and dipole-sim all read.
#pragma once

#include <array>
#include <limits>

namespace physics {

// What the equipartition readout compares, for the state a step left.
struct EnergyParts {
  double kT = 0;  // mean kinetic energy per gas particle (two degrees of freedom); NaN without gas
  std::array<double, 2> translation{};  // charge_mass·|c_vel|² of each dipole (½·(2·charge_mass)·v²)
  std::array<double, 2> rotation{};     // the rest of that dipole's kinetic energy as the step reports it
                                        // (so translation + rotation == the dipole's kinetic energy;
                                        // while the pair is stuck the rotation is about the pair's centre)
  bool stuck = false;                   // the pair is one rigid body (state STUCK)
};

// The parts in the order the history, the saved run and the lesson's
// histograms keep them: kT, kinetic1_trans, kinetic1_rot, kinetic2_trans,
// kinetic2_rot, stuck (1 or 0).
inline constexpr int PART_COUNT = 6;
using PartValues = std::array<double, PART_COUNT>;
inline PartValues part_values(const EnergyParts& p) {
  return {p.kT, p.translation[0], p.rotation[0], p.translation[1], p.rotation[1], p.stuck ? 1.0 : 0.0};
}

struct StepRecord {
  // The four energies: each dipole's kinetic energy (about the pair's centre
  // while stuck), the pair's potential energy, the total (with the gas).
  std::array<double, 2> kinetic{};
  double potential = 0;
  double total = 0;
  EnergyParts parts;
  // The four energies in proceed()'s order: kinetic1, kinetic2, potential, total.
  std::array<double, 4> energies() const { return {kinetic[0], kinetic[1], potential, total}; }
  void set_energies(const std::array<double, 4>& e) {
    kinetic = {e[0], e[1]};
    potential = e[2];
    total = e[3];
  }

  // What the step did.
  int substeps = 0;       // sub-steps the dipoles took
  long events = 0;        // contacts and wall bounces met (gas–gas, charge–gas, walls)
  double correction = 0;  // the rescaling's |kinetic − target| before it, over the total held
  double heat = 0;        // kinetic energy the stickings turned into heat (handed to the gas by the rescaling)
  int stickings = 0;      // times the pair stuck
  int breakups = 0;       // times a gas impact broke the stuck pair apart
  int releases = 0;       // times the pair came apart by the rule (like ends closest, beyond r, charge 0)
  // The least parting energy (kinetic energy of the two dipoles' motion
  // against each other plus their potential energy) right after a breakup;
  // +inf without one. Positive: the broken pair can leave.
  double parting = std::numeric_limits<double>::infinity();
};

}  // namespace physics
