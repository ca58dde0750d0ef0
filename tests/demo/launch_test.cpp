// The options that open the program on a lecture's set-up: good values,
// each kind of bad one, and what they do to the demonstration screen.
#include "demo/launch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using demo::parse_launch;

}  // namespace

TEST(Launch, GoodOptionsInBothSpellings) {
  const demo::LaunchOptions none = parse_launch({});
  EXPECT_FALSE(none.scenario || none.seed || none.russian || none.help);
  const demo::LaunchOptions all =
      parse_launch({"--scenario", "binding", "--seed=18446744073709551615", "--lang", "en"});
  EXPECT_EQ(all.scenario, "binding");
  EXPECT_EQ(all.seed, 18446744073709551615ull);
  EXPECT_EQ(all.russian, false);
  EXPECT_EQ(parse_launch({"--lang=ru"}).russian, true);
  EXPECT_EQ(parse_launch({"--lang", "EN"}).russian, false) << "any case";
  EXPECT_EQ(parse_launch({"--lang=Ru"}).russian, true);
  EXPECT_EQ(parse_launch({"--seed", "0"}).seed, 0u);
  EXPECT_TRUE(parse_launch({"-h"}).help);
  // Projector mode: a switch, or with a link's value.
  EXPECT_FALSE(none.projector);
  EXPECT_TRUE(parse_launch({"--projector"}).projector);
  EXPECT_TRUE(parse_launch({"--projector", "1"}).projector);
  EXPECT_FALSE(parse_launch({"--projector=0"}).projector);
  const demo::LaunchOptions then_seed = parse_launch({"--projector", "--seed", "3"});
  EXPECT_TRUE(then_seed.projector);
  EXPECT_EQ(then_seed.seed, 3u);
}

TEST(Launch, EachBadOptionIsNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"--scenario", "lecture"},
       "--scenario: 'lecture' is an unknown scenario; the known ones are equipartition, binding, breaking-apart, "
       "no-gas"},
      {{"--seed", "-1"}, "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
      {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not a whole number"},
      {{"--seed=7x"}, "--seed: '7x' is not a whole number"},
      {{"--seed="}, "--seed: '' is not a whole number"},
      {{"--lang", "de"}, "--lang: 'de' is neither en nor ru"},
      {{"--projector=yes"}, "--projector: 'yes' is neither 1 nor 0"},
      {{"--lang"}, "--lang: a value is missing"},
      {{"--fullscreen"}, "'--fullscreen' is no option (see --help)"},
      {{"scenario"}, "unexpected argument 'scenario' (see --help)"},
      {{"--speed", "5"}, "'--speed' is no option (see --help)"},
      {{"--help=maybe"}, "--help: 'maybe' is neither true nor false"},
      // An option of any length is one more bad one, quoted by its ends.
      {{"--" + std::string(30000, 'x')},
       "'--xxxxxxxxxxxxxxxxxxxxxx…xxxxxxxxxxxxxxxxxxxxxxxx' (30002 characters) is no option"},
      {{"--seed", std::string(30000, '7')},
       "--seed: '777777777777777777777777…777777777777777777777777' (30000 characters) is not"},
  };
  for (const Case& c : cases) {
    try {
      parse_launch(c.args);
      ADD_FAILURE() << c.args.front() << " was taken";
    } catch (const demo::BadLaunchOption& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}
