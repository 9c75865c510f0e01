/*
 * Sizes the game's triangle array and moves each triangle's extra word to and from a chunk. The
 * casts to CAppTriangle rely on the elements having been allocated as that type, which SetSize
 * does.
 */
#include "gameworld/AppTriangleArray.h"

#include "files/FactoryContext.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

namespace vost {

VOST_DEFINE_RTTI(CAppTriangleArray, "CAppTriangleArray", CTriangleArray);
VOST_DEFINE_CLASS_RECORD(CAppTriangleArray, "_sta", nullptr);

void CAppTriangleArray::Register(CFactoryContext& factory) { factory.m_Registry.Insert(&ms_ClassRecord); }

bool CAppTriangleArray::SetSize(u32 count) {
  // The stride is compared too, so an equal count stored at another stride is still allocated
  // anew.
  if (GetCount() == count && GetStride() == kAppTriangleStride) return true;
  return Allocate<CAppTriangle>(count, kAppTriangleStride);
}

bool CAppTriangleArray::ReadTriangleExtra(CChunkReader& reader, CTriangle& triangle) {
  return reader.ReadU32(static_cast<CAppTriangle&>(triangle).m_uExtra);
}

bool CAppTriangleArray::WriteTriangleExtra(CChunkWriter& writer, const CTriangle& triangle) const {
  return writer.WriteU32(static_cast<const CAppTriangle&>(triangle).m_uExtra);
}

}  // namespace vost
