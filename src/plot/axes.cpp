#include "plot/axes.hpp"

#include "plot/figure.hpp"
#include "plot/rc.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace plot {
namespace {

// The classic ten-colour cycle for lines without a colour of their own.
constexpr std::array<std::string_view, 10> kCycle{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                                  "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

const Rgba kGridColor = to_rgba("#b0b0b0");

FontProperties default_font(double size) {
  FontProperties f;
  f.size = size;
  f.fname = rc().font_file;
  return f;
}

void check_finite(std::optional<double> v) {
  if (v && !std::isfinite(*v)) throw std::invalid_argument("axis limits must be finite");
}

}  // namespace

// =====================================================================
// [SECTION] Legend
// =====================================================================

Legend::Legend(Axes* axes, std::vector<Line2D*> handles, std::vector<std::string> labels, std::string loc,
               double fontsize)
    : Artist(5), axes_(axes), handles_(std::move(handles)), loc_(std::move(loc)), fontsize_(fontsize) {
  static const std::array<std::string_view, 12> known{"best",         "upper right",  "upper left",  "lower left",
                                                      "lower right",  "right",        "center left", "center right",
                                                      "lower center", "upper center", "center", "outside right"};
  if (std::find(known.begin(), known.end(), loc_) == known.end())
    throw std::invalid_argument("unknown legend location: " + loc_);
  for (auto& l : labels) {
    Text t({0, 0}, std::move(l), "left", "center");
    t.font() = default_font(fontsize_);
    texts_.push_back(std::move(t));
  }
  frame_.set_facecolor({1, 1, 1, 1});
  frame_.set_edgecolor(to_rgba("0.8"));
  frame_.set_linewidth(Axes::FRAME_WIDTH);
}

// Rows of (line sample, label), spaced in units of the label's line height
// `em`:  border 0.4, sample 2.0, gap 0.8, row gap 0.5, inset from the axes 0.5.
Legend::Size Legend::measure(RendererBase& r) const {
  Size z{0, 0, r.get_text_width_height_descent("Mg", default_font(fontsize_)).height, {}};
  double text_w = 0;
  for (const Text& t : texts_) {
    const TextExtent e = r.get_text_width_height_descent(t.get_text(), t.font());
    text_w = std::max(text_w, e.width);
    z.rows.push_back(std::max(e.height, z.em));
  }
  const double border = 0.4 * z.em, row_gap = 0.5 * z.em;
  z.height = 2 * border;
  for (std::size_t i = 0; i < z.rows.size(); ++i) z.height += z.rows[i] + (i > 0 ? row_gap : 0);
  z.width = 2 * border + 2.0 * z.em + 0.8 * z.em + text_w;
  return z;
}

double Legend::outside_room(RendererBase& r) const {
  const Size z = measure(r);
  return z.width + 0.5 * z.em;
}

Bbox Legend::get_window_extent(RendererBase& r) {
  const Bbox ax = axes_->get_window_box(r);
  const Size z = measure(r);
  const double em = z.em, w = z.width, h = z.height;
  const std::vector<double>& heights = z.rows;
  const double border = 0.4 * em, sample = 2.0 * em, gap = 0.8 * em, row_gap = 0.5 * em, inset = 0.5 * em;

  const std::string loc = loc_ == "best" ? "upper right" : loc_;
  double x0 = ax.x0 + (ax.width() - w) / 2;  // centred unless a side is named
  double y0 = ax.y0 + (ax.height() - h) / 2;
  if (loc.find("left") != std::string::npos) x0 = ax.x0 + inset;
  if (loc.find("right") != std::string::npos) x0 = ax.x1 - inset - w;
  if (loc.find("upper") != std::string::npos) y0 = ax.y1 - inset - h;
  if (loc.find("lower") != std::string::npos) y0 = ax.y0 + inset;
  if (outside()) x0 = ax.x1 + inset, y0 = ax.y1 - h;
  const Bbox box{x0, y0, x0 + w, y0 + h};
  frame_.set_bounds(box);

  // Rows from the top down, each label centred on its sample line.
  samples_.clear();
  rows_.clear();
  double top = box.y1 - border;
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const double mid = top - heights[i] / 2;
    samples_.push_back({{x0 + border, mid}, {x0 + border + sample, mid}});
    texts_[i].set_position({x0 + border + sample + gap, mid});
    const double bottom = top - heights[i];
    rows_.push_back({x0, i + 1 == texts_.size() ? box.y0 : bottom - row_gap / 2,  //
                     box.x1, i == 0 ? box.y1 : top + row_gap / 2});
    top = bottom - row_gap;
  }
  return box;
}

void Legend::draw(RendererBase& r) {
  if (!get_visible()) return;
  get_window_extent(r);
  frame_.draw(r);
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const Line2D* h = i < handles_.size() ? handles_[i] : nullptr;
    const bool hidden = h != nullptr && !h->get_visible();
    if (h != nullptr) {
      auto gc = r.new_gc();
      gc->set_foreground(hidden ? HIDDEN_ENTRY_COLOR : h->get_color());
      gc->set_linewidth(h->get_linewidth());
      gc->set_antialiased(h->get_antialiased());
      const auto& [a, b] = samples_[i];
      r.draw_path(*gc, Path({a, b}), Affine2D{});
    }
    if (hidden) {
      Text greyed = texts_[i];
      greyed.set_color(HIDDEN_ENTRY_COLOR);
      greyed.draw(r);
      // Struck through, in the text's grey made darker: "switched off" in
      // any colour vision and on a washed-out projector.
      const Bbox t = greyed.get_window_extent(r);
      const double mid = (t.y0 + t.y1) / 2;
      auto gc = r.new_gc();
      gc->set_foreground({0.45, 0.45, 0.45, 1});
      gc->set_linewidth(std::max(1.0, fontsize_ / 8));
      r.draw_path(*gc, Path({{t.x0, mid}, {t.x1, mid}}), Affine2D{});
    } else {
      texts_[i].draw(r);
    }
  }
}

// =====================================================================
// [SECTION] Axis
// =====================================================================

Axis::Axis(Axes* axes, Kind kind) : Artist(2.5), axes_(axes), kind_(kind) {
  label_.font() = default_font(rc().font_size);
}

void Axis::draw(RendererBase& r) {
  if (!get_visible()) return;
  const Bbox box = axes_->get_window_box(r);
  const Affine2D t = axes_->data_transform(r);
  const double tick = r.points_to_pixels(Axes::TICK_LENGTH);
  std::vector<Point> grid_pts, tick_pts;
  for (double v : ticks_.values) {
    if (kind_ == Kind::X) {
      const double x = t.apply({v, 0}).x;
      grid_pts.insert(grid_pts.end(), {{x, box.y0}, {x, box.y1}});
      tick_pts.insert(tick_pts.end(), {{x, box.y0}, {x, box.y0 - tick}});
    } else {
      const double y = t.apply({0, v}).y;
      grid_pts.insert(grid_pts.end(), {{box.x0, y}, {box.x1, y}});
      tick_pts.insert(tick_pts.end(), {{box.x0, y}, {box.x0 - tick, y}});
    }
  }
  // Pairs of points as MOVETO, LINETO: one path for all grid lines, one for all ticks.
  auto pairs = [](std::vector<Point> pts) {
    std::vector<Code> codes;
    for (std::size_t i = 0; i < pts.size(); ++i) codes.push_back(i % 2 == 0 ? Code::MOVETO : Code::LINETO);
    return Path(std::move(pts), std::move(codes));
  };
  auto gc = r.new_gc();
  gc->set_linewidth(Axes::FRAME_WIDTH);
  if (grid_ && !grid_pts.empty()) {
    gc->set_foreground(kGridColor);
    r.draw_path(*gc, pairs(std::move(grid_pts)), Affine2D{});
  }
  if (!tick_pts.empty()) {
    gc->set_foreground({0, 0, 0, 1});
    r.draw_path(*gc, pairs(std::move(tick_pts)), Affine2D{});
  }
  for (Text& l : tick_labels_) l.draw(r);
  label_.draw(r);
}

// =====================================================================
// [SECTION] Axes
// =====================================================================

// The four edges of the axes box, drawn as one open outline.
class Axes::Spines : public Artist {
 public:
  explicit Spines(Axes* ax) : Artist(2.5), ax_(ax) {}
  void draw(RendererBase& r) override {
    if (!get_visible()) return;
    auto gc = r.new_gc();
    gc->set_linewidth(FRAME_WIDTH);
    gc->set_foreground({0, 0, 0, 1});
    r.draw_path(*gc, Path::rectangle_outline(ax_->get_window_box(r)), Affine2D{});
  }

 private:
  Axes* ax_;
};

Axes::Axes(FigureBase* parent)
    : Artist(0), parent_(parent), xaxis_(this, Axis::Kind::X), yaxis_(this, Axis::Kind::Y), spines_(new Spines(this)) {
  set_figure(parent);
  title_.font() = default_font(rc().font_size * 1.2);
  title_.set_ha("center");
  title_.set_va("baseline");
  patch_.set_facecolor(to_rgba(rc().facecolor));
  patch_.set_zorder(-1);
}

Line2D& Axes::plot(Series x, Series y, std::string_view color) {
  const Rgba c =
      color.empty() ? to_rgba(kCycle[static_cast<std::size_t>(color_index_++) % kCycle.size()]) : to_rgba(color);
  auto line = std::make_unique<Line2D>(std::move(x), std::move(y), c, rc().line_width);
  line->set_axes(this);
  line->set_figure(parent_);
  lines_.push_back(std::move(line));
  laid_out_ = false;
  return *lines_.back();
}

Stairs& Axes::stairs(const std::vector<double>& edges, const std::vector<double>& values, std::string_view color) {
  auto line = std::make_unique<Stairs>(edges, values, to_rgba(color), rc().line_width);
  Stairs& made = *line;
  line->set_axes(this);
  line->set_figure(parent_);
  lines_.push_back(std::move(line));
  laid_out_ = false;
  return made;
}

Band& Axes::fill_between(const std::vector<double>& x, const std::vector<double>& lo, const std::vector<double>& hi,
                         std::string_view color) {
  auto band = std::make_unique<Band>(x, lo, hi, to_rgba(color));
  Band& made = *band;
  band->set_axes(this);
  band->set_figure(parent_);
  lines_.push_back(std::move(band));
  laid_out_ = false;
  return made;
}

ErrorBars& Axes::errorbar(std::vector<double> x, std::vector<double> y, std::vector<double> err, std::string_view color,
                          double linewidth, double cap) {
  auto bars =
      std::make_unique<ErrorBars>(this, std::move(x), std::move(y), std::move(err), to_rgba(color), linewidth, cap);
  ErrorBars& made = *bars;
  add_artist(std::move(bars));
  laid_out_ = false;
  return made;
}

Text& Axes::set_xlabel(std::string text, std::optional<double> fontsize) {
  xaxis_.label_.set_text(std::move(text));
  if (fontsize) xaxis_.label_.set_fontsize(*fontsize);
  return xaxis_.label_;
}

Text& Axes::set_ylabel(std::string text, std::optional<double> fontsize) {
  yaxis_.label_.set_text(std::move(text));
  if (fontsize) yaxis_.label_.set_fontsize(*fontsize);
  return yaxis_.label_;
}

Text& Axes::set_title(std::string text, std::optional<double> fontsize) {
  title_.set_text(std::move(text));
  if (fontsize) title_.set_fontsize(*fontsize);
  return title_;
}

void Axes::set_xlim(std::optional<double> left, std::optional<double> right) {
  check_finite(left);
  check_finite(right);
  if (left) xlo_ = left;
  if (right) xhi_ = right;
  laid_out_ = false;
}

void Axes::set_ylim(std::optional<double> bottom, std::optional<double> top) {
  check_finite(bottom);
  check_finite(top);
  if (bottom) ylo_ = bottom;
  if (top) yhi_ = top;
  laid_out_ = false;
}

std::pair<double, double> Axes::get_xlim() const {
  const_cast<Axes*>(this)->compute_limits();
  return {xlim_.lo, xlim_.hi};
}

std::pair<double, double> Axes::get_ylim() const {
  const_cast<Axes*>(this)->compute_limits();
  if (yscale_ == Scale::LOG) return {std::pow(10.0, ylim_.lo), std::pow(10.0, ylim_.hi)};
  return {ylim_.lo, ylim_.hi};
}

void Axes::set_yscale(Scale s) {
  yscale_ = s;
  laid_out_ = false;
}

Point Axes::to_scaled(Point data) const {
  if (yscale_ == Scale::LOG) data.y = data.y > 0 ? std::log10(data.y) : (data.y == 0 ? -INFINITY : NAN);
  return data;
}

Bbox Axes::scaled_limits() const { return {xlim_.lo, ylim_.lo, xlim_.hi, ylim_.hi}; }

Text& Axes::text(double fx, double fy, std::string s, std::optional<double> fontsize) {
  auto t = std::make_unique<Text>(Point{}, std::move(s));
  t->font() = default_font(fontsize.value_or(rc().font_size));
  t->set_figure(parent_);
  texts_.emplace_back(Point{fx, fy}, std::move(t));
  laid_out_ = false;
  return *texts_.back().second;
}

Legend& Axes::legend(const std::vector<std::string>& labels, std::string loc, std::optional<double> fontsize) {
  std::vector<Line2D*> handles;
  for (std::size_t i = 0; i < labels.size() && i < lines_.size(); ++i) handles.push_back(lines_[i].get());
  std::vector<std::string> used(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(handles.size()));
  legend_ = std::make_unique<Legend>(this, std::move(handles), std::move(used), std::move(loc),
                                     fontsize.value_or(rc().font_size));
  legend_->set_figure(parent_);
  return *legend_;
}

void Axes::grid(bool on) {
  xaxis_.set_grid(on);
  yaxis_.set_grid(on);
}

Artist& Axes::add_artist(std::unique_ptr<Artist> a) {
  a->set_figure(parent_);
  artists_.push_back(std::move(a));
  return *artists_.back();
}

void Axes::apply_aspect(std::optional<Bbox> position) {
  if (position) set_position(position);
}

// Automatic limits cover every visible line's finite points with a margin; a fixed
// limit replaces its side only. A fixed lower limit at or above the
// automatic upper one pushes the upper one up by the same relative margin.
void Axes::compute_limits() {
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const auto& l : lines_) {
    if (!l->get_visible()) continue;
    // Only points with both coordinates finite are drawn; the ranges of the
    // two series separately are what a plot of such data spans in practice.
    // (Copies of one Series share its range: a shared time axis is scanned once.)
    auto [ax, bx] = finite_range(l->get_xdata());
    auto [ay, by] = finite_range(l->get_ydata());
    x0 = std::min(x0, ax), x1 = std::max(x1, bx), y0 = std::min(y0, ay), y1 = std::max(y1, by);
  }
  auto resolve = [](double lo, double hi, std::optional<double> flo, std::optional<double> fhi) {
    if (!(lo <= hi)) lo = 0, hi = 1;  // no finite data
    auto [a, b] = auto_limits(lo, hi);
    if (flo) a = *flo;
    if (fhi) b = *fhi;
    if (!(b > a)) {
      if (fhi && !flo)
        a = b - (std::abs(b) > 0 ? 0.1 * std::abs(b) : 0.1);
      else
        b = a + (std::abs(a) > 0 ? 0.1 * std::abs(a) : 0.1);
    }
    return Limits{a, b};
  };
  xlim_ = resolve(x0, x1, xlo_, xhi_);
  if (yscale_ == Scale::LINEAR) {
    ylim_ = resolve(y0, y1, ylo_, yhi_);
    return;
  }
  // Log: the positive values, in powers of ten.
  double p0 = std::numeric_limits<double>::infinity(), p1 = -p0;
  for (const auto& l : lines_) {
    if (!l->get_visible()) continue;
    l->get_ydata().for_each([&](double v) {
      if (v > 0 && std::isfinite(v)) p0 = std::min(p0, v), p1 = std::max(p1, v);
    });
  }
  for (const auto& fixed : {ylo_, yhi_})
    if (fixed && !(*fixed > 0)) throw std::invalid_argument("a log axis' limits must be positive");
  const auto log = [](std::optional<double> v) { return v ? std::optional<double>(std::log10(*v)) : std::nullopt; };
  ylim_ =
      p0 <= p1 ? resolve(std::log10(p0), std::log10(p1), log(ylo_), log(yhi_)) : resolve(0, 1, log(ylo_), log(yhi_));
}

// The densest nice ticks whose labels do not touch: for x the widest label
// plus a gap must fit between neighbours, for y the line height.
Ticks Axes::choose_ticks(RendererBase& r, Axis::Kind kind, Limits lim, double length_px) {
  const FontProperties font = default_font(rc().font_size);
  const TextExtent digit = r.get_text_width_height_descent("0", font);
  const double gap = digit.height * 0.5;
  // Start from a generous guess of how many labels fit.
  const double guess_size = kind == Axis::Kind::X ? 4 * digit.width + gap : digit.height + gap;
  int bins = std::clamp(static_cast<int>(length_px / std::max(guess_size, 1.0)), 1, 9);
  Ticks t;
  const bool log = kind == Axis::Kind::Y && yscale_ == Scale::LOG;
  for (; bins >= 1; --bins) {
    t = log ? log_ticks(lim.lo, lim.hi, bins) : nice_ticks(lim.lo, lim.hi, bins);
    if (t.values.size() < 2) return t;
    double need = 0;
    for (const auto& s : t.labels) {
      const TextExtent e = r.get_text_width_height_descent(s, font);
      need = std::max(need, kind == Axis::Kind::X ? e.width : e.height);
    }
    const double spacing = t.step / (lim.hi - lim.lo) * length_px;
    if (need + gap <= spacing) return t;
  }
  return t;
}

void Axes::layout(RendererBase& r) {
  compute_limits();
  const Bbox area = parent_->bbox();
  const double tick = r.points_to_pixels(TICK_LENGTH), tick_pad = r.points_to_pixels(TICK_PAD);
  const double label_pad = r.points_to_pixels(LABEL_PAD), title_pad = r.points_to_pixels(TITLE_PAD);
  const double outer = r.points_to_pixels(OUTER_PAD);
  const FontProperties tick_font = default_font(rc().font_size);

  auto measure_max = [&](const Ticks& t) {
    TextExtent m;
    for (const auto& s : t.labels) {
      const TextExtent e = r.get_text_width_height_descent(s, tick_font);
      m.width = std::max(m.width, e.width), m.height = std::max(m.height, e.height);
    }
    return m;
  };

  Bbox box = position_
                 ? *position_
                 : area.shrunk(0.125 * area.width(), 0.11 * area.height(), 0.1 * area.width(), 0.12 * area.height());
  if (!position_ && locator) box = locator(*this, r);
  // The builder: margins from the measured texts. Tick density depends on
  // the box and label sizes on the ticks, so settle it in two rounds.
  const bool auto_box = !position_ && !locator;
  for (int round = 0; round < (auto_box ? 2 : 0); ++round) {
    const TextExtent xl = measure_max(choose_ticks(r, Axis::Kind::X, xlim_, box.width()));
    const TextExtent yl = measure_max(choose_ticks(r, Axis::Kind::Y, ylim_, box.height()));
    const Text& xlabel = xaxis_.label_;
    const double xlabel_h = xlabel.get_text().empty()
                                ? 0
                                : r.get_text_width_height_descent(xlabel.get_text(), xlabel.font()).height + label_pad;
    const double title_h = title_.get_text().empty()
                               ? yl.height / 2
                               : r.get_text_width_height_descent(title_.get_text(), title_.font()).height + title_pad;
    const Text& ylabel = yaxis_.label_;
    const double ylabel_h = ylabel.get_text().empty()
                                ? 0
                                : r.get_text_width_height_descent(ylabel.get_text(), ylabel.font()).height + label_pad;
    const double left = outer + yl.width + tick_pad + tick;
    const double bottom = outer + xlabel_h + xl.height + tick_pad + tick;
    double right = outer + xl.width / 2;
    if (legend_ && legend_->get_visible() && legend_->outside()) right = outer + legend_->outside_room(r);
    const double top = outer + title_h + ylabel_h;
    box = area.shrunk(std::min(left, area.width() / 2 - 1), std::min(bottom, area.height() / 2 - 1),
                      std::min(right, area.width() / 2 - 1), std::min(top, area.height() / 2 - 1));
  }
  box_ = box;
  xaxis_.ticks_ = choose_ticks(r, Axis::Kind::X, xlim_, box.width());
  yaxis_.ticks_ = choose_ticks(r, Axis::Kind::Y, ylim_, box.height());
  laid_out_ = true;
  place_texts(r, box);
}

void Axes::place_texts(RendererBase& r, const Bbox& box) {
  const double tick = r.points_to_pixels(TICK_LENGTH), tick_pad = r.points_to_pixels(TICK_PAD);
  const double label_pad = r.points_to_pixels(LABEL_PAD), title_pad = r.points_to_pixels(TITLE_PAD);
  const FontProperties tick_font = default_font(rc().font_size);
  const Affine2D t = box_to_box({xlim_.lo, ylim_.lo, xlim_.hi, ylim_.hi}, box);

  double xtick_h = 0, ytick_w = 0;
  xaxis_.tick_labels_.clear();
  for (std::size_t i = 0; i < xaxis_.ticks_.values.size(); ++i) {
    Text l({t.apply({xaxis_.ticks_.values[i], 0}).x, box.y0 - tick - tick_pad}, xaxis_.ticks_.labels[i], "center",
           "top");
    l.font() = tick_font;
    xtick_h = std::max(xtick_h, r.get_text_width_height_descent(l.get_text(), tick_font).height);
    xaxis_.tick_labels_.push_back(std::move(l));
  }
  yaxis_.tick_labels_.clear();
  for (std::size_t i = 0; i < yaxis_.ticks_.values.size(); ++i) {
    Text l({box.x0 - tick - tick_pad, t.apply({0, yaxis_.ticks_.values[i]}).y}, yaxis_.ticks_.labels[i], "right",
           "center");
    l.font() = tick_font;
    ytick_w = std::max(ytick_w, r.get_text_width_height_descent(l.get_text(), tick_font).width);
    yaxis_.tick_labels_.push_back(std::move(l));
  }
  yaxis_.label_.set_ha("left");
  yaxis_.label_.set_va("bottom");
  yaxis_.label_.set_position({box.x0 - tick - tick_pad - ytick_w, box.y1 + label_pad});
  xaxis_.label_.set_ha("center");
  xaxis_.label_.set_va("top");
  xaxis_.label_.set_position({(box.x0 + box.x1) / 2, box.y0 - tick - tick_pad - xtick_h - label_pad});
  double title_y = box.y1 + title_pad;
  if (!yaxis_.label_.get_text().empty())
    title_y += r.get_text_width_height_descent(yaxis_.label_.get_text(), yaxis_.label_.font()).height + label_pad;
  title_.set_position({(box.x0 + box.x1) / 2, title_y});
  for (auto& [at, text] : texts_) text->set_position({box.x0 + at.x * box.width(), box.y0 + at.y * box.height()});
}

Bbox Axes::get_window_box(RendererBase& r) {
  if (!laid_out_) layout(r);
  return box_;
}

Affine2D Axes::data_transform(RendererBase& r) {
  const Bbox box = get_window_box(r);
  return box_to_box({xlim_.lo, ylim_.lo, xlim_.hi, ylim_.hi}, box);
}

std::vector<Artist*> Axes::get_children() {
  std::vector<Artist*> out;
  for (auto& l : lines_) out.push_back(l.get());
  for (auto& a : artists_) out.push_back(a.get());
  out.push_back(spines_.get());
  out.push_back(&xaxis_);
  out.push_back(&yaxis_);
  out.push_back(&title_);
  for (auto& t : texts_) out.push_back(t.second.get());
  if (legend_) out.push_back(legend_.get());
  out.push_back(&patch_);
  return out;
}

// Grid, ticks and labels go under the lines (the axis sits at z 1.5, lines
// at 2); spines, title and legend above them.
void Axes::draw(RendererBase& r) {
  if (!get_visible()) return;
  layout(r);
  patch_.set_bounds(box_);
  xaxis_.set_zorder(1.5);
  yaxis_.set_zorder(1.5);
  std::vector<Artist*> children = get_children();
  std::erase(children, &patch_);
  if (!patch_.get_animated()) patch_.draw(r);
  draw_sorted(r, std::move(children));
}

}  // namespace plot
