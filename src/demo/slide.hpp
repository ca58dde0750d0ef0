// The slide-ready picture a save writes beside the run's files: the box with
// its gas and dipoles, the chart area as shown (energies, distributions or
// the lesson), the equipartition readout, and a caption line that says what
// the run is (the scenario, the ten values, the seed), on a white page of
// 16:9 at least 1920 × 1080, parts scaled up from the window's last frame.
#pragma once

#include "geometry/surface.hpp"
#include "physics/setup.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// The caption: "Equipartition — N = 300, v = 5000, m = 1, r = 1, box 300 ×
// 300, charge radius 5, d = 30, q = 0, charge mass 1 · seed 3" (the
// scenario's name only when the ten values are its own; no seed without
// one). The seed is the run's, not the set-up's.
std::string slide_caption(const physics::Setup& values, std::optional<std::uint64_t> seed, bool russian);

// The lecture's scenario whose ten values these are, if any (its index in
// physics::SCENARIOS), else -1.
int scenario_of(const physics::Setup& values);

// The page: the display's size when it is at least 1920 wide, else 1920 ×
// 1080; the height then keeps 16:9 at the least.
SDL_Point slide_size(int display_width, int display_height);

// Where the parts lie in the window's frame (window pixels).
struct SlideParts {
  SDL_Rect box{}, chart{}, readout{};
};
// The readout may come from a surface of its own (drawn there alone, so
// that nothing beside it is copied): `readout_frame`, when not null.

// Composes the page from `frame` (a copy is taken of each part, scaled to
// its place: the box at the top left, the readout under it, the chart at
// the right; a box more than 1.6 times as wide as high across the top, the
// chart and the readout under it; the caption along the bottom). Parts that
// are empty or leave the frame are clipped to it.
gfx::SurfacePtr compose_slide(SDL_Surface* frame, const SlideParts& parts, const std::string& caption, SDL_Point size,
                              SDL_Surface* readout_frame = nullptr);

}  // namespace demo
