#include "chart/chart_backend.hpp"

#include "geometry/text_log.hpp"

#include "chart/image_export.hpp"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace chart {

plot::Rgba color_fractions(SDL_Color c) { return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

namespace {

// --- The display window and the graphics layer's shutdown ----------------

struct Display {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window's surface, while it is valid
};

Display& display() {
  static Display d;
  return d;
}

bool is_close_event(const SDL_Event& e) {
  return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

// Shuts the graphics layer down (the user closed the window).
void shut_down_graphics() {
  Display& d = display();
  if (d.surface != nullptr) gfx::forget(d.surface);
  if (d.window != nullptr) SDL_DestroyWindow(d.window);
  d = {};
  SDL_Quit();
}

// Takes every pending event; true when one of them closed the window.
bool drain_events() {
  bool closed = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) closed = closed || is_close_event(e);
  return closed;
}

// Paces a loop: tick(fps) waits until 1/fps seconds have passed since the
// previous tick and returns the milliseconds that did pass.
class FrameClock {
 public:
  Uint32 tick(int fps) {
    const Uint32 frame = 1000u / static_cast<Uint32>(fps);
    const Uint32 spent = SDL_GetTicks() - last_;
    if (spent < frame) SDL_Delay(frame - spent);
    const Uint32 now = SDL_GetTicks();
    const Uint32 ms = now - last_;
    last_ = now;
    return ms;
  }

 private:
  Uint32 last_ = SDL_GetTicks();
};

void update_display() {
  Display& d = display();
  if (d.window != nullptr && SDL_UpdateWindowSurface(d.window) != 0) gfx::throw_sdl_error("SDL_UpdateWindowSurface");
}

int whole_pixels(double v, const char* what) {
  if (!std::isfinite(v) || v < 0 || v > 1e5)
    throw std::invalid_argument(std::string("figure ") + what + " is not a usable number of pixels");
  return static_cast<int>(v);
}

}  // namespace

// =====================================================================
// [SECTION] RasterSurface
// =====================================================================

void RasterSurface::recreate(int width, int height) {
  pixels_ = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888),
                       "SDL_CreateRGBSurfaceWithFormat");
}

std::pair<int, int> RasterSurface::get_size() const {
  return pixels_ ? std::pair{pixels_->w, pixels_->h} : std::pair{0, 0};
}

Uint8 RasterSurface::get_alpha() const {
  Uint8 a = 255;
  if (pixels_) SDL_GetSurfaceAlphaMod(pixels_.get(), &a);
  return a;
}

SDL_Color RasterSurface::get_at(int x, int y) const {
  if (!pixels_ || x < 0 || y < 0 || x >= pixels_->w || y >= pixels_->h)
    throw std::out_of_range("pixel outside the surface");
  const auto* row = static_cast<const std::uint8_t*>(pixels_->pixels) + static_cast<std::ptrdiff_t>(y) * pixels_->pitch;
  Uint32 v = *reinterpret_cast<const Uint32*>(row + x * 4);
  SDL_Color c{0, 0, 0, 255};
  SDL_GetRGB(v, pixels_->format, &c.r, &c.g, &c.b);
  return c;
}

void RasterSurface::set_alpha(Uint8 alpha) {
  if (pixels_) SDL_SetSurfaceAlphaMod(pixels_.get(), alpha);
}

void RasterSurface::set_at(int x, int y, SDL_Color c) {
  if (!pixels_ || x < 0 || y < 0 || x >= pixels_->w || y >= pixels_->h) return;
  SDL_Rect r{x, y, 1, 1};
  SDL_FillRect(pixels_.get(), &r, SDL_MapRGB(pixels_->format, c.r, c.g, c.b));
}

void RasterSurface::set_clip(std::optional<SDL_Rect> rect) {
  if (pixels_) SDL_SetClipRect(pixels_.get(), rect ? &*rect : nullptr);
}

void RasterSurface::set_colorkey(std::optional<SDL_Color> key) {
  if (!pixels_) return;
  if (key)
    SDL_SetColorKey(pixels_.get(), SDL_TRUE, SDL_MapRGB(pixels_->format, key->r, key->g, key->b));
  else
    SDL_SetColorKey(pixels_.get(), SDL_FALSE, 0);
}

void RasterSurface::fill(SDL_Color c) {
  if (pixels_) SDL_FillRect(pixels_.get(), nullptr, SDL_MapRGB(pixels_->format, c.r, c.g, c.b));
}

void RasterSurface::blit_onto(SDL_Surface* dst, int x, int y) const {
  if (dst == nullptr || !pixels_) throw std::logic_error("no surface to copy onto");
  SDL_Rect at{x, y, 0, 0};
  if (SDL_BlitSurface(pixels_.get(), nullptr, dst, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  textlog::boxed(dst, {x, y, pixels_->w, pixels_->h}, "chart");
  textlog::moved(pixels_.get(), dst, x, y);
}

// =====================================================================
// [SECTION] FigureSurface
// =====================================================================

FigureSurface::FigureSurface(const plot::FigureArgs& args) : RasterSurface(), plot::Figure(args) { make_pixels(); }

void FigureSurface::make_pixels() {
  const plot::Bbox b = bbox();
  recreate(whole_pixels(b.width(), "width"), whole_pixels(b.height(), "height"));
}

ChartCanvas* FigureSurface::chart_canvas() const { return dynamic_cast<ChartCanvas*>(canvas); }

void FigureSurface::set_bounding_rect(const SDL_Rect& rect) {
  const double d = get_dpi();
  set_size_inches(rect.w / d, rect.h / d);
  recreate(whole_pixels(rect.w, "width"), whole_pixels(rect.h, "height"));
  if (ChartCanvas* c = chart_canvas()) {
    if (c->renderer) c->renderer->surface = sdl();  // the old pixels are gone
    c->draw();
  }
}

std::vector<plot::Artist*> FigureSurface::get_interactive_artists(plot::RendererBase& renderer) {
  std::vector<plot::Artist*> list = get_children();
  for (plot::SubFigure* sf : subfigs()) {
    std::erase(list, sf);
    for (plot::Artist* c : sf->get_children()) std::erase(list, c);
  }
  std::erase(list, &patch());
  std::erase_if(list, [](plot::Artist* a) { return !a->get_animated(); });
  std::stable_sort(list.begin(), list.end(),
                   [](const plot::Artist* a, const plot::Artist* b) { return a->get_zorder() < b->get_zorder(); });

  auto apply_aspect = [&](plot::Axes& ax) {
    if (ax.locator)
      ax.apply_aspect(ax.locator(ax, renderer));
    else
      ax.apply_aspect();
  };
  for (plot::Axes* ax : axes()) {
    apply_aspect(*ax);
    for (plot::Artist* child : ax->get_children()) {
      if (child->get_animated()) list.push_back(child);
      if (plot::Axes* inner = child->as_axes()) apply_aspect(*inner);
    }
  }
  return list;
}

// =====================================================================
// [SECTION] ChartCanvas
// =====================================================================

const std::map<std::string, std::string>& ChartCanvas::filetypes() {
  static const std::map<std::string, std::string> table{
      {"jpeg", "Joint Photographic Experts Group"}, {"jpg", "Joint Photographic Experts Group"},
      {"png", "Portable Network Graphics"},         {"bmp", "Bitmap Image File"},
      {"tga", "Truevision Graphics Adapter"},
  };
  return table;
}

ChartCanvas::ChartCanvas(FigureSurface* fig) : plot::FigureCanvasBase(fig), figure(fig) { install_savers(); }

ChartCanvas::ChartCanvas(std::unique_ptr<FigureSurface> fig)
    : plot::FigureCanvasBase(std::move(fig)), figure(static_cast<FigureSurface*>(plot::FigureCanvasBase::figure)) {
  install_savers();
}

void ChartCanvas::install_savers() {
  for (const auto& [ext, description] : filetypes()) print_ops_[ext] = [this](const std::string& f) { save(f); };
}

// One routine for every extension: the format follows the file name.
void ChartCanvas::save(const std::string& filename) {
  draw();
  write_image(figure->sdl(), filename);
}

ChartRenderer& ChartCanvas::get_renderer(bool cleared) {
  if (figure == nullptr) throw std::logic_error("the canvas has no figure");
  if (renderer && _last_fig == figure) {
    if (cleared) renderer->clear();
  } else {
    renderer = std::make_unique<ChartRenderer>(figure->get_dpi());
    _last_fig = figure;
  }
  return *renderer;
}

void ChartCanvas::draw() {
  ChartRenderer& r = get_renderer(true);
  r.surface = figure->sdl();
  if (blitting) {
    for (plot::Artist* a : figure->get_interactive_artists(r)) a->draw(r);
  } else {
    figure->draw(r);
  }
  r.flush();
}

void ChartCanvas::blit(std::optional<plot::Bbox>) {
  ChartRenderer& r = get_renderer(false);
  r.surface = figure->sdl();
  blitting = true;
}

std::unique_ptr<plot::Region> ChartCanvas::copy_from_bbox(const plot::Bbox& bbox) {
  return get_renderer(false).copy_from_bbox(bbox);
}

void ChartCanvas::restore_region(const plot::Region& region, std::optional<plot::Bbox> bbox, std::optional<double> xy) {
  if (bbox) throw std::invalid_argument("restoring a region into a box is not supported");
  const auto* r = dynamic_cast<const ChartRegion*>(&region);
  if (r == nullptr || !r->surface) throw std::invalid_argument("not a region of this backend");
  int y = 0;
  if (xy) {
    if (!std::isfinite(*xy) || std::abs(*xy) > 1e6) throw std::invalid_argument("region position is not finite");
    y = static_cast<int>(*xy);
  }
  SDL_SetSurfaceBlendMode(r->surface.get(), SDL_BLENDMODE_NONE);
  SDL_Rect at{0, y, 0, 0};
  if (SDL_BlitSurface(r->surface.get(), nullptr, figure->sdl(), &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
}

void ChartCanvas::flush_events() {
  if (main_display == nullptr || main_display != display().surface)
    throw std::logic_error("no display is open for this figure");
  figure->blit_onto(main_display, 0, 0);
  update_display();
  quit_event_check();
}

void ChartCanvas::quit_event_check() {
  if (drain_events()) shut_down_graphics();
}

void ChartCanvas::start_event_loop(double interval) {
  FrameClock clock;
  double elapsed = 0;
  while (elapsed < interval) {  // false at once for 0 and for NaN
    const bool closed = drain_events();
    elapsed += clock.tick(60) / 1000.0;
    if (closed) {
      shut_down_graphics();
      break;
    }
  }
}

// =====================================================================
// [SECTION] ChartManager
// =====================================================================

ChartManager::ChartManager(std::unique_ptr<ChartCanvas> c, int num)
    : plot::FigureManagerBase(std::move(c), num), canvas(static_cast<ChartCanvas*>(&base_canvas())) {}

SDL_Surface* ChartManager::get_main_display() {
  const auto [w, h] = canvas->figure->get_size();
  Display& d = display();
  SDL_Surface* m = canvas->main_display;
  if (m != nullptr && m == d.surface && m->w == w && m->h == h) return m;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    gfx::throw_sdl_error("SDL_InitSubSystem");
  if (d.surface != nullptr) gfx::forget(d.surface);
  if (d.window == nullptr) {
    d.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, SDL_WINDOW_SHOWN);
    if (d.window == nullptr) gfx::throw_sdl_error("SDL_CreateWindow");
  } else {
    SDL_SetWindowSize(d.window, w, h);
  }
  d.surface = SDL_GetWindowSurface(d.window);
  if (d.surface == nullptr) gfx::throw_sdl_error("SDL_GetWindowSurface");
  SDL_FillRect(d.surface, nullptr, SDL_MapRGB(d.surface->format, 255, 255, 255));
  canvas->main_display = d.surface;
  return d.surface;
}

void ChartManager::show(std::optional<bool> block) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
    gfx::throw_sdl_error("SDL_InitSubSystem");
  SDL_Surface* screen = get_main_display();
  FrameClock clock;
  if (!canvas->blitting) canvas->draw();
  canvas->figure->blit_onto(screen, 0, 0);
  update_display();
  if (block.has_value()) return;
  for (bool finished = false; !finished;) {
    const bool closed = drain_events();
    update_display();
    clock.tick(60);
    if (closed) {
      shut_down_graphics();
      finished = true;
    }
  }
}

// =====================================================================
// [SECTION] Entry points
// =====================================================================

void show(std::optional<bool> block) {
  for (plot::FigureManagerBase* m : plot::get_all_fig_managers())
    if (auto* cm = dynamic_cast<ChartManager*>(m)) cm->show(block);
}

std::unique_ptr<ChartManager> new_figure_manager(int num, const plot::FigureArgs& args) {
  return new_figure_manager_given_figure(num, std::make_unique<FigureSurface>(args));
}

std::unique_ptr<ChartManager> new_figure_manager_given_figure(int num, std::unique_ptr<FigureSurface> figure) {
  auto canvas = std::make_unique<ChartCanvas>(std::move(figure));
  return std::make_unique<ChartManager>(std::move(canvas), num);
}

void draw_if_interactive() {}

void register_backend() {
  plot::Backend b;
  b.name = BACKEND_NAME;
  b.new_figure_manager = [](int num, const plot::FigureArgs& args) -> std::unique_ptr<plot::FigureManagerBase> {
    return new_figure_manager(num, args);
  };
  b.new_figure_manager_given_figure =
      [](int num, std::unique_ptr<plot::Figure> fig) -> std::unique_ptr<plot::FigureManagerBase> {
    auto* fs = dynamic_cast<FigureSurface*>(fig.get());
    if (fs == nullptr) throw std::invalid_argument("the chart backend draws FigureSurface figures only");
    fig.release();
    return new_figure_manager_given_figure(num, std::unique_ptr<FigureSurface>(fs));
  };
  b.show = [](std::optional<bool> block) { show(block); };
  b.draw_if_interactive = [] { draw_if_interactive(); };
  plot::register_backend(std::move(b));

  static bool warned = false;
  if (warned) return;
  warned = true;
  auto logger = spdlog::get(BACKEND_NAME);
  if (!logger) {
    logger = std::make_shared<spdlog::logger>(BACKEND_NAME, std::make_shared<spdlog::sinks::stderr_sink_st>());
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::warn);
    spdlog::register_logger(logger);
  }
  logger->warn("{} is still in development; please see the project's page on its code-hosting service.", BACKEND_NAME);
}

}  // namespace chart
