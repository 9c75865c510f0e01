// Script queries addressed to a character (the commands are in
// CharacterCommands.cpp). A query is a dotted value name split at '.': 1 an
// "Is" word (any letter case) answered from the character's state, or "item"
// with 2 the name of an item definition, answered with how many of it the
// character carries; anything else is 0.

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

const String& Word(const TArray<String>& words, u32 index) {
  return index < words.GetCount() ? words[index] : String::GetEmpty();
}

bool Is(const String& word, const char* name) { return EqualsFoldedAscii(word.GetCStr(), name); }

}  // namespace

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
  if (Is(word, "IsSneaking")) return m_Motion.m_bCrouched;
  if (Is(word, "IsDead")) return IsDead() ? 1 : 0;
  if (Is(word, "IsAiming")) return m_pPuppet && IsAiming() ? 1 : 0;
  if (Is(word, "IsReloading")) return IsReloading() ? 1 : 0;
  if (Is(word, "IsWalking")) return m_Motion.m_fMoveAmount > 0.0f ? 1 : 0;
  if (Is(word, "IsDiscovered")) return m_bDiscovered;
  // Fully cloaked and faded out of sight.
  if (Is(word, "IsInvisible")) return m_fCloak == 1.0f && GetTimerFraction() < kEpsilon ? 1 : 0;
  if (Is(word, "IsCombat")) return m_pAI && m_pAI->IsInCombat() ? 1 : 0;
  return 0;
}

}  // namespace vost
