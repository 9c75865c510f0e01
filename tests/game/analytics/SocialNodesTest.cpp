// The social data nodes: their kinds as the database makes and dbtool
// stores them, the rows, friends and challenges filled from the game
// network's records, and the packed score context.

#include "../../foundation/ExternalTool.h"
#include "analytics/SocialNodes.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"
#include "online/LeaderboardRecords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace vost::test {
namespace {

/// A database knowing the engine's and the game's kinds.
struct SDatabase {
  // The member db is built before this body runs, so it can already take the game's kinds here.
  SDatabase() {
    RegisterEngineDBKinds();
    RegisterGameKinds(db);
  }
  // The kind registry is static and outlives the database. Emptying it lets the next test's
  // SDatabase register the same kinds from a clean start.
  ~SDatabase() { CDBKindRegistry::Clear(); }
  CDBNodePtr Root() const { return db.GetRoot(); }
  CDBManager db;
};

// For each kind name this checks the class made, its direct parent CDBNode, its tag and its
// parameter count. The counts are fixed numbers, so adding or removing a parameter on one of these
// classes means changing the table too.
TEST(SocialNodesTest, EachKindIsItsClassUnderItsTag) {
  SDatabase data;
  struct Case {
    const char* kind;
    u32 tag;
    const CRTTI* type;
    u32 params;
  };
  const Case cases[] = {
      {"lb_score", FourCC("bLBS"), &CDBLeaderboardScore::ms_RTTI, 6},
      {"lb_challenge", FourCC("bLBC"), &CDBChallenge::ms_RTTI, 8},
      {"lb_friend", FourCC("bLBF"), &CDBFriend::ms_RTTI, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const CDBNodePtr node(data.db.CreateNode(c.kind, false));
    ASSERT_TRUE(node.IsValid());
    EXPECT_EQ(node->GetRTTI(), c.type);
    EXPECT_EQ(c.type->m_pParent, &CDBNode::ms_RTTI);
    EXPECT_EQ(node->GetClassRecord()->m_uTag, c.tag);
    EXPECT_EQ(node.GetParamCount(), c.params);
    // Allocate makes an empty node of the same class.
    EXPECT_EQ(node.GetNode()->Allocate()->GetRTTI(), c.type);
  }
}

// Runs the whole path: the external tool compiles the text source, the raw output is searched for
// the tags, and a database then loads the same file. The "bare" nodes show the values a field has
// after loading, and the old row shows a stored value coming through.
TEST(SocialNodesTest, DbtoolStoresTheTagsAndAReadKeepsTheDefaults) {
  ScratchDir scratch;
  const std::string out = (scratch.GetPath() / "social.qvb").string();
  // The source path handed to the tool is relative, so the command first changes to the test's
  // data directory. The output goes to the scratch directory by its full path.
  RunTool("cd '" VOST_SOURCE_DIR "/tests/game/social/data' && '" VOST_DBTOOL "' compile data/db/social.hxx -o '" + out +
          "'");
  std::ifstream file(out, std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The tags are searched for as raw bytes and not through the loader, which pins their byte order
  // in the file itself.
  for (const char* tag : {"\x62\x4C\x42\x53", "\x62\x4C\x42\x43", "\x62\x4C\x42\x46"})
    EXPECT_NE(bytes.find(tag), std::string::npos) << tag;

  SDatabase data;
  CFileDevice device(scratch.GetPath().c_str(), nullptr);
  data.db.SetFileSystem(&device);
  ASSERT_TRUE(data.db.LoadFile("social.qvb", data.Root()));
  // The device is a local declared after the database and so is destroyed before it; detaching it
  // here keeps the database from holding a pointer to a dead device.
  data.db.SetFileSystem(nullptr);
  const auto* row = KindCast<CDBLeaderboardScore>(data.Root().ResolveString(String("/bare.row")).GetNode());
  const auto* friendNode = KindCast<CDBFriend>(data.Root().ResolveString(String("/bare.friend")).GetNode());
  const auto* challenge = KindCast<CDBChallenge>(data.Root().ResolveString(String("/bare.challenge")).GetNode());
  // Stops the test before a null pointer is read if one of the nodes is missing or of another
  // kind.
  ASSERT_TRUE(row && friendNode && challenge);
  // A friend starts at -1 and not at 0, because 0 is a score that can really be reached, as the
  // friend test further down shows.
  EXPECT_EQ(friendNode->m_iBestScore, -1);
  EXPECT_EQ(friendNode->m_uRank, 0u);
  EXPECT_EQ(friendNode->m_uUserData, 0u);
  EXPECT_EQ(row->m_iScore, 0);
  EXPECT_EQ(challenge->m_iId, 0);
  const auto* old =
      KindCast<CDBLeaderboardScore>(data.Root().ResolveString(String("/game.social.lb.chapter_1.old_row")).GetNode());
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->m_iScore, 10);
}

TEST(SocialNodesTest, RowsAreFilledFromTheNetworksRecords) {
  SDatabase data;
  const CDBNodePtr parent = data.Root().GetOrAddChild("rows");
  SLeaderboardScore entry;
  // The two high bytes test the widening to 16 bits: 0x80 is -128 as a signed byte and becomes
  // 0xFF80, 0xFF is -1 and becomes 0xFFFF. Characters below 0x80 keep their value.
  entry.m_sPlayer = "G:\x80\xFF";
  entry.m_uiRank = 4;
  entry.m_iValue = 900;
  entry.m_uiFlags = SLeaderboardScore::kFlagLocalPlayer;
  entry.m_uiContext = 0x0000004D03010000ull;
  const TSmartPtr<CDBLeaderboardScore> first = AddLeaderboardScoreNode(parent, entry);
  const TSmartPtr<CDBLeaderboardScore> second = AddLeaderboardScoreNode(parent, SLeaderboardScore());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetName(), String("score0"));
  // Both rows hang under one parent, so the second needs a name of its own.
  EXPECT_NE(second->GetName(), first->GetName());
  // Each byte widened as a signed value.
  const StringW player(u"G:\xFF80\xFFFF");
  // The record carries a single player string, which fills both the shown name and the id.
  EXPECT_EQ(first->m_sDisplayName, player);
  EXPECT_EQ(first->m_sPlayerId, player);
  EXPECT_EQ(first->m_uRank, 4u);
  EXPECT_EQ(first->m_iScore, 900);
  EXPECT_TRUE(first->m_bLocalPlayer);
  EXPECT_FALSE(second->m_bLocalPlayer);
  // The context is read back by its parameter name and at full width: its upper half holds 0x4D,
  // which a 32-bit field would lose.
  EXPECT_EQ(first->GetUI64("userdata", 0), 0x0000004D03010000ull);

  VOSTChallenge record;
  record.m_iType = VOSTChallenge::kTypeScore;
  record.m_iState = 1;
  record.m_sIssuerDisplayName = u"Ann";
  record.m_sIssuerID = u"G:1";
  record.m_sIssueDate = u"2026-01-02";
  record.m_iValue = 777;
  record.m_uiContext = 42;
  const TSmartPtr<CDBChallenge> challenge = AddChallengeNode(parent, record);
  ASSERT_TRUE(challenge);
  // The two score rows already under this parent do not shift the challenge's number: its name and
  // id both start from 0.
  EXPECT_EQ(challenge->GetName(), String("ch0"));
  EXPECT_EQ(challenge->m_iId, 0);
  EXPECT_EQ(challenge->m_sDisplayName, StringW(u"Ann"));
  EXPECT_EQ(challenge->m_sIssuedBy, StringW(u"G:1"));
  EXPECT_EQ(challenge->m_sDateIssued, StringW(u"2026-01-02"));
  EXPECT_EQ(challenge->m_iScore, 777);
  EXPECT_EQ(challenge->m_uStageContext, 42u);
  EXPECT_EQ(challenge->m_iType, 1);

  // Nothing is added under no parent.
  EXPECT_FALSE(AddLeaderboardScoreNode(CDBNodePtr(), entry));
}

TEST(SocialNodesTest, AFriendKeepsNoScoreUntilItsRecordHasOne) {
  SDatabase data;
  const CDBNodePtr parent = data.Root().GetOrAddChild("friends");
  CLeaderboardUser user;
  user.m_wstrDisplayName = u"Bea";
  user.m_wstrID = u"G:2";
  const TSmartPtr<CDBFriend> without = AddFriendNode(parent, user);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->GetName(), String("fr0"));
  EXPECT_EQ(without->m_iBestScore, -1);
  i64 score = 5;
  u32 rank = 9;
  String chapter("none");
  // On failure the rank is still reset to 0, while the score and the chapter keep what the caller
  // put in. A caller has to look at the result before using any of them.
  EXPECT_FALSE(GetScoreContextInfo(*without, score, rank, chapter));
  EXPECT_EQ(rank, 0u);
  EXPECT_EQ(score, 5);
  EXPECT_EQ(chapter, String("none"));

  // A score of 0 must count as a score, so "has one" cannot be tested as "greater than 0".
  user.SetScore(0, 3, MakeScoreContext(1, 0xFFFFFFFFu, String("chapter_2")));
  const TSmartPtr<CDBFriend> with = AddFriendNode(parent, user);
  ASSERT_TRUE(with);
  EXPECT_EQ(with->m_sDisplayName, StringW(u"Bea"));
  EXPECT_EQ(with->m_sPlayerId, StringW(u"G:2"));
  EXPECT_TRUE(GetScoreContextInfo(*with, score, rank, chapter));
  EXPECT_EQ(score, 0);
  EXPECT_EQ(rank, 3u);
  // The chapter name is rebuilt from the packed context, where "chapter_2" was kept as the number
  // 2.
  EXPECT_EQ(chapter, String("chapter_2"));
}

// From the top, the context holds 32 bits of seed, 8 of floor, 8 of chapter and 16 zero bits. With
// 1234, floor 3 and chapter 2 that is 0x000004D2, 03, 02 and 0000.
TEST(SocialNodesTest, TheScoreContextPacksSeedFloorAndChapter) {
  struct Case {
    u32 high;
    u32 floor;
    const char* board;
    u64 context;
  };
  // The floor keeps its low byte, so 0xFFFFFFFF packs as FF. The chapter is the number after the
  // last underscore, or the whole name if there is none: "chapter_12_4" gives 4 and "17" gives
  // 0x11. A 0x prefix is read as hexadecimal. No number gives 0, and so does 256, which does not
  // fit in the byte.
  const Case cases[] = {
      {1234, 3, "chapter_2", 0x000004D203020000ull},
      {1, 0xFFFFFFFFu, "chapter_1", 0x00000001FF010000ull},
      {77, 3, "chapter_1", 0x0000004D03010000ull},
      {0, 0, "chapter_12_4", 0x0000000000040000ull},
      {0, 0, "17", 0x0000000000110000ull},
      {0, 0, "chapter", 0},
      {0, 0, "chapter_", 0},
      {0, 0, "chapter_256", 0},
      {0, 0, "chapter_0x1F", 0x00000000001F0000ull},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeScoreContext(c.high, c.floor, String(c.board)), c.context) << c.board;

  // The way back looks at the chapter byte alone; different seeds and floors above it do not alter
  // the name.
  EXPECT_EQ(MakeChapterName(0x000004D203020000ull), String("chapter_2"));
  EXPECT_EQ(MakeChapterName(0x00000001FF010000ull), String("chapter_1"));
  // The floor lies in the top byte of the lower half, so cutting the context to 32 bits loses
  // nothing it needs. A floor of 0xFFFFFFFF comes back as 255, not as it went in.
  EXPECT_EQ(GetScoreContextFloor(static_cast<u32>(0x0000004D03010000ull)), 3u);
  EXPECT_EQ(GetScoreContextFloor(static_cast<u32>(0x00000001FF010000ull)), 255u);
}

}  // namespace
}  // namespace vost::test
