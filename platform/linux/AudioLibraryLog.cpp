#include "platform/linux/AudioLibraryLog.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vost {
namespace Platform {

namespace {

/// The ALSA library's error handler: file, line, function, error, format...
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietAudioLibraries() {
  static bool s_bQuiet = false;
  if (s_bQuiet) return;
  s_bQuiet = true;
  // openal-soft reads its log level when it first starts; a level the user
  // set stands.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // openal-soft loads the ALSA library itself; the handler is that
  // library's one global, so the handle stays open with it.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&DropAlsaError);
}

}  // namespace Platform
}  // namespace vost
