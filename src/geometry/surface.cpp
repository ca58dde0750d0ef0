#include "geometry/surface.hpp"

#include <vector>

namespace gfx {
namespace {

struct Entry {
  SDL_Surface* surface;
  void* pixels;
  int w, h;
  Uint32 format;
  SDL_Renderer* renderer;
};

// A handful of surfaces are drawn on in a frame (window, chart figure, a few
// temporaries); a short vector searched linearly beats a map here.
std::vector<Entry>& cache() {
  static std::vector<Entry> entries;
  return entries;
}

bool still_valid(const Entry& e) {
  const SDL_Surface* s = e.surface;
  return s->pixels == e.pixels && s->w == e.w && s->h == e.h && s->format->format == e.format;
}

}  // namespace

SdlError::SdlError(const std::string& what) : std::runtime_error(what) {}

void throw_sdl_error(const std::string& what) { throw SdlError(what + ": " + SDL_GetError()); }

void forget(SDL_Surface* surface) noexcept {
  auto& entries = cache();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->surface == surface) {
      SDL_DestroyRenderer(it->renderer);
      entries.erase(it);
      return;
    }
  }
}

void forget_all() noexcept {
  auto& entries = cache();
  for (const Entry& e : entries) SDL_DestroyRenderer(e.renderer);
  entries.clear();
}

SDL_Renderer* renderer_for(SDL_Surface* surface) {
  if (surface == nullptr) throw SdlError("no surface to draw on");
  auto& entries = cache();
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->surface != surface) continue;
    if (still_valid(*it)) return it->renderer;
    SDL_DestroyRenderer(it->renderer);
    entries.erase(it);
    break;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (r == nullptr) throw_sdl_error("SDL_CreateSoftwareRenderer");
  entries.push_back({surface, surface->pixels, surface->w, surface->h, surface->format->format, r});
  return r;
}

SurfacePtr make_rgba_surface(int width, int height) {
  return adopt(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32),
               "SDL_CreateRGBSurfaceWithFormat");
}

SurfacePtr adopt(SDL_Surface* surface, const std::string& what) {
  if (surface == nullptr) throw_sdl_error(what);
  return SurfacePtr(surface);
}

}  // namespace gfx
