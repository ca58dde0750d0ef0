// The sweep's figures, drawn with the plotting layer and the chart backend
// and written as PNG files into the sweep's folder:
//   stuck-share.png  the stuck share against kT, ±1 standard error;
//   van-t-hoff.png   ln(stuck/free) against 1/kT with the weighted straight
//                    line, its slope and error, and the mean binding energy;
//   kinetic.png      K1 + K2 over kT while free and while stuck against the
//                    first swept parameter, with the equipartition lines.
// Each figure shows a series per combination of the other swept
// parameters' values.
#pragma once

#include "sweep_table.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace sweep {

// The van 't Hoff line of one series of points, for the figure and the
// summary: the fit and the mean binding energy over its points (weighted
// like the fit's points: 1/se²), with their errors.
struct VantHoffSummary {
  std::string label;  // the series' values of the other parameters; "" for one series
  LineFit fit;
  double binding = 0, binding_err = 0;
};

// The points split into series: indices into `points` per series, and the
// series' labels.
struct SeriesSplit {
  std::vector<std::vector<std::size_t>> members;
  std::vector<std::string> labels;
};
SeriesSplit split_series(const Definition& d);

std::vector<VantHoffSummary> van_t_hoff_lines(const Definition& d, const std::vector<PointFigures>& points);

// Draws the three figures into `dir`; returns their files. Throws
// std::runtime_error when one cannot be drawn or written.
std::vector<std::filesystem::path> draw_figures(const std::filesystem::path& dir, const Definition& d,
                                                const std::vector<PointFigures>& points);

}  // namespace sweep
