/*
 * Turns the names of equipment effects into changes of floats inside a modifier record, reached by
 * byte offset. Static lists give the names, codes and offsets, and the constructor copies them
 * into the maps the look-ups use. ApplyPerks takes effects through GetCode into a list sorted by
 * code, then walks that list and writes through FindValue into a local record, which replaces the
 * caller's at the end. The look-ups by name also store names they did not find, so they change the
 * table.
 */
#include "items/PerkTable.h"

#include "characters/GameCharacter.h"
#include "items/CharacterModifiers.h"

#include <cstddef>

namespace vost {

namespace {

using SM = SCharacterModifiers;

/// The byte offset of a weapon class's damage or noise multiplier.
constexpr u32 ClassValue(u32 weaponClass, bool noise) {
  // The array's start, plus whole elements, plus the member within one: class 3 with noise lands
  // on m_fNoise of the fourth element.
  return static_cast<u32>(offsetof(SM, m_aWeaponClasses) + weaponClass * sizeof(SM::SWeaponClass) +
                          (noise ? offsetof(SM::SWeaponClass, m_fNoise) : offsetof(SM::SWeaponClass, m_fDamage)));
}

constexpr u32 Value(std::size_t offset) { return static_cast<u32>(offset); }

struct SModifier {
  const char* m_pName;
  u32 m_uCode;
  /// The byte offset in the record; unused for the enable kind.
  u32 m_uValue;
};

// Note the damage codes: assault comes before shotgun, unlike the classes;
// "MOD_DAMAGE_CROSSBOW" changes the assault value too.
constexpr SModifier kModifiers[] = {
    {"INC_REGEN_SHIELD", 0x10001, Value(offsetof(SM, m_fShieldRegen))},
    {"INC_REGEN_HEALTH", 0x10002, Value(offsetof(SM, m_fHealthRegen))},
    {"INC_MAX_SHIELD", 0x10003, Value(offsetof(SM, m_fMaxShield))},
    {"INC_DISGUISE_BANDIT", 0x10004, Value(offsetof(SM, m_fDisguiseBandit))},
    {"INC_DISGUISE_GRAYWATER", 0x10005, Value(offsetof(SM, m_fDisguiseGraywater))},
    {"INC_DISGUISE_CRITTER", 0x10006, Value(offsetof(SM, m_fDisguiseCritter))},
    {"MOD_SPEED_MOVEMENT", 0x20001, Value(offsetof(SM, m_fMovementSpeed))},
    {"MOD_NOISE_MOVEMENT", 0x20002, Value(offsetof(SM, m_fMovementNoise))},
    {"MOD_NOISE_HANDGUN", 0x20003, ClassValue(0, true)},
    {"MOD_NOISE_SMG", 0x20004, ClassValue(1, true)},
    {"MOD_NOISE_RIFLE", 0x20005, ClassValue(2, true)},
    {"MOD_NOISE_SHOTGUN", 0x20006, ClassValue(3, true)},
    {"MOD_NOISE_ASSAULT", 0x20007, ClassValue(4, true)},
    {"MOD_MAX_HEALTH", 0x20008, Value(offsetof(SM, m_fMaxHealth))},
    {"MOD_MAX_SHIELD", 0x20009, Value(offsetof(SM, m_fMaxShield))},
    {"MOD_REGEN_SHIELD", 0x2000A, Value(offsetof(SM, m_fShieldRegen))},
    {"MOD_MAX_AMMO", 0x2000B, Value(offsetof(SM, m_fMaxAmmo))},
    {"MOD_MAX_GRENADE", 0x2000C, Value(offsetof(SM, m_fMaxGrenades))},
    {"MOD_DAMAGE_HANDGUN", 0x2000D, ClassValue(0, false)},
    {"MOD_DAMAGE_SMG", 0x2000E, ClassValue(1, false)},
    {"MOD_DAMAGE_RIFLE", 0x2000F, ClassValue(2, false)},
    {"MOD_DAMAGE_ASSAULT", 0x20010, ClassValue(4, false)},
    {"MOD_DAMAGE_SHOTGUN", 0x20011, ClassValue(3, false)},
    {"MOD_DAMAGE_CROSSBOW", 0x20012, ClassValue(4, false)},
    {"MOD_DAMAGE_ALL", 0x20013, Value(offsetof(SM, m_fDamageAll))},
    {"MOD_EFFECT_GRENADE", 0x20014, ClassValue(5, false)},
    {"MOD_CREDIT_GAIN", 0x20015, Value(offsetof(SM, m_fCreditGain))},
    {"MOD_XP_GAIN", 0x20016, Value(offsetof(SM, m_fXPGain))},
    {"ENABLE_2ND_GADGET", 0x40001, 0},
};

// The position is the class index ClassValue takes above, so both orders must agree: "shotgun" is
// 3 in each. The constructor reads kWeaponClassCount names from here.
constexpr const char* kWeaponClasses[] = {"handgun", "smg", "rifle", "shotgun", "assault", "grenade"};

/// One effect kept for applying.
struct SEntry {
  u32 m_uCode;
  float m_fAmount;
  i32 m_iLevel;
};

}  // namespace

CPerkTable::CPerkTable() {
  for (const SModifier& modifier : kModifiers) m_NameCodes.Insert(String(modifier.m_pName), modifier.m_uCode);
  for (const SModifier& modifier : kModifiers) {
    // Enable codes stay out (0x40001 >> 16 is 4); with their offset 0 in the map, FindValue would
    // answer with the start of the record instead of null.
    if ((modifier.m_uCode >> 16) != kKindEnable) m_CodeValues.Insert(modifier.m_uCode, modifier.m_uValue);
  }
  for (u32 i = 0; i < SM::kWeaponClassCount; ++i) m_WeaponClasses.Insert(String(kWeaponClasses[i]), i);
}

CPerkTable::~CPerkTable() = default;

u32 CPerkTable::GetWeaponClass(const String& name) {
  u32 index = 0;
  if (!m_WeaponClasses.Find(name, index)) m_WeaponClasses.Insert(name, 0);
  return index;
}

u32 CPerkTable::GetCode(const String& name) {
  u32 code = kUnknownCode;
  if (!m_NameCodes.Find(name, code)) m_NameCodes.Insert(name, kUnknownCode);
  return code;
}

float* CPerkTable::FindValue(SCharacterModifiers& record, u32 code) const {
  u32 offset = 0;
  if (!m_CodeValues.Find(code, offset)) return nullptr;
  // The offset counts bytes, hence the step through u8*; added to a float pointer it would go four
  // times too far. The result points into the caller's record and lives no longer than it.
  return reinterpret_cast<float*>(reinterpret_cast<u8*>(&record) + offset);
}

void CPerkTable::ApplyPerks(const CGameCharacter* character, const TArray<SEquipmentEffect>& effects,
                            SCharacterModifiers& out) {
  // Sorted by code; the first effect of a name wins.
  TArray<SEntry> set;
  for (const SEquipmentEffect& effect : effects) {
    const u32 code = GetCode(effect.m_sType);
    if (code == kUnknownCode) continue;
    u32 at = 0;
    u32 end = set.GetCount();
    // Lower-bound search: `at` ends on the first entry whose code is not below this one, which is
    // either the duplicate or the place that keeps the order. With 0x10003 and 0x20009 in the set,
    // 0x20001 ends at 1, between them.
    while (at < end) {
      const u32 mid = (at + end) / 2;
      if (set[mid].m_uCode < code) {
        at = mid + 1;
      } else {
        end = mid;
      }
    }
    // `at` equals the count when all codes are lower, so the range is tested first. Duplicates are
    // judged by code, so "MOD_DAMAGE_ASSAULT" and "MOD_DAMAGE_CROSSBOW" both count: 0.1 and 0.2
    // give 1.1 * 1.2 = 1.32.
    if (at < set.GetCount() && set[at].m_uCode == code) continue;
    // When the set cannot grow the effect is skipped.
    set.InsertAt(at, SEntry{code, effect.m_fAmount, effect.m_iLevel});
  }

  SCharacterModifiers record;
  if (character) character->ReadBaseStats(record);
  // The sorted order makes the result independent of the effects' order across names: a maximum
  // shield of 100 with "INC_MAX_SHIELD" 50 and "MOD_MAX_SHIELD" 0.2 becomes 150, then 180.
  for (const SEntry& entry : set) {
    float* value = FindValue(record, entry.m_uCode);
    if (!value) continue;
    if ((entry.m_uCode >> 16) == kKindAdd) {
      *value += entry.m_fAmount;
    } else if ((entry.m_uCode >> 16) == kKindMultiply) {
      *value *= entry.m_fAmount + 1.0f;
    }
  }
  // Starting from a new record and replacing `out` whole keeps repeated calls from piling up
  // multipliers.
  out = record;
}

}  // namespace vost
