// Stepping beside the drawing: a run stepped on a thread of its own against
// the same run stepped by the frame, frame by frame through the same input.
#include "demo/demo_screen.hpp"
#include "stub_screen.hpp"

#include "demo/energy_chart.hpp"
#include "geometry/draw_helpers.hpp"
#include "sdl_test_events.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using demo::DemoOptions;
using demo::DemoScreen;
using demo_test::StubScreen;

SDL_Event key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
  SDL_Event e = sdl_test::key(k);
  e.key.keysym.mod = mod;
  return e;
}

// Bits, so that a NaN equals itself and 0.0 differs from -0.0.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The files of a folder with one save in it, by what follows the save's
// time stamp in their names ("dipoles-2026-12-19_18-30-00"), with their bytes.
std::map<std::string, std::string> files_in(const fs::path& folder) {
  constexpr std::size_t STEM = std::char_traits<char>::length("dipoles-2026-12-19_18-30-00");
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out[entry.path().filename().string().substr(STEM)] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

class StepBesideTest : public ::testing::Test {
 public:  // the script's actions take the fixture
  static void SetUpTestSuite() {
    app::init_graphics_layer();
    demo::setup_energy_chart();
  }
  void SetUp() override {
    app_ = std::make_unique<app::App>(1920, [this](int status) { exits_.push_back(status); });
    menu_ = app::ScreenRef(std::make_shared<StubScreen>());
    app_->menu_screen = menu_;
    const char* saves = std::getenv("DIPOLE_SAVE_DIR");
    saves_ = fs::path(saves != nullptr ? saves : fs::temp_directory_path().string()) /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(saves_);
  }
  void TearDown() override { draw::reset_pointer_source(); }

  std::shared_ptr<DemoScreen> make(bool beside) {
    DemoOptions o;
    o.seed = 7;
    o.step_beside_drawing = beside;
    auto d = std::make_shared<DemoScreen>(*app_, std::move(o));
    d->slider.set_value(300);
    d->slider_charge.set_value(2);
    d->handle_events({});
    d->_update_screen();
    return d;
  }

  static void click(DemoScreen& d, const std::string& caption) {
    for (const ui::Button& b : d.buttons) {
      if (b.msg != caption) continue;
      const geo::Position p{b.rect.left + b.rect.width / 2, b.rect.top + b.rect.height / 2};
      draw::set_pointer_source([p] { return draw::PointerState{p, 0}; });
      d.handle_events({sdl_test::press(p.x, p.y)});
      return;
    }
    ADD_FAILURE() << "no button " << caption;
  }

  // Saves into a folder of the screen's own.
  void save(DemoScreen& d, const std::string& folder) {
    const fs::path dir = saves_ / folder;
    fs::create_directories(dir);
    const char* before = std::getenv("DIPOLE_SAVE_DIR");
    const std::string kept = before != nullptr ? before : "";
    setenv("DIPOLE_SAVE_DIR", dir.c_str(), 1);
    d.handle_events({key(SDLK_s, KMOD_LCTRL)});
    setenv("DIPOLE_SAVE_DIR", kept.c_str(), 1);
    d.save_control.wait();
  }

  std::unique_ptr<app::App> app_;
  app::ScreenRef menu_;
  std::vector<int> exits_;
  fs::path saves_;
};

void expect_same_history(const demo::SlidingHistory& a, const demo::SlidingHistory& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(bits(a.time(i)), bits(b.time(i))) << i;
    for (int k = 0; k < 4; ++k) ASSERT_EQ(bits(a.value(k, i)), bits(b.value(k, i))) << "series " << k << ", " << i;
    for (int p = 0; p < demo::SlidingHistory::PARTS; ++p) {
      ASSERT_EQ(bits(a.part(p, i)), bits(b.part(p, i))) << "part " << p << ", " << i;
    }
  }
}

void expect_same_system(const physics::ParticleSystem& a, const physics::ParticleSystem& b) {
  ASSERT_EQ(a.entities.rows(), b.entities.rows());
  for (Eigen::Index i = 0; i < a.entities.size(); ++i)
    ASSERT_EQ(bits(a.entities.data()[i]), bits(b.entities.data()[i]));
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(bits(a.dipoles[k].pos.x()), bits(b.dipoles[k].pos.x()));
    EXPECT_EQ(bits(a.dipoles[k].c_vel.y()), bits(b.dipoles[k].c_vel.y()));
    EXPECT_EQ(bits(a.dipoles[k].actangle), bits(b.dipoles[k].actangle));
    EXPECT_EQ(bits(a.dipoles[k].w), bits(b.dipoles[k].w));
  }
  EXPECT_EQ(bits(a.full), bits(b.full));
  EXPECT_EQ(bits(a.full_p), bits(b.full_p));
  EXPECT_EQ(a.charge, b.charge);
  EXPECT_EQ(a.charge_mass, b.charge_mass);
  EXPECT_EQ(a.m, b.m);
}

// Some three thousand steps at ×1 to ×1000 with the sliders that act on a
// running system moved, a pause, a save, a visit to the menu, and Finish:
// the same history, gas pool, saved files and final state, to the bit.
TEST_F(StepBesideTest, TheRunSteppedBesideTheDrawingIsTheRunTheFrameSteps) {
  using Action = std::function<void(StepBesideTest&, DemoScreen&, const std::string& name)>;
  const auto keys = [](std::vector<SDL_Event> batch) -> Action {
    return [batch](StepBesideTest&, DemoScreen& d, const std::string&) { d.handle_events(batch); };
  };
  const auto slider = [](int row, int value) -> Action {
    return [row, value](StepBesideTest&, DemoScreen& d, const std::string&) {
      d.panel.slider(row).set_value(value);
      d.handle_events({});
    };
  };
  const auto button = [](std::string caption) -> Action {
    return [caption](StepBesideTest&, DemoScreen& d, const std::string&) { click(d, caption); };
  };
  const Action save = [](StepBesideTest& t, DemoScreen& d, const std::string& name) { t.save(d, name); };
  const Action away = [](StepBesideTest& t, DemoScreen&, const std::string&) {
    t.app_->active_screen = t.app_->menu_screen;
  };
  // Frame number -> what happens in its input step; frames while the menu
  // is shown draw nothing of the demonstration.
  const std::multimap<int, Action> script{
      {0, keys({key(SDLK_3), key(SDLK_SPACE)})},  // ×100, Start
      {4, slider(physics::CHARGE, 3)},
      {6, keys({key(SDLK_SPACE)})},  // Stop
      {9, keys({key(SDLK_SPACE)})},  // Continue
      {10, slider(physics::MASS, 2)},
      {10, keys({key(SDLK_2)})},  // ×10
      {14, save},
      {15, keys({key(SDLK_1)})},  // ×1
      {18, slider(physics::CHARGE_MASS, 3)},
      {18, keys({key(SDLK_4)})},  // ×1000
      {20, button("Назад")},
      {20, away},
      {23, keys({key(SDLK_3)})},  // back on the screen at ×100
      {26, button("Завершить")},
  };
  auto frame_stepped = make(false);
  auto beside = make(true);
  for (int frame = 0; frame < 28; ++frame) {
    for (auto [screen, name] : {std::pair{frame_stepped.get(), "frame"}, std::pair{beside.get(), "beside"}}) {
      if (frame == 23) app_->active_screen = app_->demo_screen;
      for (auto [it, end] = script.equal_range(frame); it != end; ++it) it->second(*this, *screen, name);
      if (app_->active_screen == menu_) continue;
      screen->_update_screen();
      // Beside the drawing the screen shows each state a frame later, and
      // it records every step by the next redraw.
      EXPECT_EQ(screen->mode, frame_stepped->mode) << frame;
    }
  }
  EXPECT_EQ(beside->mode, demo::NOT_STARTED);
  beside->settle();
  EXPECT_GT(beside->history.size(), 2500u);
  expect_same_history(beside->history, frame_stepped->history);
  expect_same_system(*beside->particle_system, *frame_stepped->particle_system);
  EXPECT_EQ(beside->gas_pool.snapshots(), frame_stepped->gas_pool.snapshots());
  auto beside_files = files_in(saves_ / "beside"), frame_files = files_in(saves_ / "frame");
  EXPECT_EQ(beside_files.size(), 4u);  // the CSV, the chart, the histograms, the slide
  // The slide is the window's last frame, which beside the drawing shows the
  // state a frame later; the rest is the run's, the same to the bit.
  beside_files.erase("-slide.png");
  frame_files.erase("-slide.png");
  EXPECT_TRUE(beside_files == frame_files);
}

// A window closed while a batch is being stepped: the batch is taken in
// before the program ends, so nothing steps any more.
TEST_F(StepBesideTest, AClosedWindowTakesTheBatchInFirst) {
  auto d = make(true);
  d->handle_events({key(SDLK_4), key(SDLK_SPACE)});  // ×1000, Start
  d->_update_screen();                               // the first batch launched
  ASSERT_EQ(d->mode, demo::ACTIVATED);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  d->handle_events({quit});
  EXPECT_EQ(exits_, std::vector<int>{0});
  EXPECT_EQ(d->history.size(), 1000u);
  d->settle();
  EXPECT_EQ(d->history.size(), 1000u);
}

}  // namespace
