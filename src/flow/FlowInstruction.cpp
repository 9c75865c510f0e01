/*
 * Gives flow instructions their default behaviour and turns the texts in their parameters into
 * values. GetValue and SetValue sort a text in the same order: empty or digit first, then a scope
 * prefix, then an object property split at the dots. ScopeOf picks the variable node and
 * FindScriptObject the object, so reading and writing one name reach the same place.
 */
#include "flow/FlowInstruction.h"

#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "flow/ScriptInstance.h"
#include "flow/ScriptManager.h"
#include "foundation/VariantKinds.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "objects/GameObject.h"

#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBFlowInstruction, "CDBFlowInstruction", CDBNode);
// Flow tags are stored in reading order: "fINS" is the bytes 66 49 4E 53.
VOST_DEFINE_CLASS_RECORD(CDBFlowInstruction, "fINS", "f_instr");

namespace {

// The length test lets a short text fail early. The comparison minds letter case, so "My_x"
// belongs to no scope.
bool StartsWith(const String& text, const char* prefix) {
  const i32 length = static_cast<i32>(std::strlen(prefix));
  return text.GetLength() >= length && std::strncmp(text.GetCStr(), prefix, static_cast<size_t>(length)) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The variable node of the text's scope, by its prefix; null for a text of
/// no scope (`scoped` false) or a scope without a node.
CDBNode* ScopeOf(CScriptInstance& instance, const String& text, bool& scoped) {
  scoped = true;
  // The instance takes the manager's variable node as its temporary one when it is made, so "tmp_"
  // values can be shared between scripts of one manager.
  if (StartsWith(text, "tmp_")) return instance.GetTempVariables().Get();
  CScriptManager* manager = instance.GetManager();
  if (StartsWith(text, "my_")) return manager ? manager->GetVariables().Get() : nullptr;
  if (StartsWith(text, "all_")) {
    // This is the world's own script manager, which need not be the one running the instance.
    CGameWorld* world = instance.GetWorld();
    return world ? world->m_ScriptManager.GetVariables().Get() : nullptr;
  }
  // Tells callers to try an object property. Null with `scoped` true means that the scope has no
  // node, and the text must not be taken for an object then.
  scoped = false;
  return nullptr;
}

}  // namespace

TSmartPtr<CDBNode> CDBFlowInstruction::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowInstruction());
}

// Registers the base record even when called through a derived class; derived kinds need their
// records registered separately.
void CDBFlowInstruction::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBFlowInstruction::Next(CScriptInstance& instance) { instance.Advance(false); }

CRefObject* CDBFlowInstruction::FindScriptObject(CScriptInstance& instance, const String& name) {
  // The lowered copy serves the "me" test alone; the locator lookup gets the name as written.
  String folded(name);
  folded.ToLower();
  if (folded == "me") {
    CScriptManager* manager = instance.GetManager();
    return manager ? manager->GetOwner() : nullptr;
  }
  CGameWorld* world = instance.GetWorld();
  if (!world || !world->m_spLocators) return nullptr;
  CDBGameLocator* locator = KindCast<CDBGameLocator>(world->m_spLocators->FindInstance(name));
  // The pointer is borrowed, and is null while the locator has spawned nothing.
  return locator ? locator->m_SpawnedObject.Get() : nullptr;
}

i32 CDBFlowInstruction::GetValue(CScriptInstance& instance, const String& text) {
  if (text.IsEmpty()) return 0;
  // Literals carry no sign: "-5" has no leading digit, no scope and no dot, so it reads as 0. A
  // script gets -5 from f_set with 0 - 5.
  if (IsDigit(text[0])) return static_cast<i32>(ReadScriptNumber(text.GetCStr()));
  bool scoped = false;
  CDBNode* variables = ScopeOf(instance, text, scoped);
  if (scoped) {
    CDBURL url(text);
    url.SetParamLeaf(true);
    const CVariant* value = CDBNode::FindParamByURL(CDBNodePtr(variables), url);
    // Only integers are variables: a "once" flag is a bool.
    if (!KindCast<CVariantI32>(value) && !KindCast<CVariantUI32>(value)) return 0;
    return value->AsInt();
  }
  // An object's property: "guard.IsDead" asks what the locator "guard"
  // spawned.
  const TArray<String> parts = SplitString(text, '.', false);
  if (parts.GetCount() < 2) return 0;
  CRefObject* object = FindScriptObject(instance, parts[0]);
  // A character's answer comes back as a number; another game object's is reduced to 1 or 0.
  if (CGameCharacter* character = KindCast<CGameCharacter>(object)) return character->OnScriptQuery(parts);
  if (CGameObject* gameObject = KindCast<CGameObject>(object)) return gameObject->OnScriptQuery(parts) ? 1 : 0;
  return 0;
}

void CDBFlowInstruction::SetValue(CScriptInstance& instance, const String& name, i32 value) {
  if (name.IsEmpty() || IsDigit(name[0])) return;
  bool scoped = false;
  CDBNode* variables = ScopeOf(instance, name, scoped);
  if (scoped) {
    // Without a node the value is dropped; the name is not tried as an object.
    if (variables) CDBNode::SetI32ByURL(CDBNodePtr(variables), CDBURL(name), value);
    return;
  }
  // An object's property is handed to the object, which keeps nothing of it.
  const TArray<String> parts = SplitString(name, '.', false);
  if (parts.GetCount() < 2) return;
  CRefObject* object = FindScriptObject(instance, parts[0]);
  String text;
  text.AppendInt(value, false);
  if (CGameCharacter* character = KindCast<CGameCharacter>(object)) {
    character->SetScriptValue(parts, text);
  } else if (CGameObject* gameObject = KindCast<CGameObject>(object)) {
    gameObject->SetScriptValue(parts, text);
  }
}

}  // namespace vost
