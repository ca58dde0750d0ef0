// The App shell with stand-in screens: window sizes per display width, the
// order of one frame, the lifetime of replaced screens, the event pass
// every screen shares, and the exit path.
#include "app/app.hpp"
#include "geometry/draw_helpers.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace {

struct Recorder {
  std::vector<int> statuses;
  app::App::ExitAction action() {
    return [this](int s) { statuses.push_back(s); };
  }
};

// A screen that logs its calls and runs a hook on _check_events.
struct LogScreen {
  LogScreen(std::string name_, std::vector<std::string>& log_) : name(std::move(name_)), log(log_) {}
  void _check_events() {
    log.push_back(name + ".events");
    if (on_events) on_events();
    log.push_back(name + ".events-done");  // touches *this after the hook
  }
  void _update_screen() { log.push_back(name + ".draw"); }
  void _check_buttons(geo::Position p) { log.push_back(name + ".press " + std::to_string(p.x)); }
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> on_events;
};

void push_button(Uint8 button, int event_x = 1, int event_y = 1) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.x = event_x;
  e.button.y = event_y;
  SDL_PushEvent(&e);
}

void push_quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

}  // namespace

TEST(AppWindow, ScaleAndWindowFollowTheDisplayWidthWithFractionsDropped) {
  struct Case {
    int display;
    double scale;
    int w, h;
  } cases[] = {{1920, 1.0, 1920, 1080}, {1366, 1366 / 1920.0, 1366, 768}, {960, 0.5, 960, 540}};
  for (const auto& c : cases) {
    Recorder rec;
    app::App a(c.display, rec.action());
    EXPECT_DOUBLE_EQ(a.scale, c.scale);
    int w = 0, h = 0;
    SDL_GetWindowSize(a.window, &w, &h);
    EXPECT_EQ(geo::Size(w, h), geo::Size(c.w, c.h)) << c.display;
    EXPECT_EQ(geo::Size(a.screen->w, a.screen->h), geo::Size(c.w, c.h));
    EXPECT_TRUE(a.russian);
    EXPECT_FALSE(SDL_GetWindowFlags(a.window) & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_FULLSCREEN));
  }
  EXPECT_EQ(app::App::window_size_for(1366 / 1920.0), geo::Size(1366, 768));  // 768.375 -> 768
}

TEST(AppWindow, TheWindowIsTheLargest16By9FrameTheDisplayHolds) {
  struct Case {
    geo::Size display, window;
  } cases[] = {
      {{1920, 1080}, {1920, 1080}}, {{1366, 768}, {1366, 768}},   {{1024, 768}, {1024, 576}},
      {{1280, 1024}, {1280, 720}},  {{2560, 1080}, {1920, 1080}}, {{1905, 1080}, {1905, 1071}},
      {{1920, 1000}, {1777, 1000}}, {{3840, 2160}, {3840, 2160}},
  };
  for (const Case& c : cases) {
    const geo::Size w = app::App::window_size_for(app::App::scale_for(c.display));
    EXPECT_EQ(w, c.window) << c.display.width << "x" << c.display.height;
  }
}

TEST(AppWindow, StartUpWritesNothingToTheConsoleOffWindows) {
  testing::internal::CaptureStdout();
  {
    Recorder rec;
    app::App a(1920, rec.action());
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(AppFrame, BuildsScreensInOrderAndDrawsTheScreenActiveAfterEvents) {
  Recorder rec;
  app::App a(960, rec.action());
  std::vector<std::string> log;
  std::vector<std::string> built;
  auto factory = [&](const char* name) {
    return [&, name](app::App&) {
      built.push_back(name);
      return app::ScreenRef(std::make_shared<LogScreen>(name, log));
    };
  };
  a.make_menu_screen = factory("menu");
  a.make_authors_screen = factory("authors");
  a.make_demo_screen = factory("demo");
  a.make_theory_screen = factory("theory");
  a.build_screens();
  EXPECT_EQ(built, (std::vector<std::string>{"menu", "authors", "demo", "theory"}));
  ASSERT_EQ(a.active_screen, a.menu_screen);

  a.menu_screen.get_if<LogScreen>()->on_events = [&] { a.active_screen = a.theory_screen; };
  a.run_frame();
  EXPECT_EQ(log, (std::vector<std::string>{"menu.events", "menu.events-done", "theory.draw"}));
  EXPECT_EQ(a.active_screen.get_if<LogScreen>()->name, "theory");
  EXPECT_EQ(a.active_screen.get_if<int>(), nullptr);
}

TEST(AppFrame, AScreenReplacedEverywhereSurvivesItsOwnHandling) {
  // Authors pressed, then RUS/ENG, in one batch: the old authors screen is
  // active while authors_screen holds a new one. Its Back then drops the
  // last field that refers to it, in the middle of its own handling.
  Recorder rec;
  app::App a(960, rec.action());
  std::vector<std::string> log;
  auto old_authors = std::make_shared<LogScreen>("old", log);
  a.menu_screen = app::ScreenRef(std::make_shared<LogScreen>("menu", log));
  a.authors_screen = app::ScreenRef(std::make_shared<LogScreen>("new", log));
  a.active_screen = app::ScreenRef(old_authors);
  old_authors->on_events = [&] { a.active_screen = a.menu_screen; };
  std::weak_ptr<LogScreen> watch = old_authors;
  old_authors.reset();  // only active_screen holds it now
  a.run_frame();        // AddressSanitizer reports a use after free if not kept alive
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(log, (std::vector<std::string>{"old.events", "old.events-done", "menu.draw"}));
}

TEST(AppFrame, TheTitleFollowsALanguageFlipMadeByAnyScreen) {
  Recorder rec;
  app::App a(960, rec.action());
  EXPECT_STREQ(SDL_GetWindowTitle(a.window), "Диполи в газе");
  std::vector<std::string> log;
  auto s = std::make_shared<LogScreen>("menu", log);
  s->on_events = [&] { a.russian = !a.russian; };  // RUS/ENG pressed
  a.active_screen = app::ScreenRef(s);
  a.run_frame();
  EXPECT_STREQ(SDL_GetWindowTitle(a.window), "Dipoles in a gas");
  a.run_frame();
  EXPECT_STREQ(SDL_GetWindowTitle(a.window), "Диполи в газе");
  s->on_events = nullptr;
  a.run_frame();
  EXPECT_STREQ(SDL_GetWindowTitle(a.window), "Диполи в газе");
}

TEST(AppFrame, AnExitRequestStopsTheFrameBeforeAnyDrawing) {
  Recorder rec;
  app::App a(960, rec.action());
  std::vector<std::string> log;
  auto s = std::make_shared<LogScreen>("menu", log);
  s->on_events = [&] { a.end_process(0); };
  a.active_screen = app::ScreenRef(s);
  a.run();  // returns because the recorded exit action returns
  EXPECT_EQ(rec.statuses, std::vector<int>{0});
  EXPECT_EQ(log, (std::vector<std::string>{"menu.events", "menu.events-done"}));
}

// A close while work is unfinished (a save being written) waits for it:
// the frames go on and the title says why; the process ends once the work is
// done. A second close gives the work up and ends at once.
TEST(AppFrame, ACloseWaitsForUnfinishedWorkAndASecondOneAbandonsIt) {
  for (const bool twice : {false, true}) {
    Recorder rec;
    app::App a(960, rec.action());
    std::vector<std::string> log;
    auto s = std::make_shared<LogScreen>("menu", log);
    a.active_screen = app::ScreenRef(s);
    bool busy = true;
    int abandoned = 0;
    const int id = a.hold_exit({[&] { return busy; }, [&] {
                                  ++abandoned;
                                  busy = false;
                                }});
    a.request_close(0);
    EXPECT_TRUE(a.closing());
    EXPECT_TRUE(rec.statuses.empty());
    EXPECT_EQ(std::string(SDL_GetWindowTitle(a.window)), app::App::window_title(true, true));
    a.run_frame();  // the frames go on while the work does
    EXPECT_TRUE(rec.statuses.empty());
    if (twice) {
      a.request_close(0);
      EXPECT_EQ(abandoned, 1);
    } else {
      busy = false;
      a.run_frame();
      EXPECT_EQ(abandoned, 0);
    }
    EXPECT_EQ(rec.statuses, std::vector<int>{0}) << "twice " << twice;
    a.release_exit(id);
  }
  // With nothing unfinished (or the work released) a close ends at once.
  Recorder rec;
  app::App a(960, rec.action());
  a.release_exit(a.hold_exit({[] { return true; }, [] {}}));
  a.request_close(0);
  EXPECT_EQ(rec.statuses, std::vector<int>{0});
}

// F11 is the window's: the screen never sees it. Each press turns full
// screen on or off, and the screens' surface stays the one they hold.
TEST(AppFrame, F11TogglesFullScreenOnEveryScreenWithoutReachingIt) {
  Recorder rec;
  app::App a(960, rec.action());
  SDL_Surface* const surface = a.screen;
  std::vector<SDL_Keycode> keys;
  struct KeyScreen {
    std::vector<SDL_Keycode>& keys;
    void _check_events() {
      for (const SDL_Event& e : app::take_event_batch()) {
        if (e.type == SDL_KEYDOWN) keys.push_back(e.key.keysym.sym);
      }
    }
    void _update_screen() {}
    void _check_buttons(geo::Position) {}
  };
  a.active_screen = app::ScreenRef(std::make_shared<KeyScreen>(KeyScreen{keys}));
  const auto press = [](SDL_Keycode k, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    SDL_PushEvent(&e);
  };
  ASSERT_FALSE(a.fullscreen());
  press(SDLK_F11);
  press(SDLK_SPACE);
  a.run_frame();
  EXPECT_TRUE(a.fullscreen());
  press(SDLK_F11, /*repeat=*/1);  // a held key does not flicker
  a.run_frame();
  EXPECT_TRUE(a.fullscreen());
  press(SDLK_F11);
  a.run_frame();
  EXPECT_FALSE(a.fullscreen());
  EXPECT_EQ(keys, std::vector<SDL_Keycode>{SDLK_SPACE});
  EXPECT_EQ(a.screen, surface);
}

// A window of another size (full screen, a window manager) shows the frame
// in its middle on black, and the screens keep drawing on the same surface.
TEST(AppFrame, AResizedWindowShowsTheFrameCentredOnBlack) {
  Recorder rec;
  app::App a(640, rec.action());  // 640 x 360
  SDL_Surface* const surface = a.screen;
  struct FillScreen {
    app::App& app;
    void _check_events() { app::take_event_batch(); }
    void _update_screen() {
      SDL_FillRect(app.screen, nullptr, SDL_MapRGB(app.screen->format, 200, 30, 40));
      const SDL_Rect corner{0, 0, 10, 10};
      SDL_FillRect(app.screen, &corner, SDL_MapRGB(app.screen->format, 10, 220, 30));
    }
    void _check_buttons(geo::Position) {}
  };
  a.active_screen = app::ScreenRef(std::make_shared<FillScreen>(FillScreen{a}));
  a.run_frame();
  SDL_SetWindowSize(a.window, 800, 500);
  SDL_PumpEvents();
  for (int frame = 0; frame < 2; ++frame) {
    a.run_frame();
    EXPECT_EQ(a.screen, surface);
    EXPECT_EQ(geo::Size(a.screen->w, a.screen->h), geo::Size(640, 360));
    SDL_Surface* shown = SDL_GetWindowSurface(a.window);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(geo::Size(shown->w, shown->h), geo::Size(800, 500));
    const auto rgb = [&](int x, int y) {
      Uint8 r, g, b;
      const auto* row = static_cast<const Uint8*>(shown->pixels) + y * shown->pitch;
      SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], shown->format, &r, &g, &b);
      return std::array<int, 3>{r, g, b};
    };
    EXPECT_EQ(rgb(0, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(79, 69), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(80, 70), (std::array<int, 3>{10, 220, 30}));  // the frame's corner
    EXPECT_EQ(rgb(90, 80), (std::array<int, 3>{200, 30, 40}));
    EXPECT_EQ(rgb(719, 429), (std::array<int, 3>{200, 30, 40}));
    EXPECT_EQ(rgb(720, 430), (std::array<int, 3>{0, 0, 0}));
  }
}

TEST(ScreenEvents, EveryPressUsesThePointerNowAndACloseEndsTheBatch) {
  Recorder rec;
  app::App a(960, rec.action());
  SDL_PumpEvents();
  app::take_event_batch();  // drop window events from opening
  std::deque<geo::Position> pointer{{10, 20}, {30, 40}, {50, 60}, {70, 80}};
  draw::set_pointer_source([&] {
    const geo::Position p = pointer.front();
    pointer.pop_front();
    return draw::PointerState{p, 0};
  });
  std::vector<geo::Position> presses;
  auto on_press = [&](geo::Position p) { presses.push_back(p); };

  push_button(SDL_BUTTON_LEFT, 900, 900);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  SDL_PushEvent(&key);  // ignored
  push_button(SDL_BUTTON_RIGHT);
  push_button(SDL_BUTTON_MIDDLE);
  EXPECT_TRUE(app::handle_screen_events(a, app::take_event_batch(), on_press));
  EXPECT_EQ(presses, (std::vector<geo::Position>{{10, 20}, {30, 40}, {50, 60}}));
  EXPECT_TRUE(rec.statuses.empty());

  push_quit();
  push_button(SDL_BUTTON_LEFT);  // after the close: never handled
  EXPECT_FALSE(app::handle_screen_events(a, app::take_event_batch(), on_press));
  EXPECT_EQ(rec.statuses, std::vector<int>{0});
  EXPECT_EQ(presses.size(), 3u);
  draw::reset_pointer_source();
}

TEST(ScreenRefs, CompareByIdentityAndShareOwnership) {
  std::vector<std::string> log;
  auto s = std::make_shared<LogScreen>("x", log);
  app::ScreenRef a(s), b(s), c(std::make_shared<LogScreen>("x", log));
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(app::ScreenRef{});
  a._check_buttons({7, 0});
  EXPECT_EQ(log.back(), "x.press 7");
  std::weak_ptr<LogScreen> watch = s;
  s.reset();
  a = {};
  EXPECT_FALSE(watch.expired());  // b still holds it
  b = c;
  EXPECT_TRUE(watch.expired());
}

// ---------------------------------------------------------------------------
// Resting
// ---------------------------------------------------------------------------

// Counts its redraws and ends the process once `span` of wall-clock time has
// passed; animating or not, as told.
struct TimedScreen {
  app::App& app;
  bool moving = false;
  std::chrono::steady_clock::time_point end;
  int frames = 0;
  void _check_events() { app::take_event_batch(); }
  void _update_screen() {
    ++frames;
    if (std::chrono::steady_clock::now() >= end) app.end_process(0);
  }
  void _check_buttons(geo::Position) {}
  bool animating() const { return moving; }
};

TEST(AppLoop, AStillScreenWaitsForInputARunningOneDrawsBackToBack) {
  for (bool moving : {false, true}) {
    Recorder rec;
    app::App a(960, rec.action());
    SDL_PumpEvents();
    app::take_event_batch();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    auto s = std::make_shared<TimedScreen>(TimedScreen{a, moving, end});
    a.active_screen = app::ScreenRef(s);
    a.run();
    // 600 ms of waits of at most 250 ms each, without events: three or four
    // frames; a running screen draws as fast as it can.
    if (moving) {
      EXPECT_GT(s->frames, 50);
    } else {
      EXPECT_GE(s->frames, 2);
      EXPECT_LE(s->frames, 5);
    }
  }
}
