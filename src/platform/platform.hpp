// What differs between the platforms the program runs on, behind one small
// interface; no other folder tests the platform it is built for.
//
// Index
//   [SECTION] Start-up   the process, the DPI call, the window's presentation path
//   [SECTION] Canvas     the window's drawing surface and its presentation
//   [SECTION] Loop       the program's main loop and its end
//   [SECTION] Files      the user's folders, the environment, a move that
//                        never replaces
//   [SECTION] Fonts      family names to font files
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------
// [SECTION] Start-up
// ---------------------------------------------------------------------------

// Readies the process before anything else runs; once is enough, later
// calls do nothing. Windows: tells SDL that main() is the program's own (no
// SDL2main) and, when the program was started from a console, sends the
// standard output and error streams that lead nowhere (the program is a
// GUI program, which opens no console window) to that console, in UTF-8.
// Elsewhere it does nothing.
void prepare_process();

// Marks the process DPI-aware where the system scales windows otherwise
// (Windows: SetProcessDPIAware of user32, its result not examined). When the
// call cannot be made, writes "Ошибка установки DPI: {error}" to the console
// and returns. Elsewhere it does nothing and writes nothing.
void mark_dpi_aware();

// How the window's drawing surface reaches the display. SDL presents a
// window surface either through the video driver's own framebuffer (X11:
// shared memory, one copy) or through a texture of an accelerated renderer.
// On a machine without a GPU driver that renderer is OpenGL rasterised in
// software (llvmpipe, softpipe, swrast), several times slower than the
// native path for a frame that is drawn on the CPU anyway.
//
// Call once after SDL's video subsystem is up and before the first
// SDL_GetWindowSurface: where SDL would present through OpenGL and the GL
// driver is a software rasteriser, it sets SDL's hint
// SDL_FRAMEBUFFER_ACCELERATION to "0" (the native framebuffer). A hint the
// user set (the environment variable of the same name) is kept as it is.
// Returns what it decided, for the console-free diagnostics of the tests.
struct PresentChoice {
  bool user_setting = false;   // the user's own hint was found and kept
  bool native_forced = false;  // the hint was set to "0" here
  std::string gl_renderer;     // the GL driver's name, when it was probed
};
PresentChoice choose_present_path();

// True for the name of a GL driver that rasterises in software.
bool is_software_gl(const std::string& renderer_name);

// The renderer behind a window's surface: its name ("opengl", ...) when SDL
// presents the surface through a texture, "" when through the native
// framebuffer (or when the window has no surface yet).
std::string surface_renderer(SDL_Window* window);

// The room the window is to be sized for when the platform decides it
// rather than the display: in the browser the page's viewport (width and
// height, no scroll bar: the page never scrolls); elsewhere nullopt (the
// primary display's size counts).
struct PageSize {
  int width = 0, height = 0;  // CSS pixels
};
std::optional<PageSize> page_size();

// ---------------------------------------------------------------------------
// [SECTION] Loop
// ---------------------------------------------------------------------------

// Runs the program's loop: while running() holds, frame(). Whenever still()
// holds (the screen changes only on input), a frame waits for input first,
// at most idle_wait_ms.
//   Desktop: a plain loop; returns when running() turns false.
//   Browser: one pass per animation frame of the page
//   (emscripten_set_main_loop), a still screen's pass skipped while no
//   input waits and less than idle_wait_ms went by since its last frame (the
//   page must not be blocked). The loop outlives this call, which never
//   returns: main()'s locals stay in place while it runs. When running()
//   turns false the loop is cancelled.
void run_main_loop(std::function<bool()> running, std::function<void()> frame, std::function<bool()> still,
                   int idle_wait_ms);

// Ends the program with `status`, after the caller released what it holds.
//   Desktop: std::exit.
//   Browser: cancels the main loop, tells the page (which shows a short
//   note that the program was closed, with the status when it is not 0)
//   and leaves the page as it is; nothing of the program runs again.
[[noreturn]] void end_program(int status);

// ---------------------------------------------------------------------------
// [SECTION] Canvas
// ---------------------------------------------------------------------------

// The surface a window's frames are drawn on, and their way to the display.
//
// Plainly it is the window's own surface, presented with
// SDL_UpdateWindowSurface(Rects). Where SDL would present that surface
// through the X server's shared memory (X11, native framebuffer), the canvas
// keeps two shared-memory images instead and draws each frame into the one
// the server is not reading: the server copies frame n to the window while
// frame n + 1 is drawn, where SDL's own update waits for the copy (some
// 1 ms for 1920 × 1080, the larger part of a window frame's extra cost).
// The display shows the same pixels either way.
//
// The surface stays the same object for the canvas's life (screens keep
// the pointer); with two images its pixels move between them at
// begin_frame(). Between frames (after present()) it holds the frame last
// drawn. Every frame must be drawn whole: the image a frame is drawn into
// holds the frame before the last.
//
// SDL replaces a window's own surface when the window changes size (full
// screen on and off, a window manager's resize), and frees the old one.
// So on SDL's path the canvas's surface is a surface of its own over the
// window surface's pixels: drawing costs no copy. Once the window's size
// differs from the size the canvas was made for, the surface takes pixels
// of its own (the frame so far copied over), and each frame is copied to
// the window's surface of the moment, centred on black. The shared-memory
// images are the canvas's own already and never change; they are put in
// the middle of the window in the same way.
class WindowCanvas {
 public:
  // Takes over presenting `window` and its surface (SDL_GetWindowSurface),
  // which must outlive the canvas. Two images only where SDL's own path is
  // the native X11 framebuffer and the environment variable DIPOLE_PRESENT
  // is not "sdl" (a switch for comparison, and for X servers that
  // misbehave).
  WindowCanvas(SDL_Window* window, SDL_Surface* window_surface);
  ~WindowCanvas();
  WindowCanvas(const WindowCanvas&) = delete;
  WindowCanvas& operator=(const WindowCanvas&) = delete;

  SDL_Surface* surface() const { return surface_; }
  // Readies the surface for drawing the next frame.
  void begin_frame();
  // Presents the frame on the surface, whole or only `rects` (which must
  // cover every pixel that differs from the frame presented before). False
  // with SDL's error set when the update failed.
  bool present();
  bool present(const SDL_Rect* rects, int count);
  // "two x11 shm images" or "sdl window surface" (benchmark labels, tests).
  std::string path() const;

  // Turns full screen on or off (SDL_WINDOW_FULLSCREEN_DESKTOP: the display
  // keeps its mode). False with SDL's error set when SDL refused; the
  // surface stays valid either way.
  bool toggle_fullscreen();
  bool fullscreen() const;
  // True once frames are copied to a window surface of another size.
  bool copying() const { return !own_pixels_.empty(); }

  // The second image of the X11 path, behind its own interface so that only
  // the X11 build knows X11.
  class Buffers {
   public:
    virtual ~Buffers() = default;
    virtual SDL_Surface* surface() = 0;
    virtual void begin_frame() = 0;
    virtual bool present(const SDL_Rect* rects, int count) = 0;
    // The window is `w` × `h`: the images go to its middle, black around.
    virtual void place(int w, int h) = 0;
  };

 private:
  // SDL's path: the window's size differs from the surface's, or SDL
  // replaced its surface; the surface takes its own pixels (once) and the
  // window's present surface becomes the target.
  void follow_window();
  void take_own_pixels();
  bool copy_to_window(const SDL_Rect* rects, int count);

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<Buffers> buffers_;
  struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  };
  std::unique_ptr<SDL_Surface, FreeSurface> own_surface_;  // SDL's path: the surface handed out
  SDL_Surface* window_surface_ = nullptr;                  // SDL's path: where frames go
  std::vector<unsigned char> own_pixels_;                  // the surface's pixels once copying
};

// The two-image presenter for `window`, or null where there is none (not
// X11, no shared memory, SDL presenting through a renderer). `sdl_surface`
// is the window's own surface, whose format the images take.
std::unique_ptr<WindowCanvas::Buffers> make_double_buffers(SDL_Window* window, SDL_Surface* sdl_surface);

// ---------------------------------------------------------------------------
// [SECTION] Files
// ---------------------------------------------------------------------------

// The local calendar time of `t` (localtime_r / localtime_s: no shared
// buffer).
std::tm local_time(std::time_t t);

// The value of an environment variable as a path (Windows: read as UTF-16,
// so that any folder name survives); nullopt when it is not set.
std::optional<std::filesystem::path> environment_path(const char* name);

// The user's home folder: HOME (Windows: USERPROFILE); empty when unset.
std::filesystem::path home_folder();

// The user's documents folder as the system names it, which need not exist;
// empty when the system names none.
//   Windows: the Documents known folder (SHGetKnownFolderPath).
//   Elsewhere: XDG_DOCUMENTS_DIR of the XDG user dirs file,
//   $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs when
//   XDG_CONFIG_HOME is unset, empty or relative); no command is run.
std::filesystem::path documents_folder();

// XDG_DOCUMENTS_DIR read from the text of a user-dirs.dirs file: lines
// `XDG_DOCUMENTS_DIR="$HOME/Documents"` or `XDG_DOCUMENTS_DIR="/abs/path"`
// (quotes optional, backslash escapes inside them), `$HOME` at the start
// replaced by `home`; comments (#) and other keys skipped, a value that is
// neither $HOME-based nor absolute ignored, the last valid line wins.
// nullopt when there is none.
std::optional<std::filesystem::path> parse_user_dirs_documents(std::istream& user_dirs,
                                                               const std::filesystem::path& home);

// Moves the file `from` to the name `to` in the same folder unless `to`
// exists; never replaces a file. Returns false and sets `error` (to
// std::errc::file_exists when the name is taken) when it did not move it.
bool move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// A file read whole, but only when it is a regular file of at most
// `max_bytes`: a folder, a FIFO, a device or a socket is never read (POSIX:
// opened without blocking, O_NONBLOCK, and looked at with fstat before a
// byte is read, so a FIFO cannot hold the caller; Windows: its status first,
// then a disk file's handle only). `bytes` holds the file when `kind` is
// REGULAR, `size` is no more than `max_bytes` and `error` is clear.
struct FileRead {
  enum Kind { MISSING, REGULAR, FOLDER, OTHER } kind = MISSING;  // OTHER: a FIFO, a device, a socket
  std::uintmax_t size = 0;                                        // of a regular file
  std::error_code error;                                          // opening or reading failed
  std::vector<unsigned char> bytes;
};
FileRead read_regular_file(const std::filesystem::path& file, std::uintmax_t max_bytes);

// Hands files the program has just saved to the user. Desktop: nothing to
// do, they are in the user's folder already. Browser: the page downloads
// each of them, under its own name, in the order given (the files stay in
// the program's in-memory file system as well).
void hand_over_saved_files(const std::vector<std::filesystem::path>& files);
// Whether the files of one save go to the user as one archive: in the
// browser, where each file is a download the browser asks about; not on
// the desktop.
bool hands_over_one_archive();

// The language the program shows ("ru", "en"), for what around the window
// names it: the page's lang attribute in the browser; nothing on the
// desktop.
void set_language(const char* code);

// Whether saved files end up in the browser's downloads (hand_over_saved_files)
// rather than where they were written: the browser's build.
bool saves_are_downloads();

// Whether a stream of the C library (stdout, stderr) is a terminal, so
// that a line may be redrawn in place (POSIX isatty, Windows _isatty).
bool is_terminal(std::FILE* stream);

// Whether work may go to a thread of its own (a save being written): not in
// the browser, whose build has no threads.
bool has_worker_threads();

// A bad option of the program's start. Browser (the options come from the
// page's address): the message is one line in the page and the program
// starts as it does without options: true. Elsewhere false: the caller
// refuses to start.
bool fall_back_from_bad_options(const std::string& message);

// ---------------------------------------------------------------------------
// [SECTION] Fonts
// ---------------------------------------------------------------------------

// The file of a font family's face (its name compared without case, spaces,
// hyphens and underscores). `bold` prefers a bold face; `bold_face` tells
// whether the file is one. When the family is not installed: the free face
// with its metrics and Cyrillic (Carlito for corbel, Liberation Mono for
// couriernew), else the default face. Never fails: "" only when no font at
// all is found.
//   Linux: fontconfig (its "sans-serif" the last resort).
//   Windows: the registry's font lists and the usual file names in the
//   Windows fonts folder and the user's, then the fonts folder beside the
//   program, which the Windows zip fills with the free faces (Arial the
//   last resort).
struct FontFile {
  std::string path;
  bool bold_face = false;
};
FontFile font_file(std::string_view family, bool bold);

// The file of the default face (DejaVu Sans, else the platform's default
// sans face).
std::string default_font_file();

}  // namespace platform
