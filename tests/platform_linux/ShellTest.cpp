// The shell: touch capture from window pixels to render units, the desktop
// bindings, the SDL input device over SDL's virtual controllers, and both
// loops (headless, and windowed under an X server; skipped without one).

#include "../foundation/ExternalTool.h"
#include "../gles/GLCallCounter.h"
#include "DisplayLock.h"
#include "app/EngineGameApp.h"
#include "database/NamedTable.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "platform/linux/DesktopBindings.h"
#include "platform/linux/GameView.h"
#include "platform/linux/InputDeviceSDL.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxGLX.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/Shell.h"
#include "platform/linux/WindowPresenter.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace vost;
using vost::test::CDisplayLock;
using vost::test::ScratchDir;

namespace {

/// Records what the platform fires and lets the test draw.
class CShellApp : public CEngineGameApp {
 public:
  // The constructor only binds the listeners to this object. Nothing can arrive before InitGame
  // connects them to the platform's events, so a test that needs another event has to add a
  // listener here and a Connect there.
  CShellApp(CPlatform* platform, const CProjectInfo& config) : CEngineGameApp(platform), m_Config(config) {
    m_Touch.Bind(this, &CShellApp::OnTouch);
    m_Draw.Bind(this, &CShellApp::OnDraw);
    m_Shutdown.Bind(this, &CShellApp::OnShutdown);
    m_Active.Bind(this, &CShellApp::OnActive);
    m_Wheel.Bind(this, &CShellApp::OnWheel);
  }
  // The device's size and information are ignored: the configuration given at construction comes
  // back unchanged, so the test alone decides the display size and the render size.
  CProjectInfo GetStartupConfig(u32, u32, SDeviceInfo*) override { return m_Config; }
  void InitGame(CEngineContext*) override {
    GetPlatform()->GetTouchEvent().Connect(m_Touch);
    GetPlatform()->GetDrawEvent().Connect(m_Draw);
    GetPlatform()->GetShutdownEvent().Connect(m_Shutdown);
    GetPlatform()->GetActiveEvent().Connect(m_Active);
    GetPlatform()->GetPlatformEventB().Connect(m_Wheel);
  }

  std::vector<STouchEvent> m_aTouches;
  /// Each active event's inactive byte.
  std::vector<int> m_aInactive;
  /// Each wheel event's steps.
  std::vector<i32> m_aWheel;
  // Counts draw events, not frames of the loop. The windowed tests rely on the difference: a frame
  // with no whole fixed step, or one run without focus, leaves this number as it was.
  int m_iDraws = 0;
  /// Counts shutdowns beyond the application's life, when given.
  int* m_pShutdowns = nullptr;

 private:
  void OnTouch(const STouchEvent& event, CContext*) { m_aTouches.push_back(event); }
  void OnDraw(const Event_Draw&, CContext*) { ++m_iDraws; }
  void OnWheel(const Event_PlatformB& event, CContext*) { m_aWheel.push_back(event.m_iDelta); }
  void OnActive(const Event_Active& event, CContext*) { m_aInactive.push_back(event.m_uiInactive); }
  void OnShutdown(const Event_Shutdown&, CContext*) {
    // The counter belongs to the test because the application is already deleted when RunShell
    // returns. Tests that leave the pointer null skip the count.
    if (m_pShutdowns) ++*m_pShutdowns;
  }

  CProjectInfo m_Config;
  TEventListener<STouchEvent> m_Touch;
  TEventListener<Event_Draw> m_Draw;
  TEventListener<Event_Shutdown> m_Shutdown;
  TEventListener<Event_Active> m_Active;
  TEventListener<Event_PlatformB> m_Wheel;
};

// The display is fixed at 1024 x 768 and only the render size varies, so a test can tell the
// window-to-display scale from the display-to-render scale. The tick rate of 60 is the 60 in the
// tests' clock steps of 1.01 / 60 seconds; change one and the other has to follow.
CProjectInfo Config(i32 renderWidth, i32 renderHeight) {
  CProjectInfo config;
  config.m_uiTickRate = 60;
  config.m_uiGraphicsType = kGraphicsGLES2;
  config.m_iScreenWidth = 1024;
  config.m_iScreenHeight = 768;
  config.m_iRenderWidth = renderWidth;
  config.m_iRenderHeight = renderHeight;
  return config;
}

SLinuxSettings Settings(const ScratchDir& dir) {
  // The last argument 0 means a value already in the environment is kept. The variable is
  // process-wide, and it is set before any platform of these tests starts.
  setenv("ALSOFT_DRIVERS", "null", 0);
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  // Both folders lie under the test's scratch directory, so runs do not see each other's files or
  // a real player's. Neither is created here; the launch picture test makes its data folder
  // itself.
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  return settings;
}

/// A clock that moves only when the test says so.
class CStepClock : public IClock {
 public:
  // Cut down to whole milliseconds from the same seconds that GetSeconds returns, so the two
  // cannot drift apart. One step of 1.01 / 60 s is 16.83 ms and reads as 16; two steps are 33.67
  // ms and read as 33.
  u32 GetElapsedMs() override { return static_cast<u32>(m_dSeconds * 1000.0); }
  double GetSeconds() override { return m_dSeconds; }
  // Stop and Resume leave the time alone: the clock stands still anyway between the tests' own
  // changes to m_dSeconds.
  u32 Stop() override { return GetElapsedMs(); }
  void Resume() override {}
  double m_dSeconds = 0.0;
};

/// A started game platform on a clock of its own, for the view's tests.
struct SStarted {
  // All members exist before this body runs, so the folder and the clock are ready when the game
  // starts with them. The factory stores the application it makes in app, which is how tests reach
  // the recorded events. A constructor cannot use ASSERT, so a failed start is only noted here,
  // and each test checks platform for null before using it.
  explicit SStarted(const CProjectInfo& config) {
    const bool started = Platform::AppStartGame(
        Settings(dir), [this, config](CPlatform* p) { return app = new CShellApp(p, config); }, &clock);
    EXPECT_TRUE(started);
    platform = Platform::GetShellPlatform();
  }
  // Terminate comes before EndGame. The body runs before the members are destroyed, so the clock
  // and the scratch folder are still there while the game shuts down.
  ~SStarted() {
    Platform::AppTerminate();
    Platform::AppEndGame();
  }
  /// One frame, one fixed step.
  void Frame() {
    // One percent more than a tick: 16.83 ms against 16.67 ms. With exactly 1 / 60, rounding could
    // leave a frame just short of a whole step. The surplus of 0.17 ms adds up to an extra step
    // only after about 100 frames, far more than these tests run through here.
    clock.m_dSeconds += 1.01 / 60.0;
    Platform::AppRunFrame();
  }

  ScratchDir dir;
  CStepClock clock;
  CGamePlatform* platform = nullptr;
  CShellApp* app = nullptr;
};

/// Records the touch codes a view hands over.
class CCodePlatform : public CPlatform {
 public:
  // Replaces the platform's handling altogether, so a test sees the raw code and the position as
  // floats, before any rounding or scaling to render units. The three vectors grow together: index
  // n in each is the same touch.
  void OnTouch(u32 code, float x, float y) override {
    codes.push_back(code);
    xs.push_back(x);
    ys.push_back(y);
  }
  std::vector<u32> codes;
  std::vector<float> xs, ys;
};

}  // namespace

// The window is 1280 x 960 over a display of 1024 x 768, a scale of 0.8. The pointer at (640, 480)
// is therefore (512, 384) on the display. With a render size of 512 x 384 that is halved again to
// (256, 192).
TEST(GameView, AClickReachesThePlatformInRenderUnitsOnce) {
  struct Case {
    i32 renderWidth, renderHeight;
    i32 x, y;
  } cases[] = {{1024, 768, 512, 384}, {512, 384, 256, 192}};
  for (const Case& c : cases) {
    SStarted game(Config(c.renderWidth, c.renderHeight));
    ASSERT_NE(game.platform, nullptr);
    CGameView view(1024, 768, 1280, 960, game.platform);
    view.PointerDown(CGameView::kMouseKey, 640.0f, 480.0f);
    view.PointerUp(CGameView::kMouseKey, 640.0f, 480.0f);
    // An ASSERT, because the lines below index the first two touches.
    ASSERT_EQ(game.app->m_aTouches.size(), 2u);
    EXPECT_EQ(game.app->m_aTouches[0].m_iX, c.x) << c.renderWidth;
    EXPECT_EQ(game.app->m_aTouches[0].m_iY, c.y) << c.renderWidth;
    EXPECT_EQ(game.app->m_aTouches[0].m_uiState, u32{kTouchBegan});
    EXPECT_EQ(game.app->m_aTouches[1].m_uiState, u32{kTouchEnded});
    // Begun and ended between two frames: never sent again.
    for (int frame = 0; frame < 3; ++frame) game.Frame();
    EXPECT_EQ(game.app->m_aTouches.size(), 2u);
  }
}

// The scale is the smaller of the two window-to-display ratios. For 1280 x 720 these are 1.25 and
// 0.9375, so the picture is 960 x 720 with bars of 160 at the sides, and x = 1119 gives (1119 -
// 160) / 0.9375 = 1022.93. For 768 x 1024 the scale is 0.75, the picture 768 x 576 and the bars
// 224 high, so y = 512 gives (512 - 224) / 0.75 = 384.
TEST(GameView, APointerMapsThroughThePicturesPlaceAndOnePressedInABarIsNotTheGames) {
  // A target of 1024 x 768 in windows of other shapes: the picture is
  // scaled evenly and centred, with bars.
  struct Case {
    u32 windowWidth, windowHeight;
    float x, y;
    bool reported;
    float gameX, gameY;
  } const cases[] = {
      {1280, 720, 160, 0, true, 0, 0},                  // the picture's top left, past the left bar
      {1280, 720, 640, 360, true, 512, 384},            // the middle
      {1280, 720, 1119, 719, true, 1022.93f, 766.93f},  // its last pixel
      {1280, 720, 100, 360, false, 0, 0},               // the left bar
      {1280, 720, 1200, 360, false, 0, 0},              // the right bar
      {768, 1024, 384, 512, true, 512, 384},            // upright: bars above and below
      {768, 1024, 384, 100, false, 0, 0},               // the bar above
      {2048, 1536, 1024, 768, true, 512, 384},          // the same shape, twice the size
  };
  for (const Case& c : cases) {
    CCodePlatform platform;
    CGameView view(1024, 768, c.windowWidth, c.windowHeight, &platform);
    view.PointerDown(CGameView::kMouseKey, c.x, c.y);
    view.PointerUp(CGameView::kMouseKey, c.x, c.y);
    const std::string where =
        std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) + " at " + std::to_string(c.x);
    // A press on the picture gives two codes, the press and the release. One that starts in a bar
    // gives none, not even for its release, and in both cases no pointer may be left behind in the
    // view.
    ASSERT_EQ(platform.codes.size(), c.reported ? 2u : 0u) << where;
    EXPECT_EQ(view.GetPointerCount(), 0u) << where;
    // Nothing was recorded for a press in a bar, so the reads of element 0 below would be out of
    // range.
    if (!c.reported) continue;
    EXPECT_NEAR(platform.xs[0], c.gameX, 0.01f) << where;
    EXPECT_NEAR(platform.ys[0], c.gameY, 0.01f) << where;
    // Equal scales on both axes are what keeps the picture's shape; only the bars take up the
    // difference.
    EXPECT_DOUBLE_EQ(view.GetInputScaleX(), view.GetInputScaleY()) << where;
  }

  // A pointer held on the picture that moves into a bar stays at its edge,
  // and the picture's place follows a resize.
  CCodePlatform platform;
  CGameView view(1024, 768, 1280, 720, &platform);
  // The picture covers x from 160 to 1120 here. The press at 200 is inside, so the pointer belongs
  // to the game until its release. The move to (50, -20) is held at (0, 0), and the release at
  // 1250 is held at the right edge, which is 1024 and not 1023.
  view.PointerDown(CGameView::kMouseKey, 200, 300);
  view.PointerMoved(CGameView::kMouseKey, 50, -20);
  view.PointerUp(CGameView::kMouseKey, 1250, 300);
  ASSERT_EQ(platform.codes.size(), 3u);
  EXPECT_FLOAT_EQ(platform.xs[1], 0.0f);
  EXPECT_FLOAT_EQ(platform.ys[1], 0.0f);
  EXPECT_FLOAT_EQ(platform.xs[2], 1024.0f);
  view.Resize(1024, 1000);
  // The ratios are now 1 and 1000 / 768, so the scale is 1 and the picture keeps its 1024 x 768.
  // The 232 rows left over are split into bars of 116, which is why the press below adds 116 to
  // 384.
  EXPECT_EQ(view.GetPicture(), (Platform::SPixelRect{0, 116, 1024, 768}));
  view.PointerDown(CGameView::kMouseKey, 512, 116 + 384);
  EXPECT_FLOAT_EQ(platform.xs.back(), 512.0f);
  EXPECT_FLOAT_EQ(platform.ys.back(), 384.0f);
}

// The id counter is static and goes on from test to test, so the expected ids are counted from its
// value at the start and cut to 16 bits. In the codes below 1 is a press, 2 a move and 0 a
// release. A move of a pointer not seen before takes the next id and is sent as a move, without a
// press made up for it.
TEST(GameView, PointersKeepTheirIdsAndTheCounterWraps) {
  CCodePlatform platform;
  CGameView view(1024, 768, 1024, 768, &platform);
  const u32 first = CGameView::GetNextTouchId();
  view.PointerDown(CGameView::kMouseKey, 10.0f, 20.0f);
  view.PointerDown(7, 30.0f, 40.0f);
  view.PointerMoved(CGameView::kMouseKey, 11.0f, 21.0f);
  view.PointerUp(CGameView::kMouseKey, 12.0f, 22.0f);
  view.PointerMoved(9, 1.0f, 1.0f);  // never seen down: a fresh id
  view.PointerUp(7, 30.0f, 40.0f);
  view.PointerUp(9, 1.0f, 1.0f);
  // The sum is masked because the counter may stand just below its end: with first at 0xFFFF the
  // finger's id is 0 and the late pointer's is 1.
  const u32 mouse = first, finger = (first + 1) & 0xFFFF, late = (first + 2) & 0xFFFF;
  EXPECT_EQ(platform.codes, (std::vector<u32>{MakeTouchCode(1, mouse), MakeTouchCode(1, finger),
                                              MakeTouchCode(2, mouse), MakeTouchCode(0, mouse), MakeTouchCode(2, late),
                                              MakeTouchCode(0, finger), MakeTouchCode(0, late)}));
  EXPECT_EQ(view.GetPointerCount(), 0u);

  // A long-held pointer keeps its id while 65536 others come and go.
  view.PointerDown(CGameView::kMouseKey, 0.0f, 0.0f);
  // The held pointer took the id just before the next one. If the counter now reads 0 it has just
  // wrapped, and that id was 0xFFFF.
  const u32 held = CGameView::GetNextTouchId() == 0 ? 0xFFFF : CGameView::GetNextTouchId() - 1;
  // The held pointer used one id and this loop uses 65535 more, together the whole range of 65536,
  // so the counter stands on the held pointer's id again. Uniqueness among pointers that are down
  // is not kept: the next press shares the id.
  for (u32 i = 0; i < 65535; ++i) {
    view.PointerDown(1, 0.0f, 0.0f);
    view.PointerUp(1, 0.0f, 0.0f);
  }
  EXPECT_EQ(CGameView::GetNextTouchId(), held) << "wrapped round to the held pointer's id";
  view.PointerDown(2, 0.0f, 0.0f);
  EXPECT_EQ(GetTouchId(platform.codes.back()), held) << "an id still held is given again";
  // The release uses the id stored for the pointer at its press, not the counter, which has moved
  // on by now.
  view.PointerUp(CGameView::kMouseKey, 0.0f, 0.0f);
  EXPECT_EQ(GetTouchId(platform.codes.back()), held);
}

TEST(GameView, AViewOverTheGameKeepsItsPointersFromThePlatform) {
  CCodePlatform platform;
  CGameView view(1024, 768, 2048, 1536, &platform);  // window pixels are half display pixels
  int done = 0;
  // The view's rectangle is in display units, while the pointers below are in window pixels of
  // half that size: window (70, 28) is display (35, 14). Views are kept by the platform and not by
  // this CGameView, hence the removal at the end.
  ASSERT_TRUE(Platform::AddEmptyView(1, 0, 0, 70, 28));
  ASSERT_TRUE(Platform::SetViewTouch(1, [&done] { ++done; }));
  // Inside the view (display (35, 14)): the view's, pressed and released.
  view.PointerDown(CGameView::kMouseKey, 70.0f, 28.0f);
  // The move goes to display (200, 200), well outside the view, and is still kept from the
  // platform: whoever gets the press owns the pointer until its release. The release at display
  // (50, 20) is back inside, and the handler has run once by then.
  view.PointerMoved(CGameView::kMouseKey, 400.0f, 400.0f);
  view.PointerUp(CGameView::kMouseKey, 100.0f, 40.0f);
  EXPECT_TRUE(platform.codes.empty());
  EXPECT_EQ(done, 1);
  // A finger held on the game that moves over the view stays the game's.
  view.PointerDown(5, 400.0f, 400.0f);
  view.PointerUp(5, 70.0f, 28.0f);
  EXPECT_EQ(platform.codes.size(), 2u);
  EXPECT_EQ(done, 1);
  // The touch handler holds a reference to the local count, so the view has to go before this test
  // returns.
  Platform::RemoveAllViews();
}

TEST(DesktopBindings, TheContentFileHoldsTheDefaults) {
  std::ifstream in(VOST_SOURCE_DIR "/data/linux/bindings.txt");
  std::stringstream text;
  text << in.rdbuf();
  // Also as a copy in the player's folder that an editor saved with a
  // UTF-8 byte-order mark first.
  ScratchDir dir;
  const std::string saved = (dir.GetPath() / "bindings.txt").string();
  // The stream is a temporary, closed and flushed at the end of this statement, so the file is
  // complete before Load opens it.
  std::ofstream(saved, std::ios::binary) << "\xEF\xBB\xBF" << text.str();
  const SDesktopBindings defaults = SDesktopBindings::Defaults();
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked ? "with a byte-order mark" : "as shipped");
    SDesktopBindings read;
    // Set to a value other than the default, so the comparison below passes only if the text
    // itself names the source.
    read.m_uiKeySource = 0;
    String error;
    ASSERT_TRUE(marked ? read.Load(saved.c_str(), error) : read.Parse(text.str().c_str(), error)) << error.GetCStr();
    EXPECT_EQ(read.m_uiKeySource, defaults.m_uiKeySource);
    // The counts are compared first, then every default is looked up in what was read. The order
    // of lines in the file is therefore free, and an extra binding still shows as a different
    // count.
    ASSERT_EQ(read.m_aKeys.GetCount(), defaults.m_aKeys.GetCount());
    ASSERT_EQ(read.m_aButtons.GetCount(), defaults.m_aButtons.GetCount());
    for (const SDesktopBindings::SBinding& key : defaults.m_aKeys) {
      EXPECT_EQ(read.FindKey(key.m_iInput), key.m_uiCode) << SDL_GetKeyName(key.m_iInput);
    }
    for (const SDesktopBindings::SBinding& button : defaults.m_aButtons) {
      EXPECT_EQ(read.FindButton(button.m_iInput), button.m_uiCode);
    }
  }
  EXPECT_EQ(defaults.FindKey(SDLK_ESCAPE), 64u) << "the second back key";
  // An input without a binding is answered with 0, not with an error.
  EXPECT_EQ(defaults.FindButton(SDL_CONTROLLER_BUTTON_BACK), 0u) << "no controller gives 64";
}

TEST(DesktopBindings, ABadLineKeepsTheBindingsAndSaysWhere) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"key Left = left\nkey Nonsense Key = a\n", "line 2: unknown key 'Nonsense Key'"},
      {"# c\n\npad start = jump\n", "line 3: unknown code 'jump'"},
      {"pad turbo = a", "line 1: unknown button 'turbo'"},
      {"source = mouse", "line 1: the source is 'controller' or 'touch', not 'mouse'"},
      {"key Left left", "line 1: no '='"},
      {"button a = a", "line 1: a line begins with 'key', 'pad' or 'source'"},
      {"key \x1b[2J = a", "line 1: unknown key '\\x1B[2J'"},
      // Names that are not UTF-8, which SDL would decode to a key all the
      // same: a lead byte before a byte that continues nothing, a stray
      // continuation byte, a surrogate, past U+10FFFF.
      {"key \xC0\xC1 = left", "line 1: unknown key '\\xC0\\xC1'"},
      {"key \x80 = left", "line 1: unknown key '\\x80'"},
      {"key \xED\xA0\x80 = left", "line 1: unknown key '\\xED\\xA0\\x80'"},
      {"key \xF4\x90\x80\x80 = left", "line 1: unknown key '\\xF4\\x90\\x80\\x80'"},
      {"key Left = left\n\xEF\xBB\xBFkey Right = right\n", "line 2: a line begins with 'key', 'pad' or 'source'"},
      {"", "binds no key and no button"},
      {"# only words\nsource = touch\n", "binds no key and no button"},
  };
  for (const Case& c : cases) {
    SDesktopBindings bindings = SDesktopBindings::Defaults();
    String error;
    EXPECT_FALSE(bindings.Parse(c.text, error));
    EXPECT_STREQ(error.GetCStr(), c.error);
    // Compared with a fresh set of defaults, because the good lines of a failed text must not be
    // kept either.
    EXPECT_EQ(bindings.m_aKeys.GetCount(), SDesktopBindings::Defaults().m_aKeys.GetCount()) << "nothing changed";
  }
  SDesktopBindings bindings;
  String error;
  // Key names are matched without regard to case, so the two shift lines name the same key and the
  // second replaces the first: two keys are left, not three. A code may be a name or a number. The
  // bytes C3 A9 are U+00E9, and SDL's key code for such a letter is the character itself, 0xE9.
  ASSERT_TRUE(bindings.Parse(
      "source = touch\nkey Left Shift = 1\nkey left shift = 4096\npad a = b\nkey \xC3\xA9 = up\n", error));
  EXPECT_EQ(bindings.m_uiKeySource, 2u);
  EXPECT_EQ(bindings.FindKey(SDLK_LSHIFT), 4096u) << "a later line wins";
  EXPECT_EQ(bindings.FindKey(0xE9), 4u) << "the key of a letter of two bytes";
  EXPECT_EQ(bindings.m_aKeys.GetCount(), 2u);
  EXPECT_EQ(bindings.FindButton(SDL_CONTROLLER_BUTTON_A), 32u);
  EXPECT_FALSE(bindings.Load("/no/such/bindings.txt", error));
  EXPECT_STREQ(error.GetCStr(), "'/no/such/bindings.txt' cannot be opened: No such file or directory");
}

// Opening a FIFO for reading blocks until something opens it for writing, and nothing here does: a
// plain open would hang the test. A folder can be opened for reading on Linux and fails only at
// the read, so it needs an answer of its own as well.
TEST(DesktopBindings, OnlyARegularFileIsReadAndAFIFOIsNotWaitedOn) {
  ScratchDir dir;
  const std::string folder = (dir.GetPath() / "bindings.txt").string();
  const std::string fifo = (dir.GetPath() / "fifo.txt").string();
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SDesktopBindings bindings;
  String error;
  EXPECT_FALSE(bindings.Load(folder.c_str(), error));
  EXPECT_EQ(std::string(error.GetCStr()), "'" + folder + "' is a folder");
  EXPECT_FALSE(bindings.Load(fifo.c_str(), error));
  EXPECT_EQ(std::string(error.GetCStr()), "'" + fifo + "' is not a regular file");
}

namespace {

/// SDL's game-controller part for one test, with virtual controllers.
class InputDeviceSDLTest : public ::testing::Test {
 protected:
  // The device is a member of the fixture, so it is built before SDL_Init and destroyed after
  // SDL_Quit. The first Pump hands it whatever SDL queued while starting.
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    Pump();
  }
  // The open handles are closed first, then the virtual pads are detached, then SDL goes. A test
  // that unplugs a pad takes its index out of m_aVirtual so it is not detached twice, but leaves
  // the handle in m_aJoysticks to be closed here.
  void TearDown() override {
    for (SDL_Joystick* joystick : m_aJoysticks) SDL_JoystickClose(joystick);
    for (int index : m_aVirtual) SDL_JoystickDetachVirtual(index);
    SDL_Quit();
  }

  /// A virtual pad: extended (both sticks and triggers) or basic (buttons
  /// only). Answers its SDL joystick, for setting its state.
  SDL_Joystick* Attach(bool extended) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    // SDL checks this version against the structure it knows. All fields not set here must be
    // zero, which the SDL_zero above sees to.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Six axes are two for each stick and one for each trigger. With none, the pad can report
    // buttons only.
    desc.naxes = extended ? 6 : 0;
    desc.nbuttons = 15;
    // This is a device index, which SDL_JoystickOpen and SDL_JoystickDetachVirtual take. It is not
    // the instance id that events carry.
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    m_aVirtual.push_back(index);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    m_aJoysticks.push_back(joystick);
    // Attaching queues SDL's event for a new device. The input device learns of the pad only when
    // that event is handed to it, so without this pump it would not be in the count yet.
    Pump();
    return joystick;
  }
  void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) device.HandleEvent(event);
  }
  /// The state set on the virtual pads, then one fixed step's update.
  void Step() {
    // The order matters. SDL takes over the state set on a virtual pad only in this update, which
    // then queues the matching events. They have to reach the device before UpdateControllers,
    // which works out what was pressed or released since the last step.
    SDL_GameControllerUpdate();
    Pump();
    device.UpdateControllers();
  }
  // Goes straight to the device, past SDL's queue, so no window or keyboard focus is needed. Only
  // the type and the key are set; everything else, the repeat count included, is zero.
  void Send(u32 type, SDL_Keycode key) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.keysym.sym = key;
    device.HandleEvent(event);
  }

  CInputDeviceSDL device{SDesktopBindings::Defaults()};
  std::vector<int> m_aVirtual;
  std::vector<SDL_Joystick*> m_aJoysticks;
};

}  // namespace

// The button is pressed on the second pad but asked for at index 0, so the answer has to take in
// every pad. Pressed and released are true for the one update in which the state changed, while
// down stays true for as long as the button is held.
TEST_F(InputDeviceSDLTest, AButtonHeldOnOneOfTwoPadsIsDownAndReleasedOnce) {
  Attach(true);
  SDL_Joystick* second = Attach(true);
  ASSERT_EQ(device.GetControllerCount(), 2u);
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
  Step();
  EXPECT_TRUE(device.IsButtonDown(0, kKeyA));
  EXPECT_TRUE(device.WasButtonPressed(0, kKeyA));
  EXPECT_FALSE(device.IsButtonDown(0, kKeyA | kKeyB)) << "all the bits asked for";
  Step();
  EXPECT_TRUE(device.IsButtonDown(0, kKeyA));
  EXPECT_FALSE(device.WasButtonPressed(0, kKeyA));
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 0);
  Step();
  EXPECT_TRUE(device.WasButtonReleased(0, kKeyA));
  Step();
  EXPECT_FALSE(device.WasButtonReleased(0, kKeyA)) << "seen once";
  EXPECT_EQ(device.GetKeySource(), u32{Event_Key::kSourceGameController});

  // Unplugged: gone from the list.
  SDL_JoystickDetachVirtual(m_aVirtual.back());
  // Taken out so that TearDown does not detach the same index again. The pump afterwards delivers
  // the removal to the device.
  m_aVirtual.pop_back();
  Pump();
  EXPECT_EQ(device.GetControllerCount(), 1u);
}

// The events are made by hand and no release is ever sent, so each HandleEvent stands for one
// press. The first counts, the second comes in the very next update and does not show as down, and
// the third, after an update without a press between, counts again.
TEST_F(InputDeviceSDLTest, PauseCountsOncePerPressAndNeverTwoUpdatesInARow) {
  Attach(true);
  CGameControllerSDL* pad = device.GetController(0);
  ASSERT_NE(pad, nullptr);
  SDL_Event press;
  SDL_zero(press);
  press.type = SDL_CONTROLLERBUTTONDOWN;
  // Events name a pad by its instance id, not by its place in the device's list, so the id is
  // asked from the pad.
  press.cbutton.which = pad->GetInstance();
  press.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  device.HandleEvent(press);
  Step();
  EXPECT_TRUE(device.IsButtonDown(0, kKeyPause));
  device.HandleEvent(press);
  Step();
  EXPECT_FALSE(device.IsButtonDown(0, kKeyPause)) << "pressed again at once: not in two updates in a row";
  Step();
  device.HandleEvent(press);
  Step();
  EXPECT_TRUE(device.WasButtonPressed(0, kKeyPause));
}

// Index 0 is the left stick and 1 the right one, and 1 is also the right trigger. SDL's y grows
// downwards and the device's upwards, so 32767 is read as -32767. The axis reaches one further
// below zero than above: -32768 / 32767 is slightly less than -1 and has to be held there.
TEST_F(InputDeviceSDLTest, SticksAreScaledAndFlippedAndABasicPadHasNone) {
  SDL_Joystick* pad = Attach(true);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // down in SDL
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Step();
  i32 rx = 0, ry = 0, rz = 0;
  ASSERT_TRUE(device.ReadStickRaw(0, rx, ry, rz, 0));
  EXPECT_EQ(rx, 32767);
  EXPECT_EQ(ry, -32767) << "y grows upwards";
  // z starts at 1 to show that ReadStick writes it, although a stick has no third axis.
  float x = 0, y = 0, z = 1;
  ASSERT_TRUE(device.ReadStick(0, x, y, z, 1));
  EXPECT_EQ(x, -1.0f) << "-32768 is held at -1";
  EXPECT_EQ(z, 0.0f);
  ASSERT_TRUE(device.ReadStick(0, x, y, z, 0));
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, -1.0f);
  float trigger = 0.0f;
  EXPECT_TRUE(device.ReadTrigger(0, trigger, 1));
  EXPECT_EQ(trigger, 1.0f);
  EXPECT_TRUE(device.IsButtonDown(0, kKeyRightTrigger));

  SDL_JoystickDetachVirtual(m_aVirtual.back());
  m_aVirtual.pop_back();
  Pump();
  SDL_Joystick* basic = Attach(false);
  ASSERT_EQ(device.GetControllerCount(), 1u);
  EXPECT_FALSE(device.GetController(0)->IsExtended());
  SDL_JoystickSetVirtualButton(basic, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  Step();
  EXPECT_TRUE(device.IsButtonDown(0, kKeyLeft));
  // The variables still hold 1.0 from the extended pad, so the zeros checked below show that a
  // failed read clears its outputs and does not leave old values in them.
  EXPECT_FALSE(device.ReadTrigger(0, trigger, 1));
  EXPECT_EQ(trigger, 0.0f);
  EXPECT_FALSE(device.IsButtonDown(0, kKeyRightTrigger));
  EXPECT_FALSE(device.ReadStick(0, x, y, z, 0)) << "no sticks on a basic pad";
  EXPECT_EQ(x, 0.0f);
}

// By default both the left arrow and A give the left code. Releasing one must not release the code
// while the other is held, so the device has to look at all keys that are down and not clear the
// code at any key-up.
TEST_F(InputDeviceSDLTest, TheKeyboardIsOneMoreControllerWithTheBindingsSource) {
  Send(SDL_KEYDOWN, SDLK_ESCAPE);
  Send(SDL_KEYDOWN, SDLK_LEFT);
  Send(SDL_KEYDOWN, SDLK_a);
  Step();
  EXPECT_TRUE(device.WasButtonPressed(0, SDesktopBindings::kKeyBack2));
  EXPECT_TRUE(device.IsButtonDown(0, kKeyLeft));
  Send(SDL_KEYUP, SDLK_LEFT);
  Step();
  EXPECT_TRUE(device.IsButtonDown(0, kKeyLeft)) << "A still holds left";
  Send(SDL_KEYUP, SDLK_a);
  Step();
  EXPECT_TRUE(device.WasButtonReleased(0, kKeyLeft));
  Send(SDL_KEYDOWN, SDLK_F12);  // bound to nothing
  Step();
  EXPECT_FALSE(device.WasButtonPressed(0, 0xFFFF));

  SDesktopBindings touch = SDesktopBindings::Defaults();
  touch.m_uiKeySource = 2;
  // A second device with bindings of its own. It gets its event directly, and no key-up follows:
  // the key is still held at the second update, yet pause is down only in the first.
  CInputDeviceSDL keyboard(touch);
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_p;
  keyboard.HandleEvent(event);
  keyboard.UpdateControllers();
  EXPECT_EQ(keyboard.GetKeySource(), 2u) << "touch prompts";
  EXPECT_TRUE(keyboard.IsButtonDown(0, kKeyPause));
  keyboard.UpdateControllers();
  EXPECT_FALSE(keyboard.IsButtonDown(0, kKeyPause)) << "held, pause still counts once";
}

// What changes the source is new input, not input that is merely held. The pad's A is never
// released here, and still the key takes the source over. Later the key is still held when the
// stick takes it back.
TEST_F(InputDeviceSDLTest, TheDeviceUsedLastNamesTheKeySource) {
  SDL_Joystick* pad = Attach(true);
  EXPECT_EQ(device.GetKeySource(), 2u) << "the keyboard plays with touches by default";
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  Step();
  EXPECT_EQ(device.GetKeySource(), u32{Event_Key::kSourceGameController}) << "a button";
  Send(SDL_KEYDOWN, SDLK_d);
  Step();
  EXPECT_EQ(device.GetKeySource(), 2u) << "a key";
  // 8000 is about a quarter of the axis' range and leaves the source alone, while -20000 below is
  // about 61 percent and changes it. The limit lies somewhere between; the test does not fix its
  // exact place.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 8000);
  Step();
  EXPECT_EQ(device.GetKeySource(), 2u) << "a stick drifting near its centre";
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -20000);
  Step();
  EXPECT_EQ(device.GetKeySource(), u32{Event_Key::kSourceGameController}) << "a stick pushed";
}

TEST(Shell, KeyboardKeysBecomeKeyEventsWithTheBindingsSource) {
  SStarted game(Config(1024, 768));
  ASSERT_NE(game.platform, nullptr);
  SDesktopBindings bindings = SDesktopBindings::Defaults();
  bindings.m_uiKeySource = 2;
  CInputDeviceSDL input(bindings);
  // The context is given a pointer to a local object, so it has to be taken away again before this
  // function ends.
  game.platform->GetContext().SetInputDevice(&input);
  std::vector<Event_Key> keys;
  // A listener binds to an object and one of its methods, so the vector is wrapped in a small type
  // with a method of the right form.
  struct SRecord {
    std::vector<Event_Key>* keys;
    void On(const Event_Key& event, CContext*) { keys->push_back(event); }
  } recorder{&keys};
  TEventListener<Event_Key> listener;
  listener.Bind(&recorder, &SRecord::On);
  game.platform->GetKeyEvent().Connect(listener);

  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_ESCAPE;
  input.HandleEvent(event);
  // Only the key changes; the type is still SDL_KEYDOWN. Both keys go down before the one frame,
  // and their events are expected in this order.
  event.key.keysym.sym = SDLK_UP;
  input.HandleEvent(event);
  game.Frame();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].m_uiCode, SDesktopBindings::kKeyBack2);
  EXPECT_EQ(keys[0].m_uiFlags, Event_Key::kFlagDown);
  EXPECT_EQ(keys[0].m_uiSource, 2u) << "touch prompts";
  EXPECT_EQ(keys[1].m_uiCode, kKeyUp) << "a direction, through its key-repeat record";
  EXPECT_EQ(keys[1].m_uiSource, 2u);
  // The event still names the Up key, so this releases Up alone. Escape stays held, and the count
  // of three below shows that a key merely held gives no second event here.
  event.type = SDL_KEYUP;
  input.HandleEvent(event);
  game.Frame();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[2].m_uiCode, kKeyUp);
  EXPECT_EQ(keys[2].m_uiFlags, 0) << "released";
  // The input device was declared after the game and is therefore destroyed before it. Without
  // this line the context would keep a pointer to a dead object while the game shuts down.
  game.platform->GetContext().SetInputDevice(nullptr);
}

// The hook runs after each frame, counted from 1. An exit requested in frame 3 ends the loop
// without a fourth frame, and the value given with the request is what RunShell returns.
TEST(Shell, TheHeadlessLoopEndsAfterTheFrameThatAskedToExit) {
  ScratchDir dir;
  int shutdowns = 0;
  std::vector<u32> frames;
  Platform::SShellOptions options;
  options.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    frames.push_back(frame);
    platform.EnablePresent();
    if (frame == 3) platform.RequestExit(5);
  };
  Platform::AppSetActive(false);  // before a start: nothing to tell
  // Like the call above, this happens with no game started and has to return without doing
  // anything.
  Platform::AppRunFrame();
  const i32 result = Platform::RunShell(
      Settings(dir),
      [&](CPlatform* p) {
        CShellApp* app = new CShellApp(p, Config(1024, 768));
        app->m_pShutdowns = &shutdowns;
        return app;
      },
      options);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(frames, (std::vector<u32>{1, 2, 3}));
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(Platform::GetShellPlatform(), nullptr) << "deleted, with its application";

  // The console's "exit" ends the loop after its frame, with code 0.
  frames.clear();
  // The hook is replaced for the second run, and the factory below sets no shutdown counter, so
  // only the frames and the result are checked.
  options.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    frames.push_back(frame);
    if (frame == 2) {
      CDBCommandCall call;
      call.Init(kEngineCommandExit, CDBNodePtr(), nullptr);
      platform.GetApp()->OnConsoleCommand(call, nullptr);
    }
  };
  EXPECT_EQ(Platform::RunShell(
                Settings(dir), [](CPlatform* p) { return new CShellApp(p, Config(1024, 768)); }, options),
            0);
  EXPECT_EQ(frames, (std::vector<u32>{1, 2}));

  options.m_AfterFrame = nullptr;
  // A factory that returns null must end the run with the start's own failure code. The limit
  // stops the loop after two frames if it were entered all the same.
  options.m_uiFrameLimit = 2;
  EXPECT_EQ(Platform::RunShell(
                Settings(dir), [](CPlatform*) { return nullptr; }, options),
            i32{Platform::kShellStartFailed});
}

TEST(Shell, TheWindowedLoopDrawsTakesAClickAndTheWheelAndEndsOnAClose) {
  // Declared first and therefore destroyed last, after everything else in the test. The other
  // tests that open a window start the same way.
  CDisplayLock display;
  ScratchDir dir;
  SLinuxSettings settings = Settings(dir);
  settings.m_uiWindowWidth = 1280;
  settings.m_uiWindowHeight = 960;
  // Everything checked after the run is copied out to these locals inside the hook, because the
  // application they come from no longer exists once RunShell has returned.
  int shutdowns = 0;
  CShellApp* app = nullptr;
  std::vector<STouchEvent> touches;
  std::vector<i32> wheel;
  std::vector<int> inactive;
  int draws = 0;
  int drawsBeforeFocus = 0;
  u32 presented = 0;
  u32 windowId = 0;
  // One fixed step per frame, however long the machine takes.
  CStepClock clock;
  Platform::SShellOptions options;
  options.m_bWindowed = true;
  options.m_pClock = &clock;
  options.m_uiFrameLimit = 600;  // a close that never comes fails, not hangs
  // Every GL call the run makes, the window's presents included.
  test::CGLCallCounter calls;
  size_t readBacks = 0;
  options.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    // The clock moves after each frame, so frame 1 runs at time 0, has no whole step and draws
    // nothing. Events pushed in the hook are handled by the next frame: the press pushed after
    // frame 2 is seen in frame 3.
    clock.m_dSeconds += 1.01 / 60.0;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (frame == 1) {
      platform.EnablePresent();
      // Spinning over every frame: the shell's views are painted too.
      Platform::ShowBusyIndicator();
      // The window belongs to the shell, and its id is not known before this. It is found as the
      // window whose GL context is current on this thread, and the id is kept for all the events
      // pushed later.
      window = SDL_GL_GetCurrentWindow();
      // A failed ASSERT in a lambda leaves only the lambda. The loop goes on, and the frame limit
      // ends it.
      ASSERT_NE(window, nullptr);
      windowId = SDL_GetWindowID(window);
    }
    SDL_Event event;
    SDL_zero(event);
    // The window of 1280 x 960 is 1.25 times the display, so the click at (640, 480) arrives as
    // (512, 384).
    if (frame == 2 || frame == 3) {
      // A click at the window's (640, 480).
      event.type = frame == 2 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      event.button.windowID = windowId;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = 640;
      event.button.y = 480;
      SDL_PushEvent(&event);
      // The wheel: two steps away, then one towards the user on a flipped
      // (natural scrolling) wheel, then a finger's scroll, which is no wheel.
      SDL_Event wheel;
      // This event hides the vector of the same name outside the block; the vector is filled in
      // frame 6.
      SDL_zero(wheel);
      wheel.type = SDL_MOUSEWHEEL;
      wheel.wheel.windowID = windowId;
      wheel.wheel.y = frame == 2 ? 2 : 1;
      wheel.wheel.direction = frame == 2 ? SDL_MOUSEWHEEL_NORMAL : SDL_MOUSEWHEEL_FLIPPED;
      SDL_PushEvent(&wheel);
      // The same event is sent once more with only its source changed to SDL's touch mouse. If it
      // counted, a second -1 would follow in the recorded steps.
      if (frame == 3) {
        wheel.wheel.which = SDL_TOUCH_MOUSEID;
        SDL_PushEvent(&wheel);
      }
    }
    // Focus is lost after frame 4 and comes back after frame 5, so frame 5 is the only one run
    // without it.
    if (frame == 4 || frame == 5) {
      event.type = SDL_WINDOWEVENT;
      event.window.event = frame == 4 ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
      event.window.windowID = windowId;
      SDL_PushEvent(&event);
    }
    // By now frames 2, 3 and 4 have drawn, so this is 3. The fourth draw, in frame 6, shows that
    // drawing resumed.
    if (frame == 5) drawsBeforeFocus = app->m_iDraws;
    if (frame == 6) {
      touches = app->m_aTouches;
      wheel = app->m_aWheel;
      draws = app->m_iDraws;
      presented = Platform::GetPresentedFrameCount();
      // Taken while the loop still runs, so that nothing done at shutdown is counted in.
      readBacks = calls[test::kGL_glReadPixels];
      inactive = app->m_aInactive;
      event.type = SDL_WINDOWEVENT;
      event.window.event = SDL_WINDOWEVENT_CLOSE;
      event.window.windowID = windowId;
      SDL_PushEvent(&event);
    }
  };
  const i32 result = Platform::RunShell(
      settings,
      [&](CPlatform* p) {
        app = new CShellApp(p, Config(1024, 768));
        app->m_pShutdowns = &shutdowns;
        return app;
      },
      options);
  // Without a window the hook never filled the locals, so the test has to stop here, before they
  // are checked.
  if (result == Platform::kShellNoWindow) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(draws, 4) << "frames 2, 3, 4 and 6: the first had no whole step, the fifth no focus";
  EXPECT_EQ(draws, drawsBeforeFocus + 1) << "frame 5 ran without focus and did not draw";
  // Opening the window may bring focus changes of its own, so only the last two entries are
  // compared and not the whole list.
  ASSERT_GE(inactive.size(), 2u);
  EXPECT_EQ(inactive[inactive.size() - 2], 1) << "focus lost";
  EXPECT_EQ(inactive.back(), 0) << "focus back";
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].m_iX, 512);
  EXPECT_EQ(touches[0].m_iY, 384);
  EXPECT_EQ(touches[1].m_uiState, u32{kTouchEnded});
  EXPECT_EQ(wheel, (std::vector<i32>{2, -1}));
  EXPECT_EQ(presented, 4u) << "every frame drawn (after EnablePresent) reached the window";
  EXPECT_EQ(readBacks, 0u) << "the game draws in the window's context: no frame is read back";
  EXPECT_GT(calls[test::kGL_glBlitFramebuffer], 0u);
}

TEST(Shell, AWindowedRunThatDoesNotFollowTheFocusDrawsEveryFrameWithoutIt) {
  CDisplayLock display;
  ScratchDir dir;
  CStepClock clock;
  Platform::SShellOptions options;
  options.m_bWindowed = true;
  options.m_pClock = &clock;
  // With this off, the focus event pushed after frame 2 must neither reach the game nor stop its
  // drawing.
  options.m_bFollowFocus = false;
  options.m_uiFrameLimit = 8;
  CShellApp* app = nullptr;
  int draws = 0;
  size_t activity = 0;
  options.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    clock.m_dSeconds += 1.01 / 60.0;
    if (frame == 1) platform.EnablePresent();
    if (frame == 2) {
      SDL_Event event;
      SDL_zero(event);
      event.type = SDL_WINDOWEVENT;
      event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
      SDL_PushEvent(&event);
    }
    // Copied in every frame, so that the values of the last one, frame 8, remain when the
    // application is gone.
    draws = app->m_iDraws;
    activity = app->m_aInactive.size();
  };
  const i32 result = Platform::RunShell(
      Settings(dir), [&](CPlatform* p) { return app = new CShellApp(p, Config(1024, 768)); }, options);
  if (result == Platform::kShellNoWindow) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(activity, 0u) << "the platform never heard of the focus";
  EXPECT_EQ(draws, 7) << "frames 2 to 8: the first had no whole step, and none went without focus";
}

// The windowed run comes first on purpose: a context left over from the window would then be the
// one the headless run draws in, and the comparisons at the end would show it.
TEST(Shell, AfterAWindowedRunAHeadlessRunDrawsInTheProcesssOwnContext) {
  CDisplayLock display;
  ScratchDir dir;
  CStepClock clock;
  Platform::SShellOptions options;
  options.m_pClock = &clock;
  options.m_uiFrameLimit = 3;
  GLContextHandle windowContext = EGL_NO_CONTEXT;
  std::vector<u8> pixel;
  options.m_AfterFrame = [&](CGamePlatform& platform, u32) {
    clock.m_dSeconds += 1.01 / 60.0;
    platform.EnablePresent();
    // One hook serves both runs. It refers to the options outside it, so the change of this flag
    // between the runs selects the branch.
    if (options.m_bWindowed) {
      // Kept only to be compared as a value later; the context itself ends with the windowed run.
      windowContext = CLinuxGLContext::GetCurrent();
      return;
    }
    // Headless: a clear of the display reads back as its colour.
    CLinuxGLSurface* surface = Platform::GetDisplaySurface();
    ASSERT_NE(surface, nullptr);
    surface->Bind();
    GLES::ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    GLState::Clear(GL_COLOR_BUFFER_BIT);
    // Filled with zeros before the read, so an old pixel cannot pass for the new one.
    pixel.assign(4, 0);
    ASSERT_TRUE(surface->ReadPixels(1, 1, 1, 1, pixel.data()));
  };
  const auto factory = [](CPlatform* p) { return new CShellApp(p, Config(1024, 768)); };
  options.m_bWindowed = true;
  const i32 windowed = Platform::RunShell(Settings(dir), factory, options);
  if (windowed == Platform::kShellNoWindow) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  ASSERT_EQ(windowed, 0);
  ASSERT_NE(windowContext, EGL_NO_CONTEXT);
  EXPECT_FALSE(CLinuxGLContext::GetShared().HasWindow());

  options.m_bWindowed = false;
  ASSERT_EQ(Platform::RunShell(Settings(dir), factory, options), 0);
  EXPECT_EQ(CLinuxGLContext::GetCurrent(), CLinuxGLContext::GetShared().GetMainContext());
  EXPECT_EQ(eglGetCurrentContext(), CLinuxGLContext::GetShared().GetMainContext()) << "the surfaceless EGL context";
  EXPECT_NE(CLinuxGLContext::GetCurrent(), windowContext);
  EXPECT_EQ(pixel, (std::vector<u8>{0, 0, 255, 255}));
}

// The clock gives the fade its exact course. The game asks in frame 3, when two steps of 16.83 ms
// read as 33 ms. Frame 4 reads 50 ms, so 17 ms have passed and the alpha should be 1 - 17 / 1500 =
// 0.989. Frame 120 is at 2003 ms, 1970 ms after the request, long past the fade's 1500 ms.
TEST(Shell, TheLaunchPictureShowsInAWindowFromTheStartAndFadesOutWhenTheGameSays) {
  CDisplayLock display;
  ScratchDir dir;
  // The launch picture of a 480 x 320 display.
  std::filesystem::create_directories(dir.GetPath() / "data");
  test::RunTool("/usr/bin/python3 -c 'from PIL import Image; Image.new(\"RGBA\", (48, 32), (90, 90, 90, 255)).save(\"" +
                (dir.GetPath() / "data" / "Default.png").string() + "\")'");
  CProjectInfo config = Config(480, 320);
  config.m_iScreenWidth = 480;
  config.m_iScreenHeight = 320;
  CStepClock clock;
  Platform::SShellOptions options;
  options.m_pClock = &clock;
  options.m_uiFrameLimit = 120;
  // Each frame's alpha of the picture, and the clock's milliseconds since
  // the game asked for the fade (negative before).
  std::vector<std::pair<i64, float>> seen;
  i64 asked = -1;
  options.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    const i64 now = clock.GetElapsedMs();
    // Recorded before anything else in the hook, so frame 3 still counts as before the request. A
    // view that does not exist is answered with a negative alpha, which tells it apart from one
    // faded to 0.
    seen.emplace_back(asked < 0 ? -1 : now - asked, Platform::GetViewAlpha(CPlatform::kSplashViewTag));
    // Frames are shown from the first on, the picture over them.
    if (frame == 1) platform.EnablePresent();
    if (frame == 3) {
      asked = now;
      platform.RemoveViewWithTag(CPlatform::kSplashViewTag, 1.5f);
    }
    clock.m_dSeconds += 1.01 / 60.0;
  };
  const auto factory = [&](CPlatform* p) { return new CShellApp(p, config); };

  options.m_bWindowed = true;
  const i32 windowed = Platform::RunShell(Settings(dir), factory, options);
  if (windowed == Platform::kShellNoWindow) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  ASSERT_EQ(windowed, 0);
  ASSERT_EQ(seen.size(), 120u);
  for (const auto& [since, alpha] : seen) {
    if (since <= 0) {
      EXPECT_FLOAT_EQ(alpha, 1.0f) << "until the game's first frames are done";
    } else if (since <= 1490) {
      EXPECT_NEAR(alpha, 1.0f - static_cast<float>(since) / 1500.0f, 1e-3f) << since << " ms into the fade";
    } else if (since >= 1510) {
      EXPECT_LT(alpha, 0.0f) << "gone " << since << " ms after the game asked";
    }
  }
  EXPECT_GE(seen.back().first, 1510) << "the run outlasts the fade";

  // Headless the same data folder shows nothing.
  seen.clear();
  // The hook is used again and refers to this variable, so it has to be put back. The headless run
  // asks for the fade as well, with no picture there to remove.
  asked = -1;
  options.m_bWindowed = false;
  ASSERT_EQ(Platform::RunShell(Settings(dir), factory, options), 0);
  ASSERT_EQ(seen.size(), 120u);
  for (const auto& entry : seen) EXPECT_LT(entry.second, 0.0f);
}

// The window's contexts as SDL makes them on X11: through GLX (the shell's
// choice, SDL_VIDEO_X11_FORCE_EGL "0") or through EGL ("1").
class WindowPresenterThrough : public ::testing::TestWithParam<const char*> {
 protected:
  bool ExpectsGLX() const { return std::string(GetParam()) == "0"; }
};

// The names replace gtest's plain indices, so a failure says which way of making the context it
// came from.
INSTANTIATE_TEST_SUITE_P(GLXAndEGL, WindowPresenterThrough, ::testing::Values("0", "1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "0" ? "GLX" : "EGL";
                         });

TEST_P(WindowPresenterThrough, TheFrameIsStretchedOverTheWindowTheRightWayUp) {
  CDisplayLock display;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // Hints are read by SDL when it starts and makes the window, so they are set before both.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, GetParam());
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  // A display that refuses SDL is a fault, not a reason to skip.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // SDL applies GL attributes to windows created afterwards, so this has to come before
  // SDL_CreateWindow.
  CWindowPresenter::SetWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, 256, 128, SDL_WINDOW_OPENGL);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  CLinuxGLContext& holder = CLinuxGLContext::GetShared();
  {
    // The inner scope ends the presenter while the window still exists. What follows it checks
    // that the holder has gone back to its own contexts.
    CWindowPresenter presenter;
    const char* error = "";
    ASSERT_TRUE(presenter.Create(window, error)) << error;
    EXPECT_EQ(presenter.IsGLX(), ExpectsGLX());
    EXPECT_TRUE(holder.HasWindow());
    EXPECT_EQ(CLinuxGLContext::GetCurrent(), holder.GetMainContext()) << "the window's context is the game's";
    ASSERT_EQ(holder.SetCurrentContext(), holder.GetMainContext());

    // A 64 x 32 frame in the window's context: green below, red above, and
    // a blue right half on top.
    CLinuxGLSurface surface;
    ASSERT_TRUE(surface.Create(64, 32));
    surface.Bind();
    // Through the state layer, as the engine's draws go.
    GLState::Enable(GL_SCISSOR_TEST);
    // The state layer may hold a change back until Commit. The raw GL calls below go past it, so
    // the scissor test has to be really on first.
    GLState::Commit();
    struct Box {
      GLint x, y;
      GLsizei w, h;
      GLfloat r, g, b;
    } boxes[] = {{0, 0, 64, 16, 0, 1, 0}, {0, 16, 32, 16, 1, 0, 0}, {32, 16, 32, 16, 0, 0, 1}};
    for (const Box& box : boxes) {
      // A clear obeys the scissor box, so three clears paint three rectangles without a shader.
      // The origin is the bottom left.
      glScissor(box.x, box.y, box.w, box.h);
      glClearColor(box.r, box.g, box.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // Left on, as a frame's last draw may leave it: the copy is not clipped.
    glScissor(0, 0, 1, 1);

    ASSERT_TRUE(presenter.Draw(surface));
    struct Probe {
      i32 x, y;
      u8 r, g, b;
    } probes[] = {{10, 10, 0, 255, 0}, {250, 60, 0, 255, 0}, {10, 120, 255, 0, 0}, {250, 120, 0, 0, 255}};
    for (const Probe& probe : probes) {
      u8 pixel[4] = {};
      // Read between Draw and Finish, because the content of the back buffer is undefined after a
      // swap.
      ASSERT_TRUE(presenter.ReadDrawn(probe.x, probe.y, pixel));
      EXPECT_EQ(pixel[0], probe.r) << probe.x << "," << probe.y;
      EXPECT_EQ(pixel[1], probe.g) << probe.x << "," << probe.y;
      EXPECT_EQ(pixel[2], probe.b) << probe.x << "," << probe.y;
    }
    presenter.Finish();
    EXPECT_EQ(presenter.GetPresentCount(), 1u);
    EXPECT_EQ(CLinuxGLContext::GetCurrent(), holder.GetMainContext()) << "the game's context is current";

    // The frame is still the surface's to read, after the swap.
    std::vector<u8> pixels(64 * 32 * 4);
    ASSERT_TRUE(surface.ReadPixels(0, 0, 64, 32, pixels.data()));
    // Row 20, column 40, third byte: (20 * 64 + 40) * 4 + 2. Row 0 is the bottom one, so this lies
    // in the blue box, which begins at row 16 and column 32.
    EXPECT_EQ(pixels[(20 * 64 + 40) * 4 + 2], 255) << "blue at the top right";
    GLState::Disable(GL_SCISSOR_TEST);
    GLState::Commit();
    surface.Destroy();

    // Another thread's context shares the window's objects.
    u32 texture = 0;
    GLES::GenTextures(1, &texture);
    // A name from glGenTextures becomes a texture only when it is first bound; before that
    // glIsTexture answers false in any context. The flush then sends the commands on before
    // another context looks.
    GLState::BindTexture(GL_TEXTURE_2D, texture);
    GLES::Flush();
    bool shared = false;
    GLContextHandle other = EGL_NO_CONTEXT;
    // Joined at once, so the locals it refers to outlive it and are not used by two threads
    // together. A thread other than the main context's is given the secondary context, which is
    // what the check afterwards expects.
    std::thread([&] {
      other = holder.SetCurrentContext();
      shared = other != EGL_NO_CONTEXT && glIsTexture(texture) == GL_TRUE;
      // Let go, so that the window's release may destroy it.
      if (presenter.IsGLX()) {
        LinuxGLX::MakeCurrent(LinuxGLX::GetCurrentDisplay(), 0, nullptr);
      } else {
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
    }).join();
    EXPECT_EQ(other, holder.GetSecondaryContext()) << holder.GetFailure();
    EXPECT_NE(other, holder.GetMainContext());
    EXPECT_TRUE(shared);
    // Deleted here, while the window's context that made it is still current on this thread.
    GLState::DeleteTextures(1, &texture);
  }
  EXPECT_FALSE(holder.HasWindow()) << "the holder's own contexts serve again";
  // The presenter leaves no context current. The next SetCurrentContext makes the holder's own
  // main one current again.
  EXPECT_EQ(CLinuxGLContext::GetCurrent(), EGL_NO_CONTEXT);
  EXPECT_EQ(holder.SetCurrentContext(), holder.GetMainContext());
  EXPECT_EQ(eglGetCurrentContext(), holder.GetMainContext()) << "the surfaceless EGL context";
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// Green below, red above, a blue right half on top, into whatever the
// surface draws into now.
void DrawQuarters(CLinuxGLSurface& surface) {
  // Bind chooses where the clears land: the surface's own framebuffer, or the window when the
  // surface is drawn into it. The same picture can therefore be checked on both ways. Unlike the
  // test above, this leaves the scissor test off.
  surface.Bind();
  GLState::Enable(GL_SCISSOR_TEST);
  GLState::Commit();
  const i32 w = i32(surface.GetWidth()), h = i32(surface.GetHeight());
  struct Box {
    GLint x, y;
    GLsizei w, h;
    GLfloat r, g, b;
  } boxes[] = {{0, 0, w, h / 2, 0, 1, 0}, {0, h / 2, w / 2, h / 2, 1, 0, 0}, {w / 2, h / 2, w / 2, h / 2, 0, 0, 1}};
  for (const Box& box : boxes) {
    glScissor(box.x, box.y, box.w, box.h);
    glClearColor(box.r, box.g, box.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  GLState::Disable(GL_SCISSOR_TEST);
  GLState::Commit();
}

/// The window's picture at the corners of a `w` x `h` window, as
/// DrawQuarters leaves it stretched over it: "" when right.
std::string CheckQuarters(CWindowPresenter& presenter, i32 w, i32 h) {
  // The probes lie two pixels inside the corners, clear of any blending at an edge. For 64 x 32
  // they are (2, 2), (61, 13), (2, 29) and (61, 29), the second just below the border at row 16.
  // Call this after Draw and before Finish. Wrong places are returned by position, so a failure
  // shows which quarter is off.
  struct Probe {
    i32 x, y;
    u8 r, g, b;
  } probes[] = {{2, 2, 0, 255, 0}, {w - 3, h / 2 - 3, 0, 255, 0}, {2, h - 3, 255, 0, 0}, {w - 3, h - 3, 0, 0, 255}};
  std::string wrong;
  for (const Probe& probe : probes) {
    u8 pixel[4] = {};
    if (!presenter.ReadDrawn(probe.x, probe.y, pixel)) return "unreadable";
    if (pixel[0] != probe.r || pixel[1] != probe.g || pixel[2] != probe.b) {
      wrong += std::to_string(probe.x) + "," + std::to_string(probe.y) + " ";
    }
  }
  return wrong;
}

TEST_P(WindowPresenterThrough, AtTheDisplaysSizeTheFrameIsDrawnIntoTheWindowAndAResizedOneIsCopied) {
  CDisplayLock display;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, GetParam());
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  // A display that refuses SDL is a fault, not a reason to skip.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  CWindowPresenter::SetWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, 64, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    CWindowPresenter presenter;
    const char* error = "";
    ASSERT_TRUE(presenter.Create(window, error)) << error;
    CLinuxGLSurface surface;
    ASSERT_TRUE(surface.Create(64, 32));
    test::CGLCallCounter calls;
    // The first frame is the surface's own, copied; the window has its
    // size, so the frames after it are drawn straight into the window.
    DrawQuarters(surface);
    ASSERT_TRUE(presenter.Present(surface));
    // The surface is first bound before it knows of the window, so the first frame has to be
    // copied. This count must then stay at 1 through the frames below.
    EXPECT_EQ(presenter.GetCopyCount(), 1u);
    ASSERT_TRUE(surface.IsDrawnIntoWindow());
    for (int frame = 0; frame < 3; ++frame) {
      DrawQuarters(surface);
      ASSERT_TRUE(presenter.Draw(surface));
      EXPECT_EQ(CheckQuarters(presenter, 64, 32), "") << "frame " << frame << ": the right way up";
      presenter.Finish();
    }
    EXPECT_EQ(presenter.GetCopyCount(), 1u) << "no copy at the display's size";
    EXPECT_EQ(calls[test::kGL_glReadPixels], 3u * 4u) << "only the probes read back";
    // Read from where it was drawn, before the swap (a capture's way), and
    // copied into the view's RGBA texture (a screen blur's way).
    DrawQuarters(surface);
    // GL keeps errors until they are asked for. Old ones are drained here, so that the check below
    // speaks of Finish alone. Copying into an RGBA texture from a framebuffer without alpha is an
    // invalid operation in GLES.
    while (GLES::GetError() != GL_NO_ERROR) {
    }
    surface.GetRenderTarget()->Finish();
    EXPECT_EQ(GLES::GetError(), u32{GL_NO_ERROR}) << "the window has alpha to copy";
    std::vector<u8> pixels(64 * 32 * 4);
    ASSERT_TRUE(surface.ReadPixels(0, 0, 64, 32, pixels.data()));
    EXPECT_EQ((std::array<u8, 4>{pixels[(20 * 64 + 40) * 4], pixels[(20 * 64 + 40) * 4 + 1],
                                 pixels[(20 * 64 + 40) * 4 + 2], pixels[(20 * 64 + 40) * 4 + 3]}),
              (std::array<u8, 4>{0, 0, 255, 255}))
        << "blue at the top right";
    ASSERT_TRUE(presenter.Present(surface));

    // Resized: the frame drawn meanwhile goes as it is, the next ones into
    // the surface's own framebuffer, stretched over the window.
    SDL_SetWindowSize(window, 128, 64);
    int w = 0, h = 0;
    // A resize on X11 takes effect some time after the call, and SDL learns of it through its
    // events, so they are polled and dropped until the new width shows. The wait ends after 200
    // rounds of 10 ms, about two seconds.
    for (int i = 0; i < 200 && w != 128; ++i) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
      SDL_GL_GetDrawableSize(window, &w, &h);
      if (w != 128) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(w, 128);
    DrawQuarters(surface);
    ASSERT_TRUE(presenter.Present(surface));
    EXPECT_FALSE(surface.IsDrawnIntoWindow());
    // Taken after the frame that was drawn during the change, so the check below does not depend
    // on how that one reached the window.
    const u32 copies = presenter.GetCopyCount();
    DrawQuarters(surface);
    ASSERT_TRUE(presenter.Draw(surface));
    EXPECT_EQ(CheckQuarters(presenter, 128, 64), "") << "stretched the right way up";
    presenter.Finish();
    EXPECT_EQ(presenter.GetCopyCount(), copies + 1);
    // Destroyed while the presenter, and with it the context the surface was made in, still
    // exists.
    surface.Destroy();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

TEST_P(WindowPresenterThrough, InAWindowOfAnotherShapeThePictureKeepsItsShapeBetweenBlackBars) {
  CDisplayLock display;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, GetParam());
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  CWindowPresenter::SetWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    CWindowPresenter presenter;
    const char* error = "";
    ASSERT_TRUE(presenter.Create(window, error)) << error;
    CLinuxGLSurface surface;
    ASSERT_TRUE(surface.Create(64, 32));
    struct Probe {
      i32 x, y;  // from the bottom left
      u8 r, g, b;
    };
    // Also compares alpha, unlike CheckQuarters, so the black bars have to be opaque. The early
    // return names std::string because all returns of a lambda must have the same type.
    const auto check = [&](std::initializer_list<Probe> probes) {
      std::string wrong;
      for (const Probe& probe : probes) {
        u8 pixel[4] = {};
        if (!presenter.ReadDrawn(probe.x, probe.y, pixel)) return std::string("unreadable");
        if (pixel[0] != probe.r || pixel[1] != probe.g || pixel[2] != probe.b || pixel[3] != 255) {
          wrong += std::to_string(probe.x) + "," + std::to_string(probe.y) + " ";
        }
      }
      return wrong;
    };
    // Twice as wide as high in a square window: 64 x 32 in its middle,
    // black above and below, every frame (the buffers keep nothing).
    for (int frame = 0; frame < 2; ++frame) {
      DrawQuarters(surface);
      ASSERT_TRUE(presenter.Draw(surface));
      EXPECT_EQ(check({{2, 2, 0, 0, 0},
                       {61, 14, 0, 0, 0},
                       {2, 17, 0, 255, 0},
                       {61, 30, 0, 255, 0},
                       {2, 46, 255, 0, 0},
                       {61, 46, 0, 0, 255},
                       {2, 49, 0, 0, 0},
                       {61, 61, 0, 0, 0}}),
                "")
          << "frame " << frame;
      presenter.Finish();
    }
    // Resized wider: bars left and right.
    SDL_SetWindowSize(window, 128, 32);
    int w = 0, h = 0;
    for (int i = 0; i < 200 && w != 128; ++i) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
      SDL_GL_GetDrawableSize(window, &w, &h);
      if (w != 128) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(w, 128);
    // In 128 x 32 the picture takes columns 32 to 95. Columns 30 and 97 are in the bars, 33 and 94
    // in the picture.
    DrawQuarters(surface);
    ASSERT_TRUE(presenter.Draw(surface));
    EXPECT_EQ(check({{2, 16, 0, 0, 0},
                     {30, 16, 0, 0, 0},
                     {33, 2, 0, 255, 0},
                     {34, 29, 255, 0, 0},
                     {94, 29, 0, 0, 255},
                     {97, 16, 0, 0, 0},
                     {125, 16, 0, 0, 0}}),
              "");
    presenter.Finish();
    surface.Destroy();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// Framebuffer objects are not shared between contexts, so a surface made before the window's
// context took over cannot be read from it. Present has to say so by returning false, without
// counting a frame.
TEST_P(WindowPresenterThrough, ASurfaceOfAnotherContextIsRefused) {
  CDisplayLock display;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, GetParam());
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
  // A display that refuses SDL is a fault, not a reason to skip.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Made in the surfaceless context before the window's took over.
  ASSERT_NE(CLinuxGLContext::GetShared().SetCurrentContext(), EGL_NO_CONTEXT);
  CLinuxGLSurface surface;
  ASSERT_TRUE(surface.Create(16, 16));
  CWindowPresenter::SetWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("presenter", 0, 0, 32, 32, SDL_WINDOW_OPENGL);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    CWindowPresenter presenter;
    const char* error = "";
    ASSERT_TRUE(presenter.Create(window, error)) << error;
    EXPECT_FALSE(presenter.Present(surface));
    EXPECT_EQ(presenter.GetPresentCount(), 0u);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  // The surface is destroyed in the context that made it, so the holder's own context is made
  // current again first, after the presenter and the window are gone.
  ASSERT_NE(CLinuxGLContext::GetShared().SetCurrentContext(), EGL_NO_CONTEXT);
  surface.Destroy();
}
