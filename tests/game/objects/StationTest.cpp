// The three stations on the test slab: binding by name and "#auto#", the
// ammunition cache's refill and countdown, the loot chest's script, the
// medical station's healing, their verbs, queries and icons.

#include "DoorFixtures.h"
#include "objects/DBGameStationDefs.h"
#include "objects/GameAmmoCache.h"
#include "objects/GameLootChest.h"
#include "objects/GameMedStation.h"

namespace vost::test {
namespace {

// Covers stations that open and close through an animation node of the scene. Using one gives its
// benefit at once, be it ammunition, a script or healing, and stores a request to open; the next
// Tick starts the clip and changes the state. A clip that is playing finishes before the station
// turns round, and a countdown set by the use delays the closing of the cache and the medical
// station. The tests count ticks to pin both sides of these moments, so changing a clip length or
// a cooldown in the data shifts their numbers.
const Vec3 kCacheAt{2.5f, 0, 8.5f};

class StationTest : public DoorFixture {
 protected:
  static Params Named(const char* node) {
    return [node](CWorldLocator& at) { at.SetString("anim_obj", node); };
  }
  /// A station of kind T bound to `node` on the cache's cell, settled.
  template <typename T>
  TSmartPtr<T> Station(const char* def, const char* name, const char* node = "#auto#", const Params& more = {}) {
    TSmartPtr<T> station = Spawn<T>(def, name, kCacheAt, [&](CWorldLocator& at) {
      // Written before the caller's own settings, which may therefore replace it; an empty
      // function is skipped.
      at.SetString("anim_obj", node);
      if (more) more(at);
    });
    // One tick after spawning, so that tests start from a station that has been updated once.
    Tick(0.25f);
    return station;
  }
  static bool Query(CGameObject& object, const char* query) { return object.OnScriptQuery(Words({"q", query})); }
};

TEST_F(StationTest, BindingByNameOrToTheNearest) {
  const struct {
    const char* anim;  // null: no "anim_obj"
    bool unnamed;      // an animation node without a name is listed
    const char* bound;
    // What the instance holds in "anim_obj" afterwards: "#auto#" is replaced by the name of the
    // node that was found, other texts stay as written. The marker must match in case, while node
    // names need not: "#AUTO#" is taken for a name and finds nothing, but "CHEST1_ANIM" finds
    // chest1_anim.
    const char* recorded;
  } cases[] = {
      {"#auto#", false, "cache_a", "cache_a"},
      {"#AUTO#", false, nullptr, "#AUTO#"},
      {"CHEST1_ANIM", false, "chest1_anim", "CHEST1_ANIM"},
      {nullptr, false, nullptr, ""},
      {nullptr, true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anim ? c.anim : "(none)");
    NewWorld();
    TSmartPtr<CSGAnimation> unnamed(new CSGAnimation());
    // The world's list holds weak pointers, so the local pointer has to keep the node alive for
    // the round.
    if (c.unnamed) m_World->m_aSceneAnimations.Append(TWeakPtr<CSGAnimation>(unnamed.Get()));
    TSmartPtr<CGameAmmoCache> cache = Spawn<CGameAmmoCache>("ammo_cache", "cache1", kCacheAt, [&c](CWorldLocator& at) {
      if (c.anim) at.SetString("anim_obj", c.anim);
    });
    CSGAnimation* node = cache->m_Animation.Get();
    EXPECT_EQ(node != nullptr, c.bound != nullptr);
    if (node && c.bound) {
      EXPECT_EQ(node->GetName(), String(c.bound));
    }
    EXPECT_EQ(m_Instances.back()->GetString("anim_obj", String()), String(c.recorded));
    EXPECT_FALSE(cache->m_Station.m_bOpen || cache->m_Station.m_bRequestedOpen);
    // The unnamed node has no clips, so there is no closing clip to look at.
    if (node && node->GetClipCount() > 0) {
      const i32 close = cache->m_Station.m_iCloseClip;
      EXPECT_TRUE(node->IsClipPlaying(close));
      // Near its end, so a new station stands shut at once instead of playing its closing.
      EXPECT_GT(node->GetClipTime(static_cast<u32>(close)), 9.9f);
    }
  }
}

TEST_F(StationTest, TheCacheRefillsOnOpeningOnly) {
  TSmartPtr<CGameAmmoCache> cache = Station<CGameAmmoCache>("ammo_cache", "cache1");
  const struct {
    i32 pickup, most, before, after;
  } weapons[] = {{12, 120, 50, 62}, {0, 50, 10, 11}, {12, 120, 115, 120}};
  std::vector<TSmartPtr<CGameWeapon>> carried;
  for (const auto& w : weapons) {
    const std::string name = "gun" + std::to_string(carried.size());
    carried.push_back(Weapon(name.c_str(), w.pickup, w.most, w.before));
  }
  EXPECT_EQ(cache->GetHudIcon(), m_spBlob.Get());
  EXPECT_TRUE(cache->Interact(m_Player.Get()));
  for (size_t i = 0; i < carried.size(); ++i) EXPECT_EQ(carried[i]->GetAmmo(), weapons[i].after) << i;
  EXPECT_EQ(cache->m_Station.m_fCountdown, 5.0f);
  // The opening request still shows the icons and is not yet open.
  EXPECT_EQ(cache->GetHudIcon(), m_spBlob.Get());
  EXPECT_EQ(cache->GetWorldIcon(), m_spBlob.Get());
  // Ammunition and countdown change within the use, but the state changes in the tick below.
  EXPECT_FALSE(Query(*cache, "IsOpen"));
  Tick(0.25f);
  EXPECT_TRUE(Query(*cache, "isopen"));
  EXPECT_TRUE(Query(*cache, "IsStateOn"));
  EXPECT_EQ(cache->GetHudIcon(), nullptr);

  // Used while open: closes (once the open clip has ended), no refill.
  EXPECT_TRUE(cache->Interact(m_Player.Get()));
  EXPECT_EQ(carried[0]->GetAmmo(), 62);
  Ticks(4);
  EXPECT_FALSE(cache->IsStateOn());
  EXPECT_TRUE(cache->m_Animation->IsClipPlaying(cache->m_Station.m_iCloseClip));
  // Closed while its close clip plays: a use refills and waits for it.
  EXPECT_TRUE(cache->Interact(m_Player.Get()));
  // The refill comes at once, 62 + 12 = 74, although the cache cannot open until its closing clip
  // has ended; three ticks are too few and the fourth opens it.
  EXPECT_EQ(carried[0]->GetAmmo(), 74);
  Ticks(3);
  EXPECT_FALSE(cache->IsStateOn());
  Tick(0.25f);
  EXPECT_TRUE(cache->IsStateOn());
}

TEST_F(StationTest, TheCacheClosesItselfAfterItsClipAndCooldown) {
  TSmartPtr<CGameAmmoCache> cache = Station<CGameAmmoCache>("ammo_cache", "cache1");
  cache->Interact(m_Player.Get());
  Ticks(23);  // 5.75 s
  EXPECT_TRUE(cache->IsStateOn());
  // The 24th tick makes 6 s, the end of the opening clip plus the 5 s countdown; at 5.75 s the
  // cache was still open.
  Tick(0.25f);
  EXPECT_FALSE(cache->IsStateOn());
  EXPECT_EQ(Effects(), 2u);

  // Opened by the verb with the countdown run out: closed again as soon
  // as the open clip has finished, and no ammunition.
  TSmartPtr<CGameWeapon> weapon = Weapon("rifle", 12, 120, 50);
  // Lets the closing clip run out, so that the verb below can open the cache in the next tick.
  Ticks(4);
  EXPECT_TRUE(cache->OnScriptCommand(Words({"signal", "cache1", "OPEN"})));
  // The verb sets no countdown, so the clip alone holds the cache open: it is on after four ticks
  // and closes in the fifth.
  Ticks(4);
  EXPECT_TRUE(cache->IsStateOn());
  Tick(0.25f);
  EXPECT_FALSE(cache->IsStateOn());
  EXPECT_EQ(weapon->GetAmmo(), 50);
}

TEST_F(StationTest, ABreakableCacheIsBrokenWhileClosed) {
  CDBNodePtr def = Root().ResolveString("/game.obj").FindOrCreateChild("game_objammo_def", "sturdy_cache");
  // With health in its definition a closed cache answers IsBroken with yes, so the answer follows
  // the open state although nothing has damaged it.
  def->SetReal("health", 100.0f);
  def->SetReal("interact_radius", 1.5f);
  TSmartPtr<CGameAmmoCache> cache = Station<CGameAmmoCache>("sturdy_cache", "cache1");
  EXPECT_TRUE(Query(*cache, "IsBroken"));
  cache->OnScriptCommand(Words({"signal", "cache1", "open"}));
  Tick(0.25f);
  EXPECT_FALSE(Query(*cache, "IsBroken"));
}

TEST_F(StationTest, AnAutomaticCacheRefillsEachTimeATouchReopensIt) {
  TSmartPtr<CGameAmmoCache> cache = Station<CGameAmmoCache>(
      "ammo_cache", "cache1", "#auto#", [](CWorldLocator& at) { at.SetBool("auto_interact", true); });
  TSmartPtr<CGameWeapon> weapon = Weapon("rifle", 12, 120, 0);
  for (int round = 1; round <= 2; ++round) {
    for (int i = 0; i < 10; ++i) {
      // Ten touches in one second open the cache once and refill once: the weapon has 12 after the
      // first round and 24 after the second.
      cache->OnTouch(m_Player.Get());
      Tick(0.1f);
    }
    EXPECT_TRUE(cache->IsStateOn());
    EXPECT_EQ(weapon->GetAmmo(), 12 * round);
    // Two seconds without a touch are enough to close it, so an automatic cache does not wait out
    // the 5 s countdown.
    Ticks(20, 0.1f);  // the touch is released; the open clip ends; closed
    EXPECT_FALSE(cache->IsStateOn());
  }
}

TEST_F(StationTest, TheChestRunsItsScriptOncePerOpening) {
  TSmartPtr<CGameLootChest> chest = Station<CGameLootChest>("loot_chest", "chest1", "chest1_anim");
  EXPECT_TRUE(chest->Interact(m_Player.Get()));
  EXPECT_EQ(Runs(m_World->m_ScriptManager, "OnInteract_chest1"), 1u);
  Tick(0.25f);
  // An open chest refuses a use, where the cache would start to close, and the script is not
  // started again.
  EXPECT_FALSE(chest->Interact(m_Player.Get()));
  EXPECT_EQ(Runs(m_World->m_ScriptManager, "OnInteract_chest1"), 1u);
  // 15 s pass and the chest is still open: it has no countdown that closes it.
  Ticks(60);
  EXPECT_TRUE(chest->IsStateOn());

  // The verb opens it without the script; it stays open.
  NewWorld();
  chest = Station<CGameLootChest>("loot_chest", "chest1", "chest1_anim");
  chest->OnScriptCommand(Words({"signal", "chest1", "open"}));
  Ticks(60);
  EXPECT_TRUE(chest->IsStateOn());
  EXPECT_EQ(Runs(m_World->m_ScriptManager, "OnInteract_chest1"), 0u);
}

TEST_F(StationTest, AnAutomaticChestClosesAfterTheLastTouch) {
  TSmartPtr<CGameLootChest> chest = Station<CGameLootChest>(
      "loot_chest", "chest1", "chest1_anim", [](CWorldLocator& at) { at.SetBool("auto_interact", true); });
  chest->OnTouch(m_Player.Get());
  // The script starts within the touch, before any tick.
  EXPECT_EQ(Runs(m_World->m_ScriptManager, "OnInteract_chest1"), 1u);
  Tick(0.1f);
  EXPECT_TRUE(chest->IsStateOn());
  EXPECT_TRUE(chest->m_Station.m_bRequestedOpen);
  // 0.2 s after the last touch the request to stay open is gone, while at 0.1 s it still held. The
  // closing itself may have to wait for the opening clip.
  Tick(0.1f);
  EXPECT_FALSE(chest->m_Station.m_bRequestedOpen);
}

TEST_F(StationTest, TheMedicalStationHealsAndRestoresShield) {
  const struct {
    float health, shield;
    float healed, shielded;
    u32 messages;
  } cases[] = {{20, 90, 70, 100, 1}, {80, 10, 100, 35, 1}, {100, 100, 100, 100, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.health);
    NewWorld();
    TSmartPtr<CGameMedStation> med = Station<CGameMedStation>("med_station", "med1", "med1_anim");
    m_Player->GetVitals().m_fHealth = c.health;
    m_Player->GetVitals().m_fShield = c.shield;
    EXPECT_TRUE(med->Interact(m_Player.Get()));
    EXPECT_EQ(m_Player->GetHealth(), c.healed);
    EXPECT_EQ(m_Player->GetVitals().GetShield(), c.shielded);
    EXPECT_EQ(Messages().GetCount(), c.messages);
    EXPECT_EQ(med->m_Station.m_fCountdown, 5.0f);
    Tick(0.25f);
    EXPECT_TRUE(med->IsStateOn());
  }
}

TEST_F(StationTest, AStationWithoutRestoreKeysGivesNothingButOpens) {
  // Has a radius but no amounts to restore. The use still succeeds and starts the countdown; only
  // the player's values stay as they are.
  Root().ResolveString("/game.obj").FindOrCreateChild("game_objmed_def", "empty_med")->SetReal("interact_radius", 1.5f);
  TSmartPtr<CGameMedStation> med = Station<CGameMedStation>("empty_med", "med1", "med1_anim");
  m_Player->GetVitals().m_fHealth = 20;
  m_Player->GetVitals().m_fShield = 10;
  EXPECT_TRUE(med->Interact(m_Player.Get()));
  EXPECT_EQ(m_Player->GetHealth(), 20.0f);
  EXPECT_EQ(m_Player->GetVitals().GetShield(), 10.0f);
  EXPECT_EQ(med->m_Station.m_fCountdown, 5.0f);
  Tick(0.25f);
  EXPECT_TRUE(med->IsStateOn());
}

TEST_F(StationTest, TheStationHealsAgainOnlyOnceItHasStartedClosing) {
  TSmartPtr<CGameMedStation> med = Station<CGameMedStation>("med_station", "med1", "med1_anim");
  m_Player->GetVitals().m_fHealth = 10;
  EXPECT_TRUE(med->Interact(m_Player.Get()));
  EXPECT_EQ(m_Player->GetHealth(), 60.0f);
  Tick(0.25f);
  m_Player->GetVitals().m_fHealth = 10;
  // An open medical station refuses the use, so the health lowered again just before stays at 10.
  EXPECT_FALSE(med->Interact(m_Player.Get()));
  EXPECT_EQ(m_Player->GetHealth(), 10.0f);
  Ticks(23);  // the clip, then the cooldown
  EXPECT_FALSE(med->IsStateOn());
  // With the tick above, 24 ticks or 6 s have passed and closing has begun. The use heals at once,
  // 10 + 50 = 60, without waiting for the closing clip.
  EXPECT_TRUE(med->Interact(m_Player.Get()));
  EXPECT_EQ(m_Player->GetHealth(), 60.0f);
}

}  // namespace
}  // namespace vost::test
