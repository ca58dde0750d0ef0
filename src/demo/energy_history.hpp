// The energy history of a demonstration run and the statistics drawn from
// it.
//
// Index
//   [SECTION] WindowStats     running mean / population deviation of a window
//                             (and SlidingExtremes, running min / max)
//   [SECTION] SlidingHistory   times + four series in one sliding ring buffer
//   [SECTION] Text helpers    truncated integers as the statistics lines show them
//
// The history holds up to ~200,000 points per series (20 time units at
// dt = 1e-4) and slides by one point per step. Two costs must stay O(1) per
// frame however full it is:
//   - dropping the oldest point: a ring buffer, so nothing is moved;
//   - the mean and deviation of the two kinetic series: running sums updated
//     by each added and each dropped value, never a pass over the window;
//   - the smallest and largest value of every series, which the chart's
//     limits need: monotonic queues, likewise.
#pragma once

#include "physics/distributions.hpp"
#include "physics/step_record.hpp"
#include "plot/series.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// ---------------------------------------------------------------------------
// [SECTION] WindowStats
// ---------------------------------------------------------------------------

// Mean and population standard deviation of a multiset of reals that gains
// and loses single values.
//
// Numerics. Values are kept as offsets d = x - K from a shift K close to the
// mean, in Neumaier-compensated sums S1 = Σd and S2 = Σd², so that
//     mean = K + S1/n,   var = S2/n - (S1/n)²
// loses nothing to cancellation (S1/n is small next to the spread when K is
// near the mean) and the running sums do not drift as values come and go.
// The owner resynchronises now and then (resync(): exact two-pass sums over
// the window with K = the window's mean), which bounds any residue and
// follows a mean that wanders away from K. The result then agrees with a
// direct two-pass computation to a few ulps.
//
// Values that are not finite are counted apart and never enter the sums
// (inf - inf would poison them for good): while one is in the window the
// results are NaN, as a direct computation's would not be finite either.
class WindowStats {
 public:
  void clear(double shift = 0);
  void add(double x);
  void remove(double x);
  // Recomputes the sums from the window's values (exactly the values added
  // and not removed), with the shift moved to their mean.
  void resync(std::span<const double> first, std::span<const double> second);

  std::size_t count() const { return n_; }
  bool has_non_finite() const { return non_finite_ > 0; }
  // NaN when empty or when a non-finite value is in the window; an overflow
  // of the sums gives an infinity (the owner then falls back to two passes).
  double mean() const;
  double deviation() const;

 private:
  struct Sum {  // Neumaier: s + c carries the exact-ish total
    double s = 0, c = 0;
    void add(double v);
    double value() const { return s + c; }
  };
  double shift_ = 0;
  Sum s1_, s2_;
  std::size_t n_ = 0;           // all values, finite or not
  std::size_t non_finite_ = 0;  // of which not finite
};

// The smallest and largest finite values of a sliding window, O(1)
// amortised per added or dropped value: two monotonic queues of (value,
// sequence number), each value entering once and leaving once.
class SlidingExtremes {
 public:
  void clear();
  void push(double x, std::uint64_t seq);
  // Drops what is older than `first_seq`, the oldest point still in the window.
  void expire(std::uint64_t first_seq);
  // {+inf, -inf} when the window holds no finite value.
  std::pair<double, double> range() const;

 private:
  std::deque<std::pair<double, std::uint64_t>> lo_, hi_;
};

// Mean and population deviation by two plain passes (the slow reference,
// used when the running sums overflow).
std::pair<double, double> two_pass_stats(std::span<const double> first, std::span<const double> second);

// ---------------------------------------------------------------------------
// [SECTION] BlockAverages
// ---------------------------------------------------------------------------

// The standard error of a sliding window's mean when neighbouring values are
// correlated (a dipole's kinetic energy remembers its last collisions), by
// block averages: the window is cut into blocks of L consecutive values, and
// the spread of the block means gives the error of the mean, sd(means) /
// sqrt(blocks - 1). That is honest once L is long against the correlation
// time; shorter blocks understate the error. The correlation time is not
// known beforehand (it grows as the gas slows), so blocks of every length
// BASE·2^k are kept at once, aligned on their own length, and the estimate
// is the largest over the lengths that still have MIN_BLOCKS whole blocks in
// the window: the error grows with L until L passes the correlation time and
// then stays, so the largest is the plateau (or, with a window too short for
// one, the best lower bound there is).
//
// Cost: a value adds into one partial sum per length; a finished block
// enters its length's running sums (WindowStats) and leaves them when its
// first value slides out of the window. No pass over the window.
class BlockAverages {
 public:
  static constexpr std::size_t BASE = 32;        // values in a block of the shortest length
  static constexpr int LEVELS = 14;              // lengths 32 ... 32·2^13 = 262,144
  static constexpr std::size_t MIN_BLOCKS = 16;  // whole blocks a length needs to count

  struct Estimate {
    double error = std::numeric_limits<double>::quiet_NaN();  // of the window's mean; NaN: too few blocks
    std::size_t block_length = 0;                             // L of the estimate
    std::size_t blocks = 0;                                   // whole blocks of that length in the window
  };

  // Empties it; the next value added has sequence number `origin`.
  void clear(std::uint64_t origin);
  // The value with the next sequence number.
  void add(double x);
  // The window now starts at sequence number first_seq: blocks that begin
  // before it leave.
  void expire(std::uint64_t first_seq);
  Estimate standard_error() const;

 private:
  struct Level {
    std::size_t length = 0;
    double partial = 0;                                   // sum of the values of the block being filled
    std::size_t filled = 0;                               // how many it has
    std::deque<std::pair<std::uint64_t, double>> blocks;  // whole blocks: first sequence number, mean
    WindowStats means;
    std::size_t since_resync = 0;
  };
  std::array<Level, LEVELS> levels_;
  std::uint64_t next_seq_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] SlidingHistory
// ---------------------------------------------------------------------------

// `times` and the four series of `data` (0: kinetic energy of dipole 1,
// 1: of dipole 2, 2: potential energy of the pair, 3: total energy), always
// of equal length, at least 1.
//
// Storage: parallel ring buffers (times, four series, six parts) sharing one
// head. Capacity grows by doubling (the live points copied in order) up to
// max_points + 1 and is then fixed, so memory is bounded whatever the length of a run. A series is
// read as at most two contiguous runs, oldest first.
class SlidingHistory {
 public:
  static constexpr double DEFAULT_SPAN = 20;                  // time units the window spans
  static constexpr std::size_t DEFAULT_MAX_POINTS = 250'000;  // hard bound on points kept
  // How many recordings pass between two exact resyncs of the statistics.
  static constexpr std::uint32_t RESYNC_EVERY = 1u << 15;

  using Segments = std::pair<std::span<const double>, std::span<const double>>;
  using Point = std::array<double, 4>;
  // What a step records besides the four energies, for the equipartition
  // readout and the saved run, in this order: kT (mean kinetic energy per
  // gas particle, NaN without gas), kinetic1_trans, kinetic1_rot,
  // kinetic2_trans, kinetic2_rot, stuck (1 or 0).
  static constexpr int PARTS = physics::PART_COUNT;
  enum Part : int { KT = 0, TRANS1 = 1, ROT1 = 2, TRANS2 = 3, ROT2 = 4, STUCK = 5 };
  using Parts = physics::PartValues;
  // Parts of a step that says nothing of them.
  static constexpr Parts NO_PARTS{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::quiet_NaN(), 0};

  // span: the slide begins once the last time minus the first is >= span.
  // max_points: a bound kept even if the times stop advancing (a time so
  // large that adding dt leaves it unchanged) — never reached otherwise.
  explicit SlidingHistory(double span = DEFAULT_SPAN, std::size_t max_points = DEFAULT_MAX_POINTS);

  // The reset state: one placeholder point, time 0, every value and part 0;
  // has_data = false.
  void reset();

  // Appends `values` at time (last time + dt), then slides: when has_data is
  // false, or the window spans `span` or more, or it holds more than
  // max_points, has_data becomes true and the oldest point is dropped.
  // Strong guarantee: a failure (out of memory) leaves the history as it was.
  void record(const Point& values, double dt, const Parts& parts);
  void record(const Point& values, double dt) { record(values, dt, NO_PARTS); }
  // A step as the engine recorded it.
  void record_step(const physics::StepRecord& step, double dt) {
    record(step.energies(), dt, physics::part_values(step.parts));
  }

  std::size_t size() const { return size_; }
  bool has_data() const { return has_data_; }
  double span() const { return span_; }
  std::size_t max_points() const { return max_points_; }

  double time(std::size_t i) const { return at(TIME, i); }
  double value(int series, std::size_t i) const { return at(series + 1, i); }
  double part(int p, std::size_t i) const { return at(FIRST_PART + p, i); }
  double first_time() const { return time(0); }
  double last_time() const { return time(size_ - 1); }

  Segments times() const { return segments(TIME); }
  Segments series(int s) const { return segments(s + 1); }
  Segments parts(int p) const { return segments(FIRST_PART + p); }
  // Smallest and largest finite values, without a pass over the window
  // (what a chart needs for its limits every frame).
  std::pair<double, double> times_range() const { return extremes_[TIME].range(); }
  std::pair<double, double> series_range(int s) const { return extremes_[s + 1].range(); }

  // The same as chart series: views of the ring buffer that carry what the
  // history keeps of them (the range of finite values; for the times, that
  // they never go down; for the four series, the extremes of any run while
  // every value is finite), so that a chart reads no more of them than it
  // draws. Valid until the next record or reset.
  plot::Series times_view() const;
  plot::Series series_view(int s) const;

  // Mean and population standard deviation of the kinetic series of dipole
  // n (1 or 2) over the whole window. O(1) except after an overflow of the
  // running sums, where two passes give the exact answer.
  std::pair<double, double> kinetic_stats(int n) const;
  // The standard error of that mean, by block averages (the placeholder of
  // a reset does not count).
  BlockAverages::Estimate kinetic_error(int n) const;
  // Mean of a part over the window (KT ... ROT2; STUCK: the share of points
  // at which the pair was stuck). O(1); NaN while a value that is not finite
  // is in the window.
  double part_mean(int p) const;
  // The histograms of the window's energies in units of kT (the lesson's
  // distributions), kept as points enter and leave: no pass over the window.
  const physics::LessonHistograms& lesson() const { return lesson_; }
  // The statistical inefficiency g of dipole n's kinetic series in the
  // window (n samples weigh as n / g independent ones), from the block
  // analysis of kinetic_error: g = n s^2 / var, at least 1; 1 while the
  // window is too short for an estimate.
  double kinetic_inefficiency(int n) const;
  // The inefficiency of a lesson series' histogram in the window, from
  // block counts of its bins (physics::LessonBlocks); while the window is
  // too short for them, that of the dipole's kinetic series (for the pair,
  // the larger of the two). Not for the gas (1).
  double lesson_inefficiency(physics::LessonHistograms::Series s) const;
  // The window in runs of LESSON_CHUNK consecutive points (aligned on the
  // points' sequence numbers; the first and the last run may be shorter),
  // oldest first, each with the sums the lesson's curve needs over its
  // points whose energies and kT are finite and kT above 0: K1, K2, kT and
  // the points stuck. Kept as points enter and leave: no pass over the
  // window (the placeholder of a reset is in none).
  static constexpr std::size_t LESSON_CHUNK = 512;
  struct LessonChunk {
    std::uint64_t first_seq = 0;
    std::size_t points = 0;  // all the points of the run still in the window
    std::size_t counted = 0;  // of which in the sums
    double k1 = 0, k2 = 0, kT = 0, stuck = 0;
    double last_time = 0;  // of its newest point
  };
  const std::deque<LessonChunk>& lesson_chunks() const { return lesson_chunks_; }

 private:
  static constexpr int TIME = 0;
  static constexpr int FIRST_PART = 5;
  static constexpr int COLUMNS = FIRST_PART + PARTS;

  double at(int column, std::size_t i) const { return cols_[column][wrap(head_ + i)]; }
  std::size_t wrap(std::size_t i) const { return i < cap_ ? i : i - cap_; }
  Segments segments(int column) const;
  void grow();  // doubles the capacity (bounded), live points first
  void pop_front();
  void resync_stats();
  void change_lesson(std::size_t slot, int by);  // the point at `slot` enters or leaves the histograms

  double span_;
  std::size_t max_points_;
  std::array<std::vector<double>, COLUMNS> cols_;
  std::size_t cap_ = 0, head_ = 0, size_ = 0;
  bool has_data_ = false;
  std::array<WindowStats, 2> kinetic_;  // series 0 and 1
  std::array<BlockAverages, 2> kinetic_blocks_;
  physics::LessonHistograms lesson_;
  physics::LessonBlocks lesson_blocks_;
  std::deque<LessonChunk> lesson_chunks_;
  void change_chunk(std::size_t slot, std::uint64_t seq, int by);
  std::array<WindowStats, PARTS> parts_;
  std::array<SlidingExtremes, FIRST_PART> extremes_;  // the times and the four series
  std::array<plot::RingExtremes, 4> run_extremes_;    // series 0..3, slot by slot
  std::array<std::size_t, 4> non_finite_{};           // values not finite in the window
  bool times_rise_ = true;                            // every time since the reset finite, none below the one before
  std::uint64_t first_seq_ = 0;                       // sequence number of the oldest point
  std::uint32_t since_resync_ = 0;
};

// ---------------------------------------------------------------------------
// [SECTION] Text helpers
// ---------------------------------------------------------------------------

// A finite real truncated toward zero, in plain decimal with every digit
// ("-12", "0", "1000000000000000019884624838656" for 1e30); -0.9 gives "0".
std::string truncated_decimal(double value);

}  // namespace demo
