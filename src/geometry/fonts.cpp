#include "geometry/fonts.hpp"
#include "geometry/text_log.hpp"

#include "platform/platform.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace fonts {
namespace {

// The platform's answer for a family, asked once per family and weight.
platform::FontFile resolve(std::string_view family, bool bold) {
  static std::map<std::pair<std::string, bool>, platform::FontFile> memo;
  const std::pair<std::string, bool> key{std::string(family), bold};
  auto it = memo.find(key);
  if (it != memo.end()) return it->second;
  return memo[key] = platform::font_file(family, bold);
}

struct FontCloser {
  void operator()(TTF_Font* f) const noexcept { TTF_CloseFont(f); }
};

using Key = std::tuple<std::string, int, bool>;
std::map<Key, std::unique_ptr<TTF_Font, FontCloser>>& font_cache() {
  static std::map<Key, std::unique_ptr<TTF_Font, FontCloser>> cache;
  return cache;
}

TTF_Font* open_cached(const std::string& path, int pixel_size, bool synthetic_bold) {
  ensure_ttf();
  pixel_size = std::max(1, pixel_size);
  Key key{path, pixel_size, synthetic_bold};
  auto& cache = font_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.get();
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
  if (f == nullptr) gfx::throw_sdl_error("cannot open font " + path);
  if (synthetic_bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  cache.emplace(key, std::unique_ptr<TTF_Font, FontCloser>(f));
  return f;
}

}  // namespace

std::string resolve_family(std::string_view family, bool bold) { return resolve(family, bold).path; }

std::string default_font_path() {
  static const std::string path = platform::default_font_file();
  return path;
}

TTF_Font* system_font(std::string_view family, int pixel_size, bool bold) {
  const platform::FontFile f = resolve(family, bold);
  // The font service found nothing at all, not even a fallback.
  if (f.path.empty()) {
    throw gfx::SdlError("no font found for \"" + std::string(family) + "\"" + (bold ? " (bold)" : "") +
                        ", nor any fallback: is a font installed?");
  }
  return open_cached(f.path, pixel_size, bold && !f.bold_face);
}

TTF_Font* file_font(const std::string& path, int pixel_size) { return open_cached(path, pixel_size, false); }

void close_all() { font_cache().clear(); }

void ensure_ttf() {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) gfx::throw_sdl_error("TTF_Init");
}

gfx::SurfacePtr render(TTF_Font* font, std::string_view text, SDL_Color color, bool antialias) {
  if (text.empty()) return gfx::make_rgba_surface(0, TTF_FontHeight(font));
  const std::string s(text);
  SDL_Surface* out =
      antialias ? TTF_RenderUTF8_Blended(font, s.c_str(), color) : TTF_RenderUTF8_Solid(font, s.c_str(), color);
  gfx::SurfacePtr image = gfx::adopt(out, "TTF_RenderUTF8");
  textlog::rendered(image.get(), text);
  return image;
}

gfx::SurfacePtr render_shaded(TTF_Font* font, std::string_view text, SDL_Color fg, SDL_Color bg) {
  if (text.empty()) {
    auto s = gfx::make_rgba_surface(0, TTF_FontHeight(font));
    return s;
  }
  const std::string s(text);
  gfx::SurfacePtr image = gfx::adopt(TTF_RenderUTF8_Shaded(font, s.c_str(), fg, bg), "TTF_RenderUTF8_Shaded");
  textlog::rendered(image.get(), text);
  return image;
}

TextExtent measure(TTF_Font* font, std::string_view text) {
  int w = 0;
  int h = 0;
  const std::string s(text);
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) gfx::throw_sdl_error("TTF_SizeUTF8");
  return {w, h};
}

}  // namespace fonts
