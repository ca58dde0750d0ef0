// Every constant of the simulation engine, with its unit and the reason for
// its value. Simulation units throughout: lengths in box units, time in the
// units of the step passed to proceed(), velocities, masses, charges and
// energies derived from those.
#pragma once

namespace physics {

// Stop tolerance of the energy rescaling [energy]. So small that for energies
// of ordinary size the loop stops only when the kinetic energy equals its
// target exactly; otherwise it runs all RESCALE_PASSES.
inline constexpr double EPS = 1e-20;

// Coulomb constant [energy·length / charge²]; factor of every force and of the
// dipole–dipole potential. Large on purpose: with unit charges 30 apart the
// force is ~3e7, so the pair visibly attracts within a few thousand steps of
// 1e-4.
inline constexpr double K = 90000000000.0;

// Passes of the energy rescaling [count]. Each pass multiplies all velocities
// by sqrt(target/kinetic); one pass is normally exact to rounding, the rest
// only polish the last bits.
inline constexpr int RESCALE_PASSES = 5;

// Spacing of the set-up grid in gas radii [1]: distinct grid points are then
// at least 2.5·radius apart, so no two gas particles start overlapping.
inline constexpr double SETUP_SPACING = 2.5;

// Mean gas speed below which set_average_speed treats the gas as stopped
// [length/time]: scaling a (nearly) stopped gas would divide by ~0.
inline constexpr double MIN_SPEED = 0.001;

// Largest number of set-up grid points [count]. Indices are drawn as whole
// numbers and split into column and row; beyond 2^53 a real could no longer
// carry them exactly (and an infinite box would give an infinite count).
inline constexpr double MAX_SETUP_POINTS = 9007199254740992.0;  // 2^53

// Contact grid (cell list) of the collision passes.
// Relative widening of a cell over the contact distance [1]. A cell exactly
// as wide as the contact distance could, after rounding of x/cell, put two
// touching particles two cells apart; 1e-6 is far above that rounding
// (~1e-16 · cells per side) and far below anything that costs time.
inline constexpr double CELL_MARGIN = 1e-6;
// Cells per gas particle, at most [1]. Bounds the grid's memory by the gas
// size whatever the box: a large, thin gas gets wider cells instead of a
// mostly empty grid. A cell costs a bit of the occupancy bitmap and an int of
// the (never cleared) list heads, so cells are cheap and narrow ones pay: at
// 2000 particles in the demonstration's box the cells are then as narrow as a
// contact (~94 per particle) and almost every row finds its neighbouring
// cells empty. Measured there: 16 → 24k steps/s, 32 → 31k, 64 → 37k,
// 128 → 40k, 256 no faster.
inline constexpr double CELLS_PER_PARTICLE = 128.0;
// Cells always allowed, whatever the gas size [count].
inline constexpr double MIN_CELLS = 16.0;
// Cells never exceeded, whatever the gas size [count]: every cell index stays
// an int.
inline constexpr double MAX_CELLS = 1073741824.0;  // 2^30

// Step of the demonstration [time]: one frame advances the system by this.
inline constexpr double DEMO_DT = 0.0001;

}  // namespace physics
