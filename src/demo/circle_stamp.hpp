// draw::draw_filled_circle without its per-point calls, pixel for pixel.
//
// The anti-aliased outline and the filled circle of SDL2_gfx reach the
// surface as single points and short lines through a software renderer:
// dozens of calls for every 1-pixel gas particle, which at 2000 particles
// cost more than the rest of a frame. Yet every one of those operations sets
// a pixel from that pixel's own previous value alone (an opaque write or a
// per-channel blend with a fixed colour and alpha), so the whole circle is,
// for each pixel it touches and each byte of that pixel, a fixed function
// of the byte's old value.
//
// A stamp records those functions. It is made once per (pixel format,
// radius, colour) by drawing the circle through SDL2_gfx itself on a probe
// surface filled with each of the 256 byte values in turn and reading the
// result back: a byte that comes out unchanged is skipped, one that comes out
// the same whatever it was is a constant, any other keeps its 256-entry
// table. Drawing is then one table look-up (or store) per touched byte. The
// tests compare the result with draw::draw_filled_circle on random
// backgrounds, at the edges and with overlaps.
//
// Anything the stamps do not cover — a surface other than 32 bits a pixel,
// a radius outside 0..MAX_RADIUS, a circle near the end of SDL2_gfx's 16-bit
// coordinates — goes to draw::draw_filled_circle unchanged, errors included.
#pragma once

#include "geometry/geometry.hpp"

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

namespace demo {

class CircleStamps {
 public:
  static constexpr int MAX_RADIUS = 64;

  // Exactly what draw::draw_filled_circle(surface, pos, radius, color) draws.
  void draw(SDL_Surface* surface, geo::Position pos, int radius, geo::Color color);

  // Asks the memory system for the rows the circle will touch, so that a
  // draw() some circles later finds them in cache. Gas particles are
  // scattered over a box that the frame's other work (the chart) has pushed
  // out of the caches: without this every circle waits for its rows one by
  // one (measured: 0.59 ms for 2000 circles, 0.27 ms fetching 8 ahead).
  void prefetch(SDL_Surface* surface, geo::Position pos, int radius, geo::Color color);

  // The number of stamps made so far.
  std::size_t size() const { return stamps_.size(); }

 private:
  struct Op {
    int dx, dy;           // offset from the centre
    bool constant;        // store `value` (every byte constant) ...
    std::uint32_t value;  // ... the pixel to store
    std::uint32_t table;  // ... else index of 4 consecutive byte tables
  };
  struct Stamp {
    bool usable = false;                           // false: the circle reached the probe's border
    int left = 0, right = 0, top = 0, bottom = 0;  // extent of the ops around the centre
    std::vector<Op> ops;
    std::vector<std::array<std::uint8_t, 256>> tables;
  };
  using Key = std::tuple<std::uint32_t, int, int, int, int>;  // format, radius, r, g, b

  // The stamp for this circle, or nullptr when the circle is not covered.
  const Stamp* stamp_for(SDL_Surface* surface, geo::Position pos, int radius, geo::Color color);
  static Stamp make_stamp(std::uint32_t format, int radius, geo::Color color);
  static void apply(const Stamp& stamp, SDL_Surface* surface, geo::Position pos);

  std::map<Key, Stamp> stamps_;
  const Stamp* last_ = nullptr;  // the gas asks for one stamp 2000 times a frame
  Key last_key_{};
};

}  // namespace demo
