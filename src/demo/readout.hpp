// The equipartition readout on the demonstration screen, in the free area
// above the statistics lines (design x 1000-1590, y 505-655): the kT line at
// y 505 and the table's figures in the statistics lines' size ("corbel"
// 30), the columns' heads at 24 at y 537, the rows 30 apart from y 562;
// beside the kT line the run's seed (24; without a table, no gas or a gas
// at rest, the kT line's sentence goes where the heads go); the
// stuck share (24) in the strip between the mode buttons and Back (y 871).
// What it says comes from equipartition.hpp; this draws it.
#pragma once

#include "demo/energy_history.hpp"
#include "geometry/surface.hpp"

#include <SDL2/SDL.h>

#include <string>
#include <unordered_map>

namespace demo {

class Readout {
 public:
  // The seed note always (empty: none); the rest not while the history is
  // empty (nothing recorded since Start).
  void draw(SDL_Surface* screen, double scale, const SlidingHistory& history, bool russian,
            const std::string& seed_note = {});
  // The window rectangle the last draw covered with text (empty: none).
  const SDL_Rect& drawn_area() const { return area_; }

 private:
  // A line of text at design (x, y), no wider than up to `right` (a longer
  // one drawn smaller), `font` design pixels high.
  void cell(SDL_Surface* screen, double scale, const std::string& text, double x, double y, double right, double font);
  // Rendered cells, by room and text.
  std::unordered_map<std::string, gfx::SurfacePtr> cells_;
  SDL_Rect area_{};
};

}  // namespace demo
