// The test slab with two doors, two bridges and the three stations driven
// headless for 600 ticks of 1/30 s by scripted uses, verbs and changes to
// the player: the transcript of states, clip frames, grid cells, scripts
// started, health and ammunition is the same on every run.

#include "DoorFixtures.h"
#include "objects/GameAmmoCache.h"
#include "objects/GameBridge.h"
#include "objects/GameDoor.h"
#include "objects/GameLootChest.h"
#include "objects/GameMedStation.h"

#include <iomanip>
#include <sstream>

namespace vost::test {
namespace {

// Plays one fixed schedule of uses, script signals and player changes twice within a single
// fixture and compares the two logs as text. Each run rebuilds the world first, so nothing left by
// the first run can show up in the second. Within a tick the inputs come first, then the frame,
// then the log of running scripts, and only then the script update. An object's line enters the
// log only when it differs from its line of the tick before.
class DoorSlabRunTest : public DoorFixture {
 protected:
  std::string Transcript();

  /// The line of one object: its two states, its bound node's clip frames
  /// and its cell's occupant height and floor.
  std::string Line(const CGameObject& object, bool requested, bool open, i32 openClip, i32 closeClip) {
    std::ostringstream line;
    line << std::fixed << std::setprecision(2) << object.GetName().GetCStr() << " asked=" << requested
         << " open=" << open;
    // An object that bound no animation node simply has no clips part, so the line stays valid
    // without one.
    if (const CSGAnimation* node = object.m_Animation.Get()) {
      line << " clips=" << node->GetClipTime(static_cast<u32>(openClip)) << "/"
           << node->GetClipTime(static_cast<u32>(closeClip));
    }
    const CWorldGrid::SGridCell& cell = m_World->m_Grid.FindCell(object.m_uOriginCell);
    line << " cell=" << cell.m_iOccupantHeight << "/" << cell.m_iFloor;
    return line.str();
  }
};

std::string DoorSlabRunTest::Transcript() {
  NewWorld();
  auto door1 = Spawn<CGameDoor>("door", "door1", {2.5f, 0, 2.5f}, [](CWorldLocator& at) {
    at.SetBool("locked", true);
    at.SetString("key_name", "DOOR_KEY");
  });
  auto door2 = Spawn<CGameDoor>("door_timed", "door2", {6.5f, 0, 2.5f});
  // The two bridges cover both ways of moving. Speed 2 takes 4 / 2 = 2 s, or 60 ticks, for the way
  // to -4, well within the 150 ticks between uses; speed 0 writes the new height at once.
  auto bridge = [&](const char* name, float x, float speed) {
    return Spawn<CGameBridge>("bridge", name, {x, 0, 2.5f}, [speed](CWorldLocator& at) {
      at.SetReal("inactive_height", -4.0f);
      at.SetReal("speed", speed);
    });
  };
  auto bridge1 = bridge("bridge1", 10.5f, 2.0f);
  auto bridge2 = bridge("bridge2", 14.5f, 0.0f);
  auto cache = Spawn<CGameAmmoCache>("ammo_cache", "cache1", {2.5f, 0, 8.5f},
                                     [](CWorldLocator& at) { at.SetString("anim_obj", "#auto#"); });
  auto chest = Spawn<CGameLootChest>("loot_chest", "chest1", {6.5f, 0, 8.5f},
                                     [](CWorldLocator& at) { at.SetString("anim_obj", "chest1_anim"); });
  auto med = Spawn<CGameMedStation>("med_station", "med1", {10.5f, 0, 8.5f},
                                    [](CWorldLocator& at) { at.SetString("anim_obj", "med1_anim"); });
  TSmartPtr<CGameWeapon> weapon = Weapon("rifle", 12, 120, 20);

  std::ostringstream out;
  // One entry for each element of `lines` below, and the two counts must stay equal because the
  // comparing loop runs over this size. The entries start empty, so tick 0 logs all eight lines.
  std::vector<std::string> last(8);
  // `open` is the state to leave, so passing the present state flips the object. The chest is sent
  // a fixed true and thus gets "close".
  const auto toggle = [](CGameObject& object, bool open) {
    object.OnScriptCommand(Words({"signal", object.GetName().GetCStr(), open ? "close" : "open"}));
  };
  for (int tick = 0; tick < 600; ++tick) {
    // Uses fall on ticks 10, 100, 190, 280, 370 and so on. The key comes at 200, so the first
    // three are refused, 280 opens the door and 370 closes it.
    if (tick % 90 == 10) door1->Interact(m_Player.Get());
    if (tick == 200) Give(*m_Player, "DOOR_KEY");
    if (tick % 120 == 30) toggle(*door2, door2->m_bOpen);
    if (tick % 150 == 40) bridge1->Interact(m_Player.Get());
    if (tick % 150 == 100) toggle(*bridge2, bridge2->m_bOpen);
    if (tick % 100 == 50) cache->Interact(m_Player.Get());
    if (tick == 70 || tick == 400) chest->Interact(m_Player.Get());
    if (tick == 300) toggle(*chest, true);
    if (tick % 200 == 20) med->Interact(m_Player.Get());
    // This drain runs after the uses of the same tick. Ammunition goes 20 - 3 = 17 at tick 0, then
    // 17 + 12 - 3 = 26 at tick 50, where the cache is used first.
    if (tick % 50 == 0) {
      m_Player->GetVitals().m_fHealth -= 15.0f;
      m_Player->GetVitals().m_fShield -= 10.0f;
      weapon->m_iAmmo -= weapon->m_iAmmo > 3 ? 3 : 0;
    }
    Tick(1.0f / 30);
    // Logged before Update, so a script started by this tick's inputs or frame appears under this
    // tick's number. One that keeps running is logged again on each later tick.
    for (CScriptManager* scripts : {&m_World->m_ScriptManager, &m_Player->m_Scripts}) {
      for (const TSmartPtr<CScriptInstance>& running : scripts->GetRunning()) {
        out << tick << " runs " << running->GetScript().GetName().GetCStr() << "\n";
      }
      scripts->Update(1.0f / 30);
    }
    std::ostringstream player;
    player << "player health=" << m_Player->GetHealth() << " shield=" << m_Player->GetVitals().GetShield()
           << " ammo=" << weapon->GetAmmo();
    const std::string lines[] = {
        Line(*door1, door1->m_bRequestedOpen, door1->m_bOpen, door1->m_iOpenClip, door1->m_iCloseClip),
        Line(*door2, door2->m_bRequestedOpen, door2->m_bOpen, door2->m_iOpenClip, door2->m_iCloseClip),
        Line(*bridge1, bridge1->m_bRequestedOpen, bridge1->m_bOpen, bridge1->m_iOpenClip, bridge1->m_iCloseClip),
        Line(*bridge2, bridge2->m_bRequestedOpen, bridge2->m_bOpen, bridge2->m_iOpenClip, bridge2->m_iCloseClip),
        Line(*cache, cache->m_Station.m_bRequestedOpen, cache->m_Station.m_bOpen, cache->m_Station.m_iOpenClip,
             cache->m_Station.m_iCloseClip),
        Line(*chest, chest->m_Station.m_bRequestedOpen, chest->m_Station.m_bOpen, chest->m_Station.m_iOpenClip,
             chest->m_Station.m_iCloseClip),
        Line(*med, med->m_Station.m_bRequestedOpen, med->m_Station.m_bOpen, med->m_Station.m_iOpenClip,
             med->m_Station.m_iCloseClip),
        player.str(),
    };
    for (size_t i = 0; i < last.size(); ++i) {
      if (lines[i] != last[i]) out << tick << " " << lines[i] << "\n";
      last[i] = lines[i];
    }
  }
  Clear();
  return out.str();
}

TEST_F(DoorSlabRunTest, AHeadlessRunGivesTheSameTranscriptEveryTime) {
  const std::string first = Transcript();
  EXPECT_EQ(Transcript(), first);
  // The locked door turns the player away until the key comes, then opens;
  // the bridges reach their low floor; the stations open and give.
  for (const char* seen : {"10 runs OnDoorLocked_door1", "door1 asked=1 open=1", "bridge1 asked=1 open=1",
                           "cell=0/-1024", "runs OnInteract_chest1", "runs OnOpen_door1", "370 runs OnClose_door1",
                           "50 player health=85 shield=90 ammo=26", "220 player health=90"}) {
    // Each text is searched for in the whole transcript, so the order of the list does not matter.
    // The floor -1024 is the bridges' -4 in 1/256 units.
    EXPECT_NE(first.find(seen), std::string::npos) << seen << "\n" << first;
  }
}

}  // namespace
}  // namespace vost::test
