// A command line of long options ("--name VALUE", "--name=VALUE"), some with
// a one-letter form ("-m VALUE", "-m5"), and flags that take no value or,
// after "=", one of true/false, yes/no, on/off, 1/0 (in any case). It is
// read by hand, without regular expressions, so an argument of any length
// is one more argument; a message quotes a long one shortened.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Option {
  std::string name;   // the long form, without "--"
  char letter = 0;    // the one-letter form, or 0
  std::string value;  // what --help calls its value ("N", "X", "FILE"); empty: a flag
  std::string help;
};

// A command line that cannot be read: the message names the argument or
// the option.
struct BadCommandLine : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CommandLine {
 public:
  // Reads `args` (the program's name left out) against `options`. Throws
  // BadCommandLine for an unknown option, a missing value, a flag's value
  // that is no truth value, and any argument that is no option (these
  // programs take none).
  CommandLine(std::vector<Option> options, std::span<const std::string> args);

  bool given(std::string_view name) const;
  // The text given last for an option with a value; "" when not given.
  const std::string& value(std::string_view name) const;
  // Every text given for an option with a value, in the order given.
  std::vector<std::string> values(std::string_view name) const;
  // A flag: given without a value or with a true one, last.
  bool flag(std::string_view name) const;
  // The option as written last ("-m" or "--mass"); "--name" when not given.
  std::string spelt(std::string_view name) const;

  // The options' lines of --help, in their order, with their help wrapped.
  std::string help() const;

 private:
  struct Given {
    std::string value;
    std::string spelt;
  };
  const Option& find(std::string_view name) const;
  std::vector<Option> options_;
  std::vector<std::vector<Given>> given_;  // per option, in the order given
};

// 'text' for a message; beyond 60 characters its start and end, with how
// long it is.
std::string quoted(std::string_view text);

// A flag's value: true for true/yes/on/1, false for false/no/off/0, any
// case; BadCommandLine naming `option` otherwise.
bool truth_value(std::string_view option, std::string_view text);

// `text` in lower case (ASCII letters only).
std::string lower(std::string_view text);

}  // namespace cli
