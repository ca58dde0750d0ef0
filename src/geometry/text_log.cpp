#include "text_log.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace textlog {
namespace {

struct Log {
  bool open = false;
  std::uintptr_t next_id = 1;
  std::unordered_map<std::uintptr_t, std::string> texts;  // by the id an image carries
  std::vector<Entry> entries;
};

Log& log() {
  static Log l;
  return l;
}

// An image's ink, in its own pixels: opaque enough pixels of a 32-bit image,
// any pixel but the background index of an 8-bit one.
SDL_Rect ink_of(SDL_Surface* image, SDL_Rect part) {
  int x0 = part.x + part.w, y0 = part.y + part.h, x1 = part.x - 1, y1 = part.y - 1;
  if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
  const int bpp = image->format->BytesPerPixel;
  for (int y = part.y; y < part.y + part.h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(image->pixels) + static_cast<std::ptrdiff_t>(y) * image->pitch;
    for (int x = part.x; x < part.x + part.w; ++x) {
      bool ink = false;
      if (bpp == 1) {
        ink = row[x] != 0;
      } else if (bpp == 4) {
        std::uint32_t p = 0;
        std::copy_n(row + static_cast<std::ptrdiff_t>(x) * 4, 4, reinterpret_cast<std::uint8_t*>(&p));
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_GetRGBA(p, image->format, &r, &g, &b, &a);
        ink = a >= 32;
      }
      if (!ink) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
  if (x1 < x0) return {0, 0, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

void open() {
  log().open = true;
  log().entries.clear();
}

void close() { log().open = false; }

bool is_open() { return log().open; }

const std::vector<Entry>& entries() { return log().entries; }

void clear_entries() { log().entries.clear(); }

void rendered(SDL_Surface* image, std::string_view text) {
  Log& l = log();
  if (!l.open || image == nullptr) return;
  const std::uintptr_t id = l.next_id++;
  l.texts.emplace(id, std::string(text));
  image->userdata = reinterpret_cast<void*>(id);
}

void boxed(const SDL_Surface* target, SDL_Rect rect, std::string_view what) {
  Log& l = log();
  if (!l.open || rect.w <= 0 || rect.h <= 0) return;
  l.entries.push_back({false, std::string(what), target, rect, rect});
}

void overlaid(const SDL_Surface* target, SDL_Rect rect) {
  Log& l = log();
  if (!l.open) return;
  std::erase_if(l.entries, [&](const Entry& e) { return e.target == target && SDL_HasIntersection(&e.ink, &rect); });
  l.entries.push_back({false, "panel", target, rect, rect});
}

void moved(const SDL_Surface* from, const SDL_Surface* to, int x, int y) {
  Log& l = log();
  if (!l.open) return;
  for (Entry& e : l.entries) {
    if (e.target != from) continue;
    e.target = to;
    e.copied = true;
    e.ink.x += x, e.ink.y += y, e.placed.x += x, e.placed.y += y;
  }
}

void blitted(SDL_Surface* image, const SDL_Rect* part, const SDL_Surface* target, int x, int y) {
  Log& l = log();
  if (!l.open || image == nullptr) return;
  const auto found = l.texts.find(reinterpret_cast<std::uintptr_t>(image->userdata));
  if (found == l.texts.end()) {
    boxed(target, {x, y, part != nullptr ? part->w : image->w, part != nullptr ? part->h : image->h}, "image");
    return;
  }
  const SDL_Rect from = part != nullptr ? *part : SDL_Rect{0, 0, image->w, image->h};
  const SDL_Rect ink = ink_of(image, from);
  if (ink.w == 0) return;
  l.entries.push_back({true, found->second, target, {x + ink.x - from.x, y + ink.y - from.y, ink.w, ink.h},
                       {x, y, from.w, from.h}});
}

}  // namespace textlog
