// Opening the program on a lecture's set-up: the options of the command line
// (and, in the browser, of the page's address) that choose a scenario, the
// seed of the first run and the language, and what they do to a fresh App.
//   --scenario NAME   the demonstration with that scenario set (not started)
//   --seed N          the first Start's seed (0 to 2^64 - 1)
//   --lang en|ru      the language (EN, Ru, ... too)
//   --projector       projector mode (in a link: projector=1)
// With none of them the program starts as it always has, on the menu.
#pragma once

#include "app/app.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace demo {

struct LaunchOptions {
  std::optional<std::string> scenario;  // a name of physics::SCENARIOS
  std::optional<std::uint64_t> seed;
  std::optional<bool> russian;
  bool projector = false;
  bool help = false;  // --help / -h: print the usage and end
};

// A bad option: its message names the option and what is wrong with it.
struct BadLaunchOption : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The options after the program's name ("--seed 7" and "--seed=7" alike).
LaunchOptions parse_launch(const std::vector<std::string>& args);
// The usage text of --help.
std::string launch_usage();

// Before the screens are built: the language.
void apply_language(app::App& app, const LaunchOptions& options);
// After: with a scenario or a seed, the demonstration screen becomes active
// with the scenario's values on its sliders and the seed kept for its first
// Start.
void apply_launch(app::App& app, const LaunchOptions& options);

}  // namespace demo
