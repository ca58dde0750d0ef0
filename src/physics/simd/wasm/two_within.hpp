// Two candidates of the contact search in one WebAssembly SIMD vector (the
// browser build compiles with -msimd128; see ../README.md).
#pragma once

#include <wasm_simd128.h>

namespace physics::simd {

// Bit 0 for candidate b0, bit 1 for b1: whether its point lies closer to
// (px, py) than ra + reach[b]. Each lane takes the scalar test's own steps,
// each an IEEE operation rounded once, so the answers are the same bits.
inline unsigned two_within(const double* xs, const double* ys, const double* reach, int b0, int b1, double px,
                           double py, double ra) {
  const v128_t x = wasm_f64x2_make(xs[b0], xs[b1]);
  const v128_t y = wasm_f64x2_make(ys[b0], ys[b1]);
  const v128_t r = wasm_f64x2_make(reach[b0], reach[b1]);
  const v128_t dx = wasm_f64x2_sub(x, wasm_f64x2_splat(px)), dy = wasm_f64x2_sub(y, wasm_f64x2_splat(py));
  const v128_t limit = wasm_f64x2_add(wasm_f64x2_splat(ra), r);
  const v128_t d2 = wasm_f64x2_add(wasm_f64x2_mul(dx, dx), wasm_f64x2_mul(dy, dy));
  return static_cast<unsigned>(wasm_i64x2_bitmask(wasm_f64x2_lt(d2, wasm_f64x2_mul(limit, limit))));
}

}  // namespace physics::simd
