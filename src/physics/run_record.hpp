// The columns of a recorded run, as the window's Save and dipole-sim --csv
// both write them, so that one reader serves both files: a header line, then
// one line a step, numbers as printf's %.17g writes them in the C locale
// (they read back to the same double), "nan" for any NaN, the stuck flag as
// 0 or 1, '\n' ending every line.
#pragma once

#include "physics/step_record.hpp"

#include <array>
#include <ostream>
#include <string_view>

namespace physics {

inline constexpr std::array<std::string_view, 11> RUN_COLUMNS{
    "time",           "kinetic1",     "kinetic2",       "potential",    "total", "kT",
    "kinetic1_trans", "kinetic1_rot", "kinetic2_trans", "kinetic2_rot", "stuck"};
// kT is nan without gas.
inline constexpr std::size_t KT_COLUMN = 5;
inline constexpr std::size_t STUCK_COLUMN = 10;

// The header line's text (without its '\n'): the columns joined by commas.
inline constexpr std::size_t RUN_HEADER_LENGTH = [] {
  std::size_t n = RUN_COLUMNS.size() - 1;
  for (const std::string_view c : RUN_COLUMNS) n += c.size();
  return n;
}();
inline constexpr std::array<char, RUN_HEADER_LENGTH> RUN_HEADER_CHARS = [] {
  std::array<char, RUN_HEADER_LENGTH> text{};
  std::size_t at = 0;
  for (std::size_t c = 0; c < RUN_COLUMNS.size(); ++c) {
    if (c > 0) text[at++] = ',';
    for (const char ch : RUN_COLUMNS[c]) text[at++] = ch;
  }
  return text;
}();
inline constexpr std::string_view RUN_HEADER{RUN_HEADER_CHARS.data(), RUN_HEADER_CHARS.size()};

using RunRow = std::array<double, RUN_COLUMNS.size()>;

// A step's row: its time, then what its record holds.
RunRow run_row(double time, const StepRecord& step);

// A number as the files write it: %.17g in the C locale, "nan" for any NaN.
void put_number(std::ostream& out, double v);

// The header line.
void write_run_header(std::ostream& out);
// One row; the stuck column as 0 or 1.
void write_run_row(std::ostream& out, const RunRow& row);

}  // namespace physics
