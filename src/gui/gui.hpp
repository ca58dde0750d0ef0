// The slider and value-box kit drawn straight onto an SDL surface.
//
// Index
//   [SECTION] Events and rectangles
//   [SECTION] Kit-wide update
//   [SECTION] Slider
//   [SECTION] TextBox
//   [SECTION] A slider and its value box
//
// One frame, in this order:
//
//     gui::update(events);              // once, before any widget is fed
//     slider.feed(events); box.feed(events);   // every widget, drawn or not
//     if (slider.hovered()) slider.nudge(gui::nudge_steps(events));
//                                       // only sliders the frame shows
//     gui::link(slider, box);           // (or box.set_value(slider.get_value()))
//     slider.draw(); box.draw();        // only the widgets the frame shows
//
// Widgets act on the events they are fed, never on the live pointer: the
// position of a press, a motion or a release is read from the event itself,
// so a frame's batch (or a test's hand-made events) fully decides what
// happens. Feeding and drawing are separate: a widget that is not drawn still
// moves when the pointer drags where it would be.
//
// Every widget follows one shape: its rectangle, an early return when hidden,
// the behaviour (pressed / hovered / held), then the drawing.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "geometry/surface.hpp"

namespace gui {

// [SECTION] Events and rectangles --------------------------------------------

// One frame's events, in the order SDL delivered them.
using Events = std::span<const SDL_Event>;

// An integer rectangle in window pixels. contains() is half-open: the right
// and bottom edges lie outside, and an empty rectangle contains nothing.
struct Rect {
  int x = 0;  // left edge
  int y = 0;  // top edge
  int w = 0;  // width
  int h = 0;  // height

  constexpr bool contains(int px, int py) const noexcept { return x <= px && px < x + w && y <= py && py < y + h; }
};

// [SECTION] Kit-wide update ---------------------------------------------------

// What the kit knows of the pointer after the last update(): the position of
// the last event that carried one, and whether the pointer is in the window.
struct Pointer {
  int x = 0;               // window pixels
  int y = 0;               // window pixels
  bool in_window = false;  // false until an event places it, and after it leaves
};

// Takes a frame's events once per frame, before the widgets are fed. It
// follows the pointer (motion, presses, releases, the window's enter and
// leave), which the widgets read to draw their hover state.
void update(Events events);

// The pointer as of the last update().
Pointer pointer() noexcept;

// The grid steps a frame's events ask of the slider under the pointer: one
// up for each Right or Up key press and each notch the wheel turns up, one
// down for Left, Down and each notch down (a wheel reporting
// SDL_MOUSEWHEEL_FLIPPED counts the other way). With keys = false only the
// wheel counts (while a value box takes the keyboard).
int nudge_steps(Events events, bool keys = true) noexcept;

// [SECTION] Slider ------------------------------------------------------------

// A horizontal track with a round handle and an integer value on the grid
// min + k·step (k = 0, 1, …) that never leaves [min, max]. When max − min is
// not a multiple of step the top of the grid, top(), lies below max.
//
// The left mouse button drags it: a press on the track or the handle puts the
// value under the pointer, motions with the button held move it, the release
// ends the drag. Pointer → value: the track's pixels x … x + width − 1 span
// the grid evenly, the nearest grid value wins, anything left or right of the
// track is clamped to min or top().
class Slider {
 public:
  // x, y, width, height in window pixels. Throws std::invalid_argument when
  // step < 1 or max < min; `initial` is clamped and snapped to the grid.
  Slider(SDL_Surface* surface, int x, int y, int width, int height, int min, int max, int initial, int step);

  // Behaviour: acts on a frame's events (presses, motions, releases, the
  // window losing focus). Call it every frame, drawn or not.
  void feed(Events events);

  // Track, filled part and handle. Nothing when hidden.
  void draw() const;

  int get_value() const noexcept { return value_; }
  // Clamps to [min, top()] and snaps to the nearest grid value.
  void set_value(int value) noexcept;
  // Moves the value `steps` grid steps up (down when negative), clamped to
  // [min, top()]: the way to reach every grid value where the track has
  // fewer pixels than the grid has values.
  void nudge(int steps) noexcept;
  // The arrow keys' and the wheel's way: each notch moves the value by about
  // NUDGE_SHARE of itself (1, 2 or 5 times a power of ten, a multiple of
  // the step and at least one step), to the next multiple of that amount:
  // 50000 goes to 52000 and 48000, 1000 to 1050, 10 to 11. The range and the
  // grid stay as they are.
  void nudge_in_proportion(int notches) noexcept;
  static constexpr double NUDGE_SHARE = 0.05;
  // The amount one notch moves the value by now.
  std::int64_t proportional_nudge() const noexcept;

  // The grid value for a pointer at window column `px`.
  int value_at(int px) const noexcept;
  // The window column of the handle's centre for the current value.
  int handle_x() const noexcept;

  int min() const noexcept { return min_; }
  int max() const noexcept { return max_; }
  int step() const noexcept { return step_; }
  int top() const noexcept { return top_; }
  Rect rect() const noexcept { return rect_; }
  // Where a press starts a drag: the track and the handle's reach around it.
  Rect grab_rect() const noexcept;
  int handle_radius() const noexcept;
  bool held() const noexcept { return held_; }
  // The pointer (as of the last gui::update) is over grab_rect().
  bool hovered() const noexcept;

  bool visible() const noexcept { return visible_; }
  void set_visible(bool visible) noexcept { visible_ = visible; }

  // Colours (opaque RGB), public so a screen can restyle its sliders.
  SDL_Color track_color{200, 200, 200, 255};  // the track right of the handle
  SDL_Color fill_color{150, 175, 225, 255};   // the track left of the handle
  SDL_Color handle_color{45, 85, 170, 255};   // the handle at rest
  SDL_Color hover_color{30, 65, 145, 255};    // the handle under the pointer
  SDL_Color held_color{15, 40, 105, 255};     // the handle while dragged

 private:
  SDL_Surface* surface_;
  Rect rect_;
  int min_, max_, step_, top_;
  int value_;
  bool held_ = false;
  bool visible_ = true;
};

// [SECTION] TextBox -----------------------------------------------------------

// Why a text is no number (read_number).
enum class NotANumber {
  NONE,
  EMPTY,       // nothing but spaces
  LETTERS,     // a character no number has ("0x10", "abc", "5 kg")
  SEPARATORS,  // points, commas or spaces that say no one number ("1,2,3", "1.000,5,0", "10 00")
  MALFORMED,   // the right characters in no number's order ("+-", "1e", "5-")
};

// A framed one-line box of text. A screen hands it a value (shown as decimal
// text) or any text. A left press inside focuses it (blue frame) and one
// outside blurs it; while focused it takes whatever is typed (UTF-8, up to
// MAX_TEXT bytes) and Backspace, which takes back one character. Return (or
// the keypad's Enter) ends the editing and enters the text (take_entry);
// Escape, a press outside, the window losing focus and blur() end it
// without entering.
//
// With select_on_focus, the press that focuses the box selects its whole
// text (drawn on selection_color): the first digit or minus typed then
// replaces it and Backspace clears it.
//
// The font size is in pixels and is not scaled with the window; the text is
// drawn left-aligned and centred vertically, at a smaller size when it would
// be wider than the room inside the frame (it may still reach past a box
// lower than the font). The rendered text is kept until the text changes.
class TextBox {
 public:
  // x, y, width, height in window pixels; font_size in pixels.
  TextBox(SDL_Surface* surface, int x, int y, int width, int height, int font_size);

  // Behaviour: focus by presses, editing by keys and typed text.
  void feed(Events events);

  // Background, frame and text. Nothing when hidden.
  void draw() const;

  void set_text(std::string text);
  // Shows `value` as decimal text ("-12", "0", "50000").
  void set_value(long long value);
  const std::string& get_text() const noexcept { return text_; }

  Rect rect() const noexcept { return rect_; }
  int font_size() const noexcept { return font_size_; }
  bool focused() const noexcept { return focused_; }
  bool selected() const noexcept { return selected_; }
  // The text entered since the last call, if any; the entry is then taken.
  std::optional<std::string> take_entry();
  // The last entry was no number: the frame shows it (refused_color) until
  // the box is focused or typed into again; refusal() says why.
  void refuse(NotANumber why = NotANumber::LETTERS) noexcept { refusal_ = why; }
  bool refused() const noexcept { return refusal_ != NotANumber::NONE; }
  NotANumber refusal() const noexcept { return refusal_; }
  // Ends the editing without entering (as Escape does).
  void blur() noexcept { focused_ = selected_ = false; }
  // The longest text the box takes, in bytes (never a character cut).
  static constexpr std::size_t MAX_TEXT = 48;
  // The left edge of the text inside the box, in pixels from rect().x.
  static constexpr int TEXT_MARGIN = 5;
  // Thickness of the frame, inside the rectangle.
  static constexpr int FRAME = 2;

  bool visible() const noexcept { return visible_; }
  void set_visible(bool visible) noexcept { visible_ = visible; }

  SDL_Color background_color{255, 255, 255, 255};  // inside the frame
  SDL_Color frame_color{70, 70, 70, 255};          // the frame at rest
  SDL_Color focus_color{30, 90, 210, 255};         // the frame while focused
  SDL_Color refused_color{200, 30, 30, 255};       // the frame after an entry that was no number
  SDL_Color text_color{0, 0, 0, 255};              // the text
  SDL_Color selection_color{180, 205, 245, 255};   // behind selected text
  bool select_on_focus = false;

 private:
  SDL_Surface* surface_;
  Rect rect_;
  int font_size_;
  TTF_Font* font_;
  std::string text_;
  bool focused_ = false;
  bool selected_ = false;
  bool entered_ = false;
  NotANumber refusal_ = NotANumber::NONE;
  bool visible_ = true;
  // The rendered text and the text it was rendered from: drawing runs every
  // frame while the value changes rarely.
  mutable gfx::SurfacePtr rendered_;
  mutable std::string rendered_text_;
  mutable bool rendered_valid_ = false;
};

// [SECTION] A slider and its value box ---------------------------------------

// A number as a person types it into a value box, or why it is none:
// an optional sign (the minus sign − too), digits (the decimal digits of
// other scripts too, "٣" or "３" read as 3), a decimal point or comma, an
// exponent ("1e3"), and spaces at either end. Thousands may be grouped by
// spaces (also narrow and no-break ones) or by commas, or by points when a
// comma marks the decimals: "1 000", "1,000", "12,345.5", "1.000,5". One
// comma alone is a decimal comma ("2,5", "0,125") except before exactly
// three digits after one to three digits, not 0 ("1,000" is a thousand).
// Beyond the doubles, an infinity of its sign.
struct NumberRead {
  std::optional<double> value;
  NotANumber why = NotANumber::NONE;  // when there is no value
};
NumberRead read_number(std::string_view text);

// The frame's link between a slider and the box showing its value, after
// both were fed: a number entered in the box sets the slider to the grid
// value nearest it, within [min, top()] ("3.7" on a grid of 1 is 4); an
// entry that is no number leaves the slider as it was and the box refused
// (TextBox::refuse). Then the box shows the slider's value unless it is
// being edited, so an edit that ends without entering shows the value again.
void link(Slider& slider, TextBox& box);

}  // namespace gui
