// Doors and elevator bridges on the test slab: locks and keys, scripts and
// messages, AI-driven characters, the free countdown, the start state, the
// clip gate, queries, icons, binding, the grid's step test through doors,
// and the bridge's heights.

#include "DoorFixtures.h"
#include "ai/PathSearch.h"
#include "gameworld/GridQuery.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameAmmoCache.h"
#include "objects/GameBridge.h"
#include "objects/GameDoor.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost::test {
namespace {

// Checks doors and bridges through what they leave in the world: grid cells, floating messages,
// running scripts, effects and clips. Open, Close and Interact only record a request; a later Tick
// turns it into the state once the running clip allows, so most tests call, tick and then look.
// The helpers Door and Bridge spawn the object and run one tick first, while tests of the
// placement itself use Spawn directly. Heights in the grid are in 1/256 units, so 512 stands for 2
// and -1024 for -4. This point lies in the middle of the cell (2, 2), which Blocking reads.
const Vec3 kDoorAt{2.5f, 0, 2.5f};

class DoorTest : public DoorFixture {
 protected:
  /// A door on the cell (2, 2), once its placement pose has settled.
  TSmartPtr<CGameDoor> Door(const char* name, const Params& params = {}, const char* def = "door") {
    TSmartPtr<CGameDoor> door = Spawn<CGameDoor>(def, name, kDoorAt, params);
    Tick(0.25f);
    return door;
  }
  // Without a key name the door is locked with nothing that could open it, which leads to the
  // remote access message instead of the one naming an item. The pointer is kept as it is, so the
  // text must live until Spawn has run the function.
  static Params Locked(const char* key = nullptr) {
    return [key](CWorldLocator& at) {
      at.SetBool("locked", true);
      if (key) at.SetString("key_name", key);
    };
  }
  /// The door's cell: its occupant height in 1/256 units.
  i32 Blocking() { return Cell(2, 2).m_iOccupantHeight; }
};

TEST_F(DoorTest, ALockedDoorWithAKeyWantsItEveryTimeItOpens) {
  TSmartPtr<CGameDoor> door = Door("door1", Locked("DOOR_KEY"));
  EXPECT_FALSE(door->Interact(m_Player.Get()));
  ASSERT_EQ(Messages().GetCount(), 1u);
  EXPECT_EQ(Text(Messages()[0]), u"ui_door_requireditem.door_key");
  EXPECT_EQ(Messages()[0].m_Color, (Color4{1, 1, 0.5f, 0.5f}));
  EXPECT_EQ(Runs(m_Player->m_Scripts, "OnDoorLocked_door1"), 1u);
  // The script carrying the door's name runs in place of the general one. The gate in the next
  // test gets the general one.
  EXPECT_EQ(Runs(m_Player->m_Scripts, "OnDoorLocked"), 0u);
  EXPECT_FALSE(door->m_bRequestedOpen);

  Give(*m_Player, "DOOR_KEY");
  EXPECT_TRUE(door->Interact(m_Player.Get()));
  EXPECT_EQ(Runs(m_World->m_ScriptManager, "OnOpen_door1"), 1u);
  // Six ticks are 1.5 s, enough for the open clip to end, so that the close below need not wait
  // for it.
  Ticks(6);
  EXPECT_TRUE(door->OnScriptQuery(Words({"q", "IsOpen"})));
  EXPECT_FALSE(door->OnScriptQuery(Words({"q", "IsLocked"})));
  EXPECT_TRUE(door->Interact(m_Player.Get()));  // the close relocks
  EXPECT_EQ(Runs(m_World->m_ScriptManager, "OnClose_door1"), 1u);
  Ticks(6);
  EXPECT_FALSE(door->IsStateOn());
  EXPECT_TRUE(door->m_bLocked);
  // A call without a character has nobody who could hold the key, so the relocked door refuses it.
  EXPECT_FALSE(door->Open(nullptr));
  m_Player->GetGear().DiscardGear(door->m_KeyItem, false);
  EXPECT_FALSE(door->Interact(m_Player.Get()));
  // Only the two refusals left a message; the uses that worked added none.
  EXPECT_EQ(Messages().GetCount(), 2u);
}

TEST_F(DoorTest, ALockedDoorWithoutAKeyOpensOnlyAfterUnlock) {
  TSmartPtr<CGameDoor> door = Door("gate", Locked());
  EXPECT_FALSE(door->Interact(m_Player.Get()));
  ASSERT_EQ(Messages().GetCount(), 1u);
  EXPECT_EQ(Text(Messages()[0]), u"ui_door_remote_access");
  EXPECT_EQ(Messages()[0].m_Color, (Color4{1, 1, 1, 1}));
  EXPECT_EQ(Runs(m_Player->m_Scripts, "OnDoorLocked"), 1u);

  // A script's open respects the lock too, but it is refused silently, since there is no character
  // to show a message to.
  door->OnScriptCommand(Words({"signal", "gate", "open"}));
  EXPECT_FALSE(door->m_bRequestedOpen);
  EXPECT_EQ(Messages().GetCount(), 1u);
  // The verbs are accepted in any letter case, hence the mixed spelling of the two commands.
  door->OnScriptCommand(Words({"signal", "gate", "UNLOCK"}));
  door->OnScriptCommand(Words({"signal", "gate", "Open"}));
  Tick(0.25f);
  EXPECT_TRUE(door->IsStateOn());
}

TEST_F(DoorTest, LockOnCloseLocksAfterANormalClose) {
  TSmartPtr<CGameDoor> door = Door("door1", [](CWorldLocator& at) { at.SetBool("lock_on_close", true); });
  EXPECT_TRUE(door->Open(m_Player.Get()));
  Ticks(6);
  EXPECT_FALSE(door->m_bLocked);
  EXPECT_TRUE(door->Close(m_Player.Get()));
  // The lock falls with the request, not when the door has shut: no tick has run since Close.
  EXPECT_TRUE(door->m_bLocked);
  Ticks(6);
  EXPECT_FALSE(door->IsStateOn());
  EXPECT_FALSE(door->Open(nullptr));
}

TEST_F(DoorTest, AnAIDrivenCharacterNeverMovesADoorButScriptsDo) {
  TSmartPtr<CDoorCharacter> guard = Character(true);
  ASSERT_TRUE(guard->GetAI());
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    // A new world drops the characters of the old one, so the guard has to be made again for each
    // round.
    NewWorld();
    guard = Character(true);
    TSmartPtr<CGameDoor> door = Door("door1", [locked](CWorldLocator& at) { at.SetBool("locked", locked); });
    const std::function<void()> uses[] = {[&] { door->Open(guard.Get()); }, [&] { door->Interact(guard.Get()); },
                                          [&] { door->TurnOn(guard.Get()); }};
    for (const auto& use : uses) {
      use();
      Tick(0.25f);
      EXPECT_FALSE(door->IsStateOn());
    }
    // The guard cannot open the door himself, so both the request and the state are set by hand to
    // have something to close.
    door->m_bRequestedOpen = door->m_bOpen = true;
    EXPECT_FALSE(door->Close(guard.Get()));
    EXPECT_FALSE(door->Interact(guard.Get()));
    EXPECT_TRUE(door->m_bRequestedOpen);
    // A locked door refuses to close as well, even for a script, so the result is the opposite of
    // `locked`.
    EXPECT_EQ(door->Close(nullptr), !locked);
  }
}

TEST_F(DoorTest, ATimedDoorKeepsItsDoorwayBlockedForTwoSeconds) {
  TSmartPtr<CGameDoor> door = Door("door2", {}, "door_timed");
  EXPECT_EQ(Blocking(), 512);
  door->Open(nullptr);
  Ticks(8);  // opened in the first, 1.75 s ago
  EXPECT_TRUE(door->IsStateOn());
  EXPECT_EQ(Blocking(), 512);
  // The ninth tick brings the time since opening from 7 * 0.25 = 1.75 s to 2 s, and the doorway
  // becomes free on that frame.
  Tick(0.25f);
  EXPECT_EQ(Blocking(), 0);

  // Closed (once the open clip has ended) within the two seconds.
  door->Close(nullptr);
  Ticks(6);
  door->Open(nullptr);
  // The door has now been open for 1.25 s at most. The twelve ticks after the close run well past
  // the two second mark, so a countdown still alive after closing would show as 0 in the cell.
  Ticks(5);
  EXPECT_TRUE(door->IsStateOn());
  door->Close(nullptr);
  Ticks(12);
  EXPECT_FALSE(door->IsStateOn());
  EXPECT_EQ(Blocking(), 512);
}

TEST_F(DoorTest, TheStartStateShowsTheLastFrameWithoutAnEffect) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    NewWorld();
    TSmartPtr<CGameDoor> door =
        Spawn<CGameDoor>("door", "door1", kDoorAt, [open](CWorldLocator& at) { at.SetBool("start_open", open); });
    CSGAnimation* node = door->m_Animation.Get();
    ASSERT_EQ(node, Node("door1_anim"));
    const i32 shown = open ? door->m_iOpenClip : door->m_iCloseClip;
    // No tick has run yet, so the clip must have been set close to its end by the placement itself
    // instead of being played from the start.
    EXPECT_GT(node->GetClipTime(static_cast<u32>(shown)), 0.9f);
    EXPECT_TRUE(node->IsClipPlaying(shown));
    EXPECT_EQ(door->IsStateOn(), open);
    EXPECT_EQ(Blocking(), open ? 0 : 512);
    EXPECT_EQ(Effects(), 0u);
    // Two ticks let the clip finish. Reaching the start state must not count as a change, so the
    // effect count stays at 0.
    Ticks(2);
    EXPECT_TRUE(node->IsClipDone(shown));
    EXPECT_EQ(Effects(), 0u);
  }
}

TEST_F(DoorTest, ChangesWaitForTheClipAndCancelledOnesChangeNothing) {
  TSmartPtr<CGameDoor> door = Door("door1");
  CSGAnimation* node = door->m_Animation.Get();
  ASSERT_NE(node, nullptr);
  Ticks(2);  // the placement's pose settles
  door->Open(nullptr);
  Tick(0.25f);
  EXPECT_TRUE(node->IsClipPlaying(door->m_iOpenClip));
  EXPECT_EQ(Effects(), 1u);
  // The open clip is still running, so neither call takes effect at once. The second restores the
  // request to what the door already is, and no close clip or second effect follows.
  door->Close(nullptr);
  door->Open(nullptr);
  Ticks(5);
  EXPECT_TRUE(door->IsStateOn());
  EXPECT_EQ(Effects(), 1u);
  EXPECT_FALSE(node->IsClipPlaying(door->m_iCloseClip));

  // Three calls before a single tick: only the last request counts, giving one close and one more
  // effect.
  door->Close(nullptr);
  door->Open(nullptr);
  door->Close(nullptr);
  Tick(0.25f);
  EXPECT_FALSE(door->IsStateOn());
  EXPECT_TRUE(node->IsClipPlaying(door->m_iCloseClip));
  EXPECT_EQ(Effects(), 2u);
  door->Interact(m_Player.Get());  // waits for the close clip
  // Tick updates the objects before it moves the clips, so the door sees the end of a clip one
  // frame after it happened. Three more ticks are therefore still too few, and two further ones
  // open it.
  Ticks(3);
  EXPECT_FALSE(door->IsStateOn());
  Ticks(2);
  EXPECT_TRUE(door->IsStateOn());
}

TEST_F(DoorTest, UseTakesTheConsumedItemAndTellsWhenItIsMissing) {
  TSmartPtr<CGameDoor> door = Door("door1", [](CWorldLocator& at) { at.SetString("consume_item_name", "DOOR_KEY"); });
  Give(*m_Player, "DOOR_KEY");
  EXPECT_TRUE(door->Interact(m_Player.Get()));
  EXPECT_FALSE(m_Player->GetGear().HasItemWithDef(door->m_ConsumedItem));
  EXPECT_EQ(Messages().GetCount(), 0u);
  Ticks(6);
  // The consumed item is no lock: the use succeeds without it and only adds the message about the
  // missing item.
  EXPECT_TRUE(door->Interact(m_Player.Get()));
  ASSERT_EQ(Messages().GetCount(), 1u);
  EXPECT_EQ(Text(Messages()[0]), u"ui_door_lostitem.door_key");
  EXPECT_EQ(Messages()[0].m_Color, (Color4{1, 1, 1, 1}));
}

TEST_F(DoorTest, ALevelsLocatorNodeHoldsTheInstancesParameters) {
  // As the world spawns for a level's locator node: the spawn record names
  // the node and carries nothing itself, unless it says otherwise.
  const CDBNodePtr node = Root().FindOrCreateChild("gloc", "door1");
  node->SetBool("locked", true);
  node->SetBool("lock_on_open", true);
  node->SetString("key_name", "DOOR_KEY");
  TSmartPtr<CGameDoor> door = Door("door1", [&node](CWorldLocator& at) {
    at.m_Def = node;
    // The node says true and the spawn record says false; the record wins. The lock and the key,
    // which the record leaves out, come from the node.
    at.SetBool("lock_on_open", false);
  });
  EXPECT_TRUE(door->m_bLocked);
  EXPECT_FALSE(door->m_bLockOnOpen);
  EXPECT_TRUE(door->m_KeyItem);
  EXPECT_EQ(node->GetString("anim_obj", String()), String("door1_anim"));
  // With a node behind the record, the name of the bound animation is written to the node and the
  // record stays without it. A record without a node takes the name itself, as the binding test
  // shows.
  EXPECT_EQ(m_Instances.back()->Find("anim_obj"), nullptr);

  const CDBNodePtr station = Root().FindOrCreateChild("gloc", "cache1");
  station->SetString("anim_obj", "#auto#");
  TSmartPtr<CGameAmmoCache> cache = Spawn<CGameAmmoCache>("ammo_cache", "cache1", {2.5f, 0, 8.5f},
                                                          [&station](CWorldLocator& at) { at.m_Def = station; });
  EXPECT_EQ(cache->m_Animation.Get(), Node("cache_a"));
  // The "#auto#" mark is replaced by the name of the node that was found.
  EXPECT_EQ(station->GetString("anim_obj", String()), String("cache_a"));
}

TEST_F(DoorTest, QueriesInAnyLetterCase) {
  TSmartPtr<CGameDoor> door = Door("door1", [](CWorldLocator& at) {
    at.SetBool("locked", true);
    at.SetBool("start_open", true);
  });
  for (const char* query : {"IsOpen", "isopen", "ISOPEN", "IsLocked", "iSlOcKeD"}) {
    EXPECT_TRUE(door->OnScriptQuery(Words({"q", query}))) << query;
  }
  EXPECT_FALSE(door->OnScriptQuery(Words({"q", "IsShut"})));
  // A query without a name after the first word must answer false.
  EXPECT_FALSE(door->OnScriptQuery(Words({"q"})));
}

TEST_F(DoorTest, AnAutomaticDoorShowsNoIconAndNoMessage) {
  TSmartPtr<CGameDoor> door = Door("door1", [](CWorldLocator& at) {
    at.SetBool("auto_interact", true);
    at.SetBool("locked", true);
    at.SetString("key_name", "DOOR_KEY");
  });
  EXPECT_EQ(door->GetHudIcon(), nullptr);
  door->OnTouch(m_Player.Get());
  EXPECT_FALSE(door->Interact(m_Player.Get()));
  EXPECT_EQ(Messages().GetCount(), 0u);
  // The touch and the use are each refused and each start the script. No tick or script update
  // runs in between, so both instances are still counted.
  EXPECT_EQ(Runs(m_Player->m_Scripts, "OnDoorLocked_door1"), 2u);
}

TEST_F(DoorTest, TheHudIconRules) {
  TSmartPtr<CPlateTile> own(new CPlateTile());
  // The rows also fix which rule wins: a disabled door hides even its own icon, and an own icon
  // beats the lock. A lock without a key shows nothing unless the door is remote controlled.
  const struct {
    const char* rule;
    bool disabled, owned, locked, remote;
    const char* key;
    CPlateTile* shown;
  } cases[] = {
      {"unusable", true, true, false, false, nullptr, nullptr},
      {"own icon", false, true, true, false, nullptr, own.Get()},
      {"unlocked", false, false, false, false, "DOOR_KEY", m_spBlob.Get()},
      {"locked, no key", false, false, true, false, nullptr, nullptr},
      {"locked, no key, remote", false, false, true, true, nullptr, m_spBlob.Get()},
      {"locked, key with an icon", false, false, true, false, "DOOR_KEY", m_spLocked.Get()},
      {"locked, key without one", false, false, true, false, "PLAIN_KEY", m_spBlob.Get()},
  };
  TSmartPtr<CGameDoor> door = Door("door1");
  for (const auto& c : cases) {
    door->m_bDisabled = c.disabled;
    door->m_pHudIcon = c.owned ? own.Get() : nullptr;
    door->m_bLocked = c.locked;
    door->m_bRemoteControl = c.remote;
    door->m_KeyItem = c.key ? Root().ResolveString(String("/game.item.") + c.key) : CDBNodePtr();
    EXPECT_EQ(door->GetHudIcon(), c.shown) << c.rule;
    EXPECT_EQ(door->GetWorldIcon(), nullptr) << c.rule;
  }
  // The last row left an unlocking key without an icon, which shows the blob, so the null here can
  // only come from the automatic use.
  door->m_bDisabled = false;
  door->m_bAutoInteract = true;
  EXPECT_EQ(door->GetHudIcon(), nullptr);
}

TEST_F(DoorTest, BindingTakesTheNearestNodeAndRecordsItsName) {
  TSmartPtr<CGameDoor> door = Spawn<CGameDoor>("door", "door1", {6.0f, 0, 2.5f});
  // The door is called door1 yet binds door2_anim: distance decides, not the name.
  EXPECT_EQ(door->m_Animation.Get(), Node("door2_anim"));
  EXPECT_EQ(m_Instances.back()->GetString("anim_obj", String()), String("door2_anim"));
  EXPECT_GE(door->m_iOpenClip, 0);
  EXPECT_GE(door->m_iCloseClip, 0);
  // Between two nodes at the same distance, the first listed.
  door = Spawn<CGameDoor>("door", "door3", {2.5f, 0, 8.5f});
  EXPECT_EQ(door->m_Animation.Get(), Node("cache_a"));
}

TEST_F(DoorTest, WithoutANodeTheDoorChangesOnTheNextFrame) {
  // Must come before the door is spawned, because the node is bound during placement.
  m_World->m_aSceneAnimations.Clear();
  TSmartPtr<CGameDoor> door = Door("door1");
  EXPECT_EQ(door->m_Animation.Get(), nullptr);
  EXPECT_EQ(m_Instances.back()->GetString("anim_obj", String("none")), String("none"));
  door->Open(nullptr);
  Tick(0.25f);
  EXPECT_TRUE(door->IsStateOn());
  EXPECT_EQ(Blocking(), 0);
  EXPECT_EQ(Effects(), 1u);
  door->Close(nullptr);
  Tick(0.25f);
  EXPECT_EQ(Blocking(), 512);
  EXPECT_EQ(Effects(), 2u);
}

TEST_F(DoorTest, TheAxisIsTheFirstRowOfTheWorldRotation) {
  TSmartPtr<CGameDoor> door = Spawn<CGameDoor>("door", "door1", kDoorAt, [](CWorldLocator&) {});
  EXPECT_EQ(door->GetAxis(), (Vec3{1, 0, 0}));
  // A quarter turn about the vertical axis. Applying a second instance to the same door must
  // compute the axis anew instead of keeping (1, 0, 0).
  TSmartPtr<CWorldLocator> turned(new CWorldLocator());
  turned->m_Transform[0] = Vec3{0, 0, -1};
  turned->m_Transform[2] = Vec3{1, 0, 0};
  turned->m_Transform[3] = kDoorAt;
  door->ApplyInstance(turned.Get());
  EXPECT_EQ(door->GetAxis(), (Vec3{0, 0, -1}));
}

TEST_F(DoorTest, TheGridLetsWalkersThroughTheDoorsTheyMayOpen) {
  TSmartPtr<CDoorCharacter> keyHolder = Character(false);
  TSmartPtr<CDoorCharacter> guard = Character(true);
  Give(*keyHolder, "DOOR_KEY");
  // The guard holds the key as well, so his refusals in the table come from being driven by an AI
  // and not from a missing item.
  Give(*guard, "DOOR_KEY");
  const struct {
    const char* door;
    bool automatic, locked, key;
    bool walker, none, ai;
  } cases[] = {
      {"automatic, unlocked, no key item", true, false, false, true, true, false},
      {"automatic, locked, key held by the walker", true, true, true, true, false, false},
      {"automatic, locked, no key item", true, true, false, false, false, false},
      {"by hand, unlocked", false, false, false, false, false, false},
  };
  m_World->m_aSceneAnimations.Clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.door);
    TSmartPtr<CGameDoor> door = Door("door1", [&c](CWorldLocator& at) {
      at.SetBool("auto_interact", c.automatic);
      at.SetBool("locked", c.locked);
      if (c.key) at.SetString("key_name", "DOOR_KEY");
    });
    // Placement has already stamped the cell, so a changed height reaches the grid only through a
    // new stamp: 1 * 256 = 256.
    door->m_pDef->m_vExtent.y = 1.0f;
    door->StampFootprint();
    ASSERT_EQ(Blocking(), 256);
    const Vec3 from{1.5f, 0, 2.5f}, to{2.5f, 0, 2.5f};
    EXPECT_EQ(m_World->m_GridQueries.TraceMove(keyHolder.Get(), from, to), c.walker);
    EXPECT_EQ(m_World->m_GridQueries.TraceMove(nullptr, from, to), c.none);
    EXPECT_EQ(m_World->m_GridQueries.TraceMove(guard.Get(), from, to), c.ai);
    // A route search beside a door asks the grid for each walker, not the
    // world's step memo.
    const u32 fromKey = CWorldGrid::KeyFromPoint(from.x, from.z);
    EXPECT_EQ(m_World->m_StepMemo.Reach(m_World->m_Grid, fromKey), CStepMemo::kAsk);
    for (CGameCharacter* walker :
         {static_cast<CGameCharacter*>(keyHolder.Get()), static_cast<CGameCharacter*>(guard.Get())}) {
      TSmartPtr<CPathSearch> search(CPathSearch::Create());
      // The goal is far away on purpose of no weight here: a single Update(1) visits the
      // neighbours of the start, and the test only asks whether the door's cell is among them.
      search->Start(walker, m_World.Get(), fromKey, CWorldGrid::MakeKey(40, 2), nullptr);
      search->Update(1);
      EXPECT_EQ(search->FindVisited(CWorldGrid::KeyFromPoint(to.x, to.z)) != nullptr,
                walker == guard.Get() ? c.ai : c.walker);
    }
    // All cases share one world and one cell, so the stamp has to go before the next door is
    // placed there.
    door->RemoveFootprint();
  }
}

// --- Bridges --------------------------------------------------------------------------------

class BridgeTest : public DoorFixture {
 protected:
  /// A bridge on the cell (10, 2), once its placement pose has settled.
  TSmartPtr<CGameBridge> Bridge(float active, float inactive, float speed, const Params& more = {}) {
    // The extra parameters are applied last and can therefore override the heights and the speed.
    TSmartPtr<CGameBridge> bridge = Spawn<CGameBridge>("bridge", "bridge1", {10.5f, 0, 2.5f}, [=](CWorldLocator& at) {
      at.SetReal("active_height", active);
      at.SetReal("inactive_height", inactive);
      at.SetReal("speed", speed);
      if (more) more(at);
    });
    Tick(0.25f);
    return bridge;
  }
  const CWorldGrid::SGridCell& Floor() { return Cell(10, 2); }
};

TEST_F(BridgeTest, WithoutASpeedTheHeightsAreWrittenAtOnce) {
  TSmartPtr<CGameBridge> bridge = Bridge(1, -4, 0);
  // The active height belongs to the closed state and the inactive one to the open state: 1 gives
  // 256 here, and opening gives -4 * 256 = -1024. The bridge moves the floor and never enters
  // itself as occupant.
  EXPECT_EQ(Floor().m_iFloor, 256);
  EXPECT_EQ(Floor().m_Occupant.Get(), nullptr);
  EXPECT_EQ(Floor().m_iOccupantHeight, 0);
  bridge->Open(nullptr);
  EXPECT_EQ(Floor().m_iFloor, 256);
  Tick(0.25f);
  EXPECT_EQ(Floor().m_iFloor, -1024);
  EXPECT_EQ(Floor().m_Occupant.Get(), nullptr);
}

TEST_F(BridgeTest, ATimedBridgeWithoutASpeedMovesWhenTheDelayRunsOut) {
  // Created below "/game.obj" because Spawn looks its definition up there by name.
  CDBNodePtr def = Root().ResolveString("/game.obj").FindOrCreateChild("game_objbridge_def", "slow_bridge");
  def->SetReal("timed", 1.0f);
  TSmartPtr<CGameBridge> bridge = Spawn<CGameBridge>("slow_bridge", "bridge1", {10.5f, 0, 2.5f}, [](CWorldLocator& at) {
    at.SetReal("active_height", 1.0f);
    at.SetReal("inactive_height", -4.0f);
  });
  Tick(0.25f);
  bridge->Open(nullptr);
  Ticks(4);  // opened in the first, 0.75 s ago
  EXPECT_TRUE(bridge->IsStateOn());
  EXPECT_EQ(Floor().m_iFloor, 256);
  // The fifth tick completes 4 * 0.25 = 1 s since the opening, and the whole step from 256 to
  // -1024 happens in that frame.
  Tick(0.25f);
  EXPECT_EQ(Floor().m_iFloor, -1024);
}

TEST_F(BridgeTest, WithASpeedTheCellsFollowTheBridgeWithoutOvershoot) {
  TSmartPtr<CGameBridge> bridge = Bridge(0, -4, 2);
  EXPECT_EQ(bridge->m_uFootprintWrites, 0u);
  bridge->Open(nullptr);
  std::vector<i16> seen;
  for (int i = 0; i < 12; ++i) {
    Tick(0.25f);
    seen.push_back(Floor().m_iFloor);
  }
  // The first tick opens; eight more reach the target.
  const std::vector<i16> expected = {-128, -256, -384, -512, -640, -768, -896, -1024, -1024, -1024, -1024, -1024};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(bridge->m_fCurrentHeight, -4.0f);
}

TEST_F(BridgeTest, AClosedBridgeWithASpeedIsFirstWrittenWhenItMoves) {
  TSmartPtr<CGameBridge> bridge = Bridge(1, -4, 2);
  // A bridge with a speed writes no cell at placement, so the floor still reads 0 although its
  // height is 1. The first step then writes 1 - 0.5 = 0.5, which is 128.
  EXPECT_EQ(Floor().m_iFloor, 0);
  bridge->Open(nullptr);
  Tick(0.25f);
  EXPECT_EQ(Floor().m_iFloor, 128);
}

TEST_F(BridgeTest, ACloseDuringAMoveReversesFromTheCurrentHeight) {
  TSmartPtr<CGameBridge> bridge = Bridge(0, -4, 2);
  m_World->m_aSceneAnimations.Clear();
  // Clearing the list does not undo the binding made at placement. Without a node there is no clip
  // to wait for, so the close works on the next tick, in the middle of the move.
  bridge->m_Animation.Reset();
  bridge->Open(nullptr);
  Ticks(3);
  EXPECT_EQ(bridge->m_fCurrentHeight, -1.5f);
  bridge->Close(nullptr);
  Tick(0.25f);
  EXPECT_EQ(bridge->m_fCurrentHeight, -1.0f);
  // From -1.0 the steps are -0.5 and 0, and the third tick must stay at 0 instead of passing it.
  Ticks(3);
  EXPECT_EQ(bridge->m_fCurrentHeight, 0.0f);
  EXPECT_EQ(Floor().m_iFloor, 0);
}

TEST_F(BridgeTest, HeightsAreClampedToTheStoredRange) {
  // The floor is a signed 16-bit number of 1/256 units. The limit 127 gives 32512, while 128 would
  // give 32768, one more than fits; -128 gives exactly -32768.
  const struct {
    float height;
    i16 stored;
  } cases[] = {{127, 32512}, {300, 32512}, {-128, -32768}, {-500, -32768}};
  for (const auto& c : cases) {
    NewWorld();
    Bridge(c.height, 0, 0);
    EXPECT_EQ(Floor().m_iFloor, c.stored) << c.height;
  }
}

TEST_F(BridgeTest, NoIconAndTheBridgesOwnRemoteAccessText) {
  TSmartPtr<CGameBridge> bridge = Bridge(0, -4, 0, [](CWorldLocator& at) { at.SetBool("locked", true); });
  bridge->m_bLocked = false;
  // Makes sure that the missing icons below are a rule of bridges and not the result of a bridge
  // that cannot be used.
  ASSERT_TRUE(bridge->CanBeUsed());
  EXPECT_EQ(bridge->GetHudIcon(), nullptr);
  EXPECT_EQ(bridge->GetWorldIcon(), nullptr);
  bridge->m_bLocked = true;
  EXPECT_FALSE(bridge->Interact(m_Player.Get()));
  ASSERT_EQ(Messages().GetCount(), 1u);
  EXPECT_EQ(Text(Messages()[0]), u"ui_bridge_remote_access");
}

}  // namespace
}  // namespace vost::test
