// ChartRenderer: the path walk through a renderer whose raster core records
// its calls, and pixel tests of text, images, clearing and region copies.
#include "chart/chart_renderer.hpp"

#include "plot/artist.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using chart::ChartRenderer;
using plot::Code;
using plot::Point;

namespace {

struct Call {
  std::string op;          // "line", "bezier", "fill", "copy"
  std::vector<Point> pts;  // end points, control points, polygon, or the copy's corner
  SDL_Color color{};
  int width = -1;    // lines
  bool aa = false;   // lines
  int steps = 0;     // Bézier curves
  int w = 0, h = 0;  // copies: size of the copied surface
};

class RecordingRenderer : public ChartRenderer {
 public:
  RecordingRenderer() : ChartRenderer(100) {}
  std::vector<Call> calls;

 protected:
  void line(Point a, Point b, SDL_Color c, int w, bool aa) override { calls.push_back({"line", {a, b}, c, w, aa}); }
  void bezier(std::span<const Point> ctrl, SDL_Color c, int steps) override {
    calls.push_back({"bezier", {ctrl.begin(), ctrl.end()}, c, -1, false, steps});
  }
  void fill_polygon(std::span<const Point> pts, SDL_Color c) override {
    calls.push_back({"fill", {pts.begin(), pts.end()}, c});
  }
  void copy(SDL_Surface* src, Point at) override {
    Call call{"copy", {at}};
    call.w = src->w, call.h = src->h;
    calls.push_back(call);
  }
};

gfx::SurfacePtr make_surface(int w, int h) {
  return gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888), "surface");
}

SDL_Color pixel(SDL_Surface* s, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
  SDL_Color c{0, 0, 0, 255};
  SDL_GetRGB(*reinterpret_cast<const Uint32*>(row + x * 4), s->format, &c.r, &c.g, &c.b);
  return c;
}

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { r.surface = surf.get(); }
  void draw(std::vector<Point> v, std::vector<Code> c, const plot::Affine2D& t = plot::IdentityTransform{},
            std::optional<plot::Rgba> face = std::nullopt) {
    r.draw_path(gc, plot::Path(std::move(v), std::move(c)), t, face);
  }
  gfx::SurfacePtr surf = make_surface(200, 100);
  RecordingRenderer r;
  chart::ChartGraphicsContext gc;
};

}  // namespace

TEST_F(RendererTest, PathWalkStartsAtTheOriginAndFillsThroughAllCollectedPoints) {
  draw({{10, 10}}, {Code::LINETO});
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].pts, (std::vector<Point>{{0, 0}, {10, 10}}));

  r.calls.clear();  // a triangle fills; two points do not
  draw({{0, 0}, {10, 0}, {0, 10}, {0, 0}}, {Code::MOVETO, Code::LINETO, Code::LINETO, Code::CLOSEPOLY});
  ASSERT_EQ(r.calls.size(), 3u);
  EXPECT_EQ(r.calls[2].op, "fill");
  EXPECT_EQ(r.calls[2].pts.size(), 3u);
  r.calls.clear();
  draw({{0, 0}, {10, 0}, {0, 0}}, {Code::MOVETO, Code::LINETO, Code::CLOSEPOLY});
  EXPECT_EQ(r.calls.size(), 1u);

  r.calls.clear();  // the second fill goes through the points of both outlines
  draw({{0, 0}, {10, 0}, {0, 10}, {0, 0}, {50, 50}, {60, 50}, {50, 60}, {0, 0}},
       {Code::MOVETO, Code::LINETO, Code::LINETO, Code::CLOSEPOLY, Code::MOVETO, Code::LINETO, Code::LINETO,
        Code::CLOSEPOLY});
  std::vector<Call> fills;
  for (const auto& c : r.calls)
    if (c.op == "fill") fills.push_back(c);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].pts.size(), 3u);
  EXPECT_EQ(fills[1].pts, (std::vector<Point>{{0, 0}, {10, 0}, {0, 10}, {50, 50}, {60, 50}, {50, 60}}));
}

TEST_F(RendererTest, BezierSegmentsUseTheirControlPointsAndCountAsSteps) {
  // Cubic from P = (0, 0); the end point becomes P and joins the polygon list.
  draw({{1, 1}, {2, 1}, {3, 0}, {5, 5}, {9, 9}, {0, 0}},
       {Code::CURVE4, Code::CURVE4, Code::CURVE4, Code::LINETO, Code::LINETO, Code::CLOSEPOLY});
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_EQ(r.calls[0].op, "bezier");
  EXPECT_EQ(r.calls[0].pts, (std::vector<Point>{{0, 0}, {1, 1}, {2, 1}, {3, 0}}));
  EXPECT_EQ(r.calls[0].steps, 4);
  EXPECT_EQ(r.calls[1].pts, (std::vector<Point>{{3, 0}, {5, 5}}));
  EXPECT_EQ(r.calls[3].pts, (std::vector<Point>{{3, 0}, {5, 5}, {9, 9}}));
  r.calls.clear();
  draw({{4, 4}, {1, 1}, {2, 0}}, {Code::MOVETO, Code::CURVE3, Code::CURVE3});
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].pts, (std::vector<Point>{{4, 4}, {1, 1}, {2, 0}}));
  EXPECT_EQ(r.calls[0].steps, 3);
}

TEST_F(RendererTest, ColoursWidthsAndTheFlip) {
  gc.set_foreground({0, 0, 1, 1});
  draw({{0, 0}, {10, 0}, {0, 10}, {0, 0}}, {Code::MOVETO, Code::LINETO, Code::LINETO, Code::CLOSEPOLY},
       plot::IdentityTransform{}, plot::Rgba{0.5, 0.25, 1.0, 0.3});
  for (const auto& c : r.calls) EXPECT_TRUE(same(c.color, {127, 63, 255, 255})) << c.op;

  struct Case {
    double width;
    bool aa;
    int want_width;
    bool want_aa;
  };
  for (const Case& k : {Case{0.8, true, 0, true}, Case{0.8, false, 0, false}, Case{1.0, true, 1, true},
                        Case{5.0, true, 5, false}, Case{5.9, false, 5, false}}) {
    r.calls.clear();
    gc.set_linewidth(k.width);
    gc.set_antialiased(k.aa);
    draw({{0, 0}, {5, 5}}, {Code::MOVETO, Code::LINETO});
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].width, k.want_width) << k.width;
    EXPECT_EQ(r.calls[0].aa, k.want_aa) << k.width;
  }
  // Any transform but the identity kind is followed by y ↦ H − y, even one
  // that equals the identity.
  r.calls.clear();
  draw({{0, 10}, {5, 20}}, {Code::MOVETO, Code::LINETO}, plot::Affine2D{});
  EXPECT_EQ(r.calls[0].pts, (std::vector<Point>{{0, 90}, {5, 80}}));
  r.calls.clear();
  draw({{0, 10}, {5, 20}}, {Code::MOVETO, Code::LINETO}, plot::Affine2D().scaled(2, 1));
  EXPECT_EQ(r.calls[0].pts, (std::vector<Point>{{0, 90}, {10, 80}}));
}

TEST_F(RendererTest, TextIsPlacedByItsAlignmentAtItsMeasuredSize) {
  auto big = make_surface(400, 500);
  r.surface = big.get();
  plot::FontProperties font;
  font.size = 10;
  const plot::TextExtent e = r.get_text_width_height_descent("Mg x", font);
  EXPECT_GT(e.width, 20);  // measured with the 20-pixel font draw_text uses
  EXPECT_GE(e.height, 20);
  EXPECT_GT(e.descent, 0);
  EXPECT_GT(r.get_text_width_height_descent("Mg xMg x", font).width, e.width * 1.5);
  font.size = 15;
  EXPECT_GT(r.get_text_width_height_descent("Mg x", font).height, e.height * 1.3);
  font.size = 10;

  const double W = e.width, T = e.height;
  struct Case {
    std::optional<std::pair<std::string, std::string>> align;
    double x, y;
  };
  const std::vector<Case> cases{
      {std::nullopt, 200 - W / 2, 450 - T / 2},
      {std::pair{"left", "top"}, 200, 450},
      {std::pair{"right", "baseline"}, 200 - W, 450 - T},
      {std::pair{"center", "bottom"}, 200 - W / 2, 450 - T},
      {std::pair{"other", "center_baseline"}, 200, 450 - T / 2},
  };
  for (const auto& c : cases) {
    r.calls.clear();
    plot::Text t;
    if (c.align) t.set_ha(c.align->first), t.set_va(c.align->second);
    r.draw_text(gc, 200, 50, "Mg x", font, 0, false, c.align ? &t : nullptr);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].pts[0], (Point{c.x, c.y}));
    EXPECT_EQ(r.calls[0].w, static_cast<int>(W));
  }
  EXPECT_THROW(r.draw_text(gc, std::nan(""), 0, "x", font, 0), std::invalid_argument);
}

TEST(ChartRendererPixels, ImagesAreFlippedAndPlacedFromTheirBottomLeft) {
  auto s = make_surface(50, 100);
  SDL_FillRect(s.get(), nullptr, 0);
  ChartRenderer r(100);
  r.surface = s.get();
  chart::ChartGraphicsContext gc;
  // Row 0 (the bottom row of the picture) red, row 1 blue.
  plot::Image im{2, 3, {}};
  for (int i = 0; i < 3; ++i) im.rgba.insert(im.rgba.end(), {255, 0, 0, 255});
  for (int i = 0; i < 3; ++i) im.rgba.insert(im.rgba.end(), {0, 0, 255, 255});
  r.draw_image(gc, 10, 20, im);
  EXPECT_TRUE(same(pixel(s.get(), 10, 78), {0, 0, 255, 255}));
  EXPECT_TRUE(same(pixel(s.get(), 12, 79), {255, 0, 0, 255}));
  EXPECT_TRUE(same(pixel(s.get(), 10, 77), {0, 0, 0, 255}));
  EXPECT_TRUE(same(pixel(s.get(), 13, 78), {0, 0, 0, 255}));
  im.rgba.pop_back();
  EXPECT_THROW(r.draw_image(gc, 0, 0, im), std::invalid_argument);
}

TEST(ChartRendererPixels, ThickAndThinLinesAndFillsReachThePixels) {
  auto s = make_surface(100, 100);
  ChartRenderer r(100);
  r.surface = s.get();
  r.clear();
  chart::ChartGraphicsContext gc;
  gc.set_foreground({0, 0.5, 0, 1});
  gc.set_linewidth(5);
  // A horizontal line at display y = 50 (surface row 50), 5 pixels thick.
  r.draw_path(gc, plot::Path({{10, 50}, {90, 50}}), plot::Affine2D{});
  for (int y : {48, 50, 52}) EXPECT_TRUE(same(pixel(s.get(), 50, y), {0, 127, 0, 255})) << y;
  EXPECT_TRUE(same(pixel(s.get(), 50, 55), {255, 255, 255, 255}));
  // A steep line: the thickness is across the line.
  r.draw_path(gc, plot::Path({{20, 0}, {20, 40}}), plot::Affine2D{});
  for (int x : {18, 20, 22}) EXPECT_TRUE(same(pixel(s.get(), x, 80), {0, 127, 0, 255})) << x;
  // Non-finite and huge coordinates never fail.
  const double inf = std::numeric_limits<double>::infinity();
  r.draw_path(gc, plot::Path({{0, 0}, {inf, 5}, {1e300, -1e300}, {5, 5}}), plot::Affine2D{});
  gc.set_linewidth(1);
  r.draw_path(gc, plot::Path({{-1e12, 3}, {1e12, 3}}), plot::Affine2D{});
  EXPECT_FALSE(same(pixel(s.get(), 70, 97), {255, 255, 255, 255}));
  // A filled box with a face colour.
  r.draw_path(gc, plot::Path::rectangle({60, 60, 80, 80}), plot::Affine2D{}, plot::Rgba{1, 0, 0, 0.2});
  r.flush();
  EXPECT_TRUE(same(pixel(s.get(), 70, 30), {255, 0, 0, 255}));
}

TEST(ChartRendererPixels, ClearAndCopyFromBboxGiveAWhiteCopyOfTheWholeSurface) {
  auto s = make_surface(30, 20);
  ChartRenderer r(100);
  EXPECT_THROW(r.clear(), std::logic_error);  // no surface yet
  r.surface = s.get();
  r.clear();
  auto region = r.copy_from_bbox({1, 2, 3, 4});
  auto* cr = dynamic_cast<chart::ChartRegion*>(region.get());
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->surface->w, 30);
  EXPECT_EQ(cr->surface->h, 20);
  EXPECT_EQ(cr->bbox, (plot::Bbox{1, 2, 3, 4}));
  for (auto [x, y] : {std::pair{0, 0}, {29, 19}, {15, 10}})
    EXPECT_TRUE(same(pixel(cr->surface.get(), x, y), {255, 255, 255, 255}));
  EXPECT_FALSE(r.flipy());
  EXPECT_EQ(r.get_canvas_width_height(), (std::pair<double, double>{100, 100}));
  EXPECT_EQ(r.points_to_pixels(7.5), 7.5);
  EXPECT_NE(dynamic_cast<chart::ChartGraphicsContext*>(r.new_gc().get()), nullptr);
}

namespace {

// Thick lines painted the plain way, piece by piece: for each pixel step
// along the major axis a span of round(w·L/|major|) pixels across, from the
// 16.16 fixed-point start; a disc of rows at every point. The renderer
// gathers the same pixels and writes each once; the pictures must agree.
void paint_thick_polyline(SDL_Surface* s, const std::vector<Point>& pts, int w, Uint32 color) {
  auto px = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
  auto put = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    auto* row = static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    reinterpret_cast<Uint32*>(row)[x] = color;
  };
  auto disc = [&](Point c) {
    const double r = w / 2.0;
    const int top = px(c.y - r), cx = px(c.x);
    for (int j = 0; j < w; ++j) {
      const double off = j + 0.5 - r;
      const double half = std::sqrt(std::max(0.0, r * r - off * off));
      for (int x = cx + px(-half); x <= cx + px(half) - 1; ++x) put(x, top + j);
    }
  };
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const Point a = pts[i - 1], b{a.x + (pts[i].x - a.x), a.y + (pts[i].y - a.y)};
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len > 1e-9) {
      const bool xm = std::abs(dx) >= std::abs(dy);
      const double dmaj = xm ? dx : dy, dmin = xm ? dy : dx, amaj = xm ? a.x : a.y, amin = xm ? a.y : a.x;
      const double t = w * len / std::abs(dmaj);
      const int count = std::max(1, px(t));
      const int m0 = std::max(px(std::min(amaj, amaj + dmaj)), 0);
      const int m1 = std::min(px(std::max(amaj, amaj + dmaj)), (xm ? s->w : s->h) - 1);
      const double slope = dmin / dmaj;
      const auto start = std::llround((amin + (m0 - amaj) * slope - t / 2 + 0.5) * 65536.0);
      const auto step = std::llround(slope * 65536.0);
      for (int m = m0; m <= m1; ++m) {
        const long long s0 = (start + step * (m - m0)) >> 16;
        for (long long k = s0; k < s0 + count; ++k) xm ? put(m, static_cast<int>(k)) : put(static_cast<int>(k), m);
      }
    }
    disc(a), disc(b);
  }
}

}  // namespace

TEST(ChartRendererPixels, ThickPolylinesPaintTheUnionOfTheirPieces) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  // Shapes of the chart: columns of near-vertical jitter, shallow runs,
  // long steep strokes across 64-row boundaries, points just off the edges.
  for (int trial = 0; trial < 40; ++trial) {
    const int w = 2 + trial % 7;
    auto got = make_surface(150, 140), want = make_surface(150, 140);
    std::vector<Point> pts;
    double x = -w - 1 + 2 * u(rng), y = 70;
    const int n = 20 + trial * 7 % 100;  // short of the length where paths are simplified
    for (int i = 0; i < n; ++i) {
      x += trial % 3 == 0 ? 0.3 * u(rng) : (trial % 3 == 1 ? 2.5 * u(rng) : 0.05 + u(rng));
      y = std::clamp(y + (u(rng) - 0.5) * (trial % 4 == 0 ? 150 : 25), -w - 1.0, 140.0 + w + 1);
      pts.push_back({std::min(x, 150.0 + w + 1), y});
    }
    ChartRenderer r(100);
    r.surface = got.get();
    r.clear();
    SDL_FillRect(want.get(), nullptr, SDL_MapRGB(want->format, 255, 255, 255));
    chart::ChartGraphicsContext gc;
    gc.set_foreground({0.5, 0, 0.5, 1});
    gc.set_linewidth(w);
    gc.set_antialiased(false);
    r.draw_path(gc, plot::Path(pts), plot::IdentityTransform{});
    r.flush();
    paint_thick_polyline(want.get(), pts, w, SDL_MapRGB(want->format, 127, 0, 127));
    int differing = 0;
    for (int py = 0; py < 140; ++py)
      for (int qx = 0; qx < 150; ++qx) differing += !same(pixel(got.get(), qx, py), pixel(want.get(), qx, py));
    EXPECT_EQ(differing, 0) << "trial " << trial << ", width " << w;
  }
}
