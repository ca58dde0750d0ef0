// What a sweep is: the values every run shares, the grid of the parameters
// it varies, and the seeds each grid point is run with; its runs in order,
// and its manifest (the definition as text, kept in the sweep's folder).
#pragma once

#include "sweep_run.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace sweep {

// One axis of the grid: a parameter and the values it takes.
struct Axis {
  Parameter parameter;
  std::vector<double> values;
};

// An axis as the option --grid gives it, NAME=FORM:
//   NAME=V1,V2,...     the values listed
//   NAME=A:B:N         N values from A to B, evenly spaced (both ends included)
//   NAME=A:B:N:log     N values from A to B, evenly spaced in their logarithm
// Throws std::invalid_argument with words that name `option` ("--grid: ...")
// for a parameter that does not exist, a form that is none of these, or a
// value outside the parameter's bounds.
Axis parse_axis(const std::string& option, const std::string& text);

struct Definition {
  Values base{};               // the shared values (a scenario's, the defaults, with the options given)
  std::vector<Axis> axes;      // outermost first
  std::uint64_t first_seed = 1;
  std::uint64_t seeds = 1;     // seeds first_seed, first_seed + 1, ...
  long long steps = 10000, skip = 0;

  std::size_t points() const;  // product of the axes' lengths (1 without axes)
  std::size_t runs() const { return points() * seeds; }
  // A grid point's values: the base with each axis's value of the point
  // (the last axis varies fastest).
  Values point_values(std::size_t point) const;
  // Run i is seed i % seeds of point i / seeds.
  RunSpec run(std::size_t i) const;
  std::size_t point_of(std::size_t run) const { return run / seeds; }
  // The parameters the grid varies, in the axes' order.
  std::vector<Parameter> swept() const;
};

// The manifest: one "key value" a line, every number written so that it
// reads back to the same double. Two sweeps are the same sweep exactly when
// their manifests are the same text.
std::string manifest(const Definition& d);
// The definition a manifest holds; std::invalid_argument when it holds none.
Definition parse_manifest(const std::string& text);

// A number as the sweep's files write it (%.17g; "nan").
std::string number(double v);

}  // namespace sweep
