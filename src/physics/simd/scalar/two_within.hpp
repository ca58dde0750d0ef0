// Two candidates of the contact search, one after the other (targets
// without a vector unit the build knows; see ../README.md).
#pragma once

namespace physics::simd {

// Bit 0 for candidate b0, bit 1 for b1: whether its point lies closer to
// (px, py) than ra + reach[b].
inline unsigned two_within(const double* xs, const double* ys, const double* reach, int b0, int b1, double px,
                           double py, double ra) {
  const auto within = [&](int b) {
    const double dx = xs[b] - px, dy = ys[b] - py, limit = ra + reach[b];
    return dx * dx + dy * dy < limit * limit ? 1u : 0u;
  };
  return within(b0) | within(b1) << 1;
}

}  // namespace physics::simd
