// The passive set pieces of data/db/objects.hxx: the alarm following its
// channel with its beacon, and the ship landing and taking off with its
// clips, effects, idle effect and footprint.

#include "DoorFixtures.h"
#include "effects/DBGameFX.h"
#include "objects/GameAlarm.h"
#include "objects/GameShip.h"

#include <cmath>

namespace vost::test {
namespace {

// Checks two objects that nobody can use and that follow outside input instead: an alarm reads a
// world channel, a ship obeys script verbs. The shared pattern is to spawn the piece, change a
// channel or send a verb, call Tick and look at flags, clips and the effects list. Most ship verbs
// only store a request that the next Tick carries out, while the jump verbs act within the call.
// Checks before a Tick are therefore as deliberate as those after it.
const Vec3 kAlarmAt{20.5f, 0, 20.5f};
// The .5 puts the position in the middle of a cell; cutting it off gives cell 30, 30, which the
// footprint test looks up.
const Vec3 kShipAt{30.5f, 0, 30.5f};
/// The last key of the ship's 30-key clips, where a jump leaves them.
constexpr float kLastKey = 29.0f;

class SetPieceTest : public DoorFixture {
 protected:
  SetPieceTest() { m_App.Load(VOST_SOURCE_DIR "/data/db", "objects.hxx"); }
  // The query is the second word; the first is a filler.
  static bool Query(CGameObject& object, const char* query) { return object.OnScriptQuery(Words({"q", query})); }
  // Needs an alarm whose beacon was found, as the part is dereferenced unchecked.
  static bool Hidden(const CGameAlarm& alarm) { return alarm.m_ActiveObject->IsHidden(); }
  CDBNodePtr Fx(const char* name) { return Root().ResolveString(String("/game.fx.obj.") + name); }
  CGameEffects& Effects() { return *m_World->m_spEffects; }
  /// Whether an effect of `name` plays at the ship's centre.
  bool PlaysAt(const char* name, const CGameShip& ship) {
    // The small radius accepts an effect at the centre itself. The definition tells a take-off or
    // landing effect from the idle one, which plays at the same point.
    return Effects().FindNearest(Fx(name), *ship.GetCenter(), 0.01f) != nullptr;
  }
};

TEST_F(SetPieceTest, AnAlarmIsOnWhileItsChannelIsSet) {
  // The largest float below 0.0001. Together with the row for 0.0001 itself it pins the limit as
  // inclusive: just below is off, exactly on it is on.
  const float below = std::nextafter(0.0001f, 0.0f);
  const struct {
    const char* channel;  // the instance's, null for the definition's (3)
    float value;          // of channel 3
    // Channel -1 is on whatever the values are. With channel 3 at 1, an alarm on 0, 256 or 7 stays
    // off, so the instance's channel replaces the definition's and numbers outside the usable
    // range read as off.
    bool on;
  } cases[] = {{nullptr, 0.0f, false}, {nullptr, below, false}, {nullptr, 0.0001f, true}, {nullptr, 1.0f, true},
               {"-1", 0.0f, true},     {"0", 1.0f, false},      {"256", 1.0f, false},     {"7", 1.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.channel ? c.channel : "def") << " " << c.value);
    NewWorld();
    m_World->SetChannelValue(3, c.value);
    TSmartPtr<CGameAlarm> alarm = Spawn<CGameAlarm>("alarm", "alarm1", kAlarmAt, [&c](CWorldLocator& at) {
      // Left unset for the null rows, so that the definition's channel applies.
      if (c.channel) at.SetI32("channel", std::atoi(c.channel));
    });
    ASSERT_NE(alarm->m_ActiveObject.Get(), nullptr);
    EXPECT_EQ(alarm->m_ActiveObject->GetName(), String("beacon"));
    // The alarm takes its state from the channel in its update, so the checks need a tick first.
    Tick(0.25f);
    EXPECT_EQ(alarm->IsStateOn(), c.on);
    EXPECT_EQ(Query(*alarm, "IsStateOn"), c.on);
    EXPECT_EQ(Hidden(*alarm), !c.on);
  }
}

TEST_F(SetPieceTest, TheBeaconFollowsTheChannelEveryUpdate) {
  TSmartPtr<CGameAlarm> alarm = Spawn<CGameAlarm>("alarm", "alarm1", kAlarmAt);
  EXPECT_TRUE(m_World->IsActiveObject(alarm.Get()));
  // Goes on, off and on again with one alarm; 0.5 shows that a partial value counts as on.
  for (float value : {1.0f, 0.0f, 0.5f}) {
    m_World->SetChannelValue(3, value);
    Tick(0.25f);
    EXPECT_EQ(Hidden(*alarm), value == 0.0f) << value;
  }
}

TEST_F(SetPieceTest, AnAlarmWithoutChannelOrPartIsOnAndShowsNothing) {
  // A definition made on the spot with no channel key, which gives -1, and a part name that
  // matches nothing, which leaves the beacon null. The tick below must cope with that null.
  CDBNodePtr bare = Root().ResolveString("/game.obj").FindOrCreateChild("game_objalarm_def", "bare_alarm");
  bare->SetString("active_obj", "no_such_part");
  TSmartPtr<CGameAlarm> alarm = Spawn<CGameAlarm>("bare_alarm", "alarm1", kAlarmAt);
  EXPECT_EQ(alarm->m_iChannel, -1);
  EXPECT_EQ(alarm->m_ActiveObject.Get(), nullptr);
  Tick(0.25f);
  EXPECT_TRUE(Query(*alarm, "IsStateOn"));
}

TEST_F(SetPieceTest, NobodyUsesAnAlarmAndItIgnoresOnAndOff) {
  m_World->SetChannelValue(3, 1.0f);
  TSmartPtr<CGameAlarm> alarm = Spawn<CGameAlarm>("alarm", "alarm1", kAlarmAt);
  EXPECT_FALSE(alarm->Interact(m_Player.Get()));
  EXPECT_FALSE(alarm->CanBeUsed());
  EXPECT_EQ(alarm->GetHudIcon(), nullptr);
  EXPECT_EQ(alarm->GetWorldIcon(), nullptr);
  // The channel has the last word: "off" does not outlast an update while the channel is set, and
  // "on" below does not while it is zero.
  alarm->OnScriptCommand(Words({"signal", "alarm1", "off"}));
  Tick(0.25f);
  EXPECT_TRUE(alarm->IsStateOn());
  m_World->SetChannelValue(3, 0.0f);
  alarm->OnScriptCommand(Words({"signal", "alarm1", "on"}));
  Tick(0.25f);
  EXPECT_FALSE(alarm->IsStateOn());
}

TEST_F(SetPieceTest, AShipIsPlacedLandedWithItsIdleEffectAndNoLandingEffect) {
  TSmartPtr<CGameShip> ship = Spawn<CGameShip>("ship", "ship1", kShipAt);
  EXPECT_TRUE(ship->m_bLanded && ship->m_bRequestedLanded);
  CSGAnimation* node = ship->m_Animation.Get();
  ASSERT_NE(node, nullptr);
  // A missing clip has a negative index, which would become a huge number in the cast to u32
  // below, so the test stops here.
  ASSERT_GE(ship->m_iLandingClip, 0);
  ASSERT_GE(ship->m_iTakeoffClip, 0);
  EXPECT_TRUE(node->IsClipPlaying(ship->m_iLandingClip));
  // The clip stands at its end rather than its start: a ship placed on the ground does not play
  // its landing.
  EXPECT_NEAR(node->GetClipTime(static_cast<u32>(ship->m_iLandingClip)), kLastKey, 1e-3f);
  ASSERT_NE(ship->m_spIdleFxInstance, nullptr);
  // One effect in total, and it is the idle one, so no landing effect was started.
  EXPECT_EQ(Effects().GetCount(), 1u);
  EXPECT_EQ(Effects().GetAt(0), ship->m_spIdleFxInstance.Get());
  EXPECT_TRUE(Query(*ship, "IsStateOn"));
  // Nobody is offered the ship.
  EXPECT_FALSE(ship->Interact(m_Player.Get()));
  EXPECT_FALSE(ship->CanBeUsed());
  EXPECT_EQ(ship->GetHudIcon(), nullptr);
  EXPECT_EQ(ship->GetWorldIcon(), nullptr);
}

TEST_F(SetPieceTest, AShipPlacedAirborneHasItsTakeOffClipAtItsEnd) {
  TSmartPtr<CGameShip> ship =
      Spawn<CGameShip>("ship", "ship1", kShipAt, [](CWorldLocator& at) { at.SetBool("start_landed", false); });
  EXPECT_FALSE(ship->m_bLanded);
  EXPECT_TRUE(ship->m_Animation->IsClipPlaying(ship->m_iTakeoffClip));
  EXPECT_NEAR(ship->m_Animation->GetClipTime(static_cast<u32>(ship->m_iTakeoffClip)), kLastKey, 1e-3f);
  EXPECT_EQ(ship->m_spIdleFxInstance, nullptr);
  EXPECT_EQ(Effects().GetCount(), 0u);
  EXPECT_FALSE(Query(*ship, "IsStateOn"));
}

TEST_F(SetPieceTest, RequestsTakeEffectAtTheNextUpdateWithClipAndEffect) {
  TSmartPtr<CGameShip> ship = Spawn<CGameShip>("ship", "ship1", kShipAt);
  // Asked and taken back within one frame: nothing happens.
  ship->OnScriptCommand(Words({"signal", "ship1", "TAKEOFF"}));
  // Both verbs change only the request. By the next update it equals the current state again, so
  // the ship keeps even the same idle effect instance.
  ship->OnScriptCommand(Words({"signal", "ship1", "land"}));
  const CDBGameFX* idle = ship->m_spIdleFxInstance.Get();
  Tick(0.25f);
  EXPECT_TRUE(ship->m_bLanded);
  EXPECT_EQ(ship->m_spIdleFxInstance.Get(), idle);
  EXPECT_EQ(Effects().GetCount(), 1u);

  ship->OnScriptCommand(Words({"signal", "ship1", "takeoff"}));
  // Still landed: the request waits for the tick below.
  EXPECT_TRUE(ship->m_bLanded);
  Tick(0.25f);
  EXPECT_FALSE(ship->m_bLanded);
  EXPECT_TRUE(PlaysAt("ship_takeoff", *ship));
  EXPECT_EQ(ship->m_spIdleFxInstance, nullptr);
  EXPECT_TRUE(ship->m_Animation->IsClipPlaying(ship->m_iTakeoffClip));
  EXPECT_FALSE(ship->m_Animation->IsClipPlaying(ship->m_iLandingClip));
  // One tick after the change the clip is still near its first key, so it was started from the
  // beginning, unlike in a jump.
  EXPECT_LT(ship->m_Animation->GetClipTime(static_cast<u32>(ship->m_iTakeoffClip)), 1.0f);

  // Turning on lands it, with its effect and a new idle effect.
  ship->TurnOn(nullptr);
  Tick(0.25f);
  EXPECT_TRUE(ship->m_bLanded);
  EXPECT_TRUE(PlaysAt("ship_landing", *ship));
  EXPECT_NE(ship->m_spIdleFxInstance, nullptr);
  ship->TurnOff();
  Tick(0.25f);
  EXPECT_FALSE(ship->IsStateOn());
}

TEST_F(SetPieceTest, JumpsChangeAtOnceWithoutTheChangesEffect) {
  TSmartPtr<CGameShip> ship = Spawn<CGameShip>("ship", "ship1", kShipAt);
  // No tick follows: state and clip change inside the call, the clip going straight to its last
  // key.
  ship->OnScriptCommand(Words({"signal", "ship1", "Airborne"}));
  EXPECT_FALSE(ship->m_bLanded);
  EXPECT_FALSE(PlaysAt("ship_takeoff", *ship));
  EXPECT_NEAR(ship->m_Animation->GetClipTime(static_cast<u32>(ship->m_iTakeoffClip)), kLastKey, 1e-3f);
  ship->OnScriptCommand(Words({"signal", "ship1", "landed"}));
  EXPECT_TRUE(ship->m_bLanded);
  EXPECT_FALSE(PlaysAt("ship_landing", *ship));
  EXPECT_NE(ship->m_spIdleFxInstance, nullptr);
}

TEST_F(SetPieceTest, LandedAgainStartsASecondIdleEffectAndRetiresTheFirst) {
  TSmartPtr<CGameShip> ship = Spawn<CGameShip>("ship", "ship1", kShipAt);
  // A weak pointer, so that the test does not itself keep the first effect alive.
  TWeakPtr<CDBGameFX> first(ship->m_spIdleFxInstance.Get());
  ship->OnScriptCommand(Words({"signal", "ship1", "landed"}));
  EXPECT_NE(ship->m_spIdleFxInstance.Get(), first.Get());
  // The retired effect stays in the list until the effects are next updated; that update drops it
  // and frees it, which empties the weak pointer.
  EXPECT_EQ(Effects().GetCount(), 2u);
  Effects().UpdateAndRender(nullptr, 0);
  EXPECT_EQ(Effects().GetCount(), 1u);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(Effects().GetAt(0), ship->m_spIdleFxInstance.Get());
}

TEST_F(SetPieceTest, TheShipsCellsStayOccupiedAfterTakeOff) {
  TSmartPtr<CGameShip> ship = Spawn<CGameShip>("ship", "ship1", kShipAt);
  const i32 x = static_cast<i32>(kShipAt.x), z = static_cast<i32>(kShipAt.z);
  const auto occupied = [&] {
    // Occupied means that the cell names this very ship and carries its surface value. Both must
    // survive the take-off, since the cells are not given back.
    const CWorldGrid::SGridCell& cell = Cell(x, z);
    return cell.m_Occupant.Get() == ship.Get() && cell.m_uOccupantSurface == 3;
  };
  EXPECT_TRUE(occupied());
  ship->OnScriptCommand(Words({"signal", "ship1", "takeoff"}));
  Tick(0.25f);
  ASSERT_FALSE(ship->m_bLanded);
  EXPECT_TRUE(occupied());
}

TEST_F(SetPieceTest, TheIdleEffectFollowsAMovingShip) {
  TSmartPtr<CGameShip> ship = Spawn<CGameShip>("ship", "ship1", kShipAt);
  Matrix43 moved = kMatrix43Identity;
  // A quarter turn about the vertical axis plus a move of 10 along x. The third row, the ship's
  // own z axis, becomes (1, 0, 0), which is the direction expected of the effect below.
  moved[0] = Vec3{0, 0, -1};
  moved[2] = Vec3{1, 0, 0};
  moved.Translation() = Vec3{40.5f, 0, 30.5f};
  ship->Place(moved);
  Tick(0.25f);
  const CDBGameFX& idle = *ship->m_spIdleFxInstance;
  EXPECT_EQ(idle.GetPosition(), *ship->GetCenter());
  EXPECT_EQ(idle.GetDir(), (Vec3{1, 0, 0}));
}

TEST_F(SetPieceTest, ShortLinesAndEmptyQueriesAnswerNothing) {
  TSmartPtr<CGameShip> ship = Spawn<CGameShip>("ship", "ship1", kShipAt);
  // Two words hold no verb and an empty list holds no query: both must be refused without reading
  // past the end, and the ship stays as it was.
  EXPECT_FALSE(ship->OnScriptCommand(Words({"signal", "ship1"})));
  EXPECT_FALSE(ship->OnScriptQuery(Words({})));
  EXPECT_TRUE(ship->m_bLanded);
}

}  // namespace
}  // namespace vost::test
