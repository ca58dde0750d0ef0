// The lesson view of the chart area: each dipole's <K>/kT averaged from the
// window's start to every time of the window, with its error band, against
// the theory of the same stretch (1.5 while the pair is free, 0.75 each
// while it is stuck, the mix by the stuck share between): the average
// settles on the theory as the window fills.
#pragma once

#include "demo/energy_history.hpp"
#include "plot/figure.hpp"

#include <SDL2/SDL.h>

namespace demo {

// Points of the curves across the window.
inline constexpr std::size_t LESSON_POINTS = 150;

// Builds the view's figure (an open figure of the selected backend, the
// energy chart's size; release it with plot::close). Without data or a warm
// gas the axes stay empty and a line in them says why.
plot::Figure& build_lesson_chart(const SlidingHistory& history, bool russian);

// Builds, draws and copies the view onto `target` at (x, y), and releases
// it; returns the rectangle it was copied to (before clipping).
SDL_Rect draw_lesson_chart(SDL_Surface* target, int x, int y, const SlidingHistory& history, bool russian);

}  // namespace demo
