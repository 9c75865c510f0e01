#include "database/DBTemplate.h"

#include "database/DBManager.h"
#include "foundation/Array.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBTemplate, "CDBTemplate", CDBNode);
VOST_DEFINE_RTTI(CDBTemplateInstance, "CDBTemplateInstance", CDBNode);

CClassRecord CDBTemplate::ms_ClassRecord = {&TClassCreators<CDBTemplate>::kTable, 0, 0, FourCC("DBTE"), "template", 0};

namespace {

// The creators of every template's kind record: instances of the template the
// record belongs to.
CSerializable* CreateInstance(const CClassRecord& record) {
  const auto& kind = static_cast<const SDBTemplateKind&>(record);
  return new (std::nothrow) CDBTemplateInstance(kind.m_pTemplate);
}

CSerializable* CreateInstanceFromStream(const CClassRecord& record, CChunkReader& reader) {
  CSerializable* instance = CreateInstance(record);
  if (instance && !instance->Read(reader)) {
    delete instance;
    return nullptr;
  }
  return instance;
}

// Instances are of the template's kind, not of one class: no type record.
constexpr SClassCreators kInstanceCreators = {&CreateInstanceFromStream, &CreateInstance, nullptr};

/// The tag spelt by the first four characters, first in the lowest byte.
u32 TagOf(const String& serial) {
  u32 tag = 0;
  for (i32 i = 3; i >= 0; --i) tag = tag << 8 | static_cast<u8>(serial[i]);
  return tag;
}

}  // namespace

CDBTemplate::CDBTemplate() {
  m_KindRecord.m_pCreators = &kInstanceCreators;
  m_KindRecord.m_uMinVersion = 0;
  m_KindRecord.m_uMaxVersion = 0;
  m_KindRecord.m_uRegistryId = 0;
  m_KindRecord.m_pTemplate = nullptr;
  ResetKind();
  SetString(kSerialParam, "");
}

CDBTemplate::~CDBTemplate() {
  if (m_pRegistry) m_pRegistry->Remove(&m_KindRecord);
}

void CDBTemplate::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBTemplate::ResetKind() {
  m_KindRecord.m_uTag = 0;
  m_KindRecord.m_pszKindName = nullptr;
  m_pRegistry = nullptr;
}

bool CDBTemplate::RegisterKind(CObjectRegistry& registry) {
  if (m_KindRecord.m_uTag != 0) return false;
  const String& serial = GetString(kSerialParam, String::GetEmpty());
  if (serial.GetLength() < 4) return false;

  const u32 tag = TagOf(serial);
  // Tag 0 is what marks a template as unregistered: a kind under it would be
  // found by name only, could be registered again and again, and would be
  // missed when its registry goes (ForgetKinds walks the tags).
  if (tag == 0) return false;
  m_strKindName = GetName();
  m_KindRecord.m_pszKindName = m_strKindName.GetCStr();
  m_KindRecord.m_uTag = tag;
  m_KindRecord.m_pTemplate = this;
  if (registry.FindByTag(tag)) {
    // The serial stays, so that a later call can try again.
    m_KindRecord.m_uTag = 0;
    return false;
  }
  Remove(kSerialParam);
  registry.Insert(&m_KindRecord);
  m_pRegistry = &registry;
  return true;
}

void CDBTemplate::ForgetKinds(CObjectRegistry& registry) {
  TArray<CDBTemplate*> templates;
  registry.ForEachByTag([&templates](const CClassRecord* record) {
    if (record->m_pCreators == &kInstanceCreators) {
      templates.Append(static_cast<const SDBTemplateKind*>(record)->m_pTemplate);
    }
  });
  for (CDBTemplate* tmpl : templates) {
    registry.Remove(&tmpl->m_KindRecord);
    if (tmpl->m_pRegistry == &registry) tmpl->ResetKind();
  }
}

TSmartPtr<CDBNode> CDBTemplate::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBTemplate()); }

u32 CDBTemplateInstance::ms_uLiveCount = 0;

CDBTemplateInstance::CDBTemplateInstance(CDBTemplate* tmpl) : m_spTemplate(tmpl) {
  ++ms_uLiveCount;
  if (tmpl) CopyEntries(*tmpl, true);
}

CDBTemplateInstance::~CDBTemplateInstance() { --ms_uLiveCount; }

const CClassRecord* CDBTemplateInstance::GetClassRecord() const {
  return m_spTemplate ? m_spTemplate->GetClassRecord() : &CDBNode::ms_ClassRecord;
}

TSmartPtr<CDBNode> CDBTemplateInstance::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBTemplateInstance(m_spTemplate.Get()));
}

}  // namespace vost
