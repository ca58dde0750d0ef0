// The hand-read command line: the forms of an option, flags and their
// values, and each kind of bad argument, a long one among them.
#include "cli/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<cli::Option> OPTIONS{
    {"count", 0, "N", "number of things"},
    {"mass", 'm', "X", "mass of a thing"},
    {"csv", 0, "", "CSV"},
    {"help", 'h', "", "explain"},
};

cli::CommandLine read(const std::vector<std::string>& args) { return cli::CommandLine(OPTIONS, args); }

TEST(CommandLine, EveryFormOfAnOptionAndTheLastOneCounts) {
  const cli::CommandLine none = read({});
  EXPECT_FALSE(none.given("count") || none.flag("csv") || none.flag("help"));
  EXPECT_EQ(none.spelt("mass"), "--mass");

  const cli::CommandLine line = read({"--count", "5", "--count=7", "-m", "-2", "--csv"});
  EXPECT_EQ(line.value("count"), "7");
  EXPECT_EQ(line.value("mass"), "-2");  // a value may start with a dash
  EXPECT_EQ(line.spelt("mass"), "-m");
  EXPECT_TRUE(line.flag("csv"));
  EXPECT_EQ(read({"-m3", "--mass=4"}).value("mass"), "4");
  EXPECT_EQ(read({"--mass=4", "-m3"}).spelt("mass"), "-m");
  EXPECT_EQ(read({"--count="}).value("count"), "");
  EXPECT_TRUE(read({"-h"}).flag("help"));
}

TEST(CommandLine, AFlagGivenAValueReadsItOrRefusesIt) {
  for (const char* yes : {"true", "YES", "on", "1"})
    EXPECT_TRUE(read({std::string("--csv=") + yes}).flag("csv")) << yes;
  for (const char* no : {"false", "No", "OFF", "0"}) {
    const cli::CommandLine line = read({std::string("--csv=") + no});
    EXPECT_TRUE(line.given("csv")) << no;
    EXPECT_FALSE(line.flag("csv")) << no;
  }
  EXPECT_FALSE(read({"--csv", "--csv=no"}).flag("csv")) << "the last one counts";
}

TEST(CommandLine, EachBadArgumentIsOneMessageNamingIt) {
  const std::string longest(30000, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--speed", "5"}, "'--speed' is no option"},
      {{"--m", "1"}, "'--m' is no option; a one-letter option takes one dash: -m"},
      {{"-q"}, "'-q' is no option"},
      {{"-hx"}, "'-hx' is no option"},
      {{"--count"}, "--count: a value is missing"},
      {{"-m"}, "-m: a value is missing"},
      {{"5"}, "unexpected argument '5'"},
      {{"--"}, "unexpected argument '--'"},
      {{"--csv=maybe"}, "--csv: 'maybe' is neither true nor false"},
      // Beyond 60 characters an argument is quoted by its ends and length.
      {{"--" + longest}, "'--xxxxxxxxxxxxxxxxxxxxxx…xxxxxxxxxxxxxxxxxxxxxxxx' (30002 characters) is no option"},
      {{"-" + longest}, "'-x' is no option"},
      {{longest}, "unexpected argument 'xxxxxxxxxxxxxxxxxxxxxxxx…xxxxxxxxxxxxxxxxxxxxxxxx' (30000 characters)"},
  };
  for (const Case& c : cases) {
    try {
      read(c.args);
      ADD_FAILURE() << c.message << ": taken";
    } catch (const cli::BadCommandLine& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(CommandLine, HelpListsTheOptionsInTheirOrder) {
  const std::string help = read({}).help();
  EXPECT_LT(help.find("--count N"), help.find("-m, --mass X"));
  EXPECT_LT(help.find("-m, --mass X"), help.find("--csv "));
  EXPECT_NE(help.find("-h, --help"), std::string::npos);
}

}  // namespace
