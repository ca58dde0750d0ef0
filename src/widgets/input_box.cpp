#include "input_box.hpp"

#include "draw_helpers.hpp"
#include "fonts.hpp"

#include <algorithm>

namespace widgets {

void pop_utf8_char(std::string& text) {
  // Continuation bytes look like 10xxxxxx; drop them and the lead byte
  // before them, so a Cyrillic letter (2 bytes) or an emoji (4) goes whole.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

InputBox::InputBox(int x, int y, int w, int h, double scale, std::string initial_text)
    : rect(scaled_rect(x, y, w, h, scale)),
      color(COLOR_INACTIVE),
      text(std::move(initial_text)),
      font(fonts::system_font("couriernew", geo::to_pixels(35 * scale), /*bold=*/true)) {
  render_text();
}

void InputBox::render_text() { txt_surface = fonts::render(font, text, draw::to_sdl(color), /*antialias=*/true); }

std::optional<std::string> InputBox::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Any button, judged by where the event happened.
      active = draw::rect_collides_pos(rect, {event.button.x, event.button.y}) ? !active : false;
      color = active ? COLOR_ACTIVE : COLOR_INACTIVE;
      return std::nullopt;

    case SDL_KEYDOWN: {
      if (!active) return std::nullopt;
      std::optional<std::string> entered;
      if (event.key.keysym.sym == SDLK_RETURN) {
        entered = std::move(text);
        text.clear();
      } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
        pop_utf8_char(text);
      }
      // Other keys type nothing themselves: SDL delivers their characters
      // as SDL_TEXTINPUT, below.
      render_text();
      return entered;
    }

    case SDL_TEXTINPUT:
      if (!active) return std::nullopt;
      text += event.text.text;
      render_text();
      return std::nullopt;

    default:
      return std::nullopt;
  }
}

void InputBox::update() { rect.width = std::max(MIN_WIDTH, txt_surface->w + MARGIN); }

void InputBox::draw(SDL_Surface* screen) const {
  if (txt_surface->w > 0) {
    SDL_Rect dst{rect.left + MARGIN, rect.top + TEXT_TOP, txt_surface->w, txt_surface->h};
    if (SDL_BlitSurface(txt_surface.get(), nullptr, screen, &dst) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  }
  // The outline lies inside rect: four bands OUTLINE pixels thick.
  const int l = rect.left, t = rect.top, w = rect.width, h = rect.height;
  const int bx = std::clamp(w, 0, OUTLINE), by = std::clamp(h, 0, OUTLINE);  // a box thinner than
                                                                             // the outline is filled
  const SDL_Rect bands[4] = {{l, t, w, by}, {l, t + h - by, w, by}, {l, t, bx, h}, {l + w - bx, t, bx, h}};
  const SDL_Color c = draw::to_sdl(color);
  if (SDL_FillRects(screen, bands, 4, SDL_MapRGB(screen->format, c.r, c.g, c.b)) != 0)
    gfx::throw_sdl_error("SDL_FillRects");
}

}  // namespace widgets
