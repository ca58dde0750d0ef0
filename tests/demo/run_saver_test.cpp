// Saving a run: where the files go, the CSV they hold, names that never
// overwrite, and the save through the demonstration screen, failed and done.
#include "demo/run_saver.hpp"
#include "stub_screen.hpp"

#include "demo/demo_screen.hpp"
#include "geometry/draw_helpers.hpp"
#include "platform/platform.hpp"
#include "sdl_test_events.hpp"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using demo::SlidingHistory;

// A fresh folder under the system's temporary one, removed afterwards.
struct TempFolder {
  fs::path path;
  TempFolder() {
    path = fs::temp_directory_path() / ("dipole-save-test-" + std::to_string(std::random_device{}()));
    fs::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(path)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
};

// Sets (or with nullptr unsets) an environment variable for a scope.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> before;
  ScopedEnv(const char* n, const char* value) : name(n) {
    if (const char* b = std::getenv(n)) before = b;
    if (value != nullptr) {
      setenv(n, value, 1);
    } else {
      unsetenv(n);
    }
  }
  ~ScopedEnv() {
    if (before) {
      setenv(name.c_str(), before->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
};

void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---------------------------------------------------------------------------
// Folder
// ---------------------------------------------------------------------------

TEST(SaveFolder, TheVariableThenAnExistingDocumentsFolderThenHome) {
  const fs::path docs = "/users/ann/Documents", home = "/users/ann", runs = "/data/runs";
  struct Case {
    std::optional<fs::path> variable;
    fs::path documents;
    bool documents_exist;
    fs::path home, want;
  } cases[] = {
      {runs, docs, true, home, runs},  // set: taken as it is, existing or not
      {runs, docs, false, home, runs},
      {fs::path(""), docs, true, home, docs},  // empty: as if unset
      {fs::path(""), docs, false, home, home},
      {std::nullopt, docs, true, home, docs},
      {std::nullopt, docs, false, home, home},
      {std::nullopt, "", true, home, home},  // the system names no documents folder
      {std::nullopt, docs, false, "", ""},   // nothing at all: the save says so
  };
  for (const Case& c : cases) {
    const auto is_folder = [&](const fs::path& p) { return c.documents_exist && p == c.documents; };
    EXPECT_EQ(demo::choose_save_folder(c.variable, c.documents, c.home, is_folder), c.want)
        << (c.variable ? "'" + c.variable->string() + "'" : "unset") << ", documents " << c.documents
        << (c.documents_exist ? " present" : " missing");
  }
}

TEST(SaveFolder, TheDocumentsLineOfTheUserDirsFile) {
  const fs::path home = "/home/ann";
  struct Case {
    const char* text;
    std::optional<fs::path> want;
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", home / "Documents"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"", fs::path("/srv/docs")},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Документы\"", home / "Документы"},
      {"  XDG_DOCUMENTS_DIR = \"$HOME/My \\\"Docs\\\"\"  \r\n", home / "My \"Docs\""},
      {"XDG_DOCUMENTS_DIR=$HOME/Plain\n", home / "Plain"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", home},
      {"# XDG_DOCUMENTS_DIR=\"/commented\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"#XDG_DOCUMENTS_DIR=\"/commented\"\nXDG_DOCUMENTS_DIR=\"/kept\"\n# XDG_DOCUMENTS_DIR=\"/late\"",
       fs::path("/kept")},
      {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"", fs::path("/second")},
      {"XDG_DOCUMENTS_DIR=\"Documents\"", std::nullopt},    // relative: not valid
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", std::nullopt},  // no $HOME at all
      {"XDG_DOCUMENTS_DIRS=\"/other\"", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"/unclosed", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(platform::parse_user_dirs_documents(in, home), c.want) << c.text;
  }
}

TEST(SaveFolder, TheUserDirsFileIsReadFromTheConfigFolder) {
  TempFolder tmp;
  const ScopedEnv home("HOME", (tmp.path / "ann").c_str());
  {
    // XDG_CONFIG_HOME names the folder; without the file, no documents folder.
    const ScopedEnv config("XDG_CONFIG_HOME", (tmp.path / "cfg").c_str());
    EXPECT_EQ(platform::documents_folder(), fs::path());
    fs::create_directories(tmp.path / "cfg");
    write_text(tmp.path / "cfg" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    EXPECT_EQ(platform::documents_folder(), tmp.path / "ann" / "Docs");
  }
  // Unset: ~/.config.
  const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  fs::create_directories(tmp.path / "ann" / ".config");
  write_text(tmp.path / "ann" / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/abs/docs\"\n");
  EXPECT_EQ(platform::documents_folder(), fs::path("/abs/docs"));
  EXPECT_EQ(platform::home_folder(), tmp.path / "ann");
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Two points with values chosen for their digits, a NaN kT with its sign
// bit set, the stuck flag both ways.
SlidingHistory small_history() {
  SlidingHistory h(100);
  h.record({1.5, 2.25, -0.125, 3.625}, 0.5, {-std::numeric_limits<double>::quiet_NaN(), 0.75, 0.75, 1, 1.25, 1});
  h.record({0.1, 1e-20, 1e300, -0.0}, 0.5, {2.5, 0.1, 0, 0, 0, 0});
  return h;
}

TEST(RunCsv, TheHeaderThenOneLinePerPointThatReadsBackExactly) {
  const SlidingHistory h = small_history();
  ASSERT_EQ(h.size(), 2u);
  std::ostringstream out;
  demo::write_history_csv(out, h);
  EXPECT_EQ(out.str(),
            "time,kinetic1,kinetic2,potential,total,kT,kinetic1_trans,kinetic1_rot,kinetic2_trans,kinetic2_rot,"
            "stuck\n"
            "0.5,1.5,2.25,-0.125,3.625,nan,0.75,0.75,1,1.25,1\n"
            "1,0.10000000000000001,9.9999999999999995e-21,1.0000000000000001e+300,-0,2.5,0.10000000000000001,0,0,0,"
            "0\n");
  // Every number reads back to the same double.
  std::istringstream in(out.str());
  std::string line;
  std::getline(in, line);
  for (std::size_t i = 0; std::getline(in, line); ++i) {
    std::vector<double> want{h.time(i)};
    for (int s = 0; s < 4; ++s) want.push_back(h.value(s, i));
    for (int p = 0; p < SlidingHistory::PARTS; ++p) want.push_back(h.part(p, i));
    std::istringstream fields(line);
    std::string field;
    for (std::size_t c = 0; std::getline(fields, field, ','); ++c) {
      const double got = std::strtod(field.c_str(), nullptr);
      if (std::isnan(want[c])) {
        EXPECT_TRUE(std::isnan(got));
      } else {
        EXPECT_EQ(std::memcmp(&got, &want[c], sizeof got), 0) << "line " << i << " column " << c;
      }
    }
  }
}

class SaveRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app::init_graphics_layer();
    demo::setup_energy_chart();
  }
};

TEST_F(SaveRunTest, ATakenNameIsPassedOverAndNothingElseIsLeft) {
  TempFolder tmp;
  const SlidingHistory h = small_history();
  const std::string stem = "dipoles-2026-12-16_10-42-07";
  EXPECT_EQ(
      demo::save_stem(std::tm{.tm_sec = 7, .tm_min = 42, .tm_hour = 10, .tm_mday = 16, .tm_mon = 11, .tm_year = 126}),
      stem);
  write_text(tmp.path / (stem + ".csv"), "keep");    // a file of the name, from an earlier save
  write_text(tmp.path / (stem + "-3.png"), "keep");  // a PNG alone also takes its name
  const demo::SaveResult second = demo::save_run(tmp.path, stem, h, true);
  ASSERT_TRUE(second.ok()) << second.error.message();
  EXPECT_EQ(second.csv, tmp.path / (stem + "-2.csv"));
  EXPECT_EQ(second.png, tmp.path / (stem + "-2.png"));
  const demo::SaveResult fourth = demo::save_run(tmp.path, stem, h, true);
  ASSERT_TRUE(fourth.ok()) << fourth.error.message();
  EXPECT_EQ(fourth.csv, tmp.path / (stem + "-4.csv"));
  EXPECT_EQ(read_text(tmp.path / (stem + ".csv")), "keep");
  EXPECT_EQ(read_text(tmp.path / (stem + "-3.png")), "keep");
  // No temporary file stays.
  EXPECT_EQ(tmp.names(), (std::vector<std::string>{stem + "-2.csv", stem + "-2.png", stem + "-3.png", stem + "-4.csv",
                                                   stem + "-4.png", stem + ".csv"}));
  std::ostringstream csv;
  demo::write_history_csv(csv, h);
  EXPECT_EQ(read_text(second.csv), csv.str());
}

TEST_F(SaveRunTest, TheExtrasTakeTheirNamesWithTheRunOrNotAtAll) {
  TempFolder tmp;
  const SlidingHistory h = small_history();
  const physics::SpeedPool pool(5);
  demo::SaveExtras extras;
  extras.histograms = demo::DistributionData{&h.lesson(), &pool.histogram()};
  extras.view = demo::ChartSettings{true, demo::EnergyKind::TOTAL, true};
  const std::string stem = "s";
  write_text(tmp.path / "s-histograms.csv", "keep");  // an extra's name alone takes the number
  const demo::SaveResult r = demo::save_run(tmp.path, stem, h, false, demo::ALL_SERIES_SHOWN, extras);
  ASSERT_TRUE(r.ok()) << r.error.message();
  EXPECT_EQ(r.histograms, tmp.path / "s-2-histograms.csv");
  EXPECT_EQ(r.view, tmp.path / "s-2-distributions.png");
  EXPECT_EQ(tmp.names(), (std::vector<std::string>{"s-2-distributions.png", "s-2-histograms.csv", "s-2.csv", "s-2.png",
                                                   "s-histograms.csv"}));
  std::ostringstream want;
  demo::write_lesson_histograms(want, *extras.histograms);
  EXPECT_EQ(read_text(r.histograms), want.str());
  EXPECT_EQ(demo::save_message(r, false).whole(),
            "Saved: " + (tmp.path / "s-2").string() + ".csv, .png, -histograms.csv, -distributions.png");
  SDL_Surface* png = IMG_Load(r.view.c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  EXPECT_EQ(std::pair(png->w, png->h), std::pair(1000, 500));
  SDL_FreeSurface(png);
}

// An abandoned save stops and removes what it had written; the line says so.
TEST_F(SaveRunTest, AnAbandonedSaveLeavesNothing) {
  TempFolder tmp;
  const SlidingHistory h = small_history();
  const std::unique_ptr<demo::SaveJob> job = demo::prepare_save(h, false, demo::ALL_SERIES_SHOWN, {});
  const std::atomic<bool> abandon{true};
  const demo::SaveResult r = demo::write_save(tmp.path, "s", *job, &abandon);
  EXPECT_EQ(r.error, std::errc::operation_canceled);
  EXPECT_EQ(demo::save_message(r, false).whole(), "Could not save: the save was abandoned");
  EXPECT_TRUE(tmp.names().empty());
}

TEST_F(SaveRunTest, AFolderThatCannotBeWrittenLeavesNothingAndSaysWhy) {
  TempFolder tmp;
  write_text(tmp.path / "file", "x");
  const SlidingHistory h = small_history();
  const demo::SaveResult under_file = demo::save_run(tmp.path / "file" / "sub", "s", h, false);
  EXPECT_FALSE(under_file.ok());
  EXPECT_EQ(demo::save_message(under_file, false).whole(),
            "Could not save: no folder " + (tmp.path / "file" / "sub").string());
  EXPECT_EQ(demo::save_message(under_file, true).whole(),
            "Не удалось сохранить: нет папки " + (tmp.path / "file" / "sub").string());
  const demo::SaveResult nowhere = demo::save_run("", "s", h, false);
  EXPECT_EQ(demo::save_message(nowhere, false).whole(), "Could not save: no folder to save in");
  EXPECT_EQ(tmp.names(), std::vector<std::string>{"file"});
  // The system's own reasons, in both languages where it has one of its own.
  demo::SaveResult r;
  r.folder = "/media/x";
  r.error = std::make_error_code(std::errc::permission_denied);
  EXPECT_EQ(demo::save_message(r, false).whole(), "Could not save: /media/x is not writable");
  EXPECT_EQ(demo::save_message(r, true).whole(), "Не удалось сохранить: папка /media/x закрыта для записи");
  r.error = std::make_error_code(std::errc::no_space_on_device);
  EXPECT_EQ(demo::save_message(r, false).whole(), "Could not save: the disk is full");
  EXPECT_EQ(demo::save_message(r, true).whole(), "Не удалось сохранить: диск заполнен");
  r.error = std::make_error_code(std::errc::filename_too_long);
  EXPECT_EQ(demo::save_message(r, false).whole(), "Could not save: the path is too long: /media/x");
  EXPECT_EQ(demo::save_message(r, true).whole(), "Не удалось сохранить: слишком длинный путь к папке /media/x");
  // Any other reason: the system's words, inside a Russian sentence.
  r.error = std::make_error_code(std::errc::io_error);
  EXPECT_EQ(demo::save_message(r, true).whole().rfind("Не удалось сохранить: ошибка системы (", 0), 0u);
}

TEST(SaveMessageFit, TheNameLosesItsMiddleJustEnoughToFit) {
  // One unit per character (a Cyrillic letter is one character of two bytes).
  const auto width = [](const std::string& s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  const demo::SaveMessage m{"Saved: ", "dipoles-Дата-07", ".csv, .png"};  // 7 + 15 + 10
  EXPECT_EQ(demo::fit_message(m, width, 32), "Saved: dipoles-Дата-07.csv, .png");
  EXPECT_EQ(demo::fit_message(m, width, 31), "Saved: dipoles…ата-07.csv, .png");
  EXPECT_EQ(demo::fit_message(m, width, 25), "Saved: dipo…-07.csv, .png");
  EXPECT_EQ(demo::fit_message(m, width, 18), "Saved: ….csv, .png");  // even this is too wide at 17
  EXPECT_EQ(demo::fit_message(m, width, 3), "Saved: ….csv, .png");
}

// A long folder loses the middle of its leading part first: the folder's
// last part and the files' name stay, then, if need be, the middle of
// those. A failure's folder keeps its last part the same way.
TEST(SaveMessageFit, ALongFolderKeepsItsLastPartAndTheFilesName) {
  const auto width = [](const std::string& s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  demo::SaveResult r;
  r.folder = "/home/" + std::string(4881, 'a') + "/Documents";
  r.csv = r.folder / "dipoles-2026-12-19_15-38-48.csv";
  r.png = r.folder / "dipoles-2026-12-19_15-38-48.png";
  const demo::SaveMessage m = demo::save_message(r, false, /*downloads=*/false);
  EXPECT_EQ(demo::fit_message(m, width, 70), "Saved: /home/aa…aaaaaa/Documents/dipoles-2026-12-19_15-38-48.csv, .png");
  EXPECT_EQ(demo::fit_message(m, width, 50), "Saved: …/Documents/dipo…6-12-19_15-38-48.csv, .png");
  r.error = std::make_error_code(std::errc::permission_denied);
  EXPECT_EQ(demo::fit_message(demo::save_message(r, false, false), width, 50),
            "Could not save: /hom…aaa/Documents is not writable");
  EXPECT_EQ(demo::fit_message(demo::save_message(r, false, false), width, 40), "Could not save: …/Do…nts is not writable");
  r.error = std::make_error_code(std::errc::filename_too_long);
  EXPECT_EQ(demo::fit_message(demo::save_message(r, false, false), width, 50),
            "Could not save: the path is too long: /…/Documents");
  // In the browser the files went to its downloads: no path of its own.
  r.error.clear();
  EXPECT_EQ(demo::save_message(r, false, /*downloads=*/true).whole(),
            "Saved to the browser's downloads: dipoles-2026-12-19_15-38-48.zip (.csv, .png)");
  EXPECT_EQ(demo::save_message(r, true, true).whole(),
            "Сохранено в загрузки браузера: dipoles-2026-12-19_15-38-48.zip (.csv, .png)");
}

// ---------------------------------------------------------------------------
// Through the demonstration screen
// ---------------------------------------------------------------------------

using demo_test::StubScreen;

class ScreenSaveTest : public SaveRunTest {
 protected:
  void SetUp() override {
    app_ = std::make_unique<app::App>(1920, [](int) {});
    app_->menu_screen = app::ScreenRef(std::make_shared<StubScreen>());
    demo::DemoOptions o;
    o.step = [n = 0](physics::ParticleSystem&, double) mutable {
      ++n;
      return physics::StepResult{1.0 * n, 2, -3, 4};
    };
    o.seed = 42;
    screen_ = std::make_unique<demo::DemoScreen>(*app_, std::move(o));
  }
  void TearDown() override { draw::reset_pointer_source(); }

  // A run of a few frames, then paused: nothing changes between frames.
  demo::DemoScreen& paused_run() {
    demo::DemoScreen& d = *screen_;
    d.handle_events({});  // the value boxes show the sliders' values
    d.mode = demo::ACTIVATED;
    for (int i = 0; i < 5; ++i) d._update_screen();
    d.mode = demo::PAUSED;
    d._update_screen();
    return d;
  }

  static SDL_Event ctrl_s(Uint16 mod = KMOD_LCTRL) {
    SDL_Event e = sdl_test::key(SDLK_s);
    e.key.keysym.mod = mod;
    return e;
  }

  void press(const ui::Button& b) {
    const geo::Position p{b.rect.left + b.rect.width / 2, b.rect.top + b.rect.height / 2};
    draw::set_pointer_source([p] { return draw::PointerState{p, 0}; });
    screen_->handle_events({sdl_test::press(p.x, p.y), sdl_test::release(p.x, p.y)});
  }

  std::vector<Uint8> frame() const {
    const SDL_Surface* s = app_->screen;
    const auto* p = static_cast<const Uint8*>(s->pixels);
    return {p, p + static_cast<std::size_t>(s->pitch) * s->h};
  }

  // The pixels that differ between two frames, all inside the rectangle.
  void expect_changes_only_inside(const std::vector<Uint8>& a, const std::vector<Uint8>& b, SDL_Rect r) const {
    const SDL_Surface* s = app_->screen;
    int changed = 0, outside = 0;
    for (int y = 0; y < s->h; ++y) {
      for (int x = 0; x < s->w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * s->pitch + static_cast<std::size_t>(x) * 4;
        if (std::memcmp(&a[at], &b[at], 4) == 0) continue;
        ++changed;
        const SDL_Point pt{x, y};
        if (!SDL_PointInRect(&pt, &r)) ++outside;
      }
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
  }

  std::unique_ptr<app::App> app_;
  std::unique_ptr<demo::DemoScreen> screen_;
};

TEST_F(ScreenSaveTest, AFailedSaveShowsOneLineAndLeavesTheRunAsItWas) {
  TempFolder tmp;
  write_text(tmp.path / "file", "x");
  const fs::path folder = tmp.path / "file" / "sub";
  const ScopedEnv env("DIPOLE_SAVE_DIR", folder.c_str());
  demo::DemoScreen& d = paused_run();
  const std::vector<Uint8> before = frame();
  std::ostringstream history_before;
  demo::write_history_csv(history_before, d.history);

  d.handle_events({ctrl_s()});
  EXPECT_EQ(d.save_line(), "Сохраняется…") << "the files are written on a thread of their own";
  d.save_control.wait();
  EXPECT_EQ(d.mode, demo::PAUSED);
  std::ostringstream history_after;
  demo::write_history_csv(history_after, d.history);
  EXPECT_EQ(history_after.str(), history_before.str());
  // The folder's name, shortened in its middle where the line has no room.
  EXPECT_TRUE(d.save_line().starts_with("Не удалось сохранить: нет папки /tmp/")) << d.save_line();
  EXPECT_TRUE(d.save_line().ends_with("/file/sub")) << d.save_line();
  app_->russian = false;
  EXPECT_TRUE(d.save_line().starts_with("Could not save: no folder /tmp/")) << d.save_line();
  EXPECT_TRUE(d.save_line().ends_with("/file/sub")) << d.save_line();
  app_->russian = true;
  // Only the line is new on screen: under the time-warp's buttons, left of x 1590.
  d._update_screen();
  expect_changes_only_inside(before, frame(), {1000, 1036, 590, 44});
  EXPECT_EQ(tmp.names(), std::vector<std::string>{"file"});
}

TEST_F(ScreenSaveTest, WithNothingRecordedNothingIsWrittenAndTheLineSaysSo) {
  TempFolder tmp;
  const ScopedEnv env("DIPOLE_SAVE_DIR", tmp.path.c_str());
  demo::DemoScreen& d = *screen_;
  d.handle_events({});
  d._update_screen();  // before any run
  d.handle_events({ctrl_s()});
  EXPECT_EQ(d.save_line(), "Нечего сохранять: прогон ещё не записан.");
  app_->russian = false;
  EXPECT_EQ(d.save_line(), "Nothing to save: no run recorded yet.");
  app_->russian = true;
  EXPECT_TRUE(tmp.names().empty());
  // Started, no step drawn yet: the same.
  d.mode = demo::PAUSED;
  d.history.reset();
  d.handle_events({ctrl_s()});
  EXPECT_TRUE(tmp.names().empty());
}

TEST_F(ScreenSaveTest, CtrlSAndTheButtonWriteTheHistoryAndTheChartAsShown) {
  TempFolder tmp;
  const ScopedEnv env("DIPOLE_SAVE_DIR", tmp.path.c_str());
  demo::DemoScreen& d = paused_run();
  // The button: at the end of the time-warp's row, 126 × 50 at (1464, 978).
  EXPECT_EQ((std::array{d.save_button.rect.left, d.save_button.rect.top, d.save_button.rect.width,
                        d.save_button.rect.height}),
            (std::array{1464, 978, 126, 50}));

  // Ctrl+S while a value box is focused saves too; a repeat of the held key
  // and Ctrl+Alt+S do not.
  const gui::Rect box = d.textbox_charge.rect();
  d.handle_events({sdl_test::press(box.x + 2, box.y + 2), sdl_test::release(box.x + 2, box.y + 2)});
  ASSERT_TRUE(d.textbox_charge.focused());
  d._update_screen();
  const std::vector<Uint8> before = frame();
  SDL_Event repeat = ctrl_s();
  repeat.key.repeat = 1;
  d.handle_events({ctrl_s(), repeat, ctrl_s(KMOD_LCTRL | KMOD_LALT)});
  EXPECT_TRUE(d.textbox_charge.focused());
  d.save_control.wait();
  d._update_screen();
  expect_changes_only_inside(before, frame(), {1000, 1036, 590, 44});
  std::vector<std::string> names = tmp.names();
  ASSERT_EQ(names.size(), 4u);
  const std::string stem = names[2].substr(0, names[2].size() - 4);
  EXPECT_EQ(names, (std::vector<std::string>{stem + "-histograms.csv", stem + "-slide.png", stem + ".csv",
                                             stem + ".png"}));
  // The folder and the name, their middle taken out where the line is too
  // long, the folder's last part kept first.
  EXPECT_TRUE(d.save_line().starts_with("Сохранено: …/")) << d.save_line();
  EXPECT_TRUE(d.save_line().ends_with(stem.substr(stem.size() - 5) + ".csv, .png, -histograms.csv, -slide.png"))
      << d.save_line();
  // The slide: the window's 1920 × 1080 at the least.
  gfx::SurfacePtr slide = gfx::adopt(IMG_Load((tmp.path / names[1]).string().c_str()), "IMG_Load");
  EXPECT_EQ(slide->w, 1920);
  EXPECT_EQ(slide->h, 1080);

  // The CSV: the header and every point.
  std::ifstream csv(tmp.path / names[2]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), d.history.size() + 1);
  EXPECT_EQ(lines[0], demo::CSV_HEADER);
  EXPECT_EQ(lines[1].substr(0, lines[1].find(',')), "0.0001");
  // The PNG: the chart's size.
  SDL_Surface* png = IMG_Load((tmp.path / names[3]).c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  gfx::SurfacePtr scratch = gfx::adopt(SDL_CreateRGBSurfaceWithFormat(0, 2000, 1000, 32, SDL_PIXELFORMAT_ARGB8888),
                                       "SDL_CreateRGBSurfaceWithFormat");
  const SDL_Rect chart = demo::draw_energy_chart(scratch.get(), 0, 0, demo::chart_view(d.history), true).rect;
  EXPECT_EQ(png->w, chart.w);
  EXPECT_EQ(png->h, chart.h);
  SDL_FreeSurface(png);

  // The button, in English, with the distributions shown: a second save,
  // with the view's picture, and its line.
  app_->russian = false;
  d.chart_settings.distributions = true;
  d._update_screen();
  ASSERT_EQ(d.save_button.msg, "Save");
  press(d.save_button);
  d.save_control.wait();
  EXPECT_EQ(tmp.names().size(), 9u);
  EXPECT_TRUE(d.save_line().starts_with("Saved: …/")) << d.save_line();  // the longer tail takes room
  EXPECT_TRUE(d.save_line().ends_with(", -distributions.png, -slide.png")) << d.save_line();
  d.chart_settings.distributions = false;
  EXPECT_EQ(d.mode, demo::PAUSED);
  app_->russian = true;
  d._update_screen();

  // Start ends the line.
  for (const char* caption : {"Завершить", "Начать"}) {
    const auto b =
        std::find_if(d.buttons.begin(), d.buttons.end(), [&](const ui::Button& x) { return x.msg == caption; });
    ASSERT_NE(b, d.buttons.end()) << caption;
    press(*b);
    d._update_screen();
  }
  EXPECT_EQ(d.mode, demo::ACTIVATED);
  EXPECT_EQ(d.save_line(), "");
}

}  // namespace

TEST_F(ScreenSaveTest, ASaveAskedForWhileOneIsWrittenIsRefusedAndTheFirstCompletes) {
  TempFolder tmp;
  const ScopedEnv env("DIPOLE_SAVE_DIR", tmp.path.c_str());
  demo::DemoScreen& d = paused_run();
  // A full window: some 35 MB of CSV, long to write.
  for (int i = 0; i < 200000; ++i) d.history.record({1.0 * i, 2, -3, 4}, 1e-4, {1, 0.5, 0.5, 1, 1, 0});
  d.handle_events({ctrl_s()});
  ASSERT_TRUE(d.save_control.saving());
  d._update_screen();  // the window goes on while it is written
  d.handle_events({ctrl_s()});
  EXPECT_EQ(d.save_line(), "Сохранение ещё идёт: сохраните снова, когда оно закончится.");
  d.save_control.wait();
  EXPECT_TRUE(d.save_line().starts_with("Сохранено: ")) << d.save_line();
  const std::vector<std::string> names = tmp.names();
  ASSERT_EQ(names.size(), 4u) << "one save, whole";
  std::ifstream csv(tmp.path / names[2]);
  std::size_t lines = 0;
  for (std::string line; std::getline(csv, line);) ++lines;
  EXPECT_EQ(lines, d.history.size() + 1);
}
