#include "demo/save_control.hpp"

#include "geometry/draw_helpers.hpp"
#include "geometry/text_log.hpp"
#include "ui/screen_kit.hpp"

#include "platform/platform.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <memory>
#include <utility>

namespace demo {

namespace {

constexpr geo::Vec2 SAVE_BUTTON_AT{1464, 978}, SAVE_BUTTON_SIZE{126, 50};
constexpr double SAVE_BUTTON_FONT = 24;
constexpr const char* SAVE_RU = "Сохранить";
constexpr const char* SAVE_EN = "Save";
constexpr double SAVE_LINE_X = 1000, SAVE_LINE_Y = 1036, SAVE_LINE_RIGHT = 1590, SAVE_LINE_FONT = 24;
// A line whose file name would be cut at SAVE_LINE_FONT is fitted at this
// size instead (and drawn at the largest size that then fits).
constexpr double SAVE_LINE_FLOOR_FONT = 18;

// While a close waits for the save.
const std::array<std::string, 2> CLOSING_LINES{"Saving… the program closes when it is written (close again to abandon it)",
                                               "Сохраняется… программа закроется, когда оно допишется (закройте ещё раз, чтобы прервать)"};

ui::Button make_button(app::App& app) {
  return ui::Button(app, app.russian ? SAVE_RU : SAVE_EN, SAVE_BUTTON_AT, SAVE_BUTTON_SIZE, SAVE_BUTTON_FONT);
}

}  // namespace

SaveControl::SaveControl(app::App& app)
    : button(make_button(app)),
      app_(app),
      font_(ui::scaled_font(app.scale, SAVE_LINE_FONT, /*bold=*/false)),
      floor_font_(ui::scaled_font(app.scale, SAVE_LINE_FLOOR_FONT, /*bold=*/false)),
      button_russian_(app.russian),
      exit_hold_(app.hold_exit({[this] { return saving() && !done(); }, [this] { abandon(); }})) {}

bool SaveControl::is_save_key(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat != 0 || e.key.keysym.sym != SDLK_s) return false;
  const Uint16 mod = e.key.keysym.mod;
  return (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_GUI)) == 0;
}

bool SaveControl::clicked(geo::Position p) const { return draw::rect_collides_pos(button.rect, p); }

SaveControl::~SaveControl() {
  app_.release_exit(exit_hold_);
  if (pending_.valid()) pending_.wait();
}

bool SaveControl::done() const {
  return pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void SaveControl::abandon() {
  if (!pending_.valid()) return;
  abandon_->store(true);
  wait();
}

void SaveControl::save(const SlidingHistory& history, const ShownSeries& shown, const SaveExtras& extras) {
  poll();
  images_ = {};
  if (pending_.valid()) {
    lines_ = {"A save is still being written: save again when it is done.",
              "Сохранение ещё идёт: сохраните снова, когда оно закончится."};
    return;
  }
  // Before any step there is no run to save: nothing is written, and the
  // line says so.
  if (!history.has_data()) {
    lines_ = {"Nothing to save: no run recorded yet.", "Нечего сохранять: прогон ещё не записан."};
    return;
  }
  try {
    std::shared_ptr<const SaveJob> job = prepare_save(history, app_.russian, shown, extras);
    const std::filesystem::path folder = save_folder();
    const std::string stem = save_stem(platform::local_time(std::time(nullptr)));
    abandon_ = std::make_shared<std::atomic<bool>>(false);
    auto write = [job, folder, stem, stop = abandon_] { return write_save(folder, stem, *job, stop.get()); };
    if (platform::has_worker_threads()) {
      pending_ = std::async(std::launch::async, std::move(write));
      lines_ = {"Saving…", "Сохраняется…"};
    } else {
      finish(write());
    }
  } catch (const std::exception& e) {  // out of memory for the copy, a chart that cannot be drawn, no thread
    try {
      finish(unprepared_save({}, e));
    } catch (...) {
      lines_ = {"Could not save", "Не удалось сохранить"};
    }
  }
}

void SaveControl::poll() {
  if (done()) finish(pending_.get());
}

void SaveControl::wait() {
  if (pending_.valid()) finish(pending_.get());
}

void SaveControl::finish(const SaveResult& result) {
  const double scale = app_.scale;
  const int max_width = geo::to_pixels(SAVE_LINE_RIGHT * scale) - geo::to_pixels(SAVE_LINE_X * scale);
  const auto width_in = [](TTF_Font* font) {
    return [font](const std::string& text) {
      int w = 0;
      return TTF_SizeUTF8(font, text.c_str(), &w, nullptr) == 0 ? w : std::numeric_limits<int>::max();
    };
  };
  // The folder's last part and the file's name are what the user looks for:
  // where the full size would cut into them, the line is fitted smaller.
  const auto fitted = [&](const SaveMessage& message) {
    const std::string line = fit_message(message, width_in(font_), max_width);
    const std::size_t keep = std::min(message.keep, message.name.size());
    const std::string kept = message.name.substr(message.name.size() - keep) + message.tail;
    if (line.ends_with(kept)) return line;
    return fit_message(message, width_in(floor_font_), max_width);
  };
  hand_over(result);
  set_lines({fitted(save_message(result, false)), fitted(save_message(result, true))});
}

void SaveControl::set_lines(std::array<std::string, 2> lines) {
  lines_ = std::move(lines);
  images_ = {};
}

const std::string& SaveControl::line() const { return lines_[app_.russian ? 1 : 0]; }

void SaveControl::draw(SDL_Surface* screen, double scale, bool with_line) {
  poll();
  if (button_russian_ != app_.russian) {
    button = make_button(app_);
    button_russian_ = app_.russian;
  }
  button.draw_button();
  const int lang = app_.russian ? 1 : 0;
  if (saving() && app_.closing() && lines_[0] != CLOSING_LINES[0]) set_lines(CLOSING_LINES);
  if (!with_line || lines_[lang].empty()) return;
  const int x = geo::to_pixels(SAVE_LINE_X * scale), y = geo::to_pixels(SAVE_LINE_Y * scale);
  // A save's line is fitted already and drawn at its size; a longer one (a
  // refused start) smaller. The clip keeps even a bare ellipsis inside.
  if (!images_[lang]) {
    images_[lang] = ui::render_line_within(ui::FONT_FAMILY, geo::to_pixels(SAVE_LINE_FONT * scale), /*bold=*/false,
                                           lines_[lang], geo::to_pixels(SAVE_LINE_RIGHT * scale) - x);
  }
  SDL_Surface* image = images_[lang].get();
  SDL_Rect part{0, 0, std::min(image->w, geo::to_pixels(SAVE_LINE_RIGHT * scale) - x), image->h};
  SDL_Rect at{x, y, part.w, part.h};
  if (part.w > 0 && SDL_BlitSurface(image, &part, screen, &at) != 0) gfx::throw_sdl_error("SDL_BlitSurface");
  if (part.w > 0) textlog::blitted(image, &part, screen, x, y);
}

}  // namespace demo
