#include "ai/SightGrid.h"

#include "ai/AIController.h"
#include "ai/SightCone.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace vost {

namespace {

/// The entries the sort's arrays grow by, as an append grows them.
constexpr u32 kGrowth = 8;

/// The last numbering any grid gave out.
u32 s_uNumberings = 0;

u32 NextNumbering() {
  if (++s_uNumberings == 0) ++s_uNumberings;
  return s_uNumberings;
}

}  // namespace

u32 CSightGrid::EntryOf(const CGameCharacter& character) const {
  if (!m_bSorted || character.m_uSightSort != m_uSorts) return kNoSightEntry;
  const u32 entry = character.m_uSightEntry;
  return entry < m_aCharacters.GetCount() && m_aCharacters[entry] == &character ? entry : kNoSightEntry;
}

void CSightGrid::NoteMoved(const CGameCharacter& character) {
  const u32 entry = EntryOf(character);
  if (entry == kNoSightEntry) return;
  const Vec3& position = character.GetPosition();
  // Written so that a place that is no number goes stale too.
  if (!(std::fabs(position.x - m_aX[entry]) <= kSlack && std::fabs(position.z - m_aZ[entry]) <= kSlack)) {
    m_bSorted = false;
    return;
  }
  KeepSightPoint(entry, character.GetMotion().SightPointAt(position));
}

void CSightGrid::KeepSightPoint(u32 entry, const Vec3& point) {
  const u32 slot = m_Buckets.SlotOf(entry);
  if (slot == CGroundBuckets::kNoSlot) return;
  m_aSightX[slot] = point.x;
  m_aSightY[slot] = point.y;
  m_aSightZ[slot] = point.z;
}

template <typename Keep, typename Box>
void CSightGrid::Find(CGameWorld& world, float x, float z, float range, const Keep& keep, const Box& box,
                      TArray<CGameCharacter*>& out) {
  out.SetCount(0);
  if (!m_bSorted || m_uListChanges != world.GetActiveListChanges()) Sort(world);
  if (!m_bSorted) {
    // Without memory for the buckets, every character is near.
    for (CWorldObject* object = world.GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
      if (CGameCharacter* character = KindCast<CGameCharacter>(object)) out.Append(character);
    }
    return;
  }
  m_aFound.SetCount(0);
  m_Buckets.GatherIf(x, z, range + kSlack, keep, box, m_aFound);
  if (!out.SetCountForOverwrite(m_aFound.GetCount())) return;
  CGameCharacter** to = out.GetData();
  for (const u32 i : m_aFound) *to++ = m_aCharacters[i];
}

void CSightGrid::FindNear(CGameWorld& world, const Vec3& centre, float range, TArray<CGameCharacter*>& out) {
  const auto every = [](f32x4, f32x4) { return i32x4{-1, -1, -1, -1}; };
  const auto square = [](float&, float&, float&, float&) { return true; };
  Find(world, centre.x, centre.z, range, every, square, out);
}

void CSightGrid::FindSeen(CGameWorld& world, const CSightBound& view, const Vec3& eyes, const Vec3& viewDir,
                          float viewCos, TArray<SSeenCharacter>& out) {
  out.SetCount(0);
  const float range = view.GetRange();
  const float rangeSq = range * range;
  if (!m_bSorted || m_uListChanges != world.GetActiveListChanges()) Sort(world);
  if (!m_bSorted) {
    // Without memory for the buckets, every character is asked in full.
    for (CWorldObject* object = world.GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
      CGameCharacter* character = KindCast<CGameCharacter>(object);
      float distanceSq = 0.0f, dot = 0.0f;
      if (character &&
          SeesSightPoint(eyes, viewDir, viewCos, rangeSq, character->GetMotion().GetSightPoint(), distanceSq, dot))
        out.Append(SSeenCharacter{character, distanceSq, dot, character->GetFaction(), 1,
                                  character->IsDead() ? u8{1} : u8{0},
                                  character->GetVitals().IsAnyAfflicted() ? u8{1} : u8{0}, kNoSightEntry});
    }
    return;
  }
  if (m_uLifeWrites != CGamePuppet::GetLifeWrites()) ReadDeaths();
  const CSightLanes lanes(eyes, viewDir, viewCos, rangeSq);
  const float* const xs = m_aSightX.GetData();
  const float* const ys = m_aSightY.GetData();
  const float* const zs = m_aSightZ.GetData();
  float* const distances = m_aSeenDistanceSq.GetData();
  float* const dots = m_aSeenDot.GetData();
  // The range first: a sixth of the runs of four have no point in range,
  // and the cone's test costs more than the square's and the range's.
  const auto sees = [&lanes, xs, ys, zs, distances, dots](f32x4, f32x4, u32 slot, i32x4 in) {
    using namespace GroundLanes;
    f32x4 dx, dy, dz, distanceSq, dot;
    const i32x4 near = in & lanes.InRange(Load(xs + slot), Load(ys + slot), Load(zs + slot), dx, dy, dz, distanceSq);
    if (!Bits(near)) return near;
    const i32x4 seen = near & lanes.InCone(dx, dy, dz, distanceSq, dot);
    // Only a seen lane's numbers are read; four in ten runs in range have
    // none.
    if (Bits(seen)) {
      Store(distances + slot, distanceSq);
      Store(dots + slot, dot);
    }
    return seen;
  };
  // The bound's box alone, not narrowed from the square: it holds every
  // place the square test and the look's test may take, and the square's
  // bounds, left unread, cost more to make than the odd bucket more they
  // would spare.
  const auto box = [&view](float& x0, float& x1, float& z0, float& z1) { return view.GetBox(x0, x1, z0, z1); };
  SSeenCharacter* to = nullptr;
  const auto room = [&out, &to](u32 kept) {
    if (!out.SetCountForOverwrite(kept)) return false;
    to = out.GetData();
    return true;
  };
  // Each entry kept is written into the answer straight from the gather's
  // marks: a copy of the numbers cost as much as the answer's own writes.
  static_assert(sizeof(SFacts) == 8 && offsetof(SFacts, m_bMayReport) == 4 && offsetof(SFacts, m_bDead) == 5 &&
                    offsetof(SFacts, m_bAfflicted) == 6,
                "the facts are copied whole into the answer");
  static_assert(offsetof(SSeenCharacter, m_bMayReport) - offsetof(SSeenCharacter, m_iFaction) == 4 &&
                    offsetof(SSeenCharacter, m_bDead) - offsetof(SSeenCharacter, m_iFaction) == 5 &&
                    offsetof(SSeenCharacter, m_bAfflicted) - offsetof(SSeenCharacter, m_iFaction) == 6 &&
                    offsetof(SSeenCharacter, m_uEntry) - offsetof(SSeenCharacter, m_iFaction) == 8,
                "an answer's facts lie as the grid's, a byte of padding after them");
  CGameCharacter* const* const characters = m_aCharacters.GetData();
  const SFacts* const facts = m_aFacts.GetData();
  // The slots in a local: the facts' copy below, bytes that may alias
  // anything, had the array's data read again for every entry.
  const u32* const slots = m_Buckets.GetSlotsOf();
  const auto take = [&to, characters, facts, slots, distances, dots](u32 i) {
    const u32 slot = slots[i];
    SSeenCharacter& seen = *to++;
    seen.m_pCharacter = characters[i];
    seen.m_fDistanceSq = distances[slot];
    seen.m_fDot = dots[slot];
    // The facts lie in the answer as in the grid: one copy of 8 bytes, not
    // four reads and writes (the byte after them is padding in both).
    std::memcpy(reinterpret_cast<unsigned char*>(&seen) + offsetof(SSeenCharacter, m_iFaction), &facts[i],
                sizeof(SFacts));
    seen.m_uEntry = i;
  };
  const float eyesX = view.GetEyesX(), eyesZ = view.GetEyesZ(), half = range + kSlack;
  if (m_Buckets.VisitMarked(eyesX, eyesZ, half, sees, box, room, take)) return;
  m_aFound.SetCount(0);
  m_Buckets.GatherIf(eyesX, eyesZ, half, sees, box, m_aFound);
  if (!room(m_aFound.GetCount())) return;
  for (const u32 i : m_aFound) take(i);
}

void CSightGrid::ReadDeaths() {
  m_uLifeWrites = CGamePuppet::GetLifeWrites();
  for (u32 entry = 0; entry < m_aCharacters.GetCount(); ++entry)
    m_aFacts[entry].m_bDead = m_aCharacters[entry]->IsDead();
}

void CSightGrid::NoteThreat(const CGameCharacter& character) {
  const u32 entry = EntryOf(character);
  if (entry != kNoSightEntry) m_aFacts[entry].m_bMayReport = 1;
}

void CSightGrid::NoteFacts(const CGameCharacter& character) {
  const u32 entry = EntryOf(character);
  if (entry == kNoSightEntry) return;
  m_aFacts[entry].m_iFaction = character.GetFaction();
  m_aFacts[entry].m_bAfflicted = character.GetVitals().IsAnyAfflicted();
}

void CSightGrid::FindInView(CGameWorld& world, const CSightBound& view, TArray<CGameCharacter*>& out) {
  const auto mayHold = [&view](f32x4 x, f32x4 z) { return view.MayHold(x, z); };
  const auto box = [&view](float& x0, float& x1, float& z0, float& z1) { return view.NarrowBox(x0, x1, z0, z1); };
  Find(world, view.GetEyesX(), view.GetEyesZ(), view.GetRange(), mayHold, box, out);
}

void CSightGrid::Sort(CGameWorld& world) {
  // The entries stay each character's while the list stays.
  const bool sameList = m_uNumbering != 0 && m_uListChanges == world.GetActiveListChanges();
  if (!sameList) m_uNumbering = 0;
  m_bSorted = false;
  ++m_uSorts;
  // The four arrays are written through pointers, grown together as an
  // append would grow them: an append's checks cost more than the writes.
  u32 count = 0;
  u32 room =
      std::min({m_aCharacters.GetAllocated(), m_aX.GetAllocated(), m_aZ.GetAllocated(), m_aFacts.GetAllocated()});
  const auto setCounts = [this](u32 to) {
    return m_aCharacters.SetCountForOverwrite(to) && m_aX.SetCountForOverwrite(to) && m_aZ.SetCountForOverwrite(to) &&
           m_aFacts.SetCountForOverwrite(to);
  };
  setCounts(room);
  for (CWorldObject* object = world.GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
    CGameCharacter* character = KindCast<CGameCharacter>(object);
    if (!character) continue;
    if (count == room) {
      // Without memory the sort stays undone; FindNear answers everyone.
      if (room > ~0u - kGrowth || !setCounts(room + kGrowth)) {
        setCounts(count);
        return;
      }
      room += kGrowth;
    }
    const Vec3& position = character->GetPosition();
    character->m_uSightSort = m_uSorts;
    character->m_uSightEntry = count;
    const CAIController* ai = character->GetAI();
    m_aCharacters.GetData()[count] = character;
    m_aX.GetData()[count] = position.x;
    m_aZ.GetData()[count] = position.z;
    m_aFacts.GetData()[count] =
        SFacts{character->GetFaction(), ai && ai->m_Senses.m_pThreat.Get() ? u8{1} : u8{0},
               character->IsDead() ? u8{1} : u8{0}, character->GetVitals().IsAnyAfflicted() ? u8{1} : u8{0}};
    ++count;
  }
  setCounts(count);
  m_uLifeWrites = CGamePuppet::GetLifeWrites();
  m_Buckets.Build(m_aX.GetData(), m_aZ.GetData(), m_aX.GetCount());
  const u32 padded = m_Buckets.GetCount() + CGroundBuckets::kLanes - 1;
  if (!m_aSightX.SetCount(padded) || !m_aSightY.SetCount(padded) || !m_aSightZ.SetCount(padded) ||
      !m_aSeenDistanceSq.SetCount(padded) || !m_aSeenDot.SetCount(padded))
    return;
  // The lanes past the last slot read zeroes.
  for (u32 slot = m_Buckets.GetCount(); slot < padded; ++slot)
    m_aSightX[slot] = m_aSightY[slot] = m_aSightZ[slot] = 0.0f;
  for (u32 entry = 0; entry < m_aCharacters.GetCount(); ++entry)
    KeepSightPoint(entry, m_aCharacters[entry]->GetMotion().GetSightPoint());
  m_uListChanges = world.GetActiveListChanges();
  if (!sameList) m_uNumbering = NextNumbering();
  m_bSorted = true;
}

}  // namespace vost
