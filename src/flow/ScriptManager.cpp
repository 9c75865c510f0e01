#include "flow/ScriptManager.h"

#include "foundation/String.h"

#include <new>

namespace vost {

namespace {

/// True when `name` begins with `prefix`, "A" to "Z" folded.
bool StartsWithFolded(const String& name, const char* prefix) {
  for (i32 i = 0; prefix[i]; ++i) {
    if (i >= name.GetLength()) return false;
    char a = name[i];
    char b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

CScriptManager::~CScriptManager() { Clear(); }

void CScriptManager::Clear() {
  ++m_uGeneration;
  m_aRunning.Clear();
  m_Owner.Reset();
  m_spVariables.Reset();
  m_Root.Reset();
}

void CScriptManager::Start(CGameWorld* world, const CDBNodePtr& root, CRefObject* owner) {
  ++m_uGeneration;
  m_aRunning.Clear();
  m_pWorld = world;
  m_Root = root;
  m_spVariables = new (std::nothrow) CDBNode();
  m_Owner = owner;
  const CDBNodePtr onStart = FindScript("OnStart");
  if (onStart.IsNull()) return;
  TSmartPtr<CScriptInstance> instance(new (std::nothrow) CScriptInstance(onStart, this, m_pWorld));
  if (instance) m_aRunning.Append(instance);
}

void CScriptManager::Update(float dt) {
  if (!m_pWorld) return;
  const u32 generation = m_uGeneration;
  u32 steps = 0;
  for (u32 i = 0; i < m_aRunning.GetCount() && steps < kMaxStepsPerUpdate; ++steps) {
    // Held while it runs: an instruction may start the manager afresh.
    const TSmartPtr<CScriptInstance> instance = m_aRunning[i];
    instance->Step(dt);
    if (generation != m_uGeneration) return;
    if (instance->IsFinished()) {
      m_aRunning.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

EScriptRun CScriptManager::Run(const CDBNodePtr& script) {
  if (script.IsNull() || m_Root.IsNull() || script.GetParent() != m_Root) return kScriptMissing;
  if (script->GetBool("once", false)) {
    const String& name = script.GetName();
    if (m_spVariables && m_spVariables->GetBool(name.GetCStr(), false)) return kScriptRanOnce;
    if (m_spVariables) m_spVariables->SetBool(name.GetCStr(), true);
  }
  if (script->GetBool("exclusive", true)) {
    for (const TSmartPtr<CScriptInstance>& running : m_aRunning) {
      if (running->GetScript() == script) return kScriptRunning;
    }
  }
  TSmartPtr<CScriptInstance> instance(new (std::nothrow) CScriptInstance(script, this, m_pWorld));
  if (!instance) return kScriptMissing;
  m_aRunning.Append(instance);
  return kScriptStarted;
}

EScriptRun CScriptManager::RunByName(const char* name) {
  const CDBNodePtr script = FindScript(name);
  return script.IsNull() ? kScriptMissing : Run(script);
}

CDBNodePtr CScriptManager::FindScript(const char* name) const {
  // ".." is a step to the parent, not a script.
  const CDBNodePtr found = m_Root.ResolveChild(name);
  return found.GetParent() == m_Root ? found : CDBNodePtr();
}

bool CScriptManager::HasScript(const char* prefix) const {
  if (!prefix) return false;
  for (u32 i = 0; i < m_Root.GetChildCount(); ++i) {
    if (StartsWithFolded(m_Root.GetChild(i).GetName(), prefix)) return true;
  }
  return false;
}

}  // namespace vost
