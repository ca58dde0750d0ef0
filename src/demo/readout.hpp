// The equipartition readout on the demonstration screen, in the free area
// above the statistics lines (design x 1000-1590, y 505-650): its first line
// at y 505, stopping short of the Save control at its right end, then the
// table and the stuck line under the control from y 534, 21 apart, in
// "corbel" 18. What it says comes from equipartition.hpp; this draws it.
#pragma once

#include "demo/energy_history.hpp"
#include "geometry/surface.hpp"

#include <SDL2/SDL.h>

#include <string>
#include <unordered_map>

namespace demo {

class Readout {
 public:
  // Nothing while the history is empty (nothing recorded since Start).
  void draw(SDL_Surface* screen, double scale, const SlidingHistory& history, bool russian);

 private:
  // Rendered cells, by room and text.
  std::unordered_map<std::string, gfx::SurfacePtr> cells_;
};

}  // namespace demo
