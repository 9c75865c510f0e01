// The headless floor (HeadlessFloor.h) played for 3600 ticks: the scripted
// player walks from its room into the guards' yard and shoots both guards.
// The run's transcript is the same on every run and matches the committed
// one by SHA-256 (data/floor/transcript.sha256; with VOST_WRITE_GOLDEN set
// the test writes the transcript and its digest there for review).

#include "HeadlessFloor.h"
#include "foundation/Sha256.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace vost::test {
namespace {

constexpr u32 kTicks = 3600;
/// A dead body leaves the world within this many ticks of its death (7 s).
constexpr u32 kBodyTicks = 7 * 60;
#define VOST_FLOOR_DATA VOST_SOURCE_DIR "/tests/game/ai/data/floor/"

std::string Digest(const std::string& text) {
  CSha256 sha;
  sha.Update(text.data(), text.size());
  u8 digest[CSha256::kDigestSize];
  sha.Final(digest);
  std::string hex;
  char pair[3];
  for (const u8 byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    hex += pair;
  }
  return hex;
}

std::string ReadText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

/// The first line where `a` and `b` differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream left(a), right(b);
  std::string l, r;
  for (u32 n = 1;; ++n) {
    const bool moreLeft = static_cast<bool>(std::getline(left, l));
    const bool moreRight = static_cast<bool>(std::getline(right, r));
    if (!moreLeft && !moreRight) return "none";
    if (l != r || moreLeft != moreRight) return "line " + std::to_string(n) + ": \"" + l + "\" vs \"" + r + "\"";
  }
}

/// One played floor, kept for every test of the suite: the run is the
/// expensive part.
class HeadlessFloorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pFloor = std::make_unique<CHeadlessFloor>();
    while (s_pFloor->GetTick() < kTicks) s_pFloor->Tick();
  }
  static void TearDownTestSuite() { s_pFloor.reset(); }
  static CHeadlessFloor& Floor() { return *s_pFloor; }
  static u32 At(const std::string& event) {
    const auto found = Floor().m_Events.find(event);
    return found == Floor().m_Events.end() ? 0 : found->second;
  }

  static std::unique_ptr<CHeadlessFloor> s_pFloor;
};

std::unique_ptr<CHeadlessFloor> HeadlessFloorTest::s_pFloor;

TEST_F(HeadlessFloorTest, TheLevelIsPopulatedFromItsLocators) {
  const std::string& transcript = Floor().GetTranscript();
  // Both guards stand where their locators put them.
  EXPECT_NE(transcript.find(" start\n"), std::string::npos);
  EXPECT_NE(transcript.find("    1 id 4 cell 26 30 "), std::string::npos);
  EXPECT_NE(transcript.find("    1 id 6 cell 31 33 "), std::string::npos);
  ASSERT_NE(Floor().Player(), nullptr);
  EXPECT_EQ(Floor().Player()->GetDef().GetName(), "player");
  // The local_actor's flow lines reached their characters through "signal".
  EXPECT_TRUE(Floor().Player()->GetVitals().m_bImmortal);
}

TEST_F(HeadlessFloorTest, ThePlayersShotsKillBothGuardsWhoDropLootAndLeave) {
  EXPECT_GT(Floor().m_uPlayerShots, 0u);
  for (const char* name : {"guard_1", "guard_2"}) {
    const u32 died = At(std::string("dead ") + name);
    ASSERT_GT(died, 0u) << name << " never died";
    EXPECT_EQ(Floor().WorldVariable((std::string("all_dead_") + name).c_str()), 1) << name;
    EXPECT_GE(At(std::string("marker dead ") + name), died) << name;
  }
  // Each guard's body has left the world within 7 s of its own death.
  u32 gone = 0;
  for (const auto& [event, tick] : Floor().m_Events) gone += event.rfind("gone ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(gone, 2u);
  for (const char* name : {"guard_1", "guard_2"}) {
    const auto id = Floor().m_GuardIds.find(name);
    ASSERT_NE(id, Floor().m_GuardIds.end()) << name;
    const u32 left = At("gone " + std::to_string(id->second));
    EXPECT_GT(left, At(std::string("dead ") + name)) << name;
    EXPECT_LE(left, At(std::string("dead ") + name) + kBodyTicks) << name;
  }
  EXPECT_EQ(Floor().Spawned("guard_1"), nullptr);
  EXPECT_EQ(Floor().Spawned("guard_2"), nullptr);
  u32 loot = 0;
  for (const auto& [event, tick] : Floor().m_Events) loot += event.rfind("loot ", 0) == 0 ? 1 : 0;
  EXPECT_GT(loot, 0u);
}

TEST_F(HeadlessFloorTest, TheGuardsInvestigateAttackAndHitTheImmortalPlayer) {
  // Seen, not only shot: the player stands in their view before it fires.
  const u32 noticed = At("investigate guard_1");
  EXPECT_GT(noticed, 0u);
  EXPECT_LT(noticed, CHeadlessFloor::kFirstShotTick);
  for (const char* name : {"guard_1", "guard_2"}) {
    const u32 investigated = At(std::string("investigate ") + name);
    const u32 attacked = At(std::string("combat ") + name);
    EXPECT_GT(investigated, 0u) << name;
    EXPECT_LT(investigated, CHeadlessFloor::kFirstShotTick) << name;
    EXPECT_GT(attacked, investigated) << name;
    EXPECT_EQ(Floor().WorldVariable((std::string("all_aggro_") + name).c_str()), 1) << name;
  }
  ASSERT_NE(Floor().Player(), nullptr);
  EXPECT_FALSE(Floor().Player()->IsDead());
  // Their shots reach the player, which they attacked before it shot back;
  // immortal, it keeps at least one point of health.
  ASSERT_FALSE(Floor().m_aPlayerHits.empty());
  EXPECT_GT(Floor().m_aPlayerHits.front(), std::min(At("combat guard_1"), At("combat guard_2")));
  EXPECT_LT(Floor().m_aPlayerHits.front(), CHeadlessFloor::kFirstShotTick);
  EXPECT_GE(Floor().Player()->GetHealth(), 1.0f);
}

TEST_F(HeadlessFloorTest, TheTranscriptIsTheSameOnEveryRunAndMatchesTheCommittedDigest) {
  // One floor at a time: the second run replaces the first.
  const std::string first = Floor().GetTranscript();
  s_pFloor.reset();
  SetUpTestSuite();
  const std::string& transcript = Floor().GetTranscript();
  EXPECT_EQ(FirstDifference(first, transcript), "none");

  const std::string digest = Digest(transcript);
  if (std::getenv("VOST_WRITE_GOLDEN")) {
    std::ofstream(VOST_FLOOR_DATA "transcript.txt", std::ios::binary) << transcript;
    std::ofstream(VOST_FLOOR_DATA "transcript.sha256", std::ios::binary) << digest << "\n";
  }
  EXPECT_EQ(digest + "\n", ReadText(VOST_FLOOR_DATA "transcript.sha256"))
      << "first difference from the committed transcript: "
      << FirstDifference(transcript, ReadText(VOST_FLOOR_DATA "transcript.txt"));
}

}  // namespace
}  // namespace vost::test
