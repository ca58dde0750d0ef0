// An App with the real static screens at a chosen display width, a
// recorded exit action, and presses delivered through SDL's event queue
// with the pointer source answering each press's position in turn.
#pragma once

#include "app/app.hpp"
#include "ui/authors_screen.hpp"
#include "geometry/draw_helpers.hpp"
#include "ui/menu_screen.hpp"
#include "stub_demo_screen.hpp"
#include "ui/theory_screen.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace uitest {

class Ui {
 public:
  explicit Ui(int display_width = 1920) : app(display_width, [this](int status) { exits.push_back(status); }) {
    app.make_menu_screen = app::build<ui::MenuScreen>;
    app.make_authors_screen = app::build<ui::AuthorsScreen>;
    app.make_demo_screen = app::build<ui_test::StubDemoScreen>;
    app.make_theory_screen = app::build<ui::TheoryScreen>;
    app.build_screens();
    SDL_PumpEvents();
    app::take_event_batch();
    draw::set_pointer_source([this] {
      geo::Position p{-1, -1};
      if (!pointer.empty()) {
        p = pointer.front();
        pointer.pop_front();
      }
      return draw::PointerState{p, 0};
    });
  }
  ~Ui() { draw::reset_pointer_source(); }

  // Queues a press of `button` at window pixel `p` (the event itself
  // carries another position: the screens must ask the pointer).
  void press(geo::Position p, Uint8 button = SDL_BUTTON_LEFT) {
    pointer.push_back(p);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.x = 3;
    e.button.y = 3;
    SDL_PushEvent(&e);
  }
  // Presses at `p` and runs one frame.
  void click(geo::Position p, Uint8 button = SDL_BUTTON_LEFT) {
    press(p, button);
    app.run_frame();
  }

  template <class S>
  S& active() {
    S* s = app.active_screen.get_if<S>();
    if (s == nullptr) throw std::logic_error("unexpected active screen");
    return *s;
  }

  std::vector<int> exits;
  std::deque<geo::Position> pointer;
  app::App app;
};

// Centres of the buttons at scale 1.
inline constexpr geo::Position MENU_DEMO{950, 640}, MENU_THEORY{950, 740}, MENU_AUTHORS{950, 840}, MENU_EXIT{950, 940},
    MENU_LANG{1795, 935};
inline constexpr geo::Position THEORY_BACK{1500, 960}, THEORY_LANG{1795, 955}, THEORY_PREV{785, 955},
    THEORY_NEXT{1185, 955};
inline constexpr geo::Position AUTHORS_BACK{1450, 940}, AUTHORS_LANG{1795, 935};
inline constexpr geo::Position DEMO_BACK{1125, 935}, DEMO_LANG{1425, 935};

}  // namespace uitest
