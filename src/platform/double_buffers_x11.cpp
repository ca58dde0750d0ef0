// Two shared-memory images for an X11 window: frame n is copied to the window
// by the X server while frame n + 1 is drawn into the other image.
#include "platform.hpp"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

bool attach_failed = false;

int note_attach_error(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// One image in a shared-memory segment that the server has attached.
struct ShmImage {
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;

  bool create(Display* display, Visual* visual, int depth, int w, int h) {
    segment.shmid = -1;
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                            static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (image == nullptr) return false;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h),
                           IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    void* address = shmat(segment.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(segment.shmid, IPC_RMID, nullptr);
      segment.shmid = -1;
      return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(address);
    segment.readOnly = False;
    // A server on another machine cannot attach: that shows as an error.
    XSync(display, False);
    attach_failed = false;
    XErrorHandler before = XSetErrorHandler(note_attach_error);
    attached = XShmAttach(display, &segment) != 0;
    XSync(display, False);
    XSetErrorHandler(before);
    if (attach_failed) attached = false;
    // Gone once both sides detach (or the process ends).
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return attached;
  }

  void destroy(Display* display) {
    if (attached) XShmDetach(display, &segment);
    XSync(display, False);
    if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
    if (image != nullptr) {
      image->data = nullptr;  // the segment's, not XDestroyImage's to free
      XDestroyImage(image);
    }
    *this = {};
  }
};

class X11Buffers final : public WindowCanvas::Buffers {
 public:
  X11Buffers(Display* display, Window window) : display_(display), window_(window) {}
  ~X11Buffers() override {
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    for (ShmImage& image : images_) image.destroy(display_);
    if (gc_ != nullptr) XFreeGC(display_, gc_);
  }
  X11Buffers(const X11Buffers&) = delete;
  X11Buffers& operator=(const X11Buffers&) = delete;

  // False when this window cannot have the two images in the format of
  // SDL's own surface (then SDL's path stays).
  bool create(const SDL_Surface* like) {
    XWindowAttributes attributes;
    if (XShmQueryExtension(display_) == False || XGetWindowAttributes(display_, window_, &attributes) == 0) {
      return false;
    }
    const SDL_PixelFormat& format = *like->format;
    for (ShmImage& image : images_) {
      if (!image.create(display_, attributes.visual, attributes.depth, like->w, like->h)) return false;
      const XImage& x = *image.image;
      if (x.bits_per_pixel != 32 || format.BytesPerPixel != 4 || x.red_mask != format.Rmask ||
          x.green_mask != format.Gmask || x.blue_mask != format.Bmask || x.byte_order != LSBFirst) {
        return false;
      }
    }
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    surface_ = SDL_CreateRGBSurfaceWithFormatFrom(images_[0].image->data, like->w, like->h, 32,
                                                  images_[0].image->bytes_per_line, format.format);
    return gc_ != nullptr && surface_ != nullptr;
  }

  SDL_Surface* surface() override { return surface_; }

  void begin_frame() override {
    if (!presented_) return;
    // The other image: the copy of it sent before the last one is done.
    current_ ^= 1;
    surface_->pixels = images_[static_cast<std::size_t>(current_)].image->data;
    presented_ = false;
  }

  void place(int window_w, int window_h) override {
    window_w_ = window_w;
    window_h_ = window_h;
    dx_ = (window_w - surface_->w) / 2;
    dy_ = (window_h - surface_->h) / 2;
  }

  bool present(const SDL_Rect* rects, int count) override {
    // The image sent last time is read by now (or will be in a moment):
    // after this, the next frame may draw into it.
    XSync(display_, False);
    XImage* image = images_[static_cast<std::size_t>(current_)].image;
    if (dx_ > 0 || dy_ > 0) fill_around();
    for (int i = 0; i < count; ++i) {
      const int x0 = std::max(rects[i].x, 0);
      const int y0 = std::max(rects[i].y, 0);
      const int x1 = std::min(rects[i].x + rects[i].w, surface_->w);
      const int y1 = std::min(rects[i].y + rects[i].h, surface_->h);
      if (x1 <= x0 || y1 <= y0) continue;
      XShmPutImage(display_, window_, gc_, image, x0, y0, x0 + dx_, y0 + dy_, static_cast<unsigned>(x1 - x0),
                   static_cast<unsigned>(y1 - y0), False);
    }
    XFlush(display_);
    presented_ = true;
    return true;
  }

 private:
  // Black around the image on a window larger than it.
  void fill_around() {
    XSetForeground(display_, gc_, 0);
    const int right = dx_ + surface_->w, bottom = dy_ + surface_->h;
    const XRectangle bands[] = {
        {0, 0, static_cast<unsigned short>(window_w_), static_cast<unsigned short>(std::max(dy_, 0))},
        {0, static_cast<short>(bottom), static_cast<unsigned short>(window_w_),
         static_cast<unsigned short>(std::max(window_h_ - bottom, 0))},
        {0, 0, static_cast<unsigned short>(std::max(dx_, 0)), static_cast<unsigned short>(window_h_)},
        {static_cast<short>(right), 0, static_cast<unsigned short>(std::max(window_w_ - right, 0)),
         static_cast<unsigned short>(window_h_)}};
    XFillRectangles(display_, window_, gc_, const_cast<XRectangle*>(bands), 4);
  }

  Display* display_;
  Window window_;
  int window_w_ = 0, window_h_ = 0, dx_ = 0, dy_ = 0;  // the window's size; where the image goes in it
  GC gc_ = nullptr;
  std::array<ShmImage, 2> images_{};
  SDL_Surface* surface_ = nullptr;
  int current_ = 0;
  bool presented_ = false;
};

}  // namespace

std::unique_ptr<WindowCanvas::Buffers> make_double_buffers(SDL_Window* window, SDL_Surface* sdl_surface) {
  // Only where SDL itself would copy the surface through shared memory: not
  // when it presents through a renderer (a GPU driver, or the user's choice).
  if (!surface_renderer(window).empty()) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto buffers = std::make_unique<X11Buffers>(info.info.x11.display, info.info.x11.window);
  if (!buffers->create(sdl_surface)) return nullptr;
  return buffers;
}

}  // namespace platform
