#include "demo/energy_history.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace demo {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

// ---------------------------------------------------------------------------
// [SECTION] WindowStats
// ---------------------------------------------------------------------------

void WindowStats::Sum::add(double v) {
  // Neumaier's variant of Kahan summation: the lost low part of each addition
  // goes to c, whichever operand is larger.
  const double t = s + v;
  c += std::fabs(s) >= std::fabs(v) ? (s - t) + v : (v - t) + s;
  s = t;
}

void WindowStats::clear(double shift) {
  shift_ = std::isfinite(shift) ? shift : 0;
  s1_ = {};
  s2_ = {};
  n_ = 0;
  non_finite_ = 0;
}

void WindowStats::add(double x) {
  ++n_;
  if (!std::isfinite(x)) {
    ++non_finite_;
    return;
  }
  const double d = x - shift_;
  s1_.add(d);
  s2_.add(d * d);
}

void WindowStats::remove(double x) {
  --n_;
  if (!std::isfinite(x)) {
    --non_finite_;
    return;
  }
  const double d = x - shift_;
  s1_.add(-d);
  s2_.add(-(d * d));
}

void WindowStats::resync(std::span<const double> first, std::span<const double> second) {
  std::size_t n = 0, bad = 0;
  double total = 0;
  for (auto part : {first, second}) {
    for (double x : part) {
      ++n;
      if (std::isfinite(x))
        total += x;
      else
        ++bad;
    }
  }
  const std::size_t good = n - bad;
  clear(good > 0 ? total / static_cast<double>(good) : 0);
  for (auto part : {first, second}) {
    for (double x : part) add(x);
  }
}

double WindowStats::mean() const {
  if (n_ == 0 || non_finite_ > 0) return NaN;
  return shift_ + s1_.value() / static_cast<double>(n_);
}

double WindowStats::deviation() const {
  if (n_ == 0 || non_finite_ > 0) return NaN;
  const double n = static_cast<double>(n_);
  const double m1 = s1_.value() / n;
  // var = E[d²] - E[d]²; rounding can leave a hair below zero for a window
  // of equal values, which is variance 0.
  const double var = s2_.value() / n - m1 * m1;
  return std::sqrt(std::max(var, 0.0));
}

// ---------------------------------------------------------------------------
// [SECTION] SlidingExtremes
// ---------------------------------------------------------------------------

void SlidingExtremes::clear() {
  lo_.clear();
  hi_.clear();
}

void SlidingExtremes::push(double x, std::uint64_t seq) {
  if (!std::isfinite(x)) return;
  // A value that a later, smaller one outlives can never be the minimum
  // again (ties keep the earlier value, as a scan from the front would).
  while (!lo_.empty() && lo_.back().first > x) lo_.pop_back();
  while (!hi_.empty() && hi_.back().first < x) hi_.pop_back();
  lo_.emplace_back(x, seq);
  hi_.emplace_back(x, seq);
}

void SlidingExtremes::expire(std::uint64_t first_seq) {
  while (!lo_.empty() && lo_.front().second < first_seq) lo_.pop_front();
  while (!hi_.empty() && hi_.front().second < first_seq) hi_.pop_front();
}

std::pair<double, double> SlidingExtremes::range() const {
  constexpr double inf = std::numeric_limits<double>::infinity();
  if (lo_.empty()) return {inf, -inf};
  return {lo_.front().first, hi_.front().first};
}

std::pair<double, double> two_pass_stats(std::span<const double> first, std::span<const double> second) {
  const std::size_t n = first.size() + second.size();
  if (n == 0) return {NaN, NaN};
  double total = 0;
  for (auto part : {first, second})
    for (double x : part) total += x;
  const double mean = total / static_cast<double>(n);
  double sq = 0;
  for (auto part : {first, second})
    for (double x : part) sq += (x - mean) * (x - mean);
  return {mean, std::sqrt(sq / static_cast<double>(n))};
}

// ---------------------------------------------------------------------------
// [SECTION] BlockAverages
// ---------------------------------------------------------------------------

void BlockAverages::clear(std::uint64_t origin) {
  next_seq_ = origin;
  for (int k = 0; k < LEVELS; ++k) {
    Level& l = levels_[k];
    l.length = BASE << k;
    l.partial = 0;
    l.filled = 0;
    l.blocks.clear();
    l.means.clear();
    l.since_resync = 0;
  }
}

void BlockAverages::add(double x) {
  const std::uint64_t seq = next_seq_++;
  for (Level& l : levels_) {
    l.partial += x;
    if (++l.filled < l.length) continue;
    const double mean = l.partial / static_cast<double>(l.length);
    l.blocks.emplace_back(seq + 1 - l.length, mean);
    l.means.add(mean);
    l.partial = 0;
    l.filled = 0;
    // Now and then the running sums start afresh from the blocks, with
    // their mean as the shift: no residue builds up, whatever the level.
    if (++l.since_resync >= std::max<std::size_t>(l.blocks.size(), 64)) {
      double total = 0;
      std::size_t finite = 0;
      for (const auto& b : l.blocks) {
        if (std::isfinite(b.second)) total += b.second, ++finite;
      }
      l.means.clear(finite > 0 ? total / static_cast<double>(finite) : 0);
      for (const auto& b : l.blocks) l.means.add(b.second);
      l.since_resync = 0;
    }
  }
}

void BlockAverages::expire(std::uint64_t first_seq) {
  for (Level& l : levels_) {
    while (!l.blocks.empty() && l.blocks.front().first < first_seq) {
      l.means.remove(l.blocks.front().second);
      l.blocks.pop_front();
    }
  }
}

BlockAverages::Estimate BlockAverages::standard_error() const {
  Estimate best;
  for (const Level& l : levels_) {
    const std::size_t n = l.blocks.size();
    if (n < MIN_BLOCKS) break;  // longer blocks are fewer still
    const double sd = l.means.deviation();
    const double error = sd / std::sqrt(static_cast<double>(n - 1));
    if (!std::isfinite(error)) return {NaN, l.length, n};
    if (!(error <= best.error)) best = {error, l.length, n};  // NaN best: the first counts
  }
  return best;
}

// ---------------------------------------------------------------------------
// [SECTION] SlidingHistory
// ---------------------------------------------------------------------------

SlidingHistory::SlidingHistory(double span, std::size_t max_points)
    : span_(span), max_points_(std::max<std::size_t>(max_points, 1)) {
  reset();
}

void SlidingHistory::reset() {
  if (cap_ == 0) grow();
  head_ = 0;
  size_ = 1;
  for (auto& col : cols_) col[0] = 0;
  has_data_ = false;
  for (auto& k : kinetic_) {
    k.clear(0);
    k.add(0);
  }
  for (auto& p : parts_) {
    p.clear(0);
    p.add(0);
  }
  // The placeholder is sequence number 0; real points start at 1.
  for (auto& b : kinetic_blocks_) b.clear(1);
  lesson_.clear();
  lesson_blocks_.clear(1);
  lesson_chunks_.clear();
  first_seq_ = 0;
  for (auto& e : extremes_) {
    e.clear();
    e.push(0, 0);
  }
  for (int s = 0; s < 4; ++s) run_extremes_[s].written(cols_[s + 1].data(), 0);
  non_finite_ = {};
  times_rise_ = true;
  since_resync_ = 0;
}

void SlidingHistory::grow() {
  const std::size_t limit = max_points_ + 1;
  const std::size_t new_cap = cap_ == 0 ? std::min<std::size_t>(1024, limit) : std::min(2 * cap_, limit);
  // Build every column first: an allocation failure leaves the history untouched.
  std::array<std::vector<double>, COLUMNS> fresh;
  for (int c = 0; c < COLUMNS; ++c) {
    fresh[c].resize(new_cap);
    const auto [a, b] = segments(c);
    std::copy(b.begin(), b.end(), std::copy(a.begin(), a.end(), fresh[c].begin()));
  }
  std::array<plot::RingExtremes, 4> runs;
  for (int s = 0; s < 4; ++s) {
    runs[s].reset(new_cap);
    for (std::size_t i = 0; i < size_; ++i) runs[s].written(fresh[s + 1].data(), i);
  }
  cols_ = std::move(fresh);
  run_extremes_ = std::move(runs);
  cap_ = new_cap;
  head_ = 0;
}

SlidingHistory::Segments SlidingHistory::segments(int column) const {
  if (cap_ == 0) return {};
  const double* base = cols_[column].data();
  const std::size_t first = std::min(size_, cap_ - head_);
  return {std::span<const double>(base + head_, first), std::span<const double>(base, size_ - first)};
}

void SlidingHistory::change_lesson(std::size_t slot, int by) {
  double parts[PARTS];
  for (int p = 0; p < PARTS; ++p) parts[p] = cols_[FIRST_PART + p][slot];
  lesson_.add_energies(cols_[1][slot], cols_[2][slot], parts, by);
}

void SlidingHistory::change_chunk(std::size_t slot, std::uint64_t seq, int by) {
  if (seq == 0) return;  // the placeholder
  if (by > 0 && (lesson_chunks_.empty() || seq / LESSON_CHUNK != lesson_chunks_.back().first_seq / LESSON_CHUNK)) {
    lesson_chunks_.push_back({seq, 0, 0, 0, 0, 0, 0, 0});
  }
  if (lesson_chunks_.empty()) return;
  LessonChunk& c = by > 0 ? lesson_chunks_.back() : lesson_chunks_.front();
  const double a = cols_[1][slot], b = cols_[2][slot], kT = cols_[FIRST_PART + KT][slot];
  if (std::isfinite(a) && std::isfinite(b) && std::isfinite(kT) && kT > 0) {
    const double sign = by > 0 ? 1 : -1;
    c.k1 += sign * a, c.k2 += sign * b, c.kT += sign * kT;
    c.stuck += cols_[FIRST_PART + STUCK][slot] != 0 ? sign : 0;
    c.counted = by > 0 ? c.counted + 1 : c.counted - 1;
  }
  if (by > 0) {
    ++c.points;
    c.last_time = cols_[TIME][slot];
  } else if (--c.points == 0) {
    lesson_chunks_.pop_front();
  }
}

void SlidingHistory::pop_front() {
  change_chunk(head_, first_seq_, -1);
  change_lesson(head_, -1);
  kinetic_[0].remove(cols_[1][head_]);
  kinetic_[1].remove(cols_[2][head_]);
  for (int p = 0; p < PARTS; ++p) parts_[p].remove(cols_[FIRST_PART + p][head_]);
  for (int s = 0; s < 4; ++s) non_finite_[s] -= !std::isfinite(cols_[s + 1][head_]);
  head_ = wrap(head_ + 1);
  --size_;
  ++first_seq_;
  for (auto& e : extremes_) e.expire(first_seq_);
  for (auto& b : kinetic_blocks_) b.expire(first_seq_);
  lesson_blocks_.expire(first_seq_);
}

void SlidingHistory::record(const Point& values, double dt, const Parts& parts) {
  if (size_ == cap_) grow();
  const double t = last_time() + dt;
  const std::size_t slot = wrap(head_ + size_);
  if (!(std::isfinite(t) && t >= last_time())) times_rise_ = false;
  cols_[TIME][slot] = t;
  for (int s = 0; s < 4; ++s) {
    cols_[s + 1][slot] = values[s];
    run_extremes_[s].written(cols_[s + 1].data(), slot);
    non_finite_[s] += !std::isfinite(values[s]);
  }
  for (int p = 0; p < PARTS; ++p) cols_[FIRST_PART + p][slot] = parts[p];
  ++size_;
  kinetic_[0].add(values[0]);
  kinetic_[1].add(values[1]);
  kinetic_blocks_[0].add(values[0]);
  kinetic_blocks_[1].add(values[1]);
  for (int p = 0; p < PARTS; ++p) parts_[p].add(parts[p]);
  change_lesson(slot, +1);
  lesson_blocks_.step(values[0], values[1], parts.data());
  const std::uint64_t seq = first_seq_ + size_ - 1;
  change_chunk(slot, seq, +1);
  extremes_[TIME].push(t, seq);
  for (int s = 0; s < 4; ++s) extremes_[s + 1].push(values[s], seq);

  const bool first_after_reset = !has_data_;
  if (first_after_reset || last_time() - first_time() >= span_ || size_ > max_points_) {
    has_data_ = true;
    pop_front();
  }
  // After a reset the shift moves to the first real value; later resyncs
  // follow the mean and clear any residue of the running sums.
  if (first_after_reset || ++since_resync_ >= RESYNC_EVERY) resync_stats();
}

void SlidingHistory::resync_stats() {
  for (int k = 0; k < 2; ++k) {
    const auto [a, b] = series(k);
    kinetic_[k].resync(a, b);
  }
  for (int p = 0; p < PARTS; ++p) {
    const auto [a, b] = parts(p);
    parts_[p].resync(a, b);
  }
  since_resync_ = 0;
}

plot::Series SlidingHistory::times_view() const {
  const auto [a, b] = times();
  plot::Series out(a, b);
  out.set_finite_range(times_range());
  if (times_rise_) out.set_non_decreasing();
  return out;
}

plot::Series SlidingHistory::series_view(int s) const {
  const auto [a, b] = series(s);
  plot::Series out(a, b);
  out.set_finite_range(series_range(s));
  if (non_finite_.at(static_cast<std::size_t>(s)) == 0)
    out.set_ring_extremes(&run_extremes_[static_cast<std::size_t>(s)], cols_[s + 1].data(), head_);
  return out;
}

std::pair<double, double> SlidingHistory::kinetic_stats(int n) const {
  const WindowStats& w = kinetic_.at(static_cast<std::size_t>(n - 1));
  const double mean = w.mean();
  const double dev = w.deviation();
  if ((std::isfinite(mean) && std::isfinite(dev)) || w.has_non_finite()) return {mean, dev};
  // The running sums overflowed (huge finite values), where two passes may
  // not: ask two passes.
  const auto [a, b] = series(n - 1);
  return two_pass_stats(a, b);
}

BlockAverages::Estimate SlidingHistory::kinetic_error(int n) const {
  return kinetic_blocks_.at(static_cast<std::size_t>(n - 1)).standard_error();
}

double SlidingHistory::kinetic_inefficiency(int n) const {
  const BlockAverages::Estimate e = kinetic_error(n);
  const auto [mean, dev] = kinetic_stats(n);
  const double count = static_cast<double>(size_ - (has_data_ ? 0 : 1));
  const double g = count * e.error * e.error / (dev * dev);
  return std::isfinite(g) && g > 1 ? g : 1;
}

double SlidingHistory::lesson_inefficiency(physics::LessonHistograms::Series s) const {
  using L = physics::LessonHistograms;
  if (s == L::GAS) return 1;
  const double g = lesson_blocks_.inefficiency(s);
  if (std::isfinite(g)) return std::max(g, 1.0);
  if (s == L::PAIR) return std::max(kinetic_inefficiency(1), kinetic_inefficiency(2));
  return kinetic_inefficiency(s < L::TOTAL2 ? 1 : 2);
}

double SlidingHistory::part_mean(int p) const { return parts_.at(static_cast<std::size_t>(p)).mean(); }

// ---------------------------------------------------------------------------
// [SECTION] Text helpers
// ---------------------------------------------------------------------------

std::string truncated_decimal(double value) {
  if (!std::isfinite(value)) throw std::domain_error("truncated_decimal: value is not finite");
  // + 0.0 turns the -0 of trunc(-0.9) into 0. "%.0f" of an integral double
  // prints its exact decimal value.
  const double t = std::trunc(value) + 0.0;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", t);
  return buf;
}

}  // namespace demo
