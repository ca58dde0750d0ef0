// The browser (emscripten): the page's viewport, the main loop driven by the
// page's animation frames, the program's end as a note in the page, saved
// files as downloads (one archive a save), the page's language. The page (web/shell.html) defines the
// Module.dipole* functions called here.
#include "platform/platform.hpp"

#include <emscripten.h>

#include <string>
#include <utility>

namespace platform {

std::optional<PageSize> page_size() {
  const int width = EM_ASM_INT({ return document.documentElement.clientWidth; });
  const int height = EM_ASM_INT({ return document.documentElement.clientHeight; });
  if (width <= 0 || height <= 0) return std::nullopt;
  return PageSize{width, height};
}

namespace {

struct Loop {
  std::function<bool()> running;
  std::function<void()> frame;
  std::function<bool()> still;
  Uint32 idle_wait_ms = 0;
  Uint32 last_frame = 0;
  bool drawn = false;
};

Loop& loop() {
  static Loop l;
  return l;
}

void pass() {
  Loop& l = loop();
  if (!l.running()) {
    emscripten_cancel_main_loop();
    return;
  }
  const Uint32 now = SDL_GetTicks();
  // Input reaches SDL's queue from the page's event handlers, between passes.
  if (l.drawn && l.still() && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE &&
      now - l.last_frame < l.idle_wait_ms) {
    return;
  }
  l.last_frame = now;
  l.drawn = true;
  l.frame();
  if (!l.running()) emscripten_cancel_main_loop();
}

}  // namespace

void run_main_loop(std::function<bool()> running, std::function<void()> frame, std::function<bool()> still,
                   int idle_wait_ms) {
  Loop& l = loop();
  l.running = std::move(running);
  l.frame = std::move(frame);
  l.still = std::move(still);
  l.idle_wait_ms = idle_wait_ms > 0 ? static_cast<Uint32>(idle_wait_ms) : 0;
  // 0 frames per second: the page's animation frames (requestAnimationFrame).
  // The last argument leaves main() here and keeps its stack in place.
  emscripten_set_main_loop(pass, 0, 1);
}

void end_program(int status) {
  emscripten_cancel_main_loop();
  EM_ASM(
      {
        if (Module.dipoleEnded) Module.dipoleEnded($0);
      },
      status);
  // Stops what runs now; the runtime stays, and nothing calls the program again.
  emscripten_exit_with_live_runtime();
}

bool has_worker_threads() { return false; }

bool saves_are_downloads() { return true; }

bool fall_back_from_bad_options(const std::string& message) {
  const std::string line = "The address's options were not used: " + message;
  EM_ASM({ Module.dipoleNote(UTF8ToString($0)); }, line.c_str());
  return true;
}

bool hands_over_one_archive() { return true; }

void set_language(const char* code) {
  EM_ASM({ document.documentElement.lang = UTF8ToString($0); }, code);
}

void hand_over_saved_files(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) {
    const std::string path = file.string();
    const std::string name = file.filename().string();
    EM_ASM({ Module.dipoleDownload(FS.readFile(UTF8ToString($0)), UTF8ToString($1)); }, path.c_str(), name.c_str());
  }
}

}  // namespace platform
