// Figures: the top-level artist with a background patch, axes, texts,
// images, other artists and sub-figures.
#pragma once

#include "plot/artist.hpp"
#include "plot/axes.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plot {

class FigureCanvasBase;
class Figure;
class SubFigure;

// What a new figure is made from; unset fields take the defaults of rc().
struct FigureArgs {
  std::optional<double> width;   // inches
  std::optional<double> height;  // inches
  std::optional<double> dpi;     // dots per inch
  std::optional<std::string> facecolor;
  // The kind of figure to make (a subclass); backends may ignore it.
  std::function<std::unique_ptr<Figure>(const FigureArgs&)> kind;
};

// What figures and sub-figures share.
class FigureBase : public Artist {
 public:
  FigureBase();

  // The display box this figure covers.
  virtual Bbox bbox() const = 0;
  // The dots per inch of the top-level figure.
  virtual double get_dpi() const = 0;

  // One set of axes laid out over the whole figure.
  Axes& add_subplot();
  // Axes at a fixed box given in fractions of this figure's box.
  Axes& add_axes(const Bbox& fraction);
  // A sub-figure covering a fraction of this figure's box.
  SubFigure& add_subfigure(const Bbox& fraction);
  // A text at a position given in fractions of this figure's box.
  Text& text(double fx, double fy, std::string s);
  FigureImage& figimage(Image im, double xo = 0, double yo = 0);
  Artist& add_artist(std::unique_ptr<Artist> a);

  Rectangle& patch() { return patch_; }
  std::vector<Axes*> axes() const;  // this figure's own axes, in order
  std::vector<SubFigure*> subfigs() const;

  // [patch, artists…, axes…, texts…, images…, sub-figures…]
  std::vector<Artist*> get_children() override;
  // The patch, then every other visible, non-animated child in z-order.
  void draw(RendererBase& renderer) override;

 protected:
  Rectangle patch_;
  std::vector<std::unique_ptr<Artist>> artists_;
  std::vector<std::unique_ptr<Axes>> axes_;
  std::vector<std::unique_ptr<Text>> texts_;
  std::vector<std::unique_ptr<FigureImage>> images_;
  std::vector<std::unique_ptr<SubFigure>> subfigs_;
};

class Figure : public FigureBase {
 public:
  explicit Figure(const FigureArgs& args = {});

  Bbox bbox() const override { return {0, 0, width_ * dpi_, height_ * dpi_}; }
  double get_dpi() const override { return dpi_; }
  void set_dpi(double dpi) { dpi_ = dpi; }
  std::pair<double, double> get_size_inches() const { return {width_, height_}; }
  void set_size_inches(double w, double h) {
    width_ = w;
    height_ = h;
  }

  // The canvas drawing this figure; set when a canvas is made for it.
  FigureCanvasBase* canvas = nullptr;

  // Saves through the canvas; the file type comes from the extension.
  void savefig(const std::string& filename);

 private:
  double width_, height_, dpi_;
};

class SubFigure : public FigureBase {
 public:
  SubFigure(FigureBase* parent, const Bbox& fraction);
  Bbox bbox() const override;
  double get_dpi() const override { return parent_->get_dpi(); }

 private:
  FigureBase* parent_;
  Bbox fraction_;
};

}  // namespace plot
