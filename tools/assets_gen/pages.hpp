// The five theory pages, 908 x 596 units each (PAGE_ZOOM pixels a unit),
// Russian and English side by side.
#pragma once

#include "canvas.hpp"

#include <vector>

namespace assets {

inline constexpr int PAGE_W = 908;
inline constexpr int PAGE_H = 596;
// The pages are drawn this many pixels a unit: sharp where a large display
// shows them large (the theory screen scales them to its room).
inline constexpr double PAGE_ZOOM = 2.5;

// Pages 1..5 in order: model, forces, collisions, equipartition, integration.
std::vector<Canvas> theory_pages();

}  // namespace assets
