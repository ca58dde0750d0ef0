// Family names as the font look-ups of every platform compare them, and the
// free faces that stand in for the families the screens ask for.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace platform::font_names {

// Lower case without spaces, hyphens and underscores: "Courier New" and
// "couriernew" are one family.
inline std::string normalise(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// Free faces with the same metrics (and Cyrillic) for the families we ask
// for, given the normalised family; "" for any other family.
inline std::string_view fallback_family(std::string_view normalised) {
  if (normalised == "corbel") return "Carlito";
  if (normalised == "couriernew") return "Liberation Mono";
  return {};
}

// The default face when neither a family nor its stand-in is found.
inline constexpr std::string_view DEFAULT_FAMILY = "DejaVu Sans";

}  // namespace platform::font_names
