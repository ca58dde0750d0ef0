#include "fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>

namespace fonts {
namespace {

std::string normalise(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// Free faces with the same metrics (and Cyrillic) for the families we ask for.
std::string_view fallback_family(std::string_view normalised) {
  if (normalised == "corbel") return "Carlito";
  if (normalised == "couriernew") return "Liberation Mono";
  return {};
}

struct Match {
  std::string file;
  std::string family;
  bool bold = false;
};

FcConfig* config() {
  static FcConfig* cfg = FcInitLoadConfigAndFonts();
  return cfg;
}

Match fc_match(std::string_view family, bool bold) {
  Match m;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(std::string(family).c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config(), pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config(), pat, &result);
  if (found != nullptr) {
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) m.file = reinterpret_cast<char*>(file);
    if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch) m.family = reinterpret_cast<char*>(fam);
    if (FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch) m.bold = weight >= FC_WEIGHT_DEMIBOLD;
    FcPatternDestroy(found);
  }
  FcPatternDestroy(pat);
  return m;
}

struct Resolved {
  std::string file;
  bool bold_face;  // the file itself is a bold face
};

Resolved resolve(std::string_view family, bool bold) {
  static std::map<std::pair<std::string, bool>, Resolved> memo;
  const std::string key = normalise(family);
  auto it = memo.find({key, bold});
  if (it != memo.end()) return it->second;

  Resolved out{};
  for (std::string_view candidate : {family, fallback_family(key)}) {
    if (candidate.empty()) continue;
    Match m = fc_match(candidate, bold);
    if (!m.file.empty() && normalise(m.family) == normalise(candidate)) {
      out = {m.file, m.bold};
      break;
    }
  }
  if (out.file.empty()) {
    Match m = fc_match("sans-serif", bold);
    out = {m.file, m.bold};
  }
  memo[{key, bold}] = out;
  return out;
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

std::string resolve_family(std::string_view family, bool bold) { return resolve(family, bold).file; }

std::string default_font_path() {
  static const std::string path = [] {
    Match m = fc_match("DejaVu Sans", false);
    if (!m.file.empty() && normalise(m.family) == "dejavusans") return m.file;
    return fc_match("sans-serif", false).file;
  }();
  return path;
}

TTF_Font* system_font(std::string_view family, int pixel_size, bool bold) {
  Resolved r = resolve(family, bold);
  return open_cached(r.file, pixel_size, bold && !r.bold_face);
}

TTF_Font* file_font(const std::string& path, int pixel_size) { return open_cached(path, pixel_size, false); }

void close_all() { font_cache().clear(); }

void ensure_ttf() {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) gfx::throw_sdl_error("TTF_Init");
}

gfx::SurfacePtr render(TTF_Font* font, std::string_view text, SDL_Color color, bool antialias) {
  if (text.empty()) return gfx::make_rgba_surface(0, TTF_FontHeight(font));
  const std::string s(text);
  SDL_Surface* out = antialias ? TTF_RenderUTF8_Blended(font, s.c_str(), color)
                               : TTF_RenderUTF8_Solid(font, s.c_str(), color);
  return gfx::adopt(out, "TTF_RenderUTF8");
}

gfx::SurfacePtr render_shaded(TTF_Font* font, std::string_view text, SDL_Color fg, SDL_Color bg) {
  if (text.empty()) {
    auto s = gfx::make_rgba_surface(0, TTF_FontHeight(font));
    return s;
  }
  const std::string s(text);
  return gfx::adopt(TTF_RenderUTF8_Shaded(font, s.c_str(), fg, bg), "TTF_RenderUTF8_Shaded");
}

TextExtent measure(TTF_Font* font, std::string_view text) {
  int w = 0;
  int h = 0;
  const std::string s(text);
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) gfx::throw_sdl_error("TTF_SizeUTF8");
  return {w, h};
}

}  // namespace fonts
