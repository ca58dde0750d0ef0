// One run of a sweep: the ten parameters, a seed and a length, stepped as a
// single dipole-sim run steps them, reduced to the figures a row of the
// sweep's table holds.
//
// Index
//   [SECTION] Parameters   the ten parameters by name, their bounds
//   [SECTION] RunStats     what a run's recorded steps add up to
//   [SECTION] simulate     one whole run
#pragma once

#include "physics/particle_system.hpp"
#include "physics/parameters.hpp"
#include "physics/scenarios.hpp"
#include "physics/setup.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

// ---------------------------------------------------------------------------
// [SECTION] Parameters
// ---------------------------------------------------------------------------

// The ten parameters of physics/parameters.hpp, by their row of its table
// and by the name of their dipole-sim option; a set-up's values as an array
// in the table's order.
using physics::Parameter;
using enum physics::Parameter;
inline constexpr std::size_t PARAMETER_COUNT = physics::PARAMETER_COUNT;
using Values = std::array<double, PARAMETER_COUNT>;

inline std::string_view option_name(Parameter p) { return physics::info(p).option; }
Values values_of(const physics::Setup& s);
physics::Setup setup_of(const Values& v);

// The parameter of that name; nullopt for none.
std::optional<Parameter> find_parameter(std::string_view name);
// "count, speed, ...": what a message offers.
std::string parameter_names();
// The table's defaults, and a scenario's values.
inline Values default_values() { return values_of(physics::Setup{}); }
inline Values scenario_values(const physics::Scenario& s) { return values_of(s.setup); }

// A parameter's value as the user gave it, checked against its bounds:
// std::invalid_argument with the words "OPT: ..." naming `option`.
double parse_value(Parameter p, const std::string& option, const std::string& text);
// Why a value is outside its parameter's bounds ("" when it is inside).
std::string value_problem(Parameter p, double v);
// Why a whole set-up cannot be built ("" when it can): a gas that does not
// fit, energies beyond the doubles, a box the system refuses.
std::string setup_problem(const Values& v);

// ---------------------------------------------------------------------------
// [SECTION] RunStats
// ---------------------------------------------------------------------------

// A mean over the recorded steps as a ratio of two sums, sum(num)/sum(den),
// with its standard error from batch sums: the steps are cut into up to
// BATCHES consecutive batches, and the error is the spread of the batches'
// residuals num_b − R·den_b (the linearised error of a ratio; with den 1 the
// standard error of the batch means). Batches long against the correlation
// time make the error honest for a correlated series.
class RatioMean {
 public:
  static constexpr int BATCHES = 32;
  void resize(int batches);
  void add(int batch, double num, double den) {
    num_[static_cast<std::size_t>(batch)] += num;
    den_[static_cast<std::size_t>(batch)] += den;
  }
  double mean() const;   // NaN while the denominators add up to 0
  double error() const;  // NaN with fewer than 2 batches or no mean

 private:
  std::vector<double> num_, den_;
};

// The figures of one run, over its recorded steps (after the skipped ones).
struct RunFigures {
  double kT = 0, kT_err = 0;
  // Each dipole's kinetic energy, its translational and rotational parts,
  // over kT (the ratio of their means).
  std::array<double, 2> kinetic{}, kinetic_err{}, translation{}, translation_err{}, rotation{}, rotation_err{};
  // Both dipoles' kinetic energy K1 + K2 over kT, while free and while
  // stuck (equipartition: 3 for two free bodies, 1.5 for the one stuck).
  double free_kinetic = 0, free_kinetic_err = 0, stuck_kinetic = 0, stuck_kinetic_err = 0;
  double stuck_share = 0, stuck_share_err = 0;
  long long stickings = 0, breakups = 0;
  // The heat of binding: the kinetic energy a sticking turns into heat
  // (handed to the gas), on average over the stickings.
  double heat = 0, heat_err = 0;
  // The mean binding energy while stuck, −⟨U⟩ over the stuck steps.
  double binding = 0, binding_err = 0;
  double wall_time = 0;  // seconds
};

// Adds up the recorded steps of a run: add() after every recorded step.
class RunStats {
 public:
  explicit RunStats(long long recorded_steps);
  void add(const physics::StepRecord& step);
  RunFigures figures() const;

 private:
  long long n_, at_ = 0;
  int batches_;
  long long stickings_ = 0, breakups_ = 0;
  RatioMean kT_, stuck_, free_, stuck_k_, binding_, heat_;
  std::array<RatioMean, 2> kinetic_, translation_, rotation_;
};

// ---------------------------------------------------------------------------
// [SECTION] simulate
// ---------------------------------------------------------------------------

struct RunSpec {
  Values values{};
  std::uint64_t seed = 0;
  long long steps = 0, skip = 0;
};

// A step that failed or gave a non-finite energy: its words.
struct RunFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The system of a run, built as a single dipole-sim run builds it.
physics::ParticleSystem make_system(const RunSpec& spec);
// Steps the run as dipole-sim does and returns its figures; the wall time
// is the stepping's. Throws RunFailed.
RunFigures simulate(const RunSpec& spec);

// Why a step's row cannot be used ("" when it can): the first column, kT
// aside, that is not finite, as "kinetic1 = nan".
std::string non_finite_column(const physics::StepRecord& step);

}  // namespace sweep
