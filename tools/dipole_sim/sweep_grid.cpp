#include "sweep_grid.hpp"

#include "physics/run_record.hpp"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace sweep {

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(sep, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

long long whole_number(const std::string& what, const std::string& text, long long lo) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
    throw std::invalid_argument(what + ": '" + text + "' is not a whole number");
  if (v < lo) throw std::invalid_argument(what + ": " + text + " is too small (at least " + std::to_string(lo) + ")");
  return v;
}

}  // namespace

std::string number(double v) {
  std::ostringstream s;
  physics::put_number(s, v);
  return s.str();
}

Axis parse_axis(const std::string& option, const std::string& text) {
  const std::size_t eq = text.find('=');
  const std::string forms = " (NAME=V1,V2,... or NAME=A:B:N or NAME=A:B:N:log)";
  if (eq == std::string::npos) throw std::invalid_argument(option + ": '" + text + "' gives no values" + forms);
  const std::string name = text.substr(0, eq), form = text.substr(eq + 1);
  const std::optional<Parameter> p = find_parameter(name);
  if (!p) throw std::invalid_argument(option + ": '" + name + "' is no parameter; there are " + parameter_names());
  const std::string what = option + " " + name;
  Axis axis{*p, {}};
  const auto value = [&](const std::string& t) { return parse_value(*p, what, t); };
  if (form.find(':') == std::string::npos) {
    for (const std::string& v : split(form, ',')) axis.values.push_back(value(v));
  } else {
    const std::vector<std::string> parts = split(form, ':');
    const bool log = parts.size() == 4 && parts[3] == "log";
    if (parts.size() != 3 && !log)
      throw std::invalid_argument(option + ": '" + text + "' is no range (A:B:N, or A:B:N:log)");
    const double a = value(parts[0]), b = value(parts[1]);
    const long long n = whole_number(what + " (points of the range)", parts[2], 1);
    if (n > 100000) throw std::invalid_argument(what + ": " + parts[2] + " points are too many (at most 100000)");
    if (n == 1 && a != b) throw std::invalid_argument(what + ": a range from " + parts[0] + " to " + parts[1] +
                                                      " needs at least 2 points");
    if (log && !(a > 0 && b > 0))
      throw std::invalid_argument(what + ": a logarithmic range needs values above 0");
    for (long long i = 0; i < n; ++i) {
      double v = a;
      if (i == n - 1) {
        v = b;
      } else if (i > 0) {
        const double t = static_cast<double>(i) / static_cast<double>(n - 1);
        v = log ? std::exp(std::log(a) + (std::log(b) - std::log(a)) * t) : a + (b - a) * t;
      }
      if (physics::info(*p).accepts == physics::Accepts::WHOLE && v != std::floor(v))
        throw std::invalid_argument(what + ": takes whole numbers, and '" + form + "' gives " + number(v));
      axis.values.push_back(v);
    }
  }
  return axis;
}

std::size_t Definition::points() const {
  std::size_t n = 1;
  for (const Axis& a : axes) n *= a.values.size();
  return n;
}

Values Definition::point_values(std::size_t point) const {
  Values v = base;
  for (std::size_t k = axes.size(); k-- > 0;) {
    const std::size_t len = axes[k].values.size();
    v[axes[k].parameter] = axes[k].values[point % len];
    point /= len;
  }
  return v;
}

RunSpec Definition::run(std::size_t i) const {
  return {point_values(point_of(i)), first_seed + i % seeds, steps, skip};
}

std::vector<Parameter> Definition::swept() const {
  std::vector<Parameter> out;
  for (const Axis& a : axes) out.push_back(a.parameter);
  return out;
}

std::string manifest(const Definition& d) {
  std::ostringstream out;
  out << "dipole-sim sweep 1\n";
  for (std::size_t p = 0; p < PARAMETER_COUNT; ++p) out << option_name(Parameter(p)) << ' ' << number(d.base[p]) << '\n';
  for (const Axis& a : d.axes) {
    out << "grid " << option_name(a.parameter);
    for (std::size_t i = 0; i < a.values.size(); ++i) out << (i == 0 ? ' ' : ',') << number(a.values[i]);
    out << '\n';
  }
  out << "seeds " << d.first_seed << ' ' << d.seeds << '\n';
  out << "steps " << d.steps << '\n';
  out << "skip " << d.skip << '\n';
  return out.str();
}

Definition parse_manifest(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  const auto bad = [](const std::string& why) { return std::invalid_argument("its manifest " + why); };
  if (!std::getline(in, line) || line != "dipole-sim sweep 1") throw bad("does not begin with 'dipole-sim sweep 1'");
  Definition d;
  std::array<bool, PARAMETER_COUNT> seen{};
  bool seeds = false, steps = false, skip = false;
  while (std::getline(in, line)) {
    const std::size_t sp = line.find(' ');
    const std::string key = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    try {
      if (const auto p = find_parameter(key)) {
        d.base[*p] = parse_value(*p, key, rest);
        seen[*p] = true;
      } else if (key == "grid") {
        const std::size_t space = rest.find(' ');
        if (space == std::string::npos) throw bad("has a grid without values: '" + line + "'");
        std::string axis = rest;
        axis[space] = '=';
        d.axes.push_back(parse_axis("grid", axis));
      } else if (key == "seeds") {
        const std::size_t s2 = rest.find(' ');
        d.first_seed = static_cast<std::uint64_t>(whole_number("seeds", rest.substr(0, s2), 0));
        d.seeds = static_cast<std::uint64_t>(whole_number("seeds", rest.substr(s2 + 1), 1));
        seeds = true;
      } else if (key == "steps") {
        d.steps = whole_number("steps", rest, 0);
        steps = true;
      } else if (key == "skip") {
        d.skip = whole_number("skip", rest, 0);
        skip = true;
      } else {
        throw bad("has a line it should not: '" + line + "'");
      }
    } catch (const std::out_of_range&) {
      throw bad("has a line it should not: '" + line + "'");
    }
  }
  for (std::size_t p = 0; p < PARAMETER_COUNT; ++p)
    if (!seen[p]) throw bad("gives no " + std::string(option_name(Parameter(p))));
  if (!seeds || !steps || !skip) throw bad("is incomplete");
  return d;
}

}  // namespace sweep
