#include "emblems.hpp"

#include <cmath>

namespace assets {
namespace {

constexpr int LOGO = 300;  // drawn large, shown at 140-150 design units
constexpr int PHOTO = 400;

std::vector<geo::Vec2> star(double cx, double cy, double outer, double inner) {
  std::vector<geo::Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? outer : inner;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

}  // namespace

Canvas university_logo() {
  const Color navy{24, 44, 92}, gold{212, 170, 50};
  Canvas c(LOGO, LOGO, Color::WHITE);
  const double m = LOGO / 2.0;
  c.disk(m, m, 142, gold);
  c.disk(m, m, 132, navy);
  c.disk(m, m, 112, Color::WHITE);
  c.ring(m, m, 104, gold, 3);
  // An open book: two pages meeting at the spine.
  c.polygon({{m - 70, 150}, {m - 4, 166}, {m - 4, 226}, {m - 70, 210}}, navy);
  c.polygon({{m + 70, 150}, {m + 4, 166}, {m + 4, 226}, {m + 70, 210}}, navy);
  for (int i = 0; i < 3; ++i) {
    c.line(m - 60, 166 + i * 14, m - 14, 177 + i * 14, Color::WHITE, 2);
    c.line(m + 60, 166 + i * 14, m + 14, 177 + i * 14, Color::WHITE, 2);
  }
  c.polygon(star(m, 108, 34, 14), gold);
  return c;
}

Canvas faculty_logo() {
  const Color teal{0, 112, 120}, light{214, 236, 238};
  Canvas c(LOGO, LOGO, Color::WHITE);
  const double m = LOGO / 2.0;
  c.disk(m, m, 142, teal);
  c.disk(m, m, 128, light);
  for (int i = 0; i < 3; ++i) c.ellipse(m, m, 104, 38, i * M_PI / 3, teal, 5);
  c.disk(m, m, 20, {200, 40, 47});
  // One electron on each orbit, at parameter t of the orbit turned by A.
  for (int i = 0; i < 3; ++i) {
    const double a = i * M_PI / 3, t = 0.9 + i * 2.1;
    const double x = 104 * std::cos(t), y = 38 * std::sin(t);
    c.disk(m + x * std::cos(a) - y * std::sin(a), m + x * std::sin(a) + y * std::cos(a), 10, teal);
  }
  return c;
}

Canvas portrait(bool warm) {
  const Color top = warm ? Color{236, 226, 210} : Color{214, 224, 236};
  const Color bottom = warm ? Color{206, 190, 168} : Color{176, 192, 212};
  const Color figure = warm ? Color{120, 108, 96} : Color{96, 108, 124};
  Canvas c(PHOTO, PHOTO, top);
  for (int y = 0; y < PHOTO; ++y) {
    const double t = static_cast<double>(y) / (PHOTO - 1);
    c.rect(0, y, PHOTO, 1,
           {static_cast<int>(top.red + (bottom.red - top.red) * t),
            static_cast<int>(top.green + (bottom.green - top.green) * t),
            static_cast<int>(top.blue + (bottom.blue - top.blue) * t)});
  }
  const double m = PHOTO / 2.0;
  // Shoulders: the upper half of a wide ellipse, cut by the frame.
  std::vector<geo::Vec2> shoulders;
  for (int i = 0; i <= 64; ++i) {
    const double a = M_PI + M_PI * i / 64;
    shoulders.push_back({m + 150 * std::cos(a), 410 + 120 * std::sin(a)});
  }
  c.polygon(shoulders, figure);
  c.rect(static_cast<int>(m - 34), 250, 68, 50, figure);  // neck
  c.disk(m, 180, 78, figure);                             // head
  return c;
}

}  // namespace assets
