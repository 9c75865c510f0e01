#include "GameRun.h"

#include "UserFolderLock.h"

#include "files/Archive.h"
#include "files/FileSystem.h"
#include "gameapp/App.h"
#include "gameapp/GameTranscript.h"
#include "platform/linux/DeviceIdentifier.h"
#include "platform/linux/FixtureText.h"
#include "platform/linux/FrameStepClock.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/InputScript.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/RunReport.h"
#include "platform/linux/Shell.h"
#include "states/AppStateGame.h"
#include "states/AppStates.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

namespace vost {

namespace {

/// The step before the platform tells its tick rate.
constexpr double kDefaultStep = 1.0 / 60.0;

using Platform::Report;

/// A scripted run's clock: one of the platform's own fixed steps per frame,
/// the step read once the application has told the platform its tick rate.
class CScriptClock : public CFrameStepClock {
 public:
  CScriptClock() : CFrameStepClock(kDefaultStep) {}
  double GetSeconds() override {
    if (!m_bStepKnown) {
      const CGamePlatform* platform = Platform::GetShellPlatform();
      if (platform && platform->GetStep() > 0.0) {
        SetStep(platform->GetStep());
        m_bStepKnown = true;
      }
    }
    return CFrameStepClock::GetSeconds();
  }
  void Reset() {
    Restart();
    m_bStepKnown = false;
  }

 private:
  bool m_bStepKnown = false;
};

/// What the log says of a run: once the first frame ran, the archives
/// mounted and the renderer; then every state switch.
void LogFrame(CGamePlatform& platform, u32 frame, String& state) {
  if (frame == 1) {
    if (const CFileSystem* files = platform.GetFileDevice()) {
      for (u32 i = 0; i < files->GetArchiveCount(); ++i) {
        const CArchive* archive = files->GetArchive(i);
        if (archive)
          Report("game: mounted archive %s (%u files)", archive->GetName().GetCStr(), archive->GetEntryCount());
      }
    }
    std::string renderer = platform.GetGpuRenderer().GetCStr();
    renderer = renderer.substr(0, renderer.find(' '));
    Report("game: renderer=%s", renderer.empty() ? "none" : renderer.c_str());
    if (!platform.GetOpenALDevice().IsOpen()) {
      const String& why = platform.GetAudioOutput().GetFailure();
      Report("game: no audio device (%s); the game runs silent", why.IsEmpty() ? "OpenAL opened none" : why.GetCStr());
    }
  }
  const CApp* app = CApp::Get();
  const CAppState* current = app ? app->GetCurrentState() : nullptr;
  const String name = current ? current->GetName() : String();
  if (name == state) return;
  Report("game: state %s -> %s (frame %u)", state.IsEmpty() ? "-" : state.GetCStr(),
         name.IsEmpty() ? "-" : name.GetCStr(), frame);
  state = name;
}

/// The wall time a frame (update and draw) took after the first, and the
/// simulated seconds a wall second; not a goal, a figure (the log's, never
/// the transcript's).
void ReportPace(std::chrono::steady_clock::time_point since, u32 frames, u32 ticks, double step) {
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  if (wall <= 0.0) return;
  const long perFrameUs = std::lround(wall * 1.0e6 / frames);
  const double simulated = ticks * step / wall;
  Report("game: %u frames after the first in %ld ms, %ld us a frame; %.2f simulated seconds a wall second", frames,
         std::lround(wall * 1000.0), perFrameUs, simulated);
}

/// The pace of a floor: the wall time of the frames that began in "GAME"
/// (with a script's clock, one tick of the floor each: its update and its
/// draw) and the ticks they ran. A figure for the log, never gated.
class CFloorPace {
 public:
  void Start() {
    m_LastEnd = std::chrono::steady_clock::now();
    m_Wall = std::chrono::steady_clock::duration::zero();
    m_uiFrames = 0;
    m_uiTicks = 0;
  }
  /// After a frame that began in "GAME" when `inGame`, with the run's tick
  /// count `ticks` now and `ticksBefore` at its start.
  void AfterFrame(bool inGame, u32 ticksBefore, u32 ticks) {
    const auto now = std::chrono::steady_clock::now();
    if (inGame) {
      m_Wall += now - m_LastEnd;
      ++m_uiFrames;
      m_uiTicks += ticks - ticksBefore;
    }
    m_LastEnd = now;
  }
  void Report(double step) const {
    const double wall = std::chrono::duration<double>(m_Wall).count();
    if (m_uiFrames == 0 || m_uiTicks == 0 || wall <= 0.0) return;
    Platform::Report(
        "game: the floor: %u frames in GAME, %ld us a tick (update and draw), %.2f simulated seconds a wall second",
        m_uiFrames, std::lround(wall * 1.0e6 / m_uiTicks), m_uiTicks * step / wall);
  }

 private:
  std::chrono::steady_clock::time_point m_LastEnd;
  std::chrono::steady_clock::duration m_Wall{};
  u32 m_uiFrames = 0;
  u32 m_uiTicks = 0;
};

/// The device identifier of a scripted run's user folder when it has none
/// yet: the save files' digest key is made from it, so a random one would
/// make every run's saves differ.
constexpr const char* kScriptedDeviceId = "5C121E7D-0000-4000-8000-000000000001";

/// The player's folder, made when missing; false when the name is taken by
/// something else or the folder cannot be made: the run's saves would go
/// nowhere.
bool MakeUserFolder(const String& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder.GetCStr(), error);
  return std::filesystem::is_directory(folder.GetCStr(), error);
}

/// Puts the fixed identifier into `folder` unless one is there; false when
/// it cannot be written.
bool KeepFixedDeviceIdentifier(const String& folder) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::path(folder.GetCStr()) / kDeviceIdFileName;
  if (std::filesystem::exists(file, error)) return true;
  std::ofstream out(file, std::ios::binary);
  out << kScriptedDeviceId << '\n';
  return static_cast<bool>(out.flush());
}

bool WriteFramePNG(const char* path) {
  CLinuxGLSurface* view = Platform::GetDisplaySurface();
  if (!view || !view->IsValid()) return false;
  std::string error;
  if (view->WritePNG(path, &error)) return true;
  Report("game: %s", error.c_str());
  return false;
}

/// The frame a snapshot shows, as `folder`/tick_NNNNN.png; false with `why`
/// set when the folder cannot be made or the file written.
bool WriteSnapshotFrame(const String& folder, u32 tick, String& why) {
  std::error_code error;
  std::filesystem::create_directories(folder.GetCStr(), error);
  char name[32];
  std::snprintf(name, sizeof(name), "tick_%05u.png", tick);
  const std::string path = (std::filesystem::path(folder.GetCStr()) / name).string();
  if (WriteFramePNG(path.c_str())) return true;
  why.Format("the frame could not be written to %s", QuotedPath(path.c_str()).c_str());
  return false;
}

}  // namespace

namespace {

/// The stop signal caught during a run; 0 for none.
volatile std::sig_atomic_t g_iStopSignal = 0;

/// The name of a stop signal.
const char* StopSignalName(int signal) {
  return signal == SIGINT ? "SIGINT" : (signal == SIGHUP ? "SIGHUP" : "SIGTERM");
}

/// Ends the process at once, with one line: only what is safe in a signal
/// handler.
[[noreturn]] void EndBeforeTheGame(int signal) {
  static constexpr char kInterrupt[] = "game: SIGINT while the window opened: the game ends before it began\n";
  static constexpr char kTerminate[] = "game: SIGTERM while the window opened: the game ends before it began\n";
  static constexpr char kHangUp[] = "game: SIGHUP while the window opened: the game ends before it began\n";
  const char* line = signal == SIGINT ? kInterrupt : (signal == SIGHUP ? kHangUp : kTerminate);
  const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
  static_cast<void>(written);
  _exit(128 + signal);
}

void OnStopSignal(int signal) {
  // While the window opens nothing waits to be saved, and the start may sit
  // in a library call that never looks at the flag below.
  if (Platform::IsOpeningWindow()) EndBeforeTheGame(signal);
  g_iStopSignal = signal;
}

/// SIGINT, SIGTERM and SIGHUP (the terminal closed; unless it was ignored
/// from the start), caught for the length of a run so that it ends through the game's shutdown (the save, the
/// whole transcript) after the frame in progress instead of where the
/// signal found it; before the game has begun, while its window opens, at
/// once.
class CStopSignals {
 public:
  CStopSignals() {
    g_iStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kCount; ++i) {
      sigaction(kSignals[i], nullptr, &m_Previous[i]);
      // A hang-up ignored from the start (nohup) stays ignored.
      if (kSignals[i] == SIGHUP && m_Previous[i].sa_handler == SIG_IGN) continue;
      sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~CStopSignals() {
    for (size_t i = 0; i < kCount; ++i) sigaction(kSignals[i], &m_Previous[i], nullptr);
  }
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  static constexpr size_t kCount = sizeof(kSignals) / sizeof(kSignals[0]);
  struct sigaction m_Previous[kCount] {};
};

}  // namespace

const char* GetGameUsage() {
  return "usage: game [--headless] [--frames N] [--png PATH] [--frames-dir DIR] [--data FOLDER] [--input FILE] "
         "[--transcript FILE] [--user-folder DIR] [--network FILE] [--store FILE] [--store-payments] [--help]";
}

const char* GetGameHelp() {
  return "usage: game [options]\n"
         "  --headless          no window, even when a display is there\n"
         "  --frames N          run N frames (1 or more), then end\n"
         "  --png PATH          write the last frame as a PNG picture\n"
         "  --frames-dir DIR    write each script snapshot's frame into DIR\n"
         "  --data FOLDER       the game's data folder\n"
         "  --input FILE        play the input script FILE\n"
         "  --transcript FILE   write what happened, tick by tick, to FILE\n"
         "  --user-folder DIR   the player's folder (saves, exports, logs)\n"
         "  --network FILE      the fixture that stands for the game network\n"
         "  --store FILE        the catalogue that stands for the platform's store\n"
         "  --store-payments    let the store take payments\n"
         "  --help, -h          print these lines and end\n";
}

bool ParseGameOptions(int argc, const char* const* argv, SGameOptions& options, String& error) {
  for (int i = 0; i < argc; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
      options.m_bHelp = true;
      continue;
    }
    if (std::strcmp(option, "--headless") == 0) {
      options.m_bHeadless = true;
      continue;
    }
    if (std::strcmp(option, "--store-payments") == 0) {
      options.m_bStorePayments = true;
      continue;
    }
    String* text = nullptr;
    if (std::strcmp(option, "--png") == 0) {
      text = &options.m_sPngPath;
    } else if (std::strcmp(option, "--data") == 0) {
      text = &options.m_sDataFolder;
    } else if (std::strcmp(option, "--input") == 0) {
      text = &options.m_sInputPath;
    } else if (std::strcmp(option, "--transcript") == 0) {
      text = &options.m_sTranscriptPath;
    } else if (std::strcmp(option, "--user-folder") == 0) {
      text = &options.m_sUserFolder;
    } else if (std::strcmp(option, "--frames-dir") == 0) {
      text = &options.m_sFramesDir;
    } else if (std::strcmp(option, "--network") == 0 || std::strcmp(option, "--game-network") == 0) {
      text = &options.m_sGameNetworkFixture;
    } else if (std::strcmp(option, "--store") == 0 || std::strcmp(option, "--store-catalogue") == 0) {
      text = &options.m_sStoreCatalogue;
    } else if (std::strcmp(option, "--frames") != 0) {
      error.Format("unknown option %s", Quoted(option).c_str());
      return false;
    }
    // An option where its value should be means the value was left out
    // ("--data --user-folder X" names no data folder).
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
      error.Format("%s needs a value", option);
      return false;
    }
    const char* value = argv[++i];
    const bool good = *value && (text ? (*text = value, true)
                                      : Platform::ParseFrameCount(value, options.m_uiFrames) && options.m_uiFrames > 0);
    if (!good) {
      error.Format("bad value %s for %s", QuotedPath(value).c_str(), option);
      return false;
    }
  }
  return true;
}

int RunGame(const SGameOptions& options, const std::function<void(CGamePlatform& platform, u32 frame)>& afterFrame) {
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  if (!options.m_sDataFolder.IsEmpty()) settings.m_sDataFolder = options.m_sDataFolder;
  settings.m_sGameNetworkFixture = options.m_sGameNetworkFixture;
  settings.m_sStoreCatalogue = options.m_sStoreCatalogue;
  settings.m_bStorePayments = options.m_bStorePayments;
  if (!options.m_sUserFolder.IsEmpty()) {
    // Everything the run writes goes inside it.
    settings.m_sUserFolder = options.m_sUserFolder;
    settings.m_sExportFolder = String();
    settings.m_sBindingsFile = String();
  }
  // Named as such here, before the archives each report themselves missing.
  std::error_code noFolder;
  if (!std::filesystem::is_directory(settings.m_sDataFolder.GetCStr(), noFolder)) {
    Report("game: %s: %s", QuotedPath(settings.m_sDataFolder.GetCStr()).c_str(),
           std::filesystem::exists(settings.m_sDataFolder.GetCStr(), noFolder)
               ? "the data folder is not a folder"
               : "there is no data folder of that name");
    return kGameFailed;
  }
  if (!MakeUserFolder(settings.m_sUserFolder)) {
    Report("game: %s: the user folder is not a folder and cannot be made one",
           QuotedPath(settings.m_sUserFolder.GetCStr()).c_str());
    return kGameFailed;
  }
  // Held to the end of the run: a second game on the folder would save
  // over this one's slots.
  CUserFolderLock lock;
  String locked;
  if (!lock.Take(settings.m_sUserFolder, locked)) {
    Report("game: %s: %s; this game does not start", QuotedPath(settings.m_sUserFolder.GetCStr()).c_str(),
           locked.GetCStr());
    return kGameFailed;
  }
  const bool scripted = !options.m_sInputPath.IsEmpty();
  CInputScript script;
  if (scripted) {
    String error;
    if (!script.Load(options.m_sInputPath.GetCStr(), error)) {
      Report("game: %s", error.GetCStr());
      return kGameFailed;
    }
    // Opening the network seeds the shared random generator from the clock.
    if (const SInputStep* net = script.FindConsoleCommand("net")) {
      Report("game: %s: line %u: a scripted run may not run \"net\"",
             QuotedPath(options.m_sInputPath.GetCStr()).c_str(), net->m_uiLine);
      return kGameFailed;
    }
    // Nothing from another run's cloud: the folder cloud reads nothing.
    settings.m_sCloudFolder = String();
    settings.m_bCloudAllowed = false;
    // Nor from the desktop: the user's music would hold the game's back.
    settings.m_bDesktopBus = false;
    // A folder of the run's own gets a fixed device identifier; the player's
    // own folder keeps the one it has or makes.
    if (!options.m_sUserFolder.IsEmpty() && !KeepFixedDeviceIdentifier(settings.m_sUserFolder)) {
      Report("game: %s: the device identifier cannot be written", QuotedPath(settings.m_sUserFolder.GetCStr()).c_str());
      return kGameFailed;
    }
  }

  RegisterGameStates();
  CStopSignals stopSignals;
  CScriptClock clock;
  CGameTranscript transcript;
  std::unique_ptr<CInputScriptPlayer> player;
  bool failed = false;
  bool quit = false;
  bool captured = true;
  String loggedState;
  // The pace of a scripted run, after its first frame (start-up's).
  std::chrono::steady_clock::time_point firstFrameEnd;
  u32 framesRun = 0;
  u32 ticksAtFirst = 0;
  CFloorPace floorPace;
  u32 ticksBefore = 0;
  double tickStep = kDefaultStep;
  const bool transcribed = !options.m_sTranscriptPath.IsEmpty();

  CInputScriptPlayer::SHooks hooks;
  hooks.m_CurrentState = []() -> String {
    const CApp* app = CApp::Get();
    const CAppState* state = app ? app->GetCurrentState() : nullptr;
    return state ? state->GetName() : String();
  };
  hooks.m_Snapshot = [&](const SInputStep&, String& why) {
    transcript.OnSnapshot();
    if (options.m_sFramesDir.IsEmpty()) return true;
    if (WriteSnapshotFrame(options.m_sFramesDir, transcript.GetTicks(), why)) return true;
    Report("game: %s", why.GetCStr());
    return false;
  };
  hooks.m_Console = [&](const String& line) { transcript.OnCommandLine(line); };
  hooks.m_Quit = [&](const SInputStep&) {
    quit = true;
    transcript.OnQuit();
  };
  hooks.m_Failed = [&](const SInputStep& step, const char* why) {
    failed = true;
    Report("game: %s: line %u: %s", QuotedPath(options.m_sInputPath.GetCStr()).c_str(), step.m_uiLine, why);
    String line;
    line.Format("failed line %u: %s", step.m_uiLine, why);
    transcript.Note(line.GetCStr());
  };
  Platform::SetAnalyticsWatcher(
      [&](const String& name, const TArray<CEventParam>& params) { transcript.OnAnalyticsEvent(name, params); });

  Platform::SShellOptions shell;
  shell.m_bWindowed = !options.m_bHeadless && Platform::HasDisplay();
  shell.m_uiFrameLimit = options.m_uiFrames;
  shell.m_pClock = scripted ? &clock : nullptr;
  // A script's run waits for nothing but its own frames, and its ticks
  // follow them whether or not its window has the focus.
  shell.m_bPaced = !scripted;
  shell.m_bFollowFocus = !scripted;
  shell.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    if (scripted) clock.NextFrame();
    if (frame == 1) {
      firstFrameEnd = std::chrono::steady_clock::now();
      ticksAtFirst = transcript.GetTicks();
    }
    framesRun = frame;
    if (platform.GetStep() > 0.0) tickStep = platform.GetStep();
    floorPace.AfterFrame(loggedState == "GAME", ticksBefore, transcript.GetTicks());
    ticksBefore = transcript.GetTicks();
    LogFrame(platform, frame, loggedState);
    transcript.AfterFrame(frame);
    if (player) player->AfterFrame(platform, frame);
    if (afterFrame) afterFrame(platform, frame);
    if (const int signal = g_iStopSignal; signal != 0 && !platform.IsExitRequested()) {
      Report("game: %s at frame %u: the game shuts down and saves", StopSignalName(signal), frame);
      platform.RequestExit(128 + signal);
    }
    // Headless, a script's end is the run's end unless --frames asks for
    // more; a window stays for the player.
    if (player && player->IsFinished() && !player->HasFailed() && !shell.m_bWindowed && options.m_uiFrames == 0 &&
        !platform.IsExitRequested()) {
      Report("game: the script ended at frame %u", frame);
      platform.RequestExit(0);
    }
    const bool last = frame == options.m_uiFrames || platform.IsExitRequested();
    if (last && !options.m_sPngPath.IsEmpty()) {
      captured = WriteFramePNG(options.m_sPngPath.GetCStr());
      if (!captured) {
        Report("game: the last frame could not be written to %s", QuotedPath(options.m_sPngPath.GetCStr()).c_str());
      }
    }
  };
  const CGamePlatform::AppFactory factory = [&](CPlatform* platform) -> CEngineGameApp* {
    CApp* app = CApp::Create(platform);
    if (app && platform) transcript.Attach(*app, *platform);
    // Only the play state holds a world; the snapshots read it from there.
    transcript.SetWorldSource([app]() -> CGameWorld* {
      const auto* game = app ? dynamic_cast<const CAppStateGame*>(app->GetCurrentState()) : nullptr;
      return game ? game->GetWorld() : nullptr;
    });
    return app;
  };
  // Each run starts its script, transcript and clock afresh.
  const auto run = [&]() {
    clock.Reset();
    failed = false;
    quit = false;
    loggedState = String();
    if (transcribed && !transcript.Open(options.m_sTranscriptPath.GetCStr())) {
      Report("game: the transcript %s cannot be written", QuotedPath(options.m_sTranscriptPath.GetCStr()).c_str());
      return static_cast<i32>(kGameFailed);
    }
    if (scripted) player.reset(new (std::nothrow) CInputScriptPlayer(script, hooks));
    if (scripted && !player) return static_cast<i32>(kGameFailed);
    framesRun = 0;
    floorPace.Start();
    ticksBefore = transcript.GetTicks();
    const i32 result = Platform::RunShell(settings, factory, shell);
    if (player && !failed && !quit && options.m_uiFrames > 0 && framesRun >= options.m_uiFrames) {
      // The frame limit cut the script short: what it was to show never ran.
      if (const SInputStep* step = player->GetCurrentStep()) {
        failed = true;
        Report("game: %s: line %u: the run ended at frame %u (--frames) before the script did",
               QuotedPath(options.m_sInputPath.GetCStr()).c_str(), step->m_uiLine, framesRun);
        String line;
        line.Format("failed line %u: the run ended at frame %u before the script did", step->m_uiLine, framesRun);
        transcript.Note(line.GetCStr());
      }
    }
    player.reset();
    transcript.Detach();
    if (scripted && framesRun > 1)
      ReportPace(firstFrameEnd, framesRun - 1, transcript.GetTicks() - ticksAtFirst, clock.GetStep());
    floorPace.Report(tickStep);
    return result;
  };

  Report("game: %s, data folder %s%s%s", shell.m_bWindowed ? "windowed" : "headless",
         QuotedPath(settings.m_sDataFolder.GetCStr()).c_str(), scripted ? ", input " : "",
         scripted ? QuotedPath(options.m_sInputPath.GetCStr()).c_str() : "");
  i32 result = run();
  if (result == Platform::kShellNoWindow) {
    Report("game: no window could be opened; running headless");
    shell.m_bWindowed = false;
    result = run();
  }
  Platform::SetAnalyticsWatcher(nullptr);
  const bool written = transcript.Close();
  if (!written) {
    Report("game: the transcript %s could not be written whole",
           QuotedPath(options.m_sTranscriptPath.GetCStr()).c_str());
  }
  if (result != 0) return result == Platform::kShellStartFailed ? kGameFailed : result;
  return failed || !captured || !written ? kGameFailed : 0;
}

}  // namespace vost
