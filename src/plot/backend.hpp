// Canvases, figure managers and the backend registry.
//
// A backend is a set of entry points registered under a name. Once a
// backend is selected with use(), every figure made by figure() or
// subplots() comes from its factory, with the backend's canvas and
// manager; the figures stay open until close().
#pragma once

#include "figure.hpp"
#include "renderer.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

class FigureCanvasBase {
 public:
  // Links the canvas and the figure both ways. The canvas owns the figure
  // when it is handed over as a unique_ptr.
  explicit FigureCanvasBase(Figure* figure = nullptr);
  explicit FigureCanvasBase(std::unique_ptr<Figure> figure);
  virtual ~FigureCanvasBase();
  FigureCanvasBase(const FigureCanvasBase&) = delete;
  FigureCanvasBase& operator=(const FigureCanvasBase&) = delete;

  Figure* figure = nullptr;  // the figure this canvas draws

  virtual void draw() {}
  virtual void blit(std::optional<Bbox> bbox = std::nullopt);
  virtual std::unique_ptr<Region> copy_from_bbox(const Bbox& bbox);
  virtual void restore_region(const Region& region, std::optional<Bbox> bbox = std::nullopt,
                              std::optional<double> xy = std::nullopt);
  virtual void flush_events() {}
  virtual void start_event_loop(double interval);

  // File types by extension, with their descriptions.
  virtual std::map<std::string, std::string> get_supported_filetypes() const { return {}; }
  virtual std::string get_default_filetype() const { return "png"; }
  // Saves the figure with the save operation installed for the file's
  // extension (the default file type when it has none); throws
  // std::invalid_argument for a type without one.
  void print_figure(const std::string& filename);

 protected:
  // Save operations by extension, installed by backends.
  std::map<std::string, std::function<void(const std::string& filename)>> print_ops_;

 private:
  std::unique_ptr<Figure> owned_;
};

class FigureManagerBase {
 public:
  FigureManagerBase(std::unique_ptr<FigureCanvasBase> canvas, int num);
  virtual ~FigureManagerBase() = default;
  FigureManagerBase(const FigureManagerBase&) = delete;
  FigureManagerBase& operator=(const FigureManagerBase&) = delete;

  virtual void show() {}
  int num() const { return num_; }
  FigureCanvasBase& base_canvas() { return *canvas_; }

 private:
  std::unique_ptr<FigureCanvasBase> canvas_;
  int num_;
};

// The entry points of a backend.
struct Backend {
  std::string name;
  // Figure number and construction arguments → a manager of a new figure.
  std::function<std::unique_ptr<FigureManagerBase>(int num, const FigureArgs& args)> new_figure_manager;
  // Figure number and a figure → a manager for it.
  std::function<std::unique_ptr<FigureManagerBase>(int num, std::unique_ptr<Figure> figure)>
      new_figure_manager_given_figure;
  std::function<void(std::optional<bool> block)> show;
  std::function<void()> draw_if_interactive;
};

// Registers (or replaces) a backend under its name. "base" is always there.
void register_backend(Backend backend);
// Selects a backend by name; throws std::invalid_argument for an unknown name.
void use(std::string_view name);
const Backend& current_backend();

// --- The figures in use -------------------------------------------------
// A new figure from the selected backend, numbered one above the highest.
Figure& figure(const FigureArgs& args = {});
// A new figure with one set of axes.
std::pair<Figure*, Axes*> subplots(const FigureArgs& args = {});
// The managers of the open figures, in order of their numbers.
std::vector<FigureManagerBase*> get_all_fig_managers();
FigureManagerBase* get_fig_manager(const Figure& fig);
// Releases a figure with its canvas and manager.
void close(Figure& fig);
void close_all();
// The selected backend's show.
void show(std::optional<bool> block = std::nullopt);

}  // namespace plot
