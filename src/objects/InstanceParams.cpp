#include "objects/InstanceParams.h"

#include "gameworld/GameInstance.h"
#include "world/WorldLocator.h"

namespace vost {

CInstanceParams::CInstanceParams(const CWorldLocator& instance)
    : m_Instance(instance), m_pNode(KindCast<IDBGameLocator>(instance.m_Def.Get())) {}

const CMetaData& CInstanceParams::Source(const char* key) const {
  if (!m_pNode || m_Instance.Find(key)) return m_Instance;
  return *m_pNode;
}

bool CInstanceParams::GetBool(const char* key, bool otherwise) const { return Source(key).GetBool(key, otherwise); }

float CInstanceParams::GetReal(const char* key, float otherwise) const { return Source(key).GetReal(key, otherwise); }

i32 CInstanceParams::GetInt(const char* key, i32 otherwise) const { return Source(key).GetInt(key, otherwise); }

const String& CInstanceParams::GetString(const char* key, const String& otherwise) const {
  return Source(key).GetString(key, otherwise);
}

void CInstanceParams::SetString(const char* key, const char* value) const {
  // The spawn record is the world's; the placed object keeps what it chose
  // there for later placements of the same instance.
  CMetaData* target = m_pNode ? m_pNode : const_cast<CWorldLocator*>(&m_Instance);
  target->SetString(key, value);
}

}  // namespace vost
