// What the hardening sweeps share: the slider grids read from a real
// demonstration screen, seeded draws on them, and the pixel positions a
// frame would compute from a system.
#pragma once

#include "demo/demo_screen.hpp"
#include "geometry/geometry.hpp"
#include "physics/parameters.hpp"
#include "physics/particle_system.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

namespace hardening {

// DemoScreen::sliders() are in the order of the parameter table.
using physics::CHARGE;
using physics::CHARGE_MASS;
using physics::MASS;

// One slider's grid: min, min + step, ..., top.
struct Grid {
  int min = 0, top = 0, step = 1;
  int points() const { return (top - min) / step + 1; }
};

inline std::array<Grid, 10> slider_grids(demo::DemoScreen& screen) {
  std::array<Grid, 10> g{};
  const auto s = screen.sliders();
  for (int i = 0; i < 10; ++i) g[i] = {s[i]->min(), s[i]->top(), s[i]->step()};
  return g;
}

// A grid value; one draw in four lands on an end of the range, where faults
// gather (no gas, the smallest box, an uncharged pair).
inline int draw_on(const Grid& g, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> pick(0, 7);
  const int p = pick(rng);
  if (p == 0) return g.min;
  if (p == 1) return g.top;
  std::uniform_int_distribution<int> k(0, g.points() - 1);
  return g.min + k(rng) * g.step;
}

using Values = std::array<int, 10>;

inline Values draw_values(const std::array<Grid, 10>& grids, std::mt19937_64& rng) {
  Values v{};
  for (int i = 0; i < 10; ++i) v[i] = draw_on(grids[i], rng);
  return v;
}

inline std::string describe(const Values& v) {
  std::ostringstream out;
  for (int i = 0; i < 10; ++i) out << (i ? " " : "") << physics::PARAMETERS[i].name << '=' << v[i];
  return out.str();
}

// The build rule of the screen for slider values, one simulation unit per
// design pixel.
inline physics::ParticleSystem build_system(const Values& v, std::uint64_t seed) {
  physics::Setup setup{.seed = seed};
  for (int i = 0; i < physics::PARAMETER_COUNT; ++i) setup.set(physics::Parameter(i), v[i]);
  return physics::ParticleSystem(setup);
}

// Every real a frame turns into whole pixels for this system (gas centres
// and radius, dipole ends and charge radius), passed to `visit` with a name
// and the value already multiplied by scale / scale0.
template <class Visit>
void for_each_pixel_value(const physics::ParticleSystem& ps, double scale0, double scale, Visit&& visit) {
  visit("radius", ps.radius / scale0 * scale);
  visit("d_radius", ps.d_radius / scale0 * scale);
  const double* row = ps.entities.data();
  for (int i = 0; i < ps.count; ++i, row += 4) {
    visit("gas x", row[physics::X] / scale0 * scale);
    visit("gas y", row[physics::Y] / scale0 * scale);
  }
  for (const physics::Dipole& d : ps.dipoles) {
    const double c = std::cos(d.actangle), s = std::sin(d.actangle);
    visit("dipole end x", (d.pos.x() + ps.r * c) / scale0 * scale);
    visit("dipole end y", (d.pos.y() + ps.r * s) / scale0 * scale);
    visit("dipole end x", (d.pos.x() - ps.r * c) / scale0 * scale);
    visit("dipole end y", (d.pos.y() - ps.r * s) / scale0 * scale);
  }
}

}  // namespace hardening
