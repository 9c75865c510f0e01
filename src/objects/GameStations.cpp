// The three stations' own parts: the ammunition cache's refill, the loot
// chest's script and the medical station's healing, each over the shared
// CStationState.

#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/ObjectRegistry.h"
#include "gameworld/GameWorld.h"
#include "objects/GameAmmoCache.h"
#include "objects/GameLootChest.h"
#include "objects/GameMedStation.h"
#include "world/WorldLocator.h"

namespace vost {

// Stored in reading order: the bytes 67 6D 41 43, 67 6D 4C 43 and
// 67 6D 4D 53.
VOST_DEFINE_RTTI(CGameAmmoCache, "CGameAmmoCache", CGameObject);
VOST_DEFINE_CLASS_RECORD(CGameAmmoCache, "gmAC", "game_objammo");
VOST_DEFINE_RTTI(CGameLootChest, "CGameLootChest", CGameObject);
VOST_DEFINE_CLASS_RECORD(CGameLootChest, "gmLC", "game_objloot");
VOST_DEFINE_RTTI(CGameMedStation, "CGameMedStation", CGameObject);
VOST_DEFINE_CLASS_RECORD(CGameMedStation, "gmMS", "game_objmed");

namespace {

void RegisterWorldObject(CDBManager& database, CClassRecord* record) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) registry->Insert(record);
}

float Real(const CDBNodePtr& def, const char* key, float otherwise) {
  return CDBNode::GetRealByURL(def, CDBURL(key), otherwise);
}

/// The station's part of a script verb, then the object's.
template <typename T>
bool Command(T& station, const TArray<String>& words) {
  if (words.GetCount() < 3) return false;
  station.m_Station.OnScriptCommand(words);
  return station.CGameObject::OnScriptCommand(words);
}

template <typename T>
bool Query(T& station, const TArray<String>& words) {
  if (words.GetCount() < 2) return false;
  bool answer = false;
  if (station.m_Station.AnswerQuery(words, answer)) return answer;
  return station.CGameObject::OnScriptQuery(words);
}

template <typename T>
void PlaceStation(T& station, const CWorldLocator* instance) {
  station.CGameObject::ApplyInstance(instance);
  if (instance) station.m_Station.Bind(*instance);
}

}  // namespace

// --- Ammunition cache -------------------------------------------------------------------------

CGameAmmoCache::~CGameAmmoCache() = default;

void CGameAmmoCache::Register(CDBManager& database) { RegisterWorldObject(database, &ms_ClassRecord); }

bool CGameAmmoCache::InitFromDef() {
  if (!CGameObject::InitFromDef()) return false;
  m_Station.ReadDef();
  m_Station.m_fCooldown = Real(m_Def, "cooldown", 5.0f);
  m_fAmmoRestore = Real(m_Def, "ammo_restore", 0.0f);
  m_fGrenadeRestore = Real(m_Def, "grenade_restore", 0.0f);
  m_bAmmoFullRestore = CDBNode::GetBoolByURL(m_Def, CDBURL("ammo_full_restore"), false);
  m_bGrenadeFullRestore = CDBNode::GetBoolByURL(m_Def, CDBURL("grenade_full_restore"), false);
  return true;
}

void CGameAmmoCache::OnDestroy() { CGameObject::OnDestroy(); }

void CGameAmmoCache::ApplyInstance(const CWorldLocator* instance) { PlaceStation(*this, instance); }

void CGameAmmoCache::Update(float dt) {
  CGameObject::Update(dt);
  m_Station.Update(dt, true);
}

void CGameAmmoCache::TurnOn(CGameCharacter* user) { Open(user); }

void CGameAmmoCache::TurnOff() { Close(m_Station.m_User.Get()); }

void CGameAmmoCache::Close(CGameCharacter* user) { m_Station.Request(user, false); }

bool CGameAmmoCache::OnScriptCommand(const TArray<String>& words) { return Command(*this, words); }

bool CGameAmmoCache::OnScriptQuery(const TArray<String>& words) { return Query(*this, words); }

bool CGameAmmoCache::Interact(CGameCharacter* user) {
  if (m_Station.m_bOpen) {
    Close(user);
  } else {
    Open(user);
  }
  return true;
}

void CGameAmmoCache::Open(CGameCharacter* user) {
  if (!m_Station.Request(user, true) || !user) return;
  user->AddAmmo(1.0f);
  m_Station.m_fCountdown = m_Station.m_fCooldown;
}

// --- Loot chest -------------------------------------------------------------------------------

CGameLootChest::~CGameLootChest() = default;

void CGameLootChest::Register(CDBManager& database) { RegisterWorldObject(database, &ms_ClassRecord); }

bool CGameLootChest::InitFromDef() {
  if (!CGameObject::InitFromDef()) return false;
  m_Station.ReadDef();
  return true;
}

void CGameLootChest::OnDestroy() { CGameObject::OnDestroy(); }

void CGameLootChest::ApplyInstance(const CWorldLocator* instance) { PlaceStation(*this, instance); }

void CGameLootChest::Update(float dt) {
  CGameObject::Update(dt);
  m_Station.Update(dt, false);
}

void CGameLootChest::TurnOn(CGameCharacter* user) { Open(user); }

void CGameLootChest::TurnOff() { Close(m_Station.m_User.Get()); }

void CGameLootChest::Close(CGameCharacter* user) { m_Station.Request(user, false); }

bool CGameLootChest::OnScriptCommand(const TArray<String>& words) { return Command(*this, words); }

bool CGameLootChest::OnScriptQuery(const TArray<String>& words) { return Query(*this, words); }

bool CGameLootChest::Interact(CGameCharacter* user) {
  if (m_Station.m_bOpen) return false;
  Open(user);
  return true;
}

void CGameLootChest::Open(CGameCharacter* user) {
  if (!m_Station.Request(user, true) || !user) return;
  CGameWorld* world = GetGameWorld();
  if (world && m_InteractHook) world->m_ScriptManager.Run(m_InteractHook);
}

// --- Medical station --------------------------------------------------------------------------

CGameMedStation::~CGameMedStation() = default;

void CGameMedStation::Register(CDBManager& database) { RegisterWorldObject(database, &ms_ClassRecord); }

bool CGameMedStation::InitFromDef() {
  if (!CGameObject::InitFromDef()) return false;
  m_Station.ReadDef();
  m_Station.m_fCooldown = Real(m_Def, "cooldown", 5.0f);
  m_fHealthRestore = Real(m_Def, "health_restore", 0.0f);
  m_fShieldRestore = Real(m_Def, "shield_restore", 0.0f);
  return true;
}

void CGameMedStation::OnDestroy() { CGameObject::OnDestroy(); }

void CGameMedStation::ApplyInstance(const CWorldLocator* instance) { PlaceStation(*this, instance); }

void CGameMedStation::Update(float dt) {
  CGameObject::Update(dt);
  m_Station.Update(dt, true);
}

void CGameMedStation::TurnOn(CGameCharacter* user) { Open(user); }

void CGameMedStation::TurnOff() { Close(m_Station.m_User.Get()); }

void CGameMedStation::Close(CGameCharacter* user) { m_Station.Request(user, false); }

bool CGameMedStation::OnScriptCommand(const TArray<String>& words) { return Command(*this, words); }

bool CGameMedStation::OnScriptQuery(const TArray<String>& words) { return Query(*this, words); }

bool CGameMedStation::Interact(CGameCharacter* user) {
  if (m_Station.m_bOpen) return false;
  Open(user);
  return true;
}

void CGameMedStation::Open(CGameCharacter* user) {
  if (!m_Station.Request(user, true) || !user) return;
  user->Heal(false, m_fHealthRestore, 0.0f);
  user->AddShield(m_fShieldRestore);
  m_Station.m_fCountdown = m_Station.m_fCooldown;
}

}  // namespace vost
