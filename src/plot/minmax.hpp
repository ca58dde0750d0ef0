// Minimum and maximum of a run of doubles, a few lanes at a time.
//
// The compiler does not vectorise floating-point min/max reductions on its
// own (NaN and −0 rules), so the lanes are spelt out with vector types
// where the compiler has them. `v < lo ? v : lo` skips NaN by itself (the
// compare is false), and x − x is 0 exactly when x is finite.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace plot::detail {

// Sets lo and hi to the extremes of v[0, n) and returns whether every value
// is finite. NaN values are skipped; infinities take part.
inline bool minmax_run(const double* v, std::size_t n, double& lo, double& hi) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  std::size_t i = 0;
  double l = inf, h = -inf;
  bool finite = true;
#if defined(__GNUC__)
  typedef double v2d __attribute__((vector_size(16)));
  typedef long long v2l __attribute__((vector_size(16)));
  v2d l0{inf, inf}, l1 = l0, h0{-inf, -inf}, h1 = h0;
  v2l ok{-1, -1};
  for (; i + 4 <= n; i += 4) {
    v2d a, b;
    std::memcpy(&a, v + i, sizeof a);
    std::memcpy(&b, v + i + 2, sizeof b);
    l0 = a < l0 ? a : l0;
    l1 = b < l1 ? b : l1;
    h0 = a > h0 ? a : h0;
    h1 = b > h1 ? b : h1;
    ok &= (a - a == 0) & (b - b == 0);
  }
  l = std::min({l0[0], l0[1], l1[0], l1[1]});
  h = std::max({h0[0], h0[1], h1[0], h1[1]});
  finite = ok[0] != 0 && ok[1] != 0;
#endif
  for (; i < n; ++i) {
    l = v[i] < l ? v[i] : l;
    h = v[i] > h ? v[i] : h;
    finite = finite && v[i] - v[i] == 0;
  }
  lo = l;
  hi = h;
  return finite;
}

}  // namespace plot::detail
