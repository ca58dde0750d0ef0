// The documents folder as the XDG user-dirs file names it: read by the
// POSIX file services, and by the tests on every platform.
#include "platform/platform.hpp"

#include <string>
#include <string_view>

namespace platform {

namespace fs = std::filesystem;

std::optional<fs::path> parse_user_dirs_documents(std::istream& user_dirs, const fs::path& home) {
  constexpr std::string_view KEY = "XDG_DOCUMENTS_DIR";
  constexpr std::string_view HOME = "$HOME";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  std::optional<fs::path> found;
  std::string line;
  while (std::getline(user_dirs, line)) {
    std::string_view rest = line;
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with(KEY)) continue;  // comments, other keys, empty lines
    rest.remove_prefix(KEY.size());
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with('=')) continue;
    rest.remove_prefix(1);
    while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
    std::string value;
    if (rest.starts_with('"')) {
      bool closed = false;
      for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
          value += rest[++i];
        } else if (rest[i] == '"') {
          closed = true;
          break;
        } else {
          value += rest[i];
        }
      }
      if (!closed) continue;
    } else {
      while (!rest.empty() && blank(rest.back())) rest.remove_suffix(1);
      value = rest;
    }
    const std::string_view v = value;
    if (v == HOME || v.starts_with("$HOME/")) {
      if (home.empty()) continue;
      std::string_view below = v.substr(HOME.size());
      while (below.starts_with('/')) below.remove_prefix(1);
      found = below.empty() ? home : home / fs::path(std::string(below));
    } else if (v.starts_with('/')) {
      found = fs::path(value);
    }
  }
  return found;
}

}  // namespace platform
