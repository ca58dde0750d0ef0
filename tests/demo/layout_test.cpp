// Every screen at the displays a lecture meets, in both languages: each text
// as drawn (textlog) lies inside the window, clear of every other text, and
// either clear of every box (button, value box, slider, chart, image) or
// wholly inside one. The frames are written as PNGs under
// $DIPOLE_TEST_OUTPUT/layout for a look.
#include "app/app.hpp"
#include "demo/demo_screen.hpp"
#include "demo/energy_chart.hpp"
#include "geometry/draw_helpers.hpp"
#include "geometry/text_log.hpp"
#include "physics/scenarios.hpp"
#include "ui/authors_screen.hpp"
#include "ui/menu_screen.hpp"
#include "ui/theory_screen.hpp"
#include "sdl_test_events.hpp"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string describe(const textlog::Entry& e) {
  std::ostringstream s;
  s << (e.is_text ? "\"" + e.text + "\"" : e.text) << " at (" << e.ink.x << ", " << e.ink.y << ") " << e.ink.w << "x"
    << e.ink.h;
  return s.str();
}

bool inside(const SDL_Rect& a, const SDL_Rect& outer) {
  return a.x >= outer.x && a.y >= outer.y && a.x + a.w <= outer.x + outer.w && a.y + a.h <= outer.y + outer.h;
}

// The faults of the frame last drawn on `window`, one line each. The
// chart's texts among themselves are its plotting layer's layout (its own
// tests); here they count against everything else.
std::vector<std::string> layout_faults(const SDL_Surface* window) {
  std::vector<std::string> faults;
  const SDL_Rect whole{0, 0, window->w, window->h};
  std::vector<const textlog::Entry*> texts, boxes;
  for (const textlog::Entry& e : textlog::entries()) {
    if (e.target != window) continue;
    (e.is_text ? texts : boxes).push_back(&e);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const textlog::Entry& t = *texts[i];
    if (!inside(t.ink, whole)) faults.push_back(describe(t) + " leaves the window");
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      if (t.copied && texts[j]->copied) continue;
      if (SDL_HasIntersection(&t.ink, &texts[j]->ink)) faults.push_back(describe(t) + " overlaps " + describe(*texts[j]));
    }
    for (const textlog::Entry* b : boxes) {
      if (SDL_HasIntersection(&t.ink, &b->ink) && !inside(t.ink, b->ink))
        faults.push_back(describe(t) + " runs into " + describe(*b));
    }
  }
  return faults;
}

struct Display {
  int width, height;
};

class LayoutTest : public ::testing::TestWithParam<Display> {
 protected:
  static void SetUpTestSuite() {
    app::init_graphics_layer();
    demo::setup_energy_chart();
  }
  void SetUp() override {
    textlog::open();
    const Display d = GetParam();
    app_ = std::make_unique<app::App>(geo::Size{d.width, d.height}, [](int) {});
    app_->make_menu_screen = app::build<ui::MenuScreen>;
    app_->make_authors_screen = app::build<ui::AuthorsScreen>;
    app_->make_demo_screen = [](app::App& a) {
      demo::DemoOptions o;
      o.seed = 7;
      o.clock = [] { return 0.0; };
      return app::ScreenRef(std::make_shared<demo::DemoScreen>(a, std::move(o)));
    };
    app_->make_theory_screen = app::build<ui::TheoryScreen>;
    app_->build_screens();
  }
  void TearDown() override {
    draw::reset_pointer_source();
    app_.reset();
    textlog::close();
  }

  // Draws the active screen (twice: a first frame settles what follows
  // the mode) and checks and keeps the frame as `name`.
  void check(const std::string& name, const std::function<void()>& between = {}) {
    app_->active_screen._update_screen();
    if (between) between();
    textlog::clear_entries();
    app_->active_screen._update_screen();
    const Display d = GetParam();
    const std::string tag = std::to_string(d.width) + "x" + std::to_string(d.height) + "_" +
                            (app_->russian ? "ru" : "en") + "_" + name;
    for (const std::string& f : layout_faults(app_->screen)) ADD_FAILURE() << tag << ": " << f;
    if (const char* out = std::getenv("DIPOLE_TEST_OUTPUT")) {
      const std::filesystem::path folder = std::filesystem::path(out) / "layout";
      std::filesystem::create_directories(folder);
      IMG_SavePNG(app_->screen, (folder / (tag + ".png")).string().c_str());
    }
  }

  demo::DemoScreen& demo() { return *app_->demo_screen.get_if<demo::DemoScreen>(); }

  // A run's window as the readout and the chart see it: the gas at kT 2,
  // each dipole near 1.5 kT, stuck for the window's last fifth.
  static void record_run(demo::SlidingHistory& h, int points) {
    h.reset();
    for (int i = 0; i < points; ++i) {
      const double k1 = 3 + std::sin(i * 0.01), k2 = 3 + std::cos(i * 0.013);
      const double stuck = i > points * 4 / 5 ? 1 : 0;
      h.record({k1 * 1e7, k2 * 1e7, -2e7, 1.2e8}, 0.0001, {2, k1 * 2 / 3, k1 / 3, k2 * 2 / 3, k2 / 3, stuck});
    }
  }

  std::unique_ptr<app::App> app_;
};

TEST_P(LayoutTest, EveryScreenInBothLanguagesKeepsItsTextsApartAndInTheWindow) {
  for (const bool russian : {true, false}) {
    app_->russian = russian;
    app_->active_screen = app_->menu_screen;
    check("menu");
    app_->active_screen = app_->authors_screen;
    check("authors");
    app_->active_screen = app_->theory_screen;
    check("theory");

    app_->active_screen = app_->demo_screen;
    demo::DemoScreen& d = demo();
    d.mode = demo::NOT_STARTED;
    d.help_shown = false;
    d.chart_settings.distributions = false;
    ASSERT_TRUE(d.apply_scenario(*physics::find_scenario("binding")));
    check("demo_set_up");
    // A run in its window, with the longest lines the screen has: a seed of
    // twenty digits, a stuck note, a save line that names a deep folder.
    d.next_seed = 18446744073709551615ull;
    d.handle_events({sdl_test::key(SDLK_SPACE)});
    ASSERT_EQ(d.mode, demo::ACTIVATED);
    record_run(d.history, 3000);
    d.mode = demo::PAUSED;
    d.save_control.set_lines({"Saved: /home/lecturer/Documents/dipole-runs/dipoles-2026-12-19-17-56-00.csv, .png",
                              "Сохранено: /home/lecturer/Документы/dipole-runs/dipoles-2026-12-19-17-56-00.csv, .png"});
    check("demo_paused");
    d.help_shown = true;
    check("demo_keys");
    d.help_shown = false;
    d.chart_settings.distributions = true;
    check("demo_distributions");
    d.chart_settings.distributions = false;
    d.mode = demo::NOT_STARTED;
    check("demo_finished");
    // A set-up Start refuses: its line in the save line's place.
    d.save_control.set_lines({"Cannot start: 2000 particles of radius 10 do not fit in a 300 x 300 box",
                              "Не начать: 2000 частиц не помещаются в ящик (точек старта 196)"});
    check("demo_refused");
    d.save_control.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, LayoutTest,
                         ::testing::Values(Display{1024, 768}, Display{1280, 720}, Display{1366, 768},
                                           Display{1905, 1080}, Display{1920, 1080}, Display{2560, 1440},
                                           Display{3840, 2160}, Display{2560, 1080}),
                         [](const ::testing::TestParamInfo<Display>& shown) {
                           return std::to_string(shown.param.width) + "x" + std::to_string(shown.param.height);
                         });

}  // namespace
