// What differs between the platforms the program runs on, behind one small
// interface; no other folder tests the platform it is built for.
//
// Index
//   [SECTION] Start-up   the DPI call, the window's presentation path
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace platform {

// ---------------------------------------------------------------------------
// [SECTION] Start-up
// ---------------------------------------------------------------------------

// Marks the process DPI-aware where the system scales windows otherwise
// (Windows: SetProcessDPIAware of user32, its result not examined). When the
// call cannot be made, writes "Ошибка установки DPI: {error}" to the console
// and returns. Elsewhere it does nothing and writes nothing.
void mark_dpi_aware();

// How the window's drawing surface reaches the display. SDL presents a
// window surface either through the video driver's own framebuffer (X11:
// shared memory, one copy) or through a texture of an accelerated renderer.
// On a machine without a GPU driver that renderer is OpenGL rasterised in
// software (llvmpipe, softpipe, swrast), several times slower than the
// native path for a frame that is drawn on the CPU anyway.
//
// Call once after SDL's video subsystem is up and before the first
// SDL_GetWindowSurface: where SDL would present through OpenGL and the GL
// driver is a software rasteriser, it sets SDL's hint
// SDL_FRAMEBUFFER_ACCELERATION to "0" (the native framebuffer). A hint the
// user set (the environment variable of the same name) is kept as it is.
// Returns what it decided, for the console-free diagnostics of the tests.
struct PresentChoice {
  bool user_setting = false;    // the user's own hint was found and kept
  bool native_forced = false;   // the hint was set to "0" here
  std::string gl_renderer;      // the GL driver's name, when it was probed
};
PresentChoice choose_present_path();

// True for the name of a GL driver that rasterises in software.
bool is_software_gl(const std::string& renderer_name);

// The renderer behind a window's surface: its name ("opengl", ...) when SDL
// presents the surface through a texture, "" when through the native
// framebuffer (or when the window has no surface yet).
std::string surface_renderer(SDL_Window* window);

}  // namespace platform
