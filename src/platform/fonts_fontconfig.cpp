// Font files through fontconfig (Linux and the other fontconfig systems).
#include "font_names.hpp"
#include "platform.hpp"

#include <fontconfig/fontconfig.h>

#include <optional>

namespace platform {
namespace {

using font_names::normalise;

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

// fontconfig's match for a family when it is that family itself (fontconfig
// answers every request with some face); nullopt otherwise.
std::optional<Match> installed(std::string_view family, bool bold) {
  Match m = fc_match(family, bold);
  if (m.file.empty() || normalise(m.family) != normalise(family)) return std::nullopt;
  return m;
}

}  // namespace

FontFile font_file(std::string_view family, bool bold) {
  const std::string key = normalise(family);
  for (std::string_view candidate : {family, font_names::fallback_family(key)}) {
    if (candidate.empty()) continue;
    if (const std::optional<Match> m = installed(candidate, bold)) return {m->file, m->bold};
  }
  Match m = fc_match("sans-serif", bold);
  return {m.file, m.bold};
}

std::string default_font_file() {
  if (const std::optional<Match> m = installed(font_names::DEFAULT_FAMILY, false)) return m->file;
  return fc_match("sans-serif", false).file;
}

}  // namespace platform
