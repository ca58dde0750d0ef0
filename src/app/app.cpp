#include "app/app.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"
#include "platform/platform.hpp"
#include "geometry/surface.hpp"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace app {
namespace {

// Design frame: every layout value is given for 1920 x 1080.
constexpr double DESIGN_WIDTH = 1920.0;
constexpr double DESIGN_HEIGHT = 1080.0;

geo::Size primary_display_size() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) != 0) gfx::throw_sdl_error("SDL_GetCurrentDisplayMode");
  return {mode.w, mode.h};
}

}  // namespace

void init_graphics_layer() {
  platform::prepare_process();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) gfx::throw_sdl_error("SDL_Init");
  // Without a display SDL falls back to drivers that show nothing; the
  // program would then run unseen until killed. Only a driver the user chose
  // (SDL_VIDEODRIVER) may be one of those.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool invisible =
      driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (invisible && (chosen == nullptr || *chosen == '\0')) {
    SDL_Quit();
    throw gfx::SdlError(std::string("SDL_Init: no display found (no X11 or Wayland session; SDL offered only its \"") +
                        driver + "\" driver, which shows nothing)");
  }
  fonts::ensure_ttf();
  // Loaders come up on first use anyway; a failure here shows at IMG_Load.
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
}

void exit_process(int status) {
  // The end skips the App's destructor: release what it would have.
  gfx::forget_all();
  fonts::close_all();
  platform::end_program(status);
}

App::App() : exit_action_(exit_process) { start(std::nullopt); }

App::App(geo::Size display, ExitAction exit_action) : exit_action_(std::move(exit_action)) { start(display); }

App::App(int display_width, ExitAction exit_action)
    : App(geo::Size{display_width, display_width * 9 / 16 + 1}, std::move(exit_action)) {}

void App::start(std::optional<geo::Size> display) {
  platform::mark_dpi_aware();
  init_graphics_layer();
  // Before the window's surface exists: SDL picks its presentation path then.
  platform::choose_present_path();
  if (!display) {
    if (const std::optional<platform::PageSize> page = platform::page_size()) display = geo::Size{page->width, page->height};
  }
  scale = scale_for(display ? *display : primary_display_size());
  const geo::Size size = window_size_for(scale);
  window =
      SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width, size.height, SDL_WINDOW_SHOWN);
  if (window == nullptr) gfx::throw_sdl_error("SDL_CreateWindow");
  SDL_Surface* window_surface = SDL_GetWindowSurface(window);
  if (window_surface == nullptr) {
    SDL_DestroyWindow(window);
    gfx::throw_sdl_error("SDL_GetWindowSurface");
  }
  canvas_ = std::make_unique<platform::WindowCanvas>(window, window_surface);
  screen = canvas_->surface();
  russian = true;
  follow_language();
}

App::~App() {
  active_screen = {};
  menu_screen = {};
  authors_screen = {};
  demo_screen = {};
  theory_screen = {};
  gfx::forget(screen);
  canvas_.reset();
  SDL_DestroyWindow(window);
}

std::string App::window_title(bool ru, bool closing) {
  std::string title = ru ? "Диполи в газе" : "Dipoles in a gas";
  if (closing) title += ru ? " — закроется, когда допишется сохранение" : " — closing once the save is written";
  return title;
}

void App::follow_language() {
  const int language = (russian ? 1 : 0) + (closing_ ? 2 : 0);
  if (language == title_language_) return;
  SDL_SetWindowTitle(window, window_title(russian, closing_).c_str());
  platform::set_language(russian ? "ru" : "en");  // the page's lang attribute in the browser
  title_language_ = language;
}

geo::Size App::window_size_for(double s) {
  return {geo::to_pixels(DESIGN_WIDTH * s), geo::to_pixels(DESIGN_HEIGHT * s)};
}

double App::scale_for(geo::Size display) {
  // The width's scale while the window it gives fits the height (a display
  // 1366 x 768 keeps 1366: 768.375 is 768 pixels), else the height's.
  const double by_width = display.width / DESIGN_WIDTH;
  if (window_size_for(by_width).height <= display.height) return by_width;
  return std::min(by_width, display.height / DESIGN_HEIGHT);
}

void App::build_screens() {
  if (!make_menu_screen || !make_authors_screen || !make_demo_screen || !make_theory_screen) {
    throw std::logic_error("App::build_screens: a screen factory is not set");
  }
  menu_screen = make_menu_screen(*this);
  authors_screen = make_authors_screen(*this);
  demo_screen = make_demo_screen(*this);
  theory_screen = make_theory_screen(*this);
  active_screen = menu_screen;
}

void App::run() {
  platform::run_main_loop([this] { return !exit_requested; }, [this] { run_frame(); },
                          [this] { return !active_screen.animating(); }, IDLE_WAIT_MS);
}

namespace {

// F11 and P belong to the window, not to a screen: their presses (P without
// Ctrl, Alt or the system key) are taken out of the queue before the
// screen's batch is read. {F11's, P's}.
std::pair<int, int> take_window_presses() {
  SDL_PumpEvents();
  std::pair<int, int> presses{0, 0};
  SDL_FilterEvents(
      [](void* count, SDL_Event* e) {
        if (e->type != SDL_KEYDOWN) return 1;
        auto& [f11, p] = *static_cast<std::pair<int, int>*>(count);
        const SDL_Keycode k = e->key.keysym.sym;
        if (k == SDLK_F11) {
          if (e->key.repeat == 0) ++f11;
          return 0;
        }
        if (k == SDLK_p && (e->key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0) {
          if (e->key.repeat == 0) ++p;
          return 0;
        }
        return 1;
      },
      &presses);
  return presses;
}

}  // namespace

void App::toggle_fullscreen() {
  if (!canvas_->toggle_fullscreen()) SDL_Log("full screen: %s", SDL_GetError());
}

bool App::fullscreen() const { return canvas_->fullscreen(); }

void App::run_frame() {
  // A close waits for unfinished work; once it is done the process ends.
  if (closing_ && !unfinished()) {
    end_process(close_status_);
    return;
  }
  const auto [f11, p] = take_window_presses();
  if (f11 % 2 == 1) toggle_fullscreen();
  if (p % 2 == 1) projector = !projector;
  // Local handles keep each screen alive through its own call even when an
  // action replaces it in every App field (e.g. Back on an authors screen
  // that a RUS/ENG press had already replaced).
  const ScreenRef handling = active_screen;
  handling._check_events();
  if (exit_requested) return;
  const ScreenRef drawing = active_screen;
  canvas_->begin_frame();
  drawing._update_screen();
  follow_language();
  if (!canvas_->present()) gfx::throw_sdl_error("SDL_UpdateWindowSurface");
}

std::string App::present_path() const { return canvas_->path(); }

void App::end_process(int status) {
  exit_requested = true;
  exit_action_(status);
}

int App::hold_exit(Unfinished work) {
  unfinished_.emplace_back(next_hold_, std::move(work));
  return next_hold_++;
}

void App::release_exit(int id) {
  std::erase_if(unfinished_, [id](const auto& held) { return held.first == id; });
}

bool App::unfinished() const {
  return std::any_of(unfinished_.begin(), unfinished_.end(), [](const auto& held) { return held.second.busy(); });
}

void App::request_close(int status) {
  if (!unfinished()) {
    end_process(status);
    return;
  }
  if (!closing_) {
    closing_ = true;
    close_status_ = status;
    follow_language();
    return;
  }
  // Asked again: the work is given up (a copy: abandoning may release it).
  const auto held = unfinished_;
  for (const auto& [id, work] : held) {
    if (work.busy()) work.abandon();
  }
  end_process(close_status_);
}

std::vector<SDL_Event> take_event_batch() {
  std::vector<SDL_Event> batch;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) batch.push_back(e);
  return batch;
}

bool is_close_request(const SDL_Event& e) {
  return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

bool handle_screen_events(App& app, const std::vector<SDL_Event>& batch,
                          const std::function<void(geo::Position)>& on_press) {
  for (const SDL_Event& e : batch) {
    if (is_close_request(e)) {
      app.request_close(0);
      return false;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN) {
      on_press(draw::mouse_get_pos());
      if (app.exit_requested) return false;
    }
  }
  return true;
}

}  // namespace app
