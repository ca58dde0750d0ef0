// Where texts land, for layout checks: while the log is open, every text
// that fonts::render draws is remembered by its image, and every copy of
// such an image onto another surface (the copies' callers say so through
// blitted) records the text with the rectangle its ink covers there. Closed,
// as in the program, each call is one test of a flag.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <string_view>
#include <vector>

namespace textlog {

struct Entry {
  // A text, or an opaque element drawn (a button, a value box, the chart,
  // an image): its rectangle is `ink`.
  bool is_text = true;
  std::string text;                     // a box's: what it is
  const SDL_Surface* target = nullptr;  // the surface it was copied onto
  SDL_Rect ink{};                       // its ink's bounding box on the target (before the target's clip)
  SDL_Rect placed{};                    // the whole copied image, ditto
  bool copied = false;                  // it came with a surface copied onto the target (moved)
};

// Opens the log (and empties it); texts rendered from now on are known.
void open();
void close();
bool is_open();
// What was copied since open() or the last clear_entries().
const std::vector<Entry>& entries();
void clear_entries();

// fonts::render: `image` shows `text`.
void rendered(SDL_Surface* image, std::string_view text);
// A copy of the part `part` (nullptr: all) of `image` onto `target` with its
// top-left corner at (x, y); recorded when `image` shows a known text with
// ink in that part.
void blitted(SDL_Surface* image, const SDL_Rect* part, const SDL_Surface* target, int x, int y);
// An opaque element drawn on `target`: a box that texts lie in or beside.
void boxed(const SDL_Surface* target, SDL_Rect rect, std::string_view what);
// A panel laid over what is drawn: the entries it hides are dropped.
void overlaid(const SDL_Surface* target, SDL_Rect rect);
// `from` was copied onto `to` with its top-left corner at (x, y): its entries
// move there.
void moved(const SDL_Surface* from, const SDL_Surface* to, int x, int y);

}  // namespace textlog
