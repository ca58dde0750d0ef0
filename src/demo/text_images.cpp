#include "demo/text_images.hpp"

#include "ui/screen_kit.hpp"

namespace demo {

SDL_Surface* TextImages::line(const std::string& text, int max_width) {
  const auto it = cache_.find(text);
  if (it != cache_.end() && it->second.max_width == max_width) return it->second.image.get();
  // Labels stay; lines with numbers come and go. Starting afresh now and
  // then keeps the cache small.
  if (it == cache_.end() && cache_.size() >= 256) cache_.clear();
  gfx::SurfacePtr image = max_width == std::numeric_limits<int>::max()
                              ? ui::render_line(font_, text)
                              : ui::render_line_within(ui::FONT_FAMILY, pixel_size_, /*bold=*/false, text, max_width);
  Rendered& slot = cache_[text];
  slot = {max_width, std::move(image)};
  return slot.image.get();
}

}  // namespace demo
