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
  return "usage: dipole-demo [--scenario NAME] [--seed N] [--lang en|ru] [--projector]\n"
         "  --scenario NAME  open the demonstration with a lecture's set-up: " +
         physics::scenario_names() +
         "\n"
         "  --seed N         the seed of the first run (0 to 18446744073709551615)\n"
         "  --lang en|ru     the language (in any case)\n"
         "  --projector      projector mode: more contrast, thicker lines (also the key P)\n";
}

namespace {

// The projector switch, taken out before the rest is read; a link's address
// gives it a value (projector=1 becomes "--projector 1"), which may also be 0.
bool take_projector(std::vector<std::string>& args) {
  bool on = false;
  for (std::size_t i = 0; i < args.size();) {
    const std::string& arg = args[i];
    if (arg != "--projector" && !arg.starts_with("--projector=")) {
      ++i;
      continue;
    }
    std::string value = arg.size() > 12 ? arg.substr(12) : "1";
    std::size_t taken = 1;
    if (arg.size() == 11 && i + 1 < args.size() && (args[i + 1] == "0" || args[i + 1] == "1")) {
      value = args[i + 1];
      taken = 2;
    }
    if (value != "0" && value != "1") throw BadLaunchOption("--projector: '" + value + "' is neither 1 nor 0");
    on = value == "1";
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + taken));
  }
  return on;
}

}  // namespace

LaunchOptions parse_launch(const std::vector<std::string>& given) {
  std::vector<std::string> args = given;
  const bool projector = take_projector(args);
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
  o.projector = projector;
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
  app.projector = options.projector;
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
