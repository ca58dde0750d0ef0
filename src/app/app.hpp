// The application object, the screen contract and the main loop.
//
// Index
//   [SECTION] ScreenRef         shared, type-erased handle to any screen
//   [SECTION] App               window, scale, language flag, the screens
//   [SECTION] Events            the batch every screen's _check_events walks
//   [SECTION] Start-up helpers  the one-time graphics set-up
//
// Screens share no base class. A screen is any object offering
//   void _check_events();                 handle the pending input batch
//   void _update_screen();                repaint the whole window
//   void _check_buttons(geo::Position);   act on the buttons under a point
// and may offer
//   bool animating() const;               changes without input (else: false)
// ScreenRef holds one through a std::shared_ptr, so a screen replaced in
// its App field stays alive while App::active_screen (or a running frame)
// still refers to it.
#pragma once

#include "geometry/geometry.hpp"

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {
class WindowCanvas;
}

namespace app {

// ---------------------------------------------------------------------------
// [SECTION] ScreenRef
// ---------------------------------------------------------------------------

template <class S>
concept Screen = requires(S s, geo::Position p) {
  s._check_events();
  s._update_screen();
  s._check_buttons(p);
};

class ScreenRef {
 public:
  ScreenRef() = default;
  template <Screen S>
  ScreenRef(std::shared_ptr<S> screen)  // NOLINT: implicit on purpose
      : object_(screen), model_(std::make_shared<Model<S>>(std::move(screen))) {}

  void _check_events() const { model_->check_events(); }
  void _update_screen() const { model_->update_screen(); }
  void _check_buttons(geo::Position p) const { model_->check_buttons(p); }
  // The screen changes without input (a running simulation); a screen that
  // does not say so is still between events.
  bool animating() const { return model_ && model_->animating(); }

  explicit operator bool() const { return object_ != nullptr; }
  // Two handles are equal when they refer to the same screen object.
  friend bool operator==(const ScreenRef& a, const ScreenRef& b) { return a.object_ == b.object_; }

  // The screen itself when it is an S, else nullptr.
  template <class S>
  S* get_if() const {
    return model_ && model_->type() == typeid(S) ? static_cast<S*>(object_.get()) : nullptr;
  }
  // The screen object's address: names it without keeping it alive.
  const void* identity() const { return object_.get(); }
  // How many handles (and other owners) keep the screen alive.
  long use_count() const { return object_.use_count(); }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual void check_events() = 0;
    virtual void update_screen() = 0;
    virtual void check_buttons(geo::Position) = 0;
    virtual bool animating() const = 0;
    virtual const std::type_info& type() const = 0;
  };
  template <class S>
  struct Model final : Concept {
    explicit Model(std::shared_ptr<S> s) : screen(std::move(s)) {}
    void check_events() override { screen->_check_events(); }
    void update_screen() override { screen->_update_screen(); }
    void check_buttons(geo::Position p) override { screen->_check_buttons(p); }
    bool animating() const override {
      if constexpr (requires(const S& s) { s.animating(); }) {
        return screen->animating();
      } else {
        return false;
      }
    }
    const std::type_info& type() const override { return typeid(S); }
    std::shared_ptr<S> screen;
  };

  std::shared_ptr<void> object_;
  std::shared_ptr<Concept> model_;
};

// ---------------------------------------------------------------------------
// [SECTION] App
// ---------------------------------------------------------------------------

class App {
 public:
  // What ends the process. The program's own ends it with the status given;
  // a test passes one that records the call and returns.
  using ExitAction = std::function<void(int status)>;
  // Builds a screen for this App; set by the start-up wiring (main.cpp).
  using ScreenFactory = std::function<ScreenRef(App&)>;

  // Marks the process DPI-aware (Windows only), initialises the graphics
  // layer, takes `scale` from the primary display's current mode (in the
  // browser: from the page's viewport, platform::page_size), opens the
  // window with its Russian title and sets russian = true. Throws gfx::SdlError on a failure.
  App();
  // The same with a given display size and exit action (tests); a width
  // alone stands for a 16:9 display of that width.
  App(geo::Size display, ExitAction exit_action);
  App(int display_width, ExitAction exit_action);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  double scale = 1.0;             // scale_for(display), never changed
  SDL_Window* window = nullptr;   // the one window, 1920 scale x 1080 scale
  SDL_Surface* screen = nullptr;  // its drawing surface (the canvas's)
  bool russian = true;            // texts in Russian (true) or English
  // Projector mode, for a washed-out projector: outlined buttons, a darker
  // slider track, thicker lines in the box and the chart, larger gas
  // particles. P on every screen, --projector, ?projector=1.
  bool projector = false;

  ScreenRef menu_screen;     // built once
  ScreenRef authors_screen;  // rebuilt by the menu's RUS/ENG
  ScreenRef demo_screen;     // rebuilt by RUS/ENG on menu, theory, authors
  ScreenRef theory_screen;   // built once
  ScreenRef active_screen;   // the screen that handles events and draws

  ScreenFactory make_menu_screen;
  ScreenFactory make_authors_screen;
  ScreenFactory make_demo_screen;
  ScreenFactory make_theory_screen;

  // Builds the four screens through the factories, in the order menu,
  // authors, demonstration, theory, and makes the menu active.
  void build_screens();

  // The main loop (platform::run_main_loop): run_frame() until the process
  // ends (with the program's exit action it never returns; a test's action
  // may return; in the browser it never returns either, the page's
  // animation frames driving the loop). While the active screen is not
  // animating, each frame first waits for input, at most IDLE_WAIT_MS: a
  // still screen draws only what an event changed (and a frame now and
  // then), instead of holding a core.
  void run();
  static constexpr int IDLE_WAIT_MS = 250;
  // One pass: F11's presses (toggle_fullscreen) and P's (projector), _check_events() of the active screen, then _update_screen()
  // of the screen active after that, then the window's title in the language
  // of the moment, then present the window, whole. After an exit request
  // nothing more is drawn.
  void run_frame();

  // F11, on every screen: full screen on or off. The drawing stays at the
  // window's size, centred on a larger screen. A refusal of the system is
  // one line on the console; the window stays as it was.
  void toggle_fullscreen();
  bool fullscreen() const;

  // How frames reach the display ("two x11 shm images", ...).
  std::string present_path() const;

  // Ends the process with `status` through the exit action. When the action
  // returns (tests), exit_requested stays true and callers stop at once.
  void end_process(int status = 0);
  bool exit_requested = false;

  // Work the process must not end in the middle of (a save being written):
  // `busy` tells whether it is still going, `abandon` gives it up, leaves
  // nothing of it behind and returns when it has. Both are called on the
  // loop's thread.
  struct Unfinished {
    std::function<bool()> busy;
    std::function<void()> abandon;
  };
  // Registers such work until release_exit(id).
  int hold_exit(Unfinished work);
  void release_exit(int id);
  // A close asked for: the window's close, a signal (SDL makes SIGTERM and
  // SIGINT a quit event) or the menu's Exit. With no work unfinished the
  // process ends at once with `status`. Otherwise it goes on until the work
  // is done and then ends (closing() meanwhile: the frames go on, the title
  // says why); a second request while closing abandons the work and ends
  // at once.
  void request_close(int status = 0);
  bool closing() const { return closing_; }
  // Some registered work is still going.
  bool unfinished() const;

  // Window size in pixels for a scale: (1920 s, 1080 s), fractions dropped.
  static geo::Size window_size_for(double scale);
  // The scale of the design frame on a display: the largest at which the
  // whole 16:9 window fits, width / 1920 unless that window is taller than
  // the display, then height / 1080. A display of another shape keeps a
  // strip free (the window sits in its middle).
  static double scale_for(geo::Size display);

  // The window's title in a language (UTF-8), and while closing.
  static std::string window_title(bool russian, bool closing = false);

 private:
  // Start-up steps 2 to 6; no size: the page's or the primary display's.
  void start(std::optional<geo::Size> display);
  // Sets the window's title when `russian` (or closing) changed since it was last set
  // (the flag is flipped by several screens; one check a frame covers all).
  void follow_language();
  ExitAction exit_action_;
  std::vector<std::pair<int, Unfinished>> unfinished_;
  int next_hold_ = 0;
  bool closing_ = false;
  int close_status_ = 0;
  int title_language_ = -1;                         // russian as of the last title: 1, 0, or -1 (none yet)
  std::unique_ptr<platform::WindowCanvas> canvas_;  // draws and presents `screen`
};

// The exit action of the program: closes the fonts and SDL, then ends the
// program (platform::end_program: std::exit, in the browser the end of the
// loop and a note in the page).
[[noreturn]] void exit_process(int status);

// A factory building an S from the App, for the App's make_*_screen fields.
template <Screen S>
ScreenRef build(App& app) {
  return ScreenRef(std::make_shared<S>(app));
}

// ---------------------------------------------------------------------------
// [SECTION] Events
// ---------------------------------------------------------------------------

// Takes every event waiting in SDL's queue, in order (the queue is emptied).
std::vector<SDL_Event> take_event_batch();

// True for a request to close the window.
bool is_close_request(const SDL_Event& e);

// The common part of every screen's _check_events over one batch: any
// mouse-button press calls on_press with the pointer's current position (draw::mouse_get_pos, not the
// event's). A close request is app.request_close(0) and ends the batch (a
// window's close comes as two events, which count once). Returns false when
// the batch was cut short by a close or an exit.
bool handle_screen_events(App& app, const std::vector<SDL_Event>& batch,
                          const std::function<void(geo::Position)>& on_press);

// ---------------------------------------------------------------------------
// [SECTION] Start-up helpers
// ---------------------------------------------------------------------------

// The graphics layer's one-time set-up: SDL (video, events, timer), SDL_ttf
// and SDL_image's JPEG and PNG loaders. Safe to call more than once.
void init_graphics_layer();

}  // namespace app
