// The chart backend: figures that are surfaces, the canvas draw and blit
// modes, saving, regions, the display hooks and the registration warning.
#include "chart/chart_backend.hpp"

#include "plot/rc.hpp"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

using chart::ChartCanvas;
using chart::ChartManager;
using chart::FigureSurface;

// fontconfig keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
constexpr SDL_Color kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// Counts pixels of exactly this colour.
int count_color(const chart::RasterSurface& s, SDL_Color c) {
  int n = 0;
  for (int y = 0; y < s.get_height(); ++y)
    for (int x = 0; x < s.get_width(); ++x) n += same(s.get_at(x, y), c);
  return n;
}

std::filesystem::path output_dir() {
  const char* d = std::getenv("DIPOLE_TEST_OUTPUT");
  return d != nullptr ? d : std::filesystem::temp_directory_path();
}

class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    plot::rc_restore_defaults();
    chart::register_backend();
    plot::use(chart::BACKEND_NAME);
  }
  void TearDown() override {
    plot::close_all();
    plot::use("base");
  }
  // A figure with a canvas and manager, as the plotting layer makes them.
  FigureSurface& new_figure(double w = 2, double h = 1) {
    plot::FigureArgs args;
    args.width = w, args.height = h;
    return dynamic_cast<FigureSurface&>(plot::figure(args));
  }
  ChartCanvas& canvas_of(FigureSurface& f) { return *f.chart_canvas(); }
};

}  // namespace

TEST(BackendRegistration, WritesOneWarningLineOnce) {
  testing::internal::CaptureStderr();
  chart::register_backend();
  chart::register_backend();
  const std::string err = testing::internal::GetCapturedStderr();
  // The first registration may have happened in another test of this run.
  if (!err.empty()) {
    EXPECT_EQ(err.rfind("chart.chart_backend ", 0), 0u) << err;
    EXPECT_NE(err.find("in development"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  }
  testing::internal::CaptureStderr();
  chart::register_backend();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(BackendTest, EveryNewFigureIsAFigureSurfaceOfItsPixelSize) {
  plot::FigureArgs args;
  args.width = 10, args.height = 5, args.dpi = 100;
  args.kind = [](const plot::FigureArgs& a) { return std::make_unique<plot::Figure>(a); };
  auto* fig = dynamic_cast<FigureSurface*>(&plot::figure(args));
  ASSERT_NE(fig, nullptr);
  EXPECT_EQ(fig->get_size(), (std::pair{1000, 500}));
  EXPECT_EQ(fig->get_size_inches(), (std::pair{10.0, 5.0}));
  ASSERT_NE(fig->chart_canvas(), nullptr);
  EXPECT_EQ(fig->chart_canvas()->figure, fig);
  EXPECT_NE(dynamic_cast<ChartManager*>(plot::get_fig_manager(*fig)), nullptr);
  EXPECT_EQ(count_color(*fig, kBlack), 1000 * 500);  // new pixels are black
  args.width = 1.234;                                // fractions of pixels are dropped
  EXPECT_EQ(dynamic_cast<FigureSurface&>(plot::figure(args)).get_width(), 123);
  args.width = std::nan("");
  EXPECT_THROW(plot::figure(args), std::invalid_argument);
  EXPECT_EQ(chart::color_fractions({255, 0, 51, 255}), (plot::Rgba{1, 0, 0.2, 1}));
}

TEST_F(BackendTest, OnlyTheSecondDrawClearsTheSurface) {
  FigureSurface& fig = new_figure();
  fig.patch().set_visible(false);
  ChartCanvas& canvas = canvas_of(fig);
  canvas.draw();
  EXPECT_EQ(count_color(fig, kBlack), 200 * 100);
  canvas.draw();
  EXPECT_EQ(count_color(fig, kWhite), 200 * 100);
  EXPECT_EQ(&canvas.get_renderer(), canvas.renderer.get());  // kept while the figure stays
}

TEST_F(BackendTest, BlitModeDrawsOnlyAnimatedArtists) {
  FigureSurface& plain = new_figure();
  canvas_of(plain).blit();
  EXPECT_TRUE(canvas_of(plain).blitting);
  canvas_of(plain).draw();
  EXPECT_EQ(count_color(plain, kWhite), 200 * 100);

  FigureSurface& fig = new_figure();
  plot::Axes& ax = fig.add_subplot();
  std::vector<double> x{0, 1}, y{0, 1};
  ax.plot(x, y, "red").set_animated(true);
  ax.plot(x, y, "blue");
  for (const auto& l : ax.get_lines()) l->set_linewidth(5);
  fig.figimage(plot::Image{1, 1, {0, 255, 0, 255}}, 5, 5).set_animated(true);
  canvas_of(fig).blit();
  canvas_of(fig).draw();
  EXPECT_GT(count_color(fig, {255, 0, 0, 255}), 20);
  EXPECT_EQ(count_color(fig, {0, 0, 255, 255}), 0);
  EXPECT_EQ(count_color(fig, {0, 255, 0, 255}), 1);
  EXPECT_EQ(count_color(fig, kBlack), 0);  // no spines or ticks either

  // The list: figure-level animated artists by z-order, then the axes' ones;
  // sub-figures, their children and the background stay out.
  plot::SubFigure& sub = fig.add_subfigure({0, 0, 0.5, 0.5});
  sub.set_animated(true);
  sub.text(0.1, 0.1, "in sub").set_animated(true);
  plot::Text& late = fig.text(0.5, 0.5, "late");
  late.set_animated(true);
  late.set_zorder(-5);
  fig.patch().set_animated(true);
  auto list = fig.get_interactive_artists(*canvas_of(fig).renderer);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], &late);
  EXPECT_EQ(list[2], ax.get_lines()[0].get());
}

TEST_F(BackendTest, SetBoundingRectResizesInInchesAndDraws) {
  FigureSurface& fig = new_figure();
  canvas_of(fig).draw();
  fig.set_bounding_rect({300, 400, 640, 480});
  EXPECT_DOUBLE_EQ(fig.get_size_inches().first, 6.4);
  EXPECT_DOUBLE_EQ(fig.get_size_inches().second, 4.8);
  EXPECT_EQ(fig.get_size(), (std::pair{640, 480}));
  EXPECT_EQ(count_color(fig, kWhite), 640 * 480);
}

TEST_F(BackendTest, TheFiveExtensionsWriteFilesThatDecodeToTheFiguresPixels) {
  FigureSurface& fig = new_figure(1.6, 1.2);
  plot::Axes& ax = fig.add_subplot();
  std::vector<double> x{0, 1, 2}, y{2, 0, 1};
  ax.plot(x, y, "purple");
  ax.set_title("T");
  for (const char* ext : {"jpeg", "jpg", "png", "bmp", "tga"}) {
    const auto path = output_dir() / (std::string("chart_save.") + ext);
    std::filesystem::remove(path);
    fig.savefig(path.string());
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr) << ext;
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    double diff = 0;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const SDL_Color c = fig.get_at(px, py);
        const unsigned char* d = data + (py * w + px) * 3;
        diff += std::abs(d[0] - c.r) + std::abs(d[1] - c.g) + std::abs(d[2] - c.b);
      }
    stbi_image_free(data);
    const bool lossy = std::string(ext).starts_with("jp");
    EXPECT_LT(diff / (w * h * 3), lossy ? 6.0 : 1e-9) << ext;
  }
  EXPECT_EQ(canvas_of(fig).get_default_filetype(), "jpg");
  EXPECT_EQ(canvas_of(fig).get_supported_filetypes().at("tga"), "Truevision Graphics Adapter");
  EXPECT_THROW(fig.savefig((output_dir() / "chart_save.gif").string()), std::invalid_argument);
}

TEST_F(BackendTest, RegionsCopyTheWholeSurfaceAndCannotBeRestoredIntoABox) {
  FigureSurface& fig = new_figure();
  ChartCanvas& canvas = canvas_of(fig);
  canvas.draw();
  auto region = canvas.copy_from_bbox({0, 0, 10, 10});
  fig.fill({0, 0, 0, 255});
  EXPECT_THROW(canvas.restore_region(*region, plot::Bbox{0, 0, 10, 10}), std::invalid_argument);
  EXPECT_EQ(count_color(fig, kBlack), 200 * 100);
  canvas.restore_region(*region);
  EXPECT_EQ(count_color(fig, kWhite), 200 * 100);
}

TEST_F(BackendTest, InertSettersChangeNothing) {
  FigureSurface& fig = new_figure();
  canvas_of(fig).draw();
  const Uint8 alpha = fig.get_alpha();
  fig.set_alpha();
  fig.set_at();
  fig.set_clip();
  fig.set_colorkey();
  fig.set_masks();
  fig.set_palette();
  fig.set_palette_at();
  fig.set_shifts();
  EXPECT_EQ(fig.get_alpha(), alpha);
  EXPECT_EQ(count_color(fig, kWhite), 200 * 100);
}

TEST_F(BackendTest, DisplayShowAndEventLoopRunHeadless) {
  FigureSurface& fig = new_figure();
  auto* manager = dynamic_cast<ChartManager*>(plot::get_fig_manager(fig));
  ASSERT_NE(manager, nullptr);
  EXPECT_THROW(canvas_of(fig).flush_events(), std::logic_error);  // no display yet
  SDL_Surface* d1 = manager->get_main_display();
  EXPECT_EQ(manager->get_main_display(), d1);
  EXPECT_EQ(d1->w, 200);
  fig.set_bounding_rect({0, 0, 120, 80});
  SDL_Surface* d2 = manager->get_main_display();
  EXPECT_EQ(d2->w, 120);
  EXPECT_EQ(d2->h, 80);

  // The manager's own default returns after one frame.
  manager->show();
  canvas_of(fig).flush_events();

  // start_event_loop(0) returns at once and leaves the queue alone.
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  SDL_PushEvent(&user);
  canvas_of(fig).start_event_loop(0);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
  // A short interval takes about that long and takes the events.
  auto t0 = std::chrono::steady_clock::now();
  canvas_of(fig).start_event_loop(0.2);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(secs, 0.18);
  EXPECT_LT(secs, 1.5);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 0);

  // The entry point without a block loops until a window close, then the
  // graphics layer is shut down.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  t0 = std::chrono::steady_clock::now();
  chart::show();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);

  // A close during a long event loop ends it early.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  SDL_PushEvent(&quit);
  t0 = std::chrono::steady_clock::now();
  canvas_of(fig).start_event_loop(5);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}
