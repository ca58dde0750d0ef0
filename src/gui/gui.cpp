// Index
//   [SECTION] Helpers
//   [SECTION] Kit-wide update
//   [SECTION] Slider
//   [SECTION] TextBox
//   [SECTION] A slider and its value box
#include "gui/gui.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "geometry/draw_helpers.hpp"
#include "geometry/fonts.hpp"

namespace gui {

// [SECTION] Helpers -----------------------------------------------------------

namespace {

void fill(SDL_Surface* surface, Rect r, SDL_Color c) { draw::fill_rect(surface, SDL_Rect{r.x, r.y, r.w, r.h}, c); }

// An outline `t` pixels thick lying inside `r`.
void frame(SDL_Surface* surface, Rect r, int t, SDL_Color c) {
  t = std::min({t, r.w / 2 + r.w % 2, r.h / 2 + r.h % 2});
  fill(surface, {r.x, r.y, r.w, t}, c);
  fill(surface, {r.x, r.y + r.h - t, r.w, t}, c);
  fill(surface, {r.x, r.y + t, t, r.h - 2 * t}, c);
  fill(surface, {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, c);
}

// Nearest integer to num / den for num ≥ 0, den > 0 (halves round up).
std::int64_t round_div(std::int64_t num, std::int64_t den) { return (2 * num + den) / (2 * den); }

bool is_left_press(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT; }

bool is_left_release(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT; }

bool is_focus_lost(const SDL_Event& e) {
  return e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

}  // namespace

// [SECTION] Kit-wide update ---------------------------------------------------

namespace {
Pointer g_pointer;
}

void update(Events events) {
  for (const SDL_Event& e : events) {
    switch (e.type) {
      case SDL_MOUSEMOTION:
        g_pointer = {e.motion.x, e.motion.y, true};
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        g_pointer = {e.button.x, e.button.y, true};
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) g_pointer.in_window = false;
        if (e.window.event == SDL_WINDOWEVENT_ENTER) g_pointer.in_window = true;
        break;
      default:
        break;
    }
  }
}

Pointer pointer() noexcept { return g_pointer; }

int nudge_steps(Events events, bool keys) noexcept {
  long long steps = 0;
  for (const SDL_Event& e : events) {
    if (e.type == SDL_MOUSEWHEEL) {
      steps += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -std::int64_t{e.wheel.y} : e.wheel.y;
    } else if (e.type == SDL_KEYDOWN && keys) {
      const SDL_Keycode k = e.key.keysym.sym;
      if (k == SDLK_RIGHT || k == SDLK_UP) ++steps;
      if (k == SDLK_LEFT || k == SDLK_DOWN) --steps;
    }
  }
  return static_cast<int>(std::clamp<long long>(steps, INT_MIN, INT_MAX));
}

// [SECTION] Slider ------------------------------------------------------------

Slider::Slider(SDL_Surface* surface, int x, int y, int width, int height, int min, int max, int initial, int step)
    : surface_(surface), rect_{x, y, width, height}, min_(min), max_(max), step_(step) {
  if (step < 1) throw std::invalid_argument("slider step must be at least 1, got " + std::to_string(step));
  if (max < min)
    throw std::invalid_argument("slider maximum " + std::to_string(max) + " is below its minimum " +
                                std::to_string(min));
  // The last grid value that does not pass max.
  const std::int64_t steps = (std::int64_t{max} - min) / step;
  top_ = static_cast<int>(min + steps * step);
  value_ = min_;
  set_value(initial);
}

void Slider::set_value(int value) noexcept {
  const int v = std::clamp(value, min_, top_);
  const std::int64_t k = round_div(std::int64_t{v} - min_, step_);
  value_ = static_cast<int>(std::min<std::int64_t>(min_ + k * step_, top_));
}

void Slider::nudge(int steps) noexcept {
  const std::int64_t v = std::int64_t{value_} + std::int64_t{steps} * step_;
  value_ = static_cast<int>(std::clamp<std::int64_t>(v, min_, top_));
}

// The track's pixels x … x + w − 1 stand for the grid's k = 0 … steps:
//   k = round((px − x) · steps / (w − 1)),  value = min + k · step.
int Slider::value_at(int px) const noexcept {
  const std::int64_t span = std::max(rect_.w - 1, 1);
  const std::int64_t steps = (std::int64_t{top_} - min_) / step_;
  const std::int64_t d = std::clamp<std::int64_t>(std::int64_t{px} - rect_.x, 0, span);
  return static_cast<int>(min_ + round_div(d * steps, span) * step_);
}

// The inverse of value_at: x + round((value − min) · (w − 1) / (top − min)).
int Slider::handle_x() const noexcept {
  const std::int64_t span = std::max(rect_.w - 1, 0);
  const std::int64_t range = std::int64_t{top_} - min_;
  if (range == 0) return rect_.x;
  return static_cast<int>(rect_.x + round_div((std::int64_t{value_} - min_) * span, range));
}

int Slider::handle_radius() const noexcept { return std::max(3, rect_.h * 3 / 4); }

Rect Slider::grab_rect() const noexcept {
  const int r = handle_radius();
  const int cy = rect_.y + rect_.h / 2;
  const int top = std::min(rect_.y, cy - r);
  const int bottom = std::max(rect_.y + rect_.h, cy + r + 1);
  return {rect_.x - r, top, rect_.w + 2 * r, bottom - top};
}

bool Slider::hovered() const noexcept {
  const Pointer p = pointer();
  return p.in_window && grab_rect().contains(p.x, p.y);
}

void Slider::feed(Events events) {
  const Rect grab = grab_rect();
  for (const SDL_Event& e : events) {
    if (is_left_press(e)) {
      if (grab.contains(e.button.x, e.button.y)) {
        held_ = true;
        value_ = value_at(e.button.x);
      }
    } else if (e.type == SDL_MOUSEMOTION && held_) {
      // A release that never reached us (another window took it) shows as a
      // motion without the left button: the drag is over.
      if ((e.motion.state & SDL_BUTTON_LMASK) == 0) {
        held_ = false;
      } else {
        value_ = value_at(e.motion.x);
      }
    } else if (is_left_release(e) && held_) {
      value_ = value_at(e.button.x);
      held_ = false;
    } else if (is_focus_lost(e)) {
      held_ = false;
    }
  }
}

void Slider::draw() const {
  if (!visible_) return;

  const int hx = handle_x();
  const int cy = rect_.y + rect_.h / 2;
  const int r = handle_radius();
  const SDL_Color hc = held_ ? held_color : hovered() ? hover_color : handle_color;

  fill(surface_, rect_, track_color);
  fill(surface_, {rect_.x, rect_.y, hx - rect_.x, rect_.h}, fill_color);

  draw::draw_filled_circle(surface_, {hx, cy}, r, {hc.r, hc.g, hc.b});
}

// [SECTION] TextBox -----------------------------------------------------------

TextBox::TextBox(SDL_Surface* surface, int x, int y, int width, int height, int font_size)
    : surface_(surface),
      rect_{x, y, width, height},
      font_size_(font_size),
      font_(fonts::system_font("corbel", font_size)) {}

void TextBox::set_text(std::string text) { text_ = std::move(text); }

void TextBox::set_value(long long value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  // Most frames hand the same value again: compare before touching the text.
  const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  if (s != text_) text_.assign(s);
}

std::optional<std::string> TextBox::take_entry() {
  if (!entered_) return std::nullopt;
  entered_ = false;
  return text_;
}

void TextBox::feed(Events events) {
  const auto end_editing = [this](bool enter) {
    focused_ = selected_ = false;
    entered_ = enter;
  };
  for (const SDL_Event& e : events) {
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        if (!rect_.contains(e.button.x, e.button.y)) {
          if (focused_) end_editing(false);
        } else if (!focused_) {
          focused_ = true;
          refused_ = false;
          selected_ = select_on_focus;
          entered_ = false;
        }
        break;
      case SDL_WINDOWEVENT:
        if (is_focus_lost(e) && focused_) end_editing(false);
        break;
      case SDL_KEYDOWN:
        if (!focused_) break;
        if (e.key.keysym.sym == SDLK_BACKSPACE) {
          if (selected_) text_.clear();
          if (!text_.empty()) text_.pop_back();
          selected_ = false;
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) end_editing(true);
        if (e.key.keysym.sym == SDLK_ESCAPE) end_editing(false);
        break;
      case SDL_TEXTINPUT:
        if (!focused_) break;
        // The characters of a number only ("-3.7", "1e3", "2,5"), so the
        // text stays ASCII and Backspace may drop single bytes; link() reads
        // what they make.
        for (const char* c = e.text.text; *c != '\0'; ++c) {
          if (std::string_view("0123456789-+.,eE").find(*c) == std::string_view::npos) continue;
          if (selected_) {
            text_.clear();
            selected_ = false;
          }
          if (text_.size() < MAX_TEXT) text_.push_back(*c);
          refused_ = false;
        }
        break;
      default:
        break;
    }
  }
}

void TextBox::draw() const {
  if (!visible_) return;

  if (!rendered_valid_ || rendered_text_ != text_) {
    rendered_ = fonts::render(font_, text_, text_color, true);
    // A text wider than the room inside the frame is drawn at the largest
    // size that fits ("100000" in a box made for five digits).
    const int room = rect_.w - TEXT_MARGIN - FRAME;
    for (int size = font_size_ - 1; rendered_->w > room && size >= 1; --size) {
      rendered_ = fonts::render(fonts::system_font("corbel", size), text_, text_color, true);
    }
    rendered_text_ = text_;
    rendered_valid_ = true;
  }

  fill(surface_, rect_, background_color);
  frame(surface_, rect_, FRAME, focused_ ? focus_color : refused_ ? refused_color : frame_color);

  SDL_Rect dst{rect_.x + TEXT_MARGIN, rect_.y + (rect_.h - rendered_->h) / 2, rendered_->w, rendered_->h};
  if (selected_) {
    // Behind the text, kept inside the frame.
    const int right = std::min(dst.x + dst.w, rect_.x + rect_.w - FRAME);
    const int top = std::max(dst.y, rect_.y + FRAME);
    const int bottom = std::min(dst.y + dst.h, rect_.y + rect_.h - FRAME);
    fill(surface_, {dst.x, top, right - dst.x, bottom - top}, selection_color);
  }
  if (rendered_->w > 0 && SDL_BlitSurface(rendered_.get(), nullptr, surface_, &dst) != 0)
    gfx::throw_sdl_error("SDL_BlitSurface");
}

// [SECTION] A slider and its value box ---------------------------------------

namespace {

// A decimal number as typed: an optional sign, digits with a decimal point
// or comma, an optional exponent ("3.7", "-0,5", "1e3"), and nothing else.
// Beyond the doubles, an infinity of its sign. The program stays in the C
// locale, where strtod reads a point.
std::optional<double> parse_number(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  const bool has_digit = std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool plain = std::all_of(
      s.begin(), s.end(), [](char c) { return std::string_view("0123456789-+.eE").find(c) != std::string_view::npos; });
  if (!has_digit || !plain) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || std::isnan(v)) return std::nullopt;
  return v;
}

// The grid value nearest a real, clamped to [min, top()]: the grid step is
// counted in reals, so neither a huge nor an infinite number reaches a cast.
int nearest_grid_value(const Slider& slider, double v) {
  const double steps = (static_cast<double>(slider.top()) - slider.min()) / slider.step();
  const double k = std::clamp(std::round((v - slider.min()) / slider.step()), 0.0, steps);
  return slider.min() + static_cast<int>(k) * slider.step();
}

}  // namespace

void link(Slider& slider, TextBox& box) {
  if (const auto entry = box.take_entry()) {
    if (const auto v = parse_number(*entry)) {
      slider.set_value(nearest_grid_value(slider, *v));
    } else {
      box.refuse();
    }
  }
  if (!box.focused()) box.set_value(slider.get_value());
}

}  // namespace gui
