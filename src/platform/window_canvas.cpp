#include "platform.hpp"

#include <cstdlib>
#include <cstring>

namespace platform {

WindowCanvas::WindowCanvas(SDL_Window* window, SDL_Surface* window_surface) : window_(window) {
  const char* choice = std::getenv("DIPOLE_PRESENT");
  if (choice == nullptr || std::strcmp(choice, "sdl") != 0) buffers_ = make_double_buffers(window, window_surface);
  surface_ = buffers_ ? buffers_->surface() : window_surface;
}

WindowCanvas::~WindowCanvas() = default;

void WindowCanvas::begin_frame() {
  if (buffers_) buffers_->begin_frame();
}

bool WindowCanvas::present() {
  if (buffers_) {
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    return buffers_->present(&whole, 1);
  }
  return SDL_UpdateWindowSurface(window_) == 0;
}

bool WindowCanvas::present(const SDL_Rect* rects, int count) {
  if (count <= 0) return true;
  if (buffers_) return buffers_->present(rects, count);
  return SDL_UpdateWindowSurfaceRects(window_, rects, count) == 0;
}

std::string WindowCanvas::path() const { return buffers_ ? "two x11 shm images" : "sdl window surface"; }

}  // namespace platform
