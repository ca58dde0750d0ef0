#include "demo/readout.hpp"

#include "demo/equipartition.hpp"
#include "ui/screen_kit.hpp"

#include <array>

namespace demo {

namespace {

// Design coordinates. The kT line and the table's figures in the statistics
// lines' size, the heads and notes smaller.
constexpr double LINE_Y = 505, NOTE_X = 1210, NOTE_RIGHT = 1590, SEED_Y = 510;
// The stuck note has the strip between the mode buttons (which end at y
// 870) and Back (900) to itself.
constexpr double STUCK_X = 1000, STUCK_Y = 871, STUCK_RIGHT = 1590;
constexpr double HEADS_Y = 537, FIRST_ROW_Y = 562, ROW_PITCH = 30;
constexpr double FIGURE_FONT = 30, HEAD_FONT = 24, NOTE_FONT = 24;
// The cells of a table row start at these x; the last ends at RIGHT.
constexpr std::array<double, 5> COLUMNS{1000, 1120, 1330, 1420, 1510};
constexpr double RIGHT = 1590;

}  // namespace

void Readout::cell(SDL_Surface* screen, double scale, const std::string& text, double x, double y, double right,
                   double font) {
  if (text.empty()) return;
  const geo::Position at{geo::to_pixels(x * scale), geo::to_pixels(y * scale)};
  const int room = geo::to_pixels(right * scale) - at.x;
  const int size = geo::to_pixels(font * scale);
  const std::string key = std::to_string(room) + '|' + std::to_string(size) + '|' + text;
  auto it = cells_.find(key);
  if (it == cells_.end()) {
    if (cells_.size() >= 256) cells_.clear();
    it = cells_.emplace(key, ui::render_line_within(ui::FONT_FAMILY, size, false, text, room)).first;
  }
  ui::blit_at(screen, it->second.get(), at);
  const SDL_Rect here{at.x, at.y, it->second->w, it->second->h};
  if (area_.w <= 0 || area_.h <= 0) {
    area_ = here;
  } else {
    SDL_UnionRect(&area_, &here, &area_);
  }
}

void Readout::draw(SDL_Surface* screen, double scale, const SlidingHistory& history, bool russian,
                   const std::string& seed_note) {
  area_ = {};
  if (!history.has_data()) {
    cell(screen, scale, seed_note, NOTE_X, SEED_Y, NOTE_RIGHT, NOTE_FONT);
    return;
  }
  const ReadoutTable t = readout_table(read_equipartition(history), russian);
  // Without a table (no gas, or a gas at rest) the line that says so takes
  // the table's place, under the seed note rather than over it.
  if (t.rows.empty()) {
    cell(screen, scale, t.kT_line, COLUMNS[0], HEADS_Y, RIGHT, FIGURE_FONT);
    cell(screen, scale, seed_note, NOTE_X, SEED_Y, NOTE_RIGHT, NOTE_FONT);
  } else {
    cell(screen, scale, t.kT_line, COLUMNS[0], LINE_Y, NOTE_X - 8, FIGURE_FONT);
    cell(screen, scale, seed_note, NOTE_X, SEED_Y, NOTE_RIGHT, NOTE_FONT);
  }
  cell(screen, scale, t.stuck_note, STUCK_X, STUCK_Y, STUCK_RIGHT, NOTE_FONT);
  for (std::size_t row = 0; row < t.rows.size(); ++row) {
    const bool heads = row == 0;
    const double y = heads ? HEADS_Y : FIRST_ROW_Y + ROW_PITCH * static_cast<double>(row - 1);
    for (std::size_t c = 0; c < COLUMNS.size(); ++c) {
      const double right = c + 1 < COLUMNS.size() ? COLUMNS[c + 1] - 6 : RIGHT;
      cell(screen, scale, t.rows[row][c], COLUMNS[c], y, right, heads ? HEAD_FONT : FIGURE_FONT);
    }
  }
}

}  // namespace demo
