#include "demo/readout.hpp"

#include "demo/equipartition.hpp"
#include "ui/screen_kit.hpp"

#include <array>

namespace demo {

namespace {

constexpr double READOUT_Y = 505, READOUT_TABLE_Y = 534, READOUT_PITCH = 21, READOUT_FONT = 18;
// The cells of a table row start at these x.
constexpr std::array<double, 5> READOUT_COLUMNS{1000, 1090, 1250, 1350, 1440};
constexpr double READOUT_FIRST_RIGHT = 1470, READOUT_RIGHT = 1590;

}  // namespace

void Readout::draw(SDL_Surface* screen, double scale, const SlidingHistory& history, bool russian) {
  if (!history.has_data()) return;
  const auto lines = readout_lines(read_equipartition(history), russian);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const auto& cells = lines[row].cells;
    const double y = row == 0 ? READOUT_Y : READOUT_TABLE_Y + READOUT_PITCH * static_cast<double>(row - 1);
    for (std::size_t c = 0; c < cells.size() && c < READOUT_COLUMNS.size(); ++c) {
      // A cell's room: to the next column, a lone line's to the area's
      // right end (the first line's to the Save control).
      const double right = cells.size() > 1 && c + 1 < cells.size() ? READOUT_COLUMNS[c + 1] - 4
                           : row == 0                               ? READOUT_FIRST_RIGHT
                                                                    : READOUT_RIGHT;
      const geo::Position at{geo::to_pixels(READOUT_COLUMNS[c] * scale), geo::to_pixels(y * scale)};
      const int room = geo::to_pixels(right * scale) - at.x;
      const std::string key = std::to_string(room) + '|' + cells[c];
      auto it = cells_.find(key);
      if (it == cells_.end()) {
        if (cells_.size() >= 256) cells_.clear();
        const int size = geo::to_pixels(READOUT_FONT * scale);
        it = cells_.emplace(key, ui::render_line_within(ui::FONT_FAMILY, size, false, cells[c], room)).first;
      }
      ui::blit_at(screen, it->second.get(), at);
    }
  }
}

}  // namespace demo
