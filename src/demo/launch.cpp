#include "demo/launch.hpp"

#include "demo/demo_screen.hpp"
#include "cli/command_line.hpp"
#include "physics/scenarios.hpp"

#include <charconv>
#include <optional>

namespace demo {

namespace {

std::uint64_t parse_seed(const std::string& text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
    throw BadLaunchOption("--seed: " + cli::quoted(text) + " is not a whole number from 0 to 18446744073709551615");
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
         "  --lang en|ru     the language (in any case)\n";
}

LaunchOptions parse_launch(const std::vector<std::string>& args) {
  std::optional<cli::CommandLine> line;
  try {
    line.emplace(
        std::vector<cli::Option>{
            {"scenario", 0, "NAME", ""}, {"seed", 0, "N", ""}, {"lang", 0, "en|ru", ""}, {"help", 'h', "", ""}},
        args);
  } catch (const cli::BadCommandLine& e) {
    throw BadLaunchOption(std::string(e.what()) + " (see --help)");
  }
  LaunchOptions o;
  o.help = line->flag("help");
  if (line->given("scenario")) {
    const std::string& value = line->value("scenario");
    if (physics::find_scenario(value) == nullptr) {
      throw BadLaunchOption("--scenario: " + physics::unknown_scenario(cli::quoted(value)));
    }
    o.scenario = value;
  }
  if (line->given("seed")) o.seed = parse_seed(line->value("seed"));
  if (line->given("lang")) {
    const std::string lang = cli::lower(line->value("lang"));
    if (lang != "en" && lang != "ru") {
      throw BadLaunchOption("--lang: " + cli::quoted(line->value("lang")) + " is neither en nor ru");
    }
    o.russian = lang == "ru";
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
