// The equipartition readout: what the run's history says about the share of
// the gas's energy each dipole takes, next to what equipartition predicts
// for a free rigid dipole in two dimensions (two degrees of freedom of
// translation and one of rotation, ½ kT each, with kT the mean kinetic
// energy of a gas particle, which has two):
//     <K>/kT = 1.5 = 1.0 (translation) + 0.5 (rotation),
//     σ(K)/<K> = √(2/3) ≈ 0.82 (K is then a gamma variable of shape 3/2).
// While the two dipoles are stuck they are one rigid body, and together they
// hold the 1.5 kT of one.
#pragma once

#include "energy_history.hpp"

#include <array>
#include <string>
#include <vector>

namespace demo {

inline constexpr double PREDICTED_K = 1.5;
inline constexpr double PREDICTED_TRANSLATION = 1.0;
inline constexpr double PREDICTED_ROTATION = 0.5;
inline constexpr double PREDICTED_SPREAD = 0.816496580927726;  // √(2/3)

struct Equipartition {
  enum class Gas { NONE, AT_REST, WARM };
  Gas gas = Gas::NONE;
  double kT = 0;  // mean over the window
  struct Dipole {
    double k = 0;            // <K>/kT
    double k_error = 0;      // its standard error (NaN while the window is too short)
    double translation = 0;  // <translational part>/kT
    double rotation = 0;     // <rotational part>/kT
    double spread = 0;       // σ(K)/<K>
  };
  std::array<Dipole, 2> dipoles{};
  double stuck_share = 0;  // of the window's points
};

// The readout of the history's window. O(1): the history keeps running sums.
Equipartition read_equipartition(const SlidingHistory& history);

// The readout as text, in the language asked for: the kT line; with a warm
// gas, a note on the stuck share when the pair was stuck for part of the
// window, and a table of five columns (label, <K>/kT, translation,
// rotation, σ/<K>): the columns' heads, the predictions, one row per
// dipole. Figures have fixed decimals; <K>/kT carries its standard error
// rounded to one or two significant digits at the same decimal place
// ("1.50 ± 0.04"), and "—" while the window is too short for an estimate.
struct ReadoutTable {
  std::string kT_line;
  std::string stuck_note;                        // empty: the pair was free all the window
  std::vector<std::array<std::string, 5>> rows;  // heads, predictions, dipole 1, dipole 2; none without a warm gas
};
ReadoutTable readout_table(const Equipartition& e, bool russian);

// A real with three significant digits ("1.48", "0.0521", "1.23e+09"); "—"
// when not finite.
std::string three_digits(double v);
// A real with two decimals ("0.97"); "—" when not finite.
std::string two_decimals(double v);
// A value and its error: the error rounded to two significant digits when
// they begin with 1, else one, and the value at the same decimal place
// ("1.50 ± 0.04", "1.497 ± 0.012", "12 ± 3"); "—" when either is not finite
// or the error is negative.
std::string with_error(double value, double error);

}  // namespace demo
