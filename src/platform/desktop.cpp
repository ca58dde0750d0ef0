// The program's loop and end, and what the browser alone needs, on the
// desktop platforms (X11/POSIX and Windows).
#include "platform/platform.hpp"

#include <cstdlib>

namespace platform {

std::optional<PageSize> page_size() { return std::nullopt; }

void run_main_loop(std::function<bool()> running, std::function<void()> frame, std::function<bool()> still,
                   int idle_wait_ms) {
  while (running()) {
    if (still()) SDL_WaitEventTimeout(nullptr, idle_wait_ms);  // the event stays queued
    frame();
  }
}

void end_program(int status) { std::exit(status); }

void hand_over_saved_files(const std::vector<std::filesystem::path>&) {}

bool hands_over_one_archive() { return false; }

void set_language(const char*) {}

bool fall_back_from_bad_options(const std::string&) { return false; }

bool has_worker_threads() { return true; }

bool saves_are_downloads() { return false; }

}  // namespace platform
