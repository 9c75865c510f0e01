#pragma once

// The game program's command line and its run: the options, the platform
// settings they make, the run through the platform shell (windowed when a
// display is there, else headless, and headless again when no window can be
// opened), the scripted input, the transcript and the capture of the last
// frame.
//
//   game [--headless] [--frames N] [--png PATH] [--frames-dir DIR]
//        [--data FOLDER] [--input FILE] [--transcript FILE]
//        [--user-folder DIR] [--network FILE] [--store FILE]
//        [--store-payments] [--help]
//
// --game-network and --store-catalogue are older names of --network and
// --store. Each "snapshot" step of a script also writes the frame, through
// the capture --png uses, as DIR/tick_NNNNN.png (the run's fixed steps so
// far) when --frames-dir names DIR; a folder that cannot be made or written
// fails the run at that step.
//
// With --input the frame clock moves one fixed step per frame and the
// window's focus is not followed, so a run depends on nothing but its
// script; a script may not run "net" on the
// console (opening the network seeds the shared random generator from the
// clock), scripted runs have no cloud storage, and a user folder named with
// --user-folder gets a fixed device identifier when it has none, so that the
// saves of two runs from empty folders are the same. A script that --frames
// ends before it is done fails the run, naming the line it stood at; a user
// folder that is no folder and cannot be made one fails any run, and so does
// a user folder another game is running on (UserFolderLock.h).
//
// Plain functions and values; main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <functional>

namespace vost {

class CGamePlatform;

struct SGameOptions {
  /// No window even when a display is there.
  bool m_bHeadless = false;
  /// Frames to run; 0 runs until the game ends (the window closed, the
  /// script's quit, the game's own exit).
  u32 m_uiFrames = 0;
  /// Where the last frame goes; empty for no capture.
  String m_sPngPath;
  /// Where each snapshot's frame goes; empty for none.
  String m_sFramesDir;
  /// The folder with the archives; empty keeps the platform's default.
  String m_sDataFolder;
  /// The scripted input; empty for none.
  String m_sInputPath;
  /// Where the transcript goes; empty for none.
  String m_sTranscriptPath;
  /// The player's folder (saves, exports, logs); empty keeps the default.
  String m_sUserFolder;
  /// The fixture that stands for the game network
  /// (SLinuxSettings::m_sGameNetworkFixture); empty for none.
  String m_sGameNetworkFixture;
  /// The catalogue that stands for the platform's store
  /// (SLinuxSettings::m_sStoreCatalogue); empty for the default store.
  String m_sStoreCatalogue;
  /// The local store takes payments (SLinuxSettings::m_bStorePayments).
  bool m_bStorePayments = false;
  /// --help or -h: the options are printed and nothing runs.
  bool m_bHelp = false;
};

/// Exit codes of the game besides 0 and the game's own.
enum EGameExit : int {
  /// The game could not start, its script failed or an output could not be
  /// written.
  kGameFailed = 1,
  kGameUsage = 2,
};

/// Reads the command line (without the program name); false with `error`
/// set for an option it does not know or a bad value.
bool ParseGameOptions(int argc, const char* const* argv, SGameOptions& options, String& error);
const char* GetGameUsage();
/// The options, one line each, for --help.
const char* GetGameHelp();

/// Runs the game. `afterFrame`, when given, runs after each frame, after
/// the script's steps (a test's hook). Answers the exit code.
int RunGame(const SGameOptions& options,
            const std::function<void(CGamePlatform& platform, u32 frame)>& afterFrame = nullptr);

}  // namespace vost
