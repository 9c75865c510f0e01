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

/// Objects of `type` are nodes: most objects a file holds are values, of a
/// few kinds by the hundred thousand.
bool IsNodeType(const CRTTI* type) {
  thread_local CKindAnswers t_nodes(&CDBNode::ms_RTTI);
  return t_nodes.Ask(type);
}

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
  // Most objects a file holds are values, which need nothing. The type is
  // asked once: a cast would ask the object again.
  const CRTTI* type = object->GetRTTI();
  if (!IsNodeType(type)) return true;
  auto* node = static_cast<CDBNode*>(object);
  node->SetDatabase(this);
  // Its serial may not be set yet; then the closing of its block retries.
  if (IsTemplateType(type)) static_cast<CDBTemplate*>(node)->RegisterKind(m_Registry);
  return true;
}

bool CDBManager::PassesOver(const CRTTI* type) const { return !IsNodeType(type); }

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
