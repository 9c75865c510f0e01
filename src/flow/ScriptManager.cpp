#include "flow/ScriptManager.h"

#include "foundation/String.h"

#include <cstdint>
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

/// The managers fall in groups by their address, and a group's bit is set
/// while one of its managers has instances: the Update of an owner with
/// nothing running is answered from this one line, which every owner's
/// tick reads, without a line of the owner's own. A manager counts in its
/// group while its list holds instances; the counts are written only when a
/// list turns empty or not.
constexpr u32 kBusyGroups = 512;
u64 g_auBusyBits[kBusyGroups / 64];
u16 g_auBusyCounts[kBusyGroups];

u32 BusyGroup(const CScriptManager* manager) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(manager);
  return static_cast<u32>((address >> 6) ^ (address >> 15)) % kBusyGroups;
}

bool IsGroupBusy(u32 group) { return (g_auBusyBits[group / 64] >> (group % 64) & 1u) != 0; }

/// The manager's list turned from empty to holding instances (`busy`) or
/// back.
void CountBusy(const CScriptManager* manager, bool busy) {
  const u32 group = BusyGroup(manager);
  u64& word = g_auBusyBits[group / 64];
  const u64 bit = u64{1} << (group % 64);
  if (busy) {
    if (g_auBusyCounts[group]++ == 0) word |= bit;
  } else if (--g_auBusyCounts[group] == 0) {
    word &= ~bit;
  }
}

}  // namespace

CScriptManager::~CScriptManager() { Clear(); }

void CScriptManager::Clear() {
  ++m_uGeneration;
  if (!m_aRunning.IsEmpty()) {
    m_aRunning.Clear();
    CountBusy(this, false);
  }
  m_Owner.Reset();
  m_spVariables.Reset();
  m_Root.Reset();
}

void CScriptManager::Start(CGameWorld* world, const CDBNodePtr& root, CRefObject* owner) {
  ++m_uGeneration;
  if (!m_aRunning.IsEmpty()) {
    m_aRunning.Clear();
    CountBusy(this, false);
  }
  m_pWorld = world;
  m_Root = root;
  m_spVariables = new (std::nothrow) CDBNode();
  m_Owner = owner;
  const CDBNodePtr onStart = FindScript("OnStart");
  if (onStart.IsNull()) return;
  TSmartPtr<CScriptInstance> instance(new (std::nothrow) CScriptInstance(onStart, this, m_pWorld));
  if (instance && m_aRunning.Append(instance)) CountBusy(this, true);
}

void CScriptManager::Update(float dt) {
  // A group without a busy manager holds none with instances.
  if (!IsGroupBusy(BusyGroup(this)) || !m_pWorld) return;
  const u32 generation = m_uGeneration;
  u32 steps = 0;
  for (u32 i = 0; i < m_aRunning.GetCount() && steps < kMaxStepsPerUpdate; ++steps) {
    // Held while it runs: an instruction may start the manager afresh.
    const TSmartPtr<CScriptInstance> instance = m_aRunning[i];
    instance->Step(dt);
    if (generation != m_uGeneration) return;
    if (instance->IsFinished()) {
      m_aRunning.RemoveAt(i);
      // The last one gone ends the pass.
      if (m_aRunning.IsEmpty()) CountBusy(this, false);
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
  if (m_aRunning.Append(instance) && m_aRunning.GetCount() == 1) CountBusy(this, true);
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
