#pragma once

// The audio libraries' own error lines. Without an audio device, opening
// OpenAL makes openal-soft and the ALSA library print a dozen lines of their
// own errors on standard error before the program's first line; the
// program says in one line of its own that it runs silent instead. Quieting
// sets openal-soft's log level to none unless the user set one
// (ALSOFT_LOGLEVEL) and hands the ALSA library, when it is installed, an
// error handler that drops the line. It is done once, before the first
// OpenAL call; later calls do nothing. Main thread only.

namespace vost {
namespace Platform {

void QuietAudioLibraries();

}  // namespace Platform
}  // namespace vost
