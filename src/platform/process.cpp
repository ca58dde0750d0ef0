#include "platform.hpp"

#include <cstdio>

#ifdef _WIN32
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
  if (out_nowhere && std::freopen("CONOUT$", "w", stdout) != nullptr) std::setvbuf(stdout, nullptr, _IONBF, 0);
  if (err_nowhere && std::freopen("CONOUT$", "w", stderr) != nullptr) std::setvbuf(stderr, nullptr, _IONBF, 0);
}
#else
void prepare_process() {}
#endif

}  // namespace platform
