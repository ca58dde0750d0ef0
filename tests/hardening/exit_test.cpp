// Ending the program through its exit action after a frame drew circles on
// the window: the process must leave nothing behind that the leak checker
// of the sanitizer build reports (it turns a leak into a non-zero status).
#include "app.hpp"
#include "draw_helpers.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ExitProcess, EndsWithStatusZeroAfterDrawingOnTheWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        app::init_graphics_layer();
        auto* a = new app::App(1920, app::exit_process);  // never destroyed: the exit ends all
        draw::draw_filled_circle(a->screen, {100, 100}, 10, geo::Color::BLACK);
        app::exit_process(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
