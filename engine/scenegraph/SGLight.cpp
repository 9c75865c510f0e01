/*
 * Loads, saves and copies a light's fields on top of the spatial part. Read and Write go through
 * the same fields in the same order, and CopyFrom takes over the same set, so a field added to one
 * has to be added to all three.
 */
#include "scenegraph/SGLight.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGLight, "CSGLight", CSGSpatial);
VOST_DEFINE_CLASS_RECORD(CSGLight, "SGLI", nullptr);

bool CSGLight::Read(CChunkReader& reader) {
  if (!CSGSpatial::Read(reader)) return false;
  u8 flag = 0;
  // The || chain runs left to right and stops at the first failure, which keeps the stream order;
  // fields read before a failure keep their new values.
  if (!reader.ReadU32(m_uiType) || !reader.ReadU32(m_uiSecondWord) || !reader.ReadColor4(m_FirstColour) ||
      !reader.ReadColor4(m_SecondColour) || !reader.ReadColor4(m_ThirdColour) || !reader.ReadReal(m_fFirstReal) ||
      !reader.Read(&flag, 1)) {
    return false;
  }
  // A stored 7 becomes 1 here, and Write then puts out 1.
  m_bFlag = flag ? 1 : 0;
  return reader.ReadReal(m_fSecondReal) && reader.ReadReal(m_fThirdReal) && reader.ReadU32(m_uiLastWord);
}

bool CSGLight::Write(CChunkWriter& writer) const {
  // After the spatial part this adds 4 + 4 + 3 * 16 + 4 + 1 + 4 + 4 + 4 = 73 bytes.
  return CSGSpatial::Write(writer) && writer.WriteU32(m_uiType) && writer.WriteU32(m_uiSecondWord) &&
         writer.WriteColor4(m_FirstColour) && writer.WriteColor4(m_SecondColour) && writer.WriteColor4(m_ThirdColour) &&
         writer.WriteReal(m_fFirstReal) && writer.Write(&m_bFlag, 1) && writer.WriteReal(m_fSecondReal) &&
         writer.WriteReal(m_fThirdReal) && writer.WriteU32(m_uiLastWord);
}

TSmartPtr<CSGObject> CSGLight::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGLight()); }

void CSGLight::CopyFrom(const CSGObject& source, bool deep) {
  CSGSpatial::CopyFrom(source, deep);
  const CSGLight* light = KindCast<CSGLight>(&source);
  // A source of another class has still given its spatial part; the light's own fields stay as
  // they were.
  if (!light) return;
  m_uiType = light->m_uiType;
  m_uiSecondWord = light->m_uiSecondWord;
  m_FirstColour = light->m_FirstColour;
  m_SecondColour = light->m_SecondColour;
  m_ThirdColour = light->m_ThirdColour;
  m_fFirstReal = light->m_fFirstReal;
  m_bFlag = light->m_bFlag;
  m_fSecondReal = light->m_fSecondReal;
  m_fThirdReal = light->m_fThirdReal;
  m_uiLastWord = light->m_uiLastWord;
}

}  // namespace vost
