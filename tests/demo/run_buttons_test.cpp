// The run buttons: which stand in each mode, what each does, in either
// language.
#include "demo/run_buttons.hpp"

#include "sdl_test_events.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using demo::RunAction;

class RunButtonsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app::init_graphics_layer(); }
  void SetUp() override {
    app_ = std::make_unique<app::App>(1920, [](int) {});
  }
  std::unique_ptr<app::App> app_;
};

geo::Position centre(const ui::Button& b) { return {b.rect.left + b.rect.width / 2, b.rect.top + b.rect.height / 2}; }

TEST_F(RunButtonsTest, EachModeHasItsButtonsAndEachActsByItsAction) {
  struct Case {
    int mode;
    bool failed;
    std::vector<RunAction> actions;
    std::vector<std::string> english;
  };
  const Case cases[] = {
      {demo::NOT_STARTED,
       false,
       {RunAction::START, RunAction::BACK, RunAction::LANGUAGE},
       {"Start", "Back", "RUS/ENG"}},
      {demo::NOT_STARTED, true, {RunAction::BACK, RunAction::LANGUAGE}, {"Back", "RUS/ENG"}},
      {demo::ACTIVATED,
       false,
       {RunAction::FINISH, RunAction::STOP, RunAction::BACK, RunAction::LANGUAGE},
       {"Finish", "Stop", "Back", "RUS/ENG"}},
      {demo::PAUSED,
       false,
       {RunAction::FINISH, RunAction::CONTINUE, RunAction::BACK, RunAction::LANGUAGE},
       {"Finish", "Continue", "Back", "RUS/ENG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.failed ? ", failed" : ""));
    app_->russian = false;
    demo::RunButtons b(*app_, c.mode, c.failed);
    ASSERT_EQ(b.actions, c.actions);
    ASSERT_EQ(b.buttons.size(), c.english.size());
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
      EXPECT_EQ(b.buttons[i].msg, c.english[i]);
      EXPECT_EQ(b.actions_at(centre(b.buttons[i])), std::vector<RunAction>{c.actions[i]});
    }
    // In Russian the captions change and the actions stay.
    app_->russian = true;
    b.follow(c.mode, c.failed);
    EXPECT_EQ(b.actions, c.actions);
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
      if (c.english[i] != "RUS/ENG") {
        EXPECT_NE(b.buttons[i].msg, c.english[i]);
      }
      EXPECT_EQ(b.actions_at(centre(b.buttons[i])), std::vector<RunAction>{c.actions[i]});
    }
  }
}

TEST_F(RunButtonsTest, RemadeOnlyWhenTheModeTheFailureOrTheLanguageChanged) {
  demo::RunButtons b(*app_, demo::NOT_STARTED, false);
  const SDL_Surface* image = b.buttons.front().msg_image.get();
  b.follow(demo::NOT_STARTED, false);
  EXPECT_EQ(b.buttons.front().msg_image.get(), image);
  const std::vector<ui::Button> before = std::move(b.buttons);  // kept alive: no address reused
  b.invalidate();
  b.follow(demo::NOT_STARTED, false);
  ASSERT_EQ(b.buttons.size(), before.size());
  EXPECT_NE(b.buttons.front().msg_image.get(), image);
  EXPECT_TRUE(b.actions_at({5, 5}).empty());  // nothing there
}

}  // namespace
