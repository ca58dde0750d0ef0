#include "cli/command_line.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace cli {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string quoted(std::string_view text) {
  constexpr std::size_t LONGEST = 60, KEPT = 24;
  // Appended piece by piece: GCC 12 warns (-Wrestrict) of "'" + string.
  std::string out(1, '\'');
  if (text.size() <= LONGEST) {
    out.append(text);
    out.push_back('\'');
    return out;
  }
  out.append(text.substr(0, KEPT));
  out.append("…");
  out.append(text.substr(text.size() - KEPT));
  out.append("' (");
  out.append(std::to_string(text.size()));
  out.append(" characters)");
  return out;
}

bool truth_value(std::string_view option, std::string_view text) {
  const std::string t = lower(text);
  if (t == "true" || t == "yes" || t == "on" || t == "1") return true;
  if (t == "false" || t == "no" || t == "off" || t == "0") return false;
  throw BadCommandLine(std::string(option) + ": " + quoted(text) +
                       " is neither true nor false (true/false, yes/no, on/off, 1/0; or no value: true)");
}

CommandLine::CommandLine(std::vector<Option> options, std::span<const std::string> args)
    : options_(std::move(options)), given_(options_.size()) {
  const auto by_name = [&](std::string_view name) {
    return std::find_if(options_.begin(), options_.end(), [&](const Option& o) { return o.name == name; });
  };
  const auto by_letter = [&](char letter) {
    return std::find_if(options_.begin(), options_.end(), [&](const Option& o) { return o.letter == letter; });
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::vector<Option>::iterator option;
    std::string spelt, value;
    bool has_value = false;  // given in the same argument
    if (arg.starts_with("--") && arg.size() > 2) {
      const std::size_t eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      spelt = "--" + name;
      option = by_name(name);
      if (option == options_.end()) {
        if (name.size() == 1 && by_letter(name[0]) != options_.end()) {
          throw BadCommandLine("'" + spelt + "' is no option; a one-letter option takes one dash: -" + name);
        }
        throw BadCommandLine(quoted(spelt) + " is no option");
      }
      if (eq != std::string::npos) value = arg.substr(eq + 1), has_value = true;
    } else if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
      spelt = std::string{'-', arg[1]};
      option = by_letter(arg[1]);
      if (option == options_.end()) throw BadCommandLine(quoted(spelt) + " is no option");
      if (arg.size() > 2) {
        if (option->value.empty()) throw BadCommandLine(quoted(arg) + " is no option");
        value = arg.substr(2), has_value = true;
      }
    } else {
      throw BadCommandLine("unexpected argument " + quoted(arg));
    }
    if (option->value.empty()) {
      value = has_value ? (truth_value(spelt, value) ? "true" : "false") : "true";
    } else if (!has_value) {
      if (i + 1 >= args.size()) throw BadCommandLine(spelt + ": a value is missing");
      value = args[++i];
    }
    given_[static_cast<std::size_t>(option - options_.begin())].push_back({value, spelt});
  }
}

const Option& CommandLine::find(std::string_view name) const {
  for (const Option& o : options_)
    if (o.name == name) return o;
  throw std::logic_error("no option --" + std::string(name));
}

bool CommandLine::given(std::string_view name) const {
  return !given_[static_cast<std::size_t>(&find(name) - options_.data())].empty();
}

const std::string& CommandLine::value(std::string_view name) const {
  static const std::string none;
  const auto& all = given_[static_cast<std::size_t>(&find(name) - options_.data())];
  return all.empty() ? none : all.back().value;
}

std::vector<std::string> CommandLine::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const Given& g : given_[static_cast<std::size_t>(&find(name) - options_.data())]) out.push_back(g.value);
  return out;
}

bool CommandLine::flag(std::string_view name) const { return value(name) == "true"; }

std::string CommandLine::spelt(std::string_view name) const {
  const auto& all = given_[static_cast<std::size_t>(&find(name) - options_.data())];
  return all.empty() ? "--" + std::string(name) : all.back().spelt;
}

std::string CommandLine::help() const {
  constexpr std::size_t COLUMN = 26, WIDTH = 100;
  std::ostringstream out;
  for (const Option& o : options_) {
    std::string head = "  ";
    head += o.letter != 0 ? std::string{'-', o.letter} + ", " : "    ";
    head += "--" + o.name;
    if (!o.value.empty()) head += " " + o.value;
    out << head;
    std::size_t at = head.size();
    if (at + 1 >= COLUMN) {
      out << '\n';
      at = 0;
    }
    // The help, a word at a time, wrapped under its column.
    std::istringstream words(o.help);
    std::string word;
    bool first = true;
    while (words >> word) {
      if (!first && at + 1 + word.size() > WIDTH) {
        out << '\n';
        at = 0;
      }
      if (at < COLUMN) {
        out << std::string(COLUMN - at, ' ');
        at = COLUMN;
      } else {
        out << ' ';
        ++at;
      }
      out << word;
      at += word.size();
      first = false;
    }
    out << '\n';
  }
  return out.str();
}

}  // namespace cli
