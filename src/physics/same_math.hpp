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
#pragma once

namespace physics::same {

double sin(double x);
double cos(double x);
double asin(double x);
// x³ and x⁵ (for pow(x, 3) and pow(x, 5)).
double cube(double x);
double pow5(double x);

}  // namespace physics::same
