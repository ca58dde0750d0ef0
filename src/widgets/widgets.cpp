#include "widgets/widgets.hpp"

#include "app/app.hpp"

namespace widgets {

// The widgets need exactly what the application's own start-up sets up, so
// they share it; both may run, in either order.
void init_graphics() { app::init_graphics_layer(); }

geo::Rectangle scaled_rect(int x, int y, int w, int h, double scale) {
  return {geo::to_pixels(x * scale), geo::to_pixels(y * scale), geo::to_pixels(w * scale), geo::to_pixels(h * scale)};
}

}  // namespace widgets
