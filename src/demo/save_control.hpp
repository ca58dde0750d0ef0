// Saving a run from the demonstration screen: Ctrl+S or the Save button (at
// design (1464, 978), 126 × 50, at the end of the time-warp's row), in every mode, writes the history as a CSV
// file and the chart as a PNG, with what the screen adds (run_saver.hpp).
// The screen's thread takes a copy of what is saved; the files are written
// on a worker thread where the platform has threads, so the window goes on
// while 200,000 points are written; the line under the time-warp's buttons
// (design (1000, 1036), 24 pixels, kept to x 1590) says that it is saving,
// then how it went, in the language of the moment, until the next
// save or Start. A save asked for while one is being written is refused
// with a line (the one being written goes on). A failed run's line stands
// in the same place.
//
// A close of the program while a save is written waits for it (the line
// and the window's title say so); a second close abandons it, and the
// files it had begun are removed (app::App::request_close).
#pragma once

#include "app/app.hpp"
#include "demo/energy_history.hpp"
#include "demo/run_saver.hpp"
#include "geometry/surface.hpp"
#include "ui/button.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace demo {

class SaveControl {
 public:
  explicit SaveControl(app::App& app);

  ui::Button button;

  // Ctrl+S: the first press only (a held key repeats), without Alt or the
  // system key.
  static bool is_save_key(const SDL_Event& e);
  bool clicked(geo::Position p) const;

  // Saves the history and the extras (touching nothing else of the run) and
  // fits the line in both languages, so the language may change afterwards.
  // With nothing recorded since Start (or before any run) it writes nothing
  // and says so.
  void save(const SlidingHistory& history, const ShownSeries& shown, const SaveExtras& extras = {});
  // A save being written.
  bool saving() const { return pending_.valid(); }
  // Takes the result of a save that has been written (each frame does).
  void poll();
  // Waits for the save being written, and takes its result.
  void wait();
  // Gives up the save being written: it stops, removes what it had written
  // and is waited for.
  void abandon();
  // Another line in its place (English, Russian), or none.
  void set_lines(std::array<std::string, 2> lines);
  void clear() { set_lines({}); }
  // The line in the current language; empty when there is none.
  const std::string& line() const;
  // Both languages' lines (English, Russian).
  const std::array<std::string, 2>& lines() const { return lines_; }

  // The button, and the line unless `with_line` is false (the place is lent).
  void draw(SDL_Surface* screen, double scale, bool with_line = true);

  // A save being written is finished before the control goes.
  ~SaveControl();
  SaveControl(const SaveControl&) = delete;
  SaveControl& operator=(const SaveControl&) = delete;

 private:
  void finish(const SaveResult& result);
  bool done() const;  // a pending save has its result
  app::App& app_;
  TTF_Font* font_;
  TTF_Font* floor_font_;  // the smallest size a save's line may take to keep its file's name
  std::array<std::string, 2> lines_;  // English, Russian
  std::array<gfx::SurfacePtr, 2> images_;
  bool button_russian_;  // the language the button was made in
  std::future<SaveResult> pending_;
  std::shared_ptr<std::atomic<bool>> abandon_;  // the pending save's
  int exit_hold_;                               // app_.hold_exit's id
};

}  // namespace demo
