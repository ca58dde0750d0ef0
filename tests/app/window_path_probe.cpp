// Opens the App's window on the display it is given and prints how its
// surface reaches the screen: "surface: native" or "surface: <renderer>",
// the hint as it stands after start-up, and the canvas's path. With the
// argument "frames" it then runs frames of a screen whose picture moves,
// reads the window back from the X server
// after each, and prints "frames: N of N match" (or the first that does not).
// With "fullscreen" the window is display-sized, as the program's is; F11
// is pressed, the frames are run, F11 is pressed again and they are run
// once more (the frames are looked for in the middle of the window).
// Run by window_path.sh under Xvfb.
#include "app/app.hpp"
#include "platform/platform.hpp"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SQUARE = 40;
constexpr int FRAMES = 24;

// Frame k: a background that changes every fourth frame and a square that
// moves each frame.
struct PatternScreen {
  explicit PatternScreen(app::App& a) : app(a) {}
  app::App& app;
  int frame = -1;

  static SDL_Rect square(int k) { return {5 + 13 * k, 7 + 5 * k, SQUARE, SQUARE}; }

  void _check_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }
  void _check_buttons(geo::Position) {}
  bool animating() const { return true; }
  void _update_screen() {
    ++frame;
    SDL_Surface* s = app.screen;
    const int shade = 40 * (frame / 4);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, static_cast<Uint8>(shade), 90, static_cast<Uint8>(200 - shade)));
    const SDL_Rect r = square(frame);
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, 250, static_cast<Uint8>(10 * frame), 30));
  }
};

// The window's pixels as the X server has them, compared with the surface.
// Returns the number of differing pixels.
long differing_pixels(app::App& app) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(app.window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return -1;
  Display* display = info.info.x11.display;
  XSync(display, False);
  const SDL_Surface* s = app.screen;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return -1;
  const int dx = (attributes.width - s->w) / 2, dy = (attributes.height - s->h) / 2;
  XImage* image = XGetImage(display, info.info.x11.window, dx, dy, static_cast<unsigned>(s->w),
                            static_cast<unsigned>(s->h), AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  long differing = 0;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != (row[x] & 0xFFFFFF)) ++differing;
    }
  }
  XDestroyImage(image);
  return differing;
}

int run_frames(app::App& app) {
  app.active_screen = app::ScreenRef(std::make_shared<PatternScreen>(app));
  int matching = 0;
  for (int k = 0; k < FRAMES; ++k) {
    app.run_frame();
    const long differing = differing_pixels(app);
    if (differing != 0) {
      std::printf("frames: frame %d differs in %ld pixels\n", k, differing);
      return 1;
    }
    ++matching;
  }
  std::printf("frames: %d of %d match\n", matching, FRAMES);
  return 0;
}

}  // namespace

// F11 as the user presses it, then frames; prints whether the window is in
// full screen and its size as the server has it.
int toggle_and_run(app::App& app) {
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = SDLK_F11;
  SDL_PushEvent(&press);
  const int status = run_frames(app);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  XWindowAttributes attributes{};
  if (SDL_GetWindowWMInfo(app.window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes);
  }
  std::printf("fullscreen: %s %dx%d\n", app.fullscreen() ? "on" : "off", attributes.width, attributes.height);
  return status;
}

int main(int argc, char** argv) {
  try {
    const bool fullscreen = argc > 1 && std::strcmp(argv[1], "fullscreen") == 0;
    app::App app(fullscreen ? 1920 : 640, [](int status) { std::exit(status); });
    const std::string renderer = platform::surface_renderer(app.window);
    std::printf("surface: %s\n", renderer.empty() ? "native" : renderer.c_str());
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    std::printf("hint: %s\n", hint != nullptr ? hint : "(unset)");
    std::printf("present: %s\n", app.present_path().c_str());
    if (argc > 1 && std::strcmp(argv[1], "frames") == 0) return run_frames(app);
    if (fullscreen) return toggle_and_run(app) | toggle_and_run(app);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_path_probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
