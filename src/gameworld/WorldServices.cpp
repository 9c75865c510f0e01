// The game world's small services to the rest of the game: this frame's
// interaction candidates, instance containers by dotted path, the focus
// object, the population, kill and item counters, the faction relations, the
// script channels and two visibility questions; and the names of the
// factions and of the surface materials, and the codes they stand for. Names
// compare byte by byte with only "A" to "Z" folded, so "graywater" and
// "GrayWater" name the same faction while bytes of 128 and above must match
// exactly.

#include "characters/GameCharacter.h"
#include "floors/LevelGenerator.h"
#include "foundation/Assert.h"
#include "foundation/MapPolicies.h"
#include "foundation/Runtime.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"
#include "scenegraph/SGCuller.h"
#include "services/GameServices.h"

namespace vost {

namespace {

constexpr const char* kCollectibleType = "collectible_type";

bool IsFaction(i32 faction) { return faction >= 0 && faction < kFactionCount; }

/// Raises or lowers a counter, never below 0: a removal that was never added
/// must not wrap the count round.
void Count(u32& counter, i32 delta) {
  // Only the sign of delta matters: a positive value of whatever size adds one, and zero takes the
  // same branch as a negative value.
  if (delta > 0) {
    ++counter;
  } else if (counter > 0) {
    --counter;
  }
}

// Indexed by faction code: FactionFromName returns the index of the match, so the order here has
// to follow the faction codes.
const char* const kFactionNames[kFactionCount] = {"Artemis", "Neutral", "Bandit", "Graywater",
                                                  "Ranger",  "Alien",   "Insane"};

struct SMaterialName {
  i32 m_iCode;
  const char* m_pszName;
};

// The first row is also the answer MaterialName gives for a code that is not listed, so moving
// "dirt" from the top changes that result.
const SMaterialName kMaterialNames[] = {
    {kMaterialDirt, "dirt"},   {kMaterialWood, "wood"},   {kMaterialMetal, "metal"}, {kMaterialStone, "stone"},
    {kMaterialWater, "water"}, {kMaterialDeath, "death"}, {kMaterialFlesh, "flesh"}, {kMaterialGorran, "gorran"},
};

bool SameName(const String& name, const char* known) { return TCaseBlindCompare<String>::Equal(name, String(known)); }

}  // namespace

// --- Interaction candidates -----------------------------------------------------------------

void CGameWorld::AddInteractCandidate(CWorldObject* object) {
  VOST_ASSERT(object);
  // The list holds a reference, so a candidate cannot be destroyed before the list is emptied,
  // which Update does just before the objects collect again.
  if (object) m_aInteractionCandidates.Append(TSmartPtr<CWorldObject>(object));
}

// --- Containers --------------------------------------------------------------------------------

CDBGameInstanceContainer* CGameWorld::FindContainer(const String& path) {
  const i32 length = path.GetLength();
  if (length == 0 || m_aContainers.IsEmpty()) return nullptr;
  CDBGameInstanceContainer* current = nullptr;
  // Each pass takes the part up to the next dot. For "a.b" the parts start at 0 and 2, then start
  // becomes 4, past the length of 3, and the walk ends. Because start may equal length, "a."
  // yields a final empty part that is looked up too, so a trailing dot is not ignored.
  for (i32 start = 0; start <= length;) {
    i32 end = start;
    while (end < length && path[end] != '.') ++end;
    const String part = path.Mid(start, end - start);
    // The first part is matched against the kind of the world's own containers, and the first
    // match wins; later parts are looked up inside the container found so far.
    if (!current) {
      for (CDBGameInstanceContainer* container : m_aContainers) {
        if (EqualsFoldedAscii(part.GetCStr(), container->GetChildKind())) {
          current = container;
          break;
        }
      }
      if (!current) return nullptr;
    } else {
      // The cast makes an instance that is no container end the walk with null, even when it is
      // the last part.
      current = KindCast<CDBGameInstanceContainer>(current->FindInstance(part));
      if (!current) return nullptr;
    }
    start = end + 1;
  }
  return current;
}

// --- Focus ---------------------------------------------------------------------------------------

void CGameWorld::SetFocusObject(CWorldObject* object) { m_FocusObject = object; }

// A null object gives true while nothing has the focus.
bool CGameWorld::IsFocusObject(const CWorldObject* object) const { return m_FocusObject.Get() == object; }

// --- Counters ------------------------------------------------------------------------------------

u32 CGameWorld::GetTierClass(i32 bounty) { return bounty < 5 ? 0 : (bounty < 10 ? 1 : 2); }

// A character of bounty 7 counts in tier 1. One whose faction is out of range still counts in its
// tier, so the faction counts can add up to less than the tier counts.
void CGameWorld::AddCharacterCounts(i32 faction, i32 bounty) {
  Count(m_auLivingByTier[GetTierClass(bounty)], 1);
  if (IsFaction(faction)) Count(m_auLivingByFaction[faction], 1);
}

void CGameWorld::RemoveCharacterCounts(i32 faction, i32 bounty) {
  Count(m_auLivingByTier[GetTierClass(bounty)], -1);
  if (IsFaction(faction)) Count(m_auLivingByFaction[faction], -1);
}

void CGameWorld::AddCharacter(const CGameCharacter* character) {
  VOST_ASSERT(character);
  if (character) AddCharacterCounts(character->GetFaction(), character->m_iBounty);
}

// Faction and bounty are read now, not remembered from AddCharacter. If either changes in between,
// the removal lowers a different counter from the one that was raised.
void CGameWorld::RemoveCharacter(const CGameCharacter* character) {
  VOST_ASSERT(character);
  if (character) RemoveCharacterCounts(character->GetFaction(), character->m_iBounty);
}

void CGameWorld::AddKill(const CGameCharacter* character) {
  VOST_ASSERT(character);
  if (character) AddKillCounts(character->GetFaction(), character->m_iBounty);
}

void CGameWorld::ReportContentFault(const CDBNodePtr& definition, const String& text) {
  if (!definition) return;
  for (const CDBNodePtr& named : m_aFaultyDefs) {
    if (named == definition) return;
  }
  // Remembered even when there is no platform to log to, and whatever the text: a second,
  // different fault of the same definition is not logged.
  m_aFaultyDefs.Append(definition);
  if (CPlatform* platform = CPlatform::Get()) platform->Log(text.GetCStr());
}

void CGameWorld::AddKillCounts(i32 faction, i32 bounty) {
  Count(m_auKilledByTier[GetTierClass(bounty)], 1);
  if (IsFaction(faction)) Count(m_auKilledByFaction[faction], 1);
}

u32 CGameWorld::GetPopulationCount(u32 tier) const {
  VOST_ASSERT(tier < kTierCount);
  return tier < kTierCount ? m_auLivingByTier[tier] : 0;
}

u32 CGameWorld::GetKillCount(u32 tier) const {
  VOST_ASSERT(tier < kTierCount);
  return tier < kTierCount ? m_auKilledByTier[tier] : 0;
}

void CGameWorld::AddItem(const CWorldObject* item) { CountItem(item, 1); }

void CGameWorld::RemoveItem(const CWorldObject* item) { CountItem(item, -1); }

void CGameWorld::CountItem(const CWorldObject* item, i32 delta) {
  VOST_ASSERT(item);
  if (!item) return;
  const CDBNodePtr def = item->GetDef();
  // An item without a definition, or whose definition lacks the key, counts as kind 0; kinds other
  // than 0 and 1 are not counted.
  const i32 kind = def ? def->GetInt(kCollectibleType, 0) : 0;
  if (kind == 0 || kind == 1) Count(m_auItems[kind], delta);
}

// --- Faction relations ------------------------------------------------------------------------

i32 CGameWorld::GetFactionRelation(i32 a, i32 b) const {
  return IsFaction(a) && IsFaction(b) ? m_aaiRelations[a][b] : kRelationHostile;
}

void CGameWorld::SetFactionRelation(i32 a, i32 b, i32 value) {
  // Sets one direction only: how b regards a stays as it was until it is set by a second call with
  // the arguments swapped.
  if (IsFaction(a) && IsFaction(b)) m_aaiRelations[a][b] = value;
}

// --- Channels --------------------------------------------------------------------------------------

void CGameWorld::SetChannelValue(u32 channel, float value) {
  // Channels are numbered from 1, so channel 1 lives at index 0; channel 0 is ignored here and
  // reads as 0.
  if (channel >= 1 && channel <= kChannelCount) m_afChannels[channel - 1] = value;
}

float CGameWorld::GetChannelValue(u32 channel) const {
  return channel >= 1 && channel <= kChannelCount ? m_afChannels[channel - 1] : 0.0f;
}

float CGameWorld::GetChannelValueAt(u32 channel, const Vec3& position) const {
  IGameServices* app = GetServices();
  const CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  // Once a floor has a layout, the values set by SetChannelValue are no longer read here.
  if (!generator || !generator->HasLayout()) return GetChannelValue(channel);
  // A generated floor keeps its channels per slab; between slabs it is dark.
  const CGameSlab* slab = generator->GetSlabAt(position);
  // The slab gets the number unshifted, unlike the array above. The range test comes before the
  // cast, so a huge number becomes 0 and not a negative index.
  const i32 index = channel <= kChannelCount ? static_cast<i32>(channel) : 0;
  return slab ? slab->GetChannel(index) : 0.0f;
}

// --- Visibility ------------------------------------------------------------------------------------

bool CGameWorld::IsPointVisible(const Vec3& position) const {
  const CSGCuller* culler = KindCast<CSGCuller>(GetSceneGroup());
  // Without a culler every point counts as visible.
  return !culler || culler->IsPositionVisible(position);
}

bool CGameWorld::IsWaterOccupantHit(const SGridHit& hit) {
  return (hit.m_Face.m_uFlags & kGridLowBits) == SGridFace::kKindOccupant && hit.m_Face.m_uSurface == kMaterialWater;
}

// --- Names of factions and materials ------------------------------------------------------------

i32 CGameWorld::FactionFromName(const String& name) {
  for (i32 faction = 0; faction < kFactionCount; ++faction) {
    if (SameName(name, kFactionNames[faction])) return faction;
  }
  // An unknown or empty name cannot be told apart from "Neutral" by the caller.
  return kFactionNeutral;
}

i32 CGameWorld::MaterialFromName(const String& name, i32 fallback) {
  for (const SMaterialName& material : kMaterialNames) {
    if (SameName(name, material.m_pszName)) return material.m_iCode;
  }
  return fallback;
}

String CGameWorld::MaterialName(i32 code) {
  for (const SMaterialName& material : kMaterialNames) {
    if (material.m_iCode == code) return String(material.m_pszName);
  }
  return String(kMaterialNames[0].m_pszName);
}

bool CGameWorld::IsPlainMaterial(u32 code) {
  // The subtraction is unsigned: codes 1 to 4 give 0 to 3 and are not plain, while code 0 wraps to
  // the largest value, fails the test and is plain unless one of the two named codes matches.
  return !(code - 1 < 4 || code == static_cast<u32>(kMaterialDeath) || code == static_cast<u32>(kMaterialFlesh));
}

}  // namespace vost
