// The menu, theory and authors screens and the stand-in demonstration
// screen driven through real frames: navigation, the language toggle and
// its rebuilds, two presses in one batch, theory paging, layout at other
// scales, and images that cannot be read.
#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"
#include "ui/images.hpp"
#include "ui_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace uitest;
namespace fs = std::filesystem;
using Rgb = std::array<std::uint8_t, 3>;

namespace {

Rgb pixel(SDL_Surface* s, int x, int y) { return draw::surface_to_array(s).pixel(y, x); }

// The smallest x >= 340 (right of the university logo) of a dark pixel in
// rows [y0, y1), or -1.
int first_ink_x(SDL_Surface* s, int y0, int y1) {
  const draw::PixelArray a = draw::surface_to_array(s);
  int best = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = 340; x < a.width; ++x)
      if (a.pixel(y, x)[0] < 80 && a.pixel(y, x)[1] < 80 && a.pixel(y, x)[2] < 80) {
        if (best < 0 || x < best) best = x;
        break;
      }
  return best;
}

constexpr Rgb NAVY{28, 48, 88};  // the theory pages' header band

}  // namespace

TEST(Navigation, EachButtonLeadsWhereItShouldWithAnyMouseButton) {
  struct Case {
    const char* name;
    std::vector<geo::Position> path;  // clicks, one frame each
    Uint8 button;
    app::ScreenRef app::App::*expected;
  } cases[] = {
      {"menu demo", {MENU_DEMO}, SDL_BUTTON_LEFT, &app::App::demo_screen},
      {"menu theory (right)", {MENU_THEORY}, SDL_BUTTON_RIGHT, &app::App::theory_screen},
      {"menu authors (middle)", {MENU_AUTHORS}, SDL_BUTTON_MIDDLE, &app::App::authors_screen},
      {"between two menu buttons", {{950, 690}}, SDL_BUTTON_LEFT, &app::App::menu_screen},
      {"menu edge pixel", {{1149, 679}}, SDL_BUTTON_LEFT, &app::App::demo_screen},
      {"theory back", {MENU_THEORY, THEORY_BACK}, SDL_BUTTON_LEFT, &app::App::menu_screen},
      {"authors back", {MENU_AUTHORS, AUTHORS_BACK}, SDL_BUTTON_RIGHT, &app::App::menu_screen},
      {"demo back", {MENU_DEMO, DEMO_BACK}, SDL_BUTTON_LEFT, &app::App::menu_screen},
  };
  for (const auto& c : cases) {
    Ui ui;
    ui.app.run_frame();
    for (geo::Position p : c.path) ui.click(p, c.button);
    EXPECT_EQ(ui.app.active_screen, ui.app.*c.expected) << c.name;
    EXPECT_TRUE(ui.exits.empty()) << c.name;
  }
}

TEST(Navigation, ExitAndWindowCloseEndTheProcessWithoutDrawingAgain) {
  for (bool close : {false, true}) {
    Ui ui;
    ui.click(MENU_AUTHORS);
    if (!close) ui.click(AUTHORS_BACK);
    SDL_FillRect(ui.app.screen, nullptr, SDL_MapRGB(ui.app.screen->format, 1, 2, 3));
    if (close) {
      SDL_Event q{};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    } else {
      ui.press(MENU_EXIT);
    }
    ui.press(MENU_LANG);  // later in the batch: never handled
    ui.app.run_frame();
    EXPECT_EQ(ui.exits, std::vector<int>{0});
    EXPECT_TRUE(ui.app.russian);
    EXPECT_EQ(pixel(ui.app.screen, 5, 5), (Rgb{1, 2, 3}));  // nothing drawn after the exit
  }
}

TEST(LanguageToggle, RebuildsWhatEachScreenPrescribes) {
  struct Case {
    const char* name;
    std::vector<geo::Position> path;  // the last click is the toggle
    bool authors_rebuilt, demo_rebuilt;
    app::ScreenRef app::App::*stays_on;
  } cases[] = {
      {"menu", {MENU_LANG}, true, true, &app::App::menu_screen},
      {"theory", {MENU_THEORY, THEORY_LANG}, false, true, &app::App::theory_screen},
      {"authors", {MENU_AUTHORS, AUTHORS_LANG}, false, true, &app::App::authors_screen},
      {"demonstration", {MENU_DEMO, DEMO_LANG}, false, false, &app::App::demo_screen},
  };
  for (const auto& c : cases) {
    Ui ui;
    ui.app.run_frame();
    const app::ScreenRef menu = ui.app.menu_screen, theory = ui.app.theory_screen, authors = ui.app.authors_screen,
                         demo = ui.app.demo_screen;
    for (geo::Position p : c.path) ui.click(p);
    EXPECT_FALSE(ui.app.russian) << c.name;
    EXPECT_EQ(ui.app.menu_screen, menu);
    EXPECT_EQ(ui.app.theory_screen, theory);
    EXPECT_EQ(ui.app.authors_screen == authors, !c.authors_rebuilt) << c.name;
    EXPECT_EQ(ui.app.demo_screen == demo, !c.demo_rebuilt) << c.name;
    EXPECT_EQ(ui.app.active_screen, ui.app.*c.stays_on) << c.name;
    ui.click(c.path.back());
    EXPECT_TRUE(ui.app.russian) << c.name;
  }
}

TEST(LanguageToggle, MenuTextsAndCaptionsFollowTheFlag) {
  Ui ui;
  ui.app.run_frame();
  auto& menu = ui.active<ui::MenuScreen>();
  EXPECT_EQ(menu.buttons[0].msg, "Демонстрация");
  EXPECT_EQ(first_ink_x(ui.app.screen, 100, 145) / 10, 40);  // "Вельмория" at x 400
  ui.click(MENU_LANG);
  EXPECT_EQ(menu.buttons[0].msg, "Demonstration");
  EXPECT_EQ(menu.buttons[3].msg, "Exit");
  EXPECT_EQ(menu.buttons[4].msg, "RUS/ENG");
  EXPECT_EQ(first_ink_x(ui.app.screen, 100, 145) / 10, 65);  // "Velmoria" at x 650
  EXPECT_EQ(first_ink_x(ui.app.screen, 150, 195) / 10, 50);  // "Kanterel" stays at x 500
}

TEST(Batch, DemonstrationThenRusEngInOneBatchKeepsTheOldDemoActive) {
  Ui ui;
  ui.app.run_frame();
  const app::ScreenRef old_demo = ui.app.demo_screen;
  ui.press(MENU_DEMO);
  ui.press(MENU_LANG);  // handled by the menu, which fetched the batch
  ui.app.run_frame();
  EXPECT_EQ(ui.app.active_screen, old_demo);
  EXPECT_FALSE(ui.app.demo_screen == old_demo);
  EXPECT_FALSE(ui.app.russian);
  ui.click(DEMO_BACK);
  ui.click(MENU_DEMO);
  EXPECT_EQ(ui.app.active_screen, ui.app.demo_screen);
  EXPECT_FALSE(ui.app.active_screen == old_demo);
}

TEST(Batch, AReplacedAuthorsScreenStillLeavesWithBack) {
  Ui ui;
  ui.app.run_frame();
  ui.press(MENU_AUTHORS);
  ui.press(MENU_LANG);
  ui.app.run_frame();
  ASSERT_FALSE(ui.app.active_screen == ui.app.authors_screen);
  ui.click(AUTHORS_BACK);  // drops the last field holding the old screen
  EXPECT_EQ(ui.app.active_screen, ui.app.menu_screen);
  ui.click(MENU_AUTHORS);
  EXPECT_EQ(ui.app.active_screen, ui.app.authors_screen);
}

TEST(Theory, PagesClampAtBothEndsAndEveryPageSitsInTheMiddle) {
  Ui ui;
  ui.click(MENU_THEORY);
  auto& theory = ui.active<ui::TheoryScreen>();
  const geo::Rectangle page = ui::TheoryScreen::page_rect(1);
  EXPECT_EQ(page, (geo::Rectangle{365, 122, 1188, 780}));
  ui.click(THEORY_PREV);
  EXPECT_EQ(theory.active_picture, 0);
  EXPECT_EQ(theory.page_counter(), "Страница 1 из 5");
  EXPECT_EQ(pixel(ui.app.screen, page.left + 2, page.top + 2), NAVY);
  EXPECT_EQ(pixel(ui.app.screen, page.left - 2, page.top + 2), (Rgb{255, 255, 255}));
  for (int i = 0; i < 4; ++i) ui.click(THEORY_NEXT);
  EXPECT_EQ(theory.active_picture, 4);
  ui.click(THEORY_NEXT);
  EXPECT_EQ(theory.active_picture, 4);
  EXPECT_EQ(pixel(ui.app.screen, page.left + 2, page.top + 2), NAVY);
  ui.click(THEORY_LANG);
  EXPECT_EQ(theory.page_counter(), "Page 5 of 5");
  EXPECT_EQ(theory.buttons[0].msg, "Back");
  ui.click(THEORY_BACK);
  ui.click(MENU_THEORY);  // the page is kept
  EXPECT_EQ(theory.active_picture, 4);
}

TEST(Theory, PagesScaleWithTheFrameBetweenTheTitleAndTheButtons) {
  struct Case {
    int display;
    geo::Position back, prev;
  } cases[] = {{1366, {960, 654}, {533, 654}}, {1920, {1350, 920}, {750, 920}}, {3840, {2700, 1840}, {1500, 1840}}};
  for (const auto& c : cases) {
    Ui ui(c.display);
    ui.app.active_screen = ui.app.theory_screen;
    ui.app.run_frame();
    auto& theory = ui.active<ui::TheoryScreen>();
    EXPECT_EQ(theory.buttons[0].rect.top_left_pos(), c.back);
    EXPECT_EQ(theory.buttons[2].rect.top_left_pos(), c.prev);
    const geo::Rectangle page = ui::TheoryScreen::page_rect(ui.app.scale);
    EXPECT_EQ(theory.theory_pictures[0]->w, page.width) << c.display;
    EXPECT_EQ(theory.theory_pictures[0]->h, page.height) << c.display;
    EXPECT_NEAR(page.left + page.width / 2.0, ui.app.screen->w / 2.0, 1) << c.display;
    EXPECT_LT(page.top + page.height, theory.buttons[2].rect.top) << c.display;
    EXPECT_EQ(pixel(ui.app.screen, page.left + 2, page.top + 2), NAVY) << c.display;
  }
}

TEST(Layout, HalfScaleHalvesFontsPicturesAndPositions) {
  Ui ui(960);
  auto& menu = ui.active<ui::MenuScreen>();
  EXPECT_EQ(menu.little_font, fonts::system_font("corbel", 17, false));
  EXPECT_EQ(menu.middle_font, fonts::system_font("corbel", 20, true));
  EXPECT_EQ(menu.big_font, fonts::system_font("corbel", 25, false));
  EXPECT_EQ(menu.kanterel_logo->w, 70);
  EXPECT_EQ(menu.velmoria_logo->h, 75);
  EXPECT_EQ(menu.buttons[4].font, fonts::system_font("corbel", 15, true));

  auto* authors = ui.app.authors_screen.get_if<ui::AuthorsScreen>();
  ASSERT_NE(authors, nullptr);
  const geo::Size sizes[] = {{70, 70}, {75, 75}, {200, 200}, {200, 200}};
  const geo::Position corners[] = {{800, 40}, {90, 40}, {170, 150}, {580, 150}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(geo::Size(authors->pictures[i]->w, authors->pictures[i]->h), sizes[i]);
    EXPECT_EQ(authors->pictures_positions[i], corners[i]);
  }
}

// Runs in a scratch copy of the image folder with one file missing or
// spoiled, then returns to the original working directory.
class BrokenImages : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("dipole-images-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& f : fs::directory_iterator(home_)) fs::copy(f.path(), dir_ / f.path().filename());
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  fs::path home_, dir_;
};

TEST_F(BrokenImages, MissingEmptyOrGarbageFileGivesOneLineNamingFileAndFolder) {
  struct Case {
    const char* file;
    const char* content;  // nullptr: the file is removed
  } cases[] = {{"th3.png", nullptr}, {"kanterel_logo.jpg", ""}, {"plimard.jpg", "not an image at all"}};
  for (const auto& c : cases) {
    fs::copy(home_ / c.file, dir_ / c.file, fs::copy_options::overwrite_existing);
    if (c.content == nullptr) {
      fs::remove(dir_ / c.file);
    } else {
      std::ofstream(dir_ / c.file, std::ios::binary | std::ios::trunc) << c.content;
    }
    try {
      Ui ui;
      FAIL() << c.file << " was accepted";
    } catch (const ui::ImageError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(std::string("\"") + c.file + "\""), std::string::npos) << what;
      EXPECT_NE(what.find(dir_.string()), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    fs::copy(home_ / c.file, dir_ / c.file, fs::copy_options::overwrite_existing);
  }
}

TEST_F(BrokenImages, APhotoRemovedDuringTheRunFailsTheMenuToggle) {
  Ui ui;
  ui.app.run_frame();
  fs::remove(dir_ / "vortens.jpg");
  EXPECT_THROW(ui.click(MENU_LANG), ui::ImageError);
}
