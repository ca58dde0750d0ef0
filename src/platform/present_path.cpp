// The window surface's presentation path: where SDL would present through
// OpenGL and the GL is a software rasteriser, the native framebuffer instead.
// The same on every platform; only X11 offers the choice.
#include "platform/platform.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace platform {

namespace {

constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER

// The name of the GL driver a window of this video driver would get, "" when
// no GL context can be made. A hidden 1 × 1 window with a context of SDL's
// default attributes, destroyed again; it leaves SDL's own choice of the
// window surface's path untouched (SDL makes that choice once, at the first
// window surface).
std::string probe_gl_renderer() {
  SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return {};
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string != nullptr) {
      if (const unsigned char* s = get_string(GL_RENDERER_NAME)) name = reinterpret_cast<const char*>(s);
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  SDL_ClearError();  // a failed probe is no error of the program's
  return name;
}

// The render driver SDL would put behind a window surface: the one the
// render-driver hint names, else the first that is not "software".
std::string texture_framebuffer_driver() {
  if (const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER); wanted != nullptr && *wanted != '\0') {
    return wanted;
  }
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") != 0) return info.name;
  }
  return {};
}

}  // namespace

bool is_software_gl(const std::string& renderer_name) {
  std::string lower = renderer_name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (lower.find(soft) != std::string::npos) return true;
  }
  return false;
}

PresentChoice choose_present_path() {
  PresentChoice choice;
  if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) != nullptr) {
    choice.user_setting = true;
    return choice;
  }
  // Only X11 offers both paths here: other drivers either present natively
  // already (Windows' GDI, the browser, the dummy driver) or have no native
  // framebuffer to fall back on (Wayland).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return choice;
  if (texture_framebuffer_driver().rfind("opengl", 0) != 0) return choice;
  choice.gl_renderer = probe_gl_renderer();
  if (is_software_gl(choice.gl_renderer)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    choice.native_forced = true;
  }
  return choice;
}

std::string surface_renderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  SDL_RendererInfo info;
  if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return {};
  return info.name;
}

}  // namespace platform
