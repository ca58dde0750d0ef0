#include "platform.hpp"

#include <cstdlib>
#include <cstring>

namespace platform {

WindowCanvas::WindowCanvas(SDL_Window* window, SDL_Surface* window_surface) : window_(window) {
  const char* choice = std::getenv("DIPOLE_PRESENT");
  if (choice == nullptr || std::strcmp(choice, "sdl") != 0) buffers_ = make_double_buffers(window, window_surface);
  if (buffers_) {
    surface_ = buffers_->surface();
    return;
  }
  window_surface_ = window_surface;
  own_surface_.reset(SDL_CreateRGBSurfaceWithFormatFrom(window_surface->pixels, window_surface->w, window_surface->h,
                                                        window_surface->format->BitsPerPixel, window_surface->pitch,
                                                        window_surface->format->format));
  // Without a surface of its own the canvas draws on the window's, as SDL
  // hands it out; only a change of the window's size is then not followed.
  surface_ = own_surface_ ? own_surface_.get() : window_surface;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  if (own_surface_ && SDL_GetSurfaceBlendMode(window_surface, &mode) == 0) SDL_SetSurfaceBlendMode(surface_, mode);
}

WindowCanvas::~WindowCanvas() = default;

void WindowCanvas::begin_frame() {
  if (buffers_) {
    buffers_->begin_frame();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    buffers_->place(w, h);
  } else {
    follow_window();
  }
}

bool WindowCanvas::present() {
  const SDL_Rect whole{0, 0, surface_->w, surface_->h};
  if (buffers_) return buffers_->present(&whole, 1);
  if (copying()) return copy_to_window(&whole, 1);
  return SDL_UpdateWindowSurface(window_) == 0;
}

bool WindowCanvas::present(const SDL_Rect* rects, int count) {
  if (count <= 0) return true;
  if (buffers_) return buffers_->present(rects, count);
  if (copying()) return copy_to_window(rects, count);
  return SDL_UpdateWindowSurfaceRects(window_, rects, count) == 0;
}

std::string WindowCanvas::path() const { return buffers_ ? "two x11 shm images" : "sdl window surface"; }

bool WindowCanvas::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

bool WindowCanvas::toggle_fullscreen() {
  // The window's pixels are still those drawn on: leave them before SDL
  // may free them.
  if (!buffers_ && own_surface_) take_own_pixels();
  return SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

// SDL frees a window's old surface only when it is asked for the new one
// (SDL_GetWindowSurface), so until then the pixels drawn on are valid and
// are copied over first.
void WindowCanvas::follow_window() {
  if (!own_surface_) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (!copying() && w == surface_->w && h == surface_->h) return;
  take_own_pixels();
  if (SDL_Surface* now = SDL_GetWindowSurface(window_)) window_surface_ = now;
}

void WindowCanvas::take_own_pixels() {
  if (copying()) return;
  const std::size_t bytes = static_cast<std::size_t>(surface_->pitch) * static_cast<std::size_t>(surface_->h);
  own_pixels_.resize(bytes);
  std::memcpy(own_pixels_.data(), surface_->pixels, bytes);
  // A surface made over outside pixels (SDL_PREALLOC) never frees them:
  // pointing it at other memory is what its pixels field is for.
  surface_->pixels = own_pixels_.data();
}

// The frame goes to the window's surface centred (a larger window shows
// black around it; a smaller one shows its middle).
bool WindowCanvas::copy_to_window(const SDL_Rect* rects, int count) {
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  if (target == nullptr) return false;
  window_surface_ = target;
  const int dx = (target->w - surface_->w) / 2, dy = (target->h - surface_->h) / 2;
  bool whole = false;
  for (int i = 0; i < count; ++i) {
    whole = whole || (rects[i].x <= 0 && rects[i].y <= 0 && rects[i].w >= surface_->w && rects[i].h >= surface_->h);
  }
  if (whole && (dx != 0 || dy != 0)) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  // A copy, whatever blending the surface has for the screens' own blits.
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetSurfaceBlendMode(surface_, &mode);
  SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
  bool copied = true;
  for (int i = 0; i < count && copied; ++i) {
    SDL_Rect from = rects[i];
    SDL_Rect to{from.x + dx, from.y + dy, from.w, from.h};
    copied = SDL_BlitSurface(surface_, &from, target, &to) == 0;
  }
  SDL_SetSurfaceBlendMode(surface_, mode);
  if (!copied) return false;
  if (whole) return SDL_UpdateWindowSurface(window_) == 0;
  std::vector<SDL_Rect> moved(rects, rects + count);
  for (SDL_Rect& r : moved) {
    r.x += dx;
    r.y += dy;
  }
  return SDL_UpdateWindowSurfaceRects(window_, moved.data(), count) == 0;
}

}  // namespace platform
