// The demonstration's mode buttons (design (1000, 800) and (1300, 800)),
// Back and the language switch (y 900): which stand in which mode, their
// captions, and the action each one stands for. A button acts by its
// action, whatever its caption says.
#pragma once

#include "app/app.hpp"
#include "ui/button.hpp"

#include <optional>
#include <vector>

namespace demo {

// The run modes.
inline constexpr int NOT_STARTED = 0;
inline constexpr int PAUSED = 1;
inline constexpr int ACTIVATED = 2;

enum class RunAction { START, REPEAT, STOP, CONTINUE, FINISH, BACK, LANGUAGE };

class RunButtons {
 public:
  // Not started: Start (unless a run just failed: then the place stays
  // empty until the next click), Back, RUS/ENG, and with a run to repeat,
  // Repeat beside Start. Running: Finish, Stop, Back, RUS/ENG. Paused:
  // Finish, Continue, Back, RUS/ENG.
  RunButtons(app::App& app, int mode, bool failed);

  // The buttons as last made, and the action of each.
  std::vector<ui::Button> buttons;
  std::vector<RunAction> actions;

  // Remade only when the mode, the failure, the run to repeat or the
  // language changed since the last call: the same captions, rectangles and
  // pixels otherwise.
  void follow(int mode, bool failed, bool repeatable = false);
  // Forget what they were made for: the next follow() remakes them.
  void invalidate() { key_ = -1; }
  // The actions of every button under `p`, in the order of the buttons.
  std::vector<RunAction> actions_at(geo::Position p) const;
  void draw() const;

 private:
  void make(int mode, bool failed, bool repeatable);
  int key(int mode, bool failed, bool repeatable) const;

  app::App& app_;
  int key_ = -1;
};

}  // namespace demo
