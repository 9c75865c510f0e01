// The character's script commands, sent as console lines through the
// database's parser: values, healing, afflictions, carried things, the
// faction, placement, orders, cloaking and the camera shake.

#include "CommandFixtures.h"
#include "cameras/UICameraChase.h"
#include "items/GameWeapon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

// Sends whole console lines to a character through Run and checks both the integer answer and the
// state the command left behind. Many verbs answer 1 even when they change nothing, so the answer
// alone proves little and the fields, lists or recorded controller calls are read as well. Several
// tests run a table of lines in order on one character, so a row starts from what the row before
// it left. Controllers that record their calls are attached where a verb should reach the AI.
TEST_F(CommandTest, VerbsSetTheCharactersValuesInAnyLetterCase) {
  CGameCharacter& c = Slime();
  // Lowered first, so that the heal row has something to change.
  c.GetVitals().m_fHealth = 10.0f;
  const float full = c.GetVitals().GetMaxHealth();
  const struct {
    const char* line;
    i32 answer;
    // Points into the character itself, so reading it after the line has run gives the new value.
    const float* field;
    float value;
  } cases[] = {
      {"signal me FULLHEAL", 1, &c.GetVitals().m_fHealth, full},
      {"signal me oov", 1, &c.m_fKeepActiveTime, 20.0f},
      {"signal me oov 500", 1, &c.m_fKeepActiveTime, 120.0f},
      {"signal me oov 0", 1, &c.m_fKeepActiveTime, 2.0f},
      {"signal me Health_Regen 2.5", 1, &c.GetVitals().m_fHealthRegen, 2.5f},
      {"signal me shield_regen_delay 50%", 1, &c.GetVitals().m_fShieldDelay, 0.5f},
      {"signal me shield_regen -3", 1, &c.GetVitals().m_fShieldRegen, -3.0f},
  };
  // The rows show how arguments are read: oov without a number gives 20, while 500 and 0 are held
  // to the limits 120 and 2. A percentage is divided by 100, so 50% becomes 0.5, and a negative
  // regeneration is stored as given.
  for (const auto& k : cases) {
    EXPECT_EQ(Run(c, k.line), k.answer) << k.line;
    EXPECT_EQ(*k.field, k.value) << k.line;
  }
  // A signal without a verb answers 0, but an unknown verb answers 1, so a 1 does not mean that
  // the verb was recognised.
  EXPECT_EQ(Run(c, "signal me"), 0);
  EXPECT_EQ(Run(c, "signal me dance wildly"), 1);
}

// A name is turned into its number, a number is stored without a check against a list, and a
// fraction is cut off, so 4.7 gives 4.
TEST_F(CommandTest, FactionTakesANameOrANumberAsWritten) {
  CGameCharacter& c = Slime();
  const struct {
    const char* line;
    i32 faction;
  } cases[] = {{"signal me faction Graywater", 3},
               {"signal me faction 0", 0},
               {"signal me faction 3", 3},
               {"signal me faction 9", 9},
               {"signal me faction 4.7", 4}};
  // The 0 between the two rows that expect 3 makes sure the second 3 is really written and not
  // left over from the name.
  for (const auto& k : cases) {
    EXPECT_EQ(Run(c, k.line), 1) << k.line;
    EXPECT_EQ(c.GetFaction(), k.faction) << k.line;
  }
}

// Checks the timer rules through the vitals and the start of an affliction through the
// controller's recorded "state" calls. The timer is capped at 9000 and a shorter request never
// cuts it down.
TEST_F(CommandTest, AfflictClampsKeepsTheLongerTimeAndRestartsBurning) {
  CGameCharacter& c = Slime();
  CRecordingAI& ai = RecordAI(c);
  EXPECT_EQ(Run(c, "signal me afflict 3 10000"), 1);
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[3], 9000.0f);
  EXPECT_EQ(std::count(ai.m_Calls.begin(), ai.m_Calls.end(), "state 3 1"), 1);
  EXPECT_EQ(Run(c, "signal me afflict 3 5"), 1);
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[3], 9000.0f);
  // The controller is told again although the timer kept its 9000, because kind 3 restarts on each
  // command.
  EXPECT_EQ(std::count(ai.m_Calls.begin(), ai.m_Calls.end(), "state 3 1"), 2);

  // Other kinds only start once; bad kinds and protection change nothing.
  EXPECT_EQ(Run(c, "signal me afflict 7 2"), 1);
  EXPECT_EQ(Run(c, "signal me afflict 7 4"), 1);
  // The longer of 2 and 4 wins, yet the controller heard of kind 7 just once.
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[7], 4.0f);
  EXPECT_EQ(std::count(ai.m_Calls.begin(), ai.m_Calls.end(), "state 7 1"), 1);
  // Calls and timers are copied here, so that each refused command below can be compared with the
  // state before it.
  const std::vector<std::string> before = ai.m_Calls;
  float timers[CGameCharacter::kAfflictionCount];
  std::copy(std::begin(c.GetVitals().m_afAfflictionTimers), std::end(c.GetVitals().m_afAfflictionTimers), timers);
  // Kinds outside the timer array are refused at both ends, still with the answer 1.
  EXPECT_EQ(Run(c, "signal me afflict 13 5"), 1);
  EXPECT_EQ(Run(c, "signal me afflict -1 5"), 1);
  // A running status 2 blocks the affliction. It is cleared again before the no-damage flag is
  // set, so that each protection is tested alone.
  c.GetVitals().SetStatusTimer(2, 1.0f);
  EXPECT_EQ(Run(c, "signal me afflict 1 5"), 1);
  c.GetVitals().SetStatusTimer(2, 0.0f);
  c.GetVitals().m_bNoDamage = 1;
  EXPECT_EQ(Run(c, "signal me afflict 1 5"), 1);
  EXPECT_TRUE(std::equal(std::begin(timers), std::end(timers), c.GetVitals().m_afAfflictionTimers));
  EXPECT_EQ(ai.m_Calls, before);
}

// The optional last argument means something different for each verb: 0 on give_item keeps the
// item from dropping on death, and 0 on drop_item drops one item instead of all that match.
TEST_F(CommandTest, ItemVerbsGiveDropAndIgnoreUnknownURLs) {
  CGameCharacter& c = Slime();
  const CDBNodePtr token = m_App.Node("/game.item.token");
  EXPECT_EQ(Run(c, "signal me give_item /game.item.token 0"), 1);
  ASSERT_EQ(c.GetGear().CountItemsWithDef(token), 1u);
  EXPECT_FALSE(c.GetGear().GetItems()[0]->IsDropOnDeath());
  EXPECT_EQ(Run(c, "signal me give_item /game.item.token"), 1);
  EXPECT_EQ(Run(c, "signal me give_item /game.item.token"), 1);
  ASSERT_EQ(c.GetGear().CountItemsWithDef(token), 3u);
  // Index 2 is the last one given, without the argument, so it drops on death by default.
  EXPECT_TRUE(c.GetGear().GetItems()[2]->IsDropOnDeath());
  EXPECT_EQ(Run(c, "signal me give_item /game.item.nothing"), 1);
  EXPECT_EQ(Run(c, "signal me drop_item /game.item.nothing"), 1);
  EXPECT_EQ(Run(c, "signal me give_item"), 1);
  // Counts the whole list and not just the tokens, so an item made from the unknown URL or the
  // missing argument would show.
  EXPECT_EQ(c.GetGear().GetItems().GetCount(), 3u);

  EXPECT_EQ(Run(c, "signal me drop_item /game.item.token 0"), 1);
  EXPECT_EQ(c.GetGear().CountItemsWithDef(token), 2u);
  EXPECT_EQ(Run(c, "signal me drop_item /game.item.token"), 1);
  EXPECT_EQ(c.GetGear().CountItemsWithDef(token), 0u);
  EXPECT_EQ(Run(c, "signal me discard_all_weapons"), 1);
  EXPECT_TRUE(c.GetGear().GetWeapons().IsEmpty());
}

// A locator names a cell, and the character is put at its centre: cell (4, -2) gives x 4.5 and z
// -1.5. Without a look-at cell it faces along +x.
TEST_F(CommandTest, TeleportStandsOnTheCellFacingItsLookAtCell) {
  CGameCharacter& c = Slime();
  AddLocator("plain", 4, -2);
  AddLocator("turned", 10, 10, CWorldGrid::MakeKey(11, 11));
  ASSERT_EQ(Run(c, "signal me teleport plain"), 1);
  c.UpdateTransform(nullptr, 0);
  EXPECT_EQ(c.GetPosition(), (Vec3{4.5f, 0.0f, -1.5f}));
  EXPECT_EQ(c.GetForward(), (Vec3{1, 0, 0}));
  ASSERT_EQ(Run(c, "signal me teleport turned"), 1);
  c.UpdateTransform(nullptr, 0);
  EXPECT_EQ(c.GetPosition(), (Vec3{10.5f, 0.0f, 10.5f}));
  // From cell (10, 10) to (11, 11) the direction is (1, 1), which at unit length is about 0.707 on
  // each axis.
  const float half = std::sqrt(0.5f);
  EXPECT_NEAR(c.GetForward().x, half, 1e-6f);
  EXPECT_NEAR(c.GetForward().z, half, 1e-6f);
  // A missing or unknown locator answers 0 here, unlike the item verbs, which answer 1.
  for (const char* line : {"signal me teleport", "signal me teleport nowhere", "signal me relocate nowhere"}) {
    EXPECT_EQ(Run(c, line), 0) << line;
  }
  // Updated once more before the check, so a place left pending by a failed command would show.
  c.UpdateTransform(nullptr, 0);
  EXPECT_EQ(c.GetPosition(), (Vec3{10.5f, 0.0f, 10.5f}));

  // Relocating gives the controller the new place as its home.
  COrderAI& ai = OrderAI(c);
  ASSERT_EQ(Run(c, "signal me relocate plain"), 1);
  EXPECT_EQ(ai.m_iSetups, 1);
  // Row 3 of the matrix handed to the controller is the position and row 2 the forward direction.
  EXPECT_EQ(ai.m_SetupAt[3], (Vec3{4.5f, 0.0f, -1.5f}));
  EXPECT_EQ(ai.m_SetupAt[2], (Vec3{1, 0, 0}));
}

TEST_F(CommandTest, CheckpointsAreTheLocalPlayersAlone) {
  CGameCharacter& player = Slime(true);
  CGameCharacter& other = Slime();
  CDBGameLocator& start = AddLocator("start", 1, 1);
  // Answers 1 even though nothing is stored for a character that is not the local player.
  EXPECT_EQ(Run(other, "signal me checkpoint start"), 1);
  EXPECT_EQ(other.m_pCheckpoint.Get(), nullptr);
  EXPECT_EQ(Run(player, "signal local_actor checkpoint start"), 1);
  EXPECT_EQ(player.m_pCheckpoint.Get(), &start);
}

TEST_F(CommandTest, ControllerVerbsGiveOrdersAndNeedAController) {
  CGameCharacter& c = Slime();
  CGameCharacter& buddy = Slime();
  // A locator with a spawned object stands for that object when an order names it; an empty one is
  // itself the target.
  AddLocator("me_spot", 2, 2).m_SpawnedObject = &c;
  AddLocator("buddy_spot", 3, 3).m_SpawnedObject = &buddy;
  CDBGameLocator& empty = AddLocator("empty_spot", 5, 5);
  AddPath("road");
  for (const char* line :
       {"signal me guard", "signal me noorder", "signal me follow road", "signal me patrol_path road",
        "signal me patrol_oneway", "signal me shoot buddy_spot", "signal me interact buddy_spot"}) {
    // Without a controller each of these verbs answers 0, even where the names are valid.
    EXPECT_EQ(Run(c, line), 0) << line;
  }

  COrderAI& ai = OrderAI(c);
  const struct {
    const char* line;
    i32 answer;
    i32 mode;
    i32 priority;
    CRefObject* target;
  } cases[] = {
      {"signal me guard combat", 1, 1, 0x100003E7, nullptr},
      {"signal me guard", 1, 1, 8, nullptr},
      {"signal me follow buddy_spot investigate", 1, 4, 3, &buddy},
      {"signal me follow me_spot", 0, 4, 3, &buddy},  // itself: the order stays
      {"signal me interact buddy_spot", 0, 4, 3, &buddy},
      {"signal me goto empty_spot guard", 1, 4, 1, &empty},
      {"signal me shoot buddy_spot combat", 1, 7, 0x100003E7, &buddy},
      {"signal me shoot road", 0, 7, 0x100003E7, &buddy},
      {"signal me follow", 0, 7, 0x100003E7, &buddy},
      {"signal me follow nowhere", 0, 7, 0x100003E7, &buddy},
      {"signal me noorder", 1, 0, 0, nullptr},
  };
  // The last word of a line picks the priority: investigate gives 3, guard 1 and combat
  // 0x100003E7. A line that answers 0 must leave mode, priority and target alone, so its row
  // repeats the values of the last order that was taken.
  for (const auto& k : cases) {
    EXPECT_EQ(Run(c, k.line), k.answer) << k.line;
    EXPECT_EQ(ai.Mode(), k.mode) << k.line;
    EXPECT_EQ(ai.Priority(), k.priority) << k.line;
    EXPECT_EQ(ai.Target(), k.target) << k.line;
  }
  // A path can be followed although it could not be shot at above; the target is then the path
  // object.
  EXPECT_EQ(Run(c, "signal me follow road"), 1);
  EXPECT_EQ(ai.Mode(), 4);
  CRefObject* road = m_World->m_spPaths->FindInstance(String("road"));
  ASSERT_NE(road, nullptr);
  EXPECT_EQ(ai.Target(), road);

  // The word none reaches the controller as an empty path name, recorded as "path " with nothing
  // after it.
  EXPECT_EQ(Run(c, "signal me patrol_path none"), 1);
  EXPECT_EQ(Run(c, "signal me patrol_path road"), 1);
  EXPECT_EQ(Run(c, "signal me patrol_oneway"), 1);
  EXPECT_TRUE(ai.OneWay());
  EXPECT_EQ(Run(c, "signal me patrol_oneway 0"), 1);
  EXPECT_FALSE(ai.OneWay());
  EXPECT_EQ(std::count(ai.m_Calls.begin(), ai.m_Calls.end(), "path "), 1);
  EXPECT_EQ(std::count(ai.m_Calls.begin(), ai.m_Calls.end(), "path road"), 1);
}

// Sneak and reload answer 0 even when they take effect, so their result is read from the motion
// and the gear.
TEST_F(CommandTest, ActionVerbsAnswerOneOnlyForInteract) {
  CGameCharacter& c = Slime();
  c.GetMotion().m_bCrouched = 1;
  EXPECT_EQ(Run(c, "signal me action sneak"), 0);
  EXPECT_EQ(c.GetMotion().m_bCrouched, 0);
  // Nothing to reload: nothing starts, the answer is the same.
  EXPECT_EQ(Run(c, "signal me action reload"), 0);
  EXPECT_FALSE(c.GetGear().IsReloading());
  c.GetGear().GiveWeapon(m_App.Node("/game.weapon2h.rifle"), false);
  ASSERT_TRUE(c.GetGear().SelectWeapon(0));
  // Sets a low magazine, so that the reload has something to do.
  c.GetGear().GetCurrentWeapon()->m_iMagazine = 3;
  // Makes sure that selecting the weapon did not start a reload by itself.
  ASSERT_FALSE(c.GetGear().IsReloading());
  EXPECT_EQ(Run(c, "signal me action reload"), 0);
  EXPECT_TRUE(c.GetGear().IsReloading());
  EXPECT_EQ(Run(c, "signal me action dance"), 0);
  EXPECT_EQ(Run(c, "signal me action interact"), 1);
}

// The timer is only ever raised to 5 seconds: 4 becomes 5, while 6 stays 6.
TEST_F(CommandTest, InvisibleCloaksForFiveSecondsWithoutShortening) {
  CGameCharacter& c = Slime();
  const u32 invisible = CGameCharacter::kStatusInvisible;
  EXPECT_EQ(Run(c, "signal me invisible"), 1);
  EXPECT_EQ(c.GetVitals().m_afStatusTimers[invisible], 5.0f);
  // The rate is one over the duration: 1 / 5 = 0.2.
  EXPECT_EQ(c.GetVitals().m_afStatusRates[invisible], 0.2f);
  EXPECT_EQ(c.m_fCloak, 1.0f);
  c.GetVitals().SetStatusTimer(invisible, 4.0f);
  EXPECT_EQ(Run(c, "signal me invisible"), 1);
  EXPECT_EQ(c.GetVitals().m_afStatusTimers[invisible], 5.0f);
  c.GetVitals().SetStatusTimer(invisible, 6.0f);
  EXPECT_EQ(Run(c, "signal me invisible"), 1);
  EXPECT_EQ(c.GetVitals().m_afStatusTimers[invisible], 6.0f);
}

TEST_F(CommandTest, RumbleShakesTheChaseCameraByDistance) {
  CGameCharacter& near = Slime();
  CGameCharacter& far = Spawn("/damage_tests.slime", {20, 0, 0});
  m_World->m_spChaseCamera = new CUICameraChase();
  CUICameraChase& camera = *m_World->m_spChaseCamera;
  // With the focus on the near character its distance is zero, so its shake arrives at full
  // strength.
  camera.m_vFocus = near.GetPosition();
  // The same 50% comes through as 0.32 from the far character and 0.5 from the near one. The
  // strengths rise from step to step, so nothing here shows what a weaker shake does to a stronger
  // one.
  EXPECT_EQ(Run(far, "signal me rumble 50%"), 1);
  EXPECT_NEAR(camera.m_fShakeStrength, 0.32f, 1e-6f);
  EXPECT_EQ(Run(near, "signal me rumble 50%"), 1);
  EXPECT_NEAR(camera.m_fShakeStrength, 0.5f, 1e-6f);
  // A request far above full strength is held at 1.
  EXPECT_EQ(Run(near, "signal me rumble 300"), 1);
  EXPECT_NEAR(camera.m_fShakeStrength, 1.0f, 1e-6f);
}

}  // namespace
}  // namespace vost::test
