/*
 * Checks what a plain CPlatform answers by itself, and how it passes work on to its configuration,
 * its services, its touch list and its device table. Sizes, graphics type and version are read
 * from the project info at the time of the call, so changing that object changes the answers. Code
 * without a platform pointer, such as the leaderboard reader, goes through the current platform,
 * which is set by MakeCurrent and cleared when that platform is destroyed. The tests share this
 * one global, so one that sets it must also destroy its platform.
 */
#include "TestPlatform.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

using namespace vost;
using vost::test::CTestPlatform;

TEST(ProjectInfo, Defaults) {
  CProjectInfo info;
  EXPECT_EQ(info.m_iScreenWidth, 480);
  EXPECT_EQ(info.m_iScreenHeight, 320);
  EXPECT_EQ(info.m_uiWholeStepsOnly, 1u);
  EXPECT_EQ(info.m_uiRandomSeed, 0u);
  EXPECT_EQ(info.m_uiTickRate, 30u);
  EXPECT_EQ(info.m_iRenderWidth, 960);
  EXPECT_EQ(info.m_iRenderHeight, 640);
  EXPECT_EQ(info.m_iMaxRenderHeight, 0);
  EXPECT_EQ(info.m_uiAllowedOrientations, 10u);
  EXPECT_EQ(info.m_iDragThresholdX, 30);
  EXPECT_EQ(info.m_iDragThresholdY, 30);
  EXPECT_EQ(info.m_uiClearDeltaOnEnd, 1u) << "unlike the touch list's own default";
  EXPECT_EQ(info.m_uiSwapSize, 0u);
  EXPECT_EQ(info.m_Version.ToString(), "1.0.0");
  // With no build number the version prints three parts, "1.0.0"; zero would be a real build
  // number, so absence has its own value.
  EXPECT_EQ(info.m_Version.GetBuild(), CVersion::kAbsent);
  EXPECT_EQ(info.m_uiBusyIndicatorStyle, 2u);
  EXPECT_EQ(info.m_uiHighResAssets, 0u);
  EXPECT_EQ(info.m_sProjectName, "VostProject");
  EXPECT_EQ(info.m_uiOnlineServices, 1u);
}

TEST(Platform, AspectIsOneWithoutAScreenHeight) {
  struct SCase {
    i32 m_iWidth, m_iHeight;
    float m_fAspect;
  };
  // A height of zero or less gives 1 and is never divided by. A width of zero is an ordinary case:
  // 0 / 1 gives 0.
  const SCase cases[] = {
      {1024, 768, 1024.0f / 768.0f}, {480, 320, 1.5f}, {1024, 0, 1.0f}, {1024, -5, 1.0f}, {0, 1, 0.0f}, {7, 1, 7.0f}};
  CPlatform platform;
  for (const SCase& c : cases) {
    platform.SetScreenWidth(c.m_iWidth);
    platform.SetScreenHeight(c.m_iHeight);
    EXPECT_FLOAT_EQ(platform.GetScreenAspect(), c.m_fAspect) << c.m_iWidth << "x" << c.m_iHeight;
  }
}

TEST(Platform, DeviceClassesOfADeviceId) {
  struct SCase {
    u32 m_uiId;
    bool m_bPhone, m_bPad, m_bPod;
  };
  // The rows take the first and last id of each class: 0 and 10 for phones, 11 and 17 for pads, 18
  // and 23 for pods. From 24 on, the ids tested belong to none of the three, so a caller must not
  // take "not a phone" to mean a pad.
  const SCase cases[] = {{0, true, false, false},   {10, true, false, false},  {11, false, true, false},
                         {17, false, true, false},  {18, false, false, true},  {23, false, false, true},
                         {24, false, false, false}, {28, false, false, false}, {0xFFFFFFFF, false, false, false}};
  for (const SCase& c : cases) {
    EXPECT_EQ(CPlatform::IsPhoneDevice(c.m_uiId), c.m_bPhone) << c.m_uiId;
    EXPECT_EQ(CPlatform::IsPadDevice(c.m_uiId), c.m_bPad) << c.m_uiId;
    EXPECT_EQ(CPlatform::IsPodDevice(c.m_uiId), c.m_bPod) << c.m_uiId;
  }
}

TEST(Platform, BaseAnswers) {
  CPlatform platform;
  EXPECT_STREQ(platform.GetRTTI()->m_pszName, "CPlatform");
  EXPECT_EQ(platform.GetPlatformId(), 7u);
  EXPECT_EQ(platform.GetDeviceId(), 28u);
  EXPECT_EQ(platform.GetScreenSizeClass(), 3u);
  EXPECT_FALSE(platform.UseHighResAssets());

  EXPECT_EQ(platform.GetOrientation(), static_cast<u32>(kOrientationLandscapeLeft));
  EXPECT_TRUE(platform.IsOrientation(kOrientationLandscapeLeft));
  // The current orientation is one of the two in this mask, yet the answer is no: the argument is
  // compared as a whole, not tested for a shared bit.
  EXPECT_FALSE(platform.IsOrientation(kOrientationLandscapeLeft | kOrientationLandscapeRight)) << "the mask must be 2";
  EXPECT_TRUE(platform.IsOrientationAllowed(kOrientationUnknown));

  EXPECT_FALSE(platform.OpenURL(String("https://example.org"), false));
  EXPECT_FALSE(platform.OpenURL(String("https://example.org"), true));
  String language("xx");
  // The string is overwritten with "en" even though the call returns false, so the old "xx" does
  // not survive a failed query.
  EXPECT_FALSE(platform.GetLanguage(language));
  EXPECT_EQ(language, "en");
  EXPECT_EQ(platform.GetRegion(), "USA");
  EXPECT_EQ(platform.GetAppVersion(), "1.0.0");
  EXPECT_FALSE(platform.HasDeviceUniqueId());
  EXPECT_EQ(platform.ShowMessage("title", "%d", 1), 1);
  EXPECT_EQ(platform.ShowMessage(5u, "title", "%s", "x"), 1);
  EXPECT_EQ(platform.GetBaseFrameRate(), 30u);
  EXPECT_EQ(platform.GetDefaultRenderTarget(), nullptr);
  EXPECT_EQ(platform.GetEngineContext(), nullptr);

  EXPECT_TRUE(platform.HasCapability(1));
  EXPECT_FALSE(platform.HasCapability(2 | 4 | 8 | 16));
  EXPECT_FALSE(platform.IsFeatureSupported(0));
  EXPECT_FLOAT_EQ(platform.GetScaleX(), 1.0f);

  const SPointerState& pointer = platform.GetPointerState();
  EXPECT_EQ(pointer.m_fX, 0.0f);
  // Joining the three button states with OR gives 0 only if each of them is 0.
  EXPECT_EQ(pointer.m_auiButtons[0] | pointer.m_auiButtons[1] | pointer.m_auiButtons[2], 0);
}

TEST(Platform, SizesComeFromTheConfiguration) {
  CPlatform platform;
  platform.GetProjectInfo().m_iRenderWidth = 1024;
  platform.GetProjectInfo().m_iRenderHeight = 768;
  EXPECT_EQ(platform.GetRenderSize(), (Vec2{1024, 768}));
  // Half of what is left over on each axis: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334.
  EXPECT_EQ(platform.GetCenteredOrigin(Vec2{200, 100}), (Vec2{412, 334}));
  // The setter writes into the project info, so the platform keeps no second screen width that
  // could drift from it.
  platform.SetScreenWidth(2048);
  EXPECT_EQ(platform.GetProjectInfo().m_iScreenWidth, 2048);

  platform.GetProjectInfo().m_uiGraphicsType = kGraphicsMetal;
  // Only the configured graphics type counts as supported; choosing one turns the other down.
  EXPECT_TRUE(platform.IsGfxApiSupported(kGraphicsMetal));
  EXPECT_FALSE(platform.IsGfxApiSupported(kGraphicsGLES2));

  // A fourth number makes the version print in four parts, and the app version follows the project
  // info without any further call.
  platform.GetProjectInfo().m_Version.Set(1, 2, 1, 7);
  EXPECT_EQ(platform.GetAppVersion(), "1.2.1.7");
}

// Callers may use a service without testing the pointer first. A platform that lacks a service
// returns an object whose requests fail or come back empty, so failure shows in the result of the
// call and not in the getter.
TEST(Platform, ServicesAreNeverNullAndAnswerNothingHere) {
  CPlatform platform;
  ASSERT_NE(platform.GetMusicPlayer(), nullptr);
  ASSERT_NE(platform.GetTimer(), nullptr);
  ASSERT_NE(platform.GetConsoleDevice(), nullptr);
  ASSERT_NE(platform.GetRandom(), nullptr);
  ASSERT_NE(platform.GetListener(), nullptr);

  CLeaderboards* leaderboards = platform.GetLeaderboards();
  ASSERT_NE(leaderboards, nullptr);
  EXPECT_STREQ(leaderboards->GetRTTI()->m_pszName, "CLeaderboards");
  // Being logged in, being online and being available are separate answers: here the first is yes
  // and the other two are no, so none may be inferred from another.
  EXPECT_TRUE(leaderboards->IsLoggedIn());
  EXPECT_FALSE(leaderboards->IsOnline());
  EXPECT_FALSE(leaderboards->IsAvailable());
  EXPECT_FALSE(leaderboards->SignIn(String(), String()));
  EXPECT_EQ(leaderboards->GetUserName(), "Player");

  CAudioDevice* audio = platform.GetAudioDevice();
  ASSERT_NE(audio, nullptr);
  audio->Init();
  EXPECT_EQ(audio->GetActiveChannelCount(), 0u);
  EXPECT_FALSE(audio->IsOtherAudioPlaying());

  CIAPDevice* iap = platform.GetIAPDevice();
  ASSERT_NE(iap, nullptr);
  EXPECT_FALSE(iap->PurchaseProduct(String("credits_100")));
  EXPECT_FALSE(iap->QueryItemOwned(1));

  CStoreDevice* store = platform.GetStoreDevice();
  ASSERT_NE(store, nullptr);
  EXPECT_FALSE(store->CanMakePayments());
  EXPECT_EQ(store->GetOffers().GetCount(), 0u);

  CCloudStorage* cloud = platform.GetCloudStorage();
  ASSERT_NE(cloud, nullptr);
  EXPECT_TRUE(cloud->IsReady());
  EXPECT_FALSE(cloud->Read(String("gorranc.dat"), 0));

  CNetDevice* net = platform.GetNetDevice();
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->GetState(), 0);
  EXPECT_TRUE(net->GetName().IsEmpty());
  EXPECT_FALSE(net->JoinLobby("lobby", "me"));

  // Both posters refuse in the same way but must be two objects, as the comparison after the loop
  // requires.
  for (CSocialSharing* poster : {platform.GetSocialSharing(), platform.GetTweetSharing()}) {
    ASSERT_NE(poster, nullptr);
    EXPECT_FALSE(poster->CanPost());
    EXPECT_EQ(poster->Post(StringW(u"hello")), kSharingPostNotOffered);
  }
  EXPECT_NE(platform.GetSocialSharing(), platform.GetTweetSharing());
}

namespace {

// Takes every request for scores and keeps the start it was asked for, so the test can see which
// page the reader wanted without any scores being delivered.
class CPagedLeaderboards : public CLeaderboards {
 public:
  bool GetScores(const SLeaderboardDesc&, i32, i32, i32 start, i32) override {
    m_iAsked = start;
    return true;
  }
  // No request has come in while this is -1, a value that cannot be mistaken for the expected
  // start of 26.
  i32 m_iAsked = -1;
};

class CServicePlatform : public CTestPlatform {
 public:
  CContext* GetEngineContext() override { return m_pContext; }
  CLeaderboards* GetLeaderboards() override { return &m_Leaderboards; }

  // No object lives at this address. The test compares the pointer and must not read through it.
  CContext* m_pContext = reinterpret_cast<CContext*>(0x50);
  // Held by value, so it dies with the platform; the pointer from GetLeaderboards and the
  // reference in the test are good only until then.
  CPagedLeaderboards m_Leaderboards;
};

struct SAwardWatch {
  void On(const Event_AchievementAwarded&, CContext* context) { m_pContext = context; }
  CContext* m_pContext = nullptr;
};

}  // namespace

TEST(Platform, OnlineServicesReachTheCurrentPlatform) {
  // On the heap so that the test can destroy it halfway, while the reader lives on. It has to be
  // made current before the award and the page request, as both find their way through the current
  // platform.
  auto platform = std::make_unique<CServicePlatform>();
  platform->MakeCurrent();
  CLeaderboards& leaderboards = platform->m_Leaderboards;

  SAwardWatch watch;
  TEventListener<Event_AchievementAwarded> listener;
  listener.Bind(&watch, &SAwardWatch::On);
  leaderboards.GetAchievementAwardedEvent().Connect(listener);
  leaderboards.OnAchievementAwarded(0, "first_blood");
  EXPECT_EQ(watch.m_pContext, platform->m_pContext) << "the platform's engine context";

  TSmartPtr<CLeaderboardReader> reader = new (std::nothrow) CLeaderboardReader(SLeaderboardDesc());
  SLeaderboardPage* page = new (std::nothrow) SLeaderboardPage;
  // The next page starts where this one ends: 1 + 25 = 26, the start that the leaderboards record
  // below.
  page->m_uiStart = 1;
  page->m_uiPageSize = 25;
  reader->SetPage(page);
  reader->ReadNext();
  EXPECT_EQ(platform->m_Leaderboards.m_iAsked, 26);

  platform.reset();
  reader->ReadNext();  // no platform: nobody to ask, nothing happens
}

TEST(Platform, TouchOperationsReachTheTouchList) {
  CTestPlatform platform;
  EXPECT_FALSE(platform.HasTouches());
  CPlatformTouches& touches = platform.GetTouches();
  touches.BeginOrEnd(10, 20, 0, MakeTouchCode(kTouchPhaseBegan, 1), &platform, 1);
  touches.BeginOrEnd(30, 40, 0, MakeTouchCode(kTouchPhaseBegan, 2), &platform, 1);
  touches.Move(35, 41, MakeTouchCode(kTouchPhaseMoved, 2), &platform, 1);
  EXPECT_EQ(platform.GetTouchCount(), 2u);
  EXPECT_TRUE(platform.HasTouches());

  Vec2 pos, start, delta;
  u32 id = 0;
  // The index is the place in the list, here the order in which the touches began, so index 1
  // holds touch 2. Its delta is the step of its one move, from (30, 40) to (35, 41).
  ASSERT_TRUE(platform.GetTouchAt(1, &pos, &start, &id));
  EXPECT_EQ(pos, (Vec2{35, 41}));
  EXPECT_EQ(id, 2u);
  ASSERT_TRUE(platform.GetTouchAt(1, &pos, &start, &delta, &id));
  EXPECT_EQ(delta, (Vec2{5, 1}));

  u32 kind = 0;
  // The rectangle reaches from (30, 40) to (40, 50), which holds touch 2 where it is now and
  // leaves out touch 1 at (10, 20).
  ASSERT_TRUE(platform.FindTouchInRect(STouchRect{30, 40, 10, 10}, &kind, &pos));
  EXPECT_EQ(pos, (Vec2{35, 41}));
  EXPECT_EQ(kind, CPlatformTouches::kKindPlatform);

  TArray<STouchSummary> summary;
  EXPECT_TRUE(platform.CopyTouches(summary));
  EXPECT_EQ(summary.GetCount(), 2u);

  // Had this call cleared the list, the count below would be 0. RemoveTouch takes the id of the
  // touch, not its index, and leaves touch 2.
  platform.ResetTouches();  // the base keeps its touches
  platform.RemoveTouch(1);
  EXPECT_EQ(platform.GetTouchCount(), 1u);
}

TEST(Platform, GetAnswersTheCurrentPlatformUntilItIsGone) {
  // Holds only if no earlier test in the same process left a platform current.
  EXPECT_EQ(CPlatform::Get(), nullptr);
  auto platform = std::make_unique<CTestPlatform>();
  EXPECT_EQ(CPlatform::Get(), nullptr) << "only the shell's platform makes itself current";
  platform->MakeCurrent();
  EXPECT_EQ(CPlatform::Get(), platform.get());
  EXPECT_EQ(CPlatform::GetInstance(), platform.get());
  {
    CPlatform other;  // another platform's end leaves the current one alone
  }
  EXPECT_EQ(CPlatform::Get(), platform.get());
  platform.reset();
  EXPECT_EQ(CPlatform::Get(), nullptr);
}

// The table can be used as soon as the constructor has run, without an init call and without the
// platform being current.
TEST(Platform, DeviceTableIsBuiltWithThePlatform) {
  CPlatform platform;
  SDeviceInfo info;
  ASSERT_TRUE(platform.GetDeviceTable().FindModel(String("iPad3,4"), info));
  EXPECT_EQ(info.m_uiDeviceId, 14u);
  EXPECT_FALSE(platform.GetDeviceTable().GetDefault().IsGamepadDevice());
}
