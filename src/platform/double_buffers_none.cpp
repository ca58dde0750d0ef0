// Builds without X11: the window's own surface is presented as SDL does.
#include "platform.hpp"

namespace platform {

std::unique_ptr<WindowCanvas::Buffers> make_double_buffers(SDL_Window*, SDL_Surface*) { return nullptr; }

}  // namespace platform
