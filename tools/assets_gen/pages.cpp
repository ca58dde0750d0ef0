#include "pages.hpp"

#include <cmath>
#include <string>

namespace assets {
namespace {

// Palette of the pages.
constexpr Color PAPER{252, 251, 247};
constexpr Color NAVY{28, 48, 88};
constexpr Color INK{28, 28, 34};
constexpr Color ENGLISH{36, 74, 128};
constexpr Color PANEL{236, 241, 248};
constexpr Color ACCENT{214, 168, 42};
constexpr Color GRID{205, 210, 220};
constexpr Color MUTED{110, 116, 128};
// The demonstration's own colours: charges blue (+) and red (-), dipole
// bodies gold and green, gas black.
constexpr Color PLUS = Color::BLUE;
constexpr Color MINUS = Color::RED;
constexpr Color DIPOLE1 = Color::GOLD;
constexpr Color DIPOLE2{0, 170, 0};

struct Page {
  int number;
  std::string title;    // "Русский · English"
  std::string russian;  // prose
  std::string english;  // the same in English
  std::vector<std::string> formulas_left;
  std::vector<std::string> formulas_right;
};

// Header band, the two paragraphs on the left, the formula panel below;
// the diagram goes into the box (568, 72, 318, 262).
void layout(Canvas& c, const Page& p) {
  c.rect(0, 0, PAGE_W, 58, NAVY);
  c.disk(34, 29, 19, ACCENT);
  c.text(std::to_string(p.number), PROSE, 24, true, NAVY, 34, 29, geo::PositionOrientation::MIDDLE_MIDDLE);
  c.text(p.title, PROSE, 27, true, Color::WHITE, 66, 29, geo::PositionOrientation::MIDDLE_LEFT);
  c.text("Диполи в двумерном газе · Dipoles in a 2-D gas", PROSE, 15, false, {190, 200, 222}, PAGE_W - 18, 29,
         geo::PositionOrientation::MIDDLE_RIGHT);

  int y = c.paragraph(p.russian, PROSE, 18, false, INK, 28, 72, 522, 22);
  c.paragraph(p.english, PROSE, 18, false, ENGLISH, 28, y + 8, 522, 22);

  c.rounded_rect(18, 350, PAGE_W - 36, 230, 10, PANEL);
  c.rect(18, 360, 5, 210, ACCENT);
  int fy = 364;
  for (const auto& f : p.formulas_left) {
    c.text(f, MATHS, 16, false, INK, 36, fy);
    fy += 26;
  }
  fy = 364;
  for (const auto& f : p.formulas_right) {
    c.text(f, MATHS, 16, false, INK, 470, fy);
    fy += 26;
  }
}

void dipole(Canvas& c, double x, double y, double angle, double half, double radius, Color body) {
  const double dx = half * std::cos(angle), dy = half * std::sin(angle);
  c.line(x - dx, y - dy, x + dx, y + dy, body, 4);
  c.disk(x + dx, y + dy, radius, PLUS);
  c.disk(x - dx, y - dy, radius, MINUS);
}

// The diagram's caption: Russian, then English on the line below.
void caption(Canvas& c, const std::string& russian, const std::string& english) {
  c.text(russian, PROSE, 15, false, MUTED, 727, 306, geo::PositionOrientation::TOP_MIDDLE);
  c.text(english, PROSE, 15, false, ENGLISH, 727, 324, geo::PositionOrientation::TOP_MIDDLE);
}

// ---------------------------------------------------------------------------
// Page 1: the model
// ---------------------------------------------------------------------------
Canvas page_model() {
  Canvas c(PAGE_W, PAGE_H, PAPER, PAGE_ZOOM);
  layout(c, {1,
             "Модель · The model",
             "Двумерный идеальный газ из N твёрдых дисков (масса m, радиус a) заперт в ящике W × H. "
             "В газе движутся два жёстких диполя: заряды +q и −q радиуса d, каждый массы M, "
             "скреплены на неизменном расстоянии 2r. Диполи отталкивают и притягивают друг друга, "
             "а газ толкает их ударами.",
             "A two-dimensional ideal gas of N hard disks (mass m, radius a) is shut in a W × H box. "
             "Two rigid dipoles move through it: charges +q and −q of radius d, each of mass M, "
             "held a fixed distance 2r apart. The dipoles push and pull each other, and the gas "
             "kicks them by collisions.",
             {"Газ / gas:  (xᵢ, yᵢ, vₓᵢ, vᵧᵢ),  i = 1 … N", "Диполь / dipole:  центр R, угол φ, V, ω",
              "Заряды / charges:  R ± r (cos φ, sin φ)", "Масса / mass:  2M", "I = M (4d²/5 + 2r²)",
              "Дипольный момент / moment:  p = 2r q"},
             {"Энергия / energy:", "E = Σ mvᵢ²/2 + Σ (MV² + Iω²/2) + U", "", "Параметры задаются ползунками",
              "the parameters are set with the sliders"}});

  // The box with gas and the two dipoles.
  const int bx = 586, by = 78, bw = 282, bh = 186;
  c.rect(bx, by, bw, bh, Color::WHITE);
  c.frame(bx, by, bw, bh, INK);
  unsigned seed = 7;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 16) & 0x7fff) / 32767.0;
  };
  for (int i = 0; i < 70; ++i) c.disk(bx + 6 + rnd() * (bw - 12), by + 6 + rnd() * (bh - 12), 2, INK);
  dipole(c, bx + 90, by + 80, 0.5, 22, 7, DIPOLE1);
  dipole(c, bx + 190, by + 130, 2.4, 22, 7, DIPOLE2);
  c.arrow(bx, by + bh + 14, bx + bw, by + bh + 14, MUTED, 1.2, 8, 9);
  c.arrow(bx + bw, by + bh + 14, bx, by + bh + 14, MUTED, 1.2, 8, 9);
  c.text("W", PROSE, 17, true, INK, bx + bw / 2.0, by + bh + 18, geo::PositionOrientation::TOP_MIDDLE);
  c.arrow(bx - 12, by, bx - 12, by + bh, MUTED, 1.2, 8, 9);
  c.arrow(bx - 12, by + bh, bx - 12, by, MUTED, 1.2, 8, 9);
  c.text("H", PROSE, 17, true, INK, bx - 16, by + bh / 2.0, geo::PositionOrientation::MIDDLE_RIGHT);
  caption(c, "ящик с газом и два диполя", "the box, the gas and two dipoles");
  return c;
}

// ---------------------------------------------------------------------------
// Page 2: the forces
// ---------------------------------------------------------------------------
Canvas page_forces() {
  Canvas c(PAGE_W, PAGE_H, PAPER, PAGE_ZOOM);
  layout(c, {2,
             "Силы · The forces",
             "Каждый заряд одного диполя действует на оба заряда другого по закону Кулона. Чтобы сила "
             "оставалась конечной при сближении зарядов, расстояние смягчено: вместо |r| стоит |r| + r₀, "
             "где r₀ = r. Внутри диполя силы уравновешены, диполь остаётся жёстким.",
             "Each charge of one dipole acts on both charges of the other by Coulomb's law. To keep the "
             "force finite when charges meet, the distance is softened: |r| becomes |r| + r₀, with "
             "r₀ = r. Inside a dipole the forces cancel and the dipole stays rigid.",
             {"Сила / force:   F₁₂ = k q₁ q₂ r₁₂ / (|r₁₂| + r₀)³", "Сумма / total:   F = Σ Fᵢⱼ  (4 пары / 4 pairs)",
              "Момент / torque:   τ = Σ (rᵢ − R) × Fᵢ", "Движение / motion:   2M dV/dt = F,   I dω/dt = τ",
              "k = 9·10¹⁰,  a × b = aₓbᵧ − aᵧbₓ"},
             {"Энергия пары диполей / dipole–dipole energy:", "U = k [ (p₁·p₂)|R|² − 3 (p₁·R)(p₂·R) ] / (|R| + r)⁵",
              "R — от центра 2 к центру 1 / centre 2 → centre 1", "голова к хвосту / head to tail:  U < 0",
              "бок о бок / side by side:  U > 0"}});

  // The softened 1/(|r| + r0) against the bare 1/|r|.
  const int gx = 600, gy = 80, gw = 270, gh = 190;
  c.rect(gx, gy, gw, gh, Color::WHITE);
  for (int i = 1; i < 4; ++i) c.line(gx + gw * i / 4.0, gy, gx + gw * i / 4.0, gy + gh, GRID);
  for (int i = 1; i < 4; ++i) c.line(gx, gy + gh * i / 4.0, gx + gw, gy + gh * i / 4.0, GRID);
  c.plot([](double r) { return 1.0 / r; }, 0.05, 4, 0, 2.2, gx, gy, gw, gh, MUTED, 2, true);
  c.plot([](double r) { return 1.0 / (r + 1.0); }, 0.0, 4, 0, 2.2, gx, gy, gw, gh, PLUS, 2);
  c.line(gx, gy + gh, gx + gw, gy + gh, INK, 2);
  c.line(gx, gy, gx, gy + gh, INK, 2);
  c.text("|r| / r₀", MATHS, 14, false, INK, gx + gw, gy + gh + 4, geo::PositionOrientation::TOP_RIGHT);
  c.text("1/|r|", MATHS, 15, false, MUTED, gx + 40, gy + 8);
  c.text("1/(|r| + r₀)", MATHS, 15, true, PLUS, gx + 120, gy + 118);
  caption(c, "смягчённый потенциал конечен при r → 0", "the softened potential stays finite");
  return c;
}

// ---------------------------------------------------------------------------
// Page 3: collisions
// ---------------------------------------------------------------------------
Canvas page_collisions() {
  Canvas c(PAGE_W, PAGE_H, PAPER, PAGE_ZOOM);
  layout(c, {3,
             "Столкновения · Collisions",
             "Частица газа, коснувшаяся заряда, упруго ударяет жёсткий диполь в точке заряда: "
             "обмен импульсом идёт вдоль нормали n, только если тела сближаются (u < 0). Удар меняет "
             "и скорость, и вращение диполя; энергия и импульс сохраняются. Частицы газа при касании "
             "обмениваются нормальными скоростями, от стенок отражаются.",
             "A gas disk touching a charge hits the rigid dipole elastically at the charge: momentum "
             "is exchanged along the normal n, only while the two approach (u < 0). The kick changes "
             "both the dipole's velocity and its spin; energy and momentum are conserved. Touching gas "
             "disks swap their normal velocities; the walls reflect.",
             {"Заряд–газ / charge–gas:", "a = Q − R,   V′ = V + ω (−aᵧ, aₓ)",
              "n = (x − Q)/|x − Q|,   u = (v − V′)·n < 0", "j = −2u / (1/m + 1/(2M) + (a × n)²/I)",
              "v += (j/m) n,   V −= j n /(2M),   ω −= j (a × n)/I", "Сохраняются / conserved:  E,  P,  L"},
             {"Газ–газ, равные массы / gas–gas, equal m:", "vᵢ += ((vⱼ − vᵢ)·n) n,   vⱼ −= ((vⱼ − vᵢ)·n) n",
              "Стенки / walls:  x < 0 → x = 0,  vₓ → −vₓ", "    так у каждой стенки / alike at every wall",
              "Заряд за стенкой / a charge past a wall:", "    диполь сдвигается внутрь / moved back in,",
              "    скорость разворачивается / turned inward"}});

  // A dipole, a gas disk at its positive charge, the normal and lever arm.
  const double cx = 660, cy = 220, ang = -0.35, half = 62;
  const double qx = cx + half * std::cos(ang), qy = cy + half * std::sin(ang);
  dipole(c, cx, cy, ang, half, 20, DIPOLE1);
  c.disk(cx, cy, 4, INK);
  c.text("R", MATHS, 15, true, INK, cx - 6, cy + 8, geo::PositionOrientation::TOP_RIGHT);
  const double nx = 0.55, ny = -0.835;  // unit normal from the charge to the disk
  const double px = qx + nx * 34, py = qy + ny * 34;
  c.disk(px, py, 14, {70, 70, 78});
  c.arrow(cx, cy, qx - 3, qy + 1, ACCENT, 2.5, 10, 11);
  c.text("a", MATHS, 17, true, ACCENT, (cx + qx) / 2, (cy + qy) / 2 + 6, geo::PositionOrientation::TOP_MIDDLE);
  c.arrow(px, py, px + nx * 58, py + ny * 58, INK, 2.5, 11, 12);
  c.text("n", MATHS, 17, true, INK, px + nx * 62 + 6, py + ny * 62, geo::PositionOrientation::MIDDLE_LEFT);
  c.arrow(px - 44, py - 4, px - 14, py + 4, MUTED, 2, 9, 10);
  c.text("v", MATHS, 17, true, MUTED, px - 50, py - 8, geo::PositionOrientation::BOTTOM_RIGHT);
  c.ellipse(cx, cy, 34, 34, 0, ENGLISH, 1);
  c.arrow(cx - 8, cy + 34, cx - 30, cy + 29, ENGLISH, 1.5, 8, 9);
  c.text("ω", MATHS, 17, true, ENGLISH, cx - 40, cy + 36, geo::PositionOrientation::TOP_RIGHT);
  // A wall with a reflected disk.
  c.rect(860, 84, 6, 230, INK);
  c.dashed(790, 120, 850, 170, MUTED);
  c.arrow(850, 170, 800, 222, MUTED, 2, 9, 10);
  c.disk(850, 170, 7, {70, 70, 78});
  caption(c, "упругий удар в точке заряда", "an elastic kick at the charge");
  return c;
}

// ---------------------------------------------------------------------------
// Page 4: equipartition and fluctuations
// ---------------------------------------------------------------------------
Canvas page_equipartition() {
  Canvas c(PAGE_W, PAGE_H, PAPER, PAGE_ZOOM);
  layout(c, {4,
             "Равнораспределение · Equipartition",
             "В равновесии на каждую квадратичную степень свободы приходится в среднем kT/2. У диска "
             "газа f = 2 (движение по x и y), у жёсткого диполя f = 3 (две поступательные и одна "
             "вращательная). Кинетическая энергия тела флуктуирует: её распределение — гамма-"
             "распределение с параметром формы f/2, стандартное отклонение √(f/2)·kT.",
             "In equilibrium every quadratic degree of freedom holds kT/2 on average. A gas disk has "
             "f = 2 (motion along x and y), a rigid dipole f = 3 (two translations, one rotation). "
             "A body's kinetic energy fluctuates: it follows a gamma law of shape f/2, with standard "
             "deviation √(f/2)·kT.",
             {"⟨K⟩ = (f/2) kT,    σ(K) = √(f/2) kT", "Диск / disk:   f = 2,   ⟨K⟩ = kT,   σ = kT",
              "Диполь / dipole:   f = 3,   ⟨K⟩ = 1.5 kT", "    σ = 1.22 kT,   σ/⟨K⟩ = √(2/3) ≈ 0.82",
              "kT = ⟨K(газ)⟩ / N   (на частицу / per disk)"},
             {"Распределение / distribution:", "P(K) ∝ K^(f/2−1) · exp(−K/kT)", "", "Поступательно / translation:  kT",
              "Вращение / rotation:  kT/2"}});

  const int gx = 600, gy = 80, gw = 270, gh = 190;
  c.rect(gx, gy, gw, gh, Color::WHITE);
  for (int i = 1; i < 5; ++i) c.line(gx + gw * i / 5.0, gy, gx + gw * i / 5.0, gy + gh, GRID);
  auto gamma = [](double f) {
    return [f](double k) { return std::pow(k, f / 2 - 1) * std::exp(-k) / std::tgamma(f / 2); };
  };
  c.plot(gamma(2), 0, 5, 0, 1.05, gx, gy, gw, gh, INK, 3);
  c.plot(gamma(3), 0.001, 5, 0, 1.05, gx, gy, gw, gh, ACCENT, 3);
  c.dashed(gx + gw * 1 / 5.0, gy, gx + gw * 1 / 5.0, gy + gh, INK, 5);
  c.dashed(gx + gw * 1.5 / 5.0, gy, gx + gw * 1.5 / 5.0, gy + gh, ACCENT, 5);
  c.line(gx, gy + gh, gx + gw, gy + gh, INK, 2);
  c.line(gx, gy, gx, gy + gh, INK, 2);
  c.text("K / kT", MATHS, 14, false, INK, gx + gw, gy + gh + 4, geo::PositionOrientation::TOP_RIGHT);
  c.text("f = 2", MATHS, 15, true, INK, gx + 150, gy + 112);
  c.text("f = 3", MATHS, 15, true, ACCENT, gx + 150, gy + 64);
  caption(c, "распределение K при f = 2 и f = 3", "the law of K for f = 2 and f = 3");
  return c;
}

// ---------------------------------------------------------------------------
// Page 5: the integration
// ---------------------------------------------------------------------------
Canvas page_integration() {
  Canvas c(PAGE_W, PAGE_H, PAPER, PAGE_ZOOM);
  layout(c, {5,
             "Интегрирование · The integration",
             "При темпе ×1 каждый кадр — шаг dt = 0.0001. Диполи движутся классическим методом Рунге–Кутты "
             "четвёртого порядка. Если разноимённые заряды сблизились до расстояния r, диполи слипаются и "
             "вращаются как одно тело; пара распадается, когда ближе всех оказываются одноимённые заряды "
             "или расстояние превышает r. После каждого шага все скорости умножаются на c, поэтому полная "
             "энергия остаётся прежней.",
             "At ×1 each frame is one step dt = 0.0001. The dipoles move by the classical fourth-order "
             "Runge–Kutta method. When opposite charges come within r, the dipoles stick and turn as one "
             "body; the pair comes apart when like charges are the closest or the distance exceeds r. "
             "After each step all velocities are scaled by c, so the total energy stays fixed.",
             {"Рунге–Кутта / Runge–Kutta (h = dt):", "k₁ = h f(y),        k₂ = h f(y + k₁/2)",
              "k₃ = h f(y + k₂/2),   k₄ = h f(y + k₃)", "y ← y + (k₁ + 2k₂ + 2k₃ + k₄)/6",
              "y = (R₁, φ₁, V₁, ω₁, R₂, φ₂, V₂, ω₂)"},
             {"Сохранение энергии / energy kept:", "c = √((E₀ − U) / (K(диполи) + K(газ)))",
              "v → c v,   V → c V,   ω → c ω", "", "Слипание / sticking:  |q⁺ − q⁻| ≤ r",
              "Распад / apart:  > r  или / or  q⁺q⁺, q⁻q⁻"}});

  // The four Runge-Kutta slopes on a curve.
  const int gx = 600, gy = 80, gw = 270, gh = 190;
  c.rect(gx, gy, gw, gh, Color::WHITE);
  auto y = [](double t) { return 0.25 + 0.6 * std::sin(t * 1.3) * std::exp(-0.15 * t) + 0.1 * t; };
  auto sx = [&](double t) { return gx + gw * t / 4.0; };
  auto sy = [&](double v) { return gy + gh - gh * v / 1.2; };
  c.plot(y, 0, 4, 0, 1.2, gx, gy, gw, gh, MUTED, 2);
  // Stage points of one step: k1 at (t, y), k2 at (t + h/2, y + k1/2),
  // k3 at (t + h/2, y + k2/2), k4 at (t + h, y + k3); each arrow is the
  // slope there (here the curve's slope at that t stands in for f).
  const double t0 = 0.9, h = 1.6;
  auto slope = [&](double t) { return (y(t + 1e-4) - y(t - 1e-4)) / 2e-4; };
  const double y0 = y(t0);
  const double k1 = h * slope(t0);
  const double k2 = h * slope(t0 + h / 2);
  const double k3 = h * slope(t0 + h / 2) * 0.8;
  const struct {
    double t, v;
    const char* label;
    double label_dy;
  } stages[] = {{t0, y0, "k₁", 10},
                {t0 + h / 2, y0 + k1 / 2, "k₂", -30},
                {t0 + h / 2, y0 + k2 / 2, "k₃", 10},
                {t0 + h, y0 + k3, "k₄", 10}};
  for (const auto& s : stages) {
    const double x0 = sx(s.t), yy = sy(s.v);
    const double k = slope(s.t) * (gh / 1.2) / (gw / 4.0);
    const double len = 30 / std::sqrt(1 + k * k);
    c.arrow(x0, yy, x0 + len, yy - k * len, ENGLISH, 2, 9, 10);
    c.disk(x0, yy, 4, ENGLISH);
    c.text(s.label, MATHS, 15, true, ENGLISH, x0 - 4, yy + s.label_dy, geo::PositionOrientation::TOP_RIGHT);
  }
  c.dashed(sx(t0), gy, sx(t0), gy + gh, GRID);
  c.dashed(sx(t0 + h), gy, sx(t0 + h), gy + gh, GRID);
  c.text("t", MATHS, 15, false, INK, sx(t0), gy + gh + 4, geo::PositionOrientation::TOP_MIDDLE);
  c.text("t + h", MATHS, 15, false, INK, sx(t0 + h), gy + gh + 4, geo::PositionOrientation::TOP_MIDDLE);
  c.line(gx, gy + gh, gx + gw, gy + gh, INK, 2);
  caption(c, "четыре наклона за один шаг", "four slopes in one step");
  return c;
}

}  // namespace

std::vector<Canvas> theory_pages() {
  std::vector<Canvas> pages;
  pages.push_back(page_model());
  pages.push_back(page_forces());
  pages.push_back(page_collisions());
  pages.push_back(page_equipartition());
  pages.push_back(page_integration());
  return pages;
}

}  // namespace assets
