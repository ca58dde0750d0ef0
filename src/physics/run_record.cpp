#include "physics/run_record.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace physics {

// %.17g without the locale's decimal mark; NaN of either sign as "nan".
// printf itself: the programs never leave the C locale, and the C++
// libraries of some targets have no to_chars for double.
void put_number(std::ostream& out, double v) {
  if (std::isnan(v)) {
    out << "nan";
    return;
  }
  std::array<char, 32> buf;
  const int n = std::snprintf(buf.data(), buf.size(), "%.17g", v);
  out.write(buf.data(), n);
}

RunRow run_row(double time, const StepRecord& step) {
  const PartValues parts = part_values(step.parts);
  RunRow row{time, step.kinetic[0], step.kinetic[1], step.potential, step.total};
  std::copy(parts.begin(), parts.end(), row.begin() + KT_COLUMN);
  return row;
}

void write_run_header(std::ostream& out) { out << RUN_HEADER << '\n'; }

void write_run_row(std::ostream& out, const RunRow& row) {
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (c > 0) out << ',';
    if (c == STUCK_COLUMN) {
      out << (row[c] != 0 ? '1' : '0');
    } else {
      put_number(out, row[c]);
    }
  }
  out << '\n';
}

}  // namespace physics
