// The ten parameters of a set-up, in one table: what each one is, its unit,
// the range and step of its slider, its default, its label in both
// languages, the dipole-sim option that sets it, and its value in each of
// the lecture's scenarios. The demonstration's parameter column, dipole-sim's
// options, the scenarios (scenarios.hpp) and physics::Setup (setup.hpp) are
// all built from it: a new parameter is a row here, a field of Setup, and
// whatever uses the value.
//
// The labels are plain UTF-8 text, so the table needs nothing beyond the
// standard library and both programs can read it (the window draws the
// labels, dipole-sim prints the option names).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace physics {

// The parameters in the order of the table, which is the order of the
// demonstration's column from the top and of dipole-sim's --help.
enum Parameter : int { COUNT, SPEED, MASS, RADIUS, WIDTH, HEIGHT, D_RADIUS, DISTANCE, CHARGE, CHARGE_MASS };
inline constexpr int PARAMETER_COUNT = 10;

// The lecture's scenarios, one column each in the table below (what each
// one teaches is in scenarios.hpp).
inline constexpr std::array<std::string_view, 4> SCENARIO_NAMES{"equipartition", "binding", "breaking-apart", "no-gas"};
inline constexpr std::size_t SCENARIO_COUNT = SCENARIO_NAMES.size();

// What dipole-sim accepts for a parameter, beyond the slider's range.
enum class Accepts {
  WHOLE,       // a whole number from 0 to MAX_COUNT
  POSITIVE,    // a finite real above 0
  AT_LEAST_0,  // a finite real, 0 or above
};
inline constexpr int MAX_COUNT = 1000000;

struct ParameterInfo {
  std::string_view name;  // the field of Setup
  std::string_view what;  // what it is, for dipole-sim's --help
  std::string_view unit;  // in the simulation's own units; empty: a number of things
  // The slider: whole values min, min + step, ..., up to max; `initial`
  // is also the default of Setup and of dipole-sim.
  int min, max, step, initial;
  const char* label_ru;
  const char* label_en;
  std::string_view option;  // dipole-sim's long option, without the "--"
  char short_option;        // and its one-letter form, or 0
  Accepts accepts;
  std::string_view remark;                   // more for --help (what else limits it), or empty
  bool live;                                 // a running system takes it at once; the others wait for the next Start
  std::array<int, SCENARIO_COUNT> scenario;  // its value in each of SCENARIO_NAMES
};

// Each row: name, what, unit, the slider's min, max, step and initial value;
// the labels; dipole-sim's option, its short form and what it accepts, the
// remark; live; the scenarios' values (equipartition, binding,
// breaking-apart, no-gas).
// clang-format off
inline constexpr std::array<ParameterInfo, PARAMETER_COUNT> PARAMETERS{{
    {"count", "number of gas particles", "", 0, 2000, 1, 0,
     "Количество частиц", "Number of particles", "count", 0, Accepts::WHOLE,
     "at most one per start point, a grid 2.5 radii apart", false,
     {300, 300, 300, 0}},
    {"avg_vel", "starting speed of every gas particle", "length/time", 1, 100000, 1, 50000,
     "Средняя скорость частиц", "Average speed of particles", "speed", 0, Accepts::AT_LEAST_0, "", false,
     {5000, 500, 50000, 50000}},
    {"m", "mass of a gas particle", "mass", 1, 50, 1, 1,
     "Масса частицы", "Particle mass", "mass", 'm', Accepts::POSITIVE, "", true,
     {1, 1, 1, 1}},
    {"radius", "radius of a gas particle", "length", 1, 10, 1, 1,
     "Радиус частицы", "Particle radius", "radius", 0, Accepts::POSITIVE, "", false,
     {1, 1, 1, 1}},
    {"max_width", "width of the box", "length", 300, 1500, 100, 1500,
     "Ширина", "Width", "width", 0, Accepts::POSITIVE, "at least 2.5 radii, the distance and 2 charge radii", false,
     {300, 300, 300, 1500}},
    {"max_height", "height of the box", "length", 300, 500, 100, 500,
     "Высота", "Height", "height", 0, Accepts::POSITIVE, "at least 2.5 radii, the distance and 2 charge radii", false,
     {300, 300, 300, 500}},
    {"d_radius", "radius of each charge", "length", 1, 15, 1, 5,
     "Радиус заряда", "Charge radius", "d-radius", 0, Accepts::AT_LEAST_0, "", false,
     {5, 5, 5, 5}},
    {"distance", "distance between a dipole's two charges", "length", 30, 200, 2, 30,
     "Расстояние между зарядами", "Distance between charges", "distance", 0, Accepts::POSITIVE,
     "the system's half-length r is half of it", false,
     {30, 30, 30, 30}},
    {"charge", "magnitude of each charge", "charge", 0, 10, 1, 1,
     "Величина заряда", "Charge value", "charge", 0, Accepts::AT_LEAST_0, "", true,
     {0, 10, 2, 1}},
    {"charge_mass", "mass of each charge", "mass", 1, 50, 1, 1,
     "Масса заряда", "Charge mass", "charge-mass", 0, Accepts::POSITIVE, "", true,
     {1, 1, 1, 1}},
}};
// clang-format on

constexpr const ParameterInfo& info(Parameter p) { return PARAMETERS[static_cast<std::size_t>(p)]; }

}  // namespace physics
