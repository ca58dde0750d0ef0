// What the spare widgets share: the graphics layer's start-up, the event
// batch type, and placement in design coordinates.
#pragma once

#include "geometry.hpp"

#include <SDL2/SDL.h>

#include <concepts>
#include <span>

namespace widgets {

// Starts the graphics layer the widgets draw with (SDL's video, events and
// timer, and SDL_ttf). The program's start-up calls it first, before the
// application object exists; starting again later finds everything running.
// Throws gfx::SdlError when SDL refuses.
void init_graphics();

// One frame's events, in the order SDL delivered them.
using Events = std::span<const SDL_Event>;

// Anything that carries the window's `scale` (display width / 1920): the
// application object, or a stand-in in tests. The widgets read nothing else.
template <class A>
concept ScaleSource = requires(const A& a) {
  { a.scale } -> std::convertible_to<double>;
};

// (x, y, w, h) · scale, each truncated toward zero. A scale or a product that
// is not finite, or beyond int, throws (geo::to_pixels).
geo::Rectangle scaled_rect(int x, int y, int w, int h, double scale);

}  // namespace widgets
