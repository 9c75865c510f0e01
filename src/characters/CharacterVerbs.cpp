// The script side of a character: its verb table and handlers, the
// placing, ordering and afflicting they share, and the flow scripts'
// queries.

#include "characters/CharacterVerbs.h"

#include "ai/AIController.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "database/NamedTable.h"
#include "foundation/Assert.h"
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

constexpr i32 kPriorityCombat = 0x100003E7;
// ReadPriority gives this for every word it does not list, the empty one of a missing argument
// included.
constexpr i32 kPriorityAnyCalm = 8;
/// Loops over the carried weapons stop after this many, whatever the
/// weapon calls do to the list.
constexpr i32 kMaxWeaponSteps = 100;
constexpr float kInvisibleTime = 5.0f;
// A look-at key with this value means the locator names no cell to face; PlaceAtLocator then keeps
// +x.
constexpr u32 kNoCell = 0xFFFFFFFFu;

// Returns a reference to the token's own text or to the shared empty string, so the result lives
// only as long as the call's tokens. The token array itself is not tested here: Run turns away a
// call without one before it reads any token.
const String& TokenAt(const CDBCommandCall& call, u32 index) {
  return index < call.m_pTokens->GetCount() ? (*call.m_pTokens)[index].text : String::GetEmpty();
}

bool IsWord(const String& word, const char* name) { return EqualsFoldedAscii(word.GetCStr(), name); }

/// The locator the world holds under `name`, or null.
IDBGameInstance* FindLocator(const SVerbArgs& args, const String& name) {
  // Gives whatever kind of instance holds the name, so callers cast the result to CDBGameLocator
  // before they use it. A result that is not null also proves that args.world is set.
  CGameWorld* world = args.world;
  return world && world->m_spLocators && !name.IsEmpty() ? world->m_spLocators->FindInstance(name) : nullptr;
}

// A part past the end reads as empty, which lets Query ask for part 1 of a query that has only one
// part.
const String& Word(const TArray<String>& words, u32 index) {
  return index < words.GetCount() ? words[index] : String::GetEmpty();
}

/// The answer to a query word beginning with "Is"; 0 for an unknown one.
i32 AnswerIsQuery(const CGameCharacter& c, const String& word) {
  // This answer and the one for IsDiscovered hand back the stored field as it is; the others are
  // reduced to 1 or 0.
  if (IsWord(word, "IsSneaking")) return c.GetMotion().m_bCrouched;
  if (IsWord(word, "IsDead")) return c.IsDead() ? 1 : 0;
  if (IsWord(word, "IsAiming")) return c.GetPuppet() && c.IsAiming() ? 1 : 0;
  if (IsWord(word, "IsReloading")) return c.GetGear().IsReloading() ? 1 : 0;
  if (IsWord(word, "IsWalking")) return c.GetMotion().m_fMoveAmount > 0.0f ? 1 : 0;
  if (IsWord(word, "IsDiscovered")) return c.GetLook().m_bDiscovered;
  // Fully cloaked and faded out of sight.
  if (IsWord(word, "IsInvisible")) return c.m_fCloak == 1.0f && c.GetTimerFraction() < CGameCharacter::kEpsilon ? 1 : 0;
  if (IsWord(word, "IsCombat")) return c.GetAI() && c.GetAI()->IsInCombat() ? 1 : 0;
  return 0;
}

// The answer is 1 for "interact" alone. "reload" and "sneak" act and then fall through to the same
// 0 that an unknown word gets, so a 0 here does not mean that nothing happened.
i32 Action(CGameCharacter& c, const SVerbArgs& args) {
  if (IsWord(args.first, "interact")) {
    c.GetGear().OnInteract();
    return 1;
  }
  if (IsWord(args.first, "reload")) c.GetGear().StartReload();
  // Unlike other flags, a missing number means standing up.
  if (IsWord(args.first, "sneak")) c.GetMotion().SetCrouch(ReadArgInteger(args.second) != 0);
  return 0;
}

// "none" and a missing name both hand the controller an empty path name.
i32 PatrolPath(CGameCharacter& c, const SVerbArgs& args) {
  if (!c.GetAI()) return 0;
  c.GetAI()->SetPatrolPath(IsWord(args.first, "none") ? String() : args.first);
  return 1;
}

i32 PatrolOneWay(CGameCharacter& c, const SVerbArgs& args) {
  if (!c.GetAI()) return 0;
  c.GetAI()->SetPatrolOneWay(ReadArgFlag(args.first));
  return 1;
}

// Only sets the ambushable mark on the character's motion; the AI gets no order from this verb.
i32 Flank(CGameCharacter& c, const SVerbArgs& args) {
  c.GetMotion().m_bAmbushable = ReadArgFlag(args.first) ? 1 : 0;
  return 1;
}

/// The verbs that only set one of the character's values from a real.
template <float CCharacterVitals::*field>
i32 SetReal(CGameCharacter& c, const SVerbArgs& args) {
  // The field is a template argument, so each table row gets its own function with the plain
  // Handler signature. The value is stored as read, with no range check. CCharacterVitals::Update
  // uses the regeneration rates: a shield of 40 with shield_regen 2 gains 40 * 2 * 0.125 * 0.1 = 1
  // point in a step of 0.1.
  c.GetVitals().*field = ReadArgReal(args.first);
  return 1;
}

// Writes the health alone: no heal number is shown, and a heal over time under way keeps running,
// held at the maximum by the update.
i32 FullHeal(CGameCharacter& c, const SVerbArgs&) {
  c.GetVitals().m_fHealth = c.GetVitals().m_fMaxHealth;
  return 1;
}

// Also fills an empty shield, which regeneration cannot do because it grows with what is left. The
// regeneration delay is left as it stands.
i32 FullShield(CGameCharacter& c, const SVerbArgs&) {
  c.GetVitals().m_fShield = c.GetVitals().m_fMaxShield;
  return 1;
}

/// The definition the first argument names; null for none.
CDBNodePtr ItemDef(const CGameCharacter& c, const SVerbArgs& args) {
  // An empty URL would name the definition itself.
  return args.first.IsEmpty() ? CDBNodePtr() : c.FindDefNode(args.first.GetCStr());
}

// Answers 1 even when the name finds no definition. The flag is passed on as read, whereas
// drop_item and discard_item pass theirs negated.
i32 GiveItem(CGameCharacter& c, const SVerbArgs& args) {
  const CDBNodePtr def = ItemDef(c, args);
  if (!def.IsNull()) c.GetGear().GiveItem(def, ReadArgFlag(args.second));
  return 1;
}

i32 DropItem(CGameCharacter& c, const SVerbArgs& args) {
  const CDBNodePtr def = ItemDef(c, args);
  if (!def.IsNull()) c.GetGear().DropItemsWithDef(def, !ReadArgFlag(args.second));
  return 1;
}

i32 DiscardItem(CGameCharacter& c, const SVerbArgs& args) {
  const CDBNodePtr def = ItemDef(c, args);
  if (!def.IsNull()) c.GetGear().DiscardGear(def, !ReadArgFlag(args.second));
  return 1;
}

i32 DiscardAllWeapons(CGameCharacter& c, const SVerbArgs&) {
  // Takes the front entry each time and tests the list again before the next step, so no index
  // goes stale while the list shrinks.
  for (i32 i = 0; i < kMaxWeaponSteps && !c.GetGear().m_aWeapons.IsEmpty(); ++i) c.GetGear().RemoveWeaponAt(0);
  return 1;
}

i32 DropAllWeapons(CGameCharacter& c, const SVerbArgs& args) {
  // The character's own position is the fallback: a missing name, an unknown one or an instance
  // that is no locator leaves the drop point here.
  Vec3 point = c.GetPosition();
  if (const CDBGameLocator* locator = KindCast<CDBGameLocator>(FindLocator(args, args.first))) {
    // args.world needs no test of its own, as FindLocator finds nothing without a world.
    point = args.world->m_Grid.GetCellPosition(locator->m_uPositionKey);
  }
  for (i32 i = 0; i < kMaxWeaponSteps && !c.GetGear().m_aWeapons.IsEmpty(); ++i) c.GetGear().DropWeaponAt(0, point);
  return 1;
}

i32 Faction(CGameCharacter& c, const SVerbArgs& args) {
  // Token 3 as the console read it: a name, or a number written as one.
  c.SetFaction(CDBParser::GetConstKind(args.call, 2) == 0 ? CGameWorld::FactionFromName(args.first)
                                                          : ReadArgInteger(args.first));
  return 1;
}

// The transform is dropped, so the AI keeps its old home; Relocate is the verb that moves the home
// too.
i32 Teleport(CGameCharacter& c, const SVerbArgs& args) {
  Matrix43 placed;
  return CCharacterVerbs::PlaceAtLocator(c, args.first, placed) ? 1 : 0;
}

// A character without AI is still moved and still answers 1; only a failed placement answers 0.
i32 Relocate(CGameCharacter& c, const SVerbArgs& args) {
  Matrix43 placed;
  if (!CCharacterVerbs::PlaceAtLocator(c, args.first, placed)) return 0;
  if (c.GetAI()) {
    // The controller takes the new place and facing as its home.
    CWorldLocator home;
    home.m_Transform = placed;
    c.GetAI()->Setup(home);
  }
  return 1;
}

i32 Oov(CGameCharacter& c, const SVerbArgs& args) {
  // A missing argument gives 20, while a given one is held between 2 and 120: 0 becomes 2 and 500
  // becomes 120. The new time replaces the old one even when it is shorter.
  c.m_fKeepActiveTime = args.first.IsEmpty() ? 20.0f : std::clamp(ReadArgReal(args.first), 2.0f, 120.0f);
  return 1;
}

// Serves both "follow" and "goto". Its mode is the only one for which OrderAtTarget also tries the
// name as a path.
i32 Follow(CGameCharacter& c, const SVerbArgs& args) {
  return CCharacterVerbs::OrderAtTarget(c, CCharacterVerbs::kOrderFollow, args.first, args.second);
}

i32 Shoot(CGameCharacter& c, const SVerbArgs& args) {
  return CCharacterVerbs::OrderAtTarget(c, CCharacterVerbs::kOrderShoot, args.first, args.second);
}

// Orders the AI to use the object spawned at a locator, unlike "action interact", which calls the
// character's gear directly and needs no AI.
i32 Interact(CGameCharacter& c, const SVerbArgs& args) {
  return CCharacterVerbs::OrderAtTarget(c, CCharacterVerbs::kOrderUse, args.first, args.second);
}

// Guarding takes no target, so the priority word is the first argument here and not the second.
i32 Guard(CGameCharacter& c, const SVerbArgs& args) {
  if (!c.GetAI()) return 0;
  c.GetAI()->SetOrder(CCharacterVerbs::kOrderGuard, CCharacterVerbs::ReadPriority(args.first), nullptr);
  return 1;
}

i32 NoOrder(CGameCharacter& c, const SVerbArgs&) {
  if (!c.GetAI()) return 0;
  c.GetAI()->SetOrder(CCharacterVerbs::kOrderNone, 0, nullptr);
  return 1;
}

// Answers 1 even for a character without a puppet, where nothing is played.
i32 Task(CGameCharacter& c, const SVerbArgs& args) {
  if (c.GetPuppet()) c.GetPuppet()->PlayAction(args.first.GetCStr());
  return 1;
}

// With 3 left the cloak goes up to 5; with 8 left SetStatusEffect refuses, and the verb answers 1
// all the same.
i32 Invisible(CGameCharacter& c, const SVerbArgs&) {
  // Lengthens a shorter cloak to the full time; a longer one stays.
  c.GetVitals().SetStatusEffect(CGameCharacter::kStatusInvisible, kInvisibleTime);
  return 1;
}

i32 Submerge(CGameCharacter& c, const SVerbArgs&) {
  c.GetMotion().RequestSubmerge(true);
  return 1;
}

i32 Emerge(CGameCharacter& c, const SVerbArgs&) {
  c.GetMotion().RequestSubmerge(false);
  return 1;
}

// For a character other than the player the verb changes nothing but still counts as done.
i32 Checkpoint(CGameCharacter& c, const SVerbArgs& args) {
  if (!c.IsPlayer()) return 1;
  // Anything but a locator clears the checkpoint.
  c.m_pCheckpoint = KindCast<CDBGameLocator>(FindLocator(args, args.first));
  return 1;
}

// The checks sit in AfflictFromScript: a kind out of range or a protected character is passed
// over, and the time is held between 0 and 9000. The answer is 1 in each case.
i32 Afflict(CGameCharacter& c, const SVerbArgs& args) {
  c.GetVitals().AfflictFromScript(ReadArgInteger(args.first), ReadArgReal(args.second));
  return 1;
}

i32 Rumble(CGameCharacter& c, const SVerbArgs& args) {
  // The strength is held between 0 and 1, so 2.5 shakes as 1 does. The shake is placed at the
  // character's position.
  const float strength = std::clamp(ReadArgReal(args.first), 0.0f, 1.0f);
  CGameWorld* world = args.world;
  if (world && world->m_spChaseCamera) world->m_spChaseCamera->AddShake(strength, c.GetPosition());
  return 1;
}

// An immortal character still loses shield and health, but ApplyDamage lifts its health back to at
// least 1: 20 health and a health part of 50 give -30, then 1. NoDamage instead makes
// ComputeDamage return an empty result. Both keep afflictions from starting.
i32 Immortal(CGameCharacter& c, const SVerbArgs& args) {
  c.GetVitals().m_bImmortal = ReadArgFlag(args.first) ? 1 : 0;
  return 1;
}

i32 NoDamage(CGameCharacter& c, const SVerbArgs& args) {
  c.GetVitals().m_bNoDamage = ReadArgFlag(args.first) ? 1 : 0;
  return 1;
}

// Find takes the first row that matches with letter case ignored, so a second row whose name
// differs only in case would never be reached. Two names may share a handler, as "follow" and
// "goto" do.
constexpr CCharacterVerbs::SVerb kVerbs[] = {
    {"action", Action},
    {"patrol_path", PatrolPath},
    {"patrol_oneway", PatrolOneWay},
    {"flank", Flank},
    {"health_regen", SetReal<&CCharacterVitals::m_fHealthRegen>},
    {"shield_regen", SetReal<&CCharacterVitals::m_fShieldRegen>},
    {"shield_regen_delay", SetReal<&CCharacterVitals::m_fShieldDelay>},
    {"shield_max_pierce", SetReal<&CCharacterVitals::m_fShieldMaxPierce>},
    {"fullheal", FullHeal},
    {"fullShield", FullShield},
    {"give_item", GiveItem},
    {"drop_item", DropItem},
    {"discard_item", DiscardItem},
    {"discard_all_weapons", DiscardAllWeapons},
    {"drop_all_weapons", DropAllWeapons},
    {"faction", Faction},
    {"teleport", Teleport},
    {"relocate", Relocate},
    {"oov", Oov},
    {"follow", Follow},
    {"goto", Follow},
    {"shoot", Shoot},
    {"interact", Interact},
    {"guard", Guard},
    {"noorder", NoOrder},
    {"task", Task},
    {"invisible", Invisible},
    {"submerge", Submerge},
    {"emerge", Emerge},
    {"checkpoint", Checkpoint},
    {"afflict", Afflict},
    {"rumble", Rumble},
    {"immortal", Immortal},
    {"nodamage", NoDamage},
};

}  // namespace

i32 CCharacterVerbs::Run(CGameCharacter& character, const CDBCommandCall& call) {
  // The parser always hands its tokens; a call without them is built wrong.
  VOST_ASSERT(call.m_pTokens);
  if (!call.m_pTokens || call.m_pTokens->GetCount() < 3) return 0;
  CGameWorld* world = character.GetGameWorld();
  // The verb is looked up before its arguments are read; one the table lacks answers 1, so it does
  // not count as rejected.
  const SVerb* entry = Find(TokenAt(call, 2));
  if (!entry) return 1;
  // Holds references into the call's tokens, so a handler must copy any word it wants to keep
  // after it returns. Missing tokens read as empty: "signal bob oov" has three, so both arguments
  // are empty and Oov takes its default of 20.
  const SVerbArgs args{call, TokenAt(call, 3), TokenAt(call, 4), world};
  return entry->handler(character, args);
}

const CCharacterVerbs::SVerb* CCharacterVerbs::Find(const String& verb) {
  for (const SVerb& entry : kVerbs) {
    if (IsWord(verb, entry.name)) return &entry;
  }
  return nullptr;
}

// The pointer is to the static table itself, so the caller neither owns nor frees it.
const CCharacterVerbs::SVerb* CCharacterVerbs::GetTable(u32& count) {
  count = static_cast<u32>(sizeof(kVerbs) / sizeof(kVerbs[0]));
  return kVerbs;
}

// The smallest number is not the default: "guard" gives 1 and "investigate" 3, but a missing or
// unknown word gives 8.
i32 CCharacterVerbs::ReadPriority(const String& word) {
  if (word == "combat") return kPriorityCombat;
  if (word == "investigate") return 3;
  if (word == "guard") return 1;
  return kPriorityAnyCalm;
}

bool CCharacterVerbs::PlaceAtLocator(CGameCharacter& character, const String& name, Matrix43& transform) {
  CGameWorld* world = character.GetGameWorld();
  // Each failure returns before the transform is written or the character moved, so on false both
  // are as they were.
  if (name.IsEmpty() || !world || !world->m_spLocators) return false;
  const CDBGameLocator* locator = KindCast<CDBGameLocator>(world->m_spLocators->FindInstance(name));
  if (!locator) return false;
  const u32 cell = locator->m_uPositionKey;
  const u32 target = locator->m_uLookAtKey;
  const Vec3 position = world->m_Grid.GetCellPosition(cell);
  Vec3 forward{1, 0, 0};
  // A locator that looks at its own cell gives no direction to face, so it is treated like one
  // without a look-at cell.
  if (target != kNoCell && target != cell) {
    // The half steps aim at the middle of the target cell, and the zero height keeps the facing
    // level. From x 4.5, z 4.5 towards cell 7, 4 this is (3, 0, 0), which normalises to +x.
    const Vec3 toward{static_cast<float>(CWorldGrid::CellX(target)) + 0.5f - position.x, 0.0f,
                      static_cast<float>(CWorldGrid::CellZ(target)) + 0.5f - position.z};
    forward = Normalise(toward);
  }
  // Row 2 is forward, row 0 up cross forward, row 1 forward cross row 0, row 3 the position. Row 0
  // must be set before row 1 reads it. Forward (1, 0, 0) gives row 0 (0, 0, -1) and row 1 (0, 1,
  // 0). A level forward is never parallel to up, so the first cross product has a length.
  transform[2] = forward;
  transform[0] = Normalise(Cross(Vec3{0, 1, 0}, forward));
  transform[1] = Normalise(Cross(forward, transform[0]));
  transform[3] = position;
  character.SetTransform(transform);
  return true;
}

i32 CCharacterVerbs::OrderAtTarget(CGameCharacter& character, i32 mode, const String& name,
                                   const String& priorityWord) {
  CGameWorld* world = character.GetGameWorld();
  if (!character.GetAI() || name.IsEmpty() || !world) return 0;
  const i32 priority = ReadPriority(priorityWord);
  IDBGameInstance* found = world->m_spLocators ? world->m_spLocators->FindInstance(name) : nullptr;
  if (CDBGameLocator* locator = KindCast<CDBGameLocator>(found)) {
    CWorldObject* object = locator->m_SpawnedObject.Get();
    // The character may itself be what the locator spawned; an order on itself is rejected.
    if (object == &character) return 0;
    // Use needs a real object that can be used now, so it never falls back to the locator as the
    // other modes do.
    if (mode == kOrderUse) {
      CGameObject* usable = KindCast<CGameObject>(object);
      if (!usable || !usable->CanBeUsed()) return 0;
      character.GetAI()->SetOrder(mode, priority, usable);
      return 1;
    }
    // Without a spawned object the locator itself is the target. The cast gives both branches of
    // the choice a common pointer type.
    character.GetAI()->SetOrder(mode, priority, object ? static_cast<CRefObject*>(object) : locator);
    return 1;
  }
  // Paths are tried only when the name holds no locator instance at all; an instance of another
  // kind under that name ends the search.
  if (found || mode != kOrderFollow || !world->m_spPaths) return 0;
  CDBGamePath* path = KindCast<CDBGamePath>(world->m_spPaths->FindInstance(name));
  if (!path) return 0;
  character.GetAI()->SetOrder(mode, priority, path);
  return 1;
}

i32 CCharacterVerbs::Query(const CGameCharacter& character, const TArray<String>& parts) {
  if (parts.IsEmpty()) return 0;
  const String& word = Word(parts, 1);
  const char* text = word.GetCStr();
  // The length is tested before the two letters are read. "item" also begins with an i, but its
  // second letter keeps it out of this branch.
  if (word.GetLength() >= 2 && (text[0] == 'I' || text[0] == 'i') && (text[1] == 'S' || text[1] == 's')) {
    return AnswerIsQuery(character, word);
  }
  if (!IsWord(word, "item") || parts.GetCount() < 3 || parts[2].IsEmpty()) return 0;
  const CDBManager* database = character.GetDef().GetDatabase();
  // Item names are resolved below "game" and then "item" at the database root, so part 2 is a name
  // relative to that node. A step that resolves to nothing makes the answer 0.
  const CDBNodePtr items = database ? database->GetRoot().ResolveChild("game").ResolveChild("item") : CDBNodePtr();
  const CDBNodePtr def = items.IsValid() ? items.ResolveString(parts[2]) : CDBNodePtr();
  return def.IsValid() ? static_cast<i32>(character.GetGear().CountItemsWithDef(def)) : 0;
}

}  // namespace vost
