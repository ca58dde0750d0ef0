// The few transcendental functions the engine calls, computed the same way
// on every platform: each result comes from IEEE-754 additions,
// multiplications, divisions, square roots and remainders of doubles only
// (each exactly rounded, or exact), so a run gives the same bits under glibc, the Windows C runtime
// and the browser, where the C libraries' own sin and cos differ in the
// last bit now and then, and a chaotic gas makes one bit a different run.
//
// sin, cos and asin follow the classic fdlibm algorithms (argument reduction
// by pi/2 in up to three parts, minimax kernels on [-pi/4, pi/4]); they are
// within one unit in the last place (checked against values computed to 60
// digits) and almost always correctly rounded.
// cube and pow5 carry the product in two doubles and round once.
//
// The set-up's random numbers likewise: the generator (std::mt19937_64) is
// the same everywhere by the standard, but the standard libraries' uniform
// distributions turn its bits into numbers by algorithms of their own. These
// take the bits themselves.
#pragma once

#include <cstdint>
#include <random>

namespace physics::same {

double sin(double x);
double cos(double x);
double asin(double x);
// x³ and x⁵ (for pow(x, 3) and pow(x, 5)).
double cube(double x);
double pow5(double x);

// A real in [-1, 1), uniform: the top 53 bits of one draw, k, as
// -1 + k·2^-52 (exact).
double uniform_symmetric(std::mt19937_64& rng);
// An integer in [0, n), uniform, n >= 1: draws below 2^64 mod n are
// rejected, the rest taken mod n.
std::uint64_t uniform_below(std::mt19937_64& rng, std::uint64_t n);

}  // namespace physics::same
