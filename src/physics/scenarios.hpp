// Ready-made set-ups for a lecture: the ten parameters of a demonstration
// under a name, each chosen (by runs of dipole-sim) so that its lesson shows
// within seconds at the fastest time-warp:
//   equipartition  free dipoles (charge 0) in a small, fast gas that relaxes
//                  within a time unit: <K>/kT settles on 1.5 = 1.0 + 0.5;
//   binding        strong charges in a cool gas: the pair sticks within two
//                  time units and stays stuck, and the binding energy heats
//                  the gas a thousandfold;
//   breaking-apart weak charges in a hot gas: the pair sticks and is broken
//                  apart by gas impacts again and again, stuck about 40 % of
//                  the time (0.37-0.46 over seeds 1-4, 20 time units), and
//                  stuck some 4000 times in those 20 time units;
//   no-gas         the two dipoles alone, the demonstration's start values.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace physics {

struct Scenario {
  std::string_view name;
  int count;
  double speed, radius, width, height, d_radius, distance, charge, charge_mass, m;
};

inline constexpr std::array<Scenario, 4> SCENARIOS{{
    {"equipartition", 300, 5000, 1, 300, 300, 5, 30, 0, 1, 1},
    {"binding", 300, 500, 1, 300, 300, 5, 30, 10, 1, 1},
    {"breaking-apart", 300, 50000, 1, 300, 300, 5, 30, 2, 1, 1},
    {"no-gas", 0, 50000, 1, 1500, 500, 5, 30, 1, 1, 1},
}};

// The scenario of that name; nullptr for none.
inline const Scenario* find_scenario(std::string_view name) {
  for (const Scenario& s : SCENARIOS)
    if (s.name == name) return &s;
  return nullptr;
}

// "equipartition, binding, breaking-apart, no-gas": what a message offers.
inline std::string scenario_names() {
  std::string out;
  for (const Scenario& s : SCENARIOS) out += (out.empty() ? "" : ", ") + std::string(s.name);
  return out;
}

}  // namespace physics
