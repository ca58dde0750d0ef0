// Hand-made SDL events and pixel reads for the widget tests: the widgets act
// on the events they are given, so a test builds each event as SDL would.
#pragma once

#include <SDL2/SDL.h>

#include <cstring>

namespace sdl_test {

inline SDL_Event press(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.state = SDL_PRESSED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

inline SDL_Event release(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e = press(x, y, button);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.state = SDL_RELEASED;
  return e;
}

// A motion with the left button held unless `buttons` says otherwise.
inline SDL_Event motion(int x, int y, Uint32 buttons = SDL_BUTTON_LMASK) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = buttons;
  return e;
}

inline SDL_Event window_event(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

inline SDL_Event key(SDL_Keycode sym) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  return e;
}

// The wheel turned `notches` up (negative: down); `flipped` as SDL reports a
// natural-scrolling wheel.
inline SDL_Event wheel(int notches, bool flipped = false) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// Typed text as SDL delivers it, whole UTF-8 characters.
inline SDL_Event typed(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

// The colour of one pixel of any surface format.
inline SDL_Color read_pixel(const SDL_Surface* s, int x, int y) {
  const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  Uint32 v = 0;
  std::memcpy(&v, p, s->format->BytesPerPixel);
  SDL_Color c{};
  SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace sdl_test
