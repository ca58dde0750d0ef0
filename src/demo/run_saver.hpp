// Saving a run: the energy history as a CSV file and its chart as a PNG,
// side by side under one name with the date and time, in the folder the
// user keeps documents in.
//
// Index
//   [SECTION] Folder    where the files go
//   [SECTION] Files     the CSV columns, the chart, names that never
//                       overwrite, files that appear whole or not at all
//   [SECTION] Message   the line the screen shows afterwards
#pragma once

#include "demo/distribution_chart.hpp"
#include "demo/energy_chart.hpp"
#include "demo/energy_history.hpp"
#include "geometry/surface.hpp"
#include "physics/run_record.hpp"

#include <atomic>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace demo {

// ---------------------------------------------------------------------------
// [SECTION] Folder
// ---------------------------------------------------------------------------

using IsFolder = std::function<bool(const std::filesystem::path&)>;

// Where a save goes: `save_dir` (the value of DIPOLE_SAVE_DIR) when it is
// given and not empty, whether or not it exists (a save there then fails
// and says so); otherwise `documents` when it is a folder by `is_folder`;
// otherwise `home`, which may be empty (no folder at all).
std::filesystem::path choose_save_folder(const std::optional<std::filesystem::path>& save_dir,
                                         const std::filesystem::path& documents, const std::filesystem::path& home,
                                         const IsFolder& is_folder);

// The same for this process: DIPOLE_SAVE_DIR, the system's documents
// folder, the home folder (platform layer), folders as the file system has
// them.
std::filesystem::path save_folder();

// ---------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------

// The columns, as dipole-sim --csv writes them too (physics/run_record.hpp).
inline constexpr std::string_view CSV_HEADER = physics::RUN_HEADER;

// The header line, then one line per point of the history, oldest first, in
// the run record's form. When `abandon` turns true it stops part-way,
// throwing SaveAbandoned.
struct SaveAbandoned {};
void write_history_csv(std::ostream& out, const SlidingHistory& history,
                       const std::atomic<bool>* abandon = nullptr);

// "dipoles-YYYY-MM-DD_HH-MM-SS" of a local time.
std::string save_stem(const std::tm& local);

// What a save writes beside the run's CSV and chart, when given: the
// lesson's histograms as NAME-histograms.csv (write_lesson_histograms), and
// the distributions view as shown as NAME-distributions.png.
// The slide-ready picture of the lesson, when given, as NAME-slide.png.
struct SaveExtras {
  std::optional<DistributionData> histograms;
  std::optional<ChartSettings> view;  // needs `histograms`
  std::shared_ptr<SDL_Surface> slide;
};

struct SaveResult {
  std::filesystem::path csv, png;                 // the files written; empty after a failure
  std::filesystem::path histograms, view, slide;  // the extras written; empty when not asked or after a failure
  std::error_code error;                   // why nothing was written
  std::filesystem::path folder;            // the folder it was written to, or tried
  std::string detail;                      // the failure's own words, when it has no better code
  bool ok() const { return !error; }
};

// What a save writes, taken at the moment of the save on the screen's
// thread: a copy of the history, the charts as drawn, copies of the
// histograms. Nothing of it changes while the files are written, on another
// thread where there is one.
struct SaveJob {
  explicit SaveJob(const SlidingHistory& h) : history(h) {}
  SaveJob(const SaveJob&) = delete;
  SaveJob& operator=(const SaveJob&) = delete;
  SlidingHistory history;
  gfx::SurfacePtr chart;  // the energy chart
  std::optional<physics::LessonHistograms> lesson;
  std::optional<physics::Histogram> gas;
  std::optional<DistributionData> histograms;  // views of `lesson` and `gas`
  gfx::SurfacePtr view;                        // the distributions view, when asked for
  std::shared_ptr<SDL_Surface> slide;          // the slide, when asked for
};
// On the thread that draws the charts (the plotting layer is not shared
// between threads). Throws when the copy or a drawing fails.
std::unique_ptr<SaveJob> prepare_save(const SlidingHistory& history, bool russian, const ShownSeries& shown,
                                      const SaveExtras& extras);

// Writes the job's history as `folder`/NAME.csv and its chart as
// `folder`/NAME.png (exactly as draw_energy_chart draws it, in the language
// given), and the extras asked for, NAME being `stem`, or stem-2, stem-3,
// ... when a file of the name (of any of them) exists: an existing file is
// never replaced. Each file is written under a temporary name in the folder
// first and given its name only when all are complete, so a failure leaves
// none of them behind (nor a temporary one). When `abandon` turns true
// before the files have their names the save stops (error
// operation_canceled), leaving nothing either. Never throws; any thread.
SaveResult write_save(const std::filesystem::path& folder, const std::string& stem, const SaveJob& job,
                      const std::atomic<bool>* abandon = nullptr);
// The result of a save that could not be prepared (prepare_save threw):
// out of memory for bad_alloc, else the failure's own words.
SaveResult unprepared_save(const std::filesystem::path& folder, const std::exception& why);
// Both, one after the other; the chart backend must be selected
// (setup_energy_chart). The chart shows the series `shown` shows, as the
// screen does.
SaveResult save_run(const std::filesystem::path& folder, const std::string& stem, const SlidingHistory& history,
                    bool russian, const ShownSeries& shown = ALL_SERIES_SHOWN, const SaveExtras& extras = {});
// The files of a save that succeeded handed to the user
// (platform::hand_over_saved_files: in the browser, downloads); nothing
// after a failure.
void hand_over(const SaveResult& result);

// ---------------------------------------------------------------------------
// [SECTION] Message
// ---------------------------------------------------------------------------

// The line after a save, in three pieces; `name` (the folder and the files'
// name, or the folder in a failure) is what gets shortened when the line is
// too long, and of it the last `keep` bytes (the folder's last part and the
// files' name) only when the rest alone cannot make it fit.
//   "Сохранено: NAME.csv, .png"  /  "Saved: NAME.csv, .png"
//   with the extras written: "..., -histograms.csv", ", -distributions.png"
//   and ", -slide.png"
//   where the files go to the browser's downloads (platform::
//   saves_are_downloads), NAME is the files' name alone:
//   "Сохранено в загрузки браузера: NAME.zip (.csv, .png)" / "Saved to the
//   browser's downloads: NAME.zip (.csv, .png)"
//   "Не удалось сохранить: <reason>"  /  "Could not save: <reason>"
struct SaveMessage {
  std::string head, name, tail;
  std::size_t keep = 0;
  std::string whole() const { return head + name + tail; }
};
SaveMessage save_message(const SaveResult& result, bool russian);
// The same for a given place of the files (tests): in downloads or not.
SaveMessage save_message(const SaveResult& result, bool russian, bool downloads);

// The message as it fits in `max_width` by `width` (the width of a text):
// whole when it fits; else with characters taken out of the middle of the
// part of `name` before its last `keep` bytes for an ellipsis
// ("/home/us…/Documents/dipoles-2026-12-19_15-38-48"), as many as needed
// and no more; when even that is too wide, out of the middle of what is
// left ("…/Docu…38-48"); when even a bare ellipsis is, that line.
std::string fit_message(const SaveMessage& message, const std::function<int(const std::string&)>& width, int max_width);

}  // namespace demo
