/*
 * Gives an effect its shared behaviour: binding its parameters, resolving its definition and
 * following an object. Update is the driver: it calls the virtual Start when one is pending, then
 * copies the place of the target or, failing that, of the attached object. Touch only marks a
 * start as pending, while Restart runs it at once. The particle manager is reached through the
 * world, so SetWorld has to come before a start that needs it.
 */
#include "effects/DBGameFX.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "effects/GameEffects.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "world/WorldObject.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGameFX, "CDBGameFX", IDBGameLocator);
// Stored in reading order: the bytes 64 62 49 58.
VOST_DEFINE_CLASS_RECORD(CDBGameFX, "dbIX", "CDBGameFX");

CDBGameFX::CDBGameFX(CGameEffects* owner) : m_pOwner(owner) {
  SetVec3("pos", Vec3{}, &m_vPosition);
  SetVec3("dir", Vec3{0, 0, 1}, &m_vDirection);
  SetBool("pause", false, &m_bPause);
  SetI32("channel", -1, &m_iChannel);
  SetString("def", kDefaultDef, &m_sDefPath);
  m_bPaused = m_bPause;
}

CDBGameFX::~CDBGameFX() {
  if (m_pOwner) m_pOwner->Forget(this);
}

TSmartPtr<CDBNode> CDBGameFX::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameFX()); }

void CDBGameFX::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBGameFX::Touch() {
  IDBGameLocator::Touch();
  m_Definition.Reset();
  m_bNeedsStart = true;
}

CDBNodePtr CDBGameFX::GetDef() {
  if (m_Definition.IsNull()) m_Definition = LookupPath(m_sDefPath.GetCStr());
  return m_Definition;
}

CDBNodePtr CDBGameFX::LookupPath(const char* path) const {
  CDBManager* database = GetDatabase();
  if (!database && m_pWorld) database = m_pWorld->GetDatabase();
  return GetDBNodeIn(database, path);
}

CParticleManager* CDBGameFX::GetWorldParticles() const {
  IGameServices* services = m_pWorld ? m_pWorld->GetServices() : nullptr;
  return services ? services->GetParticleManager() : nullptr;
}

void CDBGameFX::Update(float /*dt*/) {
  if (m_bNeedsStart) Start();
  if (FollowObject(m_Target.Get())) return;
  // With neither object to follow, the place stays as last set, so the effect plays on where its
  // carrier vanished.
  FollowObject(m_Attached.Get());
}

void CDBGameFX::Render(CSGCamera* /*camera*/, u32 /*flag*/) {}

void CDBGameFX::Restart() {
  m_Definition.Reset();
  m_bNeedsStart = true;
  // Virtual, so a derived kind's whole start runs here. The base Start within it clears the flag,
  // which keeps the next Update from starting again.
  Start();
}

void CDBGameFX::Start() {
  m_bNeedsStart = false;
  m_bPaused = m_bPause;
}

void CDBGameFX::SetDefinition(const CDBNodePtr& definition) {
  CDBURL url;
  if (definition.IsNull() || !url.SetFromNode(definition)) return;
  const String path = url.ToString();
  if (path.IsEmpty()) return;
  SetString("def", path.GetCStr());
  // Stored last: a Touch during the set would drop the cached node, and the next GetDef would have
  // to look the path up again.
  m_Definition = definition;
}

void CDBGameFX::SetSource(CWorldObject* object) {
  m_Source = object;
  m_Noise.m_Source = object;
}

void CDBGameFX::SetTarget(CWorldObject* object) {
  m_Target = object;
  // The later call decides the maker: source A and then target B leaves B, and clearing the target
  // afterwards still leaves B.
  if (CWorldObject* target = m_Target.Get()) m_Noise.m_Source = target;
}

void CDBGameFX::SetScaleFactors(float volume, float damage, float radius, float noise) {
  m_afScale[kScaleVolume] = volume;
  m_afScale[kScaleDamage] = damage;
  m_afScale[kScaleRadius] = radius;
  m_afScale[kScaleNoise] = noise;
}

void CDBGameFX::SetScaleFactors(const float factors[kScaleCount]) {
  for (u32 i = 0; i < kScaleCount; ++i) m_afScale[i] = factors[i];
}

bool CDBGameFX::FollowObject(const CSGObject* object) {
  const CSGSpatialBlock* spatial = object ? object->GetSpatial() : nullptr;
  if (!spatial) return false;
  m_vPosition = spatial->m_World.m_Transform[3];
  m_vDirection = spatial->m_World.m_Transform[2];
  return true;
}

}  // namespace vost
