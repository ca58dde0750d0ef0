// Drawing and pointer helpers: the value types of geometry.hpp joined to
// SDL2 (surfaces, the pointer), SDL2_gfx (anti-aliased shapes, polygons) and
// SDL_ttf (text).
//
// Index
//   [SECTION] Conversions     to SDL_Color / SDL_Rect, vector_from_pos
//   [SECTION] Shapes          fill_rect, draw_filled_circle, draw_arrow (+ arrow_polygons)
//   [SECTION] Text            draw_text_anchored
//   [SECTION] Pointer         the replaceable pointer source, mouse_get_pos,
//                             mouse_get_clicked, rect_collides_pos
//   [SECTION] Pixels          surface_to_array, resize_surface
//
// Nothing here multiplies by the window scale: callers pass window pixels.
// Failures of SDL reach the caller as gfx::SdlError; nothing is caught.
#pragma once

#include "geometry/geometry.hpp"
#include "geometry/surface.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace draw {

using geo::Color;
using geo::Position;
using geo::PositionOrientation;
using geo::Rectangle;
using geo::Size;
using geo::Vec2;

// ---------------------------------------------------------------------------
// [SECTION] Conversions
// ---------------------------------------------------------------------------

// The colour as SDL takes it, opaque. Components are narrowed to 8 bits.
SDL_Color to_sdl(Color c);
SDL_Rect to_sdl(Rectangle r);

// (pos.x, pos.y) as reals.
constexpr Vec2 vector_from_pos(Position pos) { return {static_cast<double>(pos.x), static_cast<double>(pos.y)}; }

// ---------------------------------------------------------------------------
// [SECTION] Shapes
// ---------------------------------------------------------------------------

// An opaque rectangle, clipped to the surface's clip rectangle: the pixels
// SDL_FillRect sets, with `color` through SDL_MapRGB (or the pixel value as
// it is). On 32-bit surfaces with ordinary stores: SDL fills with streaming
// stores that bypass the caches, so what is drawn right after into the same
// rows (the gas into the box) found them in main memory (0.6 ms for 2000
// particles after SDL's fill against 0.19 ms after this one). Nothing for
// an empty rectangle.
void fill_rect(SDL_Surface* surface, SDL_Rect rect, SDL_Color color);
void fill_rect(SDL_Surface* surface, SDL_Rect rect, Uint32 pixel);
// The whole surface (its clip rectangle).
void fill_surface(SDL_Surface* surface, SDL_Color color);

// An anti-aliased circle outline, then a filled circle over it, both centred
// at `pos` with `radius` and the opaque colour. Radius 0 sets the one pixel.
void draw_filled_circle(SDL_Surface* surface, Position pos, int radius, Color color);

// The two polygons of an arrow, in real coordinates: the head triangle
// (apex at `end`) and, when the arrow is at least `head_height` long, the
// body quadrilateral from `start` to the head's base. With u = (end-start)/L
// and p = (u.y, -u.x):
//   head = end, start + (L-hh) u + (hw/2) p, start + (L-hh) u - (hw/2) p
//   body = start + b u - (bw/2) p, start + b u + (bw/2) p,
//          start + (bw/2) p, start - (bw/2) p,          b = L - hh
// computed by rotating local vertices so start == end still gives a head
// (pointing along -x).
struct ArrowPolygons {
  std::array<Vec2, 3> head;
  bool has_body = false;
  std::array<Vec2, 4> body;
};
ArrowPolygons arrow_polygons(Vec2 start, Vec2 end, double body_width = 2, double head_width = 4,
                             double head_height = 2);

// Fills the head, then the body, of arrow_polygons(...) in `color`. Vertex
// coordinates become whole pixels through geo::to_pixels (truncation toward
// zero; a NaN end point throws) and must fit SDL2_gfx's 16-bit coordinates
// (std::range_error otherwise).
void draw_arrow(SDL_Surface* surface, Vec2 start, Vec2 end, SDL_Color color, double body_width = 2,
                double head_width = 4, double head_height = 2);

// ---------------------------------------------------------------------------
// [SECTION] Text
// ---------------------------------------------------------------------------

// Renders `text` anti-aliased on a transparent background and blends it onto
// `surface` so that the point `ort` of the text's box lies at `pos`.
void draw_text_anchored(SDL_Surface* surface, std::string_view text, TTF_Font* font, Color color, Position pos,
                        PositionOrientation ort = PositionOrientation::TOP_LEFT);

// ---------------------------------------------------------------------------
// [SECTION] Pointer
// ---------------------------------------------------------------------------

// Every read of the pointer in the program goes through one source. The
// default asks SDL (SDL_GetMouseState); tests install their own because
// SDL's dummy video driver cannot move the pointer.
struct PointerState {
  Position pos;             // window pixels
  std::uint32_t buttons{};  // SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | ...
};
using PointerSource = std::function<PointerState()>;

void set_pointer_source(PointerSource source);  // an empty function restores SDL's
void reset_pointer_source();
PointerState pointer_state();

// The pointer's current position in window pixels.
Position mouse_get_pos();

// True only for the left button held with the middle and right ones up.
bool mouse_get_clicked();

// left <= x < left + width and top <= y < top + height; an empty or
// negative rectangle contains nothing.
constexpr bool rect_collides_pos(Rectangle rect, Position pos) {
  return rect.left <= pos.x && pos.x < rect.left + rect.width && rect.top <= pos.y && pos.y < rect.top + rect.height;
}

// ---------------------------------------------------------------------------
// [SECTION] Pixels
// ---------------------------------------------------------------------------

// A copy of a surface's pixels: height x width x 3 bytes, [row y][column x]
// [red, green, blue]. Alpha is dropped.
struct PixelArray {
  int height = 0;
  int width = 0;
  std::vector<std::uint8_t> data;  // row-major, 3 bytes a pixel

  std::uint8_t at(int y, int x, int channel) const {
    return data[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
  }
  std::array<std::uint8_t, 3> pixel(int y, int x) const { return {at(y, x, 0), at(y, x, 1), at(y, x, 2)}; }
};
PixelArray surface_to_array(SDL_Surface* surface);

// A new RGBA surface of `size` holding `source` resized: each target pixel
// is the mean of the source pixels its area covers (shrinking stays smooth;
// growing repeats pixels). Throws std::invalid_argument for an empty size.
gfx::SurfacePtr resize_surface(SDL_Surface* source, Size size);

}  // namespace draw
