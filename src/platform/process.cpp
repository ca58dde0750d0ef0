#include "platform.hpp"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32
namespace {

// True when the handle leads nowhere (a program of the GUI subsystem started
// without redirection has no standard handles).
bool leads_nowhere(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN;
}

// Reopens a C stream on the console, unbuffered, and makes it the process's
// standard handle too, for writers that take the handle rather than the
// stream.
void to_console(FILE* stream, DWORD which) {
  if (std::freopen("CONOUT$", "w", stream) == nullptr) return;
  std::setvbuf(stream, nullptr, _IONBF, 0);
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

}  // namespace

void prepare_process() {
  static bool done = false;
  if (done) return;
  done = true;
  SDL_SetMainReady();
  // Started from a console (cmd, PowerShell): write there. Streams the
  // starter redirected to a file or a pipe keep their target. Started from
  // Explorer there is no console to attach to, and none is opened.
  const bool out_nowhere = leads_nowhere(STD_OUTPUT_HANDLE);
  const bool err_nowhere = leads_nowhere(STD_ERROR_HANDLE);
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  SetConsoleOutputCP(CP_UTF8);
  if (out_nowhere) to_console(stdout, STD_OUTPUT_HANDLE);
  if (err_nowhere) to_console(stderr, STD_ERROR_HANDLE);
}
#else
void prepare_process() {}
#endif

}  // namespace platform
