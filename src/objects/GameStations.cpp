// The stations: what they share (CGameStation, over CStationState), then
// each one's own part: the ammunition cache's refill, the loot chest's
// script and the medical station's healing.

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

// Hands over the address of the class's static record, not a copy made here. Without a
// "worldobject" registry nothing is entered.
void RegisterWorldObject(CDBManager& database, CClassRecord* record) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) registry->Insert(record);
}

float Real(const CDBNodePtr& def, const char* key, float otherwise) {
  return CDBNode::GetRealByURL(def, CDBURL(key), otherwise);
}

}  // namespace

// --- What every station shares ----------------------------------------------------------------

CGameStation::~CGameStation() = default;

bool CGameStation::InitFromDef() {
  // A failed object set-up ends here, with the station's effects unread.
  if (!CGameObject::InitFromDef()) return false;
  m_Station.ReadDef();
  return true;
}

void CGameStation::OnDestroy() { CGameObject::OnDestroy(); }

void CGameStation::ApplyInstance(const CWorldLocator* instance) {
  CGameObject::ApplyInstance(instance);
  // Binding follows the object's placement; without an instance the station stays unbound.
  if (instance) m_Station.Bind(*instance);
}

void CGameStation::Update(float dt) {
  CGameObject::Update(dt);
  // The flag is fixed at construction: true for the ammunition cache and the medical station,
  // false for the loot chest.
  m_Station.Update(dt, m_bCountdown);
}

bool CGameStation::OnScriptCommand(const TArray<String>& words) {
  if (words.GetCount() < 3) return false;
  // The station's own result is not needed: the object answers true for verbs it does not know, so
  // "open" and "close" count as handled.
  m_Station.OnScriptCommand(words);
  return CGameObject::OnScriptCommand(words);
}

bool CGameStation::OnScriptQuery(const TArray<String>& words) {
  if (words.GetCount() < 2) return false;
  bool answer = false;
  // The return value says whether the question was the station's, and `answer` holds the reply. A
  // closed station thus says false to "IsOpen" here instead of passing the question on.
  if (m_Station.AnswerQuery(words, answer)) return answer;
  return CGameObject::OnScriptQuery(words);
}

void CGameStation::TurnOn(CGameCharacter* user) { Open(user); }

void CGameStation::TurnOff() { Close(m_Station.m_User.Get()); }

void CGameStation::Close(CGameCharacter* user) { m_Station.Request(user, false); }

// Replaces the object's use without calling it, so the object's item check, hook and break order
// do not run from here. True means that opening was asked for; Open returns nothing, so a refused
// request looks the same to the caller.
bool CGameStation::Interact(CGameCharacter* user) {
  if (m_Station.m_bOpen) return false;
  Open(user);
  return true;
}

// --- Ammunition cache -------------------------------------------------------------------------

CGameAmmoCache::CGameAmmoCache() : CGameStation(true) {}

CGameAmmoCache::~CGameAmmoCache() = default;

void CGameAmmoCache::Register(CDBManager& database) { RegisterWorldObject(database, &ms_ClassRecord); }

bool CGameAmmoCache::InitFromDef() {
  if (!CGameStation::InitFromDef()) return false;
  // Stays at 5 when the definition gives no "cooldown"; Open copies it into the countdown.
  m_Station.m_fCooldown = Real(m_Def, "cooldown", 5.0f);
  m_fAmmoRestore = Real(m_Def, "ammo_restore", 0.0f);
  m_fGrenadeRestore = Real(m_Def, "grenade_restore", 0.0f);
  m_bAmmoFullRestore = CDBNode::GetBoolByURL(m_Def, CDBURL("ammo_full_restore"), false);
  m_bGrenadeFullRestore = CDBNode::GetBoolByURL(m_Def, CDBURL("grenade_full_restore"), false);
  return true;
}

// Unlike the shared use, this one toggles: using an open cache closes it, and the answer is true
// both ways.
bool CGameAmmoCache::Interact(CGameCharacter* user) {
  if (m_Station.m_bOpen) {
    Close(user);
  } else {
    Open(user);
  }
  return true;
}

void CGameAmmoCache::Open(CGameCharacter* user) {
  // The request is made even without a user, as when a script's "on" arrives through TurnOn. The
  // refill and the countdown below need both an accepted request and a user.
  if (!m_Station.Request(user, true) || !user) return;
  user->GetGear().AddAmmo(1.0f);
  m_Station.m_fCountdown = m_Station.m_fCooldown;
}

// --- Loot chest -------------------------------------------------------------------------------

CGameLootChest::CGameLootChest() : CGameStation(false) {}

CGameLootChest::~CGameLootChest() = default;

void CGameLootChest::Register(CDBManager& database) { RegisterWorldObject(database, &ms_ClassRecord); }

// The shared use does not run the interaction hook, so it runs here, once for each accepted
// opening by a user. An opening without a user runs no script.
void CGameLootChest::Open(CGameCharacter* user) {
  if (!m_Station.Request(user, true) || !user) return;
  CGameWorld* world = GetGameWorld();
  if (world && m_InteractHook) world->m_ScriptManager.Run(m_InteractHook);
}

// --- Medical station --------------------------------------------------------------------------

CGameMedStation::CGameMedStation() : CGameStation(true) {}

CGameMedStation::~CGameMedStation() = default;

void CGameMedStation::Register(CDBManager& database) { RegisterWorldObject(database, &ms_ClassRecord); }

bool CGameMedStation::InitFromDef() {
  if (!CGameStation::InitFromDef()) return false;
  m_Station.m_fCooldown = Real(m_Def, "cooldown", 5.0f);
  // Both amounts default to 0, so a station whose definition names neither can open but has
  // nothing to give.
  m_fHealthRestore = Real(m_Def, "health_restore", 0.0f);
  m_fShieldRestore = Real(m_Def, "shield_restore", 0.0f);
  return true;
}

void CGameMedStation::Open(CGameCharacter* user) {
  // A refused request ends here, so using the station cannot heal again or restart the countdown
  // until a request is accepted.
  if (!m_Station.Request(user, true) || !user) return;
  user->GetVitals().Heal(false, m_fHealthRestore, 0.0f);
  user->GetVitals().AddShield(m_fShieldRestore);
  // Starts the wait from the full cooldown; the shared Update passes it on to the station with
  // counting enabled.
  m_Station.m_fCountdown = m_Station.m_fCooldown;
}

}  // namespace vost
