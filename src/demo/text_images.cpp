#include "demo/text_images.hpp"

#include "geometry/fonts.hpp"
#include "ui/screen_kit.hpp"

#include <algorithm>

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
  slot = {max_width, 0, std::move(image)};
  return slot.image.get();
}

std::vector<SDL_Surface*> TextImages::alike(const std::vector<std::string>& texts, int max_width) {
  int size = pixel_size_;
  for (const std::string& t : texts)
    size = std::min(size, ui::size_within(ui::FONT_FAMILY, pixel_size_, /*bold=*/false, t, max_width));
  // Room for all of them first: the images handed out stay in the cache.
  if (cache_.size() + texts.size() > 256) cache_.clear();
  std::vector<SDL_Surface*> out;
  for (const std::string& t : texts) {
    const auto it = cache_.find(t);
    if (it != cache_.end() && it->second.size == size && it->second.max_width == -1) {
      out.push_back(it->second.image.get());
      continue;
    }
    Rendered& slot = cache_[t];
    slot = {-1, size, ui::render_line(fonts::system_font(ui::FONT_FAMILY, size, /*bold=*/false), t)};
    out.push_back(slot.image.get());
  }
  return out;
}

}  // namespace demo
