// The face choice shared by the platforms that look fonts up file by file
// (Windows, the browser): family, stand-in, last resorts, bold or regular.
#include "platform/font_names.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using platform::FontFile;
using platform::font_names::FacePicker;

// A machine with these faces: (normalised family, bold) -> file.
using Faces = std::map<std::pair<std::string, bool>, std::string>;

auto finder(const Faces& faces) {
  return [&faces](const std::string& family, bool bold) -> std::optional<std::string> {
    const auto it = faces.find({family, bold});
    if (it == faces.end()) return std::nullopt;
    return it->second;
  };
}

struct Case {
  const char* what;
  Faces faces;
  const char* family;
  bool bold;
  FontFile expected;
};

TEST(FacePicker, ChoosesFamilyStandInLastResortAndWeight) {
  const Case cases[] = {
      {"the family itself, any spelling",
       {{{"couriernew", false}, "cour.ttf"}},
       "Courier New",
       false,
       {"cour.ttf", false}},
      {"its bold face when asked",
       {{{"corbel", false}, "c.ttf"}, {{"corbel", true}, "cb.ttf"}},
       "corbel",
       true,
       {"cb.ttf", true}},
      {"its regular face when it has no bold", {{{"corbel", false}, "c.ttf"}}, "corbel", true, {"c.ttf", false}},
      {"the regular face unless bold is asked",
       {{{"corbel", false}, "c.ttf"}, {{"corbel", true}, "cb.ttf"}},
       "corbel",
       false,
       {"c.ttf", false}},
      {"the stand-in when the family is missing",
       {{{"carlito", true}, "Carlito-Bold.ttf"}},
       "Corbel",
       true,
       {"Carlito-Bold.ttf", true}},
      {"the family before its stand-in",
       {{{"corbel", false}, "c.ttf"}, {{"carlito", false}, "k.ttf"}},
       "corbel",
       false,
       {"c.ttf", false}},
      {"the first last resort found, in order",
       {{{"dejavusans", false}, "d.ttf"}, {{"arial", false}, "a.ttf"}},
       "Unknown Face",
       false,
       {"d.ttf", false}},
      {"a later last resort when the first is missing",
       {{{"arial", true}, "ab.ttf"}},
       "couriernew",
       true,
       {"ab.ttf", true}},
      {"nothing at all: an empty file", {}, "corbel", true, {"", false}},
  };
  for (const Case& c : cases) {
    const FacePicker picker(finder(c.faces), {"DejaVu Sans", "Arial"});
    const FontFile got = picker.pick(c.family, c.bold);
    EXPECT_EQ(got.path, c.expected.path) << c.what;
    EXPECT_EQ(got.bold_face, c.expected.bold_face) << c.what;
  }
}

TEST(FacePicker, DefaultFaceIsTheFirstLastResortsRegularFace) {
  const Faces faces{{{"arial", false}, "a.ttf"}, {{"dejavusans", true}, "db.ttf"}};
  EXPECT_EQ(FacePicker(finder(faces), {"DejaVu Sans", "Arial"}).default_face(), "a.ttf");
  EXPECT_EQ(FacePicker(finder(Faces{}), {"DejaVu Sans"}).default_face(), "");
}

}  // namespace
