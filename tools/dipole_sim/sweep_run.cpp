#include "sweep_run.hpp"

#include "physics/run_record.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>

namespace sweep {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

std::string shown(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

Values values_of(const physics::Setup& s) {
  Values v{};
  for (std::size_t p = 0; p < PARAMETER_COUNT; ++p) v[p] = s.get(Parameter(p));
  return v;
}

physics::Setup setup_of(const Values& v) {
  physics::Setup s;
  for (std::size_t p = 0; p < PARAMETER_COUNT; ++p) s.set(Parameter(p), v[p]);
  return s;
}

std::optional<Parameter> find_parameter(std::string_view name) {
  for (std::size_t p = 0; p < PARAMETER_COUNT; ++p)
    if (option_name(Parameter(p)) == name) return Parameter(p);
  return std::nullopt;
}

std::string parameter_names() {
  std::string out;
  for (const physics::ParameterInfo& p : physics::PARAMETERS) out += (out.empty() ? "" : ", ") + std::string(p.option);
  return out;
}

std::string value_problem(Parameter p, double v) {
  if (!std::isfinite(v)) return "is not a finite number";
  switch (physics::info(p).accepts) {
    case physics::Accepts::WHOLE:
      if (v != std::floor(v)) return "is not a whole number";
      if (v < 0) return "is too small (at least 0)";
      if (v > physics::MAX_COUNT) return "is too large (at most " + std::to_string(physics::MAX_COUNT) + ")";
      break;
    case physics::Accepts::POSITIVE:
      if (!(v > 0)) return "must be above 0";
      break;
    case physics::Accepts::AT_LEAST_0:
      if (!(v >= 0)) return "must be at least 0";
      break;
  }
  return "";
}

double parse_value(Parameter p, const std::string& option, const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || end != text.data() + text.size() ||
      (ec != std::errc{} && ec != std::errc::result_out_of_range))
    throw std::invalid_argument(option + ": '" + text + "' is not a number");
  if (ec != std::errc{}) throw std::invalid_argument(option + ": " + text + " is not a finite number");
  const std::string problem = value_problem(p, v);
  if (!problem.empty()) throw std::invalid_argument(option + ": " + text + " " + problem);
  return v;
}

std::string setup_problem(const Values& v) {
  const int count = static_cast<int>(v[COUNT]);
  std::string problem = physics::ParticleSystem::gas_fit_problem(count, v[RADIUS], v[WIDTH], v[HEIGHT]);
  if (!problem.empty()) return problem;
  if (!std::isfinite(v[MASS] * v[SPEED] * v[SPEED]))
    return "speed " + shown(v[SPEED]) + " is too large: the gas's energy (mass · speed²) is beyond the doubles";
  if (!std::isfinite(v[CHARGE] * v[CHARGE]))
    return "charge " + shown(v[CHARGE]) + " is too large: the charges' energy (charge²) is beyond the doubles";
  try {
    make_system({v, 0, 0, 0});
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

// ---------------------------------------------------------------------------

void RatioMean::resize(int batches) {
  num_.assign(static_cast<std::size_t>(batches), 0);
  den_.assign(static_cast<std::size_t>(batches), 0);
}

double RatioMean::mean() const {
  double num = 0, den = 0;
  for (std::size_t b = 0; b < num_.size(); ++b) {
    num += num_[b];
    den += den_[b];
  }
  return den != 0 ? num / den : NaN;
}

double RatioMean::error() const {
  const std::size_t b = num_.size();
  const double r = mean();
  if (b < 2 || !std::isfinite(r)) return NaN;
  double den = 0, sq = 0;
  for (std::size_t i = 0; i < b; ++i) {
    den += den_[i];
    const double resid = num_[i] - r * den_[i];
    sq += resid * resid;
  }
  const double bd = static_cast<double>(b);
  return std::sqrt(bd / (bd - 1) * sq) / std::abs(den);
}

RunStats::RunStats(long long recorded_steps)
    : n_(recorded_steps),
      batches_(static_cast<int>(std::min<long long>(RatioMean::BATCHES, std::max<long long>(recorded_steps, 1)))) {
  for (RatioMean* m : {&kT_, &stuck_, &free_, &stuck_k_, &binding_, &heat_}) m->resize(batches_);
  for (int k = 0; k < 2; ++k)
    for (RatioMean* m : {&kinetic_[k], &translation_[k], &rotation_[k]}) m->resize(batches_);
}

void RunStats::add(const physics::StepRecord& rec) {
  const int b = static_cast<int>(at_ * batches_ / n_);
  ++at_;
  const physics::EnergyParts& parts = rec.parts;
  const bool stuck = parts.stuck;
  stickings_ += rec.stickings;
  breakups_ += rec.breakups;
  heat_.add(b, rec.heat, rec.stickings);
  stuck_.add(b, stuck ? 1 : 0, 1);
  if (stuck) binding_.add(b, -rec.potential, 1);
  // Without a warm gas there is no kT to measure the energies by.
  const double kT = parts.kT;
  if (!std::isfinite(kT)) return;
  kT_.add(b, kT, 1);
  for (int k = 0; k < 2; ++k) {
    kinetic_[k].add(b, rec.kinetic[k], kT);
    translation_[k].add(b, parts.translation[k], kT);
    rotation_[k].add(b, parts.rotation[k], kT);
  }
  (stuck ? stuck_k_ : free_).add(b, rec.kinetic[0] + rec.kinetic[1], kT);
}

RunFigures RunStats::figures() const {
  RunFigures f;
  f.kT = kT_.mean();
  f.kT_err = kT_.error();
  for (int k = 0; k < 2; ++k) {
    f.kinetic[k] = kinetic_[k].mean();
    f.kinetic_err[k] = kinetic_[k].error();
    f.translation[k] = translation_[k].mean();
    f.translation_err[k] = translation_[k].error();
    f.rotation[k] = rotation_[k].mean();
    f.rotation_err[k] = rotation_[k].error();
  }
  f.free_kinetic = free_.mean();
  f.free_kinetic_err = free_.error();
  f.stuck_kinetic = stuck_k_.mean();
  f.stuck_kinetic_err = stuck_k_.error();
  f.stuck_share = stuck_.mean();
  f.stuck_share_err = stuck_.error();
  f.stickings = stickings_;
  f.breakups = breakups_;
  f.heat = heat_.mean();
  f.heat_err = heat_.error();
  f.binding = binding_.mean();
  f.binding_err = binding_.error();
  return f;
}

// ---------------------------------------------------------------------------

physics::ParticleSystem make_system(const RunSpec& spec) {
  return physics::ParticleSystem(setup_of(spec.values).with_seed(spec.seed));
}

std::string non_finite_column(const physics::StepRecord& step) {
  const physics::RunRow row = physics::run_row(0, step);
  for (std::size_t c = 1; c < row.size(); ++c) {
    if (c == physics::KT_COLUMN || std::isfinite(row[c])) continue;
    return std::string(physics::RUN_COLUMNS[c]) + " = " + (std::isnan(row[c]) ? "nan" : shown(row[c]));
  }
  return "";
}

RunFigures simulate(const RunSpec& spec) {
  const auto start = std::chrono::steady_clock::now();
  physics::ParticleSystem sys = make_system(spec);
  RunStats stats(spec.steps - spec.skip);
  for (long long step = 1; step <= spec.steps; ++step) {
    try {
      sys.proceed(physics::DEMO_DT);
    } catch (const std::exception& e) {
      throw RunFailed("step " + std::to_string(step) + " failed: " + e.what());
    }
    const physics::StepRecord& rec = sys.last_step();
    const std::string bad = non_finite_column(rec);
    if (!bad.empty()) throw RunFailed("step " + std::to_string(step) + " gave a non-finite energy: " + bad);
    if (step > spec.skip) stats.add(rec);
  }
  RunFigures f = stats.figures();
  f.wall_time = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return f;
}

}  // namespace sweep
