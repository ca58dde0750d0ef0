// RingExtremes: the smallest and largest value of any run of slots of a
// ring buffer of doubles, without reading the run, kept up to date by the
// buffer's owner at O(1) amortised per write.
//
// Slots are grouped in blocks of BLOCK. For every slot the index keeps the
// offsets of the first minimum and the first maximum
//   - from its block's start up to the slot (prefix), set when the slot is
//     written, from the previous slot's;
//   - from the slot to its block's end (suffix), set for the whole block
//     when its last slot is written.
// A run that crosses blocks is then its first slot's suffix, the whole
// blocks between (kept apart, values and all) and its last slot's prefix;
// a run within one block is read.
//
// Why the entries a query reads are current: slots are written in ring
// order, and a block never crosses the end of the buffer. A run of live
// slots is written in one pass in order, so its last slot's prefix chain
// and its first slot's suffix (whose block was completed after it, and
// whose later slots are unchanged) describe exactly the live values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plot {

// The extremes of a run, with the index of each one's first occurrence.
struct Extremes {
  double lo = 0, hi = 0;
  std::size_t lo_i = 0, hi_i = 0;

  // Folds in the extremes of a later piece of the run: each replaces its
  // own only when strictly beyond it, so first occurrences stay. Whether
  // it does is as good as random along a noisy series: selects, not
  // branches.
  void take_later(double later_lo, std::size_t later_lo_i, double later_hi, std::size_t later_hi_i) {
    const std::size_t l = std::size_t{0} - static_cast<std::size_t>(later_lo < lo);
    const std::size_t h = std::size_t{0} - static_cast<std::size_t>(later_hi > hi);
    lo_i = (later_lo_i & l) | (lo_i & ~l);
    hi_i = (later_hi_i & h) | (hi_i & ~h);
    lo = std::min(lo, later_lo);  // later_lo < lo ? later_lo : lo
    hi = std::max(hi, later_hi);  // hi < later_hi ? later_hi : hi
  }
};

class RingExtremes {
 public:
  static constexpr std::size_t BLOCK = 64;

  // Sizes the index for a buffer of `capacity` slots; nothing is known.
  void reset(std::size_t capacity);
  std::size_t capacity() const { return offsets_.size(); }

  // data[slot] has just been written. Slots must be written in ring order:
  // each one right after the one before it (or at a block's start).
  void written(const double* data, std::size_t slot);

  // The extremes of data[p, q), 0 ≤ p < q ≤ capacity: slots written in
  // one pass in order and unchanged since, all of them finite. Indices are
  // slots.
  Extremes of(const double* data, std::size_t p, std::size_t q) const;
  // Asks the memory for what of(data, p, q) will read: its offsets first
  // (values false), then, once those have arrived, the values they point
  // to. A caller going through many runs asks a few runs ahead.
  void prefetch(const double* data, std::size_t p, std::size_t q, bool values) const;

 private:
  struct Offsets {
    std::uint8_t pre_lo, pre_hi, suf_lo, suf_hi;  // from the block's start
  };
  // A whole block's extremes, its values at hand: a run over many blocks
  // then reads this small array rather than one cache line of the buffer
  // per block.
  struct Block {
    double lo, hi;
    std::uint32_t lo_off, hi_off;
  };
  std::vector<Offsets> offsets_;
  std::vector<Block> blocks_;
};

}  // namespace plot
