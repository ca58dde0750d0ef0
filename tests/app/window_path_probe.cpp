// Opens the App's window on the display it is given and prints how its
// surface reaches the screen: "surface: native" or "surface: <renderer>",
// then the GL driver the start-up probed, if any. Run by window_path.sh
// under Xvfb.
#include "app.hpp"
#include "platform.hpp"

#include <cstdio>
#include <cstdlib>

int main() {
  try {
    app::App app(640, [](int status) { std::exit(status); });
    const std::string renderer = platform::surface_renderer(app.window);
    std::printf("surface: %s\n", renderer.empty() ? "native" : renderer.c_str());
    const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    std::printf("hint: %s\n", hint != nullptr ? hint : "(unset)");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window_path_probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
