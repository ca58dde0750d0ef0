#include "demo/time_warp.hpp"

#include "geometry/draw_helpers.hpp"
#include "ui/screen_kit.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace demo {

namespace {

// The buttons under Back and RUS/ENG; the line in two rows right of them,
// under the parameter column.
constexpr double WARP_X = 1000, WARP_BUTTON_Y = 978;
constexpr double LINE_X = 1605, LINE_Y = 1004, LINE_PITCH = 36, LINE_RIGHT = 1915, LINE_FONT = 24;
constexpr geo::Vec2 WARP_BUTTON_SIZE{88, 50};
constexpr double WARP_BUTTON_PITCH = 92;  // the row's end (x 1464-1590) is the Save button's
constexpr double WARP_BUTTON_FONT = 30;
constexpr std::array<const char*, 5> CAPTIONS_RU{"×1", "×10", "×100", "×1000", "макс"};
constexpr std::array<const char*, 5> CAPTIONS_EN{"×1", "×10", "×100", "×1000", "max"};
// How long the rate is averaged over before the line shows a new figure.
constexpr double RATE_PERIOD = 0.5;

// The setting a key selects: 1-5 on the top row or the keypad, without
// Ctrl, Alt or the system key; -1 for any other key.
int setting_for_key(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return -1;
  const SDL_Keycode k = key.keysym.sym;
  if (k >= SDLK_1 && k <= SDLK_5) return static_cast<int>(k - SDLK_1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_5) return static_cast<int>(k - SDLK_KP_1);
  return -1;
}

}  // namespace

TimeWarp::TimeWarp(app::App& app, std::function<double()> clock)
    : app_(app),
      clock_(std::move(clock)),
      text_(ui::scaled_font(app.scale, LINE_FONT, /*bold=*/false), std::max(1, geo::to_pixels(LINE_FONT * app.scale))) {}

void TimeWarp::set(int index) { setting = std::clamp(index, 0, static_cast<int>(WARP_STEPS.size()) - 1); }

void TimeWarp::handle_keys(const std::vector<SDL_Event>& batch) {
  for (const SDL_Event& e : batch) {
    if (e.type != SDL_KEYDOWN) continue;
    if (const int w = setting_for_key(e.key); w >= 0) set(w);
  }
}

void TimeWarp::click(geo::Position p) {
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (draw::rect_collides_pos(buttons[i].rect, p)) set(static_cast<int>(i));
  }
}

namespace {

double steady_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void run_batch(const StepBatch& batch, const std::function<double()>& now, const std::function<void()>& step,
               const std::function<bool()>& wanted, const std::function<bool()>& cancelled) {
  const double start = batch.steps == 0 ? now() : 0;
  const auto more = [&] {
    if (batch.steps > 0) return false;
    const double t = now() - start;
    return t < batch.seconds || (t < batch.longest && wanted && !wanted());
  };
  for (int taken = 1;; ++taken) {
    step();
    if (cancelled && cancelled()) return;
    if (batch.steps > 0 ? taken >= batch.steps : !more()) return;
  }
}

double TimeWarp::now() const { return clock_ ? clock_() : steady_now(); }

std::function<double()> TimeWarp::clock() const { return clock_ ? clock_ : std::function<double()>(steady_now); }

StepBatch TimeWarp::batch(bool beside_drawing) const {
  if (!beside_drawing) return {WARP_STEPS[static_cast<std::size_t>(setting)], max_seconds};
  return {WARP_STEPS[static_cast<std::size_t>(setting)], max_beside_seconds, MAX_UNTAKEN_SECONDS};
}

void TimeWarp::measure(bool running, long steps, double dt) {
  const double t = now();
  if (!running) {
    rate = 0;
    rate_steps_ = 0;
    rate_since_ = t;
    return;
  }
  rate_steps_ += steps;
  if (t - rate_since_ >= RATE_PERIOD) {
    rate = static_cast<double>(rate_steps_) * dt / (t - rate_since_);
    rate_steps_ = 0;
    rate_since_ = t;
  }
}

std::vector<ui::Button> TimeWarp::make_buttons() const {
  const auto& captions = app_.russian ? CAPTIONS_RU : CAPTIONS_EN;
  std::vector<ui::Button> b;
  b.reserve(captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    b.emplace_back(app_, captions[i], geo::Vec2{WARP_X + WARP_BUTTON_PITCH * static_cast<double>(i), WARP_BUTTON_Y},
                   WARP_BUTTON_SIZE, WARP_BUTTON_FONT);
    if (static_cast<int>(i) == setting) b.back().set_button_color(ui::CHOSEN_BUTTON_COLOR);
  }
  return b;
}

void TimeWarp::draw(SDL_Surface* screen, double scale) {
  // Buttons are remade only when the setting or the language changed.
  const int key = setting * 2 + (app_.russian ? 1 : 0);
  if (key != buttons_key_) {
    buttons = make_buttons();
    buttons_key_ = key;
  }
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.3g", std::isfinite(rate) ? rate : 0.0);
  const std::string chosen = (app_.russian ? CAPTIONS_RU : CAPTIONS_EN)[static_cast<std::size_t>(setting)];
  const std::array<std::string, 2> lines{
      app_.russian ? "Темп времени: " + chosen : "Time-warp: " + chosen,
      app_.russian ? std::string(figure) + " ед. времени/с" : std::string(figure) + " time units/s"};
  const int x = geo::to_pixels(LINE_X * scale);
  const int room = geo::to_pixels(LINE_RIGHT * scale) - x;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int y = geo::to_pixels((LINE_Y + LINE_PITCH * static_cast<double>(i)) * scale);
    ui::blit_at(screen, text_.line(lines[i], room), {x, y});
  }
  for (const ui::Button& b : buttons) b.draw_button();
}

}  // namespace demo
