#include "renderer.hpp"

namespace plot {

void RendererBase::draw_path(GraphicsContextBase&, const Path&, const Affine2D&, std::optional<Rgba>) {
  throw NotImplementedError("draw_path");
}

void RendererBase::draw_image(GraphicsContextBase&, double, double, const Image&) {
  throw NotImplementedError("draw_image");
}

void RendererBase::draw_text(GraphicsContextBase&, double, double, std::string_view, const FontProperties&, double,
                             bool, const Text*) {}

// Without fonts of its own the base guesses: a line of size × 1.2 points and
// an average glyph of 0.6 of the size.
TextExtent RendererBase::get_text_width_height_descent(std::string_view s, const FontProperties& prop, bool) {
  const double px = points_to_pixels(prop.size);
  return {0.6 * px * static_cast<double>(s.size()), 1.2 * px, 0.2 * px};
}

std::unique_ptr<Region> RendererBase::copy_from_bbox(const Bbox&) { throw NotImplementedError("copy_from_bbox"); }

}  // namespace plot
