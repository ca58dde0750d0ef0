// dipole-sim: runs the simulation engine headless and prints the step results
// and a summary — for lecturers who want numbers, and for checking the
// physics (equipartition: a rigid dipole in two dimensions has three
// quadratic degrees of freedom, so ⟨K⟩ = 1.5·kT, split 1.0 kT translation and
// 0.5 kT rotation, and σ(K)/⟨K⟩ = √(2/3) ≈ 0.82).
//
// Exit status: 0 done, 1 a step failed or gave a non-finite energy or the
// output could not be written, 2 bad options or a set-up that cannot place
// what it is asked to. A reader that closes the pipe (`dipole-sim | head`)
// ends the program by SIGPIPE, silently, as it ends any filter (status 141
// in the shell); with SIGPIPE ignored, and on Windows, the failed write
// ends it with its line and status 1.
#include <algorithm>
#include <cerrno>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/command_line.hpp"
#include "physics/parameters.hpp"
#include "physics/particle_system.hpp"
#include "physics/distributions.hpp"
#include "physics/run_record.hpp"
#include "physics/scenarios.hpp"
#include "sweep_main.hpp"
#include "sweep_run.hpp"
#include "sweep_table.hpp"

using physics::ParticleSystem;
namespace fs = std::filesystem;

namespace {

struct Options {
  physics::Setup setup;  // its seed always set
  long long steps = 10000, every = 0, skip = 0;
  bool csv = false;
  bool result = false;    // the run's row of a sweep's table at the end
  std::string histogram;  // file for the histograms; empty: none
};

struct BadOption : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Mean and population standard deviation in one pass (Welford).
struct Running {
  long long n = 0;
  double mean = 0, m2 = 0;
  void add(double x) {
    ++n;
    const double d = x - mean;
    mean += d / static_cast<double>(n);
    m2 += d * (x - mean);
  }
  double sd() const { return n > 0 ? std::sqrt(m2 / static_cast<double>(n)) : 0; }
};

void check(bool ok, const std::string& what) {
  if (!ok) throw BadOption(what);
}

// Every option is read as text and converted here, so that each complaint
// names its option. Whole numbers in [lo, hi].
template <class T>
T whole(const std::string& opt, const std::string& text, T lo, T hi) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const std::string shown = cli::quoted(text).substr(1);
  const std::string as_is = shown.substr(0, shown.rfind('\''));  // the text, shortened when long
  const std::string too_small = opt + ": " + as_is + " is too small (at least " + std::to_string(lo) + ")";
  const std::string too_large = opt + ": " + as_is + " is too large (at most " + std::to_string(hi) + ")";
  const bool digits_only = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
  if (ec == std::errc::result_out_of_range && digits_only) {
    throw BadOption(text.starts_with('-') ? too_small : too_large);
  }
  check(ec == std::errc{} && end == text.data() + text.size() && !text.empty(),
        opt + ": " + cli::quoted(text) + " is not a whole number");
  check(value >= lo, too_small);
  check(value <= hi, too_large);
  return value;
}

// A finite real; `lowest` is the least value allowed, and `above` makes it
// excluded (> instead of >=).
double real(const std::string& opt, const std::string& text, double lowest, bool above) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole_text = end == text.data() + text.size() && !text.empty();
  check((ec == std::errc{} || ec == std::errc::result_out_of_range) && whole_text,
        opt + ": " + cli::quoted(text) + " is not a number");
  if (ec == std::errc::result_out_of_range) {
    // Beyond the doubles one way or the other: strtod says which.
    const bool large = std::abs(std::strtod(text.c_str(), nullptr)) >= 1;
    throw BadOption(opt + ": " + text +
                    (large ? " is too large for a double (at most about 1.8e308)"
                           : " is too close to 0 for a double (the smallest is about 2.2e-308)"));
  }
  check(std::isfinite(value), opt + ": " + text + " is not a finite number");
  std::ostringstream bound;
  bound << lowest;
  if (above) {
    check(value > lowest, opt + ": " + text + " must be above " + bound.str());
  } else {
    check(value >= lowest, opt + ": " + text + " must be at least " + bound.str());
  }
  return value;
}

// What dipole-sim accepts for a parameter of the table, for --help.
std::string accepts(const physics::ParameterInfo& p) {
  switch (p.accepts) {
    case physics::Accepts::WHOLE:
      return "0 to " + std::to_string(physics::MAX_COUNT);
    case physics::Accepts::POSITIVE:
      return "> 0";
    case physics::Accepts::AT_LEAST_0:
      break;
  }
  return ">= 0";
}

// The options: the ten parameters of the table, then the run's own.
std::vector<cli::Option> option_list() {
  std::vector<cli::Option> list;
  for (const physics::ParameterInfo& p : physics::PARAMETERS) {
    std::string help(p.what);
    if (!p.unit.empty()) help += " [" + std::string(p.unit) + "]";
    help += " (" + accepts(p) + (p.remark.empty() ? "" : "; " + std::string(p.remark)) + "; default " +
            std::to_string(p.initial) + ")";
    list.push_back({std::string(p.option), p.short_option, p.accepts == physics::Accepts::WHOLE ? "N" : "X", help});
  }
  // clang-format off
  const std::vector<cli::Option> run{
      {"scenario", 0, "NAME", "start from a lecture's set-up: " + physics::scenario_names() +
                              " (the options given beside it override its values)"},
      {"seed", 0, "N", "seed of the set-up (default: a random one, printed in the summary)"},
      {"steps", 0, "N", "number of steps (>= 0; default 10000)"},
      {"every", 0, "K", "print every K-th step result (0: none; default 1 with --csv, else 0)"},
      {"skip", 0, "N", "steps left out of the summary's statistics while the system relaxes "
                       "(>= 0, fewer than --steps; default 0)"},
      {"csv", 0, "", "print step results as CSV: a header, then " + std::string(physics::RUN_HEADER) +
                     " (kT nan without gas, stuck 0 or 1; the window's Save writes the same columns); the summary"
                     " then goes to the standard error stream (--csv=false, =no, =0 or =off: plain lines)"},
      {"histogram", 0, "FILE", "write to FILE the histograms of the run after --skip (each dipole's kinetic "
                               "energy over kT while free: total, translation, rotation; the stuck pair's; the gas "
                               "speeds over sqrt(kT/m)) against their laws, as the window's Save writes them: into a "
                               "temporary file beside it, renamed over FILE once complete"},
      {"result", 0, "", "print at the end the run's figures as a row of a sweep's table of runs, under its header "
                        "(see dipole-sim sweep --help)"},
      {"help", 'h', "", "explain the options"},
  };
  // clang-format on
  list.insert(list.end(), run.begin(), run.end());
  return list;
}

// Of the parameters a set-up problem involves, the one to name: the first
// the user gave outside its slider's range, else the first given, else the
// first.
physics::Parameter culprit(const physics::SetupProblem& problem, const cli::CommandLine& line) {
  const auto given = [&](physics::Parameter p) { return line.given(physics::info(p).option); };
  for (const physics::Parameter p : problem.involved) {
    const physics::ParameterInfo& row = physics::info(p);
    const double v = std::strtod(line.value(row.option).c_str(), nullptr);
    if (given(p) && !(v >= row.min && v <= row.max)) return p;
  }
  for (const physics::Parameter p : problem.involved)
    if (given(p)) return p;
  return problem.involved.front();
}

// The options as written for a parameter ("-m" or "--mass").
std::string named(const cli::CommandLine& line, physics::Parameter p) { return line.spelt(physics::info(p).option); }

// nullopt: --help was printed.
std::optional<Options> parse(const std::vector<std::string>& args) {
  const cli::CommandLine line(option_list(), args);
  if (line.flag("help")) {
    std::cout << "Two rigid dipoles in a 2-D gas of hard disks, stepped by 0.0001 per step.\n"
                 "Every quantity is in the simulation's own units: lengths in box units, time in\n"
                 "the units of the step, and speeds, masses, charges and energies derived from\n"
                 "those. Defaults are the demonstration's start values.\n"
                 "Usage:\n  dipole-sim [OPTION...]\n\n"
              << line.help();
    return std::nullopt;
  }
  const auto arg = [&](const std::string& name) { return line.value(name); };
  const auto opt = [](const std::string& name) { return "--" + name; };
  const auto count = [&](const std::string& name, long long otherwise) {
    if (!line.given(name)) return otherwise;
    return whole<long long>(opt(name), arg(name), 0, std::numeric_limits<long long>::max());
  };
  Options o;
  const physics::Scenario* scenario = nullptr;
  if (line.given("scenario")) {
    scenario = physics::find_scenario(arg("scenario"));
    check(scenario != nullptr, "--scenario: " + physics::unknown_scenario(cli::quoted(arg("scenario"))));
    o.setup = scenario->setup;
  }
  // A parameter given on the command line, else the scenario's, else the default.
  for (int i = 0; i < physics::PARAMETER_COUNT; ++i) {
    const auto id = physics::Parameter(i);
    const physics::ParameterInfo& p = physics::info(id);
    const std::string name(p.option);
    if (!line.given(name)) continue;
    const std::string as = line.spelt(name);
    switch (p.accepts) {
      case physics::Accepts::WHOLE:
        o.setup.set(id, whole<int>(as, arg(name), 0, physics::MAX_COUNT));
        break;
      case physics::Accepts::POSITIVE:
        o.setup.set(id, real(as, arg(name), 0, true));
        break;
      case physics::Accepts::AT_LEAST_0:
        o.setup.set(id, real(as, arg(name), 0, false));
        break;
    }
  }
  o.steps = count("steps", 10000);
  o.skip = count("skip", 0);
  o.csv = line.flag("csv");
  o.result = line.flag("result");
  if (line.given("histogram")) {
    o.histogram = arg("histogram");
    check(!o.histogram.empty(), "--histogram: an empty file name");
  }
  o.every = count("every", o.csv ? 1 : 0);
  o.setup.seed = line.given("seed")
                     ? whole<std::uint64_t>(opt("seed"), arg("seed"), 0, std::numeric_limits<std::uint64_t>::max())
                     : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  // What the engine cannot build, with the option that makes it so.
  const physics::Setup& set = o.setup;
  if (const auto problem = physics::setup_problem(set)) {
    throw BadOption(named(line, culprit(*problem, line)) + ": " + problem->why);
  }
  // Values whose energies are beyond the doubles from the start are named
  // here, not found later as a non-finite energy: the speed when its square
  // is, else the mass that makes mass · speed² so.
  const auto as_given = [&](physics::Parameter p) {  // as typed, else the scenario's or the default
    if (line.given(physics::info(p).option)) return line.value(physics::info(p).option);
    std::ostringstream out;
    out << set.get(p);
    return out.str();
  };
  check(std::isfinite(set.avg_vel * set.avg_vel),
        named(line, physics::SPEED) + ": " + as_given(physics::SPEED) +
            " is too large: the gas's energy (mass · speed²) is beyond the doubles");
  check(std::isfinite(set.m * set.avg_vel * set.avg_vel),
        named(line, physics::MASS) + ": " + as_given(physics::MASS) + " is too large for " +
            named(line, physics::SPEED) + " " + as_given(physics::SPEED) +
            ": the gas's energy (mass · speed²) is beyond the doubles");
  check(std::isfinite(set.charge * set.charge),
        named(line, physics::CHARGE) + ": " + as_given(physics::CHARGE) +
            " is too large: the charges' energy (charge²) is beyond the doubles");
  // With no steps there are no statistics to spare; otherwise at least one
  // step must be left for them.
  check(o.skip == 0 || o.skip < o.steps, "--skip: " + std::to_string(o.skip) + " leaves none of the " +
                                             std::to_string(o.steps) + " steps for the statistics");
  return o;
}

// Statistics of one dipole over the recorded steps.
struct DipoleStats {
  Running kinetic, translation, rotation;
};

// The stuck pair as one rigid body, over the recorded steps that ended
// stuck: its translation (both dipoles' centres move with the midpoint) and
// its rotation about the midpoint, each over that step's kT.
struct PairStats {
  Running translation, rotation;
};

// What the steps themselves did, over the whole run: how finely the dipoles'
// motion was resolved, how much the rescaling had to put right in one step
// (the honest measure of what a step failed to conserve; steps in which the
// pair stuck or came apart are kept apart, since their heat of binding is
// the rescaling's to hand on), and whether a charge ever ended a step
// outside the box.
struct StepAudit {
  long long steps = 0, substeps = 0, outside = 0, events = 0;
  int most_substeps = 0;
  long most_events = 0;
  double largest_correction = 0, largest_binding_correction = 0;
  // The pair: steps that ended stuck, how often it stuck, how often an
  // impact broke it apart, how often it came apart by the rule.
  long long stuck_steps = 0, stickings = 0, breakups = 0, releases = 0;
  // Heat of binding: the least a sticking step made (never below 0 but for
  // rounding), as a fraction of the total held; breakups without the energy
  // to part; breakups after which the pair got beyond 3 r before it stuck
  // again; the binding energy (−potential) summed over the stuck steps.
  double least_heat = std::numeric_limits<double>::infinity(), binding = 0;
  long long unable_to_part = 0, escaped = 0;
  bool watching = false;
  // Every CONTACT_SAMPLE-th step: pairs (gas–gas, gas–charge) found
  // overlapping beyond rounding and still approaching, and the steps looked at.
  static constexpr long long CONTACT_SAMPLE = 100;
  long long overlapping = 0, sampled = 0;
  void add(const ParticleSystem& s) {
    const physics::StepRecord& rec = s.last_step();
    ++steps;
    const bool stuck = rec.parts.stuck;
    stuck_steps += stuck ? 1 : 0;
    if (stuck) binding -= rec.potential;
    stickings += rec.stickings;
    breakups += rec.breakups;
    releases += rec.releases;
    substeps += rec.substeps;
    events += rec.events;
    most_substeps = std::max(most_substeps, rec.substeps);
    most_events = std::max(most_events, rec.events);
    if (rec.stickings + rec.breakups + rec.releases == 0) {
      largest_correction = std::max(largest_correction, rec.correction);
    } else {
      largest_binding_correction = std::max(largest_binding_correction, rec.correction);
    }
    if (rec.stickings > 0) least_heat = std::min(least_heat, rec.heat / std::abs(s.full + s.full_p));
    if (rec.breakups > 0 && !(rec.parting > 0)) ++unable_to_part;
    if (rec.breakups > 0) watching = true;
    if (watching && stuck) watching = false;
    if (watching && opposite_distance(s) > 3 * s.r) {
      ++escaped;
      watching = false;
    }
    if (steps % CONTACT_SAMPLE == 0) {
      ++sampled;
      overlapping += overlapping_and_approaching(s);
    }
    for (const auto& d : s.dipoles) {
      const auto [plus, minus] = d.get_positions();
      for (const auto& e : {plus, minus}) {
        if (!(e.x() >= 0 && e.x() <= s.max_width && e.y() >= 0 && e.y() <= s.max_height)) {
          ++outside;
          return;
        }
      }
    }
  }
  // Pairs overlapping by more than rounding and still approaching: what no
  // step may leave (every pair looked at).
  static long long overlapping_and_approaching(const ParticleSystem& s) {
    long long found = 0;
    const auto& g = s.entities;
    std::array<physics::ChargeEnd, 4> ends;
    for (int e = 0; e < 4; ++e) ends[static_cast<std::size_t>(e)] = s.charge_end(e);
    for (int i = 0; i < s.count; ++i) {
      const physics::Vec2 p(g(i, physics::X), g(i, physics::Y)), v(g(i, physics::VX), g(i, physics::VY));
      for (int j = i + 1; j < s.count; ++j) {
        const physics::Vec2 d = physics::Vec2(g(j, physics::X), g(j, physics::Y)) - p;
        const double dd = physics::dot(d, d);
        if (!(dd < s.gas_contact_sq() * (1 - 1e-9)) || dd == 0) continue;
        if (physics::dot(d, physics::Vec2(g(j, physics::VX), g(j, physics::VY)) - v) < 0) ++found;
      }
      for (const auto& end : ends) {
        const physics::Vec2 d = p - end.q;
        const double dd = physics::dot(d, d);
        if (dd < s.charge_contact_sq() * (1 - 1e-9) && dd > 0 && physics::dot(d, v - end.v) < 0) ++found;
      }
    }
    return found;
  }
  // The distance between the closest opposite ends of the two dipoles.
  static double opposite_distance(const ParticleSystem& s) {
    const auto [a_plus, a_minus] = s.dipoles[0].get_positions();
    const auto [b_plus, b_minus] = s.dipoles[1].get_positions();
    return std::min(physics::length(a_plus - b_minus), physics::length(a_minus - b_plus));
  }
};

void print_summary(std::ostream& out, const Options& o, long long recorded, const DipoleStats (&dip)[2],
                   const Running& gas_kt, const StepAudit& audit, const PairStats& pair) {
  out << std::setprecision(6);
  out << "summary: " << o.steps << " steps, statistics over the last " << recorded << " (seed " << *o.setup.seed
      << ")\n";
  if (audit.steps > 0) {
    out << "steps: sub-steps per step " << static_cast<double>(audit.substeps) / static_cast<double>(audit.steps)
        << " on average, " << audit.most_substeps << " at most; largest rescaling correction "
        << audit.largest_correction << " of the total energy (steps in which the pair neither stuck nor came apart);"
        << " charges outside the box after " << audit.outside << " steps\n";
    out << "pair: stuck after " << audit.stuck_steps << " of the steps (share "
        << static_cast<double>(audit.stuck_steps) / static_cast<double>(audit.steps) << "); stuck " << audit.stickings
        << " times, broken apart by a gas impact " << audit.breakups << " times, came apart by the rule "
        << audit.releases << " times\n";
    out << "events: " << static_cast<double>(audit.events) / static_cast<double>(audit.steps) << " a step on average, "
        << audit.most_events << " at most; largest correction in steps that stuck or"
        << " came apart " << audit.largest_binding_correction << "; overlapping and approaching "
        << audit.overlapping << " pairs in " << audit.sampled << " steps looked at\n";
    if (audit.stickings > 0 || audit.breakups > 0) {
      out << "binding: least heat of a sticking " << audit.least_heat << " of the total energy; breakups without"
          << " the energy to part " << audit.unable_to_part << "; breakups after which the pair got beyond 3 r "
          << audit.escaped << " of " << audit.breakups;
      if (audit.stuck_steps > 0) {
        out << "; mean binding energy while stuck " << audit.binding / static_cast<double>(audit.stuck_steps);
      }
      out << "\n";
    }
  }
  const double kt = gas_kt.mean;
  for (int k = 0; k < 2; ++k) {
    const auto& s = dip[k];
    out << "dipole " << k + 1 << ": mean K " << s.kinetic.mean << ", sd " << s.kinetic.sd();
    if (s.kinetic.mean > 0) out << ", sd/mean " << s.kinetic.sd() / s.kinetic.mean;
    out << "; translation " << s.translation.mean << ", rotation " << s.rotation.mean << "\n";
  }
  const int gas_count = o.setup.count;
  if (gas_count == 0) {
    out << "gas: none (kT is the mean kinetic energy per gas particle; no ratios)\n";
    return;
  }
  if (recorded == 0) {
    out << "gas: " << gas_count << " particles, no steps recorded (no kT, no ratios)\n";
    return;
  }
  if (!(kt > 0)) {
    out << "gas: kT = 0 (" << gas_count << " particles at rest: the gas has no temperature; no ratios)\n";
    return;
  }
  out << "gas: kT = " << kt << " (mean kinetic energy per gas particle)\n";
  for (int k = 0; k < 2; ++k) {
    const auto& s = dip[k];
    out << "dipole " << k + 1 << ": mean K / kT " << s.kinetic.mean / kt << " (equipartition 1.5)"
        << ", translation / kT " << s.translation.mean / kt << " (1.0)"
        << ", rotation / kT " << s.rotation.mean / kt << " (0.5)\n";
  }
  if (pair.translation.n > 0) {
    out << "stuck pair: translation / kT " << pair.translation.mean << " (1.0), rotation / kT " << pair.rotation.mean
        << " (0.5), over " << pair.translation.n << " steps\n";
  }
}

// The set-up picks one start point for each particle, with replacement, on a
// grid 2.5 radii apart; with more particles than points some must start on
// top of one another.
void check_gas_fits(const Options& o) {
  const physics::Setup& s = o.setup;
  const std::string problem = ParticleSystem::gas_fit_problem(s.count, s.radius, s.max_width, s.max_height);
  check(problem.empty(), "--count: " + problem);
}

// A file written as the window's save writes its files: into a temporary
// file beside it, renamed over it once complete, so that a failed write (a
// full disk) leaves neither a cut file nor a lost old one. The temporary
// file is made at once, so that a path that cannot be written is refused
// before the run, and removed unless the file was put in place.
class FileInPlace {
 public:
  explicit FileInPlace(const std::string& file) : name_(file), target_(file) {
    std::error_code ec;
    check(!fs::is_directory(target_, ec), "--histogram: " + cli::quoted(file) + " is a folder");
    std::random_device random;
    std::ostringstream name;
    name << '.' << target_.filename().string() << '.' << std::hex << ((std::uint64_t{random()} << 32) ^ random())
         << ".part";
    temporary_ = target_.parent_path() / name.str();
    errno = 0;
    std::ofstream probe(temporary_, std::ios::binary);
    check(static_cast<bool>(probe), "--histogram: cannot write " + cli::quoted(file) + ": " + reason());
    made_ = true;
  }
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;
  ~FileInPlace() {
    std::error_code ignored;
    if (made_) fs::remove(temporary_, ignored);
  }

  const std::string& name() const { return name_; }
  // Writes the file by `write` and puts it in place: "" when done, else why
  // not (the file as it was).
  std::string commit(const std::function<void(std::ostream&)>& write) {
    errno = 0;
    std::ofstream out(temporary_, std::ios::binary | std::ios::trunc);
    if (out) write(out);
    if (out) out.flush();
    out.close();
    if (!out) return reason();
    std::error_code ec;
    fs::rename(temporary_, target_, ec);
    if (ec) return ec.message();
    made_ = false;
    return {};
  }

 private:
  // What the C library said of the last failure (errno), else an I/O error.
  static std::string reason() {
    const int code = errno;
    return std::generic_category().message(code != 0 ? code : EIO);
  }
  std::string name_;
  fs::path target_, temporary_;
  bool made_ = false;
};

// The histograms of the whole run after --skip, with what the fit needs for
// the inefficiency of each: block counts of every energy series (as the
// window keeps them), each gas particle's speeds as a block of its own (the
// particles are independent of one another; each one's speed is correlated
// over its collision time), and the energy series themselves for a run too
// short for whole blocks.
struct LessonRecord {
  physics::LessonHistograms histograms;
  physics::LessonBlocks blocks;
  physics::ParticleBlocks particles;
  std::array<std::vector<double>, physics::LessonHistograms::SERIES> series;
  std::vector<double> speeds, units;

  LessonRecord() { blocks.clear(0); }

  void add(const ParticleSystem& sys, const physics::StepRecord& rec) {
    const physics::EnergyParts& parts = rec.parts;
    const physics::PartValues values = physics::part_values(parts);
    const double k1 = rec.kinetic[0], k2 = rec.kinetic[1];
    histograms.add_energies(k1, k2, values.data());
    blocks.step(k1, k2, values.data());
    physics::LessonHistograms::for_each_energy(
        k1, k2, values.data(),
        [&](physics::LessonHistograms::Series s, double x) { series[static_cast<std::size_t>(s)].push_back(x); });
    if (sys.count <= 0) return;
    sys.gas_speeds(speeds);
    histograms.add_gas(speeds, parts.kT, sys.m);
    if (parts.kT > 0 && std::isfinite(parts.kT) && sys.m > 0) {
      const double unit = std::sqrt(parts.kT / sys.m);
      units.resize(speeds.size());
      for (std::size_t j = 0; j < speeds.size(); ++j) units[j] = speeds[j] / unit;
      particles.add(units);
    }
  }

  double inefficiency(physics::LessonHistograms::Series s) const {
    const double g = s == physics::LessonHistograms::GAS ? particles.inefficiency() : blocks.inefficiency(s);
    return std::isfinite(g) ? g : physics::inefficiency(series[static_cast<std::size_t>(s)]);
  }

  // Writes the file and a line a series to `summary`; false (with a
  // message) when the file could not be written whole.
  bool write(FileInPlace& file, std::ostream& summary) {
    using L = physics::LessonHistograms;
    std::array<physics::Fit, L::SERIES> fits;
    std::vector<physics::HistogramSeries> out;
    summary << "histograms (chi2/dof of each against its law):\n";
    for (int s = 0; s < L::SERIES; ++s) {
      const auto id = static_cast<L::Series>(s);
      fits[static_cast<std::size_t>(s)] = physics::fit(
          histograms.histogram(id), [id](double x) { return L::cdf(id, x); }, inefficiency(id));
      out.push_back({L::name(id), L::law(id), &histograms.histogram(id), &fits[static_cast<std::size_t>(s)]});
      const physics::Fit& f = fits[static_cast<std::size_t>(s)];
      summary << "  " << L::name(id) << " against " << L::law(id) << ": " << histograms.histogram(id).total()
              << " samples";
      if (f.dof > 0) {
        summary << ", chi2/dof " << f.chi2_per_dof << " over " << f.dof << " ("
                << (f.agrees ? "agrees" : "does not agree")
                << (f.too_small ? "; implausibly small: errors too large?" : "") << ")";
      }
      summary << '\n';
    }
    const std::string failed = file.commit([&](std::ostream& stream) { physics::write_histograms(stream, out); });
    if (!failed.empty()) {
      std::cerr << "dipole-sim: --histogram: could not write " << file.name() << ": " << failed << "\n";
      return false;
    }
    return true;
  }
};

// A write to the standard output failed (a full disk, or a closed pipe while
// SIGPIPE is ignored): the run ends there, with the reason, instead of going
// on unseen.
int output_failed() {
  const int code = errno;
  std::cerr << "dipole-sim: could not write the standard output"
            << (code != 0 ? ": " + std::generic_category().message(code) : std::string()) << "\n";
  return 1;
}

int run(const Options& o) {
  ParticleSystem sys(o.setup);
  check_gas_fits(o);
  std::optional<FileInPlace> histogram_file;
  if (!o.histogram.empty()) histogram_file.emplace(o.histogram);
  std::cout << std::setprecision(12);
  if (o.csv && o.every > 0) physics::write_run_header(std::cout);

  DipoleStats dip[2];
  PairStats pair;
  Running gas;
  StepAudit audit;
  LessonRecord lesson;
  sweep::RunStats stats(o.steps - o.skip);
  // The time as the window's history keeps it: a running sum of the steps
  // (so that a saved run and this CSV are the same text).
  double time = 0;
  for (long long step = 1; step <= o.steps; ++step) {
    try {
      sys.proceed(physics::DEMO_DT);
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "dipole-sim: step " << step << " failed: " << e.what() << "\n";
      return 1;
    }
    const physics::StepRecord& rec = sys.last_step();
    const physics::EnergyParts& parts = rec.parts;
    audit.add(sys);
    time += physics::DEMO_DT;
    const std::string bad = sweep::non_finite_column(rec);
    if (!bad.empty()) {
      std::cout.flush();
      std::cerr << "dipole-sim: step " << step << " gave a non-finite energy: " << bad << "\n";
      return 1;
    }
    if (o.every > 0 && step % o.every == 0) {
      if (o.csv) {
        physics::write_run_row(std::cout, physics::run_row(time, rec));
      } else {
        std::cout << "step " << step << "  t " << time << "  K1 " << rec.kinetic[0] << "  K2 " << rec.kinetic[1]
                  << "  U " << rec.potential << "  E " << rec.total << '\n';
      }
      if (!std::cout) return output_failed();
    }
    if (step <= o.skip) continue;
    stats.add(rec);
    for (int k = 0; k < 2; ++k) {
      dip[k].kinetic.add(rec.kinetic[k]);
      dip[k].translation.add(parts.translation[k]);
      dip[k].rotation.add(parts.rotation[k]);
    }
    if (o.setup.count > 0) gas.add(parts.kT);
    if (parts.stuck && parts.kT > 0) {
      pair.translation.add((parts.translation[0] + parts.translation[1]) / parts.kT);
      pair.rotation.add((parts.rotation[0] + parts.rotation[1]) / parts.kT);
    }
    if (!o.histogram.empty()) lesson.add(sys, rec);
  }
  const long long recorded = o.steps - o.skip;
  std::cout.flush();  // the CSV before a summary on the error stream
  if (!std::cout) return output_failed();
  print_summary(o.csv ? std::cerr : std::cout, o, recorded, dip, gas, audit, pair);
  if (histogram_file && !lesson.write(*histogram_file, o.csv ? std::cerr : std::cout)) return 1;
  if (o.result) {
    sweep::Definition single;
    single.base = sweep::values_of(o.setup);
    single.first_seed = *o.setup.seed;
    single.steps = o.steps;
    single.skip = o.skip;
    std::cout << sweep::run_header() << '\n' << sweep::run_row(single, 0, stats.figures()) << '\n';
  }
  std::cout.flush();
  if (!std::cout) return output_failed();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "sweep") return sweep::sweep_main(argc, argv);
  std::optional<Options> options;
  try {
    options = parse(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (!options) return 0;
    return run(*options);
  } catch (const cli::BadCommandLine& e) {
    std::cerr << "dipole-sim: " << e.what() << " (see --help)\n";
  } catch (const BadOption& e) {
    std::cerr << "dipole-sim: " << e.what() << " (see --help)\n";
  } catch (const std::invalid_argument& e) {  // the system refused the box or radius
    std::cerr << "dipole-sim: " << e.what() << " (see --help)\n";
  }
  return 2;
}
