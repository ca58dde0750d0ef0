// Index
//   [SECTION] Folder
//   [SECTION] Files
//   [SECTION] Message
#include "demo/run_saver.hpp"

#include "demo/zip_archive.hpp"

#include "chart/chart_backend.hpp"
#include "chart/image_export.hpp"
#include "platform/platform.hpp"
#include "plot/backend.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <new>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

namespace demo {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// [SECTION] Folder
// ---------------------------------------------------------------------------

fs::path choose_save_folder(const std::optional<fs::path>& save_dir, const fs::path& documents, const fs::path& home,
                            const IsFolder& is_folder) {
  if (save_dir && !save_dir->empty()) return *save_dir;
  if (!documents.empty() && is_folder(documents)) return documents;
  return home;
}

fs::path save_folder() {
  return choose_save_folder(platform::environment_path("DIPOLE_SAVE_DIR"), platform::documents_folder(),
                            platform::home_folder(), [](const fs::path& p) {
                              std::error_code ec;
                              return fs::is_directory(p, ec);
                            });
}

// ---------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------

namespace {

// The error the C library left in errno, or `otherwise` when it left none.
std::error_code errno_or(std::errc otherwise) {
  const int code = errno;
  return code != 0 ? std::error_code(code, std::generic_category()) : std::make_error_code(otherwise);
}

// A complete PNG ends with its IEND chunk. The image writer does not check
// its writes, so a full disk shows only as a file cut short.
bool png_complete(const fs::path& file) {
  static constexpr std::array<unsigned char, 12> IEND{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  std::ifstream in(file, std::ios::binary);
  if (!in.seekg(-static_cast<std::streamoff>(IEND.size()), std::ios::end)) return false;
  std::array<char, IEND.size()> tail{};
  if (!in.read(tail.data(), tail.size())) return false;
  return std::equal(tail.begin(), tail.end(), IEND.begin(),
                    [](char c, unsigned char want) { return static_cast<unsigned char>(c) == want; });
}

// Thrown inside save_run with the error a failed step found.
struct SaveFailure {
  std::error_code error;
  std::string detail;
};

// Writes a text file by `write`; a failed open or write is a SaveFailure.
void write_text_file(const fs::path& file, const std::function<void(std::ostream&)>& write) {
  errno = 0;
  std::ofstream out(file, std::ios::binary);
  if (!out) throw SaveFailure{errno_or(std::errc::io_error), {}};
  write(out);
  out.flush();
  out.close();
  if (!out) throw SaveFailure{errno_or(std::errc::io_error), {}};
}

// Writes a drawn chart as a PNG file.
void write_png_file(const fs::path& file, SDL_Surface* pixels) {
  errno = 0;
  try {
    const std::u8string name = file.u8string();  // the export takes UTF-8 names everywhere
    // The format follows the extension: .png.
    chart::write_image(pixels, std::string(reinterpret_cast<const char*>(name.data()), name.size()));
  } catch (const std::runtime_error&) {
    throw SaveFailure{errno_or(std::errc::io_error), {}};
  }
  if (!png_complete(file)) throw SaveFailure{errno_or(std::errc::no_space_on_device), {}};
}

// Draws a figure of the chart backend, releases it and returns a copy of its
// pixels.
gfx::SurfacePtr drawn(plot::Figure& fig) {
  CloseFigure release{fig};
  return gfx::adopt(SDL_DuplicateSurface(draw_figure(fig).sdl()), "SDL_DuplicateSurface");
}

std::string numbered(const std::string& stem, int n) { return n == 1 ? stem : stem + "-" + std::to_string(n); }

// A file of a save: written under `temporary`, named NAME + `suffix`, the
// name it got kept in `*named`.
struct Pending {
  fs::path temporary;
  std::string suffix;
  fs::path* named;
};

// Gives the complete temporary files their names: the first NAME for which
// none of NAME + suffix exists. A name taken between the check and the move
// is passed over too (the move never replaces); the files moved before a
// failure go back, so no half save stays.
void claim_names(const fs::path& folder, const std::string& stem, const std::vector<Pending>& files) {
  constexpr int MAX_NUMBER = 100000;
  for (int n = 1; n <= MAX_NUMBER; ++n) {
    const std::string name = numbered(stem, n);
    std::error_code ec;
    bool taken = false;
    for (const Pending& f : files) taken = taken || fs::exists(folder / (name + f.suffix), ec) || ec;
    if (ec) throw SaveFailure{ec, {}};
    if (taken) continue;
    std::size_t moved = 0;
    for (; moved < files.size(); ++moved) {
      if (!platform::move_without_replacing(files[moved].temporary, folder / (name + files[moved].suffix), ec)) break;
    }
    if (moved == files.size()) {
      for (const Pending& f : files) *f.named = folder / (name + f.suffix);
      return;
    }
    for (std::size_t i = 0; i < moved; ++i) {
      const fs::path done = folder / (name + files[i].suffix);
      std::error_code back;
      if (!platform::move_without_replacing(done, files[i].temporary, back)) fs::remove(done, back);
    }
    if (ec == std::errc::file_exists) continue;
    throw SaveFailure{ec, {}};
  }
  throw SaveFailure{std::make_error_code(std::errc::file_exists), {}};
}

}  // namespace

void write_history_csv(std::ostream& out, const SlidingHistory& history, const std::atomic<bool>* abandon) {
  constexpr std::size_t ROWS_BETWEEN_LOOKS = 4096;
  physics::write_run_header(out);
  physics::RunRow row;
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (abandon != nullptr && i % ROWS_BETWEEN_LOOKS == 0 && abandon->load()) throw SaveAbandoned{};
    row[0] = history.time(i);
    for (int s = 0; s < 4; ++s) row[static_cast<std::size_t>(1 + s)] = history.value(s, i);
    for (int p = 0; p <= SlidingHistory::STUCK; ++p) row[static_cast<std::size_t>(5 + p)] = history.part(p, i);
    physics::write_run_row(out, row);
  }
}

std::string save_stem(const std::tm& local) {
  std::array<char, 64> buf{};
  const std::size_t n = std::strftime(buf.data(), buf.size(), "dipoles-%Y-%m-%d_%H-%M-%S", &local);
  return std::string(buf.data(), n);
}

std::unique_ptr<SaveJob> prepare_save(const SlidingHistory& history, bool russian, const ShownSeries& shown,
                                      const SaveExtras& extras) {
  auto job = std::make_unique<SaveJob>(history);
  job->chart = drawn(build_energy_chart(chart_view(history), russian, shown));
  if (extras.histograms) {
    const DistributionData& d = *extras.histograms;
    if (d.lesson == nullptr || d.gas == nullptr) throw std::invalid_argument("no histograms to save");
    job->lesson = *d.lesson;
    job->gas = *d.gas;
    job->histograms = d;
    job->histograms->lesson = &*job->lesson;
    job->histograms->gas = &*job->gas;
    if (extras.view) job->view = drawn(build_distribution_chart(d, russian, *extras.view));
  }
  job->slide = extras.slide;
  return job;
}

SaveResult write_save(const fs::path& folder, const std::string& stem, const SaveJob& job,
                      const std::atomic<bool>* abandon) {
  const auto look = [abandon] {
    if (abandon != nullptr && abandon->load()) throw SaveAbandoned{};
  };
  SaveResult result;
  result.folder = folder;
  SaveResult named;
  std::vector<Pending> files;
  try {
    if (folder.empty()) throw SaveFailure{std::make_error_code(std::errc::no_such_file_or_directory), {}};
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      throw SaveFailure{
          ec && ec != std::errc::no_such_file_or_directory ? ec : std::make_error_code(std::errc::not_a_directory), {}};
    }
    // Temporary names of this save alone, hidden, with the extension the
    // chart export goes by.
    char token[16];
    std::snprintf(token, sizeof token, "%08x", static_cast<unsigned>(std::random_device{}()));
    const auto temporary = [&](const char* part, const std::string& suffix, fs::path* name) {
      files.push_back({folder / ("." + stem + "-" + token + part), suffix, name});
      return files.back().temporary;
    };
    write_text_file(temporary(".part.csv", ".csv", &named.csv),
                    [&](std::ostream& out) { write_history_csv(out, job.history, abandon); });
    look();
    write_png_file(temporary(".part.png", ".png", &named.png), job.chart.get());
    if (job.histograms) {
      look();
      write_text_file(temporary(".hist.part.csv", "-histograms.csv", &named.histograms),
                      [&](std::ostream& out) { write_lesson_histograms(out, *job.histograms); });
      look();
      if (job.view) write_png_file(temporary(".dist.part.png", "-distributions.png", &named.view), job.view.get());
    }
    if (job.slide) {
      look();
      write_png_file(temporary(".slide.part.png", "-slide.png", &named.slide), job.slide.get());
    }
    look();
    claim_names(folder, stem, files);
    result.csv = named.csv;
    result.png = named.png;
    result.histograms = named.histograms;
    result.view = named.view;
    result.slide = named.slide;
    return result;
  } catch (const SaveFailure& f) {
    result.error = f.error;
    result.detail = f.detail;
  } catch (const SaveAbandoned&) {
    result.error = std::make_error_code(std::errc::operation_canceled);
  } catch (const std::exception& e) {
    result.error = std::make_error_code(std::errc::io_error);
    result.detail = e.what();
  } catch (...) {
    result.error = std::make_error_code(std::errc::io_error);
  }
  std::error_code ignored;
  for (const Pending& f : files) fs::remove(f.temporary, ignored);
  return result;
}

SaveResult save_run(const fs::path& folder, const std::string& stem, const SlidingHistory& history, bool russian,
                    const ShownSeries& shown, const SaveExtras& extras) {
  std::unique_ptr<SaveJob> job;
  try {
    job = prepare_save(history, russian, shown, extras);
  } catch (const std::exception& e) {
    return unprepared_save(folder, e);
  }
  return write_save(folder, stem, *job);
}

SaveResult unprepared_save(const fs::path& folder, const std::exception& why) {
  SaveResult result;
  result.folder = folder;
  result.error = std::make_error_code(
      dynamic_cast<const std::bad_alloc*>(&why) != nullptr ? std::errc::not_enough_memory : std::errc::io_error);
  result.detail = why.what();
  return result;
}

void hand_over(const SaveResult& result) {
  if (!result.ok()) return;
  std::vector<fs::path> written{result.csv, result.png};
  for (const fs::path& p : {result.histograms, result.view, result.slide})
    if (!p.empty()) written.push_back(p);
  if (platform::hands_over_one_archive()) {
    // One download of NAME.zip; should the archive fail, the files one by one.
    const fs::path archive = result.csv.parent_path() / (result.csv.stem().string() + ".zip");
    try {
      zip_files(archive, written);
      platform::hand_over_saved_files({archive});
      return;
    } catch (const std::exception&) {
      std::error_code ignored;
      fs::remove(archive, ignored);
    }
  }
  platform::hand_over_saved_files(written);
}

// ---------------------------------------------------------------------------
// [SECTION] Message
// ---------------------------------------------------------------------------

namespace {

// A path as UTF-8 text, what the fonts take (on Windows string() would give
// the ANSI code page).
std::string utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

namespace {

// How many bytes at the end of a path's text are its last part and the
// separator before it ("/home/u/Documents/x" keeps "Documents/x" of a
// file's path given as folder / stem: the folder's last part and the name).
std::size_t last_parts(const fs::path& p, int parts) {
  const std::string text = utf8(p);
  std::size_t at = text.size();
  for (int k = 0; k < parts && at > 0; ++k) {
    const std::size_t sep = text.find_last_of("/\\", at - 1);
    if (sep == std::string::npos) return text.size();
    at = sep + (k + 1 < parts ? 0 : 1);
  }
  return text.size() - at;
}

// The folder named in a failure: all of it, its last part kept longest.
SaveMessage naming_folder(std::string head, const fs::path& folder, std::string tail) {
  return {std::move(head), utf8(folder), std::move(tail), last_parts(folder, 1)};
}

}  // namespace

SaveMessage save_message(const SaveResult& r, bool ru) { return save_message(r, ru, platform::saves_are_downloads()); }

SaveMessage save_message(const SaveResult& r, bool ru, bool downloads) {
  if (r.ok()) {
    std::string tail = ".csv, .png";
    if (!r.histograms.empty()) tail += ", -histograms.csv";
    if (!r.view.empty()) tail += ", -distributions.png";
    if (!r.slide.empty()) tail += ", -slide.png";
    if (downloads) {  // one archive of the files (hand_over)
      const std::string stem = utf8(r.csv.stem());
      return {ru ? "Сохранено в загрузки браузера: " : "Saved to the browser's downloads: ", stem,
              ".zip (" + tail + ")", stem.size()};
    }
    const fs::path named = r.csv.parent_path() / r.csv.stem();
    return {ru ? "Сохранено: " : "Saved: ", utf8(named), tail, last_parts(named, 2)};
  }
  const std::string head = ru ? "Не удалось сохранить: " : "Could not save: ";
  const std::error_code& e = r.error;
  if (e == std::errc::no_such_file_or_directory || e == std::errc::not_a_directory) {
    if (r.folder.empty()) return {head, ru ? "не найдена папка для сохранения" : "no folder to save in", ""};
    return naming_folder(head + (ru ? "нет папки " : "no folder "), r.folder, "");
  }
  if (e == std::errc::permission_denied || e == std::errc::operation_not_permitted) {
    return ru ? naming_folder(head + "папка ", r.folder, " закрыта для записи")
              : naming_folder(head, r.folder, " is not writable");
  }
  if (e == std::errc::read_only_file_system) return {head, ru ? "диск только для чтения" : "the disk is read-only", ""};
  if (e == std::errc::no_space_on_device || e == std::errc::file_too_large) {
    return {head, ru ? "диск заполнен" : "the disk is full", ""};
  }
  if (e == std::errc::filename_too_long) {
    return naming_folder(head + (ru ? "слишком длинный путь к папке " : "the path is too long: "), r.folder, "");
  }
  if (e == std::errc::not_enough_memory) return {head, ru ? "не хватает памяти" : "out of memory", ""};
  if (e == std::errc::operation_canceled) return {head, ru ? "сохранение прервано" : "the save was abandoned", ""};
  if (ru) return {head, "ошибка системы (" + (r.detail.empty() ? e.message() : r.detail) + ")", ""};
  return {head, r.detail.empty() ? e.message() : r.detail, ""};
}

namespace {

// The offsets at which the UTF-8 characters of `s` begin, and its size.
std::vector<std::size_t> char_starts(const std::string& s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(s.size());
  return starts;
}

}  // namespace

std::string fit_message(const SaveMessage& m, const std::function<int(const std::string&)>& width, int max_width) {
  std::string line = m.whole();
  if (width(line) <= max_width) return line;
  // Characters of `text` (the middle of a name) taken out for an ellipsis,
  // `keep` of them staying, the first half in front of it; the width grows
  // with `keep`, so the most that fit is found by halving.
  const auto fit_middle = [&](const std::string& text, const std::string& before, const std::string& after) {
    const std::vector<std::size_t> at = char_starts(text);
    const std::size_t count = at.size() - 1;
    const auto shortened = [&](std::size_t keep) {
      const std::size_t front = (keep + 1) / 2, back = keep - front;
      return before + text.substr(0, at[front]) + "…" + text.substr(at[count - back]) + after;
    };
    std::size_t lo = 0, hi = count;  // shortened(lo) is the answer unless a longer one fits
    while (lo < hi) {
      const std::size_t mid = (lo + hi + 1) / 2;
      if (mid < count && width(shortened(mid)) <= max_width) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    return shortened(lo);
  };
  const std::size_t keep = std::min(m.keep, m.name.size());
  const std::string front = m.name.substr(0, m.name.size() - keep), kept = m.name.substr(m.name.size() - keep);
  if (!front.empty()) {
    std::string first = fit_middle(front, m.head, kept + m.tail);
    if (width(first) <= max_width) return first;
  }
  // The kept part too: what is left of the name loses its middle.
  return fit_middle((front.empty() ? "" : "…" + front.substr(front.size() - 1)) + kept, m.head, m.tail);
}

}  // namespace demo
