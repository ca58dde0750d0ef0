// The parameter column's share of a frame: feeding ten sliders and ten value
// boxes a batch, handing each box its slider's value, and drawing them on a
// window-sized software surface (1920 × 1080, scale 1).
#include "gui.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Column {
  std::vector<gui::Slider> sliders;
  std::vector<gui::TextBox> boxes;

  explicit Column(SDL_Surface* s) {
    for (int row = 0; row < 10; ++row) {
      sliders.emplace_back(s, 1600, 50 + 100 * row, 250, 10, 0, 2000, 100 * row, 1);
      boxes.emplace_back(s, 1700, 70 + 100 * row, 60, 30, 20);
    }
  }

  void frame(gui::Events events) {
    gui::update(events);
    for (auto& s : sliders) s.feed(events);
    for (auto& b : boxes) b.feed(events);
    for (std::size_t i = 0; i < sliders.size(); ++i) boxes[i].set_value(sliders[i].get_value());
    for (const auto& s : sliders) s.draw();
    for (const auto& b : boxes) b.draw();
  }
};

SDL_Event drag_to(int x) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = 55;
  e.motion.state = SDL_BUTTON_LMASK;
  return e;
}

// Arg 0: nothing moves (the usual frame); arg 1: the first slider is dragged
// every frame, so its box renders a new text each time.
void BM_GuiColumn(benchmark::State& state) {
  auto surface = gfx::make_rgba_surface(1920, 1080);
  Column column(surface.get());
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 1600;
  press.button.y = 55;
  if (state.range(0) == 1) column.frame(std::vector{press});
  int x = 1600;
  std::vector<SDL_Event> batch;
  for (auto _ : state) {
    batch.clear();
    if (state.range(0) == 1) {
      x = x >= 1849 ? 1600 : x + 1;
      batch.push_back(drag_to(x));
    }
    column.frame(batch);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GuiColumn)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
