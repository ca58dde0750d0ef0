#include "demo/run_buttons.hpp"

#include "geometry/draw_helpers.hpp"

#include <string>

namespace demo {

namespace {

struct Caption {
  const char* ru;
  const char* en;
};
constexpr Caption START{"Начать", "Start"};
constexpr Caption BACK{"Назад", "Back"};
constexpr Caption FINISH{"Завершить", "Finish"};
constexpr Caption STOP{"Остановить", "Stop"};
constexpr Caption CONTINUE{"Возобновить", "Continue"};
constexpr Caption REPEAT{"Повторить", "Repeat"};
constexpr Caption LANGUAGE{"RUS/ENG", "RUS/ENG"};

constexpr geo::Vec2 BUTTON_SIZE{250, 70};
constexpr double BUTTON_FONT = 30;

}  // namespace

RunButtons::RunButtons(app::App& app, int mode, bool failed) : app_(app) { follow(mode, failed); }

int RunButtons::key(int mode, bool failed, bool repeatable) const {
  return mode * 8 + (repeatable ? 4 : 0) + (failed ? 2 : 0) + (app_.russian ? 1 : 0);
}

void RunButtons::follow(int mode, bool failed, bool repeatable) {
  if (key(mode, failed, repeatable) == key_) return;
  make(mode, failed, repeatable);
  key_ = key(mode, failed, repeatable);
}

void RunButtons::make(int mode, bool failed, bool repeatable) {
  buttons.clear();
  actions.clear();
  buttons.reserve(4);
  const auto add = [&](RunAction action, const Caption& caption, geo::Vec2 at) {
    buttons.emplace_back(app_, std::string(app_.russian ? caption.ru : caption.en), at, BUTTON_SIZE, BUTTON_FONT);
    actions.push_back(action);
  };
  if (mode == NOT_STARTED) {
    if (!failed) add(RunAction::START, START, {1000, 800});
    if (!failed && repeatable) add(RunAction::REPEAT, REPEAT, {1300, 800});
  } else {
    add(RunAction::FINISH, FINISH, {1000, 800});
    if (mode == ACTIVATED) {
      add(RunAction::STOP, STOP, {1300, 800});
    } else {
      add(RunAction::CONTINUE, CONTINUE, {1300, 800});
    }
  }
  add(RunAction::BACK, BACK, {1000, 900});
  add(RunAction::LANGUAGE, LANGUAGE, {1300, 900});
}

std::vector<RunAction> RunButtons::actions_at(geo::Position p) const {
  std::vector<RunAction> hit;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (draw::rect_collides_pos(buttons[i].rect, p)) hit.push_back(actions[i]);
  }
  return hit;
}

void RunButtons::draw() const {
  for (const ui::Button& b : buttons) b.draw_button();
}

}  // namespace demo
