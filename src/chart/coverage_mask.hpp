// CoverageMask: the set of pixels a drawing will paint in one colour,
// gathered before any is written. One bit per pixel, column by column, so
// that a run of rows in a column is one or two word operations.
//
// A thick polyline over pixel columns overlaps itself heavily (a 5-pixel
// line whose points are a column apart covers each pixel about five
// times); its pixels all take one colour, so writing the union once gives
// the very picture that painting every piece would.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace chart {

class CoverageMask {
 public:
  // Sizes the mask for a w × h surface; what was set is dropped.
  void reset(int w, int h) {
    w = std::max(w, 0), h = std::max(h, 0);
    if (w != w_ || h != h_) {
      w_ = w, h_ = h, words_ = (h + 63) / 64;
      bits_.assign(static_cast<std::size_t>(w_) * static_cast<std::size_t>(words_), 0);
      mark_clean();
      return;
    }
    clear();
  }

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return x0_ > x1_; }

  // Marks columns x0..x1, rows r0..r1 as the area where set_rect will set
  // bits (clipped to the surface); set_rect itself keeps no bounds, which
  // would chain every call to the one before through memory.
  void touch(int x0, int x1, int r0, int r1) {
    x0 = std::max(x0, 0), x1 = std::min(x1, w_ - 1);
    r0 = std::max(r0, 0), r1 = std::min(r1, h_ - 1);
    if (x0 > x1 || r0 > r1) return;
    x0_ = std::min(x0_, x0), x1_ = std::max(x1_, x1);
    w0_ = std::min(w0_, r0 >> 6), w1_ = std::max(w1_, r1 >> 6);
  }

  // Sets rows r0..r1 of columns x0..x1, within the area touched since the
  // mask was last emptied; whatever lies outside the surface is left out.
  void set_rect(int x0, int x1, int r0, int r1) {
    x0 = std::max(x0, 0), x1 = std::min(x1, w_ - 1);
    r0 = std::max(r0, 0), r1 = std::min(r1, h_ - 1);
    if (x0 > x1 || r0 > r1) return;
    set_inside(x0, x1, r0, r1);
  }
  // set_rect for a rectangle known to lie on the surface, not empty.
  void set_inside(int x0, int x1, int r0, int r1) {
    const int a = r0 >> 6, b = r1 >> 6;
    const std::uint64_t head = ~std::uint64_t{0} << (r0 & 63);
    const std::uint64_t tail = ~std::uint64_t{0} >> (63 - (r1 & 63));
    std::uint64_t* col = bits_.data() + static_cast<std::size_t>(x0) * static_cast<std::size_t>(words_);
    if (a == b) {
      const std::uint64_t m = head & tail;
      for (int x = x0; x <= x1; ++x, col += words_) col[a] |= m;
    } else {
      for (int x = x0; x <= x1; ++x, col += words_) {
        col[a] |= head;
        for (int i = a + 1; i < b; ++i) col[i] = ~std::uint64_t{0};
        col[b] |= tail;
      }
    }
  }

  // Sets the rows r0 + j of column x for every bit j of `rows`, all on
  // the surface and within the touched area.
  void set_pattern(int x, int r0, std::uint64_t rows) {
    std::uint64_t* col = bits_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(words_);
    const int a = r0 >> 6, off = r0 & 63;
    col[a] |= rows << off;
    if (off != 0) {
      const std::uint64_t rest = rows >> (64 - off);
      if (rest != 0) col[a + 1] |= rest;
    }
  }

  // Calls f(x, r0, r1) for runs of set rows that together cover every set
  // pixel once (a run crossing a 64-row boundary comes in two pieces), then
  // clears the mask.
  template <class F>
  void take_runs(F&& f) {
    for (int x = x0_; x <= x1_; ++x) {
      std::uint64_t* col = bits_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(words_);
      for (int i = w0_; i <= w1_; ++i) {
        std::uint64_t v = col[i];
        if (v == 0) continue;
        col[i] = 0;
        while (v != 0) {
          const int t = std::countr_zero(v);
          const int n = std::countr_one(v >> t);
          f(x, i * 64 + t, i * 64 + t + n - 1);
          v = n + t >= 64 ? 0 : v & (~std::uint64_t{0} << (t + n));
        }
      }
    }
    mark_clean();
  }

  void clear() {
    for (int x = x0_; x <= x1_; ++x)
      std::fill_n(bits_.begin() + static_cast<std::ptrdiff_t>(x) * words_ + w0_, w1_ - w0_ + 1, 0);
    mark_clean();
  }

 private:
  void mark_clean() { x0_ = w0_ = INT32_MAX, x1_ = w1_ = -1; }

  int w_ = 0, h_ = 0, words_ = 0;
  std::vector<std::uint64_t> bits_;
  int x0_ = INT32_MAX, x1_ = -1;  // columns that may hold set bits
  int w0_ = INT32_MAX, w1_ = -1;  // words within a column that may
};

}  // namespace chart
