#pragma once

// CPerkTable: the one place that knows the modifier vocabulary of
// equipment effects ("MOD_DAMAGE_ALL", "INC_MAX_SHIELD", ...). It maps each
// modifier name to a code, each code to the value of SCharacterModifiers it
// changes, and each weapon class name ("handgun", "smg", ...) to a class
// index. ApplyPerks folds a loadout's effect list into a character's
// modifiers.
//
// A code carries its kind in its upper 16 bits: 1 adds its amount ("INC_"),
// 2 multiplies by one plus its amount ("MOD_"), 4 names a feature with no
// value ("ENABLE_"). Every add code is below every multiply code, so
// increments apply before multipliers.
//
// The application context holds the one table of the process (CApp::
// GetModifierTable); its content is built in by the constructor and changes
// only by remembering names the look-ups did not know. Allocates its three
// maps' stores; main thread only.

#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "items/DBGameLoadout.h"

namespace vost {

class CGameCharacter;
struct SCharacterModifiers;

class CPerkTable : public CRefObject {
 public:
  /// The kinds, the upper 16 bits of a code.
  static constexpr u32 kKindAdd = 1;
  static constexpr u32 kKindMultiply = 2;
  static constexpr u32 kKindEnable = 4;
  /// What a name the table does not know is remembered with; no modifier
  /// has it.
  static constexpr u32 kUnknownCode = 1;

  /// The three maps from the built-in lists.
  CPerkTable();
  ~CPerkTable() override;
  CPerkTable(const CPerkTable&) = delete;
  CPerkTable& operator=(const CPerkTable&) = delete;

  /// The record of the defaults and the character's base values (when a
  /// character is given) with the effects applied: of several effects of one
  /// name only the first counts; unknown names are skipped. Written whole to
  /// `out`.
  void ApplyPerks(const CGameCharacter* character, const TArray<SEquipmentEffect>& effects, SCharacterModifiers& out);
  /// The class index of a weapon class name; a name it does not know is
  /// remembered as 0 (handgun).
  u32 GetWeaponClass(const String& name);
  /// The code of a modifier name; an unknown name is remembered with
  /// kUnknownCode.
  u32 GetCode(const String& name);
  /// The value of the record a code changes; null for the enable kind and
  /// unknown codes.
  float* FindValue(SCharacterModifiers& record, u32 code) const;

 private:
  TMap<String, u32> m_NameCodes;
  TMap<u32, u32> m_CodeValues;
  TMap<String, u32> m_WeaponClasses;
};

}  // namespace vost
