/*
 * Creates, runs and retires the effects of a game world. Spawn clones a definition's effect into
 * the list, and PlayFX, SpawnAt and PlayFXOn build on it; CreateInstance adds to the instance
 * root's tree instead. One pass runs both sets with the same gathered time, but retires listed
 * effects alone. The owner link ties a listed effect to this container, so it is cleared before an
 * entry is released.
 */
#include "effects/GameEffects.h"

#include "world/WorldObject.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CGameEffects, "CGameEffects", CDBGameInstanceContainer);
// The same tag as the locators' and lights' containers, never registered.
VOST_DEFINE_CLASS_RECORD(CGameEffects, "dbGL", "CGameEffects");

CGameEffects::~CGameEffects() {
  for (TSmartPtr<CDBGameFX>& effect : m_aEffects) {
    // Effects held elsewhere outlive the list, and a link left set would have them call Forget on
    // a destroyed container.
    if (effect) effect->SetOwner(nullptr);
  }
  m_aEffects.Clear();
  m_InstanceRoot.Reset();
}

void CGameEffects::RunEffect(CDBGameFX& effect, CSGCamera* camera, u32 flag) {
  effect.SetWorld(m_pWorld);
  // A second pass with no time added in between draws the effects without advancing them.
  if (m_fTime > 0.0f) effect.Update(m_fTime);
  effect.Render(camera, flag);
}

void CGameEffects::UpdateAndRender(CSGCamera* camera, u32 flag) {
  // The counts are read again each time: an effect may add or drop effects.
  const CDBNodePtr root = m_InstanceRoot;
  for (u32 i = 0; root.IsValid() && i < root.GetChildCount(); ++i) {
    const CDBNodePtr child = root.GetChild(i);
    if (CDBGameFX* placed = KindCast<CDBGameFX>(child.Get())) RunEffect(*placed, camera, flag);
  }
  for (u32 i = 0; i < m_aEffects.GetCount(); ++i) {
    // Counted here so that the effect outlives its own removal from the list during its update.
    TSmartPtr<CDBGameFX> effect = m_aEffects[i];
    if (!effect) continue;
    RunEffect(*effect, camera, flag);
    // Two references, the list's and the one held here, mean no one else.
    const bool abandoned = !effect->GetKeep() && effect->m_uiRefCnt <= 2;
    if (!effect->IsDone() && !abandoned) continue;
    effect->SetOwner(nullptr);
    if (i < m_aEffects.GetCount() && m_aEffects[i] == effect) {
      m_aEffects.RemoveAt(i);
      // Removing slot 0 wraps the unsigned index, and the loop's increment brings it back to 0,
      // where the next effect now sits.
      --i;
    } else {
      Remove(effect.Get());
    }
  }
  m_fTime = 0.0f;
}

TSmartPtr<CDBGameFX> CGameEffects::Spawn(const CDBNodePtr& definition) {
  const CDBNodePtr child = definition.ResolveChild("instance");
  if (!KindCast<CDBGameFX>(child.Get())) return TSmartPtr<CDBGameFX>();
  TSmartPtr<CDBNode> copy = child.GetNode()->Clone();
  TSmartPtr<CDBGameFX> effect(KindCast<CDBGameFX>(copy.Get()));
  if (!effect) return effect;
  effect->SetDefinition(definition);
  // With the flag clear, a spawner's single reference keeps the effect: the pass then counts 3,
  // and 2 once the spawner lets go, which retires it.
  effect->SetKeep(false);
  effect->SetOwner(this);
  if (!m_aEffects.Append(effect)) {
    effect->SetOwner(nullptr);
    return TSmartPtr<CDBGameFX>();
  }
  return effect;
}

void CGameEffects::PlayFX(const CDBNodePtr& definition, const Vec3& position, const Vec3& direction,
                          CWorldObject* source, const float* factors, CWorldObject* target) {
  TSmartPtr<CDBGameFX> effect = Spawn(definition);
  if (!effect) return;
  // Set before this function's reference goes, since the next pass would otherwise retire the
  // effect as abandoned.
  effect->SetKeep(true);
  effect->SetPosition(position);
  effect->SetDir(direction);
  effect->SetSource(source);
  effect->SetTarget(target);
  if (factors) effect->SetScaleFactors(factors);
}

void CGameEffects::SpawnAt(const CDBNodePtr& definition, const Vec3& position, CWorldObject* source,
                           const float* factors) {
  PlayFX(definition, position, Vec3{0, 0, 1}, source, factors, nullptr);
}

void CGameEffects::PlayFXOn(const CDBNodePtr& definition, CSGObject* object) {
  if (!object || !object->GetSpatial()) return;
  TSmartPtr<CDBGameFX> effect = Spawn(definition);
  if (!effect) return;
  effect->SetKeep(true);
  effect->SetAttach(object);
}

bool CGameEffects::IsOf(CDBGameFX& effect, const CDBNodePtr& definition) {
  // Compares node identity, so an equal copy of the definition does not match.
  return effect.GetDef().Get() == definition.Get();
}

CDBGameFX* CGameEffects::FindAttached(const CDBNodePtr& definition, const CSGObject* object) const {
  for (const TSmartPtr<CDBGameFX>& effect : m_aEffects) {
    if (effect && IsOf(*effect, definition) && effect->GetAttached() == object) return effect.Get();
  }
  return nullptr;
}

CDBGameFX* CGameEffects::FindNearest(const CDBNodePtr& definition, const Vec3& position, float maxDistance) const {
  CDBGameFX* best = nullptr;
  float limit = maxDistance * maxDistance;
  for (const TSmartPtr<CDBGameFX>& effect : m_aEffects) {
    if (!effect || !IsOf(*effect, definition)) continue;
    const Vec3 offset = effect->GetPosition() - position;
    const float distance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
    // The limit is squared and shrinks with each match: a maximum of 5 starts at 25, an effect 3
    // away lowers it to 9, and a later one also 3 away fails the strict test.
    if (distance < limit) {
      best = effect.Get();
      limit = distance;
    }
  }
  return best;
}

void CGameEffects::Remove(CDBGameFX* effect) {
  if (!effect) return;
  effect->SetOwner(nullptr);
  // Keeps the effect alive until the search and removal are over, even when the list held the last
  // reference.
  const TSmartPtr<CDBGameFX> hold(effect);
  const u32 index = m_aEffects.Find(hold);
  if (index != TArray<TSmartPtr<CDBGameFX>>::kNotFound) m_aEffects.RemoveAt(index);
}

void CGameEffects::Forget(CDBGameFX* effect) {
  for (u32 i = 0; i < m_aEffects.GetCount(); ++i) {
    if (m_aEffects[i].Get() != effect) continue;
    // The effect is being destroyed: its entry lets go without a release.
    m_aEffects[i].m_pObject = nullptr;
    m_aEffects.RemoveAt(i);
    return;
  }
}

CDBNodePtr CGameEffects::CreateInstance(const SSlabPlacement& placement) {
  const CDBNodePtr definition = ResolveDefinition(placement.m_sPath);
  TSmartPtr<CDBGameFX> effect = CopyOrMake<CDBGameFX>(definition);
  if (!effect) return CDBNodePtr();
  if (definition.IsValid()) effect->SetName(definition.GetName().GetCStr());
  effect->SetDefinition(definition);
  effect->SetPosition(placement.m_vOrigin);
  CDBNodePtr node(effect.Get());
  // The effect gets no list entry or owner here, so the pass runs it from the tree and does not
  // retire it.
  AddInstance(node);
  return node;
}

}  // namespace vost
