// A screen that does nothing: the menu the demonstration's Back goes to in
// the tests that have no real menu.
#pragma once

#include "geometry/geometry.hpp"

namespace demo_test {

struct StubScreen {
  void _check_events() {}
  void _update_screen() {}
  void _check_buttons(geo::Position) {}
};

}  // namespace demo_test
