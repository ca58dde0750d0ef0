#include "plot/backend.hpp"

#include <algorithm>
#include <stdexcept>

namespace plot {

// --- FigureCanvasBase ----------------------------------------------------

FigureCanvasBase::FigureCanvasBase(Figure* fig) : figure(fig) {
  if (figure != nullptr) figure->canvas = this;
}

FigureCanvasBase::FigureCanvasBase(std::unique_ptr<Figure> fig) : FigureCanvasBase(fig.get()) {
  owned_ = std::move(fig);
}

FigureCanvasBase::~FigureCanvasBase() {
  if (figure != nullptr && figure->canvas == this) figure->canvas = nullptr;
}

void FigureCanvasBase::blit(std::optional<Bbox>) {}

std::unique_ptr<Region> FigureCanvasBase::copy_from_bbox(const Bbox&) { throw NotImplementedError("copy_from_bbox"); }

void FigureCanvasBase::restore_region(const Region&, std::optional<Bbox>, std::optional<double>) {
  throw NotImplementedError("restore_region");
}

void FigureCanvasBase::start_event_loop(double) {}

void FigureCanvasBase::print_figure(const std::string& filename) {
  const auto dot = filename.find_last_of('.');
  const auto slash = filename.find_last_of('/');
  std::string ext = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                        ? get_default_filetype()
                        : filename.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = print_ops_.find(ext);
  if (it == print_ops_.end()) throw std::invalid_argument("cannot save figures as ." + ext);
  it->second(filename);
}

// --- FigureManagerBase ---------------------------------------------------

FigureManagerBase::FigureManagerBase(std::unique_ptr<FigureCanvasBase> canvas, int num)
    : canvas_(std::move(canvas)), num_(num) {}

// --- Registry ------------------------------------------------------------

namespace {

Backend base_backend() {
  Backend b;
  b.name = "base";
  b.new_figure_manager_given_figure = [](int num, std::unique_ptr<Figure> fig) {
    return std::make_unique<FigureManagerBase>(std::make_unique<FigureCanvasBase>(std::move(fig)), num);
  };
  b.new_figure_manager = [](int num, const FigureArgs& args) {
    std::unique_ptr<Figure> fig = args.kind ? args.kind(args) : std::make_unique<Figure>(args);
    return std::make_unique<FigureManagerBase>(std::make_unique<FigureCanvasBase>(std::move(fig)), num);
  };
  b.show = [](std::optional<bool>) {};
  b.draw_if_interactive = [] {};
  return b;
}

struct State {
  std::map<std::string, Backend, std::less<>> backends{{"base", base_backend()}};
  std::string current = "base";
  std::vector<std::unique_ptr<FigureManagerBase>> managers;  // ascending numbers
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void register_backend(Backend backend) {
  std::string name = backend.name;
  state().backends[name] = std::move(backend);
}

void use(std::string_view name) {
  auto& s = state();
  if (s.backends.find(name) == s.backends.end())
    throw std::invalid_argument("unknown plotting backend: " + std::string(name));
  s.current = std::string(name);
}

const Backend& current_backend() { return state().backends.find(state().current)->second; }

Figure& figure(const FigureArgs& args) {
  auto& s = state();
  const int num = s.managers.empty() ? 1 : s.managers.back()->num() + 1;
  auto manager = current_backend().new_figure_manager(num, args);
  Figure* fig = manager->base_canvas().figure;
  s.managers.push_back(std::move(manager));
  return *fig;
}

std::pair<Figure*, Axes*> subplots(const FigureArgs& args) {
  Figure& fig = figure(args);
  return {&fig, &fig.add_subplot()};
}

std::vector<FigureManagerBase*> get_all_fig_managers() {
  std::vector<FigureManagerBase*> out;
  for (auto& m : state().managers) out.push_back(m.get());
  return out;
}

FigureManagerBase* get_fig_manager(const Figure& fig) {
  for (auto& m : state().managers)
    if (m->base_canvas().figure == &fig) return m.get();
  return nullptr;
}

void close(Figure& fig) {
  auto& ms = state().managers;
  std::erase_if(ms, [&](const auto& m) { return m->base_canvas().figure == &fig; });
}

void close_all() { state().managers.clear(); }

void show(std::optional<bool> block) {
  const Backend& b = current_backend();
  if (b.show) b.show(block);
}

}  // namespace plot
