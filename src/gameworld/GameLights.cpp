/*
 * Makes a world's lights and paints them in two passes from three sources: the children of the
 * source node, the attached lights and the lights added for one frame. The last two lists are
 * weak, and a dying light leaves them through RemoveLight. DrawDarkLights must run before
 * DrawLights, which ends the frame by emptying the frame list and zeroing the clock that both
 * passes share.
 */
#include "gameworld/GameLights.h"

#include "gameworld/GameLight.h"
#include "gameworld/GameWorld.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CGameLights, "CGameLights", CDBGameInstanceContainer);
// Never registered; the locators' tag, in reading order: the bytes 64 62 47 4C.
VOST_DEFINE_CLASS_RECORD(CGameLights, "dbGL", "CGameLights");

namespace {

/// Removes the first entry of `light`; the tail moves up.
void Unlist(TArray<TWeakPtr<CDBGameLight>>& list, const CDBGameLight* light) {
  // One removal is enough: CreateLight lists a new light once and AddFrameLight refuses a second
  // entry.
  for (u32 i = 0; i < list.GetCount(); ++i) {
    if (list[i].Get() == light) {
      list.RemoveAt(i);
      return;
    }
  }
}

}  // namespace

CGameLights::CGameLights(CGameWorld* world) : m_World(world) {}

CGameLights::~CGameLights() {
  // A light that outlives its container must not reach back into it.
  for (TWeakPtr<CDBGameLight>& entry : m_aAttached) {
    if (CDBGameLight* light = entry.Get()) light->m_Owner.Reset();
  }
  m_aAttached.Clear();
  m_aFrame.Clear();
  m_SourceNode.Reset();
}

CGameWorld* CGameLights::GetWorld() const { return m_World.Get(); }

TSmartPtr<CDBGameLight> CGameLights::CreateLight(const CDBNodePtr& definition, bool transient) {
  TSmartPtr<CDBGameLight> light;
  const CDBNodePtr instance = definition.ResolveChild("instance");
  if (KindCast<CDBGameLight>(instance.Get())) {
    TSmartPtr<CDBNode> copy = instance.GetNode()->Clone();
    if (CDBGameLight* typed = KindCast<CDBGameLight>(copy.Get())) light = typed;
  }
  const bool copied = light.Get() != nullptr;
  if (!copied) light = new (std::nothrow) CDBGameLight();
  if (!light) return light;
  light->m_Owner = this;
  // Only a copied light follows the definition; one made afresh keeps its default appearance.
  if (copied) light->SetDef(definition);
  // The list does not keep the light alive; the caller must hold the returned pointer. A transient
  // light is not listed here and has to be passed to AddFrameLight for each frame it should show.
  if (!transient) m_aAttached.Append(TWeakPtr<CDBGameLight>(light.Get()));
  return light;
}

void CGameLights::AddFrameLight(CDBGameLight* light) {
  if (!light) return;
  // A second entry would paint the light twice and advance its sequence twice by the same clock.
  for (const TWeakPtr<CDBGameLight>& entry : m_aFrame) {
    if (entry.Get() == light) return;
  }
  m_aFrame.Append(TWeakPtr<CDBGameLight>(light));
}

void CGameLights::RemoveLight(CDBGameLight* light) {
  Unlist(m_aAttached, light);
  Unlist(m_aFrame, light);
}

CDBGameLight* CGameLights::GetLight(u32 index) const {
  return KindCast<CDBGameLight>(m_SourceNode.GetChild(index).Get());
}

void CGameLights::DrawSourceLights(bool dark, CDrawBase* drawer, const Vec2& scale, const Vec2& offset) {
  CGameWorld* world = GetWorld();
  // Counted once: a light that changes the list does not run the pass on.
  const u32 count = m_SourceNode.GetChildCount();
  for (u32 i = 0; i < count; ++i) {
    CDBGameLight* light = GetLight(i);
    if (light && light->m_bDark == dark) light->Draw(m_fClock, world, drawer, scale, offset);
  }
}

void CGameLights::DrawDarkLights(CDrawBase* drawer, const Vec2& scale, const Vec2& offset) {
  if (!GetWorld()) return;
  DrawSourceLights(true, drawer, scale, offset);
}

void CGameLights::DrawLights(CDrawBase* drawer, const Vec2& scale, const Vec2& offset) {
  CGameWorld* world = GetWorld();
  if (!world) return;
  DrawSourceLights(false, drawer, scale, offset);
  // Attached and frame lights are painted here whatever their dark flag. The count is read again
  // each round, so a list that shrinks meanwhile is not indexed past its end.
  for (u32 i = 0; i < m_aAttached.GetCount(); ++i) {
    if (CDBGameLight* light = m_aAttached[i].Get()) light->Draw(m_fClock, world, drawer, scale, offset);
  }
  for (u32 i = 0; i < m_aFrame.GetCount(); ++i) {
    if (CDBGameLight* light = m_aFrame[i].Get()) light->Draw(m_fClock, world, drawer, scale, offset);
  }
  m_aFrame.Clear();
  m_fClock = 0.0f;
}

CDBNodePtr CGameLights::CreateInstance(const SSlabPlacement& placement) {
  const CDBNodePtr definition = ResolveDefinition(placement.m_sPath);
  TSmartPtr<CDBGameLight> light = CopyOrMake<CDBGameLight>(definition);
  if (!light) return CDBNodePtr();
  if (definition.IsValid()) light->SetName(definition.GetName().GetCStr());
  light->SetDef(definition);
  // The origin corner is taken as it is, not moved to the centre of its cell.
  light->SetPosition(placement.m_vOrigin);
  CDBNodePtr node(light.Get());
  AddInstance(node);
  return node;
}

}  // namespace vost
