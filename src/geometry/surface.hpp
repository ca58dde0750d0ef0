// Owned SDL surfaces and the software renderers that SDL2_gfx draws through.
//
// SDL2_gfx draws with an SDL_Renderer. Any SDL_Surface (the window surface
// included) can get one from SDL_CreateSoftwareRenderer; making one per call
// would dominate the cost of small shapes, so renderer_for() keeps one per
// surface. An entry is trusted only while the surface still has the same
// pixels, size and format, and SurfacePtr drops its entry before freeing.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace gfx {

// Drops the cached renderer of `surface`, if any. Call before freeing a
// surface that was drawn on through renderer_for().
void forget(SDL_Surface* surface) noexcept;

// Drops every cached renderer. The program's exit action calls it: the
// process ends without unwinding, so no surface owner gets to forget its own.
void forget_all() noexcept;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const noexcept {
    forget(s);
    SDL_FreeSurface(s);
  }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The software renderer drawing into `surface`; throws SdlError when SDL
// refuses to make one.
SDL_Renderer* renderer_for(SDL_Surface* surface);

// A failure of SDL, SDL_ttf, SDL_image or SDL2_gfx, with SDL's own message.
class SdlError : public std::runtime_error {
 public:
  explicit SdlError(const std::string& what);
};

// Throws SdlError("<what>: <SDL_GetError()>").
[[noreturn]] void throw_sdl_error(const std::string& what);

// A new 32-bit RGBA surface (all pixels zero).
SurfacePtr make_rgba_surface(int width, int height);

// Takes ownership of a surface returned by SDL; throws SdlError on nullptr.
SurfacePtr adopt(SDL_Surface* surface, const std::string& what);

}  // namespace gfx
