/*
 * Keeps a ship's requested state apart from its actual one. Scripts and turning on or off set the
 * request, and Update compares the two and lets SetLanded carry out a difference. SetLanded is the
 * one place that changes the actual state, and with it the clip, the effects and the footprint.
 * The definition must be read before the instance is applied, since its effects are what an
 * instance without its own falls back on.
 */
#include "objects/GameShip.h"

#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/ObjectRegistry.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "foundation/Runtime.h"
#include "gameworld/GameWorld.h"
#include "objects/DBGameObjectDef.h"
#include "objects/InstanceParams.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGObject.h"
#include "world/WorldLocator.h"

namespace vost {

VOST_DEFINE_RTTI(CGameShip, "CGameShip", CGameObject);
// Stored in reading order: the bytes 67 6D 53 48.
VOST_DEFINE_CLASS_RECORD(CGameShip, "gmSH", "game_objship");

namespace {

bool Is(const String& word, const char* name) { return EqualsFoldedAscii(word.GetCStr(), name); }

}  // namespace

CGameShip::~CGameShip() {
  m_spIdleFxInstance.Reset();
  m_IdleFx.Reset();
  m_TakeoffFx.Reset();
  m_LandingFx.Reset();
}

void CGameShip::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

bool CGameShip::InitFromDef() {
  if (!CGameObject::InitFromDef()) return false;
  m_LandingFx = CDBNode::GetLinkByURL(m_Def, CDBURL("landing_fx"), CDBNodePtr());
  m_IdleFx = CDBNode::GetLinkByURL(m_Def, CDBURL("idle_fx"), CDBNodePtr());
  m_TakeoffFx = CDBNode::GetLinkByURL(m_Def, CDBURL("takeoff_fx"), CDBNodePtr());
  return true;
}

void CGameShip::OnDestroy() { CGameObject::OnDestroy(); }

void CGameShip::ApplyInstance(const CWorldLocator* instance) {
  CGameObject::ApplyInstance(instance);
  if (!instance) return;
  if (CSGObject* own = GetSceneNode()) own->UpdateTransformRoot(nullptr, 0);
  if (CSGAnimation* node = m_Animation.Get()) {
    // A clip the mesh lacks gives a negative index, which PlayClip accepts.
    m_iLandingClip = node->FindClip("anim_landing");
    m_iTakeoffClip = node->FindClip("anim_takeoff");
  }
  const CInstanceParams params(*instance);
  const bool startLanded = params.GetBool("start_landed", true);
  // An empty or absent address keeps the effect read by InitFromDef; any other replaces it.
  const auto fx = [&params, this](const char* key, const CDBNodePtr& otherwise) {
    const String& url = params.GetString(key, String::GetEmpty());
    return url.IsEmpty() ? otherwise : FindDefNode(url.GetCStr());
  };
  m_TakeoffFx = fx("takeoff_fx", m_TakeoffFx);
  m_IdleFx = fx("idle_fx", m_IdleFx);
  m_LandingFx = fx("landing_fx", m_LandingFx);
  // Comes last because it needs the clip indexes and the final idle effect. Being immediate, it
  // puts the ship in its start pose without a landing or take-off effect.
  SetLanded(startLanded, true);
}

// Since only the last request counts, "takeoff" followed by "land" before the next update leaves a
// landed ship as it was, with nothing played.
void CGameShip::Update(float dt) {
  CGameObject::Update(dt);
  if (CDBGameFX* idle = m_spIdleFxInstance.Get()) {
    idle->SetPosition(m_vCenter);
    idle->SetDir(GetLocalTransform()[2]);
  }
  // A new request does not wait for the running clip.
  if (m_bRequestedLanded != m_bLanded) SetLanded(m_bRequestedLanded, false);
}

void CGameShip::SetLanded(bool landed, bool immediate) {
  // Setting both flags drops a pending request; otherwise the next Update would undo an immediate
  // change.
  m_bRequestedLanded = m_bLanded = landed;
  PlayClip(landed ? m_iLandingClip : m_iTakeoffClip, immediate);
  if (!immediate) PlayOnce(landed ? m_LandingFx : m_TakeoffFx);
  if (!landed) {
    // The footprint stays: the cells go on reporting the ship.
    m_spIdleFxInstance.Reset();
    return;
  }
  CGameWorld* world = GetGameWorld();
  if (m_IdleFx && world && world->m_spEffects) {
    // The assignment lets go of any earlier instance, so landing twice does not leave two held
    // here.
    m_spIdleFxInstance = world->m_spEffects->Spawn(m_IdleFx);
    if (CDBGameFX* idle = m_spIdleFxInstance.Get()) {
      idle->SetPosition(m_vCenter);
      idle->SetDir(GetLocalTransform()[2]);
    }
  }
  if (m_pDef) WriteFootprint(static_cast<u8>(m_pDef->m_iMaterial), 0.0f);
}

// Stops the running clips even when the wanted one is missing, so the ship then stands still.
void CGameShip::PlayClip(i32 clip, bool immediate) {
  CSGAnimation* node = m_Animation.Get();
  if (!node) return;
  node->StopAll();
  if (clip < 0) return;
  node->PlayClip(static_cast<u32>(clip));
  // The clip has to be chosen before its frame is set. The node clamps the frame, so a 60-frame
  // clip stops at its own last one.
  if (immediate) node->SetClipFrame(static_cast<u32>(clip), kLastFrame);
}

void CGameShip::PlayOnce(const CDBNodePtr& fx) {
  CGameWorld* world = GetGameWorld();
  if (!fx || !world || !world->m_spEffects) return;
  world->m_spEffects->PlayFX(fx, m_vCenter, GetLocalTransform()[2], nullptr, nullptr, nullptr);
}

// The ship's verbs go on to the object too, which answers true for verbs it does not know. The
// object's "on" and "off" come back through TurnOn and TurnOff, which request landing and take-off
// here.
bool CGameShip::OnScriptCommand(const TArray<String>& words) {
  if (words.GetCount() < 3) return false;
  const String& verb = words[2];
  if (Is(verb, "land") || Is(verb, "landing")) {
    m_bRequestedLanded = true;
  } else if (Is(verb, "takeoff")) {
    m_bRequestedLanded = false;
  } else if (Is(verb, "airborne")) {
    SetLanded(false, true);
  } else if (Is(verb, "landed")) {
    SetLanded(true, true);
  }
  return CGameObject::OnScriptCommand(words);
}

bool CGameShip::OnScriptQuery(const TArray<String>& words) {
  if (words.IsEmpty()) return false;
  return CGameObject::OnScriptQuery(words);
}

}  // namespace vost
