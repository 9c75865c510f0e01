// The game network's fixture file and the game platform's choice of service:
// the reader's rules, refused files leaving the base service, and the local
// network running in a headless game for 300 frames.

#include "../foundation/ExternalTool.h"
#include "app/EngineGameApp.h"
#include "platform/linux/FrameStepClock.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/LeaderboardsLocal.h"
#include "render/Image.h"

#include "NetworkRecorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vost;
using vost::test::ScratchDir;
using vost::test::SNetworkEvents;

namespace {

// The folder is compiled in, so the tests find their files from whatever directory they are run
// in.
std::string DataPath(const char* name) { return std::string(VOST_TEST_DATA_DIR) + "/network/" + name; }

const std::string kSample = std::string(VOST_SOURCE_DIR) + "/data/linux/network_sample.txt";

// The line is the one the reader has to name, counted from 1, and the text is only a part of the
// message: the file's path comes in front of it.
struct SBadFile {
  const char* m_pszFile;
  u32 m_uiLine;
  const char* m_pszWhat;
};

constexpr SBadFile kBadFiles[] = {
    {"bad/unknown_keyword.txt", 3, "unknown record 'scroe'"},
    {"bad/missing_field.txt", 3, "'score' takes 5 fields, not 4"},
    {"bad/long_field.txt", 3, "a field is longer than 255 bytes"},
    {"bad/beyond_i64.txt", 3, "value '9223372036854775808' is not a 64-bit integer"},
    {"bad/empty_player_id.txt", 3, "a player ID is empty"},
    {"bad/invalid_utf8.txt", 3, "not valid UTF-8"},
    {"bad/too_many_lines.txt", 10001, "more than 10000 lines"},
    {"bad/too_big.txt", 257, "longer than 262144 bytes"},
};

/// Reads `text`; the error when refused, else "".
std::string ReadError(const std::string& text) {
  CGameNetworkFixture fixture;
  String error;
  // The size is passed along, so a NUL inside the text reaches the reader instead of ending it.
  // The error's characters are copied into the returned string before the local String goes away.
  return fixture.Read(text.data(), text.size(), "inline", error) ? "" : error.GetCStr();
}

}  // namespace

// --- The reader ------------------------------------------------------------------------------------

TEST(GameNetworkFixture, TheSampleReadsAsTheGameNeedsIt) {
  CGameNetworkFixture fixture;
  String error;
  ASSERT_TRUE(fixture.Load(kSample.c_str(), error)) << error.GetCStr();
  ASSERT_FALSE(fixture.GetPlayers().empty());
  EXPECT_EQ(fixture.GetPlayers()[0].m_sID, "local_1");
  EXPECT_EQ(fixture.GetPlayers()[0].m_sDisplayName, "Player One");
  EXPECT_EQ(fixture.GetFriends().size(), 4u);
  std::vector<i64> friendsBoard;
  for (const SNetworkScore& score : fixture.GetScores()) {
    // Keeps one board's values in the order of the file, so the comparison below checks the order
    // as well as the numbers.
    if (score.m_sBoard == "chapter_123") friendsBoard.push_back(score.m_iValue);
  }
  EXPECT_EQ(friendsBoard, (std::vector<i64>{500, 900}));
  ASSERT_EQ(fixture.GetCombines().size(), 2u);
  EXPECT_EQ(fixture.GetCombines()[0].m_sBoard, "chapter_123");
  EXPECT_EQ(fixture.GetCombines()[1].m_sMember, "chapter_2");
  ASSERT_EQ(fixture.GetAchievements().size(), 2u);
  EXPECT_EQ(fixture.GetAchievements()[0].m_dPercent, 100.0);
  EXPECT_EQ(fixture.GetAchievements()[1].m_dPercent, 40.0);
  EXPECT_EQ(fixture.GetDescriptions().size(), 2u);
  EXPECT_EQ(fixture.GetChallenges().size(), 2u);
  EXPECT_EQ(fixture.GetPhotos().size(), 2u);
  EXPECT_FALSE(fixture.GetFailure(ENetworkOperation::kScores).has_value());
}

TEST(GameNetworkFixture, ABadFileNamesItsLineAndChangesNothing) {
  CGameNetworkFixture fixture;
  String error;
  // A good file is loaded first, because only a filled fixture can show that a refused one changes
  // nothing: its 2 players and 1 friend must survive each bad file.
  ASSERT_TRUE(fixture.Load(DataPath("signin.txt").c_str(), error));
  for (const SBadFile& bad : kBadFiles) {
    const std::string path = DataPath(bad.m_pszFile);
    EXPECT_FALSE(fixture.Load(path.c_str(), error)) << bad.m_pszFile;
    const std::string expected = "'" + path + "':" + std::to_string(bad.m_uiLine) + ": ";
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the path and the line.
    EXPECT_EQ(std::string(error.GetCStr()).rfind(expected, 0), 0u) << error.GetCStr();
    EXPECT_NE(std::string(error.GetCStr()).find(bad.m_pszWhat), std::string::npos) << error.GetCStr();
    EXPECT_EQ(fixture.GetPlayers().size(), 2u) << "the earlier file stays whole";
    EXPECT_EQ(fixture.GetFriends().size(), 1u);
  }
  EXPECT_FALSE(fixture.Load(DataPath("missing.txt").c_str(), error));
  EXPECT_NE(std::string(error.GetCStr()).find("cannot be opened"), std::string::npos);
  test::ScratchDir dir;
  const std::string fifo = (dir.GetPath() / "network.fifo").string();
  // Opening a FIFO to read normally blocks until somebody opens it to write, and nobody does here.
  // A reader that did not look at the kind of file would hang the test. The message has no line
  // number, since nothing was read.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(fixture.Load(fifo.c_str(), error));
  EXPECT_EQ(std::string(error.GetCStr()), "'" + fifo + "': is not a regular file")
      << "refused without waiting on a writer";
}

// Each number type is tried at its ends: the smallest i64, the largest u64 and the largest u32 are
// taken, 4294967296 is refused. A field of 255 bytes is the longest accepted. Comment lines have
// to be valid UTF-8 too.
TEST(GameNetworkFixture, LinesFollowUtf8AndNumberRules) {
  struct Case {
    // A std::string and not a plain pointer, because one case holds a NUL: its length of 15 is
    // given, where C text would end after 11 bytes.
    std::string line;
    bool accepted;
  } cases[] = {
      // UTF-8 as RFC 3629 has it.
      {"friend\tf\tGrin \xF0\x9F\x98\x80\tg", true},  // U+1F600
      {"friend\tf\t\xEF\xBF\xBF\tg", true},           // U+FFFF
      {"friend\tf\t\xC0\x80\tg", false},              // an overlong NUL
      {"friend\tf\t\xE0\x80\xAF\tg", false},          // an overlong "/"
      {"friend\tf\t\xED\xA0\x80\tg", false},          // a surrogate
      {"friend\tf\t\xF4\x90\x80\x80\tg", false},      // beyond U+10FFFF
      {"friend\tf\t\xE2\x82\tg", false},              // a cut sequence
      {"friend\tf\t\x80\tg", false},                  // a stray continuation byte
      {std::string("friend\tf\tNu\0l\tg", 15), false},
      // Numbers within their types, digits only.
      {"score\tb\tp\t-9223372036854775808\t18446744073709551615\t4294967295", true},
      {"score\tb\tp\t1\t-1\t0", false},
      {"score\tb\tp\t+1\t0\t0", false},
      {"score\tb\tp\t1 \t0\t0", false},
      {"score\tb\tp\t1\t0\t4294967296", false},
      {"achievement\ta\t99.9", true},
      {"achievement\ta\tnan", false},
      {"achievement\ta\tinf", false},
      {"description\ta\t5\t2", false},
      {"description\ta\t5\t1\tTitle", false},
      {"player\tp\tName\tAlias\t2", false},
      {"fail\tscores\t-1", true},
      {"fail\tdownload\t3", false},
      {"photo\t", false},
      {"combine\tchapter_123\tchapter_1", true},
      {"combine\tchapter_123", false},
      {"challenge\t\tb\t1\t0\t1\tdate", false},
      {"friend\tf\t" + std::string(255, 'n') + "\tg", true},
      {"# comment \xFF", false},
      {"player\tp\tName\tAlias\r", true},
  };
  for (const Case& c : cases) {
    const std::string error = ReadError("# first\n" + c.line + "\n");
    EXPECT_EQ(error.empty(), c.accepted) << c.line << ": " << error;
    if (!c.accepted) {
      EXPECT_EQ(error.rfind("'inline':2: ", 0), 0u) << error;
    }
  }
}

// --- The game platform ---------------------------------------------------------------------------------

namespace {

constexpr double kStep = 1.0 / 60.0;

/// The application: a 60 Hz configuration with the online services given,
/// a tick hook, and the game's own start of the service.
class CNetworkApp : public CEngineGameApp {
 public:
  // The listener is bound here but connected only in InitGame.
  CNetworkApp(CPlatform* platform, u32 onlineServices) : CEngineGameApp(platform), m_uiOnline(onlineServices) {
    m_Tick.Bind(this, &CNetworkApp::OnTick);
  }
  CProjectInfo GetStartupConfig(u32, u32, SDeviceInfo*) override {
    CProjectInfo config;
    config.m_uiTickRate = 60;
    config.m_uiGraphicsType = kGraphicsGLES2;
    // Screen and render sizes are the same, so no scaling takes part in these tests.
    config.m_iScreenWidth = config.m_iRenderWidth = 640;
    config.m_iScreenHeight = config.m_iRenderHeight = 480;
    config.m_uiOnlineServices = m_uiOnline;
    return config;
  }
  void InitGame(CEngineContext*) override {
    GetPlatform()->GetTickEvent().Connect(m_Tick);
    // The hook runs before the service's Init, so a test can add its definitions and connect its
    // recorder before the first event can be sent.
    if (m_InitGame) m_InitGame(*GetPlatform()->GetLeaderboards());
    GetPlatform()->GetLeaderboards()->Init(SLeaderboardsInit());
  }

  std::function<void(CLeaderboards&)> m_InitGame;
  std::function<void()> m_OnTick;

 private:
  void OnTick(const Event_Tick&, CContext*) {
    if (m_OnTick) m_OnTick();
  }

  u32 m_uiOnline;
  TEventListener<Event_Tick> m_Tick;
};

/// A headless game platform over `fixture`, one step a frame.
struct SGamePlatform {
  explicit SGamePlatform(const std::string& fixture, u32 onlineServices = 1) {
    // The last argument of 0 keeps a driver that the environment already names; otherwise
    // openal-soft gets its silent one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    // Both folders lie in the scratch folder, which keeps the user's own data and saves out of the
    // test.
    settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
    settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
    settings.m_sDeviceModel = "x86_64";
    settings.m_sClientVersion = "1.0.0";
    settings.m_sGameNetworkFixture = fixture.c_str();
    platform = new CGamePlatform(
        settings,
        [this, onlineServices](CPlatform* p) {
          app = new CNetworkApp(p, onlineServices);
          // The platform calls this factory during Init, not in its constructor, so a test can
          // still set m_OnApp after making the struct, as long as it does so before Init.
          if (m_OnApp) m_OnApp(*app);
          return app;
        },
        &clock);
  }
  // The destructor's body runs before the members are destroyed, so the platform goes while the
  // clock and the folder it was given still exist.
  ~SGamePlatform() { delete platform; }

  // Null when the platform chose the base service, which is how the tests tell the two apart.
  CLeaderboardsLocal* Local() { return KindCast<CLeaderboardsLocal>(platform->GetLeaderboards()); }
  void Frames(u32 count) {
    for (u32 i = 0; i < count; ++i) {
      // The clock moves first: without a whole step gone by, the frame would have nothing to run.
      clock.NextFrame();
      platform->Frame();
    }
  }

  /// Sees the application as soon as it is made, before its start-up.
  std::function<void(CNetworkApp&)> m_OnApp;
  ScratchDir dir;
  CFrameStepClock clock{kStep};
  CGamePlatform* platform = nullptr;
  CNetworkApp* app = nullptr;
};

}  // namespace

TEST(GamePlatformNetwork, OnlyAFixtureThatReadsMakesTheLocalNetwork) {
  {
    // Each game has a block of its own, so that one platform is gone before the next is made.
    SGamePlatform game(kSample);
    ASSERT_TRUE(game.platform->Init());
    ASSERT_NE(game.Local(), nullptr);
    EXPECT_TRUE(game.platform->GetLeaderboards()->IsAvailable());
    EXPECT_TRUE(game.platform->IsFeatureSupported(0));
  }
  {
    SGamePlatform game("");
    ASSERT_TRUE(game.platform->Init());
    EXPECT_EQ(game.Local(), nullptr);
    ASSERT_NE(game.platform->GetLeaderboards(), nullptr);
    EXPECT_FALSE(game.platform->GetLeaderboards()->IsAvailable());
  }
  {
    // The file is readable, but a configuration without online services outweighs it.
    SGamePlatform game(kSample, 0);
    ASSERT_TRUE(game.platform->Init());
    EXPECT_EQ(game.Local(), nullptr) << "online services are off";
  }
  for (const SBadFile& bad : kBadFiles) {
    SGamePlatform game(DataPath(bad.m_pszFile));
    // A refused fixture must not stop the start-up: Init succeeds and the service exists, it is
    // just not available.
    ASSERT_TRUE(game.platform->Init());
    EXPECT_EQ(game.Local(), nullptr) << bad.m_pszFile;
    ASSERT_NE(game.platform->GetLeaderboards(), nullptr);
    EXPECT_FALSE(game.platform->GetLeaderboards()->IsAvailable()) << bad.m_pszFile;
  }
}

TEST(GamePlatformNetwork, DeactivationSignsOutUntilReactivation) {
  SGamePlatform game(kSample);
  ASSERT_TRUE(game.platform->Init());
  // The sign-in is answered from the frames, so a few have to run before it is asked about.
  game.Frames(3);
  CLeaderboards* service = game.platform->GetLeaderboards();
  ASSERT_TRUE(service->IsAuthenticated());
  EXPECT_TRUE(game.platform->IsFeatureSupported(1));
  game.platform->SetActive(false);
  EXPECT_FALSE(service->ShowLeaderboardUI("chapter_1"));
  EXPECT_FALSE(game.platform->IsFeatureSupported(1));
  game.platform->SetActive(true);
  // No frame runs between the activation and this call: the sign-in is back at once.
  EXPECT_TRUE(service->ShowLeaderboardUI("chapter_1"));
}

TEST(GamePlatformNetwork, EveryEventArrivesFromTheFramesUpdateInRequestOrder) {
  SGamePlatform game(kSample);
  const SLeaderboardDesc chapter1{1, "chapter_1", ""};
  const SLeaderboardDesc chapter2{2, "chapter_2", ""};
  // An event is well placed when inFrame is set and inTick is not: inside the platform's frame,
  // but never from within the game's own tick or from a request's call.
  bool inFrame = false;
  bool inTick = false;
  u32 ticks = 0;
  std::vector<std::string> misplaced;
  std::unique_ptr<SNetworkEvents> events;
  game.m_OnApp = [&](CNetworkApp& app) {
    app.m_InitGame = [&](CLeaderboards& service) {
      for (const char* name : {"gorrans_killedk10", "best_scores10000"}) {
        service.AddAchievementDef(name, SAchievementDef());
      }
      service.AddLeaderboard(chapter1, 4, 0);
      events = std::make_unique<SNetworkEvents>(service);
      events->onEvent = [&](const std::string& name) {
        if (!inFrame || inTick) misplaced.push_back(name);
      };
    };
    app.m_OnTick = [&] {
      inTick = true;
      // By the thirtieth tick the start-up's two events have come, so they lead the order. The
      // equality makes the requests happen once.
      if (++ticks == 30) {
        CLeaderboards& service = *game.platform->GetLeaderboards();
        EXPECT_TRUE(service.GetScores(chapter1, 0, 1, 1, 10));
        EXPECT_TRUE(service.GetBestScore(chapter1, 0));
        EXPECT_TRUE(service.LoadPhoto(StringW(u"friend_ada")));
        service.LoadFriendsInBoard(chapter2, 0, true);
        service.LoadChallenges();
        SLeaderboardScore score;
        score.m_iValue = 13000;
        EXPECT_TRUE(service.PostScore(chapter1, score));
        EXPECT_TRUE(service.AwardAchievement("best_scores10000"));
      }
      inTick = false;
    };
  };
  ASSERT_TRUE(game.platform->Init());
  ASSERT_NE(game.Local(), nullptr);
  for (u32 i = 0; i < 300; ++i) {
    game.clock.NextFrame();
    inFrame = true;
    game.platform->Frame();
    inFrame = false;
  }
  EXPECT_GE(ticks, 300u);
  // The message is built only when the expectation fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(misplaced.empty()) << misplaced.front();
  // The first two come from the start-up; the other seven answer the seven requests of tick 30, in
  // the order they were made.
  EXPECT_EQ(events->order,
            (std::vector<std::string>{"achievements read", "friends loaded", "page read", "best score", "photo",
                                      "friends filter", "challenges loaded", "score posted", "achievement awarded"}));
  ASSERT_EQ(events->photo.size(), 1u);
  EXPECT_NE(events->photo[0].m_spImage.Get(), nullptr);
  // The best score was asked for before 13000 was posted, and 13000 would not beat it, so this
  // value is the fixture's.
  EXPECT_EQ(events->bestScore[0].m_iValue, 15200);
  EXPECT_TRUE(game.platform->GetLeaderboards()->GetAchievements()->IsAwarded("best_scores10000"));
}
