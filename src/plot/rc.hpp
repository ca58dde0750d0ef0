// Defaults of the plotting layer, set once and read by every figure made
// afterwards.
#pragma once

#include <string>

namespace plot {

struct RcParams {
  double figure_width = 6.4;        // figure size, inches
  double figure_height = 4.8;       // figure size, inches
  double figure_dpi = 100;          // dots per inch
  double font_size = 10;            // points: tick labels and texts without a size of their own
  double line_width = 1.5;          // points: line series
  std::string font_file;            // font file for every text; empty = the backend's default font
  std::string facecolor = "white";  // figure and axes background
};

// The current defaults (mutable: set them before making figures).
RcParams& rc();

// Restores the built-in defaults.
void rc_restore_defaults();

}  // namespace plot
