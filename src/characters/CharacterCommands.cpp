// Script commands addressed to a character: the console's "signal" line
// (token 0 "signal", 1 the character's name, 2 the verb in any letter case,
// 3 and 4 its arguments, a missing token reading as empty). The verbs set
// regeneration and shield values, heal, give, drop and discard carried
// things, change the faction, move the character, give its AI standing
// orders, drive its puppet, afflict and cloak it and shake the camera. Names
// that match nothing never fail: the verb just does nothing. Main thread.

#include "ai/AIController.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBParser.h"
#include "database/NamedTable.h"
#include "foundation/Runtime.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameWorld.h"
#include "objects/GameObject.h"
#include "objects/ScriptArgs.h"
#include "world/WorldLocator.h"

#include <algorithm>

namespace vost {

namespace {

/// Order modes and the priorities the priority words give.
constexpr i32 kOrderNone = 0;
constexpr i32 kOrderGuard = 1;
constexpr i32 kOrderFollow = 4;
constexpr i32 kOrderUse = 6;
constexpr i32 kOrderShoot = 7;
constexpr i32 kPriorityCombat = 0x100003E7;
constexpr i32 kPriorityAnyCalm = 8;
/// Loops over the carried weapons stop after this many, whatever the
/// weapon calls do to the list.
constexpr i32 kMaxWeaponSteps = 100;
constexpr float kMaxAfflictionTime = 9000.0f;
constexpr float kInvisibleTime = 5.0f;
constexpr u32 kNoCell = 0xFFFFFFFFu;

const String& Token(const CDBCommandCall& call, u32 index) {
  return index < call.m_pTokens->GetCount() ? (*call.m_pTokens)[index].text : String::GetEmpty();
}

bool Is(const String& word, const char* name) { return EqualsFoldedAscii(word.GetCStr(), name); }

i32 ReadPriority(const String& word) {
  if (word == "combat") return kPriorityCombat;
  if (word == "investigate") return 3;
  if (word == "guard") return 1;
  return kPriorityAnyCalm;
}

/// The verbs that only set one of the character's values from a real.
struct SRealVerb {
  const char* name;
  float CGameCharacter::*field;
};

}  // namespace

i32 CGameCharacter::OnScriptCommand(const CDBCommandCall& call) {
  if (!call.m_pTokens || call.m_pTokens->GetCount() < 3) return 0;
  const String& verb = Token(call, 2);
  const String& first = Token(call, 3);
  const String& second = Token(call, 4);
  CGameWorld* world = GetGameWorld();

  if (Is(verb, "action")) {
    if (Is(first, "interact")) {
      OnInteract();
      return 1;
    }
    if (Is(first, "reload")) StartReload();
    // Unlike other flags, a missing number means standing up.
    if (Is(first, "sneak")) SetCrouch(ReadArgInteger(second) != 0);
    return 0;
  }
  if (Is(verb, "patrol_path")) {
    if (!m_pAI) return 0;
    m_pAI->SetPatrolPath(Is(first, "none") ? String() : first);
    return 1;
  }
  if (Is(verb, "patrol_oneway")) {
    if (!m_pAI) return 0;
    m_pAI->SetPatrolOneWay(ReadArgFlag(first));
    return 1;
  }
  if (Is(verb, "flank")) {
    m_bAmbushable = ReadArgFlag(first) ? 1 : 0;
    return 1;
  }
  static constexpr SRealVerb kRealVerbs[] = {
      {"health_regen", &CGameCharacter::m_fHealthRegen},
      {"shield_regen", &CGameCharacter::m_fShieldRegen},
      {"shield_regen_delay", &CGameCharacter::m_fShieldDelay},
      {"shield_max_pierce", &CGameCharacter::m_fShieldMaxPierce},
  };
  for (const SRealVerb& real : kRealVerbs) {
    if (!Is(verb, real.name)) continue;
    this->*real.field = ReadArgReal(first);
    return 1;
  }
  if (Is(verb, "fullheal")) {
    m_fHealth = m_fMaxHealth;
    return 1;
  }
  if (Is(verb, "fullShield")) {
    m_fShield = m_fMaxShield;
    return 1;
  }
  if (Is(verb, "give_item") || Is(verb, "drop_item") || Is(verb, "discard_item")) {
    // An empty URL would name the definition itself.
    const CDBNodePtr def = first.IsEmpty() ? CDBNodePtr() : FindDefNode(first.GetCStr());
    if (def.IsNull()) return 1;
    if (Is(verb, "give_item")) GiveItem(def, ReadArgFlag(second));
    if (Is(verb, "drop_item")) DropItemsWithDef(def, !ReadArgFlag(second));
    if (Is(verb, "discard_item")) DiscardGear(def, !ReadArgFlag(second));
    return 1;
  }
  if (Is(verb, "discard_all_weapons")) {
    for (i32 i = 0; i < kMaxWeaponSteps && !m_aWeapons.IsEmpty(); ++i) RemoveWeaponAt(0);
    return 1;
  }
  if (Is(verb, "drop_all_weapons")) {
    Vec3 point = GetPosition();
    IDBGameInstance* found =
        world && world->m_spLocators && !first.IsEmpty() ? world->m_spLocators->FindInstance(first) : nullptr;
    if (const CDBGameLocator* locator = KindCast<CDBGameLocator>(found)) {
      point = world->m_Grid.GetCellPosition(locator->m_uPositionKey);
    }
    for (i32 i = 0; i < kMaxWeaponSteps && !m_aWeapons.IsEmpty(); ++i) DropWeaponAt(0, point);
    return 1;
  }
  if (Is(verb, "faction")) {
    // Token 3 as the console read it: a name, or a number written as one.
    SetFaction(CDBParser::GetConstKind(call, 2) == 0 ? CGameWorld::FactionFromName(first) : ReadArgInteger(first));
    return 1;
  }
  if (Is(verb, "teleport") || Is(verb, "relocate")) {
    Matrix43 placed;
    if (!PlaceAtLocator(first, placed)) return 0;
    if (Is(verb, "relocate") && m_pAI) {
      // The controller takes the new place and facing as its home.
      CWorldLocator home;
      home.m_Transform = placed;
      m_pAI->Setup(home);
    }
    return 1;
  }
  if (Is(verb, "oov")) {
    m_fKeepActiveTime = first.IsEmpty() ? 20.0f : std::clamp(ReadArgReal(first), 2.0f, 120.0f);
    return 1;
  }
  if (Is(verb, "follow") || Is(verb, "goto")) return OrderAtTarget(kOrderFollow, first, second);
  if (Is(verb, "shoot")) return OrderAtTarget(kOrderShoot, first, second);
  if (Is(verb, "interact")) return OrderAtTarget(kOrderUse, first, second);
  if (Is(verb, "guard")) {
    if (!m_pAI) return 0;
    m_pAI->SetOrder(kOrderGuard, ReadPriority(first), nullptr);
    return 1;
  }
  if (Is(verb, "noorder")) {
    if (!m_pAI) return 0;
    m_pAI->SetOrder(kOrderNone, 0, nullptr);
    return 1;
  }
  if (Is(verb, "task")) {
    if (m_pPuppet) m_pPuppet->PlayAction(first.GetCStr());
    return 1;
  }
  if (Is(verb, "invisible")) {
    // Lengthens a shorter cloak to the full time; a longer one stays.
    SetStatusEffect(kStatusInvisible, kInvisibleTime);
    return 1;
  }
  if (Is(verb, "submerge") || Is(verb, "emerge")) {
    RequestSubmerge(Is(verb, "submerge"));
    return 1;
  }
  if (Is(verb, "checkpoint")) {
    if (!IsPlayer()) return 1;
    IDBGameInstance* found =
        world && world->m_spLocators && !first.IsEmpty() ? world->m_spLocators->FindInstance(first) : nullptr;
    // Anything but a locator clears the checkpoint.
    m_pCheckpoint = KindCast<CDBGameLocator>(found);
    return 1;
  }
  if (Is(verb, "afflict")) {
    AfflictFromScript(ReadArgInteger(first), ReadArgReal(second));
    return 1;
  }
  if (Is(verb, "rumble")) {
    const float strength = std::clamp(ReadArgReal(first), 0.0f, 1.0f);
    if (world && world->m_spChaseCamera) world->m_spChaseCamera->AddShake(strength, GetPosition());
    return 1;
  }
  if (Is(verb, "immortal")) {
    m_bImmortal = ReadArgFlag(first) ? 1 : 0;
  } else if (Is(verb, "nodamage")) {
    m_bNoDamage = ReadArgFlag(first) ? 1 : 0;
  }
  return 1;
}

bool CGameCharacter::PlaceAtLocator(const String& name, Matrix43& transform) {
  CGameWorld* world = GetGameWorld();
  if (name.IsEmpty() || !world || !world->m_spLocators) return false;
  const CDBGameLocator* locator = KindCast<CDBGameLocator>(world->m_spLocators->FindInstance(name));
  if (!locator) return false;
  const u32 cell = locator->m_uPositionKey;
  const u32 target = locator->m_uLookAtKey;
  const Vec3 position = world->m_Grid.GetCellPosition(cell);
  Vec3 forward{1, 0, 0};
  if (target != kNoCell && target != cell) {
    const Vec3 toward{static_cast<float>(CWorldGrid::CellX(target)) + 0.5f - position.x, 0.0f,
                      static_cast<float>(CWorldGrid::CellZ(target)) + 0.5f - position.z};
    forward = Normalise(toward);
  }
  transform[2] = forward;
  transform[0] = Normalise(Cross(Vec3{0, 1, 0}, forward));
  transform[1] = Normalise(Cross(forward, transform[0]));
  transform[3] = position;
  SetTransform(transform);
  return true;
}

i32 CGameCharacter::OrderAtTarget(i32 mode, const String& name, const String& priorityWord) {
  CGameWorld* world = GetGameWorld();
  if (!m_pAI || name.IsEmpty() || !world) return 0;
  const i32 priority = ReadPriority(priorityWord);
  IDBGameInstance* found = world->m_spLocators ? world->m_spLocators->FindInstance(name) : nullptr;
  if (CDBGameLocator* locator = KindCast<CDBGameLocator>(found)) {
    CWorldObject* object = locator->m_SpawnedObject.Get();
    if (object == this) return 0;
    if (mode == kOrderUse) {
      CGameObject* usable = KindCast<CGameObject>(object);
      if (!usable || !usable->CanBeUsed()) return 0;
      m_pAI->SetOrder(mode, priority, usable);
      return 1;
    }
    m_pAI->SetOrder(mode, priority, object ? static_cast<CRefObject*>(object) : locator);
    return 1;
  }
  if (found || mode != kOrderFollow || !world->m_spPaths) return 0;
  CDBGamePath* path = KindCast<CDBGamePath>(world->m_spPaths->FindInstance(name));
  if (!path) return 0;
  m_pAI->SetOrder(mode, priority, path);
  return 1;
}

void CGameCharacter::AfflictFromScript(i32 kind, float seconds) {
  seconds = std::clamp(seconds, 0.0f, kMaxAfflictionTime);
  if (kind < 0 || kind >= static_cast<i32>(kAfflictionCount) || m_bImmortal || m_bNoDamage) return;
  // Statuses 2 and 6 protect from afflictions.
  if (HasStatusEffect(2) || HasStatusEffect(kStatusRespawnCloak)) return;
  // A stun does not stack on a stun or a freeze.
  if (kind == 8 && (IsAfflicted(8) || IsAfflicted(9) || IsAfflicted(10))) return;
  float& timer = m_afAfflictionTimers[kind];
  const bool started = timer <= 0.0f && seconds > 0.0f;
  timer = std::max(timer, seconds);
  NoteAffliction(static_cast<u32>(kind));
  // Burning and electrified restart their effect on every hit.
  if (started || kind == 3 || kind == 11) OnAffliction(kind, 0);
}

}  // namespace vost
