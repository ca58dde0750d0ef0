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

// While the pair is stuck it is one rigid body of three degrees of freedom
// (1.5 kT) shared by the two dipoles: 0.75 kT each. Over a window in which
// it was stuck a share p of the time each dipole's <K>/kT is then expected
// at 1.5·(1 − p) + 0.75·p.
inline constexpr double PREDICTED_K_STUCK = 0.75;
double predicted_k(double stuck_share);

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

// The lesson as a curve over the window: at up to `points` times t (the
// ends of the history's lesson chunks, evenly through the window, the last
// one its end), each dipole's <K>/kT
// from the window's start to t (mean K over mean kT), its standard error
// (the readout's error of the whole window, times sqrt(n / m) for the m
// points up to t: the error of a mean shrinks as the root of its length),
// and the theory of the same stretch, predicted_k of its stuck share.
// Points whose values are not finite, or without a warm gas, count in no
// mean. Empty while the history has no data or no warm gas. O(chunks): no
// pass over the window.
struct LessonCurve {
  std::vector<double> times;
  std::array<std::vector<double>, 2> k, error;
  std::vector<double> theory;
};
LessonCurve lesson_curve(const SlidingHistory& history, std::size_t points);

// The readout as text, in the language asked for: the kT line; with a warm
// gas, a note on the stuck share when the pair was stuck for part of the
// window, and a table of five columns (label, <K>/kT, translation,
// rotation, σ/<K>): the columns' heads, the predictions, one row per
// dipole. With the pair stuck part of the window the prediction of <K>/kT
// is predicted_k of the share (the note says why) and the others, which
// the rigid pair shares out by its shape, read "—". Figures have fixed decimals; <K>/kT carries its standard error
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
// A real in engineering notation, three significant digits and a power of
// ten that is a multiple of three ("15.3·10⁶", "25.5", "5.00", "−1.20·10⁻³");
// "0" for 0, "—" when not finite.
std::string engineering(double v);
// A real with two decimals ("0.97"); "—" when not finite.
std::string two_decimals(double v);
// A value and its error: the error rounded to two significant digits when
// they begin with 1, else one, and the value at the same decimal place
// ("1.50 ± 0.04", "1.497 ± 0.012", "12 ± 3"); "—" when either is not finite
// or the error is negative.
std::string with_error(double value, double error);

}  // namespace demo
