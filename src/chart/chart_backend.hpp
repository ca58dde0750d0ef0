// The chart backend: a figure that is also a raster surface, its canvas
// and manager, and the entry points the plotting layer looks up once the
// backend is selected.
//
//   plot::use(BACKEND_NAME) after register_backend() makes every new figure
//   a FigureSurface with a ChartCanvas and a ChartManager. Drawing the canvas
//   paints the figure into its own pixels, which can then be copied onto
//   any surface like an image.
//
// Index: RasterSurface · FigureSurface · ChartCanvas · ChartManager · entry points
#pragma once

#include "chart/chart_renderer.hpp"
#include "geometry/surface.hpp"

#include "plot/backend.hpp"
#include "plot/figure.hpp"

#include <SDL2/SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace chart {

// The unit's full name: the registry name, the logger's name, and the
// first words of the warning it writes when registered.
inline constexpr const char* BACKEND_NAME = "chart.chart_backend";

// A colour of 0..255 components as four fractions (each divided by 255).
plot::Rgba color_fractions(SDL_Color c);

// =====================================================================
// [SECTION] RasterSurface
// =====================================================================
// A surface of the graphics layer: 32-bit pixels without alpha (XRGB8888),
// all zero (black) when made.
class RasterSurface {
 public:
  RasterSurface() = default;
  RasterSurface(int width, int height) { recreate(width, height); }
  virtual ~RasterSurface() = default;

  SDL_Surface* sdl() const { return pixels_.get(); }
  std::pair<int, int> get_size() const;
  int get_width() const { return get_size().first; }
  int get_height() const { return get_size().second; }
  Uint8 get_alpha() const;
  SDL_Color get_at(int x, int y) const;
  void set_alpha(Uint8 alpha);
  void set_at(int x, int y, SDL_Color c);
  void set_clip(std::optional<SDL_Rect> rect);
  void set_colorkey(std::optional<SDL_Color> key);
  void fill(SDL_Color c);
  // Copies the whole surface onto `dst` with its top-left corner at (x, y).
  void blit_onto(SDL_Surface* dst, int x, int y) const;

 protected:
  // New pixels of this size (all zero); the old ones are lost.
  void recreate(int width, int height);

 private:
  gfx::SurfacePtr pixels_;
};

class ChartCanvas;

// =====================================================================
// [SECTION] FigureSurface
// =====================================================================
class FigureSurface : public RasterSurface, public plot::Figure {
 public:
  // The figure from `args`, then pixels of its size: width and height in
  // inches times dots per inch, truncated. Throws std::invalid_argument for
  // a size that is not a finite, non-negative number of pixels.
  explicit FigureSurface(const plot::FigureArgs& args = {});

  // The surface's, not the figure's (which stays in inches).
  using RasterSurface::get_alpha;
  using RasterSurface::get_size;

  // The canvas drawing this figure (the one linked as plot::Figure::canvas).
  ChartCanvas* chart_canvas() const;

  // Resizes to rect.w × rect.h pixels (position ignored): the size in inches
  // becomes pixels / dpi, the pixels are made anew, and the canvas draws.
  void set_bounding_rect(const SDL_Rect& rect);
  // The figure's own drawing.
  void draw(plot::RendererBase& renderer) override { plot::Figure::draw(renderer); }

  // Inert: a chart keeps its own alpha, clip, key, masks, palette and shifts.
  void set_alpha() {}
  void set_at() {}
  void set_clip() {}
  void set_colorkey() {}
  void set_masks() {}
  void set_palette() {}
  void set_palette_at() {}
  void set_shifts() {}

  // What blitting mode draws: the figure's animated artists (not in
  // sub-figures, not the background) by z-order, then the animated
  // children of the figure's own axes, in their order.
  std::vector<plot::Artist*> get_interactive_artists(plot::RendererBase& renderer);

 private:
  void make_pixels();
};

// =====================================================================
// [SECTION] ChartCanvas
// =====================================================================
class ChartCanvas : public plot::FigureCanvasBase {
 public:
  explicit ChartCanvas(FigureSurface* figure = nullptr);
  explicit ChartCanvas(std::unique_ptr<FigureSurface> figure);

  // The same object as plot::FigureCanvasBase::figure, with its own type.
  FigureSurface* figure = nullptr;
  bool blitting = false;                    // set by blit(), never reset
  std::unique_ptr<ChartRenderer> renderer;  // made by the first get_renderer()
  const plot::Figure* _last_fig = nullptr;  // the figure `renderer` was made for
  SDL_Surface* main_display = nullptr;      // the window surface a manager opened

  // Extension → description, shared by all canvases.
  static const std::map<std::string, std::string>& filetypes();
  std::map<std::string, std::string> get_supported_filetypes() const override { return filetypes(); }
  std::string get_default_filetype() const override { return "jpg"; }

  // The renderer for the current figure; a reused one is cleared to white
  // when `cleared`, a new one never is.
  ChartRenderer& get_renderer(bool cleared = false);
  // Paints the figure (or, in blitting mode, its animated artists) into its pixels.
  void draw() override;
  void blit(std::optional<plot::Bbox> bbox = std::nullopt) override;
  std::unique_ptr<plot::Region> copy_from_bbox(const plot::Bbox& bbox) override;
  // Copies a region back at (0, 0), or at (0, xy) when xy is given; restoring
  // into a box is not supported and throws std::invalid_argument.
  void restore_region(const plot::Region& region, std::optional<plot::Bbox> bbox = std::nullopt,
                      std::optional<double> xy = std::nullopt) override;
  void flush_events() override;
  // Takes every pending event; a window close shuts the graphics layer down.
  void quit_event_check();
  // Waits `interval` seconds at 60 ticks a second, ending early on a window close.
  void start_event_loop(double interval) override;

 private:
  void install_savers();  // the common save routine under every extension of the table
  void save(const std::string& filename);
};

// =====================================================================
// [SECTION] ChartManager
// =====================================================================
class ChartManager : public plot::FigureManagerBase {
 public:
  ChartManager(std::unique_ptr<ChartCanvas> canvas, int num);

  ChartCanvas* canvas;

  // The window surface at the figure's pixel size (opened or resized as needed).
  SDL_Surface* get_main_display();
  // Shows the figure; only without a `block` value does it then loop until
  // the window is closed.
  void show(std::optional<bool> block);
  void show() override { show(true); }
};

// =====================================================================
// [SECTION] Entry points
// =====================================================================
using FigureCanvas = ChartCanvas;
using FigureManager = ChartManager;

// show(block) on every open figure's manager, in order.
void show(std::optional<bool> block = std::nullopt);
// A FigureSurface from `args` (a requested figure kind is ignored), with
// its canvas and manager.
std::unique_ptr<ChartManager> new_figure_manager(int num, const plot::FigureArgs& args);
std::unique_ptr<ChartManager> new_figure_manager_given_figure(int num, std::unique_ptr<FigureSurface> figure);
void draw_if_interactive();

// Registers the backend with the plotting layer under BACKEND_NAME. The first
// call also creates the logger and writes its one warning line to standard
// error; later calls do neither.
void register_backend();

}  // namespace chart
