// Index
//   [SECTION] Tables           sliders, labels, buttons
//   [SECTION] Construction
//   [SECTION] Input step       _check_events, handle_events, _check_buttons
//   [SECTION] Redraw           _update_screen and its steps
//   [SECTION] Simulation part  step, record, chart, gas, dipoles
#include "demo_screen.hpp"

#include "draw_helpers.hpp"
#include "energy_chart.hpp"
#include "equipartition.hpp"
#include "screen_kit.hpp"

#include <SDL2/SDL2_gfxPrimitives.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>

namespace demo {

// ---------------------------------------------------------------------------
// [SECTION] Tables
// ---------------------------------------------------------------------------

namespace {

// One row of the parameter column, in design coordinates.
struct SliderRow {
  int track_y, min, max, initial, step, box_y;
};
// In the order the sliders are made (slider_m last, though it sits third).
constexpr std::array<SliderRow, 10> SLIDER_ROWS{{
    {50, 0, 2000, 0, 1, 70},        // slider              particles_number
    {150, 1, 100000, 50000, 1, 170},  // slider_s          speed
    {350, 1, 10, 1, 1, 370},        // slider_radius       radius
    {450, 300, 1500, 1500, 100, 470},  // slider_width     width
    {550, 300, 500, 500, 100, 570},   // slider_height     height
    {650, 1, 15, 5, 1, 670},        // slider_d_radius     d_radius
    {750, 30, 200, 30, 2, 770},     // slider_r            r
    {850, 0, 10, 1, 1, 870},        // slider_charge       charge
    {950, 1, 50, 1, 1, 970},        // slider_charge_mass  charge_mass
    {250, 1, 50, 1, 1, 270},        // slider_m            m
}};
constexpr double COLUMN_X = 1600, TRACK_W = 250, TRACK_H = 10;
constexpr double BOX_X = 1700, BOX_W = 60, BOX_H = 30;
constexpr int BOX_FONT_SIZE = 20;  // pixels, not scaled

gui::Slider make_slider(SDL_Surface* s, double scale, int i) {
  const SliderRow& row = SLIDER_ROWS[i];
  return gui::Slider(s, geo::to_pixels(COLUMN_X * scale), geo::to_pixels(row.track_y * scale),
                     geo::to_pixels(TRACK_W * scale), geo::to_pixels(TRACK_H * scale), row.min, row.max,
                     row.initial, row.step);
}

gui::TextBox make_box(SDL_Surface* s, double scale, int i) {
  const SliderRow& row = SLIDER_ROWS[i];
  gui::TextBox box(s, geo::to_pixels(BOX_X * scale), geo::to_pixels(row.box_y * scale),
                   geo::to_pixels(BOX_W * scale), geo::to_pixels(BOX_H * scale), BOX_FONT_SIZE);
  box.select_on_focus = true;  // a click then typing replaces the value
  return box;
}

constexpr std::array<const char*, 10> LABELS_RU{
    "Количество частиц", "Средняя скорость частиц", "Масса частицы", "Радиус частицы", "Ширина",
    "Высота", "Радиус заряда", "Расстояние между зарядами", "Величина заряда", "Масса заряда"};
constexpr std::array<const char*, 10> LABELS_EN{
    "Number of particles", "Average speed of particles", "Particle mass", "Particle radius", "Width",
    "Height", "Charge radius", "Distance between charges", "Charge value", "Charge mass"};

// Labels and statistics lines: little_font's design size, and the design
// x that the labels (up to the window's right edge) and the statistics lines
// (up to the parameter column) end before, margins kept.
constexpr double TEXT_FONT = 30;
constexpr double LABELS_RIGHT = 1920 - 5;
constexpr double STATISTICS_RIGHT = COLUMN_X - 10;

std::array<geo::Vec2, 14> label_positions() {
  std::array<geo::Vec2, 14> p{};
  for (int i = 0; i < 10; ++i) p[i] = {1600, 20.0 + 100 * i};
  for (int i = 0; i < 4; ++i) p[10 + i] = {1000, 660.0 + 30 * i};
  return p;
}

// Captions, Russian / English.
constexpr const char* START_RU = "Начать";
constexpr const char* START_EN = "Start";
constexpr const char* BACK_RU = "Назад";
constexpr const char* BACK_EN = "Back";
constexpr const char* FINISH_RU = "Завершить";
constexpr const char* FINISH_EN = "Finish";
constexpr const char* STOP_RU = "Остановить";
constexpr const char* STOP_EN = "Stop";
constexpr const char* CONTINUE_RU = "Возобновить";
constexpr const char* CONTINUE_EN = "Continue";
constexpr const char* LANGUAGE = "RUS/ENG";

constexpr geo::Vec2 BUTTON_SIZE{250, 70};
constexpr double BUTTON_FONT = 30;

bool is(const std::string& msg, const char* ru, const char* en) { return msg == ru || msg == en; }

// The time-warp control, in the free strip under the mode buttons (design
// x 1000-1590, y 980-1075): a line with the setting and the simulated time
// per wall-clock second, and a row of five buttons, the chosen one tinted.
constexpr double WARP_X = 1000, WARP_LABEL_Y = 980, WARP_BUTTON_Y = 1020;
constexpr geo::Vec2 WARP_BUTTON_SIZE{110, 50};
constexpr double WARP_BUTTON_PITCH = 120;
constexpr std::array<const char*, 5> WARP_CAPTIONS_RU{"×1", "×10", "×100", "×1000", "макс"};
constexpr std::array<const char*, 5> WARP_CAPTIONS_EN{"×1", "×10", "×100", "×1000", "max"};
constexpr geo::Color WARP_CHOSEN_COLOR{150, 175, 225};
// The equipartition readout, in the free area above the statistics lines
// (design x 1000-1590, y 505-650): its first line at y 505, stopping short
// of the Save control at its right end, the table and the stuck line under
// the control from y 534, 21 apart, in "corbel" 18, the cells of a table
// row at these x; the save line follows at y 622.
constexpr double READOUT_Y = 505, READOUT_TABLE_Y = 534, READOUT_PITCH = 21, READOUT_FONT = 18;
constexpr std::array<double, 5> READOUT_COLUMNS{1000, 1090, 1250, 1350, 1440};
constexpr double READOUT_FIRST_RIGHT = 1470, READOUT_RIGHT = 1590;

// How long the rate is averaged over before the line shows a new figure.
constexpr double RATE_PERIOD = 0.5;

// The save button and the line under the equipartition readout (design
// x 1000-1590, y 505-650).
constexpr geo::Vec2 SAVE_BUTTON_AT{1480, 505}, SAVE_BUTTON_SIZE{110, 28};
constexpr double SAVE_BUTTON_FONT = 18;
constexpr const char* SAVE_RU = "Сохранить";
constexpr const char* SAVE_EN = "Save";
constexpr double SAVE_LINE_X = 1000, SAVE_LINE_Y = 622, SAVE_LINE_RIGHT = 1590, SAVE_LINE_FONT = 18;

ui::Button make_save_button(app::App& app) {
  return ui::Button(app, app.russian ? SAVE_RU : SAVE_EN, SAVE_BUTTON_AT, SAVE_BUTTON_SIZE, SAVE_BUTTON_FONT);
}

// Ctrl+S, first press only (a held key repeats), without Alt or the system key.
bool is_save_key(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat != 0 || e.key.keysym.sym != SDLK_s) return false;
  const Uint16 mod = e.key.keysym.mod;
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_GUI)) == 0;
}

// The smallest rectangle holding both (an empty one adds nothing).
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

// The warp setting a key selects: 1-5 on the top row or the keypad, without
// Ctrl, Alt or the system key; -1 for any other key.
int warp_for_key(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return -1;
  const SDL_Keycode k = key.keysym.sym;
  if (k >= SDLK_1 && k <= SDLK_5) return static_cast<int>(k - SDLK_1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_5) return static_cast<int>(k - SDLK_KP_1);
  return -1;
}

// A simulation coordinate or length in window pixels: int(v / scale0 * scale),
// refused (std::domain_error) when not finite.
int sim_to_pixels(double v, double scale0, double scale) { return geo::to_pixels(v / scale0 * scale); }

// Window coordinates farther out than this are off every surface, whatever
// its size, and still fit SDL2_gfx's 16-bit arguments.
constexpr double FAR_OFF = 16000;

bool drawable(double v) { return v >= -FAR_OFF && v <= FAR_OFF; }  // false for NaN too

// The part of the segment (x1, y1)–(x2, y2), finite ends, within ±FAR_OFF on
// both axes (Liang–Barsky); false when none of it is.
bool clip_far(double& x1, double& y1, double& x2, double& y2) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x1 + FAR_OFF, FAR_OFF - x1, y1 + FAR_OFF, FAR_OFF - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy, bx = x1 + t1 * dx, by = y1 + t1 * dy;
  x1 = ax, y1 = ay, x2 = bx, y2 = by;
  return true;
}

// A real window coordinate placed on the nearest whole pixel for SDL2_gfx's
// 16-bit arguments; refused when not finite or out of range.
Sint16 line_coordinate(double v) {
  const int p = geo::to_pixels(std::round(v));
  if (p < std::numeric_limits<Sint16>::min() || p > std::numeric_limits<Sint16>::max()) {
    throw std::range_error("line end point out of the 16-bit range");
  }
  return static_cast<Sint16>(p);
}

Uint32 map_rgb(const SDL_Surface* s, geo::Color c) {
  const SDL_Color v = draw::to_sdl(c);
  return SDL_MapRGB(s->format, v.r, v.g, v.b);
}

// SDL_FillRect, pixel for pixel (clipped to the surface's clip rectangle),
// but with ordinary stores on 32-bit surfaces. SDL fills with streaming
// stores that bypass the caches, so the gas drawn into the box right after
// found every row it touched in main memory: measured 0.6 ms for 2000
// particles after SDL's fill against 0.19 ms after this one.
void fill_rect(SDL_Surface* s, SDL_Rect r, Uint32 pixel) {
  if (s->format->BytesPerPixel != 4) {
    if (SDL_FillRect(s, &r, pixel) != 0) gfx::throw_sdl_error("SDL_FillRect");
    return;
  }
  SDL_Rect clipped;
  if (SDL_IntersectRect(&r, &s->clip_rect, &clipped) == SDL_FALSE) return;
  const bool lock = SDL_MUSTLOCK(s);
  if (lock && SDL_LockSurface(s) != 0) gfx::throw_sdl_error("SDL_LockSurface");
  auto* base = static_cast<std::uint8_t*>(s->pixels);
  for (int y = clipped.y; y < clipped.y + clipped.h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(base + static_cast<std::ptrdiff_t>(y) * s->pitch) + clipped.x;
    std::fill_n(row, clipped.w, pixel);
  }
  if (lock) SDL_UnlockSurface(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Construction
// ---------------------------------------------------------------------------

DemoScreen::DemoScreen(app::App& a, DemoOptions options)
    : app(a),
      screen(a.screen),
      scale(a.scale),
      little_font(ui::scaled_font(a.scale, TEXT_FONT, /*bold=*/false)),
      buttons(make_buttons(NOT_STARTED)),
      slider(make_slider(a.screen, a.scale, 0)),
      textbox(make_box(a.screen, a.scale, 0)),
      slider_s(make_slider(a.screen, a.scale, 1)),
      textbox_s(make_box(a.screen, a.scale, 1)),
      slider_radius(make_slider(a.screen, a.scale, 2)),
      textbox_radius(make_box(a.screen, a.scale, 2)),
      slider_width(make_slider(a.screen, a.scale, 3)),
      textbox_width(make_box(a.screen, a.scale, 3)),
      slider_height(make_slider(a.screen, a.scale, 4)),
      textbox_height(make_box(a.screen, a.scale, 4)),
      slider_d_radius(make_slider(a.screen, a.scale, 5)),
      textbox_d_radius(make_box(a.screen, a.scale, 5)),
      slider_r(make_slider(a.screen, a.scale, 6)),
      textbox_r(make_box(a.screen, a.scale, 6)),
      slider_charge(make_slider(a.screen, a.scale, 7)),
      textbox_charge(make_box(a.screen, a.scale, 7)),
      slider_charge_mass(make_slider(a.screen, a.scale, 8)),
      textbox_charge_mass(make_box(a.screen, a.scale, 8)),
      slider_m(make_slider(a.screen, a.scale, 9)),
      textbox_m(make_box(a.screen, a.scale, 9)),
      positions(label_positions()),
      eng_positions(label_positions()),
      history(options.history_span),
      save_button(make_save_button(a)),
      options_(std::move(options)),
      save_font_(ui::scaled_font(a.scale, SAVE_LINE_FONT, /*bold=*/false)),
      save_button_russian_(a.russian) {
  buttons_key_ = mode * 4 + (app.russian ? 1 : 0);
  for (int i = 0; i < 10; ++i) {
    strings[i] = LABELS_RU[i];
    eng_strings[i] = LABELS_EN[i];
  }
  update_statistics();
  particle_system = build_particle_system();
}

std::unique_ptr<physics::ParticleSystem> DemoScreen::build_particle_system() const {
  const double half_r = r / 2;
  if (options_.seed) {
    return std::make_unique<physics::ParticleSystem>(particles_number, radius, width, height, speed, d_radius,
                                                     half_r, charge, charge_mass, m, scale0, *options_.seed);
  }
  return std::make_unique<physics::ParticleSystem>(particles_number, radius, width, height, speed, d_radius,
                                                   half_r, charge, charge_mass, m, scale0);
}

std::array<gui::Slider*, 10> DemoScreen::sliders() {
  return {&slider,          &slider_s,        &slider_radius, &slider_width,       &slider_height,
          &slider_d_radius, &slider_r,        &slider_charge, &slider_charge_mass, &slider_m};
}

std::array<gui::TextBox*, 10> DemoScreen::textboxes() {
  return {&textbox,          &textbox_s, &textbox_radius, &textbox_width,       &textbox_height,
          &textbox_d_radius, &textbox_r, &textbox_charge, &textbox_charge_mass, &textbox_m};
}

std::vector<gui::Slider*> DemoScreen::shown_sliders() {
  // During a run only the three the running system takes at once.
  if (mode != NOT_STARTED) return {&slider_charge, &slider_charge_mass, &slider_m};
  const auto all = sliders();
  return {all.begin(), all.end()};
}

// ---------------------------------------------------------------------------
// [SECTION] Input step
// ---------------------------------------------------------------------------

void DemoScreen::_check_events() { handle_events(app::take_event_batch()); }

void DemoScreen::handle_events(const std::vector<SDL_Event>& batch) {
  if (!batch.empty()) input_since_redraw_ = true;
  // 1-2. Close request ends the process; presses go to the buttons with the
  //      pointer's current position.
  if (!app::handle_screen_events(app, batch, [this](geo::Position p) { _check_buttons(p); })) return;
  // 3. The kit, then every widget, drawn or not.
  gui::update(batch);
  const auto all_sliders = sliders();
  const auto all_boxes = textboxes();
  const auto any_focused = [&all_boxes] {
    return std::any_of(all_boxes.begin(), all_boxes.end(), [](const gui::TextBox* b) { return b->focused(); });
  };
  // Keys belong to a box that was being typed into when the batch began
  // (digits, then the Enter that ends it) or is by its end.
  const bool focused_before = any_focused();
  for (gui::Slider* s : all_sliders) s->feed(batch);
  for (gui::TextBox* b : all_boxes) b->feed(batch);
  const bool typing = focused_before || any_focused();
  // 4. Arrow keys (unless a box takes the typing) and the wheel step the
  //    slider under the pointer, among those the frame shows.
  if (const int steps = gui::nudge_steps(batch, /*keys=*/!typing); steps != 0) {
    for (gui::Slider* s : shown_sliders()) {
      if (s->visible() && s->hovered()) s->nudge(steps);
    }
  }
  // 5-6. A number entered in a box goes to its slider; each box not being
  //      edited shows its slider's value.
  for (std::size_t i = 0; i < all_sliders.size(); ++i) gui::link(*all_sliders[i], *all_boxes[i]);
  // 7. The values into the parameter fields.
  particles_number = slider.get_value();
  speed = slider_s.get_value();
  radius = slider_radius.get_value();
  width = slider_width.get_value();
  height = slider_height.get_value();
  d_radius = slider_d_radius.get_value();
  r = slider_r.get_value();
  charge = slider_charge.get_value();
  charge_mass = slider_charge_mass.get_value();
  m = slider_m.get_value();
  // 8. The three that a running system takes at once.
  particle_system->charge = charge;
  particle_system->charge_mass = charge_mass;
  particle_system->m = m;
  // 9. Ctrl+S saves, also while a value box is focused (it takes digits
  //    only, so the key is no typing of its).
  for (const SDL_Event& e : batch) {
    if (is_save_key(e)) save();
  }
  // 10. Time-warp keys, unless a value box takes the typing.
  if (typing) return;
  for (const SDL_Event& e : batch) {
    if (e.type != SDL_KEYDOWN) continue;
    if (const int w = warp_for_key(e.key); w >= 0) set_warp(w);
  }
}

void DemoScreen::set_warp(int index) { warp = std::clamp(index, 0, static_cast<int>(WARP_STEPS.size()) - 1); }

void DemoScreen::_check_buttons(geo::Position mouse_position) {
  // The list on screen; every button is tested (they do not overlap).
  // The first click after a failed run only brings Start back.
  if (run_failed_) {
    run_failed_ = false;
    buttons_key_ = -1;
  }
  for (const ui::Button& b : buttons) {
    if (!draw::rect_collides_pos(b.rect, mouse_position)) continue;
    const std::string& msg = b.msg;
    if (is(msg, BACK_RU, BACK_EN)) {
      app.active_screen = app.menu_screen;
    } else if (is(msg, START_RU, START_EN)) {
      mode = ACTIVATED;
      particle_system = build_particle_system();
      history.reset();
      save_lines_ = {};
    } else if (is(msg, STOP_RU, STOP_EN)) {
      mode = PAUSED;
    } else if (is(msg, CONTINUE_RU, CONTINUE_EN)) {
      mode = ACTIVATED;
    } else if (is(msg, FINISH_RU, FINISH_EN)) {
      mode = NOT_STARTED;
    } else if (msg == LANGUAGE) {
      app.russian = !app.russian;
    }
  }
  for (std::size_t i = 0; i < warp_buttons.size(); ++i) {
    if (draw::rect_collides_pos(warp_buttons[i].rect, mouse_position)) set_warp(static_cast<int>(i));
  }
  for (std::size_t k = 0; k < legend_entries_.size(); ++k) {
    const SDL_Rect& e = legend_entries_[k];
    if (draw::rect_collides_pos({e.x, e.y, e.w, e.h}, mouse_position)) shown_series[k] = !shown_series[k];
  }
  if (draw::rect_collides_pos(save_button.rect, mouse_position)) save();
}

void DemoScreen::save() {
  // Reads the history, touches nothing else of the run; the line in both
  // languages, fitted now, so the language may change afterwards.
  const int max_width = geo::to_pixels(SAVE_LINE_RIGHT * scale) - geo::to_pixels(SAVE_LINE_X * scale);
  const auto width = [this](const std::string& text) {
    int w = 0;
    return TTF_SizeUTF8(save_font_, text.c_str(), &w, nullptr) == 0 ? w : std::numeric_limits<int>::max();
  };
  save_images_ = {};
  try {
    const SaveResult result = save_run(history, app.russian, shown_series);
    for (const bool ru : {false, true}) save_lines_[ru ? 1 : 0] = fit_message(save_message(result, ru), width, max_width);
  } catch (...) {  // out of memory for the line itself
    save_lines_ = {"Could not save", "Не удалось сохранить"};
  }
}

const std::string& DemoScreen::save_line() const { return save_lines_[app.russian ? 1 : 0]; }

// ---------------------------------------------------------------------------
// [SECTION] Redraw
// ---------------------------------------------------------------------------

std::vector<ui::Button> DemoScreen::make_buttons(int for_mode) const {
  const bool ru = app.russian;
  auto caption = [ru](const char* r_, const char* e) { return std::string(ru ? r_ : e); };
  std::vector<ui::Button> b;
  b.reserve(4);
  if (for_mode == NOT_STARTED) {
    if (!run_failed_) b.emplace_back(app, caption(START_RU, START_EN), geo::Vec2{1000, 800}, BUTTON_SIZE, BUTTON_FONT);
  } else {
    b.emplace_back(app, caption(FINISH_RU, FINISH_EN), geo::Vec2{1000, 800}, BUTTON_SIZE, BUTTON_FONT);
    if (for_mode == ACTIVATED) {
      b.emplace_back(app, caption(STOP_RU, STOP_EN), geo::Vec2{1300, 800}, BUTTON_SIZE, BUTTON_FONT);
    } else {
      b.emplace_back(app, caption(CONTINUE_RU, CONTINUE_EN), geo::Vec2{1300, 800}, BUTTON_SIZE, BUTTON_FONT);
    }
  }
  b.emplace_back(app, caption(BACK_RU, BACK_EN), geo::Vec2{1000, 900}, BUTTON_SIZE, BUTTON_FONT);
  b.emplace_back(app, LANGUAGE, geo::Vec2{1300, 900}, BUTTON_SIZE, BUTTON_FONT);
  return b;
}

std::vector<ui::Button> DemoScreen::make_warp_buttons() const {
  const auto& captions = app.russian ? WARP_CAPTIONS_RU : WARP_CAPTIONS_EN;
  std::vector<ui::Button> b;
  b.reserve(captions.size());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    b.emplace_back(app, captions[i], geo::Vec2{WARP_X + WARP_BUTTON_PITCH * static_cast<double>(i), WARP_BUTTON_Y},
                   WARP_BUTTON_SIZE, BUTTON_FONT);
    if (static_cast<int>(i) == warp) b.back().set_button_color(WARP_CHOSEN_COLOR);
  }
  return b;
}

void DemoScreen::draw_warp_control() {
  const int key = warp * 2 + (app.russian ? 1 : 0);
  if (key != warp_key_) {
    warp_buttons = make_warp_buttons();
    warp_key_ = key;
  }
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.3g", std::isfinite(sim_rate) ? sim_rate : 0.0);
  const std::string setting = (app.russian ? WARP_CAPTIONS_RU : WARP_CAPTIONS_EN)[warp];
  const std::string line = app.russian ? "Ускорение: " + setting + ", " + rate + " ед. времени/с"
                                       : "Time-warp: " + setting + ", " + rate + " time units/s";
  SDL_Surface* image = text_image(line);
  const geo::Position at{geo::to_pixels(WARP_X * scale), geo::to_pixels(WARP_LABEL_Y * scale)};
  ui::blit_at(screen, image, at);
  texts_ = unite(texts_, {at.x, at.y, image->w, image->h});
  for (const ui::Button& b : warp_buttons) b.draw_button();
}

void DemoScreen::draw_save_control() {
  // Both change only through input (a save, Start, the language), after
  // which the whole window is presented: they are no part of damage().
  if (save_button_russian_ != app.russian) {
    save_button = make_save_button(app);
    save_button_russian_ = app.russian;
  }
  save_button.draw_button();
  const int lang = app.russian ? 1 : 0;
  if (save_lines_[lang].empty()) return;
  if (!save_images_[lang]) save_images_[lang] = ui::render_line(save_font_, save_lines_[lang]);
  // Fitted already; the clip keeps even a bare ellipsis inside the area.
  SDL_Surface* image = save_images_[lang].get();
  const int x = geo::to_pixels(SAVE_LINE_X * scale), y = geo::to_pixels(SAVE_LINE_Y * scale);
  SDL_Rect part{0, 0, std::min(image->w, geo::to_pixels(SAVE_LINE_RIGHT * scale) - x), image->h};
  SDL_Rect at{x, y, part.w, part.h};
  if (part.w > 0 && SDL_BlitSurface(image, &part, screen, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
}

SlidingHistory::Parts DemoScreen::step_parts() const {
  const physics::EnergyParts p = particle_system->energy_parts();
  return {p.kT, p.translation[0], p.rotation[0], p.translation[1], p.rotation[1], p.stuck ? 1.0 : 0.0};
}

void DemoScreen::draw_readout() {
  if (!history.has_data()) return;  // nothing recorded since the last Start
  const auto lines = readout_lines(read_equipartition(history), app.russian);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const auto& cells = lines[row].cells;
    const double y = row == 0 ? READOUT_Y : READOUT_TABLE_Y + READOUT_PITCH * static_cast<double>(row - 1);
    for (std::size_t c = 0; c < cells.size() && c < READOUT_COLUMNS.size(); ++c) {
      // A cell's room: to the next column, a lone line's to the area's
      // right end (the first line's to the Save control).
      const double right = cells.size() > 1 && c + 1 < cells.size() ? READOUT_COLUMNS[c + 1] - 4
                           : row == 0                                 ? READOUT_FIRST_RIGHT
                                                                      : READOUT_RIGHT;
      const geo::Position at{geo::to_pixels(READOUT_COLUMNS[c] * scale), geo::to_pixels(y * scale)};
      const int room = geo::to_pixels(right * scale) - at.x;
      const std::string key = std::to_string(room) + '|' + cells[c];
      auto it = readout_cache_.find(key);
      if (it == readout_cache_.end()) {
        if (readout_cache_.size() >= 256) readout_cache_.clear();
        const int size = geo::to_pixels(READOUT_FONT * scale);
        it = readout_cache_.emplace(key, ui::render_line_within(ui::FONT_FAMILY, size, false, cells[c], room)).first;
      }
      SDL_Surface* image = it->second.get();
      ui::blit_at(screen, image, at);
      texts_ = unite(texts_, {at.x, at.y, image->w, image->h});
    }
  }
}

double DemoScreen::now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void DemoScreen::measure_rate(long steps_this_frame) {
  const double t = now();
  if (mode != ACTIVATED) {
    sim_rate = 0;
    rate_steps_ = 0;
    rate_since_ = t;
    return;
  }
  rate_steps_ += steps_this_frame;
  if (t - rate_since_ >= RATE_PERIOD) {
    sim_rate = static_cast<double>(rate_steps_) * dt / (t - rate_since_);
    rate_steps_ = 0;
    rate_since_ = t;
  }
}

void DemoScreen::update_statistics() {
  const auto [mean1, dev1] = history.kinetic_stats(1);
  const auto [mean2, dev2] = history.kinetic_stats(2);
  const bool finite = std::isfinite(mean1) && std::isfinite(dev1) && std::isfinite(mean2) && std::isfinite(dev2);
  const std::array<double, 4> v{mean1, dev1, mean2, dev2};
  for (int n = 1; n <= 2; ++n) {
    const std::string mean = finite ? truncated_decimal(v[2 * (n - 1)]) : "0";
    const std::string dev = finite ? truncated_decimal(v[2 * (n - 1) + 1]) : "0";
    const std::string k = std::to_string(n);
    strings[8 + 2 * n] = "Средняя кин. энергия " + k + " диполя: " + mean;
    strings[9 + 2 * n] = "Стандарт. отклон. кин. энергии " + k + " диполя: " + dev;
    eng_strings[8 + 2 * n] = "Average kin. energy of " + k + " dipole: " + mean;
    eng_strings[9 + 2 * n] = "Standard dev. of " + k + " dipole: " + dev;
  }
}

SDL_Surface* DemoScreen::text_image(const std::string& text, int max_width) {
  const auto it = text_cache_.find(text);
  if (it != text_cache_.end() && it->second.max_width == max_width) return it->second.image.get();
  // Labels stay; statistics lines come and go with their numbers. Starting
  // afresh now and then keeps the cache small.
  if (it == text_cache_.end() && text_cache_.size() >= 256) text_cache_.clear();
  gfx::SurfacePtr image = max_width == std::numeric_limits<int>::max()
                              ? ui::render_line(little_font, text)
                              : ui::render_line_within(ui::FONT_FAMILY, geo::to_pixels(TEXT_FONT * scale),
                                                       /*bold=*/false, text, max_width);
  RenderedText& slot = text_cache_[text];
  slot = {max_width, std::move(image)};
  return slot.image.get();
}

void DemoScreen::draw_texts() {
  const auto& texts = app.russian ? strings : eng_strings;
  const auto& places = app.russian ? positions : eng_positions;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const geo::Position at{geo::to_pixels(places[i].x * scale), geo::to_pixels(places[i].y * scale)};
    // A label may reach the window's right edge, a statistics line the
    // parameter column; a longer one is drawn smaller.
    const int right = geo::to_pixels((i < 10 ? LABELS_RIGHT : STATISTICS_RIGHT) * scale);
    SDL_Surface* image = text_image(texts[i], right - at.x);
    ui::blit_at(screen, image, at);
    if (i >= 10) texts_ = unite(texts_, {at.x, at.y, image->w, image->h});  // the statistics lines
  }
}

void DemoScreen::draw_box() {
  const int w = geo::to_pixels(width * scale);
  const int h = geo::to_pixels(height * scale);
  const Uint32 line = map_rgb(screen, geo::Color::BLACK);
  fill_rect(screen, {0, 0, w, h}, map_rgb(screen, geo::Color::WHITE));
  scene_ = unite(scene_, {0, 0, w, h});
  // The outline, 1 pixel wide, inside the rectangle: top, bottom, left, right.
  fill_rect(screen, {0, 0, w, 1}, line);
  fill_rect(screen, {0, h - 1, w, 1}, line);
  fill_rect(screen, {0, 0, 1, h}, line);
  fill_rect(screen, {w - 1, 0, 1, h}, line);
}

void DemoScreen::draw_widgets() {
  // Sliders and boxes do not overlap: the order does not show.
  for (const gui::Slider* s : shown_sliders()) s->draw();
  for (const gui::TextBox* b : textboxes()) b->draw();
}

void DemoScreen::_update_screen() {
  const int mode_before = mode;
  last_scene_ = scene_;
  last_texts_ = texts_;
  scene_ = texts_ = chart_ = SDL_Rect{};
  legend_entries_ = {};
  // 1. Background.
  fill_rect(screen, {0, 0, screen->w, screen->h}, map_rgb(screen, bg_color));
  // 2. Statistics lines from the history left by the previous frame.
  update_statistics();
  // 3. The 14 texts.
  draw_texts();
  // 4. The buttons of the mode, and the empty box.
  const int key = mode * 4 + (run_failed_ ? 2 : 0) + (app.russian ? 1 : 0);
  if (key != buttons_key_) {
    buttons = make_buttons(mode);
    buttons_key_ = key;
  }
  draw_box();
  // 5. By mode: the simulation part (may end the run).
  frame_steps_ = 0;
  simulate_and_draw();
  measure_rate(frame_steps_);
  // 6. Buttons (the list built above, even if step 5 ended the run).
  for (const ui::Button& b : buttons) b.draw_button();
  // 7. Widgets of the mode as it is now.
  draw_widgets();
  // 8. The time-warp control and the equipartition readout.
  draw_warp_control();
  draw_readout();
  // 9. The save button and line.
  draw_save_control();
  // What changed since the redraw before (damage()).
  const StillState now = still_state(mode_before);
  damage_valid_ = has_redrawn_ && !input_since_redraw_ && now == still_ && now.mode_before == now.mode_after;
  still_ = now;
  has_redrawn_ = true;
  input_since_redraw_ = false;
}

DemoScreen::StillState DemoScreen::still_state(int mode_before) {
  StillState st;
  st.mode_before = mode_before;
  st.mode_after = mode;
  st.warp = warp;
  st.russian = app.russian;
  st.box_w = geo::to_pixels(width * scale);
  st.box_h = geo::to_pixels(height * scale);
  const auto all_sliders = sliders();
  const auto all_boxes = textboxes();
  for (std::size_t i = 0; i < all_sliders.size(); ++i) {
    st.slider_values[i] = all_sliders[i]->get_value();
    st.slider_held[i] = all_sliders[i]->held();
    st.box_focus[i] = all_boxes[i]->focused();
    st.box_selected[i] = all_boxes[i]->selected();
    st.box_texts[i] = all_boxes[i]->get_text();
  }
  st.shown_series = shown_series;
  return st;
}

bool DemoScreen::damage(std::vector<SDL_Rect>& rects) const {
  if (!damage_valid_) return false;
  const SDL_Rect window{0, 0, screen->w, screen->h};
  for (const SDL_Rect& r : {unite(scene_, last_scene_), chart_, unite(texts_, last_texts_)}) {
    SDL_Rect clipped;
    if (SDL_IntersectRect(&r, &window, &clipped) == SDL_TRUE) rects.push_back(clipped);
  }
  return true;
}

void DemoScreen::extend_scene(long long x0, long long y0, long long x1, long long y1) {
  // Kept to the window (with a pixel to spare), so nothing overflows.
  const auto clamp_x = [this](long long v) { return static_cast<int>(std::clamp<long long>(v, -1, screen->w)); };
  const auto clamp_y = [this](long long v) { return static_cast<int>(std::clamp<long long>(v, -1, screen->h)); };
  const int left = clamp_x(x0), top = clamp_y(y0), right = clamp_x(x1), bottom = clamp_y(y1);
  scene_ = unite(scene_, {left, top, right - left + 1, bottom - top + 1});
}

// ---------------------------------------------------------------------------
// [SECTION] Simulation part
// ---------------------------------------------------------------------------

void DemoScreen::simulate_and_draw() {
  // Running: step, record, slide, chart, gas, dipoles. Paused: chart, gas,
  // dipoles. Not started: chart. Any failure ends the run quietly and keeps
  // the history as recorded; what was drawn stays on screen.
  try {
    if (mode == ACTIVATED) step_and_record();
    draw_chart();
    if (mode != NOT_STARTED) {
      draw_gas();
      draw_dipoles();
    }
  } catch (...) {
    fail_run(std::current_exception());
  }
}

void DemoScreen::fail_run(std::exception_ptr why) {
  mode = NOT_STARTED;
  run_failed_ = true;
  save_images_ = {};
  try {
    std::rethrow_exception(why);
  } catch (const std::domain_error&) {  // the rescaling's negative target
    save_lines_ = {"Run stopped: the potential energy rose above the total.",
                   "Прогон остановлен: потенциальная энергия превысила полную."};
  } catch (...) {
    save_lines_ = {"Run stopped: a step could not be computed or drawn.",
                   "Прогон остановлен: шаг не удалось вычислить или нарисовать."};
  }
}

void DemoScreen::step_and_record() {
  // Every step is recorded, so k frames at ×n leave the history of k·n
  // frames at ×1. A failing step ends the loop with the points so far kept.
  const int steps = WARP_STEPS[warp];
  const double start = steps == 0 ? now() : 0;
  do {
    const physics::StepResult result =
        options_.step ? options_.step(*particle_system, dt) : particle_system->proceed(dt);
    history.record(result, dt, step_parts());
    ++frame_steps_;
  } while (steps > 0 ? frame_steps_ < steps : now() - start < MAX_WARP_SECONDS);
}

void DemoScreen::draw_chart() {
  // The chart reads the ring buffer in place, with what the history keeps
  // of it (ranges, extremes of runs), so a full history costs the chart no
  // pass over its 200,000 points.
  const ChartPlacement placed =
      draw_energy_chart(screen, 0, geo::to_pixels(500 * scale), chart_view(history), app.russian, shown_series);
  chart_ = placed.rect;
  legend_entries_ = placed.legend_entries;
}

void DemoScreen::draw_gas() {
  const physics::ParticleSystem& ps = *particle_system;
  if (ps.count <= 0) return;
  const int rad = sim_to_pixels(ps.radius, scale0, scale);
  // Centres first, then the circles in row order. A centre that cannot be
  // a pixel stops the conversion; the circles before it are still drawn
  // before the failure goes on, as when each row is drawn as it comes.
  gas_centres_.clear();
  std::exception_ptr failure;
  try {
    const double* row = ps.entities.data();
    for (Eigen::Index i = 0; i < ps.entities.rows(); ++i, row += 4) {
      const double x = row[physics::X] / scale0 * scale, y = row[physics::Y] / scale0 * scale;
      // Far off the window: nothing to draw. A position that is no number
      // at all still fails below.
      if (std::isfinite(x) && std::isfinite(y) && !(drawable(x) && drawable(y))) continue;
      gas_centres_.push_back({geo::to_pixels(x), geo::to_pixels(y)});
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!gas_centres_.empty()) {
    auto [x0, x1] = std::minmax_element(gas_centres_.begin(), gas_centres_.end(),
                                        [](const geo::Position& a, const geo::Position& b) { return a.x < b.x; });
    auto [y0, y1] = std::minmax_element(gas_centres_.begin(), gas_centres_.end(),
                                        [](const geo::Position& a, const geo::Position& b) { return a.y < b.y; });
    const int margin = std::max(rad, 0) + 2;  // the anti-aliased rim reaches a pixel past the radius
    extend_scene(static_cast<long long>(x0->x) - margin, static_cast<long long>(y0->y) - margin,
                 static_cast<long long>(x1->x) + margin, static_cast<long long>(y1->y) + margin);
  }
  constexpr std::size_t AHEAD = 8;  // circles whose rows are on their way
  for (std::size_t i = 0; i < gas_centres_.size(); ++i) {
    if (i + AHEAD < gas_centres_.size()) circles_.prefetch(screen, gas_centres_[i + AHEAD], rad, particle_color);
    circles_.draw(screen, gas_centres_[i], rad, particle_color);
  }
  if (failure) std::rethrow_exception(failure);
}

void DemoScreen::draw_dipoles() {
  const physics::ParticleSystem& ps = *particle_system;
  const int rad = sim_to_pixels(ps.d_radius, scale0, scale);
  const int line_width = geo::to_pixels(5 * scale);
  for (std::size_t k = 0; k < 2; ++k) {
    const physics::Dipole& d = ps.dipoles[k];
    const double c = std::cos(d.actangle);
    const double s = std::sin(d.actangle);
    const double px = d.pos.x() + ps.r * c, py = d.pos.y() + ps.r * s;  // positive end
    const double nx = d.pos.x() - ps.r * c, ny = d.pos.y() - ps.r * s;  // negative end
    // A dipole far off the window is clipped, not drawn through a pixel
    // that cannot be: only what lies near the window is drawn.
    const double wx1 = px / scale0 * scale, wy1 = py / scale0 * scale;
    const double wx2 = nx / scale0 * scale, wy2 = ny / scale0 * scale;
    const bool finite = std::isfinite(wx1) && std::isfinite(wy1) && std::isfinite(wx2) && std::isfinite(wy2);
    if (finite && !(drawable(wx1) && drawable(wy1) && drawable(wx2) && drawable(wy2))) {
      double x1 = wx1, y1 = wy1, x2 = wx2, y2 = wy2;
      if (drawable(wx1) && drawable(wy1)) circles_.draw(screen, {geo::to_pixels(wx1), geo::to_pixels(wy1)}, rad, geo::Color::BLUE);
      if (drawable(wx2) && drawable(wy2)) circles_.draw(screen, {geo::to_pixels(wx2), geo::to_pixels(wy2)}, rad, geo::Color::RED);
      damage_valid_ = false;  // drawn outside the tracked scene
      if (line_width < 1 || !clip_far(x1, y1, x2, y2)) continue;
      const SDL_Color col = draw::to_sdl(dipole_colors[k]);
      if (thickLineRGBA(gfx::renderer_for(screen), line_coordinate(x1), line_coordinate(y1), line_coordinate(x2),
                        line_coordinate(y2), static_cast<Uint8>(std::min(line_width, 255)), col.r, col.g, col.b,
                        255) != 0) {
        gfx::throw_sdl_error("thickLineRGBA");
      }
      continue;
    }
    {
      // Both ends' circles and the line between them, with their rims.
      const int margin = std::max({rad, line_width, 0}) + 2;
      const int ax = sim_to_pixels(px, scale0, scale), ay = sim_to_pixels(py, scale0, scale);
      const int bx = sim_to_pixels(nx, scale0, scale), by = sim_to_pixels(ny, scale0, scale);
      extend_scene(static_cast<long long>(std::min(ax, bx)) - margin,
                   static_cast<long long>(std::min(ay, by)) - margin,
                   static_cast<long long>(std::max(ax, bx)) + margin,
                   static_cast<long long>(std::max(ay, by)) + margin);
    }
    circles_.draw(screen, {sim_to_pixels(px, scale0, scale), sim_to_pixels(py, scale0, scale)}, rad,
                  geo::Color::BLUE);
    circles_.draw(screen, {sim_to_pixels(nx, scale0, scale), sim_to_pixels(ny, scale0, scale)}, rad,
                  geo::Color::RED);
    // The line joins the unrounded scaled ends, placed on the nearest pixels.
    const Sint16 x1 = line_coordinate(px / scale0 * scale), y1 = line_coordinate(py / scale0 * scale);
    const Sint16 x2 = line_coordinate(nx / scale0 * scale), y2 = line_coordinate(ny / scale0 * scale);
    if (line_width < 1) continue;  // a line 0 pixels wide shows nothing
    const SDL_Color col = draw::to_sdl(dipole_colors[k]);
    if (thickLineRGBA(gfx::renderer_for(screen), x1, y1, x2, y2, static_cast<Uint8>(std::min(line_width, 255)),
                      col.r, col.g, col.b, 255) != 0) {
      gfx::throw_sdl_error("thickLineRGBA");
    }
  }
}

}  // namespace demo
