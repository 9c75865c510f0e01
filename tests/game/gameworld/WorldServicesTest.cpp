// The game world's services: channels, faction relations, the tier and
// item counters, the focus object, containers by path, the indoor factor,
// the water test of a grid hit, point visibility and the interaction
// candidates.

#include "database/DBNode.h"
#include "foundation/AssertRecorder.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGCuller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace vost {
namespace {

TEST(WorldServicesTest, ChannelsOneTo255) {
  CGameWorld world;
  for (u32 channel : {0u, 256u, 1000u}) {
    world.SetChannelValue(channel, 3.0f);
    EXPECT_EQ(world.GetChannelValue(channel), 0.0f) << channel;
  }
  // Reading 0 back could be the getter's range check alone, so the raw array is walked too: the
  // refused writes must not have landed in another slot.
  for (float value : world.m_afChannels) EXPECT_EQ(value, 0.0f);
  world.SetChannelValue(255, 0.5f);
  world.SetChannelValue(1, 0.25f);
  EXPECT_EQ(world.GetChannelValue(255), 0.5f);
  EXPECT_EQ(world.GetChannelValue(1), 0.25f);
  EXPECT_EQ(world.GetChannelValueAt(255, Vec3{3, 0, 4}), 0.5f);
}

TEST(WorldServicesTest, RelationsOutsideTheFactionsAreHostileAndUnwritable) {
  CGameWorld world;
  EXPECT_EQ(world.GetFactionRelation(7, 0), kRelationHostile);
  EXPECT_EQ(world.GetFactionRelation(0, -1), kRelationHostile);
  EXPECT_EQ(world.GetFactionRelation(kFactionNeutral, kFactionBandit), kRelationNotHostile);
  // A column past its row may still fall inside the contiguous table, in a later row, so the whole
  // table is compared and not just the pair written.
  i32 before[kFactionCount][kFactionCount];
  std::memcpy(before, world.m_aaiRelations, sizeof(before));
  world.SetFactionRelation(2, 7, 0);
  world.SetFactionRelation(-1, 2, 0);
  EXPECT_EQ(std::memcmp(before, world.m_aaiRelations, sizeof(before)), 0);
  // Relations are directional: this write must leave the mirrored entry hostile, so a caller that
  // wants both sides changed has to write both.
  world.SetFactionRelation(kFactionBandit, kFactionGraywater, kRelationNotHostile);
  EXPECT_EQ(world.GetFactionRelation(kFactionBandit, kFactionGraywater), kRelationNotHostile);
  EXPECT_EQ(world.GetFactionRelation(kFactionGraywater, kFactionBandit), kRelationHostile);
}

// The second argument sorts into three classes: 4 falls in class 0, 5, 7 and 9 in class 1, and 10
// and 12 in class 2.
TEST(WorldServicesTest, CharactersCountByTierClassAndFaction) {
  CGameWorld world;
  world.AddCharacterCounts(kFactionBandit, 4);
  world.AddCharacterCounts(kFactionBandit, 5);
  world.AddCharacterCounts(kFactionBandit, 10);
  // Faction 9 has no slot, but the character still counts by tier: 5 and 7 give class 1 its 2,
  // while the factions add up to 3 of the 4 added.
  world.AddCharacterCounts(9, 7);
  EXPECT_EQ(world.GetPopulationCount(0), 1u);
  EXPECT_EQ(world.GetPopulationCount(1), 2u);
  EXPECT_EQ(world.GetPopulationCount(2), 1u);
  EXPECT_EQ(world.m_auLivingByFaction[kFactionBandit], 3u);
  u32 factions = 0;
  for (u32 count : world.m_auLivingByFaction) factions += count;
  EXPECT_EQ(factions, 3u);

  // Kills are a separate tally: class 1 of the living drops from 2 to 1 through the removal below
  // alone.
  world.AddKillCounts(kFactionAlien, 9);
  world.RemoveCharacterCounts(kFactionBandit, 5);
  EXPECT_EQ(world.GetKillCount(1), 1u);
  EXPECT_EQ(world.m_auKilledByFaction[kFactionAlien], 1u);
  EXPECT_EQ(world.GetPopulationCount(1), 1u);
  // A character removed that was never added leaves the counts at 0.
  world.RemoveCharacterCounts(kFactionInsane, 12);
  // The first removal already took class 2 from 1, the bandit of tier 10, to 0, because the tier
  // count ignores who leaves. The second must stop at 0, where an unsigned count would otherwise
  // wrap to a huge number.
  world.RemoveCharacterCounts(kFactionInsane, 12);
  EXPECT_EQ(world.GetPopulationCount(2), 0u);
  EXPECT_EQ(world.m_auLivingByFaction[kFactionInsane], 0u);
}

TEST(WorldServicesTest, ItemsCountByTheirCollectibleType) {
  CGameWorld world;
  TSmartPtr<CDBNode> def(new CDBNode());
  TSmartPtr<CWorldObject> item(new CWorldObject());
  item->SetDef(CDBNodePtr(def.Get()));
  world.AddItem(item.Get());
  // A definition without a collectible_type counts as type 0.
  EXPECT_EQ(world.m_auItems[0], 1u);
  // The type is read from the definition at the time of the call, so the same item can count under
  // another type later. It has to stay the same between an add and its remove for both to reach
  // one counter.
  def->SetI32("collectible_type", 2);
  world.AddItem(item.Get());
  world.RemoveItem(item.Get());
  EXPECT_EQ(world.m_auItems[0], 1u);
  EXPECT_EQ(world.m_auItems[1], 0u);
  def->SetI32("collectible_type", 1);
  world.AddItem(item.Get());
  EXPECT_EQ(world.m_auItems[1], 1u);
  world.RemoveItem(item.Get());
  EXPECT_EQ(world.m_auItems[1], 0u);
}

TEST(WorldServicesTest, TheFocusObjectIsHeldWeakly) {
  CGameWorld world;
  EXPECT_TRUE(world.IsFocusObject(nullptr));
  TSmartPtr<CWorldObject> object(new CWorldObject());
  world.SetFocusObject(object.Get());
  EXPECT_TRUE(world.IsFocusObject(object.Get()));
  EXPECT_FALSE(world.IsFocusObject(nullptr));
  // This drops the last counted reference. The world's own must then read as null instead of
  // pointing at a destroyed object, which is why null matches again.
  object.Reset();
  EXPECT_TRUE(world.IsFocusObject(nullptr));
  world.SetFocusObject(nullptr);
  EXPECT_TRUE(world.IsFocusObject(nullptr));
}

TEST(WorldServicesTest, ContainersAreFoundByTheirKindAndInstanceNames) {
  CGameWorld world;
  TSmartPtr<CDBNode> locators(new CDBNode());
  TSmartPtr<CDBGameLocator> start(new CDBGameLocator());
  start->SetName("start");
  locators->AttachChild(CDBNodePtr(start.Get()));
  world.m_spLocators->SetSourceNode(CDBNodePtr(locators.Get()));
  TSmartPtr<CDBNode> paths(new CDBNode());
  TSmartPtr<CDBGamePath> patrol(new CDBGamePath());
  patrol->SetName("patrol");
  TSmartPtr<CDBGamePathNode> node(new CDBGamePathNode());
  node->SetName("a");
  patrol->AttachChild(CDBNodePtr(node.Get()));
  paths->AttachChild(CDBNodePtr(patrol.Get()));
  world.m_spPaths->SetSourceNode(CDBNodePtr(paths.Get()));

  // The kind is matched without regard to case, and alone it gives the world's container for that
  // kind.
  EXPECT_EQ(world.FindContainer("LOCATOR"), world.m_spLocators.Get());
  EXPECT_EQ(world.FindContainer("trigger"), world.m_spTriggers.Get());
  EXPECT_EQ(world.FindContainer("path.patrol"), patrol.Get());
  // After the dot a child may be given by its index as well as by its name.
  EXPECT_EQ(world.FindContainer("path.0"), patrol.Get());
  // The locator and the path node do exist under these names, yet the answer is null: of the
  // instances here only the path comes back as a container.
  EXPECT_EQ(world.FindContainer("locator.start"), nullptr);
  EXPECT_EQ(world.FindContainer("path.patrol.a"), nullptr);
  EXPECT_EQ(world.FindContainer("path.nowhere"), nullptr);
  EXPECT_EQ(world.FindContainer("Light"), world.m_spLights.Get());
  EXPECT_EQ(world.FindContainer("effect"), nullptr);
  EXPECT_EQ(world.FindContainer(""), nullptr);
  EXPECT_EQ(world.FindContainer("."), nullptr);
}

TEST(WorldServicesTest, TheIndoorFactorFollowsTheZoneBlend) {
  CGameWorld world;
  struct SCase {
    u32 previous, current;
    float blend, factor;
  };
  // From outdoors to darken the factor is the blend itself; from indoors to bloom it is 1 minus
  // the blend, so 0.25 gives 0.75. Directly between indoors and outdoors there is no such ramp: at
  // 0.5 the factor is still that of the zone being left, 1 or 0.
  const SCase cases[] = {
      {kZoneOutdoors, kZoneDarken, 0.25f, 0.25f}, {kZoneOutdoors, kZoneDarken, 0.75f, 0.75f},
      {kZoneIndoors, kZoneBloom, 0.25f, 0.75f},   {kZoneIndoors, kZoneBloom, 1.0f, 0.0f},
      {kZoneIndoors, kZoneIndoors, 0.5f, 1.0f},   {kZoneOutdoors, kZoneOutdoors, 0.5f, 0.0f},
      {kZoneDarken, kZoneDarken, 0.5f, 1.0f},     {kZoneIndoors, kZoneOutdoors, 0.5f, 1.0f},
      {kZoneOutdoors, kZoneIndoors, 0.5f, 0.0f},
  };
  for (const SCase& c : cases) {
    world.m_WorldLighting.m_uPreviousZone = c.previous;
    world.m_WorldLighting.m_uCurrentZone = c.current;
    world.m_WorldLighting.m_fZoneBlend = c.blend;
    EXPECT_FLOAT_EQ(world.m_WorldLighting.GetIndoorFactor(), c.factor)
        << c.previous << " " << c.current << " " << c.blend;
    // Only the current zone decides this: darken to darken has a factor of 1 yet is not indoors,
    // and outdoors to indoors has 0 yet is.
    EXPECT_EQ(world.m_WorldLighting.IsIndoorsZone(), c.current == kZoneIndoors);
  }
}

TEST(WorldServicesTest, OnlyAWaterOccupantFaceIsAWaterHit) {
  // The low bits have to be exactly 2: 0x52 passes because its extra bits lie higher, but 0x3
  // fails although it contains 0x2, so a plain test of that bit would not do.
  const struct {
    u32 flags, surface;
    bool water;
  } cases[] = {{0x2, 4, true}, {0x52, 4, true}, {0x1, 4, false}, {0x2, 3, false}, {0x8, 4, false}, {0x3, 4, false}};
  for (const auto& c : cases) {
    SGridHit hit;
    hit.m_Face.m_uFlags = c.flags;
    hit.m_Face.m_uSurface = c.surface;
    EXPECT_EQ(CGameWorld::IsWaterOccupantHit(hit), c.water) << c.flags << " " << c.surface;
  }
}

/// A culler that sees nothing.
class CBlindCuller : public CSGCuller {
 public:
  bool IsPositionVisible(const Vec3&) const override { return false; }
};

class CCulledWorld : public CGameWorld {
 public:
  void UseSceneGroup(CSGGroup* group) { m_pSceneGroup = group; }
};

TEST(WorldServicesTest, APointIsVisibleUnlessTheScenesCullerHidesIt) {
  CCulledWorld world;
  EXPECT_TRUE(world.IsPointVisible({1, 2, 3}));
  TSmartPtr<CSGGroup> group(new CSGGroup());
  // A plain group cannot hide a point, so the answer stays visible, as with no group at all.
  world.UseSceneGroup(group.Get());
  EXPECT_TRUE(world.IsPointVisible({1, 2, 3}));
  TSmartPtr<CSGCuller> plain(new CSGCuller());
  world.UseSceneGroup(plain.Get());
  EXPECT_TRUE(world.IsPointVisible({1, 2, 3}));
  TSmartPtr<CSGCuller> blind(new CBlindCuller());
  world.UseSceneGroup(blind.Get());
  EXPECT_FALSE(world.IsPointVisible({1, 2, 3}));
  // The groups are declared after the world and so are released before it; the world should not
  // still point at one when its destructor runs.
  world.UseSceneGroup(nullptr);
}

TEST(WorldServicesTest, InteractionCandidatesAreCountedReferences) {
  CGameWorld world;
  TSmartPtr<CWorldObject> object(new CWorldObject());
  world.AddInteractCandidate(object.Get());
  ASSERT_EQ(world.GetInteractCandidates().GetCount(), 1u);
  EXPECT_EQ(world.GetInteractCandidates()[0].Get(), object.Get());
  CWorldObject* raw = object.Get();
  object.Reset();
  EXPECT_EQ(world.GetInteractCandidates()[0].Get(), raw);
}

// Each call below is a caller's fault: it is reported, and the world
// answers as a release build does, changing nothing.
TEST(WorldServicesTest, ACallersFaultIsAssertedAndChangesNothing) {
  // The counts start at 1 because a wrong decrement from 0 would be hidden by the stop at 0.
  CGameWorld world;
  world.AddCharacterCounts(kFactionBandit, 12);
  world.AddKillCounts(kFactionBandit, 12);
  TSmartPtr<CDBNode> def(new CDBNode());
  TSmartPtr<CWorldObject> item(new CWorldObject());
  item->SetDef(CDBNodePtr(def.Get()));
  world.AddItem(item.Get());

  // Each call answers a count: the count it reads, or 0 for an operation
  // that answers nothing.
  struct SFault {
    const char* name;
    // Compared as text with the recorded condition, so renaming a parameter in the checked method
    // breaks the match.
    const char* condition;
    std::function<u32()> call;
  };
  const SFault faults[] = {
      {"no candidate", "object", [&] { return world.AddInteractCandidate(nullptr), 0u; }},
      {"no character joins", "character", [&] { return world.AddCharacter(nullptr), 0u; }},
      {"no character leaves", "character", [&] { return world.RemoveCharacter(nullptr), 0u; }},
      {"no character killed", "character", [&] { return world.AddKill(nullptr), 0u; }},
      {"no item added", "item", [&] { return world.AddItem(nullptr), 0u; }},
      {"no item removed", "item", [&] { return world.RemoveItem(nullptr), 0u; }},
      {"population of tier 3", "tier < kTierCount", [&] { return world.GetPopulationCount(3); }},
      {"kills of tier 7", "tier < kTierCount", [&] { return world.GetKillCount(7); }},
  };
  for (const SFault& fault : faults) {
    // A fresh recorder for each fault keeps the expected count at 1. The world is shared, so
    // damage done by one fault would also show in the cases after it.
    CAssertRecorder recorder;
    EXPECT_EQ(fault.call(), 0u) << fault.name;
    EXPECT_EQ(recorder.GetCount(), 1) << fault.name;
    EXPECT_STREQ(recorder.GetLast().m_pCondition, fault.condition) << fault.name;
    EXPECT_TRUE(world.GetInteractCandidates().IsEmpty()) << fault.name;
    EXPECT_EQ(world.GetPopulationCount(2), 1u) << fault.name;
    EXPECT_EQ(world.m_auLivingByFaction[kFactionBandit], 1u) << fault.name;
    EXPECT_EQ(world.GetKillCount(2), 1u) << fault.name;
    EXPECT_EQ(world.m_auKilledByFaction[kFactionBandit], 1u) << fault.name;
    EXPECT_EQ(world.m_auItems[0], 1u) << fault.name;
  }
}

}  // namespace
}  // namespace vost
