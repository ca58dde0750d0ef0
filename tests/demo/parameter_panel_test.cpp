// The parameter panel: ten rows from one table.
#include "demo/parameter_panel.hpp"

#include "app/app.hpp"
#include "geometry/draw_helpers.hpp"
#include "sdl_test_events.hpp"

#include <gtest/gtest.h>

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

TEST_F(ParameterPanelTest, RowsFollowTheTableAndTheLabelsNumberTheScreenTopToBottom) {
  demo::ParameterPanel p(app_->screen, 1.0);
  std::vector<bool> label_taken(demo::PARAMETERS, false);
  for (int i = 0; i < demo::PARAMETERS; ++i) {
    const demo::ParameterRow& row = demo::PARAMETER_ROWS[static_cast<std::size_t>(i)];
    EXPECT_EQ(p.slider(i).rect().y, row.track_y);
    EXPECT_EQ(p.slider(i).get_value(), row.initial);
    EXPECT_EQ(p.slider(i).min(), row.min);
    EXPECT_EQ(p.slider(i).step(), row.step);
    EXPECT_EQ(p.box(i).rect().y, row.box_y);
    const int label = demo::label_index(row);
    ASSERT_GE(label, 0);
    ASSERT_LT(label, demo::PARAMETERS);
    EXPECT_FALSE(label_taken[static_cast<std::size_t>(label)]) << i;
    label_taken[static_cast<std::size_t>(label)] = true;
    EXPECT_EQ(row.track_y - 30, 20 + 100 * label);  // the label stands 30 above its track
  }
  EXPECT_EQ(p.shown(false).size(), 10u);
  const auto live = p.shown(true);
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[0], &p.slider(7));  // charge, charge mass, particle mass
  EXPECT_EQ(live[2], &p.slider(9));
}

TEST_F(ParameterPanelTest, ANumberEnteredInABoxReachesItsSliderAndTheKeysAreTheBoxs) {
  demo::ParameterPanel p(app_->screen, 1.0);
  const auto box = p.box(7).rect();
  draw::set_pointer_source([] { return draw::PointerState{{0, 0}, 0}; });
  EXPECT_TRUE(p.feed({sdl_test::press(box.x + 2, box.y + 2)}, false));  // focused: its keys
  EXPECT_TRUE(p.feed({sdl_test::typed("7"), sdl_test::key(SDLK_RETURN)}, false));
  EXPECT_EQ(p.slider(7).get_value(), 7);
  EXPECT_FALSE(p.feed({}, false));
  EXPECT_EQ(p.values()[7], 7);
}

}  // namespace
