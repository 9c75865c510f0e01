// The game platform: device classification, start-up (sizes, scales,
// capabilities, device facts, services) and the fixed-step frame on a clock
// the test moves, with a test application on the engine application.

#include "../foundation/ExternalTool.h"
#include "../metal/MetalTestSupport.h"
#include "app/EngineGameApp.h"
#include "gles/RenderGLES.h"
#include "metal/RenderMETAL.h"
#include "metal/TextureMETAL.h"
#include "platform/linux/DeviceClass.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxSocialSharing.h"
#include "platform/linux/LinuxTweetSharing.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/VOSTMetalView.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGObject.h"
#include "world/StaticCollision.h"
#include "world/Triangle.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vost;
using vost::test::ScopedEnv;
using vost::test::ScratchDir;

namespace {

/// A clock that moves only when the test says so.
class CManualClock : public IClock {
 public:
  // Cuts to whole milliseconds, so 0.0169 s reads as 16. Both readings come from the one field and
  // cannot drift apart.
  u32 GetElapsedMs() override { return static_cast<u32>(m_dSeconds * 1000.0); }
  double GetSeconds() override { return m_dSeconds; }
  // Only notes the stop. Time stays wherever the test puts it, stopped or not, so a test sees the
  // flag and the time separately.
  u32 Stop() override {
    m_bStopped = true;
    return GetElapsedMs();
  }
  void Resume() override { m_bStopped = false; }

  double m_dSeconds = 0.0;
  bool m_bStopped = false;
};

/// Counts what the platform fires; the application connects it in InitGame.
struct SEvents {
  std::vector<Event_Tick> ticks;
  std::vector<Event_Key> keys;
  std::vector<Event_Active> actives;
  int preUpdates = 0;
  int renders = 0;
  int draws = 0;
  CContext* tickContext = nullptr;

  // Each tick is kept, but only the last context: it is compared with the engine's context after a
  // single frame.
  void OnTick(const Event_Tick& e, CContext* c) { ticks.push_back(e), tickContext = c; }
  void OnPreUpdate(const Event_PreUpdate&, CContext*) { ++preUpdates; }
  void OnRender(const Event_Render&, CContext*) { ++renders; }
  void OnDraw(const Event_Draw&, CContext*) {
    ++draws;
    // A frame as the game draws one, through the render device: cleared to
    // a red that counts the frames, so the view shows which frame was last.
    if (CRenderDevice* device = CRenderDevice::Get()) {
      device->BeginFrame();
      // The count was raised above, so the first frame clears with 1/255. At 60 draws the bytes
      // read back are 60, 0, 255 and 255: the count sits in the red channel. Beyond 255 draws it
      // would no longer fit.
      device->SetClearColor(Color4{1.0f, static_cast<float>(draws) / 255.0f, 0.0f, 1.0f});
      device->Clear(true, true);
      device->EndFrame();
    }
  }
  void OnKey(const Event_Key& e, CContext*) { keys.push_back(e); }
  void OnActive(const Event_Active& e, CContext*) { actives.push_back(e); }
  // Assigns fresh values into the same object. The listeners are bound to its address, so they
  // stay connected; the draw count restarts as well, and with it the clear colour.
  void Clear() { *this = SEvents(); }
};

// Hands the platform a fixed configuration and keeps what it is told in return: the two ids at
// start-up and, through the listeners, the events of each frame.
class CTestApp : public CEngineGameApp {
 public:
  // The listeners are bound to m_Events by address, so the application must stay where it was
  // made. They receive nothing before InitGame connects them.
  CTestApp(CPlatform* platform, const CProjectInfo& config) : CEngineGameApp(platform), m_Config(config) {
    m_Tick.Bind(&m_Events, &SEvents::OnTick);
    m_PreUpdate.Bind(&m_Events, &SEvents::OnPreUpdate);
    m_Render.Bind(&m_Events, &SEvents::OnRender);
    m_Draw.Bind(&m_Events, &SEvents::OnDraw);
    m_Key.Bind(&m_Events, &SEvents::OnKey);
    m_Active.Bind(&m_Events, &SEvents::OnActive);
  }

  // The ids are stored so that a test can check what the start-up already knew when it asked for
  // the configuration.
  CProjectInfo GetStartupConfig(u32 platformId, u32 deviceClass, SDeviceInfo*) override {
    m_uiPlatformId = platformId;
    m_uiDeviceClass = deviceClass;
    return m_Config;
  }
  void InitGame(CEngineContext*) override {
    CPlatform* platform = GetPlatform();
    platform->GetTickEvent().Connect(m_Tick);
    platform->GetPreUpdateEvent().Connect(m_PreUpdate);
    platform->GetRenderEvent().Connect(m_Render);
    platform->GetDrawEvent().Connect(m_Draw);
    platform->GetKeyEvent().Connect(m_Key);
    platform->GetActiveEvent().Connect(m_Active);
  }

  SEvents m_Events;
  u32 m_uiPlatformId = 0;
  u32 m_uiDeviceClass = 0;

 private:
  CProjectInfo m_Config;
  TEventListener<Event_Tick> m_Tick;
  TEventListener<Event_PreUpdate> m_PreUpdate;
  TEventListener<Event_Render> m_Render;
  TEventListener<Event_Draw> m_Draw;
  TEventListener<Event_Key> m_Key;
  TEventListener<Event_Active> m_Active;
};

// The common starting point: 60 steps a second, OpenGL ES, and equal screen and render sizes, so
// that the scales are 1 until a test changes a field.
CProjectInfo Config60() {
  CProjectInfo config;
  config.m_uiTickRate = 60;
  config.m_uiGraphicsType = kGraphicsGLES2;
  config.m_iScreenWidth = 1024;
  config.m_iScreenHeight = 768;
  config.m_iRenderWidth = 1024;
  config.m_iRenderHeight = 768;
  return config;
}

/// A started game platform over a scratch folder and a manual clock.
struct SGame {
  explicit SGame(const CProjectInfo& config, const char* model = "x86_64", const char* version = "1.0.0",
                 const std::function<void(SLinuxSettings&)>& adjust = {}) {
    // openal-soft's silent output, unless the environment picks another.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The environment's settings come first and are then overwritten field by field, so that the
    // folders, model and version do not depend on the machine.
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
    settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
    settings.m_sDeviceModel = model;
    settings.m_sClientVersion = version;
    // Runs last, so a test can override anything set above and can build on it, as the cloud test
    // does with the user folder.
    if (adjust) adjust(settings);
    // The lambda holds a copy of the configuration, because Init runs it later, when a temporary
    // such as Config60() is already gone.
    platform = new CGamePlatform(
        settings, [this, config](CPlatform* p) { return app = new CTestApp(p, config); }, &clock);
  }
  // Deleted in the body, before the clock and the scratch folder that the platform was given are
  // destroyed.
  ~SGame() { delete platform; }

  /// Moves the clock by `seconds`, then runs one frame.
  void FrameAfter(double seconds) {
    clock.m_dSeconds += seconds;
    platform->Frame();
  }

  ScratchDir dir;
  CManualClock clock;
  CGamePlatform* platform = nullptr;
  // Stays null until Init has called the factory, so tests use it only after that.
  CTestApp* app = nullptr;
};

constexpr double kStep = 1.0 / 60.0;
/// A refresh a little longer than one step, so that rounding of the clock's
/// sums never leaves a frame just short of its step; a hundred of them add
/// up to one extra step.
constexpr double kRefresh = kStep * 1.01;

}  // namespace

// The id does not settle the size class: iPad4,7 and iPad4,2 are both 15, but their classes are 1
// and 2. The text "x86_64" wins even behind another model, and a text that matches nothing, an
// empty one included, gives id 3 with class 2.
TEST(DeviceClass, ModelTextsGiveDeviceIdAndSizeClass) {
  struct Case {
    const char* model;
    u32 id;
    u32 sizeClass;
  } cases[] = {
      {"iPhone5,3", 7, 0},      {"iPhone5,2", 5, 0}, {"iPhone7,1", 9, 1}, {"iPhone7,2", 8, 1}, {"iPhone1,1", 0, 0},
      {"iPhone4,2", 10, 0},     {"iPad4,7", 15, 1},  {"iPad4,2", 15, 2},  {"iPad2,5", 12, 1},  {"iPad3,4", 14, 2},
      {"iPad3,1", 13, 2},       {"iPad6,8", 17, 2},  {"iPod5,1", 22, 0},  {"iPod7,1", 23, 0},  {"x86_64", 8, 1},
      {"iPad1,1 x86_64", 8, 1}, {"aarch64", 3, 2},   {"", 3, 2},
  };
  for (const Case& c : cases) {
    const SDeviceClass device = ClassifyDevice(c.model);
    EXPECT_EQ(device.m_uiDeviceId, c.id) << c.model;
    EXPECT_EQ(device.m_uiSizeClass, c.sizeClass) << c.model;
  }
  // A null model has to end in the same fallback as the empty text.
  EXPECT_EQ(ClassifyDevice(nullptr).m_uiDeviceId, 3u);
}

TEST(PlatformSystem, LanguageAndVersionTextsFollowTheirRules) {
  // The desktop's order: LANGUAGE (a list), LC_ALL, LC_MESSAGES, LANG.
  struct Case {
    // The first entry of this list that is not empty wins, even when LANG is C.UTF-8:
    // "::ja_JP.UTF-8:ko" gives ja-JP. A list of nothing but separators counts as not given, and so
    // does an empty variable.
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    // The encoding and the modifier are cut and the underscore becomes a hyphen, so "fr_FR@euro"
    // gives fr-FR. C and POSIX name no language and fall back to "en".
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
      {nullptr, "fr_FR@euro", nullptr, "de_DE", "fr-FR"},
      {nullptr, "", nullptr, "pt_BR", "pt-BR"},
      {nullptr, nullptr, nullptr, "C", "en"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, nullptr, "POSIX", "en"},
      {nullptr, nullptr, nullptr, nullptr, "en"},
      {"nl_BE:fr", "fr_FR.UTF-8", "it_IT", "de_DE", "nl-BE"},
      {"sv", nullptr, nullptr, "C.UTF-8", "sv"},
      {"::ja_JP.UTF-8:ko", nullptr, nullptr, "de_DE", "ja-JP"},
      {":", nullptr, "it_IT.UTF-8", "de_DE", "it-IT"},
      {"", "es_ES", "it_IT", "de_DE", "es-ES"},
      {nullptr, nullptr, "it_IT", "de_DE", "it-IT"},
  };
  for (const Case& c : cases) {
    // Null stands for a variable that is not set. All four are scoped to one pass, so that no case
    // sees the variables of the one before it.
    ScopedEnv language("LANGUAGE", c.language);
    ScopedEnv lcAll("LC_ALL", c.lcAll);
    ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
    ScopedEnv lang("LANG", c.lang);
    char text[16];
    Platform::GetPreferredLanguage(text, sizeof text);
    EXPECT_STREQ(text, c.expected) << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
                                   << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
  // The buffer starts with other text, so each expected result has to be written by the call, the
  // empty ones included.
  char text[10] = "junk";
  Platform::CopySystemText("1.0.3", text, 10);
  EXPECT_STREQ(text, "1.0.3");
  Platform::CopySystemText("1.0.0.1234", text, 10);
  EXPECT_STREQ(text, "") << "ten characters do not fit";
  // Its five bytes would fit, so it is the content and not the length that empties this one.
  Platform::CopySystemText("caf\xC3\xA9", text, 10);
  EXPECT_STREQ(text, "") << "not ASCII";
}

TEST(PlatformSystem, AKeyGivenTwiceIsSentOnceWithItsLaterValue) {
  std::vector<std::string> sent;
  // Each event is flattened into one line, so the comparison covers name, keys, values and their
  // order together.
  Platform::SetAnalyticsWatcher([&](const String& name, const TArray<CEventParam>& params) {
    std::string line = name.GetCStr();
    for (const CEventParam& param : params)
      line += std::string(" ") + param.m_sKey.GetCStr() + "=" + param.m_sValue.GetCStr();
    sent.push_back(line);
  });
  TArray<CEventParam> params;
  // Another key stands between the two "level" entries. That separates the two rules: the place is
  // the first one's and the value the later one's.
  for (const auto& [key, value] : {std::pair{"level", "1"}, {"mode", "hard"}, {"level", "2"}, {"Level", "3"}}) {
    params.Append(CEventParam{String(key), String(value)});
  }
  Platform::SendAnalyticsEvent(String("FLOOR_START"), params);
  Platform::SendAnalyticsEvent(String("INVITE_SENT"), TArray<CEventParam>());
  // The watcher writes to the local list by reference, so it has to be removed before the list
  // goes out of scope.
  Platform::SetAnalyticsWatcher(nullptr);
  EXPECT_EQ(sent, (std::vector<std::string>{"FLOOR_START level=2 mode=hard Level=3", "INVITE_SENT"}))
      << "one value a key, the later one, where the key first came; keys differ by letter case";
}

TEST(GamePlatform, StartUpClassifiesSizesAndEquipsTheDevice) {
  CProjectInfo config = Config60();
  config.m_iScreenWidth = 1136;
  config.m_iScreenHeight = 640;
  config.m_iMaxRenderHeight = 768;
  config.m_uiOnlineServices = 0;
  config.m_iMultisampleCount = 4;
  config.m_uiDiscard = 1;
  SGame game(config, "iPad4,7");
  // The id is 7 until the start-up sets it to 1. The application also has to be given the 1, so
  // the change must come before the configuration is asked for.
  EXPECT_EQ(game.platform->GetPlatformId(), 7u);
  EXPECT_EQ(CPlatform::Get(), game.platform);
  ASSERT_TRUE(game.platform->Init());

  EXPECT_EQ(game.platform->GetPlatformId(), 1u);
  EXPECT_EQ(game.app->m_uiPlatformId, 1u);
  EXPECT_EQ(game.platform->GetDeviceId(), 15u);
  EXPECT_EQ(game.app->m_uiDeviceClass, 15u);
  EXPECT_EQ(game.platform->GetScreenSizeClass(), 1u);
  EXPECT_EQ(game.platform->GetApp(), game.app);
  // 768 / 640 x 1136 + 0.5, in single precision.
  EXPECT_EQ(game.platform->GetScreenWidth(), 1136);
  EXPECT_EQ(game.platform->GetScreenHeight(), 640);
  // 768 / 640 is 1.2 and 1.2 x 1136 is 1363.2; with the 0.5 added it is cut to 1363. The height
  // takes the configured maximum, and the width follows to keep the screen's shape.
  EXPECT_EQ(game.platform->GetRenderWidth(), 1363);
  EXPECT_EQ(game.platform->GetRenderHeight(), 768);
  // The scales are screen over render: about 0.833 for both axes here, not quite equal because the
  // width was rounded.
  EXPECT_FLOAT_EQ(game.platform->GetScaleX(), 1136.0f / 1363.0f);
  EXPECT_FLOAT_EQ(game.platform->GetInputScaleY(), 640.0f / 768.0f);
  // 1000 / 60 is 16.67 and is cut to whole milliseconds. The timed steps count with this 16.
  EXPECT_EQ(game.platform->GetMsPerTick(), 16u);
  EXPECT_EQ(game.platform->GetOrientation(), u32{kOrientationLandscapeLeft}) << "the screen is landscape";

  // Mesa's llvmpipe: ETC1 and S3TC.
  EXPECT_EQ(game.platform->GetCapabilities(), 0xAu);
  EXPECT_NE(std::string(game.platform->GetGpuRenderer().GetCStr()).find("llvmpipe"), std::string::npos);
  EXPECT_EQ(game.platform->GetAppVersion(), "1.0.0");
  EXPECT_EQ(game.platform->GetVersion().ToString(), "1.0.0");
  EXPECT_TRUE(IsKindOf<CEngineContext>(game.platform->GetEngineContext()));
  // The GL ES device takes the configuration's multisampling and discard.
  const CRenderGLES* device = KindCast<CRenderGLES>(game.app->GetRenderDevice());
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->IsMultisampled());
  EXPECT_EQ(device->GetMultisampleCount(), 4);
  EXPECT_TRUE(device->IsDiscardEnabled());
  // The application's resource factory reads the scene graph's and the
  // world's classes.
  const CFactoryContext* factory = game.app->GetFactoryContext();
  ASSERT_NE(factory, nullptr);
  for (const CClassRecord* record : {&CSGObject::ms_ClassRecord, &CSGCamera::ms_ClassRecord,
                                     &CStaticCollision::ms_ClassRecord, &CTriangleArray::ms_ClassRecord}) {
    EXPECT_EQ(factory->m_Registry.FindByTag(record->m_uTag), record) << record->m_pszKindName;
  }

  // With online services off, still never null.
  EXPECT_NE(game.platform->GetMusicPlayer(), nullptr);
  EXPECT_NE(game.platform->GetTimer(), nullptr);
  EXPECT_NE(game.platform->GetLeaderboards(), nullptr);
  EXPECT_NE(game.platform->GetConsoleDevice(), nullptr);
  EXPECT_NE(game.platform->GetAudioDevice(), nullptr);
  EXPECT_NE(game.platform->GetInputDevice(), nullptr);
  EXPECT_NE(game.platform->GetRandom(), nullptr);
  EXPECT_NE(game.platform->GetIAPDevice(), nullptr);
  EXPECT_NE(game.platform->GetListener(), nullptr);
  EXPECT_NE(game.platform->GetStoreDevice(), nullptr);
  EXPECT_NE(game.platform->GetCloudStorage(), nullptr);
  EXPECT_NE(game.platform->GetNetDevice(), nullptr);
  EXPECT_NE(dynamic_cast<CLinuxSocialSharing*>(game.platform->GetSocialSharing()), nullptr);
  EXPECT_NE(dynamic_cast<CLinuxTweetSharing*>(game.platform->GetTweetSharing()), nullptr);
  EXPECT_NE(game.platform->GetFileDevice(), nullptr);
  EXPECT_NE(game.platform->GetSaveFileDevice(), nullptr);
  EXPECT_NE(game.platform->GetContentManager(), nullptr);
}

TEST(GamePlatform, APortraitScreenIsTurnedAndALongVersionIsParsedEmpty) {
  CProjectInfo config = Config60();
  config.m_iScreenWidth = 768;
  config.m_iScreenHeight = 1024;
  // The application brings a version of its own, so that a start-up falling back to it would be
  // noticed.
  config.m_Version.Set(2, 5, 1, CVersion::kAbsent);
  SGame game(config, "x86_64", "1.0.0.1234");
  ASSERT_TRUE(game.platform->Init());
  EXPECT_EQ(game.platform->GetScreenWidth(), 1024);
  EXPECT_EQ(game.platform->GetScreenHeight(), 768);
  EXPECT_EQ(game.platform->GetDeviceId(), 8u);
  EXPECT_EQ(game.platform->GetScreenSizeClass(), 1u);
  EXPECT_EQ(game.platform->GetAppVersion(), "") << "ten characters do not fit the version buffer";
  // The start-up parses the bundle's version text whatever it is: an empty
  // one leaves every part absent, not the application's own.
  CVersion absent;
  // Compared with the text of a cleared version, so the test does not depend on how absent parts
  // are written.
  absent.Clear();
  EXPECT_EQ(game.platform->GetVersion().ToString(), absent.ToString());
}

TEST(GamePlatform, NoTickRateAndAScreenOfNoHeightDivideByNothing) {
  // The frame's step count divides by the step, which a tick rate of 0
  // makes 0, and the render size's fit by the screen's height, which stays
  // 0 when no GL surface reports it (a Metal start here). Both quotients
  // were cast undefined: the sanitised build stopped there.
  CProjectInfo config = Config60();
  config.m_uiTickRate = 0;
  config.m_uiGraphicsType = kGraphicsMetal;
  config.m_iScreenWidth = 0;
  config.m_iScreenHeight = 0;
  config.m_iMaxRenderHeight = 1536;
  SGame game(config);
  ASSERT_TRUE(game.platform->Init());
  // With a screen height of 0 the fit to the maximum height is left out, so the configured render
  // size stands unchanged, although the maximum is 1536.
  EXPECT_EQ(game.platform->GetRenderWidth(), 1024);
  EXPECT_EQ(game.platform->GetRenderHeight(), 768);
  game.FrameAfter(kRefresh);
  // A step of 0 gives no ticks at all, but the frame still runs and draws.
  EXPECT_TRUE(game.app->m_Events.ticks.empty());
  EXPECT_EQ(game.app->m_Events.draws, 1);
}

TEST(GamePlatform, ALongStallRunsFiveStepsAndDropsTheRest) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  SEvents& events = game.app->m_Events;
  game.FrameAfter(kRefresh);
  ASSERT_EQ(events.ticks.size(), 1u);
  // Exact equality is fine here: both sides are the same double cut to single precision.
  EXPECT_EQ(events.ticks[0].m_fStep, static_cast<float>(kStep));
  EXPECT_EQ(events.ticks[0].m_uiFiller, 0u);
  EXPECT_EQ(events.tickContext, game.platform->GetEngineContext());

  events.Clear();
  // 0.1 s holds six steps of 1/60 s. Five run, and the sixth is the one that must disappear.
  game.FrameAfter(0.1);
  ASSERT_EQ(events.ticks.size(), 5u) << "not 6: at most five steps a frame";
  EXPECT_EQ(events.ticks[4].m_uiSteps, 5u);
  // The tick reports the real time that passed, 0.1 s, and not the 5/60 = 0.083 s that were
  // stepped.
  EXPECT_NEAR(events.ticks[4].m_fRealSeconds, 0.1f, 0.0011f);
  // The steps repeat only the tick; the other events come once a frame however many steps it ran.
  EXPECT_EQ(events.preUpdates, 1);
  EXPECT_EQ(events.renders, 1);
  EXPECT_EQ(events.draws, 1);

  events.Clear();
  // One and a half steps tell the two behaviours apart: had the dropped step been kept, 1 + 1.5 =
  // 2.5 would run two ticks here.
  game.FrameAfter(1.5 * kStep);
  EXPECT_EQ(events.ticks.size(), 1u) << "the surplus is not made up";
}

TEST(GamePlatform, LessThanAWholeStepSkipsTheWholeFrame) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  SEvents& events = game.app->m_Events;
  game.FrameAfter(0.0);
  game.FrameAfter(0.010);
  EXPECT_EQ(events.preUpdates + events.renders + events.draws, 0) << "no event at all";
  // The time of the skipped frames is not lost: 10 ms and 10 ms make 20 ms, more than the 16.67 ms
  // of a step.
  game.FrameAfter(0.010);
  EXPECT_EQ(events.ticks.size(), 1u);
  EXPECT_EQ(events.draws, 1);

  // Without whole steps only, a short frame still renders, with no step.
  game.platform->GetProjectInfo().m_uiWholeStepsOnly = 0;
  events.Clear();
  // About 3.3 ms were left over, and with these 10 ms the sum is still below one step, so no tick
  // is due.
  game.FrameAfter(0.010);
  EXPECT_EQ(events.ticks.size(), 0u);
  EXPECT_EQ(events.preUpdates, 1);
  EXPECT_EQ(events.draws, 1);
}

TEST(GamePlatform, StopAfterEndsFramesInTheThirdStepWhichStillRenders) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  SEvents& events = game.app->m_Events;
  // 0.05 s is exactly three steps on paper, so whether the third or a fourth one ends the run
  // depends on single-precision rounding.
  game.platform->StopAfter(0.05f);
  for (int frame = 1; frame <= 3; ++frame) {
    // Asked before each frame: the platform has to be running until the third frame itself has
    // counted down to the end.
    EXPECT_TRUE(game.platform->IsRunning()) << frame;
    game.FrameAfter(kRefresh);
  }
  EXPECT_FALSE(game.platform->IsRunning()) << "0.05 - 3 f32 steps is just below 0";
  EXPECT_TRUE(game.clock.m_bStopped);
  EXPECT_EQ(events.ticks.size(), 3u);
  EXPECT_EQ(events.draws, 3) << "the frame that stopped still rendered";
  EXPECT_EQ(game.platform->GetShutdownCountdown(), 0.0f);

  // Takes back both effects of the stop: the platform runs again and so does its clock.
  game.platform->Resume();
  EXPECT_TRUE(game.platform->IsRunning());
  EXPECT_FALSE(game.clock.m_bStopped);
  game.platform->StopAfter(0.0f);
  EXPECT_FALSE(game.platform->IsRunning()) << "0 stops at once";
}

TEST(GamePlatform, InactiveFramesTickWithoutDrawing) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  SEvents& events = game.app->m_Events;
  game.platform->SetActive(false);
  game.FrameAfter(kRefresh);
  game.FrameAfter(kRefresh);
  EXPECT_EQ(events.ticks.size(), 2u);
  // Only the draw event is held back while inactive; the simulation and the render event go on.
  EXPECT_EQ(events.renders, 2);
  EXPECT_EQ(events.draws, 0);
  // Far longer than this test runs, so a countdown of 0 after the activation means cancelled, not
  // expired.
  game.platform->StopAfter(1.0f);
  game.platform->SetActive(true);
  EXPECT_EQ(game.platform->GetShutdownCountdown(), 0.0f) << "becoming active cancels the stop";
  game.FrameAfter(kRefresh);
  EXPECT_EQ(events.draws, 1);
  // One event for each change. The flag is inverted: 1 tells that the application became inactive.
  ASSERT_EQ(events.actives.size(), 2u);
  EXPECT_EQ(events.actives[0].m_uiInactive, 1);
  EXPECT_EQ(events.actives[1].m_uiInactive, 0);
}

namespace {

/// A controller whose stick the test holds.
class CStickDevice : public CInputDevice {
 public:
  bool ReadStickRaw(u32, i32& x, i32& y, i32& z, u32) override {
    x = m_iX, y = 0, z = 0;
    return true;
  }
  i32 m_iX = 0;
};

/// Player 0's held key bits; a query asks for all of its bits.
class CHeldKeysDevice : public CInputDevice {
 public:
  // For a query of 0 this is true, since (held & 0) == 0. The platform itself therefore has to
  // turn the empty query down, which the test below checks.
  bool IsButtonDown(u32 player, u32 keys) override { return player == 0 && (m_uiHeld & keys) == keys; }
  u32 m_uiHeld = 0;
};

}  // namespace

TEST(GamePlatform, AKeyIsDownWhilePlayerZeroHoldsItAndNoAxisMoves) {
  SGame game(Config60());
  CHeldKeysDevice keys;
  // Init is not called: the key query needs no more than the context and its input device.
  game.platform->GetContext().SetInputDevice(&keys);
  keys.m_uiHeld = kKeyLeft | kKeyUp;
  EXPECT_TRUE(game.platform->IsKeyDown(kKeyLeft));
  EXPECT_TRUE(game.platform->IsKeyDown(kKeyUp));
  EXPECT_FALSE(game.platform->IsKeyDown(kKeyRight));
  EXPECT_FALSE(game.platform->IsKeyDown(kKeyDown));
  EXPECT_FALSE(game.platform->IsKeyDown(0)) << "no bits are held by nothing";
  EXPECT_EQ(game.platform->GetAxisValue(23), 0.0f);
  keys.m_uiHeld = 0;
  EXPECT_FALSE(game.platform->IsKeyDown(kKeyLeft));
  // The device is declared after the game and so destroyed before it; the context must let go of
  // it first.
  game.platform->GetContext().SetInputDevice(nullptr);
}

TEST(GamePlatform, AHeldStickRepeatsAfterSevenTenthsThenEveryTenth) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  CStickDevice stick;
  // Put in after Init, so that the start-up cannot replace it.
  game.platform->GetContext().SetInputDevice(&stick);
  SEvents& events = game.app->m_Events;
  // About 70 % of the full deflection to the left, -22936 after the cut.
  stick.m_iX = static_cast<i32>(-0.7 * 32767);
  std::vector<int> frames;
  for (int frame = 1; frame <= 60; ++frame) {
    // The events of earlier frames are kept, so only those added since this count belong to the
    // current frame.
    const size_t before = events.keys.size();
    game.FrameAfter(kRefresh);
    for (size_t i = before; i < events.keys.size(); ++i) {
      EXPECT_EQ(events.keys[i].m_uiCode, kKeyLeft);
      EXPECT_EQ(events.keys[i].m_uiFlags, Event_Key::kFlagDown | Event_Key::kFlagStick);
      EXPECT_EQ(events.keys[i].m_uiSource, Event_Key::kSourceGameController);
      frames.push_back(frame);
    }
  }
  // Each refresh runs one step. 0.7 s are 42 steps, so the first repeat comes in frame 1 + 42 =
  // 43, and each further tenth is 6 steps: 49, then 55. The next would be frame 61, after the
  // loop.
  EXPECT_EQ(frames, (std::vector<int>{1, 43, 49, 55})) << "pressed at the first step, 0.7 s, then 0.1 s";

  stick.m_iX = 0;
  events.keys.clear();
  game.FrameAfter(kRefresh);
  ASSERT_EQ(events.keys.size(), 1u);
  // Letting go sends one last event without the down flag; no further repeat comes with it.
  EXPECT_EQ(events.keys[0].m_uiFlags, Event_Key::kFlagStick) << "released";
  game.platform->GetContext().SetInputDevice(nullptr);
}

TEST(GamePlatform, BootsDrawsSixtyFramesAndShutsDown) {
  SGame game(Config60());
  EXPECT_FALSE(game.platform->GetOpenALDevice().IsOpen()) << "the start-up opens it, after the device's classing";
  ASSERT_TRUE(game.platform->Init());
  EXPECT_TRUE(game.platform->GetOpenALDevice().IsOpen()) << "openal-soft's null device";
  EXPECT_NE(game.app->GetSoundManager(), nullptr);
  EXPECT_NE(game.app->GetParticleManager(), nullptr);
  EXPECT_EQ(game.platform->GetCapabilities(), 0xAu);
  ASSERT_NE(Platform::GetDisplaySurface(), nullptr);
  EXPECT_EQ(Platform::GetDisplaySurface()->GetWidth(), 1024u);
  ASSERT_TRUE(IsKindOf<CRenderGLES>(CRenderDevice::Get())) << "graphics type 1 draws with OpenGL ES";
  EXPECT_EQ(game.app->GetRenderDevice(), CRenderDevice::Get());
  game.platform->EnablePresent();
  // Sixty refreshes of 1.01 steps are 60.6 steps, so each frame runs exactly one tick and no
  // second one slips in.
  for (int frame = 0; frame < 60; ++frame) game.FrameAfter(kRefresh);
  EXPECT_EQ(game.app->m_Events.draws, 60);
  EXPECT_EQ(game.app->m_Events.ticks.size(), 60u);
  // GL's readback of the view: the sixtieth frame's clear colour.
  u8 pixel[4] = {};
  ASSERT_TRUE(Platform::GetDisplaySurface()->ReadPixels(512, 384, 1, 1, pixel));
  EXPECT_EQ(pixel[0], 60);
  EXPECT_EQ(pixel[1], 0);
  EXPECT_EQ(pixel[2], 255);
  EXPECT_EQ(pixel[3], 255);

  int shutdowns = 0;
  // A local struct cannot reach the test's variables, so it is handed a pointer to the counter.
  struct SShutdown {
    int* count;
    void On(const Event_Shutdown&, CContext*) { ++*count; }
  } listener{&shutdowns};
  TEventListener<Event_Shutdown> onShutdown;
  onShutdown.Bind(&listener, &SShutdown::On);
  game.platform->GetShutdownEvent().Connect(onShutdown);
  // Called explicitly, with the listener still alive, so the event can be seen. The struct's
  // destructor then deletes a platform that has already been shut down.
  game.platform->Shutdown();
  EXPECT_EQ(shutdowns, 1);
  EXPECT_EQ(game.app->GetNetManager(), nullptr);
  EXPECT_FALSE(game.platform->GetOpenALDevice().IsOpen());
}

namespace {

/// The recorder as the system's Metal device and the display's Metal layer,
/// holding the engine's shader library, while it lives: made before the
/// game that draws on it, gone after.
struct SRecordedMetal {
  SRecordedMetal() {
    // The library is filled before the device is made known, so whoever picks the device up finds
    // the shader functions there.
    EXPECT_TRUE(metal.AddFunctions(test::engine_library::kFunctions, test::engine_library::kFunctionCount));
    SetSystemDefaultMetalDevice(&metal);
    Platform::SetMetalLayer(&metal);
  }
  ~SRecordedMetal() {
    // Both globals are cleared before the recorder is destroyed; otherwise the next test would
    // find a pointer to a device that is gone.
    Platform::SetMetalLayer(nullptr);
    SetSystemDefaultMetalDevice(nullptr);
  }
  CRecordingMetal metal;
};

}  // namespace

TEST(GamePlatform, GraphicsTypeThreeDrawsWithMetalAndPresentsThroughTheViewsDrawView) {
  SRecordedMetal recorded;
  CRecordingMetal& metal = recorded.metal;
  CProjectInfo config = Config60();
  config.m_uiGraphicsType = kGraphicsMetal;
  SGame game(config);
  ASSERT_TRUE(game.platform->Init());

  VOSTMetalView* view = Platform::GetMetalView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Platform::GetDisplaySurface(), nullptr) << "no GL display";
  EXPECT_EQ(view->GetTargetWidth(), 1024u);
  EXPECT_EQ(view->GetTargetHeight(), 768u);
  // The game's default target is the view's own, so what is drawn there is what gets presented.
  EXPECT_EQ(game.platform->GetDefaultRenderTarget(), view->GetRenderTarget());
  ASSERT_TRUE(IsKindOf<CRenderMETAL>(CRenderDevice::Get())) << "graphics type 3 draws with Metal";
  EXPECT_EQ(game.app->GetRenderDevice(), CRenderDevice::Get());
  EXPECT_EQ(game.platform->GetCapabilities(), 1u);
  EXPECT_TRUE(Platform::HasBusyIndicator()) << "over the Metal view";
  const CFactoryContext* factory = game.app->GetFactoryContext();
  ASSERT_NE(factory, nullptr);
  // A "TEXT" resource must become a Metal texture when Metal draws, so the tag has to resolve to
  // this very class record.
  EXPECT_EQ(factory->m_Registry.FindByTag(FourCC("TEXT")), &CTextureMETAL::ms_ClassRecord);

  // Before the start-up enables presenting, a frame draws and is not
  // presented; the next frame's start commits it without a drawable.
  const u32 mark = metal.GetCommands().GetCount();
  game.FrameAfter(kRefresh);
  // Comes after the first frame on purpose: four frames are drawn, but only the last three may
  // present.
  game.platform->EnablePresent();
  for (int frame = 0; frame < 3; ++frame) {
    game.FrameAfter(kRefresh);
    metal.CompleteCommitted();  // as the GPU would: three frames are in flight
  }
  EXPECT_EQ(game.app->m_Events.draws, 4);
  // The texture's number is asked of the recorder, so the expected lines do not depend on how many
  // textures were made before.
  const auto drawable = [&metal](u32 number) {
    return "nextDrawable " + std::to_string(number) + " " + std::to_string(metal.GetDrawableTexture(number));
  };
  // cb1 is committed without a present, and only once the second frame has taken its drawable. The
  // later buffers each present their drawable before the commit, because a present has to be
  // recorded in the buffer that is committed.
  EXPECT_EQ(test::Transcript(metal, mark, {kCmdNextDrawable, kCmdPresentDrawable, kCmdCommit}),
            (test::Lines{drawable(1), "cb1 commit", "cb2 present 1", "cb2 commit", drawable(2), "cb3 present 2",
                         "cb3 commit", drawable(3), "cb4 present 3", "cb4 commit"}));
  game.platform->Shutdown();
}

namespace {

/// Every touch event the platform fires, with its context.
struct STouches {
  // The two lists grow together, so an index names an event and its context.
  void On(const STouchEvent& event, CContext* context) {
    events.push_back(event);
    contexts.push_back(context);
  }
  std::vector<STouchEvent> events;
  std::vector<CContext*> contexts;
};

}  // namespace

TEST(GamePlatform, TouchesAreScaledToRenderUnitsAndSentAtOnce) {
  CProjectInfo config = Config60();
  // Half the screen in each direction, which makes the input scale 2 and the expected positions
  // easy to follow.
  config.m_iRenderWidth = 512;
  config.m_iRenderHeight = 384;
  SGame game(config);
  ASSERT_TRUE(game.platform->Init());
  ASSERT_EQ(game.platform->GetInputScaleX(), 2.0f);
  STouches touches;
  TEventListener<STouchEvent> listener;
  listener.Bind(&touches, &STouches::On);
  game.platform->GetTouchEvent().Connect(listener);

  // Begins and ends between two frames: both reported at once, never again.
  game.platform->OnTouch(1 | (7u << 16), 101.9f, 51.7f);
  // The first argument packs the touch's id from bit 16 up and whether it is down below: 1 is
  // reported as a touch that begins, state 0, and 0 as one that ends, state 3.
  game.platform->OnTouch(0 | (7u << 16), 101.9f, 51.7f);
  ASSERT_EQ(touches.events.size(), 2u);
  EXPECT_EQ(touches.events[0].m_iX, 50) << "trunc(trunc(101.9) / 2)";
  // 51.7 is cut to 51, and 51 / 2 = 25.5 is cut to 25.
  EXPECT_EQ(touches.events[0].m_iY, 25);
  EXPECT_EQ(touches.events[0].m_uiId, 7u);
  EXPECT_EQ(touches.events[0].m_uiState, 0u);
  EXPECT_EQ(touches.events[1].m_uiState, 3u);
  EXPECT_EQ(touches.contexts[0], game.platform->GetEngineContext());
  game.FrameAfter(kRefresh);
  game.FrameAfter(kRefresh);
  EXPECT_EQ(touches.events.size(), 2u);
  EXPECT_EQ(game.platform->GetTouchCount(), 0u);

  // Far outside any screen: held at the ends of the range, never undefined.
  game.platform->OnTouch(1 | (8u << 16), 1e30f, -1e30f);
  ASSERT_EQ(touches.events.size(), 3u);
  // Only the size and sign are checked, which leaves the exact end of the range open.
  EXPECT_GT(touches.events[2].m_iX, 1000000);
  EXPECT_LT(touches.events[2].m_iY, -1000000);
}

TEST(GamePlatform, OrientationChangesOnlyToAnAllowedNewBit) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  int fired = 0;
  struct SCount {
    int* count;
    void On(const Event_Orientation&, CContext*) { ++*count; }
  } counter{&fired};
  TEventListener<Event_Orientation> listener;
  listener.Bind(&counter, &SCount::On);
  game.platform->GetOrientationEvent().Connect(listener);
  ASSERT_EQ(game.platform->GetOrientation(), u32{kOrientationLandscapeLeft});
  game.platform->SetOrientation(kOrientationLandscapeLeft);
  game.platform->SetOrientation(kOrientationPortrait);
  game.platform->SetOrientation(kOrientationFaceUp);
  EXPECT_EQ(fired, 0) << "the current bit and bits outside the allowed mask";
  game.platform->SetOrientation(kOrientationLandscapeRight);
  EXPECT_EQ(fired, 1);
  // The question takes a mask and is answered yes when the current bit is one of those in it.
  EXPECT_TRUE(game.platform->IsOrientation(kOrientationLandscapeRight | kOrientationPortrait));
  EXPECT_FALSE(game.platform->IsOrientationAllowed(kOrientationUnknown));
}

TEST(GamePlatform, ATimedStepCatchesUpWholeTicks) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  std::vector<Event_TimedStep> steps;
  struct SRecord {
    std::vector<Event_TimedStep>* steps;
    void On(const Event_TimedStep& event, CContext*) { steps->push_back(event); }
  } recorder{&steps};
  TEventListener<Event_TimedStep> listener;
  listener.Bind(&recorder, &SRecord::On);
  game.platform->GetTimedStepEvent().Connect(listener);

  // The timed step reads the clock in milliseconds, so the three times are set outright instead of
  // being added up.
  game.clock.m_dSeconds = 0.0;
  game.app->OnLoadProgress(0.25f);  // due at 0 ms: one tick, next due 16
  game.clock.m_dSeconds = 0.010;
  game.app->OnLoadProgress(0.5f);  // not due yet
  game.clock.m_dSeconds = 0.050;
  game.app->OnLoadProgress(0.75f);  // (50 - 16) / 16 + 1 = 3 ticks
  ASSERT_EQ(steps.size(), 2u);
  // An event carries the ticks it caught up as seconds at the configured rate: 1/60 for the first,
  // 3/60 for the one that was late.
  EXPECT_FLOAT_EQ(steps[0].m_fTime, 1.0f / 60.0f);
  EXPECT_EQ(steps[0].m_fValue, 0.25f);
  EXPECT_FLOAT_EQ(steps[1].m_fTime, 3.0f / 60.0f);
  EXPECT_EQ(steps[1].m_fValue, 0.75f);
  // Each progress call that was due also draws; the one at 10 ms neither steps nor draws.
  EXPECT_EQ(game.app->m_Events.draws, 2);
}

TEST(GamePlatform, TheFrameDeliversTheSecondPostersResult) {
  SGame game(Config60());
  ASSERT_TRUE(game.platform->Init());
  struct SCounter {
    void OnResult(const Event_SharingResult&, CContext*) { ++results; }
    int results = 0;
  } counter;
  TEventListener<Event_SharingResult> listener;
  listener.Bind(&counter, &SCounter::OnResult);
  CSocialSharing* poster = game.platform->GetTweetSharing();
  poster->GetResultEvent().Connect(listener);
  EXPECT_EQ(poster->Post(StringW(u"floor 3 cleared")), kSharingPostShown);
  // The post is accepted at once but its result is held back, so the caller never hears of it from
  // inside Post. The next frame delivers it.
  EXPECT_EQ(counter.results, 0);
  game.FrameAfter(kRefresh);
  EXPECT_EQ(counter.results, 1);
}

TEST(GamePlatform, TheFrameAnswersTheCloudQuestionAndReadsTheLanguage) {
  for (const bool allowed : {true, false}) {
    SGame game(Config60(), "x86_64", "1.0.0", [&](SLinuxSettings& settings) {
      settings.m_sCloudFolder = (std::string(settings.m_sUserFolder.GetCStr()) + "_cloud").c_str();
      settings.m_bCloudAllowed = allowed;
    });
    ASSERT_TRUE(game.platform->Init());
    CLinuxCloudStorage* cloud = game.platform->GetLinuxCloudStorage();
    ASSERT_NE(cloud, nullptr);
    ASSERT_TRUE(cloud->Setup());
    // The setup only raises the question. It stays open until a frame runs, and the answer then
    // follows the setting.
    ASSERT_TRUE(cloud->IsAsking());
    game.FrameAfter(kRefresh);
    EXPECT_FALSE(cloud->IsAsking());
    EXPECT_EQ(cloud->IsAllowed(), allowed);
  }
  SGame game(Config60());
  ScopedEnv lcAll("LC_ALL", nullptr);
  ScopedEnv lang("LANG", "de_AT.UTF-8");
  String language;
  EXPECT_TRUE(game.platform->GetLanguage(language));
  // Only the language is given here; the region of "de_AT" is dropped along with the encoding.
  EXPECT_EQ(language, "de");
}
