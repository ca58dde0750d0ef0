// The gas: one row per particle.
#pragma once

#include <Eigen/Core>

namespace physics {

// Row-major, so one particle's four reals sit together and the contact
// search touches one cache line per particle.
using GasTable = Eigen::Matrix<double, Eigen::Dynamic, 4, Eigen::RowMajor>;
enum GasColumn : int { X = 0, Y = 1, VX = 2, VY = 3 };

}  // namespace physics
