#include "demo/launch.hpp"

#include "demo/demo_screen.hpp"
#include "physics/scenarios.hpp"

#include <charconv>

namespace demo {

namespace {

std::uint64_t parse_seed(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
    throw BadLaunchOption("--seed: '" + text + "' is not a whole number from 0 to 18446744073709551615");
  }
  return value;
}

}  // namespace

std::string launch_usage() {
  return "usage: dipole-demo [--scenario NAME] [--seed N] [--lang en|ru]\n"
         "  --scenario NAME  open the demonstration with a lecture's set-up: " +
         physics::scenario_names() +
         "\n"
         "  --seed N         the seed of the first run (0 to 18446744073709551615)\n"
         "  --lang en|ru     the language\n";
}

LaunchOptions parse_launch(const std::vector<std::string>& args) {
  LaunchOptions o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (name != "--scenario" && name != "--seed" && name != "--lang") {
      throw BadLaunchOption("'" + arg + "' is no option (see --help)");
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw BadLaunchOption(name + ": a value is missing");
    }
    if (name == "--scenario") {
      if (physics::find_scenario(value) == nullptr) {
        throw BadLaunchOption("--scenario: '" + value + "' is no scenario; there are " + physics::scenario_names());
      }
      o.scenario = value;
    } else if (name == "--seed") {
      o.seed = parse_seed(value);
    } else {
      if (value != "en" && value != "ru") throw BadLaunchOption("--lang: '" + value + "' is neither en nor ru");
      o.russian = value == "ru";
    }
  }
  return o;
}

void apply_language(app::App& app, const LaunchOptions& options) {
  if (options.russian) app.russian = *options.russian;
}

void apply_launch(app::App& app, const LaunchOptions& options) {
  if (!options.scenario && !options.seed) return;
  auto* screen = app.demo_screen.get_if<DemoScreen>();
  if (screen == nullptr) return;
  if (options.scenario) screen->apply_scenario(*physics::find_scenario(*options.scenario));
  if (options.seed) screen->next_seed = options.seed;
  app.active_screen = app.demo_screen;
}

}  // namespace demo
