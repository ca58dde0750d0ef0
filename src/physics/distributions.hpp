// The lesson's distributions: histograms of the dipoles' kinetic energies in
// units of kT against the gamma law of their degrees of freedom, and of the
// gas speeds in units of sqrt(kT/m) against the two-dimensional Maxwell law,
// with a goodness-of-fit figure that allows for correlated samples.
//
// A body with f quadratic degrees of freedom in equilibrium at temperature T
// has kinetic energy K with K/kT ~ Gamma(f/2, 1): density
// x^(f/2 - 1) e^(-x) / Gamma(f/2). A free rigid dipole in the plane has
// f = 3 (2 of translation, 1 of rotation); its translational part alone
// f = 2 (the Boltzmann exponential), its rotational part f = 1. A gas
// particle's speed in units of sqrt(kT/m) has the density v e^(-v^2/2).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace physics {

// The gamma law of shape k (scale 1): density and distribution function.
// Exact closed forms for k = 1/2, 1 and 3/2; other shapes by the series of
// the regularised lower incomplete gamma function. 0 for x <= 0.
double gamma_density(double shape, double x);
double gamma_cdf(double shape, double x);
// The two-dimensional Maxwell law of speeds in units of sqrt(kT/m).
double maxwell_2d_density(double v);
double maxwell_2d_cdf(double v);

// A histogram of equal bins over [lo, hi) whose samples can also leave:
// add() and remove() are O(1), so that a sliding window is followed without
// a pass over it. Samples outside the range (and NaN) count in the total
// only.
class Histogram {
 public:
  Histogram(double lo, double hi, int bins);

  void add(double x) { change(x, +1); }
  void remove(double x) { change(x, -1); }
  // x enters `by` times (leaves, for a negative `by`).
  void change(double x, int by);
  void clear();

  int bins() const { return static_cast<int>(counts_.size()); }
  double lo() const { return lo_; }
  double hi() const { return hi_; }
  double width() const { return width_; }
  double edge(int i) const { return lo_ + width_ * i; }
  std::int64_t count(int i) const { return counts_[static_cast<std::size_t>(i)]; }
  std::int64_t total() const { return total_; }
  // The observed density in bin i: count / (total · width); 0 while empty.
  double density(int i) const;

 private:
  double lo_, hi_, width_;
  std::vector<std::int64_t> counts_;
  std::int64_t total_ = 0;
};

// A histogram against a law, with `inefficiency` g >= 1 the statistical
// inefficiency of the samples (g = 1: independent; g = 2 tau for a series
// with integrated correlation time tau, in samples): n samples then weigh as
// n / g independent ones.
//   error(i)   standard error of the observed density of bin i,
//              sqrt(g f (1 - f) / n) / width with f the expected fraction;
//   chi2/dof   sum over the bins expected to hold at least 5 g samples of
//              (observed - expected fraction)^2 / (g f (1 - f) / n), by
//              the number of those bins less one;
//   agrees     chi2/dof below 1 + 3 sqrt(2 / dof): no deviation beyond three
//              standard deviations of the figure itself.
struct Fit {
  std::vector<double> expected;  // the law's mean density over each bin
  std::vector<double> error;     // of the observed density, per bin
  double chi2_per_dof = 0;       // NaN with fewer than two usable bins
  int dof = 0;
  bool agrees = false;
};
using Cdf = std::function<double(double)>;
Fit fit(const Histogram& h, const Cdf& cdf, double inefficiency);

// One series of a histogram file: its name, the law drawn against it (for
// the file's readers), the histogram and its fit.
struct HistogramSeries {
  std::string name;
  std::string law;
  const Histogram* histogram;
  const Fit* fit;
};

// The file's form, shared by the window's Save and dipole-sim --histogram:
// a header "series,law,bin_lo,bin_hi,density,error,theory", then one line a
// bin of each series, numbers as %.17g ("nan" for NaN).
void write_histograms(std::ostream& out, const std::vector<HistogramSeries>& series);

// The statistical inefficiency of a series, by block averages: g = n s^2 /
// var with s the standard error of the mean from blocks of the longest
// length that still leaves 16 whole blocks, at least 1; 1 for fewer than
// 32 values. For a whole run (dipole-sim); the window follows its own.
double inefficiency(const std::vector<double>& values);

// The lesson's set of histograms. Each dipole's kinetic energy in units of
// kT while the pair is free: total (Gamma(3/2)), translational (Gamma(1)),
// rotational (Gamma(1/2)); the stuck pair's together, (K1 + K2)/kT
// (Gamma(3/2): one rigid body); the gas speeds in units of sqrt(kT/m).
class LessonHistograms {
 public:
  enum Series { TOTAL1, TRANS1, ROT1, TOTAL2, TRANS2, ROT2, PAIR, GAS, SERIES };
  static constexpr double ENERGY_TOP = 8, SPEED_TOP = 5;
  static constexpr int ENERGY_BINS = 40, SPEED_BINS = 50;

  LessonHistograms();

  // One step's energies (the step result's kinetic energies, the energy
  // parts), entering (by = +1) or leaving (by = -1) the set. Nothing
  // without a warm gas (kT not above 0).
  void add_energies(double k1, double k2, const double parts[6], int by = +1);
  // Gas speeds (sqrt(vx^2 + vy^2) of each row) at temperature kT and
  // particle mass m, entering or leaving.
  void add_gas(const std::vector<double>& speeds, double kT, double m, int by = +1);

  const Histogram& histogram(Series s) const { return h_[s]; }
  static const char* name(Series s);
  static const char* law(Series s);
  // The law's distribution function and density for a series.
  static double cdf(Series s, double x);
  static double density(Series s, double x);

  void clear();

 private:
  std::array<Histogram, SERIES> h_;
};

// Gas speeds pooled over the last few snapshots of the gas (a window's
// recent frames), so that their histogram stands still enough to read: a
// snapshot enters, in units of sqrt(kT/m) of its own kT, and the oldest
// leaves when there are more than `snapshots`. O(particles) a snapshot.
class SpeedPool {
 public:
  explicit SpeedPool(std::size_t snapshots);

  // Speeds of one snapshot at temperature kT, particle mass m, simulated
  // time `time`. A snapshot without a warm gas (kT not above 0, or m not
  // above 0) counts as none.
  void push(const std::vector<double>& speeds, double kT, double m, double time);
  void clear();

  const Histogram& histogram() const { return h_; }
  std::size_t snapshots() const { return pool_.size(); }
  // The statistical inefficiency of the pooled speeds: a particle keeps its
  // speed for about a mean free time tau, so snapshots closer than that
  // repeat it. g = 1 + 2 tau / spacing (spacing: the mean simulated time
  // between the pooled snapshots), never more than the snapshots pooled (a
  // snapshot repeated whole), at least 1.
  double inefficiency(double mean_free_time) const;

 private:
  struct Snapshot {
    std::vector<double> units;  // speeds in units of sqrt(kT/m)
    double time;
  };
  std::size_t capacity_;
  std::deque<Snapshot> pool_;
  Histogram h_;
};

// The mean free time of a gas of `count` hard disks of `radius` in a box of
// width x height at temperature kT and particle mass m: 1 / (n 4 radius
// <v_rel>), with n the number density and <v_rel> = sqrt(2) <v> =
// sqrt(pi kT / m) the mean relative speed of the 2-D Maxwell law. Infinite
// without collisions (no radius, no other particle, no warmth).
double mean_free_time(int count, double radius, double width, double height, double kT, double m);

}  // namespace physics
