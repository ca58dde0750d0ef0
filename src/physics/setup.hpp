// What a ParticleSystem is built from: the ten parameters of the table in
// parameters.hpp, each with its slider's initial value as default, and the
// seed.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "physics/parameters.hpp"

namespace physics {

// The fields follow the table's order, so that designated initializers may
// name any of them (in that order) and leave the rest at their defaults:
//   ParticleSystem s(Setup{.count = 300, .max_width = 300, .max_height = 300, .seed = 1});
struct Setup {
  int count = info(COUNT).initial;                 // number of gas particles
  double avg_vel = info(SPEED).initial;            // starting speed of every gas particle
  double m = info(MASS).initial;                   // mass of a gas particle
  double radius = info(RADIUS).initial;            // radius of a gas particle
  double max_width = info(WIDTH).initial;          // box: x in [0, max_width]
  double max_height = info(HEIGHT).initial;        // box: y in [0, max_height]
  double d_radius = info(D_RADIUS).initial;        // radius of each charge
  double distance = info(DISTANCE).initial;        // between a dipole's two charges; the system's r is half of it
  double charge = info(CHARGE).initial;            // magnitude of each charge
  double charge_mass = info(CHARGE_MASS).initial;  // mass of each charge
  std::optional<std::uint64_t> seed;               // of the set-up; empty: a random one

 private:
  // The one place where the table's rows meet the fields.
  template <class S, class F>
  static constexpr decltype(auto) with_field(S& s, Parameter p, F&& f) {
    // clang-format off
    switch (p) {
      case COUNT: return f(s.count);
      case SPEED: return f(s.avg_vel);
      case MASS: return f(s.m);
      case RADIUS: return f(s.radius);
      case WIDTH: return f(s.max_width);
      case HEIGHT: return f(s.max_height);
      case D_RADIUS: return f(s.d_radius);
      case DISTANCE: return f(s.distance);
      case CHARGE: return f(s.charge);
      case CHARGE_MASS: return f(s.charge_mass);
    }
    // clang-format on
    throw std::out_of_range("no such parameter");
  }

 public:
  // The same set-up with that seed.
  constexpr Setup with_seed(std::uint64_t value) const {
    Setup seeded = *this;
    seeded.seed = value;
    return seeded;
  }

  // A parameter by its row of the table (the count as a real).
  constexpr double get(Parameter p) const {
    return with_field(*this, p, [](const auto& field) { return static_cast<double>(field); });
  }
  // Sets a parameter by its row; the count takes the whole part of `value`.
  constexpr void set(Parameter p, double value) {
    with_field(*this, p,
               [value](auto& field) { field = static_cast<std::remove_reference_t<decltype(field)>>(value); });
  }
};

// Why no system can be built from a set-up: the parameters that make it
// impossible, the likeliest culprit first (a caller that knows which ones
// the user chose may name another of them), and why, with the values and
// the limit.
struct SetupProblem {
  std::vector<Parameter> involved;
  std::string why;
};
// nullopt when ParticleSystem(setup) can be built.
std::optional<SetupProblem> setup_problem(const Setup& setup);

}  // namespace physics
