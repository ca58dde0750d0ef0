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
#include <limits>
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
  // The bin x falls in; -1 outside the range (and for NaN).
  int bin_of(double x) const;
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
//              standard deviations of the figure itself;
//   too_small  chi2/dof below 1 - 3 sqrt(2 / dof): the data lie closer to
//              the law than their errors allow, so the errors are too large
//              (or the samples not what they seem).
struct Fit {
  std::vector<double> expected;  // the law's mean density over each bin
  std::vector<double> error;     // of the observed density, per bin
  double chi2_per_dof = 0;       // NaN with fewer than two usable bins
  int dof = 0;
  bool agrees = false;
  bool too_small = false;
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

// The statistical inefficiency of a histogram's bin fractions, from blocks
// of its samples: with c_bi the count of bin i in block b, n_b the block's
// samples (out of range included), p_i = sum_b c_bi / sum_b n_b,
//     g = B/(B - 1) · sum_i sum_b (c_bi - n_b p_i)^2 / sum_i p_i (1 - p_i) sum_b n_b,
// the bins' block variances against the variance of independent samples,
// pooled over the bins. Honest once the blocks are long against the
// samples' correlation (or independent of one another, as the gas's
// particles are). The sums over the blocks are kept here; blocks enter and
// leave.
class BlockCounts {
 public:
  explicit BlockCounts(int bins = 0);
  void clear();
  // A block of `samples` samples with these bin counts enters (by = +1) or
  // leaves (by = -1).
  template <class Count>
  void change(const std::vector<Count>& counts, std::int64_t samples, int by) {
    for (std::size_t i = 0; i < counts.size() && i < c_.size(); ++i) {
      const auto v = static_cast<std::int64_t>(counts[i]);
      if (v == 0) continue;
      c_[i] += by * v;
      cc_[i] += by * v * v;
      cn_[i] += by * v * samples;
    }
    n_ += by * samples;
    nn_ += by * samples * samples;
    blocks_ += by;
  }
  std::int64_t blocks() const { return blocks_; }
  // g as above; NaN with fewer than two blocks or no spread to weigh.
  double inefficiency() const;

  // The same figure from sums kept elsewhere: per bin sum_b c_bi, sum_b
  // c_bi^2 and sum_b c_bi n_b; sum_b n_b, sum_b n_b^2; the blocks.
  static double pooled(const std::vector<std::int64_t>& c, const std::vector<std::int64_t>& cc,
                       const std::vector<double>& cn, double n, double nn, double blocks);

 private:
  std::vector<std::int64_t> c_, cc_, cn_;
  std::int64_t n_ = 0, nn_ = 0, blocks_ = 0;
};

// The block counts of one series of a sliding window, step by step: blocks
// of every length BASE·2^k are kept at once, aligned on their own length,
// and the estimate takes the longest length that still has MIN_BLOCKS whole
// blocks in the window (the longest blocks are the ones least shortened by
// the correlation). A step may bring no sample (a series that pauses, as a
// free dipole's while the pair is stuck). No pass over the window.
class SlidingBlockCounts {
 public:
  static constexpr std::size_t BASE = 256;
  static constexpr int LEVELS = 7;  // 256 ... 16,384 steps
  static constexpr std::size_t MIN_BLOCKS = 16;

  explicit SlidingBlockCounts(int bins);
  // Empties it; the next step has sequence number `origin`.
  void clear(std::uint64_t origin);
  // The next step: a sample in `bin` (-1: outside the range), or none.
  void step(bool sampled, int bin);
  // The window now starts at sequence number first_seq: blocks that begin
  // before it leave.
  void expire(std::uint64_t first_seq);
  // NaN while no length has MIN_BLOCKS whole blocks in the window.
  double inefficiency() const;

 private:
  struct Block {
    std::uint64_t first;
    std::vector<std::uint16_t> counts;
    std::int64_t samples;
  };
  struct Level {
    std::size_t length = 0;
    std::vector<std::uint16_t> partial;  // the block being filled
    std::int64_t partial_samples = 0;
    std::size_t filled = 0;  // its steps so far
    std::deque<Block> blocks;
    BlockCounts sums;
  };
  int bins_;
  std::array<Level, LEVELS> levels_;
  std::vector<std::vector<std::uint16_t>> spare_;  // counts of blocks that left, for reuse
  std::uint64_t next_seq_ = 0, first_seq_ = 0;
};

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

  // What one step's energies give: each series' value (x in units of kT)
  // in turn, through `put(series, x)`. Nothing without a warm gas.
  template <class Put>
  static void for_each_energy(double k1, double k2, const double parts[6], Put&& put) {
    const double kT = parts[0];
    if (!(kT > 0) || kT == std::numeric_limits<double>::infinity()) return;
    if (parts[5] != 0) {  // stuck: one rigid body
      put(PAIR, (k1 + k2) / kT);
      return;
    }
    put(TOTAL1, k1 / kT);
    put(TRANS1, parts[1] / kT);
    put(ROT1, parts[2] / kT);
    put(TOTAL2, k2 / kT);
    put(TRANS2, parts[3] / kT);
    put(ROT2, parts[4] / kT);
  }

 private:
  std::array<Histogram, SERIES> h_;
};

// The block counts of every energy series of the lesson over a sliding
// window (the window's steps in order, the oldest leaving), for the
// inefficiency of each series' histogram.
class LessonBlocks {
 public:
  LessonBlocks();
  void clear(std::uint64_t origin);
  // One step's energies, as LessonHistograms::add_energies takes them.
  void step(double k1, double k2, const double parts[6]);
  void expire(std::uint64_t first_seq);
  // NaN while the window is too short (and for the gas, kept elsewhere).
  double inefficiency(LessonHistograms::Series s) const;

 private:
  std::vector<SlidingBlockCounts> series_;  // the energy series, GAS excluded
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
  // The statistical inefficiency of the pooled speeds. A particle keeps its
  // speed for about a mean free time, so snapshots closer than that repeat
  // it; the particles are independent of one another. With at least
  // PARTICLE_BLOCKS particles each particle's speeds are one block
  // (BlockCounts): the spread of the particles' own histograms says how
  // much the repeats weigh. With fewer, from the mean free time tau: g = 1 +
  // 2 tau / spacing (spacing: the mean simulated time between the pooled
  // snapshots), never more than the snapshots pooled. At least 1.
  static constexpr std::size_t PARTICLE_BLOCKS = 16;
  double inefficiency(double mean_free_time) const;

 private:
  struct Snapshot {
    std::vector<double> units;  // speeds in units of sqrt(kT/m)
    double time;
  };
  void count(const std::vector<double>& units, int by);  // into the particles' histograms
  std::size_t capacity_;
  std::deque<Snapshot> pool_;
  Histogram h_;
  // Each particle's bin counts over the pool (particles × bins), and per bin
  // the sums over the particles of the count and of its square.
  std::vector<std::int64_t> particle_counts_, c_, cc_;
  std::size_t particles_ = 0;
};

// The inefficiency of a whole run's gas histogram from each particle's
// speeds over the run (each particle a block, as SpeedPool does): add every
// step's speeds in units of sqrt(kT/m), particles in the same order.
class ParticleBlocks {
 public:
  void add(const std::vector<double>& units);
  double inefficiency() const;  // NaN with fewer than two particles

 private:
  Histogram shape_{0, LessonHistograms::SPEED_TOP, LessonHistograms::SPEED_BINS};
  std::vector<std::vector<std::int64_t>> counts_;  // per particle
  std::int64_t steps_ = 0;
};

// The mean free time of a gas of `count` hard disks of `radius` in a box of
// width x height at temperature kT and particle mass m: 1 / (n 4 radius
// <v_rel>), with n the number density and <v_rel> = sqrt(2) <v> =
// sqrt(pi kT / m) the mean relative speed of the 2-D Maxwell law. Infinite
// without collisions (no radius, no other particle, no warmth).
double mean_free_time(int count, double radius, double width, double height, double kT, double m);

}  // namespace physics
