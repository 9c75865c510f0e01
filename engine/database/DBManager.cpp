// CDBManager: construction with the engine's kinds, the class registry's face,
// the adopt hook and the command runner.

#include "database/DBManager.h"

#include "database/DBFactory.h"
#include "database/DBKindRegistry.h"
#include "database/DBNodeKinds.h"
#include "database/DBTemplate.h"
#include "database/VariantFactory.h"
#include "foundation/Assert.h"
#include "foundation/KindAnswers.h"

#include <new>

namespace vost {

namespace {

/// Objects of `type` are templates.
bool IsTemplateType(const CRTTI* type) {
  thread_local CKindAnswers t_templates(&CDBTemplate::ms_RTTI);
  return t_templates.Ask(type);
}

}  // namespace

CDBManager::CDBManager() : m_Registry(kFileTag, kFileVersion, kFileVersion) {
  m_spRoot = new (std::nothrow) CDBNode();
  VOST_ASSERT(m_spRoot);
  if (m_spRoot) m_spRoot->SetDatabase(this);

  m_uRegistryId = kEngineRegistryId;
  RegisterEngineKinds();
  // Objects made from here on are adopted; none were made before.
  m_Registry.SetPostLoadHook(this);
  CVariantFactory::RegisterBasicTypes(m_Registry);
  m_uRegistryId = kGameRegistryId;
  // The UI's animation kinds belong to the game's registration, after the
  // engine's, so they carry the game's registry id.
  CDBKindRegistry::Run(EDBKindSlot::UIAnimations, *this);
}

void CDBManager::RegisterEngineKinds() {
  RegisterClass(&CDBNode::ms_ClassRecord);
  RegisterClass(&CDBGreaterNode::ms_ClassRecord);
  RegisterClass(&CDBLesserNode::ms_ClassRecord);
  CDBKindRegistry::Run(EDBKindSlot::Resources, *this);
  CDBKindRegistry::Run(EDBKindSlot::DrawPlates, *this);
  CDBKindRegistry::Run(EDBKindSlot::Particles, *this);
  CDBKindRegistry::Run(EDBKindSlot::Box, *this);
  CDBKindRegistry::Run(EDBKindSlot::BlendTree, *this);
  CDBFactory::Register(*this);
  CDBKindRegistry::Run(EDBKindSlot::Blob, *this);
  CDBTemplate::Register(*this);
  CDBKindRegistry::Run(EDBKindSlot::MenuTransitions, *this);
}

CDBManager::~CDBManager() {
  m_spRoot.Reset();
  // Templates still alive (held outside the tree) must not reach back into the
  // registry once it is gone.
  CDBTemplate::ForgetKinds(m_Registry);
}

void CDBManager::RegisterClass(CClassRecord* record) {
  VOST_ASSERT(record);
  if (!record) return;
  record->m_uRegistryId = m_uRegistryId;
  m_Registry.Insert(record);
}

void CDBManager::UnregisterClass(const CClassRecord* record) { m_Registry.Remove(record); }

TSmartPtr<CDBNode> CDBManager::CreateNode(const char* kindName, bool useDefaultKind) {
  TSmartPtr<CSerializable> object = m_Registry.CreateByName(kindName);
  // Anything that is not a node is destroyed with `object`.
  TSmartPtr<CDBNode> node(KindCast<CDBNode>(object.Get()));
  if (!node && useDefaultKind && !m_strDefaultKind.IsEmpty()) {
    object = m_Registry.CreateByName(m_strDefaultKind.GetCStr());
    node = KindCast<CDBNode>(object.Get());
  }
  if (node) node->SetDatabase(this);
  return node;
}

bool CDBManager::Adopt(CSerializable* object) {
  // Most objects a file holds are values, which need nothing: one type test
  // tells them apart, and a kind known to be no node needs none.
  const CRTTI* type = object->GetRTTI();
  if (IsKnownNotNode(type)) return true;
  // The type asked once: a cast would ask the object again.
  if (!IsTypeKindOf(type, &CDBNode::ms_RTTI)) {
    RememberNotNode(type);
    return true;
  }
  auto* node = static_cast<CDBNode*>(object);
  node->SetDatabase(this);
  // Its serial may not be set yet; then the closing of its block retries.
  if (IsTemplateType(type)) static_cast<CDBTemplate*>(node)->RegisterKind(m_Registry);
  return true;
}

bool CDBManager::PassesOver(const CRTTI* type) const { return !IsTypeKindOf(type, &CDBNode::ms_RTTI); }

u32 CDBManager::NotNodeSlot(const CRTTI* type) {
  // Type records are static objects a few words apart: their addresses,
  // mixed, spread over the table.
  const u64 address = reinterpret_cast<uintptr_t>(type);
  return static_cast<u32>(((address >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - kNotNodeSlotBits));
}

bool CDBManager::IsKnownNotNode(const CRTTI* type) const {
  // A record's chain never changes: what the type test said of it holds.
  return m_aKnownNotNodes[NotNodeSlot(type)] == type;
}

void CDBManager::RememberNotNode(const CRTTI* type) { m_aKnownNotNodes[NotNodeSlot(type)] = type; }

void CDBManager::OnScopeClosed(const CDBNodePtr& node) {
  if (CDBTemplate* tmpl = KindCast<CDBTemplate>(node.Get())) tmpl->RegisterKind(m_Registry);
}

bool CDBManager::RunCommand(const CDBNodePtr& node, const TArray<SToken>& tokens) {
  if (tokens.IsEmpty()) return false;
  CNamedTable::SEntry* entry = m_Commands.Find(tokens[0].text);
  if (!entry || entry->m_uId == CNamedTable::kNoId) return false;
  CDBCommandCall call;
  call.Init(entry->m_uId, node, &tokens);
  // The entry may be freed by a handler: the firing stops then, and the entry
  // is not touched again.
  entry->m_Listeners.Fire(call, nullptr);
  return true;
}

}  // namespace vost
