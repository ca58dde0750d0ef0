// The sweep's tables: a row a run (every parameter, the seed and the run's
// figures) and a row a grid point (each figure's mean over the seeds with
// its standard error), and the weighted straight line of the van 't Hoff
// plot.
#pragma once

#include "sweep_grid.hpp"

#include <functional>
#include <string>
#include <vector>

namespace sweep {

// A figure of a run as a column: its name and where it is in RunFigures.
struct FigureColumn {
  const char* name;
  std::function<double(const RunFigures&)> get;
  std::function<void(RunFigures&, double)> set;
};
const std::vector<FigureColumn>& figure_columns();

// The header of the table of runs: run, point, the ten parameters, seed,
// steps, skip, then the figures.
std::string run_header();
// Run i's row (without '\n'), numbers as %.17g.
std::string run_row(const Definition& d, std::size_t i, const RunFigures& f);
// The figures of a row written by run_row; std::invalid_argument when the
// row is not one of run i of this definition (other parameters, seed or
// length, or not a row at all).
RunFigures parse_run_row(const Definition& d, std::size_t i, const std::string& row);

// A grid point's figures over its seeds: for each figure column the mean
// and its standard error, sd / sqrt(n) over the n seeds; with one seed, the
// run's own error where the column has one (its "_err" partner), else nan.
struct PointFigures {
  std::vector<double> mean, err;  // by figure_columns()
  std::size_t seeds = 0;
};
PointFigures over_seeds(const std::vector<RunFigures>& runs);
// The header and rows of the table of points: point, the ten parameters,
// seeds, then each figure's mean and its standard error (NAME_se).
std::string point_header();
std::string point_row(const Definition& d, std::size_t point, const PointFigures& f);

// The index of a figure column by name; throws std::out_of_range.
std::size_t figure_index(const std::string& name);

// A straight line y = a + b·x through points with errors on y, weighted
// by 1/err²: the slope b and intercept a with their standard errors from
// the weights, and chi²/dof of the points about the line (nan with 2
// points). Points whose x, y or err is not finite, or whose err is not
// above 0, are left out; `points` counts the rest. Fewer than 2 (or all at
// one x): every figure nan.
struct LineFit {
  double slope, slope_err, intercept, intercept_err, chi2_per_dof;
  int points;
};
LineFit weighted_line_fit(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& err);

// The van 't Hoff plot of grid points: x = 1/kT, y = ln(p / (1 − p)) with p
// the stuck share, err = the share's error · dy/dp = err_p / (p (1 − p)).
// Points with p at 0 or 1 have no finite y (nan).
struct VantHoff {
  std::vector<double> x, y, err;
};
VantHoff van_t_hoff(const std::vector<PointFigures>& points);

}  // namespace sweep
