// Script commands and queries addressed to a character. A command is a
// console line's words: 0 the console word, 1 the character's name, 2 the
// verb (any letter case), 3 and 4 its arguments, a missing word reading as
// empty. Handled here are the verbs that set the character's own flags and
// limits; every other verb does nothing and answers 1. A query is a dotted
// value name split at '.': 1 an "Is" word (any letter case) answered from
// the character's state, or "item" with 2 the name of an item definition,
// answered with how many of it the character carries; anything else is 0.

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBManager.h"
#include "foundation/Runtime.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"

#include <algorithm>

namespace vost {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

i32 HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// "0x" and hexadecimal digits, or a sign and decimal digits, up to the
/// first other character; empty and digitless text give 0.
i32 ReadInteger(const String& text) {
  const char* p = text.GetCStr();
  if (text.GetLength() >= 2 && (p[1] == 'x' || p[1] == 'X')) {
    u32 value = 0;
    for (p += 2; HexDigit(*p) >= 0; ++p) value = value * 16 + static_cast<u32>(HexDigit(*p));
    return static_cast<i32>(value);
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // Wraps like the 32-bit word it is read into, without overflowing.
  u32 value = 0;
  for (; IsDigit(*p); ++p) value = value * 10 + static_cast<u32>(*p - '0');
  return static_cast<i32>(negative ? 0u - value : value);
}

/// A sign, digits, a fraction; a '%' right after it divides by 100.
float ReadReal(const String& text) {
  const char* p = text.GetCStr();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  double value = 0;
  for (; IsDigit(*p); ++p) value = value * 10 + (*p - '0');
  if (*p == '.') {
    double scale = 0.1;
    for (++p; IsDigit(*p); ++p, scale *= 0.1) value += (*p - '0') * scale;
  }
  if (*p == '%') value /= 100;
  return static_cast<float>(negative ? -value : value);
}

/// Empty text is true; otherwise the integer is.
bool ReadFlag(const String& text) { return text.IsEmpty() || ReadInteger(text) != 0; }

const String& Word(const TArray<String>& words, u32 index) {
  return index < words.GetCount() ? words[index] : String::GetEmpty();
}

bool Is(const String& word, const char* name) { return EqualsFoldedAscii(word.GetCStr(), name); }

}  // namespace

i32 CGameCharacter::OnScriptCommand(const TArray<String>& words) {
  if (words.GetCount() < 3) return 0;
  const String& verb = words[2];
  const String& argument = Word(words, 3);
  if (Is(verb, "shield_max_pierce")) {
    m_fShieldMaxPierce = ReadReal(argument);
  } else if (Is(verb, "oov")) {
    m_fKeepActiveTime = argument.IsEmpty() ? 20.0f : std::clamp(ReadReal(argument), 2.0f, 120.0f);
  } else if (Is(verb, "checkpoint")) {
    if (!IsPlayer()) return 1;
    CGameWorld* world = GetGameWorld();
    IDBGameInstance* found =
        world && world->m_spLocators && !argument.IsEmpty() ? world->m_spLocators->FindInstance(argument) : nullptr;
    // Anything but a locator clears the checkpoint.
    m_pCheckpoint = KindCast<CDBGameLocator>(found);
  } else if (Is(verb, "immortal")) {
    m_bImmortal = ReadFlag(argument) ? 1 : 0;
  } else if (Is(verb, "nodamage")) {
    m_bNoDamage = ReadFlag(argument) ? 1 : 0;
  }
  return 1;
}

i32 CGameCharacter::OnScriptQuery(const TArray<String>& parts) {
  if (parts.IsEmpty()) return 0;
  const String& word = Word(parts, 1);
  const char* text = word.GetCStr();
  if (word.GetLength() >= 2 && (text[0] == 'I' || text[0] == 'i') && (text[1] == 'S' || text[1] == 's')) {
    return AnswerIsQuery(word);
  }
  if (!Is(word, "item") || parts.GetCount() < 3 || parts[2].IsEmpty()) return 0;
  const CDBManager* database = m_Def.GetDatabase();
  const CDBNodePtr items = database ? database->GetRoot().ResolveChild("game").ResolveChild("item") : CDBNodePtr();
  const CDBNodePtr def = items.IsValid() ? items.ResolveString(parts[2]) : CDBNodePtr();
  return def.IsValid() ? static_cast<i32>(CountItemsWithDef(def)) : 0;
}

i32 CGameCharacter::AnswerIsQuery(const String& word) const {
  if (Is(word, "IsSneaking")) return m_bCrouched;
  if (Is(word, "IsDead")) return IsDead() ? 1 : 0;
  if (Is(word, "IsAiming")) return m_pPuppet && IsAiming() ? 1 : 0;
  if (Is(word, "IsReloading")) return IsReloading() ? 1 : 0;
  if (Is(word, "IsWalking")) return m_fMoveAmount > 0.0f ? 1 : 0;
  if (Is(word, "IsDiscovered")) return m_bDiscovered;
  // Fully cloaked and faded out of sight.
  if (Is(word, "IsInvisible")) return m_fCloak == 1.0f && GetTimerFraction() < kEpsilon ? 1 : 0;
  if (Is(word, "IsCombat")) return m_pAI && m_pAI->IsInCombat() ? 1 : 0;
  return 0;
}

}  // namespace vost
