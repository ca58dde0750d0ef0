/*
 * Builds a tree of artists and turns fractions into display coordinates. The figure owns what is
 * added and returns references; its vectors hold pointers, so a reference stays valid when more is
 * added. Placement rests on the virtual bbox(), which a figure answers from its size and dpi and a
 * sub-figure from its parent. Drawing starts with the background patch, and saving is left to the
 * canvas.
 */
#include "plot/figure.hpp"

#include "plot/backend.hpp"
#include "plot/rc.hpp"

namespace plot {

// --- FigureBase ----------------------------------------------------------

FigureBase::FigureBase() {
  // The patch gets no bounds here: bbox() is still pure virtual while this constructor runs, so
  // draw() sets them.
  patch_.set_facecolor(to_rgba(rc().facecolor));
  patch_.set_zorder(-1);
  patch_.set_figure(this);
}

Axes& FigureBase::add_subplot() {
  axes_.push_back(std::make_unique<Axes>(this));
  return *axes_.back();
}

Axes& FigureBase::add_axes(const Bbox& f) {
  Axes& ax = add_subplot();
  const Bbox b = bbox();
  // In a box spanning x 100 to 500, fractions 0.25 to 0.75 give 200 to 400.
  ax.set_position(
      Bbox{b.x0 + f.x0 * b.width(), b.y0 + f.y0 * b.height(), b.x0 + f.x1 * b.width(), b.y0 + f.y1 * b.height()});
  return ax;
}

SubFigure& FigureBase::add_subfigure(const Bbox& fraction) {
  subfigs_.push_back(std::make_unique<SubFigure>(this, fraction));
  return *subfigs_.back();
}

Text& FigureBase::text(double fx, double fy, std::string s) {
  const Bbox b = bbox();
  // The position is computed once, from the box as it is now.
  auto t = std::make_unique<Text>(Point{b.x0 + fx * b.width(), b.y0 + fy * b.height()}, std::move(s));
  t->font().size = rc().font_size;
  t->font().fname = rc().font_file;
  t->set_figure(this);
  texts_.push_back(std::move(t));
  return *texts_.back();
}

FigureImage& FigureBase::figimage(Image im, double xo, double yo) {
  images_.push_back(std::make_unique<FigureImage>(std::move(im), Point{xo, yo}));
  images_.back()->set_figure(this);
  return *images_.back();
}

Artist& FigureBase::add_artist(std::unique_ptr<Artist> a) {
  // The pointer must not be null, and is used before the move empties it.
  a->set_figure(this);
  artists_.push_back(std::move(a));
  return *artists_.back();
}

std::vector<Axes*> FigureBase::axes() const {
  std::vector<Axes*> out;
  for (const auto& a : axes_) out.push_back(a.get());
  return out;
}

std::vector<SubFigure*> FigureBase::subfigs() const {
  std::vector<SubFigure*> out;
  for (const auto& s : subfigs_) out.push_back(s.get());
  return out;
}

std::vector<Artist*> FigureBase::get_children() {
  std::vector<Artist*> out{&patch_};
  for (auto& a : artists_) out.push_back(a.get());
  for (auto& a : axes_) out.push_back(a.get());
  for (auto& t : texts_) out.push_back(t.get());
  for (auto& i : images_) out.push_back(i.get());
  for (auto& s : subfigs_) out.push_back(s.get());
  return out;
}

void FigureBase::draw(RendererBase& renderer) {
  if (!get_visible()) return;
  // Refreshed on every draw, since size and dpi can change in between.
  patch_.set_bounds(bbox());
  std::vector<Artist*> children = get_children();
  // The patch is drawn on its own, beneath even children with a z-order below its -1.
  std::erase(children, &patch_);
  if (!patch_.get_animated()) patch_.draw(renderer);
  draw_sorted(renderer, std::move(children));
}

// --- Figure --------------------------------------------------------------

Figure::Figure(const FigureArgs& args)
    : width_(args.width.value_or(rc().figure_width)),
      height_(args.height.value_or(rc().figure_height)),
      dpi_(args.dpi.value_or(rc().figure_dpi)) {
  // Replaces the rc() colour the base constructor has already set.
  if (args.facecolor) patch_.set_facecolor(to_rgba(*args.facecolor));
}

void Figure::savefig(const std::string& filename) {
  if (canvas == nullptr) throw std::logic_error("a figure without a canvas cannot be saved");
  canvas->print_figure(filename);
}

// --- SubFigure -----------------------------------------------------------

SubFigure::SubFigure(FigureBase* parent, const Bbox& fraction) : parent_(parent), fraction_(fraction) {
  set_figure(parent);
  patch_.set_facecolor({0, 0, 0, 0});  // see-through unless given a colour
}

// Computed on each call, so it follows the parent through any nesting.
Bbox SubFigure::bbox() const {
  const Bbox b = parent_->bbox();
  return {b.x0 + fraction_.x0 * b.width(), b.y0 + fraction_.y0 * b.height(), b.x0 + fraction_.x1 * b.width(),
          b.y0 + fraction_.y1 * b.height()};
}

}  // namespace plot
