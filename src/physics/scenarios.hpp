// Ready-made set-ups for a lecture: the ten parameters of a demonstration
// under a name (their values are the scenario columns of parameters.hpp),
// each chosen (by runs of dipole-sim) so that its lesson shows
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

#include "physics/parameters.hpp"
#include "physics/setup.hpp"

namespace physics {

struct Scenario {
  std::string_view name;
  Setup setup;  // its ten values, no seed
};

inline constexpr std::array<Scenario, SCENARIO_COUNT> SCENARIOS = [] {
  std::array<Scenario, SCENARIO_COUNT> all{};
  for (std::size_t k = 0; k < SCENARIO_COUNT; ++k) {
    all[k].name = SCENARIO_NAMES[k];
    for (int p = 0; p < PARAMETER_COUNT; ++p) {
      all[k].setup.set(Parameter(p), PARAMETERS[static_cast<std::size_t>(p)].scenario[k]);
    }
  }
  return all;
}();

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

// What a message says of a name that is no scenario, given the name as it
// quotes it: "'foo' is an unknown scenario; the known ones are ...".
inline std::string unknown_scenario(const std::string& quoted_name) {
  return quoted_name + " is an unknown scenario; the known ones are " + scenario_names();
}

}  // namespace physics
