// Family names as the font look-ups of every platform compare them, and the
// free faces that stand in for the families the screens ask for.
#pragma once

#include "platform/platform.hpp"

#include <array>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The files of a family's regular and bold faces.
struct FaceFiles {
  std::string_view family;                // normalised
  std::array<std::string_view, 2> files;  // regular, bold
};

// The free faces the program ships where the system may lack them (the
// Windows zip's fonts folder, the browser build's packed files), under the
// names their Debian packages give them.
inline constexpr FaceFiles SHIPPED_FACES[] = {
    {"carlito", {"Carlito-Regular.ttf", "Carlito-Bold.ttf"}},
    {"liberationmono", {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf"}},
    {"dejavusans", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}},
};

// The choice of face for the platforms that look faces up file by file.
// `find_face(normalised_family, bold)` gives the file of one face, or
// nullopt; `last_resorts` are the families tried when neither the family
// asked for nor its stand-in has a face, in order.
template <class FindFace>
class FacePicker {
 public:
  FacePicker(FindFace find_face, std::initializer_list<std::string_view> last_resorts)
      : find_face_(std::move(find_face)), last_resorts_(last_resorts) {}

  // The family, else its stand-in, else a last resort; bold when asked and
  // the family has a bold face, else its regular one. Empty: none found.
  FontFile pick(std::string_view family, bool bold) const {
    const std::string key = normalise(family);
    for (std::string_view candidate : {std::string_view(key), fallback_family(key)}) {
      if (candidate.empty()) continue;
      if (auto f = find_family(normalise(candidate), bold)) return *f;
    }
    return last_resort(bold).value_or(FontFile{});
  }

  // The regular face of the first last resort found; "" when none is.
  std::string default_face() const {
    const std::optional<FontFile> f = last_resort(false);
    return f ? f->path : std::string{};
  }

 private:
  std::optional<FontFile> find_family(const std::string& family, bool bold) const {
    if (bold) {
      if (std::optional<std::string> f = find_face_(family, true)) return FontFile{*f, true};
    }
    if (std::optional<std::string> f = find_face_(family, false)) return FontFile{*f, false};
    return std::nullopt;
  }
  std::optional<FontFile> last_resort(bool bold) const {
    for (std::string_view family : last_resorts_) {
      if (auto f = find_family(normalise(family), bold)) return f;
    }
    return std::nullopt;
  }

  FindFace find_face_;
  std::vector<std::string_view> last_resorts_;
};

}  // namespace platform::font_names
