// Algorithms and coefficients of sin, cos and asin after fdlibm 5.3:
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunSoft, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================
#include "physics/same_math.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace physics::same {

namespace {

// The bits of a double and back (memcpy: not every C++ library has
// bit_cast).
std::uint64_t bits_of(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double from_bits(std::uint64_t bits) {
  double x = 0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

std::int32_t high_word(double x) { return static_cast<std::int32_t>(bits_of(x) >> 32); }

double with_low_word_cleared(double x) { return from_bits(bits_of(x) & 0xFFFFFFFF00000000ULL); }

// sin(x + y) for |x + y| <= pi/4, y the tail of a reduced argument (iy = 0:
// y is zero).
double kernel_sin(double x, double y, int iy) {
  constexpr double S1 = -1.66666666666666324348e-01;
  constexpr double S2 = 8.33333333332248946124e-03;
  constexpr double S3 = -1.98412698298579493134e-04;
  constexpr double S4 = 2.75573137070700676789e-06;
  constexpr double S5 = -2.50507602534068634195e-08;
  constexpr double S6 = 1.58969099521155010221e-10;
  if ((high_word(x) & 0x7fffffff) < 0x3e400000) return x;  // |x| < 2^-27
  const double z = x * x;
  const double v = z * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  if (iy == 0) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x + y| <= pi/4.
double kernel_cos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02;
  constexpr double C2 = -1.38888888888741095749e-03;
  constexpr double C3 = 2.48015872894767294178e-05;
  constexpr double C4 = -2.75573143513906633035e-07;
  constexpr double C5 = 2.08757232129817482790e-09;
  constexpr double C6 = -1.13596475577881948265e-11;
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix < 0x3e400000) return 1.0;  // |x| < 2^-27
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  if (ix < 0x3fd33333) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  const double qx = ix > 0x3fe90000 ? 0.28125 : from_bits(static_cast<std::uint64_t>(ix - 0x00200000) << 32);
  const double hz = 0.5 * z - qx;
  const double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

// The exact product a·b as p + e (Dekker's product, without a fused
// multiply-add, which not every target has).
void two_product(double a, double b, double& p, double& e) {
  constexpr double SPLIT = 134217729.0;  // 2^27 + 1
  p = a * b;
  const double ca = SPLIT * a;
  const double ah = ca - (ca - a);
  const double al = a - ah;
  const double cb = SPLIT * b;
  const double bh = cb - (cb - b);
  const double bl = b - bh;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// x = n·pi/2 + (y0 + y1), |y0 + y1| <= pi/4 (a little more for large n);
// returns n (0, with y0 and y1 NaN, for an x that is not finite). For finite
// x beyond the three-part reduction's range (about 1.6e6) x is first brought
// below 2 pi exactly by the double nearest 2 pi (fmod is exact), then the
// rest of 2 pi times the turns is taken off in two doubles: within a few
// units in the last place while the turn count stays below 2^53; beyond, the
// rest alone.
int reduce(double x, double& y0, double& y1) {
  constexpr double INV_PIO2 = 6.36619772367581382433e-01;
  constexpr double PIO2_1 = 1.57079632673412561417e+00;             // first 33 bits of pi/2
  constexpr double PIO2_1T = 6.07710050650619224932e-11;            // pi/2 - PIO2_1
  constexpr double PIO2_2 = 6.07710050630396597660e-11;             // second 33 bits
  constexpr double PIO2_2T = 2.02226624879595063154e-21;            // pi/2 - (PIO2_1 + PIO2_2)
  constexpr double PIO2_3 = 2.02226624871116645580e-21;             // third 33 bits
  constexpr double PIO2_3T = 8.47842766036889956997e-32;            // pi/2 - (PIO2_1 + PIO2_2 + PIO2_3)
  constexpr double TWO_PI = 6.28318530717958623200e+00;             // the double nearest 2 pi
  constexpr double TWO_PI_TAIL = 4.0 * 6.12323399573676603587e-17;  // 2 pi - TWO_PI
  // Infinity and NaN have no angle: NaN comes back, and no real that is not
  // finite reaches the integer cast below.
  if (!std::isfinite(x)) {
    y0 = y1 = x - x;
    return 0;
  }
  const bool negative = x < 0;
  double t = std::fabs(x);
  double t_low = 0;  // t + t_low: the argument, in two parts
  if ((high_word(t) & 0x7fffffff) > 0x413921fb) {
    const double rest = std::fmod(t, TWO_PI);
    const double turns = std::nearbyint((t - rest) / TWO_PI);
    if (turns < 9007199254740992.0) {  // 2^53: the tail below is exact
      double tail = 0, tail_low = 0;
      two_product(turns, TWO_PI_TAIL, tail, tail_low);
      // t = rest - tail exactly as a sum (|t| may come out a little below 0:
      // then n is 0 below, which is right).
      t = rest - tail;
      const double lost = rest - t;
      t_low = ((rest - (t + lost)) + (lost - tail)) - tail_low;
    } else {
      // Beyond, neighbouring doubles lie more than 2 pi apart: no angle is
      // meant any more. The rest against the double nearest 2 pi (exact,
      // the same everywhere) keeps the result in range.
      t = rest;
    }
  }
  const std::int32_t j = (high_word(t) & 0x7fffffff) >> 20;
  const int n = static_cast<int>(t * INV_PIO2 + 0.5);
  const double fn = n;
  double r = t - fn * PIO2_1;
  double w = fn * PIO2_1T;
  y0 = r - w;
  // Where r - w lost many bits to cancellation, take the next 33 bits.
  if (j - ((high_word(y0) >> 20) & 0x7ff) > 16) {
    double before = r;
    w = fn * PIO2_2;
    r = before - w;
    w = fn * PIO2_2T - ((before - r) - w);
    y0 = r - w;
    if (j - ((high_word(y0) >> 20) & 0x7ff) > 49) {
      before = r;
      w = fn * PIO2_3;
      r = before - w;
      w = fn * PIO2_3T - ((before - r) - w);
      y0 = r - w;
    }
  }
  y1 = (r - y0) - w;
  if (t_low != 0) {
    const double sum = y0 + t_low;
    y1 = ((y0 - sum) + t_low) + y1;
    y0 = sum;
  }
  if (negative) {
    y0 = -y0;
    y1 = -y1;
    return -n;
  }
  return n;
}

}  // namespace

double sin(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return kernel_sin(x, 0.0, 0);  // |x| <= pi/4
  if (ix >= 0x7ff00000) return x - x;                  // inf, NaN: NaN
  double y0 = 0;
  double y1 = 0;
  switch (reduce(x, y0, y1) & 3) {
    case 0:
      return kernel_sin(y0, y1, 1);
    case 1:
      return kernel_cos(y0, y1);
    case 2:
      return -kernel_sin(y0, y1, 1);
    default:
      return -kernel_cos(y0, y1);
  }
}

double cos(double x) {
  const std::int32_t ix = high_word(x) & 0x7fffffff;
  if (ix <= 0x3fe921fb) return kernel_cos(x, 0.0);
  if (ix >= 0x7ff00000) return x - x;
  double y0 = 0;
  double y1 = 0;
  switch (reduce(x, y0, y1) & 3) {
    case 0:
      return kernel_cos(y0, y1);
    case 1:
      return -kernel_sin(y0, y1, 1);
    case 2:
      return -kernel_cos(y0, y1);
    default:
      return kernel_sin(y0, y1, 1);
  }
}

double asin(double x) {
  constexpr double PIO2_HI = 1.57079632679489655800e+00;
  constexpr double PIO2_LO = 6.12323399573676603587e-17;
  constexpr double PIO4_HI = 7.85398163397448278999e-01;
  constexpr double P0 = 1.66666666666666657415e-01;
  constexpr double P1 = -3.25565818622400915405e-01;
  constexpr double P2 = 2.01212532134862925881e-01;
  constexpr double P3 = -4.00555345006794114027e-02;
  constexpr double P4 = 7.91534994289814532176e-04;
  constexpr double P5 = 3.47933107596021167570e-05;
  constexpr double Q1 = -2.40339491173441421878e+00;
  constexpr double Q2 = 2.02094576023350569471e+00;
  constexpr double Q3 = -6.88283971605453293030e-01;
  constexpr double Q4 = 7.70381505559019352791e-02;
  const auto ratio = [](double t) {
    const double p = t * (P0 + t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5)))));
    const double q = 1.0 + t * (Q1 + t * (Q2 + t * (Q3 + t * Q4)));
    return p / q;
  };
  const std::int32_t hx = high_word(x);
  const std::int32_t ix = hx & 0x7fffffff;
  if (ix >= 0x3ff00000) {  // |x| >= 1 (or NaN)
    if (std::fabs(x) == 1.0) return x * PIO2_HI + x * PIO2_LO;
    return (x - x) / (x - x);
  }
  if (ix < 0x3fe00000) {            // |x| < 0.5
    if (ix < 0x3e400000) return x;  // |x| < 2^-27
    return x + x * ratio(x * x);
  }
  const double t = (1.0 - std::fabs(x)) * 0.5;
  const double s = std::sqrt(t);
  double result = 0;
  if (ix >= 0x3fef3333) {  // |x| > 0.975
    result = PIO2_HI - (2.0 * (s + s * ratio(t)) - PIO2_LO);
  } else {
    const double f = with_low_word_cleared(s);
    const double c = (t - f * f) / (s + f);
    const double p = 2.0 * s * ratio(t) - (PIO2_LO - 2.0 * c);
    const double q = PIO4_HI - 2.0 * f;
    result = PIO4_HI - (p - q);
  }
  return hx > 0 ? result : -result;
}

double cube(double x) {
  double p2 = 0, e2 = 0, p3 = 0, e3 = 0;
  two_product(x, x, p2, e2);
  two_product(p2, x, p3, e3);
  const double result = p3 + (e3 + e2 * x);
  return std::isfinite(result) ? result : x * x * x;  // the splits overflow first
}

double pow5(double x) {
  double p2 = 0, e2 = 0, p4 = 0, e4 = 0, p5 = 0, e5 = 0;
  two_product(x, x, p2, e2);
  two_product(p2, p2, p4, e4);
  e4 += 2.0 * p2 * e2;
  two_product(p4, x, p5, e5);
  const double result = p5 + (e5 + e4 * x);
  return std::isfinite(result) ? result : x * x * x * x * x;
}

double uniform_symmetric(std::mt19937_64& rng) {
  const std::uint64_t k = rng() >> 11;
  return -1.0 + static_cast<double>(k) * 0x1p-52;
}

std::uint64_t uniform_below(std::mt19937_64& rng, std::uint64_t n) {
  const std::uint64_t threshold = (0 - n) % n;  // 2^64 mod n
  std::uint64_t draw = rng();
  while (draw < threshold) draw = rng();
  return draw % n;
}

}  // namespace physics::same
