// The parameter panel: ten rows from one table.
#include "demo/parameter_panel.hpp"

#include "app/app.hpp"
#include "geometry/draw_helpers.hpp"
#include "sdl_test_events.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// The parameter panel: the rows of one table, in its order.
class ParameterPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::init_graphics_layer(); }
  void SetUp() override {
    app_ = std::make_unique<app::App>(1920, [](int) {});
  }
  void TearDown() override { draw::reset_pointer_source(); }
  std::unique_ptr<app::App> app_;
};

TEST_F(ParameterPanelTest, RowsFollowTheTableFromTheTopAndARunShowsTheLiveOnes) {
  demo::ParameterPanel p(app_->screen, 1.0);
  for (int i = 0; i < demo::PARAMETERS; ++i) {
    const physics::ParameterInfo& row = physics::PARAMETERS[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.slider(i).rect().y, 50 + 100 * i) << row.name;  // 30 under its label
    EXPECT_EQ(p.box(i).rect().y, 70 + 100 * i) << row.name;
    EXPECT_EQ((std::array{p.slider(i).min(), p.slider(i).max(), p.slider(i).step(), p.slider(i).get_value()}),
              (std::array{row.min, row.max, row.step, row.initial}))
        << row.name;
  }
  EXPECT_EQ(p.shown(false).size(), 10u);
  EXPECT_EQ(p.shown(true), (std::vector<gui::Slider*>{&p.slider(physics::MASS), &p.slider(physics::CHARGE),
                                                      &p.slider(physics::CHARGE_MASS)}));
}

TEST_F(ParameterPanelTest, ANumberEnteredInABoxReachesItsSliderAndTheKeysAreTheBoxs) {
  demo::ParameterPanel p(app_->screen, 1.0);
  const auto box = p.box(physics::CHARGE).rect();
  draw::set_pointer_source([] { return draw::PointerState{{0, 0}, 0}; });
  EXPECT_TRUE(p.feed({sdl_test::press(box.x + 2, box.y + 2)}, false));  // focused: its keys
  EXPECT_TRUE(p.feed({sdl_test::typed("7"), sdl_test::key(SDLK_RETURN)}, false));
  EXPECT_EQ(p.slider(physics::CHARGE).get_value(), 7);
  EXPECT_FALSE(p.feed({}, false));
  EXPECT_EQ(p.values()[physics::CHARGE], 7);
}

}  // namespace
