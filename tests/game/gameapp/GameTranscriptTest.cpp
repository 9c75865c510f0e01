// The transcript's snapshot of a world: its objects in id order with their
// kind, definition, position in 1/256 units and health, the local player's
// weapon, and the stage tracker; every real rounded to an integer. (The
// test's characters skip their set-up, so they have no health to tell.)
// And the player's fight as it happens: the hits it takes and deals, and
// the AI's changes of mode.

#include "../../foundation/ExternalTool.h"
#include "../characters/DamageFixtures.h"
#include "../characters/SetupFixtures.h"
#include "../gameworld/LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "gameapp/GameTranscript.h"
#include "gameworld/GameLocator.h"
#include "gameworld/LocatorContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace vost::test {
namespace {

/// A character that skips its own set-up (its definition has no puppet).
class CTranscriptTestCharacter : public CGameCharacter {
  VOST_DECLARE_CLASS_RECORD()

 public:
  // Naming CWorldObject's version passes over the set-up CGameCharacter would do, so the bare
  // definitions these tests make are enough to create one.
  bool InitFromDef() override { return CWorldObject::InitFromDef(); }
};
VOST_DEFINE_CLASS_RECORD(CTranscriptTestCharacter, "ttCH", "transcript_test_char");

// Packs a cell into one position key: x in the low 16 bits, z in the high 16, each shifted by
// 32767 so that negative cells fit. Cell(-3, 7) holds 32764 and 32774. Outside -32767 to 32768, x
// would spill into z's half.
u32 Cell(i32 x, i32 z) { return u32(x + 32767) | (u32(z + 32767) << 16); }

TEST(GameTranscriptTest, ASnapshotListsTheWorldsObjectsInIdOrderWithWholeNumbers) {
  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CLevelTestWorld> world{new CLevelTestWorld(app.Services())};
  // The class has to be in the registry before the locators are added, since the definitions below
  // name it by "transcript_test_char".
  CDBFactory::GetRegistry(*app.GetDBManager(), "worldobject")->Insert(&CTranscriptTestCharacter::ms_ClassRecord);
  app.Def("game.player.no_armor", "transcript_test_char");
  app.Def("game.spawns.start", "startpoint");
  app.Def("game.spawns.crate", "transcript_test_char");
  world->m_spLocators->SetSourceNode(app.Path("world.locators"));
  const auto add = [&](const char* name, const char* def, i32 x, i32 z) {
    TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
    locator->SetName(name);
    locator->SetString("d", def);
    locator->m_uPositionKey = Cell(x, z);
    EXPECT_TRUE(world->m_spLocators->AddInstance(CDBNodePtr(locator.Get())));
  };
  add("crate_a", "/game.spawns.crate", -3, 7);
  add("start", "/game.spawns.start", 2, 3);
  add("crate_b", "/game.spawns.crate", 0, 0);
  ASSERT_NE(world->m_LocalPlayer.Get(), nullptr);

  ScratchDir dir;
  const std::string path = (dir.GetPath() / "t.txt").string();
  CGameTranscript transcript;
  ASSERT_TRUE(transcript.Open(path.c_str()));
  // The world is asked for through this function, so it must be set before OnSnapshot.
  transcript.SetWorldSource([&]() -> CGameWorld* { return world.Get(); });
  transcript.OnSnapshot();
  // Closed before the file is read back, so that no line is still waiting in a buffer.
  ASSERT_TRUE(transcript.Close());
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();

  // Ids in order, whatever order the objects were made in.
  std::vector<u32> ids;
  // The groups are id, definition, x, y, z and health. Each number must be whole to match, so an
  // object written with a fraction drops out and the count below falls short.
  const std::regex object(
      "0 1 object ([0-9]+) CGameCharacter (\\S+) at (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) "
      "health (-?[0-9]+)\n");
  std::string positions;
  for (std::sregex_iterator it(lines.begin(), lines.end(), object), end; it != end; ++it) {
    // Compared as numbers, because as text "10" would sort before "9".
    ids.push_back(static_cast<u32>(std::stoul((*it)[1])));
    positions += (*it)[3].str() + "," + (*it)[4].str() + "," + (*it)[5].str() + " ";
  }
  // The two crates and the local player, whose definition is game.player.no_armor.
  ASSERT_EQ(ids.size(), 3u) << lines;
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << lines;
  // Characters without a puppet stand nowhere in particular.
  EXPECT_EQ(positions, "0,0,0 0,0,0 0,0,0 ") << lines;
  // A dash fills the place of a name that is missing, so a line keeps its number of words.
  EXPECT_NE(lines.find("0 1 snapshot state -\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("0 1 player weapon -\n"), std::string::npos) << lines;
  EXPECT_TRUE(std::regex_search(lines, std::regex("0 1 tracker total -?[0-9]+ rating -?[0-9]+\n"))) << lines;
  // Searches the whole text, so it also covers the lines the patterns above do not look at. The
  // dots in definition paths do not count, as they have no digit on both sides.
  EXPECT_FALSE(std::regex_search(lines, std::regex("[0-9][.][0-9]"))) << lines;
}

TEST(GameTranscriptTest, EachSpecialChosenIsALineAsItHappens) {
  ScratchDir dir;
  const std::string path = (dir.GetPath() / "t.txt").string();
  CGameTranscript transcript;
  ASSERT_TRUE(transcript.Open(path.c_str()));
  // No world source is set here: these lines are made from the arguments alone. The last argument
  // picks "used" or "refused", and the empty name of the third call becomes a dash.
  transcript.OnSpecialChosen(1, String("speed_boost"), true);
  transcript.OnSpecialChosen(4, String("bullet_time"), false);
  transcript.OnSpecialChosen(-1, String(), false);
  ASSERT_TRUE(transcript.Close());
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "0 1 special 1 speed_boost used\n0 1 special 4 bullet_time refused\n0 1 special -1 - refused\n");
}

class GameTranscriptWorldTest : public SetupTest {};

TEST_F(GameTranscriptWorldTest, PositionsAreIn256thsOfAUnitAndHealthIsRounded) {
  CSetupCharacter& player = Make(Copy("grunt"), true);
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = Vec3{1.5f, 0.25f, -2.7f};
  player.SetTransform(transform);
  player.UpdateTransform(nullptr, 0);
  // Attached for the write only and detached right after it, so the fixture gets its world back
  // without the extra object.
  m_World->AttachObject(&player);
  ScratchDir dir;
  const std::string path = (dir.GetPath() / "t.txt").string();
  CGameTranscript transcript;
  ASSERT_TRUE(transcript.Open(path.c_str()));
  transcript.WriteWorld(*m_World);
  ASSERT_TRUE(transcript.Close());
  m_World->DetachObject(&player);
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  // 1.5 is 384, 0.25 is 64, -2.7 is -691.2.
  const std::string health = std::to_string(std::lround(player.GetHealth()));
  // The negative z tells rounding from flooring, which would give -692. The space before "grunt"
  // and the line's end keep a longer name or number from matching.
  EXPECT_NE(lines.find(" grunt at 384 64 -691 health " + health + "\n"), std::string::npos) << lines;
  // A health of zero would also match the line above if the set-up had been skipped, so this shows
  // that a real value was written.
  EXPECT_GT(player.GetHealth(), 0.0f);
}

class GameTranscriptFightTest : public DamageTest {
 protected:
  /// What the transcript, as the run's observer, writes while `play` runs.
  static std::string Written(const std::function<void()>& play) {
    ScratchDir dir;
    const std::string path = (dir.GetPath() / "t.txt").string();
    CGameTranscript transcript;
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this function
    // returns a string.
    EXPECT_TRUE(transcript.Open(path.c_str()));
    // The observer is a plain pointer to a local, so it is set just around the play and cleared
    // before the transcript goes out of scope.
    IRunObserver::Set(&transcript);
    play();
    IRunObserver::Set(nullptr);
    EXPECT_TRUE(transcript.Close());
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Reads the target's health at the time of the call, so it must be called right after the hit it
  // describes and before the next one. The damage is given already rounded.
  static std::string Hurt(const CGameCharacter& target, const CGameCharacter& attacker, i32 damage) {
    return "0 1 hurt slime " + std::to_string(target.GetId()) + " by slime " + std::to_string(attacker.GetId()) +
           " damage " + std::to_string(damage) + " health " + std::to_string(std::lround(target.GetHealth())) +
           " shield 0\n";
  }
};

TEST_F(GameTranscriptFightTest, ThePlayersHitsTakenAndDealtAndTheAIsModesAreWritten) {
  CGameCharacter& player = Slime(true);
  CGameCharacter& creature = Slime();
  CGameCharacter& other = Slime();
  std::string expected;
  const std::string lines = Written([&] {
    // 25.4 is written as 25, while the health in the line is rounded separately from what the
    // player has left.
    Send(player, {.amount = 25.4f, .attacker = creature.GetId()});
    expected += Hurt(player, creature, 25);
    Send(creature, {.amount = 10.0f, .attacker = player.GetId()});
    expected += Hurt(creature, player, 10);
    // Neither the player's nor taking anything: no line.
    Send(other, {.amount = 10.0f, .attacker = creature.GetId()});
    Send(player, {.amount = 0.0f, .attacker = creature.GetId()});
    // A first think's idling is no change; leaving a fight is.
    creature.SetAI(CAIController::Create(&creature));
    creature.GetAI()->m_Brain.Think(1.0f / 60.0f);
    // Puts the creature in a fight by hand, which writes nothing itself. The next think takes it
    // back to idle, and that change gives the one AI line.
    creature.GetAI()->m_Brain.m_uMode = kAIModeAttack;
    creature.GetAI()->m_Brain.Think(1.0f / 60.0f);
    expected += "0 1 ai slime " + std::to_string(creature.GetId()) + " idle move_randomly\n";
  });
  // Compares the whole text, so a line from the two silent hits or from the first think would fail
  // here.
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace vost::test
