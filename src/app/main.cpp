// Start-up wiring of the program: one-time set-up, the App, its screens,
// the loop. Failures that end start-up (a missing image included) are
// reported as one line on stderr with exit status 1 (app::exit_process).
#include "app/app.hpp"
#include "ui/authors_screen.hpp"
#include "demo/demo_screen.hpp"
#include "demo/energy_chart.hpp"
#include "demo/launch.hpp"
#include "platform/platform.hpp"
#include "ui/menu_screen.hpp"
#include "ui/theory_screen.hpp"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // 0. The options: a bad one is one line and status 2, before any window.
  demo::LaunchOptions launch;
  try {
    launch = demo::parse_launch(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const demo::BadLaunchOption& e) {
    // In the browser the options come from the page's address: its line is
    // shown there and the program starts as without them.
    if (!platform::fall_back_from_bad_options(e.what())) {
      std::cerr << "dipole-demo: " << e.what() << std::endl;
      return 2;
    }
  }
  if (launch.help) {
    std::cout << demo::launch_usage();
    return 0;
  }
  try {
    // 1. One-time set-up before the App exists.
    //    1a. The graphics layer (all that the widgets need as well).
    app::init_graphics_layer();
    //    1b. Chart defaults and chart backend selection.
    demo::setup_energy_chart();

    // 2-6. DPI awareness (Windows), graphics layer, scale, window, russian.
    app::App app;

    // 7-8. The screens, built in the order menu, authors, demonstration,
    //      theory; the menu becomes active.
    app.make_menu_screen = app::build<ui::MenuScreen>;
    app.make_authors_screen = app::build<ui::AuthorsScreen>;
    app.make_demo_screen = demo::build_demo_screen;
    app.make_theory_screen = app::build<ui::TheoryScreen>;
    demo::apply_language(app, launch);
    app.build_screens();
    // 8a. A scenario or a seed asked for: the demonstration, set up.
    demo::apply_launch(app, launch);

    // 9. The loop; it ends only through the exit action.
    app.run();
  } catch (const std::exception& e) {
    std::cerr << "dipole-demo: " << e.what() << std::endl;
    app::exit_process(1);
  }
  return 0;
}
