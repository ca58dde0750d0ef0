// The plotting layer, through a renderer that records what it is asked to
// draw and measures texts as 0.6 em per character.
#include "plot/backend.hpp"
#include "plot/colors.hpp"
#include "plot/figure.hpp"
#include "plot/path.hpp"
#include "plot/rc.hpp"
#include "plot/ticks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <set>

using namespace plot;

namespace {

struct RecordedPath {
  std::vector<Segment> segments;  // cleaned, in display coordinates
  Rgba color;
  std::optional<Rgba> face;
  double width;
};

struct RecordedText {
  std::string s;
  Bbox box;
  Rgba color;
};

class RecordingRenderer : public RendererBase {
 public:
  std::vector<RecordedPath> paths;
  std::vector<RecordedText> texts;
  int images = 0;

  void draw_path(GraphicsContextBase& gc, const Path& p, const Affine2D& t, std::optional<Rgba> face) override {
    paths.push_back({p.cleaned(t), gc.get_rgb(), face, gc.get_linewidth()});
  }
  void draw_image(GraphicsContextBase&, double, double, const Image&) override { ++images; }
  void draw_text(GraphicsContextBase& gc, double x, double y, std::string_view s, const FontProperties& prop, double,
                 bool, const Text* mtext) override {
    const TextExtent e = get_text_width_height_descent(s, prop);
    texts.push_back({std::string(s), aligned_box({x, y}, e, mtext->get_ha(), mtext->get_va()), gc.get_rgb()});
  }
  bool flipy() const override { return false; }
  TextExtent get_text_width_height_descent(std::string_view s, const FontProperties& prop, bool = false) override {
    const double px = 2 * prop.size;  // the raster backend's fonts are twice the point size
    double chars = 0;
    for (unsigned char c : s) chars += (c & 0xC0) != 0x80;  // UTF-8 code points
    return {0.6 * px * chars, 1.2 * px, 0.25 * px};
  }
};

const RecordedText* find_text(const RecordingRenderer& r, std::string_view s) {
  for (const auto& t : r.texts)
    if (t.s == s) return &t;
  return nullptr;
}

std::vector<Point> points(const std::vector<Segment>& segs) {
  std::vector<Point> out;
  for (const auto& s : segs) out.push_back(s.end());
  return out;
}

class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rc_restore_defaults();
    use("base");
  }
  void TearDown() override {
    close_all();
    rc_restore_defaults();
  }
};

}  // namespace

TEST(Colors, CssNamesHexGreysAndErrors) {
  EXPECT_EQ(css_color_count(), 148);
  EXPECT_EQ(to_rgba("gold"), (Rgba{1, 215 / 255.0, 0, 1}));
  EXPECT_EQ(to_rgba("Green"), (Rgba{0, 128 / 255.0, 0, 1}));
  EXPECT_EQ(to_rgba("purple"), (Rgba{128 / 255.0, 0, 128 / 255.0, 1}));
  EXPECT_EQ(to_rgba("brown"), (Rgba{165 / 255.0, 42 / 255.0, 42 / 255.0, 1}));
  EXPECT_EQ(to_rgba("#ff000080"), (Rgba{1, 0, 0, 128 / 255.0}));
  EXPECT_EQ(to_rgba("0.8"), (Rgba{0.8, 0.8, 0.8, 1}));
  EXPECT_EQ(to_rgba("none").a, 0);
  for (const char* bad : {"golden", "#12345", "1.5", "", "#gg0000"})
    EXPECT_THROW(to_rgba(bad), std::invalid_argument) << bad;
}

TEST(Transforms, CompositionOrderAndIdentityKind) {
  const Affine2D scale = Affine2D().scaled(2, 3);
  const Affine2D then_shift = scale.translated(10, 20);
  EXPECT_EQ(then_shift.apply({1, 1}), (Point{12, 23}));
  const Affine2D flip = Affine2D::from_rows(1, 0, 0, 0, -1, 100);
  EXPECT_EQ(scale.followed_by(flip).apply({1, 1}), (Point{2, 97}));
  EXPECT_TRUE(is_identity_kind(IdentityTransform{}));
  EXPECT_FALSE(is_identity_kind(Affine2D{}));
  EXPECT_TRUE(Affine2D{}.same_matrix(IdentityTransform{}));
  EXPECT_EQ(box_to_box({0, 0, 10, 5}, {100, 50, 200, 100}).apply({5, 5}), (Point{150, 100}));
}

TEST(PathClean, NonFinitePointsAreDroppedAndTheLineResumesWithAMoveTo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> x{0, 1, 2, 3, 4, 5}, y{0, 1, nan, 3, inf, 5};
  auto segs = Path::polyline(x, y).cleaned(Affine2D{});
  ASSERT_EQ(segs.size(), 4u);
  EXPECT_EQ(segs[0].code, Code::MOVETO);
  EXPECT_EQ(segs[1].code, Code::LINETO);
  EXPECT_EQ(segs[2].code, Code::MOVETO);
  EXPECT_EQ(segs[2].end(), (Point{3, 3}));
  EXPECT_EQ(segs[3].code, Code::MOVETO);
  EXPECT_EQ(segs[3].end(), (Point{5, 5}));
  // Codes survive in paths with curves; a curve with a NaN becomes a move.
  Path p({{0, 0}, {1, 1}, {2, nan}, {3, 0}, {4, 4}, {0, 0}},
         {Code::MOVETO, Code::CURVE3, Code::CURVE3, Code::LINETO, Code::LINETO, Code::CLOSEPOLY});
  auto c = p.cleaned(Affine2D{});
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[1].code, Code::MOVETO);
  EXPECT_EQ(c[1].end(), (Point{3, 0}));
  EXPECT_EQ(c[3].code, Code::CLOSEPOLY);
}

TEST(PathClean, LongPolylinesKeepFirstLastMinAndMaxOfEachPixelColumn) {
  // 200,000 noisy points over 800 columns, viewed through a deque.
  std::deque<double> x, y;
  for (int i = 0; i < 200000; ++i) {
    x.push_back(i * 0.004);
    y.push_back(std::sin(i * 0.37) * 100 + i * 0.001);
  }
  const Series sx = Series::of_runs(x), sy = Series::of_runs(y);
  ASSERT_EQ(sx.size(), 200000u);
  EXPECT_GT(sx.chunks().size(), 1u);
  auto segs = Path::polyline(sx, sy).cleaned(Affine2D{});
  EXPECT_LE(segs.size(), 4u * 800);
  EXPECT_GE(segs.size(), 2u * 800);
  // Every column keeps its extremes, its first and its last point.
  std::map<int, std::pair<double, double>> want, got;
  for (int i = 0; i < 200000; ++i) {
    auto& [lo, hi] = want.try_emplace(static_cast<int>(std::floor(x[i])), 1e9, -1e9).first->second;
    lo = std::min(lo, y[i]), hi = std::max(hi, y[i]);
  }
  for (Point p : points(segs)) {
    auto& [lo, hi] = got.try_emplace(static_cast<int>(std::floor(p.x)), 1e9, -1e9).first->second;
    lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  }
  EXPECT_EQ(want, got);
  EXPECT_EQ(segs.front().end(), (Point{x.front(), y.front()}));
  EXPECT_EQ(segs.back().end(), (Point{x.back(), y.back()}));
  // Short paths and paths with curves are left alone.
  std::vector<double> few{0, 0.1, 0.2};
  EXPECT_EQ(Path::polyline(few, few).cleaned(Affine2D{}).size(), 3u);
}

TEST(Ticks, NiceStepsAndTidyLabels) {
  struct Case {
    double lo, hi;
    int bins;
    double step;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases{
      {0, 10, 5, 2, {"0", "2", "4", "6", "8", "10"}},
      {0, 1, 4, 0.5, {"0.0", "0.5", "1.0"}},  // no steps of 2.5
      {-1, 1, 4, 0.5, {"\u22121.0", "\u22120.5", "0.0", "0.5", "1.0"}},
      {0, 20, 8, 5, {"0", "5", "10", "15", "20"}},  // steps of 1, 2 and 5 only
      {-8.12e7, -7.99e7, 4, 5e5, {"\u22128.1·10⁷", "\u22128.05·10⁷", "\u22128·10⁷"}},
      {0, 4e5, 4, 1e5, {"0", "10⁵", "2·10⁵", "3·10⁵", "4·10⁵"}},
      {0, 1.3e8, 7, 2e7, {"0", "2·10⁷", "4·10⁷", "6·10⁷", "8·10⁷", "10⁸", "1.2·10⁸"}},
      {0, 3e-4, 3, 1e-4, {"0", "10⁻⁴", "2·10⁻⁴", "3·10⁻⁴"}},
  };
  for (const auto& c : cases) {
    Ticks t = nice_ticks(c.lo, c.hi, c.bins);
    EXPECT_DOUBLE_EQ(t.step, c.step) << c.lo << ".." << c.hi;
    EXPECT_EQ(t.labels, c.labels) << c.lo << ".." << c.hi;
  }
  EXPECT_TRUE(nice_ticks(1, 1, 5).values.empty());
  EXPECT_TRUE(nice_ticks(0, std::numeric_limits<double>::quiet_NaN(), 5).values.empty());
  EXPECT_NEAR(auto_limits(0, 0).first, -0.055, 1e-12);
  EXPECT_NEAR(auto_limits(0, 0).second, 0.055, 1e-12);
  EXPECT_NEAR(auto_limits(0, 10).first, -0.5, 1e-12);
  EXPECT_NEAR(auto_limits(0, 10).second, 10.5, 1e-12);
}

TEST_F(PlotTest, LowerLimitsLeaveTheUpperOnesAutomatic) {
  Figure fig;
  Axes& ax = fig.add_subplot();
  std::vector<double> x{1, 2, 3}, y{-2, 0, 8};
  ax.plot(x, y, "gold");
  EXPECT_EQ(ax.get_xlim(), (std::pair<double, double>{0.9, 3.1}));
  ax.set_xlim(1.0);
  ax.set_ylim(-2.0);
  EXPECT_EQ(ax.get_xlim(), (std::pair<double, double>{1.0, 3.1}));
  EXPECT_EQ(ax.get_ylim(), (std::pair<double, double>{-2.0, 8.5}));
  EXPECT_THROW(ax.set_xlim(std::numeric_limits<double>::infinity()), std::invalid_argument);
  // A lower limit above all data still leaves a drawable range.
  ax.set_ylim(100.0);
  auto [lo, hi] = ax.get_ylim();
  EXPECT_EQ(lo, 100.0);
  EXPECT_GT(hi, lo);
  // No data at all: a unit range around 0..1 with margins.
  Figure empty;
  EXPECT_LT(empty.add_subplot().get_xlim().first, 0.0);
}

TEST_F(PlotTest, LayoutKeepsTextsApartAndTheLegendInsideTheUpperLeft) {
  rc().figure_width = 10;
  rc().figure_height = 5;
  rc().line_width = 5;
  Figure fig;
  Axes& ax = fig.add_subplot();
  std::vector<double> t, a, b;
  for (int i = 0; i < 500; ++i) {
    t.push_back(20 + i * 0.01);
    a.push_back(-8.05e7 + std::sin(i * 0.1) * 1e5);
    b.push_back(-8.0e7);
  }
  ax.plot(t, a, "gold");
  ax.plot(t, b, "brown");
  ax.set_xlabel("Time, sec.", 15);
  ax.set_title("Dipoles' energies", 15);
  ax.set_xlim(t.front());
  Legend& legend = ax.legend({"dipole 1 (kin)", "Full"}, "upper left", 15);
  ax.grid();
  RecordingRenderer r;
  fig.draw(r);

  const Bbox axes_box = ax.get_window_box(r);
  const Bbox frame = legend.get_window_extent(r);
  EXPECT_GT(frame.x0, axes_box.x0);
  EXPECT_LT(frame.y1, axes_box.y1);
  EXPECT_LT(frame.x1, (axes_box.x0 + axes_box.x1) / 2);
  EXPECT_GT(frame.y0, (axes_box.y0 + axes_box.y1) / 2);
  for (const char* label : {"dipole 1 (kin)", "Full"}) {
    const RecordedText* rt = find_text(r, label);
    ASSERT_NE(rt, nullptr) << label;
    EXPECT_TRUE(frame.contains({rt->box.x0, rt->box.y0}) && frame.contains({rt->box.x1, rt->box.y1})) << label;
  }
  // No text overlaps another, and every text lies on the figure.
  const Bbox page = fig.bbox();
  for (std::size_t i = 0; i < r.texts.size(); ++i) {
    EXPECT_TRUE(page.contains({r.texts[i].box.x0, r.texts[i].box.y0}) &&
                page.contains({r.texts[i].box.x1, r.texts[i].box.y1}))
        << r.texts[i].s;
    for (std::size_t j = i + 1; j < r.texts.size(); ++j)
      EXPECT_FALSE(r.texts[i].box.overlaps(r.texts[j].box)) << r.texts[i].s << " / " << r.texts[j].s;
  }
  EXPECT_NE(find_text(r, "\u22128.05·10⁷"), nullptr);
  // Tick labels sit outside the axes box, the title above it, the x label below.
  EXPECT_GT(find_text(r, "Dipoles' energies")->box.y0, axes_box.y1);
  EXPECT_LT(find_text(r, "Time, sec.")->box.y1, axes_box.y0);
  // Lines are handed over with their colour and width; the frame fill with a face.
  int gold = 0;
  for (const auto& p : r.paths)
    if (p.color == to_rgba("gold") && p.width == 5) ++gold;
  EXPECT_EQ(gold, 2);  // the series and its legend sample
}

TEST_F(PlotTest, AnInvisibleLineIsNotDrawnSetsNoLimitAndKeepsAGreyedLegendRow) {
  Figure fig;
  Axes& ax = fig.add_subplot();
  std::vector<double> x{0, 1, 2}, low{1, 2, 3}, high{1000, 2000, 3000};
  ax.plot(x, low, "gold");
  Line2D& big = ax.plot(x, high, "brown");
  Legend& legend = ax.legend({"low", "high"}, "upper left", 15);
  const auto shown_ylim = ax.get_ylim();
  big.set_visible(false);
  EXPECT_EQ(ax.get_ylim(), auto_limits(1, 3));
  EXPECT_EQ(ax.get_xlim(), auto_limits(0, 2));
  RecordingRenderer r;
  fig.draw(r);
  // The hidden line leaves no path of its colour; its legend sample and
  // label are grey, the shown row keeps its colours.
  int gold = 0, grey = 0;
  for (const auto& p : r.paths) {
    EXPECT_NE(p.color, to_rgba("brown"));
    gold += p.color == to_rgba("gold");
    grey += p.color == Legend::HIDDEN_ENTRY_COLOR && p.width == big.get_linewidth();
  }
  EXPECT_EQ(gold, 2);
  EXPECT_EQ(grey, 1);
  EXPECT_EQ(find_text(r, "high")->color, Legend::HIDDEN_ENTRY_COLOR);
  EXPECT_EQ(find_text(r, "low")->color, (Rgba{0, 0, 0, 1}));
  EXPECT_EQ(legend.get_texts()[1].get_color(), (Rgba{0, 0, 0, 1}));  // the label's own colour stays

  // The rows tile the frame from the top down, each holding its label.
  const Bbox frame = legend.get_window_extent(r);
  const std::vector<Bbox>& rows = legend.get_entry_extents();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].y1, frame.y1);
  EXPECT_EQ(rows[0].y0, rows[1].y1);
  EXPECT_EQ(rows[1].y0, frame.y0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].x0, frame.x0);
    EXPECT_EQ(rows[i].x1, frame.x1);
    const Bbox text = find_text(r, i == 0 ? "low" : "high")->box;
    EXPECT_TRUE(rows[i].contains({text.x0, text.y0}) && rows[i].contains({text.x1, text.y1})) << i;
  }

  // Shown again: the limits of both lines. None visible: the unit range.
  big.set_visible(true);
  EXPECT_EQ(ax.get_ylim(), shown_ylim);
  for (auto& l : ax.get_lines()) l->set_visible(false);
  EXPECT_EQ(ax.get_ylim(), auto_limits(0, 1));
}

TEST_F(PlotTest, AnimatedArtistsAreLeftOutOfANormalDraw) {
  Figure fig;
  Axes& ax = fig.add_subplot();
  std::vector<double> x{0, 1}, y{0, 1};
  ax.plot(x, y, "red").set_animated(true);
  ax.plot(x, y, "blue");
  fig.figimage(Image{1, 1, {0, 0, 0, 255}}).set_animated(true);
  RecordingRenderer r;
  fig.draw(r);
  std::set<std::string> colors;
  for (const auto& p : r.paths) {
    EXPECT_NE(p.color, to_rgba("red"));
    if (p.color == to_rgba("blue")) colors.insert("blue");
  }
  EXPECT_EQ(colors.count("blue"), 1u);
  EXPECT_EQ(r.images, 0);
  // z-order decides the order among siblings, ties keep insertion order.
  Figure f2;
  Text& t1 = f2.text(0.1, 0.1, "first");
  Text& t2 = f2.text(0.2, 0.2, "second");
  t1.set_zorder(10);
  RecordingRenderer r2;
  f2.draw(r2);
  ASSERT_EQ(r2.texts.size(), 2u);
  EXPECT_EQ(r2.texts[0].s, t2.get_text());
}

TEST_F(PlotTest, BackendRegistryMakesEveryFigureTheBackendsKind) {
  EXPECT_THROW(use("no such backend"), std::invalid_argument);
  struct Tagged : Figure {
    using Figure::Figure;
  };
  Backend b;
  b.name = "tagged";
  b.new_figure_manager = [](int num, const FigureArgs& args) {
    return std::make_unique<FigureManagerBase>(std::make_unique<FigureCanvasBase>(std::make_unique<Tagged>(args)), num);
  };
  register_backend(b);
  use("tagged");
  FigureArgs args;
  args.kind = [](const FigureArgs& a) { return std::make_unique<Figure>(a); };
  args.width = 10;
  args.height = 5;
  Figure& f1 = figure(args);
  auto [f2, ax] = subplots();
  EXPECT_NE(dynamic_cast<Tagged*>(&f1), nullptr);
  EXPECT_NE(dynamic_cast<Tagged*>(f2), nullptr);
  EXPECT_EQ(f1.bbox(), (Bbox{0, 0, 1000, 500}));
  EXPECT_EQ(f1.canvas->figure, &f1);
  ASSERT_EQ(get_all_fig_managers().size(), 2u);
  EXPECT_EQ(get_all_fig_managers()[1]->num(), 2);
  close(f1);
  EXPECT_EQ(get_all_fig_managers().size(), 1u);
  EXPECT_THROW(f2->savefig("x.png"), std::invalid_argument);  // the base canvas saves nothing
}

// --- Histogram artists and the log scale ---------------------------------

TEST(Ticks, LogAxesTickThePowersOfTenOrOneTwoFive) {
  struct Case {
    double lo, hi;  // powers of ten
    int bins;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases{
      {-3.2, 0.5, 9, {"0.001", "0.01", "0.1", "1"}},
      {-4.2, 0.5, 9, {"10⁻⁴", "10⁻³", "10⁻²", "10⁻¹", "10⁰"}},  // one style for the axis
      {-9.5, 0.2, 3, {"10⁻⁵", "10⁰"}},                          // ten decades in three bins: every fifth
      {-0.1, 0.9, 9, {"1", "2", "5"}},
      {-4.1, -3.2, 9, {"10⁻⁴", "2·10⁻⁴", "5·10⁻⁴"}},
      {2.1, 6.3, 9, {"10³", "10⁴", "10⁵", "10⁶"}},
  };
  for (const auto& c : cases) {
    const Ticks t = log_ticks(c.lo, c.hi, c.bins);
    ASSERT_EQ(t.labels.size(), t.values.size());
    EXPECT_EQ(t.labels, c.labels) << c.lo << ".." << c.hi;
    for (double v : t.values) EXPECT_TRUE(v >= c.lo && v <= c.hi);
  }
  EXPECT_TRUE(log_ticks(1, 1, 5).values.empty());
  EXPECT_TRUE(log_ticks(0, std::numeric_limits<double>::infinity(), 5).values.empty());
}

TEST_F(PlotTest, ALogAxisSpacesDecadesEvenlyAndShowsOnlyPositiveValues) {
  Figure fig;
  Axes& ax = fig.add_subplot();
  std::vector<double> x{0, 1, 2, 3, 4}, y{1e-3, 1e-2, 0, 1, 0.5};
  ax.plot(x, y, "black");
  ax.set_yscale(Axes::Scale::LOG);
  const auto [lo, hi] = ax.get_ylim();
  EXPECT_NEAR(std::log10(lo), -3 - 0.15, 1e-9);  // the 5 % margin, in decades
  EXPECT_NEAR(std::log10(hi), 0 + 0.15, 1e-9);
  RecordingRenderer r;
  const Affine2D t = ax.data_transform(r);
  const double y3 = t.apply(ax.to_scaled({0, 1e-3})).y, y2 = t.apply(ax.to_scaled({0, 1e-2})).y;
  const double y0 = t.apply(ax.to_scaled({0, 1})).y;
  EXPECT_NEAR(y0 - y2, 2 * (y2 - y3), 1e-9);
  // The zero is no point of the line: it breaks in two.
  fig.draw(r);
  int moves = 0;
  for (const auto& p : r.paths)
    if (p.width == rc().line_width)
      for (const Segment& s : p.segments) moves += s.code == Code::MOVETO;
  EXPECT_EQ(moves, 2);
  EXPECT_THROW((ax.set_ylim(-1.0), ax.get_ylim()), std::invalid_argument);
}

TEST_F(PlotTest, StairsOutlineTheBinsAndStayInsideTheirAxes) {
  Figure fig;
  Axes& ax = fig.add_subplot();
  Stairs& s = ax.stairs({0, 1, 2, 3}, {2, 0.5, 9}, "gold");
  ax.set_xlim(0, 3);
  ax.set_ylim(0, 4);  // the last bin rises above the top
  s.set_fill(to_rgba("0.9"));
  EXPECT_THROW(ax.stairs({0, 1}, {1, 2}, "gold"), std::invalid_argument);
  RecordingRenderer r;
  fig.draw(r);
  const Affine2D t = ax.data_transform(r);
  std::vector<Point> want;
  for (Point p : std::vector<Point>{{0, 0}, {0, 2}, {1, 2}, {1, 0.5}, {2, 0.5}, {2, 4}, {3, 4}, {3, 0}})
    want.push_back(t.apply(p));
  const RecordedPath* fill = nullptr;
  const RecordedPath* outline = nullptr;
  for (const auto& p : r.paths) {
    if (p.face && p.face->r < 0.95) fill = &p;
    if (!p.face && p.color == to_rgba("gold")) outline = &p;
  }
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(outline, nullptr);
  const std::vector<Point> got = points(outline->segments);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
  EXPECT_EQ(fill->segments.back().code, Code::CLOSEPOLY);
}

TEST_F(PlotTest, ErrorBarsAreCappedInsideTheLimitsAndCutAtTheEdges) {
  Figure fig;
  Axes& ax = fig.add_subplot();
  ax.set_xlim(0, 4);
  ax.set_ylim(0, 10);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ax.errorbar({1, 2, 3, 3.5, 9}, {5, 9, 5, 5, 5}, {1, 2, nan, 0, 1}, "black", 1, 4);
  RecordingRenderer r;
  fig.draw(r);
  const Affine2D t = ax.data_transform(r);
  const RecordedPath* bars = nullptr;
  for (const auto& p : r.paths)
    if (!p.face && p.width == 1 && p.color == to_rgba("black") && p.segments.size() >= 2 &&
        std::abs(p.segments[0].end().x - t.apply({1, 0}).x) < 1e-9)
      bars = &p;
  ASSERT_NE(bars, nullptr);
  // Bar 1: line and two caps; bar 2 reaches past the top: line and the lower
  // cap only; NaN, zero-length and out-of-range bars: nothing.
  ASSERT_EQ(bars->segments.size(), 2u * (3 + 2));
  EXPECT_NEAR(bars->segments[1].end().y, t.apply({0, 6}).y, 1e-9);
  EXPECT_NEAR(bars->segments[7].end().y, t.apply({0, 10}).y, 1e-9);
  const double cap = bars->segments[3].end().x - bars->segments[2].end().x;
  EXPECT_NEAR(cap, r.points_to_pixels(4), 1e-9);
}

TEST_F(PlotTest, AxesTextsFollowTheAxesBox) {
  Figure fig;
  Axes& ax = fig.add_subplot();
  Text& tr = ax.text(1, 1, "corner");
  tr.set_ha("right");
  tr.set_va("top");
  RecordingRenderer r;
  fig.draw(r);
  const Bbox box = ax.get_window_box(r);
  const RecordedText* t = find_text(r, "corner");
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->box.x1, box.x1, 1e-9);
  EXPECT_NEAR(t->box.y1, box.y1, 1e-9);
}
