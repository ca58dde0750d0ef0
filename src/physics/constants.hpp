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
// Cells per gas particle, at most [1]. Bounds the grid's memory and the
// per-cell work of a build by the gas size whatever the box, while a cell
// holds few rows, so that a search tests a handful: a thin gas gets cells
// wider than a contact rather than a mostly empty grid. Measured at 2000
// particles: 1 → 38 µs a step at speed 500, 4 → see docs/physics.md.
inline constexpr double CELLS_PER_PARTICLE = 4.0;
// Cells always allowed, whatever the gas size [count].
inline constexpr double MIN_CELLS = 16.0;
// Cells never exceeded, whatever the gas size [count]: every cell index stays
// an int.
inline constexpr double MAX_CELLS = 1073741824.0;  // 2^30

// Sub-steps of the dipoles' motion within one step.
// Farthest an end may travel in one sub-step, in charge radii [1]: a wall is
// met within half a charge radius of where the end crosses it, and an end's
// arc stays so close to its chord that the straight-line contact test with
// the gas is exact to a fraction of that.
inline constexpr double SUBSTEP_TRAVEL = 0.5;
// Farthest the two dipoles' ends may close on each other in one sub-step, as
// a fraction of their softened distance s + r [1]: the force (∝ 1/(s + r)²)
// then changes by at most ~10 % within it, and the Runge–Kutta step is
// accurate; the pair sticks within that distance of where the rule says.
inline constexpr double SUBSTEP_PAIR = 0.05;
// Error control of the free pair's integration: a Runge–Kutta move whose
// change of the pair's energy (kinetic plus potential, which its forces keep)
// exceeds PAIR_ENERGY_TOLERANCE of the total held, per step's length of time
// moved, is taken again as two halves [1]; each half at most
// MAX_PAIR_HALVINGS times [count] (a move is then cut in at most 2^10).
inline constexpr double PAIR_ENERGY_TOLERANCE = 1e-10;
inline constexpr int MAX_PAIR_HALVINGS = 10;
// The least energy the tolerance is taken of, as a fraction of the pair's
// kinetic energy plus the size of its potential energy [1]: 10^-4 · 10^-10
// is a hundred roundings of them.
inline constexpr double PAIR_ROUNDING_FLOOR = 1e-4;
// Halvings of the interval in which an end's own path crosses a wall
// [count]: 60 leave it one rounding of the step's time wide.
inline constexpr int WALL_BISECTIONS = 60;
// Within a step an end found beyond a wall by less than this fraction of a
// charge radius bounces and comes back by itself; only a larger overshoot,
// or one left at the step's end, moves its body back in (which changes the
// pair's potential energy) [1].
inline constexpr double SUBSTEP_SLACK = 0.01;
// Most sub-steps one step may take by its own resolution [count]: the
// shortest sub-step is dt / MAX_SUBSTEPS, whatever the state. (Events cut
// sub-steps shorter; they count towards MAX_STEP_EVENTS.)
inline constexpr double MAX_SUBSTEPS = 20000;

// Most events one step may meet [count]: MAX_STEP_EVENTS + EVENTS_PER_PARTICLE
// per gas particle. Far above anything the sliders give (see docs/physics.md:
// the most measured over the slider grid is a few thousand); a step that
// reaches it has run away, and fails with a message rather than go on
// without contacts.
inline constexpr long MAX_STEP_EVENTS = 1000000;
inline constexpr long EVENTS_PER_PARTICLE = 1000;

// Step of the demonstration [time]: one frame advances the system by this.
inline constexpr double DEMO_DT = 0.0001;

}  // namespace physics
