#include "demo/circle_stamp.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/surface.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace demo {

namespace {

// Room around the circle on the probe: SDL2_gfx's outline stays within one
// pixel of the radius; anything touched on the probe's border ring would
// mean a stamp that might be cut short, and makes the stamp unusable.
constexpr int MARGIN = 4;

std::uint32_t read32(const SDL_Surface* s, int x, int y) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
  return v;
}

std::uint8_t byte_of(std::uint32_t v, int b) { return static_cast<std::uint8_t>(v >> (8 * b)); }

bool fits_16_bits(long long v) {
  return v >= std::numeric_limits<Sint16>::min() && v <= std::numeric_limits<Sint16>::max();
}

}  // namespace

CircleStamps::Stamp CircleStamps::make_stamp(std::uint32_t format, int radius, geo::Color color) {
  const int c = radius + MARGIN;
  const int side = 2 * c + 1;
  const std::size_t pixels = static_cast<std::size_t>(side) * side;
  gfx::SurfacePtr probe =
      gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, format), "SDL_CreateRGBSurfaceWithFormat");
  // results[d * pixels + p]: pixel p after the circle, every byte of every
  // pixel having been d.
  std::vector<std::uint32_t> results(256 * pixels);
  for (std::uint32_t d = 0; d < 256; ++d) {
    if (SDL_FillRect(probe.get(), nullptr, d * 0x01010101u) != 0) gfx::throw_sdl_error("SDL_FillRect");
    draw::draw_filled_circle(probe.get(), {c, c}, radius, color);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) results[d * pixels + y * side + x] = read32(probe.get(), x, y);
  }

  Stamp stamp;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::size_t p = static_cast<std::size_t>(y) * side + x;
      bool identity[4], constant[4];
      for (int b = 0; b < 4; ++b) {
        identity[b] = constant[b] = true;
        const std::uint8_t first = byte_of(results[p], b);
        for (std::uint32_t d = 0; d < 256; ++d) {
          const std::uint8_t v = byte_of(results[d * pixels + p], b);
          identity[b] = identity[b] && v == d;
          constant[b] = constant[b] && v == first;
        }
      }
      if (identity[0] && identity[1] && identity[2] && identity[3]) continue;
      if (x == 0 || y == 0 || x == side - 1 || y == side - 1) return {};  // reaches the border: unusable
      Op op{x - c, y - c, false, 0, 0};
      if (constant[0] && constant[1] && constant[2] && constant[3]) {
        op.constant = true;
        op.value = results[p];
      } else {
        op.table = static_cast<std::uint32_t>(stamp.tables.size());
        for (int b = 0; b < 4; ++b) {
          std::array<std::uint8_t, 256> t;
          for (std::uint32_t d = 0; d < 256; ++d) t[d] = byte_of(results[d * pixels + p], b);
          stamp.tables.push_back(t);
        }
      }
      stamp.ops.push_back(op);
      stamp.left = std::min(stamp.left, op.dx), stamp.right = std::max(stamp.right, op.dx);
      stamp.top = std::min(stamp.top, op.dy), stamp.bottom = std::max(stamp.bottom, op.dy);
    }
  }
  stamp.usable = true;
  return stamp;
}

void CircleStamps::apply(const Stamp& stamp, SDL_Surface* surface, geo::Position pos) {
  // Points outside the surface are dropped. SDL's software renderer draws
  // into its viewport, the whole surface, whatever clip rectangle the
  // surface carries (it sets the surface's clip to the viewport on every
  // draw), so the clip rectangle is not consulted here either.
  const SDL_Rect clip{0, 0, surface->w, surface->h};
  const bool lock = SDL_MUSTLOCK(surface);
  if (lock && SDL_LockSurface(surface) != 0) gfx::throw_sdl_error("SDL_LockSurface");
  auto* base = static_cast<std::uint8_t*>(surface->pixels);
  for (const Op& op : stamp.ops) {
    const int x = pos.x + op.dx;
    const int y = pos.y + op.dy;
    if (x < clip.x || y < clip.y || x >= clip.x + clip.w || y >= clip.y + clip.h) continue;
    std::uint8_t* at = base + y * surface->pitch + x * 4;
    std::uint32_t v;
    if (op.constant) {
      v = op.value;
    } else {
      std::memcpy(&v, at, 4);
      const auto* t = &stamp.tables[op.table];
      v = std::uint32_t{t[0][v & 0xFF]} | std::uint32_t{t[1][(v >> 8) & 0xFF]} << 8 |
          std::uint32_t{t[2][(v >> 16) & 0xFF]} << 16 | std::uint32_t{t[3][v >> 24]} << 24;
    }
    std::memcpy(at, &v, 4);
  }
  if (lock) SDL_UnlockSurface(surface);
}

const CircleStamps::Stamp* CircleStamps::stamp_for(SDL_Surface* surface, geo::Position pos, int radius,
                                                   geo::Color color) {
  const long long reach = static_cast<long long>(radius) + MARGIN;
  const bool covered = surface != nullptr && surface->format->BytesPerPixel == 4 && radius >= 0 &&
                       radius <= MAX_RADIUS && fits_16_bits(pos.x - reach) && fits_16_bits(pos.x + reach) &&
                       fits_16_bits(pos.y - reach) && fits_16_bits(pos.y + reach);
  if (!covered) return nullptr;
  const Key key{surface->format->format, radius, color.red, color.green, color.blue};
  if (last_ == nullptr || key != last_key_) {
    auto it = stamps_.find(key);
    if (it == stamps_.end()) it = stamps_.emplace(key, make_stamp(surface->format->format, radius, color)).first;
    last_ = &it->second;
    last_key_ = key;
  }
  // An unusable stamp: the slow path.
  return last_->usable ? last_ : nullptr;
}

void CircleStamps::draw(SDL_Surface* surface, geo::Position pos, int radius, geo::Color color) {
  if (const Stamp* stamp = stamp_for(surface, pos, radius, color)) {
    apply(*stamp, surface, pos);
  } else {
    draw::draw_filled_circle(surface, pos, radius, color);
  }
}

void CircleStamps::prefetch(SDL_Surface* surface, geo::Position pos, int radius, geo::Color color) {
  const Stamp* stamp = stamp_for(surface, pos, radius, color);
  if (stamp == nullptr) return;
  const int x0 = std::max(pos.x + stamp->left, 0), x1 = std::min(pos.x + stamp->right, surface->w - 1);
  const int y0 = std::max(pos.y + stamp->top, 0), y1 = std::min(pos.y + stamp->bottom, surface->h - 1);
  if (x0 > x1) return;
  const auto* base = static_cast<const std::uint8_t*>(surface->pixels);
  for (int y = y0; y <= y1; ++y) {
    const std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * surface->pitch;
    __builtin_prefetch(row + 4 * x0, 1);
    __builtin_prefetch(row + 4 * x1, 1);
  }
}

}  // namespace demo
