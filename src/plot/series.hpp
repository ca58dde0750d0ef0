// A read-only sequence of doubles that may live in several contiguous
// chunks: one std::vector or span, the two halves of a ring buffer, or the
// blocks of a std::deque. Plotting a history of 200,000 points then needs no
// copy of it: the hot loops walk chunk by chunk over contiguous memory.
//
// A Series either views memory that must outlive it (the figure that uses
// it), or owns a vector (copy_of). Its values must not change while it is
// in use: copies share the cached range of finite values (finite_range)
// and column layout, so the time axis of several lines is scanned once.
#pragma once

#include "plot/ring_extremes.hpp"

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace plot {

class Series;

// How the points of a polyline fall into pixel columns under x ↦ a·x + e,
// as the clean-up of long polylines groups them (see Path::cleaned): runs
// [begin, end) of point indices with finite x in one column; `after_gap`
// when the point just before has an x that is not finite, or for the first.
struct ColumnRun {
  std::size_t begin, end;
  bool after_gap;
};
struct ColumnLayout {
  bool ready = false;
  double a = 0, e = 0;
  std::vector<ColumnRun> runs;
};
// The smallest and largest finite values of the series; {+inf, −inf} when
// it has none. Computed once per series and its copies.
std::pair<double, double> finite_range(const Series& s);

class Series {
 public:
  Series() = default;
  Series(std::span<const double> all) { add(all); }                             // NOLINT: a span is a series
  Series(const std::vector<double>& v) : Series(std::span<const double>(v)) {}  // NOLINT
  // The two halves of a ring buffer, oldest first.
  Series(std::span<const double> first, std::span<const double> second) {
    add(first);
    add(second);
  }

  // A series owning its values.
  static Series copy_of(std::vector<double> values) {
    Series s;
    s.owned_ = std::make_shared<const std::vector<double>>(std::move(values));
    s.add(*s.owned_);
    return s;
  }

  // A view of any range whose elements are stored in contiguous runs (a
  // std::deque, for instance): each run becomes one chunk.
  template <class Range>
  static Series of_runs(const Range& range) {
    Series s;
    const double* start = nullptr;
    const double* prev = nullptr;
    for (const double& v : range) {
      if (prev == nullptr || &v != prev + 1) {
        if (start != nullptr) s.add({start, static_cast<std::size_t>(prev + 1 - start)});
        start = &v;
      }
      prev = &v;
    }
    if (start != nullptr) s.add({start, static_cast<std::size_t>(prev + 1 - start)});
    return s;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Element i (0 ≤ i < size()); walks the chunks, so prefer chunks() in loops.
  double operator[](std::size_t i) const {
    for (const auto& c : chunks_) {
      if (i < c.size()) return c[i];
      i -= c.size();
    }
    return 0.0;
  }
  double front() const { return (*this)[0]; }
  double back() const { return chunks_.empty() ? 0.0 : chunks_.back().back(); }

  const std::vector<std::span<const double>>& chunks() const { return chunks_; }

  // For an owner that keeps the range of finite values up to date (a
  // sliding history): finite_range() then returns `range` without a scan.
  // It must be exactly what the scan would find; {+inf, −inf} for none.
  void set_finite_range(std::pair<double, double> range) { cache_->range = range; }

  // For an owner that keeps a RingExtremes beside the ring buffer this
  // series views, oldest value at slot `head` of `data`, wrapping at the
  // index's capacity. Every value must be finite while it is in use.
  void set_ring_extremes(const RingExtremes* index, const double* data, std::size_t head) {
    ring_ = {index, data, head};
  }
  // The extremes of elements [begin, end), begin < end ≤ size(), with
  // element indices; nothing when no owner keeps them (then read the values).
  std::optional<Extremes> extremes(std::size_t begin, std::size_t end) const;
  // Asks ahead for what extremes(begin, end) will read (see
  // RingExtremes::prefetch); nothing without an owner's index.
  void prefetch_extremes(std::size_t begin, std::size_t end, bool values) const;

  // For an owner that knows every value is finite and none is smaller than
  // the one before it (a time axis): searches may then bisect.
  void set_non_decreasing() { non_decreasing_ = true; }
  bool non_decreasing() const { return non_decreasing_; }

  // Scratch shared by the copies of this series: the column layout of the
  // last long polyline that used it as its x (the lines of a chart share
  // their time axis, which is then grouped once).
  ColumnLayout& column_layout() const { return cache_->columns; }

  // Calls f(value) for every element in order.
  template <class F>
  void for_each(F&& f) const {
    for (const auto& c : chunks_)
      for (double v : c) f(v);
  }

 private:
  void add(std::span<const double> c) {
    if (c.empty()) return;
    chunks_.push_back(c);
    size_ += c.size();
  }

  friend std::pair<double, double> finite_range(const Series& s);
  std::size_t ring_slot(std::size_t i) const;  // the owner's slot of element i (an index is set)

  std::vector<std::span<const double>> chunks_;
  std::shared_ptr<const std::vector<double>> owned_;
  std::size_t size_ = 0;
  struct Ring {
    const RingExtremes* index = nullptr;
    const double* data = nullptr;
    std::size_t head = 0;
  } ring_;
  bool non_decreasing_ = false;
  struct Cache {
    std::optional<std::pair<double, double>> range;
    ColumnLayout columns;
  };
  std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

}  // namespace plot
