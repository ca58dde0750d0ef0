/*
 * Answers minimum and maximum queries over runs of ring slots from per-slot byte offsets and
 * per-block extremes. After reset sizes both tables, written extends a prefix on each write and,
 * on a block's last slot, fills the suffixes and the block entry. Queries join these pieces in
 * slot order, so ties keep the earliest slot, and prefetch asks for the same entries ahead.
 */
#include "ring_extremes.hpp"

#include <algorithm>

namespace plot {

static_assert(RingExtremes::BLOCK <= 256, "offsets are bytes");

void RingExtremes::reset(std::size_t capacity) {
  offsets_.assign(capacity, Offsets{0, 0, 0, 0});
  // Rounds up, so a short last block gets an entry too: 100 slots make 2 blocks, the second of 36.
  blocks_.assign((capacity + BLOCK - 1) / BLOCK, Block{0, 0, 0, 0});
}

void RingExtremes::written(const double* data, std::size_t slot) {
  const std::size_t start = slot - slot % BLOCK;
  Offsets& o = offsets_[slot];
  const auto here = static_cast<std::uint8_t>(slot - start);
  if (slot == start) {
    o.pre_lo = o.pre_hi = 0;
  } else {
    // Strict compares: an equal value later on is not a first occurrence.
    const Offsets& prev = offsets_[slot - 1];
    const double v = data[slot];
    o.pre_lo = v < data[start + prev.pre_lo] ? here : prev.pre_lo;
    o.pre_hi = v > data[start + prev.pre_hi] ? here : prev.pre_hi;
  }
  // A short last block completes at the buffer's end: with capacity 100, slot 99 closes the block
  // starting at 64.
  const std::size_t end = std::min(start + BLOCK, offsets_.size());
  if (slot + 1 != end) return;
  // The block is complete: suffixes from its end back, where an equal value
  // further back is the earlier occurrence and wins.
  std::uint8_t lo = here, hi = here;
  for (std::size_t s = slot + 1; s-- > start;) {
    const auto off = static_cast<std::uint8_t>(s - start);
    if (data[s] <= data[start + lo]) lo = off;
    if (data[s] >= data[start + hi]) hi = off;
    offsets_[s].suf_lo = lo;
    offsets_[s].suf_hi = hi;
  }
  blocks_[start / BLOCK] = {data[start + lo], data[start + hi], lo, hi};
}

// With p = 10 and q = 200 this joins slot 10's suffix, blocks 1 and 2, and slot 199's prefix
// (offsets 0 to 7).
Extremes RingExtremes::of(const double* data, std::size_t p, std::size_t q) const {
  Extremes e{data[p], data[p], p, p};
  auto fold = [&](std::size_t lo_i, std::size_t hi_i) { e.take_later(data[lo_i], lo_i, data[hi_i], hi_i); };
  const std::size_t bp = p / BLOCK, bq = (q - 1) / BLOCK;
  // Stored prefixes and suffixes could reach outside such a run, so its values are read.
  if (bp == bq) {
    for (std::size_t s = p + 1; s < q; ++s) fold(s, s);
    return e;
  }
  const Offsets& first = offsets_[p];
  fold(bp * BLOCK + first.suf_lo, bp * BLOCK + first.suf_hi);
  for (std::size_t b = bp + 1; b < bq; ++b) {
    const Block& k = blocks_[b];
    e.take_later(k.lo, b * BLOCK + k.lo_off, k.hi, b * BLOCK + k.hi_off);
  }
  const Offsets& last = offsets_[q - 1];
  fold(bq * BLOCK + last.pre_lo, bq * BLOCK + last.pre_hi);
  return e;
}

void RingExtremes::prefetch(const double* data, std::size_t p, std::size_t q, bool values) const {
#if defined(__GNUC__)
  const std::size_t bp = p / BLOCK, bq = (q - 1) / BLOCK;
  if (!values) {
    __builtin_prefetch(&offsets_[p]);
    __builtin_prefetch(&offsets_[q - 1]);
    __builtin_prefetch(&blocks_[bp]);
    __builtin_prefetch(data + p);
    return;
  }
  // Such a run is read straight from data + p, which the first pass has asked for.
  if (bp == bq) return;
  const Offsets& first = offsets_[p];
  const Offsets& last = offsets_[q - 1];
  __builtin_prefetch(data + bp * BLOCK + first.suf_lo);
  __builtin_prefetch(data + bp * BLOCK + first.suf_hi);
  __builtin_prefetch(data + bq * BLOCK + last.pre_lo);
  __builtin_prefetch(data + bq * BLOCK + last.pre_hi);
#else
  (void)data, (void)p, (void)q, (void)values;
#endif
}

}  // namespace plot
