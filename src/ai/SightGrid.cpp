#include "ai/SightGrid.h"

#include "ai/AIController.h"
#include "ai/SightCone.h"
#include "characters/GameCharacter.h"
#include "gameworld/GameWorld.h"

#include <cmath>

namespace vost {

void CSightGrid::NoteMoved(const CGameCharacter& character) {
  if (!m_bSorted || character.m_uSightSort != m_uSorts) return;
  const u32 entry = character.m_uSightEntry;
  if (entry >= m_aCharacters.GetCount() || m_aCharacters[entry] != &character) return;
  const Vec3& position = character.GetPosition();
  // Written so that a place that is no number goes stale too.
  if (!(std::fabs(position.x - m_aX[entry]) <= kSlack && std::fabs(position.z - m_aZ[entry]) <= kSlack))
    m_bSorted = false;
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

void CSightGrid::FindInView(CGameWorld& world, const CSightBound& view, TArray<CGameCharacter*>& out,
                            TArray<u8>& reports) {
  FindInView(world, view, out);
  reports.SetCount(0);
  if (!reports.SetCountForOverwrite(out.GetCount())) return;
  u8* to = reports.GetData();
  if (m_bSorted && m_aFound.GetCount() == out.GetCount()) {
    for (const u32 i : m_aFound) *to++ = m_aMayReport[i];
  } else {
    // The answer of every character: each one is asked.
    for (u32 i = 0; i < out.GetCount(); ++i) *to++ = 1;
  }
}

void CSightGrid::NoteThreat(const CGameCharacter& character) {
  if (!m_bSorted || character.m_uSightSort != m_uSorts) return;
  const u32 entry = character.m_uSightEntry;
  if (entry < m_aCharacters.GetCount() && m_aCharacters[entry] == &character) m_aMayReport[entry] = 1;
}

void CSightGrid::FindInView(CGameWorld& world, const CSightBound& view, TArray<CGameCharacter*>& out) {
  const auto mayHold = [&view](f32x4 x, f32x4 z) { return view.MayHold(x, z); };
  const auto box = [&view](float& x0, float& x1, float& z0, float& z1) { return view.NarrowBox(x0, x1, z0, z1); };
  Find(world, view.GetEyesX(), view.GetEyesZ(), view.GetRange(), mayHold, box, out);
}

void CSightGrid::Sort(CGameWorld& world) {
  m_aCharacters.SetCount(0);
  m_aX.SetCount(0);
  m_aZ.SetCount(0);
  m_aMayReport.SetCount(0);
  m_bSorted = false;
  ++m_uSorts;
  for (CWorldObject* object = world.GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
    CGameCharacter* character = KindCast<CGameCharacter>(object);
    if (!character) continue;
    const Vec3& position = character->GetPosition();
    character->m_uSightSort = m_uSorts;
    character->m_uSightEntry = m_aCharacters.GetCount();
    // Without memory the sort stays undone; FindNear answers everyone.
    const CAIController* ai = character->m_pAI.Get();
    const u8 mayReport = ai && ai->m_pThreat.Get() ? 1 : 0;
    if (!m_aCharacters.Append(character) || !m_aX.Append(position.x) || !m_aZ.Append(position.z) ||
        !m_aMayReport.Append(mayReport))
      return;
  }
  m_Buckets.Build(m_aX.GetData(), m_aZ.GetData(), m_aX.GetCount());
  m_uListChanges = world.GetActiveListChanges();
  m_bSorted = true;
}

}  // namespace vost
