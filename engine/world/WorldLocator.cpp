#include "world/WorldLocator.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/SGObject.h"

namespace vost {

VOST_DEFINE_RTTI(CWorldLocator, "CWorldLocator", CMetaData);
// Never registered: locators travel inside scenes and messages, not as
// objects of their own.
VOST_DEFINE_CLASS_RECORD(CWorldLocator, "WOLO", nullptr);

CWorldLocator::CWorldLocator(const CWorldLocator& other)
    : CMetaData(),
      m_strName(other.m_strName),
      m_Transform(other.m_Transform),
      m_Def(other.m_Def),
      m_Source(other.m_Source),
      m_uiInstanceFlags(other.m_uiInstanceFlags) {
  CopyEntries(other, false);
}

CWorldLocator::~CWorldLocator() {
  m_Source.Reset();
  m_Def.Reset();
  m_strName = String();
}

bool CWorldLocator::Read(CChunkReader& reader) {
  if (!reader.ReadString(m_strName)) return false;
  if (!reader.ReadMatrix43(m_Transform)) return false;
  u32 count = 0;
  if (!reader.ReadU32(count) || count == 0) return false;
  for (u32 i = 0; i < count; ++i) {
    u32 value = 0;
    if (!reader.ReadU32(value)) return false;
    // Later writers may add values after the flags; this one keeps the first.
    if (i == 0) m_uiInstanceFlags = value;
  }
  return true;
}

bool CWorldLocator::Write(CChunkWriter& writer) const {
  if (!writer.WriteString(m_strName) || !writer.WriteMatrix43(m_Transform)) return false;
  writer.WriteU32(1);
  writer.WriteU32(m_uiInstanceFlags);
  return true;
}

}  // namespace vost
