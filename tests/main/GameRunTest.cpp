// The game's run from inside the test process, as the program runs it:
// headless on the data folder the project's tools build, with a script, a
// transcript and an empty user folder. Two runs in one process (the
// program's own headless retry makes a second run, as tests do) both end
// with 0 and write the same transcript; the script's buttons and sticks
// reach the platform's input device; a failed step and a "net" line fail
// the run, naming their line; a save's values out of their ranges are held
// to them; a second game on a user folder in use does not start; a window
// closed by its window manager ends the program with 0, one destroyed from
// outside or its X server gone with 1, each through the game's shutdown;
// a scripted window that loses the focus plays its script all the same;
// and the program's command line.

#include "../foundation/ExternalTool.h"
#include "../platform_linux/DisplayLock.h"
#include "../platform_linux/ScopedEnv.h"
#include "../platform_linux/SessionBus.h"
#include "../platform_linux/SilentBus.h"
#include "GameRun.h"
#include "PrivateDisplay.h"
#include "TranscriptText.h"
#include "database/DBManager.h"
#include "frontend/UIFrontend.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIMainMenu.h"
#include "gameapp/App.h"
#include "hud/UIIngame.h"
#include "platform/InputDevice.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/Shell.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "saves/AppSave.h"
#include "states/AppStateGame.h"
#include "states/AppStateMenu.h"

#include <SDL2/SDL.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vost {
namespace {

using test::ReadFile;

using test::ScratchDir;

struct SScriptedRun {
  ScratchDir dir;
  SGameOptions options;

  explicit SScriptedRun(const std::string& script, u32 frames) {
    std::ofstream(dir.GetPath() / "script.input") << script;
    options.m_bHeadless = true;
    options.m_uiFrames = frames;
    options.m_sDataFolder = VOST_GAMEDATA;
    options.m_sInputPath = (dir.GetPath() / "script.input").c_str();
    options.m_sTranscriptPath = (dir.GetPath() / "transcript.txt").c_str();
  }
  /// A run in a user folder of its own, named `user`.
  int Run(const char* user, const std::function<void(CGamePlatform& platform, u32 frame)>& afterFrame = nullptr) {
    options.m_sUserFolder = (dir.GetPath() / user).c_str();
    return RunGame(options, afterFrame);
  }
  std::string Transcript() const { return ReadFile(dir.GetPath() / "transcript.txt"); }
};

size_t OccurrencesOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(GameRunTest, TwoScriptedRunsInOneProcessWriteTheSameTranscript) {
  constexpr u32 kFirstRunFrames = 40;
  const std::string script =
      "wait state INIT\n"
      "pad down 16\n"
      "key down W\n"
      "axis 0 1\n"
      "wait 2\n"
      "snapshot\n"
      "pad up 16\n"
      "key up W\n"
      "axis 0 0\n";
  // The menu comes at frame 12: a few of its frames follow the start-up.
  SScriptedRun run(script, kFirstRunFrames);
  bool held = false, released = false, walking = false, stopped = false, netNode = true;
  float stick = 0.0f;
  ASSERT_EQ(run.Run("first",
                    [&](CGamePlatform& platform, u32 frame) {
                      CInputDevice* input = platform.GetInputDevice();
                      float y = 0, z = 0;
                      if (frame == 2) {
                        held = input->IsButtonDown(0, 16);
                        // W is up (4) in the default bindings.
                        walking = input->IsButtonDown(0, 4);
                        input->ReadStick(0, stick, y, z, 0);
                      }
                      // The network manager never opened: it would have made "/net".
                      if (frame == kFirstRunFrames) {
                        CApp* app = CApp::Get();
                        netNode = app && app->GetDBManager()->GetRoot().ResolveString(String("net")).IsValid();
                      }
                      if (frame == 5) {
                        released = !input->IsButtonDown(0, 16);
                        stopped = !input->IsButtonDown(0, 4);
                      }
                    }),
            0);
  EXPECT_TRUE(held);
  EXPECT_TRUE(released);
  EXPECT_TRUE(walking);
  EXPECT_FALSE(netNode);
  EXPECT_TRUE(stopped);
  EXPECT_FLOAT_EQ(stick, 1.0f);
  const std::string first = run.Transcript();
  ASSERT_EQ(run.Run("second"), 0);
  const std::string second = run.Transcript();
  EXPECT_EQ(first, second);
  // Saves made from the same start are the same, device identifier included.
  u32 compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(run.dir.GetPath() / "first")) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(run.dir.GetPath() / "second" / name)) << name;
    ++compared;
  }
  EXPECT_GE(compared, 2u) << "the device identifier and a save";
  EXPECT_EQ(ReadFile(run.dir.GetPath() / "first" / "device_id"), "5C121E7D-0000-4000-8000-000000000001\n");
  // Every line starts with its tick and frame; one tick a frame.
  EXPECT_EQ(first.rfind("1 1 state - INIT\n", 0), 0u) << first;
  EXPECT_NE(first.find(" init_step SPLASH\n"), std::string::npos) << first;
  EXPECT_NE(first.find(" snapshot state INIT\n"), std::string::npos) << first;
  EXPECT_FALSE(std::regex_search(first, std::regex("[0-9][.][0-9]"))) << "no real is printed as one";
}

TEST(GameRunTest, AQuitEndsTheRunWithZeroAfterTheProfilesStatistics) {
  SScriptedRun run("wait 15\nconsole set /savegame.current_profile.statistics.selected_floor = 2\nwait 1\nquit\n", 0);
  u32 frames = 0;
  testing::internal::CaptureStderr();
  ASSERT_EQ(run.Run("user", [&](CGamePlatform&, u32 frame) { frames = frame; }), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(frames, 17u);
  // The log names the archives, the renderer and the state switches.
  for (const char* line :
       {"game: headless, data folder ", "game: mounted archive data.bar (", "game: mounted archive missions.bar (",
        "game: renderer=llvmpipe\n", "game: state - -> INIT (frame 1)\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  const std::string transcript = run.Transcript();
  const size_t quit = transcript.find("17 18 quit\n");
  ASSERT_NE(quit, std::string::npos) << transcript;
  EXPECT_NE(transcript.find("17 18 statistics gorran_kills 0 ", quit), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(" selected_floor 2 ", quit), std::string::npos) << transcript;
}

TEST(GameRunTest, InAWindowTheScriptWritesTheSameTranscriptAndFrameAndACloseEndsTheRun) {
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  test::CDisplayLock display;
  SScriptedRun run("wait 15\nconsole start slabs_empty\nwait state LOAD\nwait 20\nsnapshot\nquit\n", 0);
  const std::filesystem::path folder = run.dir.GetPath();
  run.options.m_sPngPath = (folder / "headless.png").c_str();
  ASSERT_EQ(run.Run("headless"), 0);
  const std::string headless = run.Transcript();
  run.options.m_bHeadless = false;
  run.options.m_sPngPath = (folder / "windowed.png").c_str();
  ASSERT_EQ(run.Run("windowed"), 0);
  EXPECT_EQ(run.Transcript(), headless);
  EXPECT_NE(headless.find(" state MENU LOAD\n"), std::string::npos) << headless;
  // The same picture, within 2 levels a channel on 99.9% of the pixels.
  const std::string comparison =
      test::RunTool("/usr/bin/python3 '" VOST_SOURCE_DIR "/tests/tools/viewer/data/compare_frames.py' '" +
                    (folder / "headless.png").string() + "' '" + (folder / "windowed.png").string() + "'");
  std::istringstream words(comparison);
  std::string word;
  double within2 = 0.0;
  while (words >> word) {
    if (word == "within2") words >> within2;
  }
  EXPECT_GE(within2, 0.999) << comparison;

  // A window closed from outside ends a scripted run with 0 after that frame.
  // Before, the window lost the focus (another window took it) and never had
  // it back: a script's run plays on all the same (its ticks and frames, the
  // platform active).
  u32 last = 0;
  std::vector<int> drawing;
  SScriptedRun closed("wait 1000\n", 0);
  closed.options.m_bHeadless = false;
  EXPECT_EQ(closed.Run("closed",
                       [&](CGamePlatform& platform, u32 frame) {
                         last = frame;
                         drawing.push_back(platform.GetContext().m_uiDrawingEnabled);
                         if (frame == 1 || frame == 5) {
                           SDL_Event event;
                           SDL_zero(event);
                           event.type = SDL_WINDOWEVENT;
                           event.window.event = frame == 1 ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_CLOSE;
                           event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
                           SDL_PushEvent(&event);
                         }
                         if (frame == 300) platform.RequestExit(99);
                       }),
            0);
  EXPECT_EQ(last, 6u) << "the frame after the close was the last";
  EXPECT_EQ(drawing, std::vector<int>(6, 1)) << "the lost focus made no frame inactive";
  EXPECT_EQ(Platform::GetShellPlatform(), nullptr);
}

TEST(GameRunTest, TheRunCommandsScriptReachesTheFirstFloorWithTheDefaultLoadout) {
  std::ifstream in(VOST_SOURCE_DIR "/tools/play/first_floor.input");
  std::ostringstream script;
  // The walk at its end is the view test's: the run ends with the script.
  script << in.rdbuf() << "quit\n";
  SScriptedRun run(script.str(), 400);
  ASSERT_EQ(run.Run("user"), 0);
  const std::string transcript = run.Transcript();
  const size_t game = transcript.find(" state LOAD GAME\n");
  ASSERT_NE(game, std::string::npos) << transcript;
  EXPECT_NE(transcript.find(" state INIT MENU\n"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(" level_seed 1000"), std::string::npos) << transcript;
  // The profile's default loadout arms the spawned player.
  EXPECT_NE(transcript.find(" player weapon pistol ", game), std::string::npos) << transcript;
}

/// Notes the taps its root hands it and takes none.
class CTapPage : public UIGameSubClass {
 public:
  bool OnTap(SUIInputContext& context) override {
    m_aTaps.push_back(std::to_string(m_uFrame) + " " + std::to_string(context.m_pTouch->m_iState) + " " +
                      std::to_string(static_cast<int>(context.m_pTouch->m_Start.m_vScreen.x)));
    return false;
  }
  u32 m_uFrame = 0;
  std::vector<std::string> m_aTaps;
};

TEST(GameRunTest, TouchesReachTheRootsThroughTheirControllersOnceTheDoorsHaveMoved) {
  // Pressed while the doors open over the menu: dropped. Tapped after:
  // reported once, as a tap, in the update after the lift; the first tap
  // hits the OK button of the first run's intro popup (centred on the
  // 1334 x 750 screen, below the message), which sees touches before the
  // pages, and closes it. Then the floor's root takes touches the same way.
  const std::string script =
      "wait state MENU\n"
      "touch began 300 300\n"
      "touch ended 300 300\n"
      "wait 200\n"
      "tap 667 438\n"
      "wait 5\n"
      "tap 420 300\n"
      "wait 5\n"
      "console set /savegame.current_profile.statistics.selected_chapter = 0\n"
      "console set /savegame.current_profile.statistics.selected_floor = 0\n"
      "console fe_startstage\n"
      "wait state LOAD\n"
      "wait 120\n"
      "tap 200 150\n"
      "wait state GAME\n"
      "wait 130\n"
      "tap 500 200\n"
      "wait 5\n"
      "quit\n";
  SScriptedRun run(script, 700);
  const TSmartPtr<CTapPage> menuPage(new CTapPage());
  const TSmartPtr<CTapPage> gamePage(new CTapPage());
  bool pageAdded = false, gamePageAdded = false, fedWhileRunning = false, popupUp = false;
  u32 doorsOpenAt = 0;
  ASSERT_EQ(run.Run("user",
                    [&](CGamePlatform&, u32 frame) {
                      CApp* app = CApp::Get();
                      CAppState* state = app ? app->GetCurrentState() : nullptr;
                      const String name = state ? state->GetName() : String();
                      menuPage->m_uFrame = gamePage->m_uFrame = frame + 1;
                      if (name == String("MENU")) {
                        UIFrontend* frontend = static_cast<CAppStateMenu*>(state)->GetFrontend();
                        if (!pageAdded) pageAdded = frontend->AddPage(menuPage.Get());
                        if (frontend->IsTransitionRunning() && frontend->GetTouchController()->GetCount() != 0)
                          fedWhileRunning = true;
                        if (!frontend->IsTransitionRunning() && doorsOpenAt == 0) doorsOpenAt = frame;
                        if (doorsOpenAt != 0 && frontend->GetPopups().IsShowing()) popupUp = true;
                      }
                      if (name == String("GAME") && !gamePageAdded) {
                        UIIngame* ingame = static_cast<CAppStateGame*>(state)->GetIngame();
                        gamePageAdded = ingame && ingame->AddPage(gamePage.Get());
                      }
                    }),
            0);
  ASSERT_TRUE(pageAdded && gamePageAdded);
  EXPECT_FALSE(fedWhileRunning) << "a press during the doors' opening reached the controller";
  EXPECT_GT(doorsOpenAt, 0u);
  EXPECT_TRUE(popupUp) << "the intro popup";
  ASSERT_EQ(menuPage->m_aTaps.size(), 1u) << "the press during the transition and the popup's tap reach no page";
  EXPECT_EQ(menuPage->m_aTaps[0].substr(menuPage->m_aTaps[0].find(' ')), " 1 420");
  ASSERT_EQ(gamePage->m_aTaps.size(), 1u);
  EXPECT_EQ(gamePage->m_aTaps[0].substr(gamePage->m_aTaps[0].find(' ')), " 1 500");
}

TEST(GameRunTest, TheMainMenusPlayButtonReachesTheLoadingState) {
  std::ifstream in(VOST_SOURCE_DIR "/tools/play/main_menu.input");
  std::ostringstream script;
  script << in.rdbuf();
  SScriptedRun run(script.str(), 400);
  bool shownAfterDoors = false;
  ASSERT_EQ(run.Run("user",
                    [&](CGamePlatform&, u32) {
                      CApp* app = CApp::Get();
                      CAppState* state = app ? app->GetCurrentState() : nullptr;
                      if (!state || state->GetName() != String("MENU")) return;
                      UIFrontend* frontend = static_cast<CAppStateMenu*>(state)->GetFrontend();
                      const UIMainMenu* menu = dynamic_cast<const UIMainMenu*>(frontend->GetMainMenu());
                      if (menu && !frontend->IsTransitionActive() && menu->IsShown() && menu->GetFade() >= 1.0f)
                        shownAfterDoors = true;
                    }),
            0);
  EXPECT_TRUE(shownAfterDoors);
  const std::string transcript = run.Transcript();
  EXPECT_NE(transcript.find(" state MENU LOAD\n"), std::string::npos) << transcript;
  // Chapter 1's base seed (1000) plus the selected floor.
  EXPECT_NE(transcript.find(" level_seed 1002"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("command fe_startstage"), std::string::npos) << "the tap ran it, not the console";
}

TEST(GameRunTest, AFailedStepOrANetLineFailsTheRunNamingItsLine) {
  SScriptedRun waits("wait 1\nwait state NOWHERE\n", 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(waits.Run("user"), kGameFailed);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("script.input': line 2: the state NOWHERE was not reached in 1800 frames"), std::string::npos)
      << log;
  EXPECT_NE(waits.Transcript().find(" failed line 2: the state NOWHERE was not reached in 1800 frames\n"),
            std::string::npos);

  SScriptedRun net("wait 1\nconsole net open\n", 10);
  testing::internal::CaptureStderr();
  EXPECT_EQ(net.Run("user"), kGameFailed);
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("script.input': line 2: a scripted run may not run \"net\""), std::string::npos) << log;

  // A line the console refuses fails the run at it; the lines before it ran.
  SScriptedRun refused("wait 15\nconsole state_switch MENU\nconsole no_such_command 1\nwait 5\n", 40);
  testing::internal::CaptureStderr();
  EXPECT_EQ(refused.Run("user"), kGameFailed);
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("script.input': line 3: the console refused the line \"no_such_command 1\""), std::string::npos)
      << log;

  // So does an "exec" or "load" the console refuses (a missing file, a path
  // out of the data folder) and a number its parameter cannot hold: each
  // ended the run with 0.
  const std::string kStats = "/savegame.current_profile.statistics";
  for (const std::string& line :
       {std::string("exec no_such_file.txt"), std::string("load \"../outside.hxx\""),
        "set " + kStats + ".credits = 99999999999999999999", "set " + kStats + ".credits += 2147483647"}) {
    SCOPED_TRACE(line);
    SScriptedRun bad("wait state MENU\nconsole set " + kStats + ".credits = 5\nconsole " + line + "\nwait 2\n", 120);
    i32 credits = -1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(bad.Run("user",
                      [&](CGamePlatform&, u32) {
                        if (const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get()))
                          credits = stats->m_iCredits;
                      }),
              kGameFailed);
    log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("script.input': line 3: the console refused the line"), std::string::npos) << log;
    EXPECT_EQ(credits, 5) << "the number is not stored";
  }
}

TEST(GameRunTest, AScriptOrUserFolderThatCannotServeFailsTheRunNamingIt) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string script;
    u32 frames;
    /// What --input names instead of the script ("" keeps the script).
    const char* input;
    /// The user folder is a regular file.
    bool userFile;
    const char* message;
  } kCases[] = {
      {"a folder as the script", "", 10, ".", false, ": is a folder, not a script"},
      {"an endless script", "", 10, "/dev/zero", false, "'/dev/zero': is not a regular file"},
      {"a zero byte", "wait 1\n\0quit\njump\n"s, 10, "", false, "script.input': line 2: a zero byte"},
      {"a user folder that is a file", "quit\n", 10, "", true, ": the user folder is not a folder"},
      {"an unscripted run, the same", "", 10, nullptr, true, ": the user folder is not a folder"},
      {"frames that end the script early", "wait 1\nwait state NEVER\n", 30, "", false,
       "script.input': line 2: the run ended at frame 30 (--frames) before the script did"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SScriptedRun run(c.script, c.frames);
    if (!c.input) {
      run.options.m_sInputPath = String();
    } else if (*c.input) {
      run.options.m_sInputPath = std::string(c.input) == "." ? run.dir.GetPath().c_str() : c.input;
    }
    if (c.userFile) std::ofstream(run.dir.GetPath() / "user") << "not a folder";
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.Run("user"), kGameFailed);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
  }
  // A data folder that is not there is named as such, once, quoted: the
  // terminal's clear-screen sequence in its name reaches the log escaped.
  SScriptedRun missing("quit\n", 10);
  missing.options.m_sDataFolder = (missing.dir.GetPath() / "no_\x1b[2J_data").c_str();
  testing::internal::CaptureStderr();
  EXPECT_EQ(missing.Run("user"), kGameFailed);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no_\\x1B[2J_data': there is no data folder of that name"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << "no control byte reaches the log";
  EXPECT_EQ(log.find(".bar"), std::string::npos) << "no archive reported missing: " << log;
}

/// Starts the game program on `args` in the background; its process id.
/// `hangUpIgnored`: it starts with SIGHUP ignored, as under nohup.
pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& log, bool hangUpIgnored = false) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (hangUpIgnored) signal(SIGHUP, SIG_IGN);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(VOST_GAME)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(VOST_GAME, argv.data());
    _exit(127);
  }
  return pid;
}

/// Whether the game saved into the user folder `user`.
bool HasSave(const std::filesystem::path& user) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(user, error)) {
    if (entry.path().filename().string().rfind("gorran", 0) == 0) return true;
  }
  return false;
}

/// Waits until the game's log `log` names the menu: the profile is loaded
/// and the game saves from then on.
void WaitForTheMenu(const std::filesystem::path& log) {
  for (int i = 0; i < 600 && ReadFile(log).find("-> MENU") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(GameRunTest, AHeadlessScriptEndsTheRunAndAStopSignalEndsItThroughTheShutdown) {
  test::ScratchDir dir;
  std::ofstream(dir.GetPath() / "short.input") << "wait 20\n";
  std::ofstream(dir.GetPath() / "long.input") << "wait state MENU\nwait 100000\n";
  const auto run = [&](const char* script, const char* user) {
    return std::vector<std::string>{"--headless",
                                    "--data",
                                    VOST_GAMEDATA,
                                    "--input",
                                    (dir.GetPath() / script).string(),
                                    "--transcript",
                                    (dir.GetPath() / (std::string(user) + ".txt")).string(),
                                    "--user-folder",
                                    (dir.GetPath() / user).string()};
  };
  // Without --frames the script's end is the run's end.
  int status = 0;
  pid_t pid = StartGame(run("short.input", "short"), dir.GetPath() / "short.log");
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir.GetPath() / "short.log");
  EXPECT_NE(ReadFile(dir.GetPath() / "short.log").find("game: the script ended at frame "), std::string::npos);

  // SIGHUP (the terminal closed) ended the game with 129 and no save.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const std::string user = signal == SIGTERM ? "term" : (signal == SIGINT ? "int" : "hup");
    pid = StartGame(run("long.input", user.c_str()), dir.GetPath() / (user + ".log"));
    // Signalled once the menu has been reached, a few frames later.
    const std::filesystem::path transcript = dir.GetPath() / (user + ".txt");
    WaitForTheMenu(dir.GetPath() / (user + ".log"));
    kill(pid, signal);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string log = ReadFile(dir.GetPath() / (user + ".log"));
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << log;
    EXPECT_NE(log.find("the game shuts down and saves"), std::string::npos) << log;
    const std::string text = ReadFile(transcript);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the transcript ends with a whole line";
    EXPECT_TRUE(HasSave(dir.GetPath() / user)) << "the shutdown saved the game";
  }

  // Under nohup a hang-up stays ignored.
  pid = StartGame(run("long.input", "nohup"), dir.GetPath() / "nohup.log", true);
  WaitForTheMenu(dir.GetPath() / "nohup.log");
  kill(pid, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << ReadFile(dir.GetPath() / "nohup.log");
  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << ReadFile(dir.GetPath() / "nohup.log");
}

/// Waits at most `seconds` for the game `pid` to end; false, the game
/// killed, when it has not.
bool WaitForTheEnd(pid_t pid, int seconds, int& status) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

/// A game run against a session bus that takes its connection and never
/// answers.
struct SSilentBusRun {
  /// Whether the game reached the bus, and ended in time.
  bool m_bConnecting = false;
  bool m_bEnded = false;
  int m_iStatus = 0;
  std::string m_sLog;
};

/// Starts the game with `args` on a silent bus, its log in `log`; sends
/// `signal` (unless 0) once the game reaches the bus, and waits at most
/// `seconds` for the end.
SSilentBusRun RunOnSilentBus(const std::vector<std::string>& args, const std::filesystem::path& log, int signal,
                             int seconds) {
  test::CSilentBus bus;
  const pid_t pid = StartGame(args, log);
  SSilentBusRun run;
  run.m_bConnecting = bus.Accept(60000);
  if (signal != 0) kill(pid, signal);
  run.m_bEnded = WaitForTheEnd(pid, seconds, run.m_iStatus);
  run.m_sLog = ReadFile(log);
  return run;
}

TEST(GameRunTest, AStopSignalWhileTheSessionBusHangsEndsTheGameThroughItsShutdown) {
  // A bus that takes the connection and never answers: the start gives it
  // up after a second, and the signal that came meanwhile ends the game at
  // its first frame.
  test::ScratchDir dir;
  const SSilentBusRun run = RunOnSilentBus(
      {"--headless", "--frames", "100000", "--data", VOST_GAMEDATA, "--user-folder", (dir.GetPath() / "user").string()},
      dir.GetPath() / "silent.log", SIGTERM, 60);
  const std::string& text = run.m_sLog;
  ASSERT_TRUE(run.m_bConnecting) << text;
  ASSERT_TRUE(run.m_bEnded) << "the game still ran a minute after the signal\n" << text;
  ASSERT_TRUE(WIFEXITED(run.m_iStatus)) << text;
  EXPECT_EQ(WEXITSTATUS(run.m_iStatus), 128 + SIGTERM) << text;
  EXPECT_NE(text.find("desktop bus: the session bus did not answer within 1000 ms"), std::string::npos) << text;
  EXPECT_NE(text.find("game: SIGTERM at frame 1: the game shuts down and saves"), std::string::npos) << text;
}

TEST(GameRunTest, InAWindowASessionBusThatNeverAnswersHoldsTheWindowBackASecondAtMost) {
  // SDL's video start connects to the bus on its own, and waited on this
  // one without end: no window, ever.
  test::CPrivateDisplay display;
  if (!display.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
  test::ScratchDir dir;
  const SSilentBusRun run =
      RunOnSilentBus({"--frames", "3", "--data", VOST_GAMEDATA, "--user-folder", (dir.GetPath() / "user").string()},
                     dir.GetPath() / "silent.log", 0, 120);
  const std::string& text = run.m_sLog;
  ASSERT_TRUE(run.m_bConnecting) << text;
  ASSERT_TRUE(run.m_bEnded) << "the game had not run its three frames two minutes on\n" << text;
  ASSERT_TRUE(WIFEXITED(run.m_iStatus)) << text;
  EXPECT_EQ(WEXITSTATUS(run.m_iStatus), 0) << text;
  EXPECT_EQ(OccurrencesOf(text,
                          "shell: the session bus did not answer within 1000 ms: SDL goes on without it, and "
                          "the game with no screen reader or media players\n"),
            1u)
      << text;
  EXPECT_NE(text.find("game: windowed"), std::string::npos) << text;
  EXPECT_NE(text.find("game: renderer="), std::string::npos) << text;
  EXPECT_EQ(text.find("no window"), std::string::npos) << text;
  EXPECT_EQ(text.find("desktop bus:"), std::string::npos) << "the game's own connection waited again: " << text;
}

TEST(GameRunTest, ASessionBusWhoseQueueIsFullHoldsTheStartASecondAtMost) {
  // A connect() to it waited as long as the listener lived: no window, and
  // headless no first frame.
  test::ScratchDir dir;
  for (const bool windowed : {true, false}) {
    SCOPED_TRACE(windowed ? "in a window" : "headless");
    std::optional<test::CPrivateDisplay> display;
    if (windowed) {
      display.emplace();
      if (!display->IsReady()) continue;
    }
    test::CSilentBus bus;
    ASSERT_TRUE(bus.Fill());
    const std::string name = windowed ? "window" : "headless";
    std::vector<std::string> args{
        "--frames", "3", "--data", VOST_GAMEDATA, "--user-folder", (dir.GetPath() / name).string()};
    if (!windowed) args.insert(args.begin(), "--headless");
    const pid_t pid = StartGame(args, dir.GetPath() / (name + ".log"));
    int status = 0;
    const bool ended = WaitForTheEnd(pid, 120, status);
    const std::string text = ReadFile(dir.GetPath() / (name + ".log"));
    ASSERT_TRUE(ended) << "the game had not run its three frames two minutes on\n" << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("game: renderer="), std::string::npos) << text;
    const std::string line =
        windowed ? "shell: the session bus did not answer within 1000 ms: SDL goes on without it, and the game with "
                   "no screen reader or media players\n"
                 : "desktop bus: the session bus did not take the connection within 1000 ms; no screen reader or "
                   "media players\n";
    EXPECT_EQ(OccurrencesOf(text, line), 1u) << text;
    EXPECT_EQ(OccurrencesOf(text, "bus did not"), 1u) << text;
  }
}

TEST(GameRunTest, InAWindowASystemBusThatNeverAnswersLeavesTheSessionBusConnected) {
  // SDL's start connects to the session bus and then the system bus: a
  // system bus that never answered had both connections cut, and the game
  // dropped its own, with no screen reader or media players.
  test::CPrivateDisplay display;
  if (!display.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
  test::CTestSessionBus session;
  ASSERT_TRUE(session.IsRunning());
  const test::CAccessibilityStatus reader(true);
  test::CSilentBus system("DBUS_SYSTEM_BUS_ADDRESS");
  test::ScratchDir dir;
  const std::filesystem::path log = dir.GetPath() / "game.log";
  const pid_t pid = StartGame({"--data", VOST_GAMEDATA, "--user-folder", (dir.GetPath() / "user").string()}, log);
  const bool reached = system.Accept(60000);
  WaitForTheMenu(log);
  // SDL's own and the game's.
  const int connections = test::CountConnectionsOf(pid);
  kill(pid, SIGTERM);
  int status = 0;
  const bool ended = WaitForTheEnd(pid, 60, status);
  const std::string text = ReadFile(log);
  ASSERT_TRUE(reached) << text;
  ASSERT_TRUE(ended) << text;
  EXPECT_EQ(connections, 2) << text;
  EXPECT_EQ(OccurrencesOf(text, "shell: the system bus did not answer within 1000 ms: SDL goes on without it\n"), 1u)
      << text;
  EXPECT_EQ(OccurrencesOf(text, "bus did not"), 1u) << text;
  EXPECT_EQ(text.find("desktop bus:"), std::string::npos) << text;
  EXPECT_NE(text.find("screen reader: running"), std::string::npos) << text;
  EXPECT_NE(text.find("game: SIGTERM at frame"), std::string::npos) << text;
}

/// The connections made to the X server of DISPLAY (":N") so far, taken or
/// waiting: a stopped server takes none, the kernel queues them.
size_t ConnectionsToTheDisplay() {
  const char* display = std::getenv("DISPLAY");
  const std::string socket = std::string("/tmp/.X11-unix/X") + (display ? display + 1 : "");
  std::ifstream table("/proc/net/unix");
  std::string line;
  size_t count = 0;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string number, references, protocol, flags, type, state, inode, path;
    fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path;
    // The listeners accept; every other socket of the name is a connection.
    count += flags != "00010000" && (path == socket || path == "@" + socket);
  }
  return count;
}

TEST(GameRunTest, AStopSignalWhileTheWindowOpensEndsTheGameAtOnce) {
  // SDL's video start waits for good on an X server that does not answer:
  // the signal's flag was set and never read. The buses are not there, so
  // the start reaches the server at once.
  test::CPrivateDisplay display;
  if (!display.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
  display.Pause();
  test::ScratchDir dir;
  const test::ScopedEnv session("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.GetPath() / "none").string()).c_str());
  const test::ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir.GetPath() / "none").string()).c_str());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : (signal == SIGINT ? "SIGINT" : "SIGHUP");
    SCOPED_TRACE(name);
    const std::filesystem::path log = dir.GetPath() / (name + ".log");
    const size_t before = ConnectionsToTheDisplay();
    const pid_t pid = StartGame({"--data", VOST_GAMEDATA, "--user-folder", (dir.GetPath() / name).string()}, log);
    // The signal goes once the game has reached the stopped server.
    bool reached = false;
    for (int i = 0; i < 600 && !reached; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      reached = ConnectionsToTheDisplay() > before;
    }
    kill(pid, signal);
    int status = 0;
    const bool ended = WaitForTheEnd(pid, 10, status);
    const std::string text = ReadFile(log);
    ASSERT_TRUE(reached) << "the game never reached the X server\n" << text;
    ASSERT_TRUE(ended) << "the game still ran ten seconds after the signal\n" << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << text;
    EXPECT_EQ(OccurrencesOf(text, "game: " + name + " while the window opened: the game ends before it began\n"), 1u)
        << text;
  }
}

TEST(GameRunTest, ASoundServerThatNeverAnswersHoldsTheStartASecondAtMostAndTheGamePlaysSilent) {
  // openal-soft waited 30 s on it (libpulse's limit): no window meanwhile,
  // and a stop signal took effect only then.
  test::ScratchDir dir;
  const test::ScopedEnv drivers("ALSOFT_DRIVERS", "pulse");
  const struct {
    const char* name;
    bool windowed;
    int signal;
  } kCases[] = {{"window", true, 0}, {"headless", false, 0}, {"signal", true, SIGTERM}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::optional<test::CPrivateDisplay> display;
    if (c.windowed) {
      display.emplace();
      if (!display->IsReady()) continue;
    }
    test::CSilentBus server("PULSE_SERVER", "unix:");
    std::vector<std::string> args{"--data", VOST_GAMEDATA, "--user-folder", (dir.GetPath() / c.name).string()};
    if (c.signal == 0) args.insert(args.begin(), {"--frames", "3"});
    if (!c.windowed) args.insert(args.begin(), "--headless");
    const std::filesystem::path log = dir.GetPath() / (std::string(c.name) + ".log");
    const pid_t pid = StartGame(args, log);
    const bool reached = server.Accept(60000);
    if (c.signal != 0) kill(pid, c.signal);
    int status = 0;
    const bool ended = WaitForTheEnd(pid, c.signal != 0 ? 10 : 20, status);
    const std::string text = ReadFile(log);
    ASSERT_TRUE(reached) << text;
    ASSERT_TRUE(ended) << "the game still ran " << (c.signal != 0 ? 10 : 20) << " s after it reached the server\n"
                       << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    if (c.signal != 0) {
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << text;
      EXPECT_EQ(OccurrencesOf(text, "game: SIGTERM while the window opened: the game ends before it began\n"), 1u)
          << text;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_EQ(OccurrencesOf(text,
                            "game: no audio device (the sound server did not answer within 1000 ms); the game "
                            "runs silent\n"),
              1u)
        << text;
    EXPECT_EQ(OccurrencesOf(text, "no audio device"), 1u) << text;
  }
}

TEST(GameRunTest, AClosedWindowEndsWith0AndADestroyedOneOrItsServerGoneWith1AfterTheSave) {
  // Xlib's own handlers ended the process at once: no save, no word. A
  // window manager's close is the player's: it ends the run with 0.
  enum class EEnd { kClose, kDestroy, kKillServer };
  const struct {
    const char* name;
    EEnd end;
    int status;
    /// The game's line for it (a pattern); null for none.
    const char* line;
  } kCases[] = {
      {"closed", EEnd::kClose, 0, nullptr},
      // Whichever request meets the window gone first: Mesa's or SDL's.
      {"destroyed", EEnd::kDestroy, 1,
       "shell: X error Bad(Drawable|Window) \\(.*\\) on request [0-9]+\\.[0-9]+ for 0x[0-9a-f]+: the game shuts "
       "down and saves\n"},
      {"gone", EEnd::kKillServer, 1, "shell: the connection to the X server was lost: the game shuts down and saves\n"},
  };
  test::ScratchDir dir;
  std::ofstream(dir.GetPath() / "long.input") << "wait state MENU\nwait 100000\n";
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A server of the case's own: the window is found there by its title
    // (the project's name), and the server may go.
    test::CPrivateDisplay display;
    if (!display.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
    const std::filesystem::path log = dir.GetPath() / (std::string(c.name) + ".log");
    const std::filesystem::path user = dir.GetPath() / c.name;
    const pid_t pid = StartGame(
        {"--data", VOST_GAMEDATA, "--input", (dir.GetPath() / "long.input").string(), "--user-folder", user.string()},
        log);
    WaitForTheMenu(log);
    if (c.end == EEnd::kKillServer) {
      display.Kill();
    } else {
      const char* how = c.end == EEnd::kDestroy ? "--destroy " : "";
      EXPECT_EQ(std::system(("'" VOST_WINDOW_CLOSER "' " + std::string(how) + "VostProject 20").c_str()), 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("game: windowed"), std::string::npos) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << text;
    if (c.line) {
      EXPECT_TRUE(std::regex_search(text, std::regex(c.line))) << text;
    } else {
      EXPECT_EQ(text.find("shell: X error"), std::string::npos) << text;
    }
    EXPECT_TRUE(HasSave(user)) << "the shutdown saved the game";
  }
}

TEST(GameRunTest, ASanitisedRunInAWindowEndsWith0) {
  // SDL's video part starts D-Bus, whose process-wide connection the leak
  // check of a sanitised program must pass over, as the tests' does.
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  test::CDisplayLock display;
  test::ScratchDir dir;
  const test::ProgramRun run =
      test::RunProgram("'" VOST_GAME "' --frames 20 --data '" VOST_GAMEDATA "' --user-folder '" +
                       (dir.GetPath() / "user").string() + "' >/dev/null");
  EXPECT_EQ(run.status, 0) << run;
}

TEST(GameRunTest, WithoutAnAudioDeviceTheGameSaysOnceThatItRunsSilentAndTheLibrariesSayNothing) {
  // Without a device, openal-soft and the ALSA library printed a dozen lines
  // of their own before the game's first.
  test::ScratchDir dir;
  const std::string output = test::RunTool("env -u ALSOFT_LOGLEVEL ALSOFT_DRIVERS=alsa '" VOST_GAME
                                           "' --headless --frames 2 --data '" VOST_GAMEDATA "' --user-folder '" +
                                           (dir.GetPath() / "user").string() + "' 2>&1");
  std::istringstream lines(output);
  std::string line;
  u32 silent = 0;
  while (std::getline(lines, line)) {
    EXPECT_NE(line.rfind("ALSA lib", 0), 0u) << line;
    EXPECT_NE(line.rfind("AL lib", 0), 0u) << line;
    EXPECT_NE(line.rfind("[ALSOFT]", 0), 0u) << line;
    silent += line == "game: no audio device (OpenAL opened none); the game runs silent";
  }
  // A machine with a sound card plays; one without says so once.
  EXPECT_LE(silent, 1u) << output;
  if (!std::filesystem::exists("/dev/snd")) {
    EXPECT_EQ(silent, 1u) << output;
  }
}

TEST(GameRunTest, ASaveWithValuesOutOfTheirRangesPlaysWithThemHeldAndNamed) {
  // selected_floor 2147483647 stopped the sanitised game at the main menu's
  // "Floor N of M" (signed overflow); Release showed "Floor -2147483648 of
  // 20" and credits "-2,147,483,648". The fixtures are the game's own save
  // with the values set by tests/game/data/slot_tool.py.
  struct Case {
    const char* fixture;
    const char* named;  // the start of one line of the log
  } cases[] = {
      {"floor_past_the_end.bin",
       "game: /savegame.current_profile.statistics: selected_floor 2147483647 is outside 0 to "},
      {"chapter_past_the_end.bin",
       "game: /savegame.current_profile.statistics: selected_chapter 2147483647 is outside 0 to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    SScriptedRun run("wait state MENU\nwait 5\nsnapshot\nquit\n", 0);
    const std::filesystem::path user = run.dir.GetPath() / "user";
    std::filesystem::create_directories(user);
    const String slot = CAppSave::MakeSlotFileName(CVersion(String(SLinuxSettings::kDefaultClientVersion)), 0);
    std::filesystem::copy_file(std::string(VOST_SOURCE_DIR "/tests/main/data/saves/") + c.fixture,
                               user / slot.GetCStr());
    i32 lastChapter = -1;
    i32 lastFloor = -1;
    testing::internal::CaptureStderr();
    ASSERT_EQ(run.Run("user",
                      [&](CGamePlatform& platform, u32) {
                        if (!platform.IsExitRequested()) return;
                        lastChapter = static_cast<i32>(GetChaptersNode().GetChildCount()) - 1;
                        const TSmartPtr<CDB_chapter_def> chapter = GetSelectedChapterDef();
                        lastFloor = chapter ? chapter->GetStageCount() - 1 : -1;
                      }),
              0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.named), std::string::npos) << log;
    const std::vector<std::string> statistics = test::Events(run.Transcript(), "statistics");
    ASSERT_EQ(statistics.size(), 1u);
    const bool pastTheFloor = std::string(c.fixture) == "floor_past_the_end.bin";
    EXPECT_EQ(statistics[0],
              "gorran_kills 0 credits 0 best_score 0 missions_complete 0 shafts_complete 0 "
              "objectives_complete 0 credit_pickups 0 weapon_pickups 0 selected_floor " +
                  std::to_string(pastTheFloor ? lastFloor : 0) + " selected_chapter " +
                  std::to_string(pastTheFloor ? 0 : lastChapter) + " rating_total 0");
  }
}

TEST(GameRunTest, AFloorItsChapterDoesNotHaveIsRefusedBeforeAnythingIsBuilt) {
  // A console line set the current floor: a three-floor chapter's floor 99
  // was generated, played and paid, and the save recorded "chapter_1_99";
  // 2147483647 overflowed the floor's label.
  for (const char* floor : {"99", "-5", "2147483647"}) {
    SCOPED_TRACE(floor);
    SScriptedRun run(std::string("wait state MENU\nconsole set /game.current.chapter = \"chapter_1\"\n") +
                         "console set /game.current.floor = " + floor + "\nconsole start slabs_empty\nwait 20\nquit\n",
                     0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(run.Run("user"), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string refused =
        std::string("floor ") + floor + " of 'chapter_1' is none of its floors, 0 to 2: it is not started\n";
    EXPECT_EQ(OccurrencesOf(log, "game: " + refused), 1u) << log;
    EXPECT_EQ(OccurrencesOf(log, "alert: The floor cannot be played: " + refused), 1u) << log;
    EXPECT_EQ(test::Events(run.Transcript(), "state"), (std::vector<std::string>{"- INIT", "INIT MENU"}));
  }
}

TEST(GameRunTest, EchoedTextReachesTheLogEscapedOnOneLine) {
  SScriptedRun run("wait state MENU\nconsole echo \"\x1B[31mRED\x1B[0m\a\"\nwait 1\nquit\n", 0);
  testing::internal::CaptureStderr();
  ASSERT_EQ(run.Run("user"), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(OccurrencesOf(log, "alert: : \\x1B[31mRED\\x1B[0m\\x07\n"), 1u) << log;
  EXPECT_EQ(log.find_first_of("\x1B\a\r"), std::string::npos) << "no raw control byte in the log";
}

/// Runs `command` through the shell; its exit code, with what it printed on
/// both streams in `output`.
int RunCommand(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameRunTest, ASecondGameOnAUserFolderInUseSaysSoAndEndsWith1) {
  // Both saved over each other's slots: one game's saves were lost without a
  // word.
  ScratchDir dir;
  const std::string user = (dir.GetPath() / "user").string();
  const auto command = [&user](u32 frames) {
    return "ALSOFT_DRIVERS=null '" VOST_GAME "' --headless --frames " + std::to_string(frames) +
           " --data '" VOST_GAMEDATA "' --user-folder '" + user + "'";
  };
  // The first runs its frames at the display's pace, seconds long; its first
  // line comes once it holds the folder.
  FILE* first = popen((command(240) + " 2>&1").c_str(), "r");
  ASSERT_NE(first, nullptr);
  std::string firstOutput;
  char line[4096];
  while (firstOutput.find("game: headless") == std::string::npos && std::fgets(line, sizeof(line), first)) {
    firstOutput += line;
  }
  std::string second;
  EXPECT_EQ(RunCommand(command(2), second), kGameFailed);
  EXPECT_EQ(second, "game: '" + user + "': another game is running on this user folder; this game does not start\n");
  for (size_t got; (got = std::fread(line, 1, sizeof(line), first)) > 0;) firstOutput.append(line, got);
  const int status = pclose(first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << firstOutput;
  // The folder is free again once its game has ended.
  std::string third;
  EXPECT_EQ(RunCommand(command(2), third), 0) << third;
}

TEST(GameRunTest, TheCommandLine) {
  SGameOptions options;
  String error;
  const char* good[] = {
      "--headless", "--frames",          "12",           "--png",           "a.png",         "--data", "d",
      "--input",    "s.input",           "--transcript", "t.txt",           "--user-folder", "u",      "--game-network",
      "n.txt",      "--store-catalogue", "c.txt",        "--store-payments"};
  ASSERT_TRUE(ParseGameOptions(18, good, options, error)) << error.GetCStr();
  EXPECT_TRUE(options.m_bHeadless);
  EXPECT_EQ(options.m_uiFrames, 12u);
  EXPECT_STREQ(options.m_sPngPath.GetCStr(), "a.png");
  EXPECT_STREQ(options.m_sInputPath.GetCStr(), "s.input");
  EXPECT_STREQ(options.m_sTranscriptPath.GetCStr(), "t.txt");
  EXPECT_STREQ(options.m_sUserFolder.GetCStr(), "u");
  EXPECT_STREQ(options.m_sGameNetworkFixture.GetCStr(), "n.txt");
  EXPECT_STREQ(options.m_sStoreCatalogue.GetCStr(), "c.txt");
  EXPECT_TRUE(options.m_bStorePayments);
  EXPECT_FALSE(SGameOptions().m_bStorePayments) << "no payments unless asked";
  // The fixtures' short names mean the same; --frames-dir names the
  // snapshots' folder.
  SGameOptions named;
  const char* shortNames[] = {"--network", "n2.txt", "--store", "c2.txt", "--frames-dir", "f"};
  ASSERT_TRUE(ParseGameOptions(6, shortNames, named, error)) << error.GetCStr();
  EXPECT_STREQ(named.m_sGameNetworkFixture.GetCStr(), "n2.txt");
  EXPECT_STREQ(named.m_sStoreCatalogue.GetCStr(), "c2.txt");
  EXPECT_STREQ(named.m_sFramesDir.GetCStr(), "f");
  const struct {
    std::vector<const char*> args;
    const char* error;
  } bad[] = {
      {{"--window"}, "unknown option '--window'"},
      {{"--frames", "-1"}, "bad value '-1' for --frames"},
      {{"--input"}, "--input needs a value"},
      {{"--frames-dir"}, "--frames-dir needs a value"},
      {{"--network", ""}, "bad value '' for --network"},
      {{"--transcript", ""}, "bad value '' for --transcript"},
      {{"--frames", "0"}, "bad value '0' for --frames"},
      {{"--data", "--user-folder", "u"}, "--data needs a value"},
  };
  for (const auto& c : bad) {
    SGameOptions parsed;
    EXPECT_FALSE(ParseGameOptions(static_cast<int>(c.args.size()), c.args.data(), parsed, error));
    EXPECT_STREQ(error.GetCStr(), c.error);
  }
  // The program itself: a usage error exits with 2; --help prints every
  // option and exits with 0.
  const test::ProgramRun usage = test::RunProgram(std::string(VOST_GAME) + " --window");
  EXPECT_EQ(usage.status, 2) << usage;
  for (const char* help : {" --help", " -h"}) {
    SGameOptions asked;
    const char* args[] = {help + 1};
    ASSERT_TRUE(ParseGameOptions(1, args, asked, error));
    EXPECT_TRUE(asked.m_bHelp);
    const std::string printed = test::RunTool(std::string(VOST_GAME) + help);
    for (const char* option :
         {"--headless", "--frames N", "--png PATH", "--frames-dir DIR", "--data FOLDER", "--input FILE",
          "--transcript FILE", "--user-folder DIR", "--network FILE", "--store FILE", "--store-payments", "--help"}) {
      EXPECT_NE(printed.find(std::string("  ") + option), std::string::npos) << option;
    }
  }
}

}  // namespace
}  // namespace vost
