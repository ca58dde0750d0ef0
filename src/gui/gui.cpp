// Index
//   [SECTION] Helpers
//   [SECTION] Kit-wide update
//   [SECTION] Slider
//   [SECTION] TextBox
//   [SECTION] A slider and its value box
#include "gui/gui.hpp"

#include "geometry/text_log.hpp"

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
#include <vector>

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

std::int64_t Slider::proportional_nudge() const noexcept {
  const double share = std::abs(static_cast<double>(value_)) * NUDGE_SHARE;
  std::int64_t amount = 0;
  if (share >= 1) {
    // 1, 2 or 5 times a power of ten, the largest not above the share.
    std::int64_t power = 1;
    while (power * 10 <= share) power *= 10;
    amount = share >= 5 * power ? 5 * power : share >= 2 * power ? 2 * power : power;
  }
  return std::max<std::int64_t>(step_, amount / step_ * step_);
}

void Slider::nudge_in_proportion(int notches) noexcept {
  for (; notches != 0; notches += notches > 0 ? -1 : 1) {
    const std::int64_t a = proportional_nudge(), v = value_;
    // The next multiple of the amount above (below) the value: the values
    // a nudge reaches stay round.
    const std::int64_t below = (v >= 0 ? v / a : -((-v + a - 1) / a)) * a;
    const std::int64_t next = notches > 0 ? below + a : (below == v ? v - a : below);
    const int old = value_;
    set_value(static_cast<int>(std::clamp<std::int64_t>(next, min_, top_)));
    if (value_ == old) nudge(notches > 0 ? 1 : -1);  // a grid coarser than the amount
  }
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

int Slider::handle_radius() const noexcept { return std::max(3, rect_.h * 2 / 3); }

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
  textlog::boxed(surface_, {rect_.x - r, cy - r, rect_.w + 2 * r + 1, 2 * r + 1}, "slider");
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
          refusal_ = NotANumber::NONE;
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
          // One character: its continuation bytes, then its first.
          while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80) text_.pop_back();
          if (!text_.empty()) text_.pop_back();
          selected_ = false;
        }
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) end_editing(true);
        if (e.key.keysym.sym == SDLK_ESCAPE) end_editing(false);
        break;
      case SDL_TEXTINPUT:
        if (!focused_) break;
        // Whatever is typed (link() says whether it is a number), as whole
        // characters within MAX_TEXT.
        if (selected_) {
          text_.clear();
          selected_ = false;
        }
        for (const char* c = e.text.text; *c != '\0';) {
          std::size_t n = 1;
          while (c[n] != '\0' && (static_cast<unsigned char>(c[n]) & 0xC0) == 0x80) ++n;
          if (text_.size() + n <= MAX_TEXT) text_.append(c, n);
          c += n;
        }
        refusal_ = NotANumber::NONE;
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
  frame(surface_, rect_, FRAME, focused_ ? focus_color : refused() ? refused_color : frame_color);
  textlog::boxed(surface_, {rect_.x, rect_.y, rect_.w, rect_.h}, "value box");

  SDL_Rect dst{rect_.x + TEXT_MARGIN, rect_.y + (rect_.h - rendered_->h) / 2, rendered_->w, rendered_->h};
  if (selected_) {
    // Behind the text, kept inside the frame.
    const int right = std::min(dst.x + dst.w, rect_.x + rect_.w - FRAME);
    const int top = std::max(dst.y, rect_.y + FRAME);
    const int bottom = std::min(dst.y + dst.h, rect_.y + rect_.h - FRAME);
    fill(surface_, {dst.x, top, right - dst.x, bottom - top}, selection_color);
  }
  const SDL_Rect at = dst;
  if (rendered_->w > 0 && SDL_BlitSurface(rendered_.get(), nullptr, surface_, &dst) != 0)
    gfx::throw_sdl_error("SDL_BlitSurface");
  textlog::blitted(rendered_.get(), nullptr, surface_, at.x, at.y);
}

// [SECTION] A slider and its value box ---------------------------------------

namespace {

// The code point at `at` of UTF-8 text, and where the next one starts; a
// byte that begins no character is U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(at);
  const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  if (extra < 0 || at + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
    ++at;
    return 0xFFFD;
  }
  char32_t c = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(at + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    c = c << 6 | (byte(at + static_cast<std::size_t>(k)) & 0x3F);
  }
  at += 1 + static_cast<std::size_t>(extra);
  return c;
}

// The value of a decimal digit of any of the common scripts, or -1.
int digit_value(char32_t c) {
  // The first code point (zero) of each block of ten decimal digits.
  static constexpr char32_t ZEROS[] = {U'0',      0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6,
                                       0x0B66,   0x0BE6, 0x0C66, 0x0CE6, 0x0D66, 0x0DE6, 0x0E50, 0x0ED0,
                                       0x0F20,   0x1040, 0x17E0, 0x1810, 0xFF10};
  for (const char32_t zero : ZEROS) {
    if (c >= zero && c < zero + 10) return static_cast<int>(c - zero);
  }
  return -1;
}

bool is_space(char32_t c) { return c == U' ' || c == 0x00A0 || c == 0x2009 || c == 0x202F || c == U'\t'; }

// Digit groups of thousands between separators: the first of one to three
// digits, not a lone 0, every other of exactly three.
bool thousands_groups(const std::vector<std::string>& groups) {
  if (groups.size() < 2 || groups[0].empty() || groups[0].size() > 3 || groups[0] == "0") return false;
  return std::all_of(groups.begin() + 1, groups.end(), [](const std::string& g) { return g.size() == 3; });
}

std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> parts(1);
  for (const char c : s) {
    if (c == by) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += p;
  return out;
}

// The digits and separators of a number's mantissa (no sign, no exponent)
// as strtod reads them: a point for the decimals, no grouping; "" when they
// say no one number.
std::string plain_mantissa(const std::string& m) {
  const std::size_t commas = static_cast<std::size_t>(std::count(m.begin(), m.end(), ','));
  const std::size_t points = static_cast<std::size_t>(std::count(m.begin(), m.end(), '.'));
  const std::vector<std::string> by_comma = split(m, ','), by_point = split(m, '.');
  if (commas == 0) {
    if (points <= 1) return m;
    return thousands_groups(by_point) ? joined(by_point) : "";  // "1.000.000"
  }
  if (points == 0) {
    if (commas > 1) return thousands_groups(by_comma) ? joined(by_comma) : "";  // "1,000,000"
    if (thousands_groups(by_comma)) return joined(by_comma);                    // "1,000"
    return by_comma[0] + "." + by_comma[1];                                     // "2,5"
  }
  // Both: the one that comes last, once, marks the decimals; the other
  // groups the thousands before it.
  const bool point_last = m.rfind('.') > m.rfind(',');
  const char decimal = point_last ? '.' : ',', group = point_last ? ',' : '.';
  if ((point_last ? points : commas) != 1) return "";
  const std::size_t at = m.rfind(decimal);
  const std::vector<std::string> groups = split(m.substr(0, at), group);
  if (!thousands_groups(groups)) return "";
  return joined(groups) + "." + m.substr(at + 1);
}

}  // namespace

NumberRead read_number(std::string_view text) {
  // The characters as ASCII: digits of any script, the minus sign; spaces
  // at the ends dropped, inside digits they group thousands.
  std::string ascii;
  bool letters = false;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at);
    if (const int d = digit_value(c); d >= 0) {
      ascii.push_back(static_cast<char>('0' + d));
    } else if (c == 0x2212) {
      ascii.push_back('-');
    } else if (is_space(c)) {
      ascii.push_back(' ');
    } else if (c < 0x80 && std::string_view("+-.,eE").find(static_cast<char>(c)) != std::string_view::npos) {
      ascii.push_back(static_cast<char>(c));
    } else {
      letters = true;
    }
  }
  const std::size_t first = ascii.find_first_not_of(' '), last = ascii.find_last_not_of(' ');
  if (first == std::string::npos) return {std::nullopt, letters ? NotANumber::LETTERS : NotANumber::EMPTY};
  if (letters) return {std::nullopt, NotANumber::LETTERS};
  std::string s = ascii.substr(first, last - first + 1);
  // Spaces inside group thousands: each between a digit and three digits.
  if (s.find(' ') != std::string::npos) {
    const std::size_t start = s.find_first_of("0123456789");
    const std::size_t end = s.find_first_not_of("0123456789 ", start);
    const std::string digits = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (s.find(' ', start + digits.size()) != std::string::npos || s.find(' ') < start ||
        !thousands_groups(split(digits, ' '))) {
      return {std::nullopt, NotANumber::SEPARATORS};
    }
    s = s.substr(0, start) + joined(split(digits, ' ')) + (end == std::string::npos ? "" : s.substr(end));
  }
  // Sign, mantissa, exponent.
  std::size_t m0 = 0;
  if (m0 < s.size() && (s[m0] == '+' || s[m0] == '-')) ++m0;
  const std::size_t e = s.find_first_of("eE", m0);
  const std::string mantissa = s.substr(m0, e == std::string::npos ? std::string::npos : e - m0);
  if (mantissa.find_first_of("+-") != std::string::npos || mantissa.find_first_of("0123456789") == std::string::npos) {
    return {std::nullopt, NotANumber::MALFORMED};
  }
  const std::string plain = plain_mantissa(mantissa);
  if (plain.empty()) return {std::nullopt, NotANumber::SEPARATORS};
  const std::string number = s.substr(0, m0) + plain + (e == std::string::npos ? "" : s.substr(e));
  if (number.find(',') != std::string::npos) return {std::nullopt, NotANumber::SEPARATORS};
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size() || std::isnan(v)) return {std::nullopt, NotANumber::MALFORMED};
  return {v, NotANumber::NONE};
}

namespace {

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
    if (const NumberRead n = read_number(*entry); n.value) {
      slider.set_value(nearest_grid_value(slider, *n.value));
    } else {
      box.refuse(n.why);
    }
  }
  if (!box.focused()) box.set_value(slider.get_value());
}

}  // namespace gui
