// Two candidates of the contact search in one pair of SSE2 lanes (every
// x86-64 has them; see ../README.md).
#pragma once

#include <emmintrin.h>

namespace physics::simd {

// Bit 0 for candidate b0, bit 1 for b1: whether its point lies closer to
// (px, py) than ra + reach[b]. Each lane takes the scalar test's own steps,
// each an IEEE operation rounded once, so the answers are the same bits.
inline unsigned two_within(const double* xs, const double* ys, const double* reach, int b0, int b1, double px,
                           double py, double ra) {
  const __m128d x = _mm_loadh_pd(_mm_load_sd(xs + b0), xs + b1);
  const __m128d y = _mm_loadh_pd(_mm_load_sd(ys + b0), ys + b1);
  const __m128d r = _mm_loadh_pd(_mm_load_sd(reach + b0), reach + b1);
  const __m128d dx = _mm_sub_pd(x, _mm_set1_pd(px)), dy = _mm_sub_pd(y, _mm_set1_pd(py));
  const __m128d limit = _mm_add_pd(_mm_set1_pd(ra), r);
  const __m128d d2 = _mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy));
  return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(d2, _mm_mul_pd(limit, limit))));
}

}  // namespace physics::simd
