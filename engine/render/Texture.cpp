/*
 * Reads and writes a texture's flags and file name, and compares textures by render target or
 * identity. Read stores the description and the manager without loading an image.
 */
#include "render/Texture.h"

#include "files/FactoryContext.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/TextureManager.h"

namespace vost {

VOST_DEFINE_RTTI(CTexture, "CTexture", IResourceReadiness);
VOST_DEFINE_CLASS_RECORD(CTexture, "TEXT", nullptr);

bool CTexture::Read(CChunkReader& reader) {
  CFactoryContext* context = CFactoryContext::FromReader(reader);
  if (!context) return false;
  m_pManager = KindCast<CTextureManager>(context->m_pTextureManager);

  u32 flags = 0;
  if (!reader.ReadU32(flags) || !reader.ReadString(m_sFileName)) return false;
  // Older files never stored the mip filter; their textures always had it.
  if (reader.GetVersion() <= kLastVersionWithoutMipFilter) flags |= kTextureMipFilter;
  // Set only after both reads succeed; on failure the old flags stay, though the manager is
  // already replaced.
  m_Size.m_uFlags = flags;
  return true;
}

bool CTexture::Write(CChunkWriter& writer) const {
  // A mip flag that Read added for an old file is written out like the others.
  return writer.WriteU32(m_Size.m_uFlags) && writer.WriteString(m_sFileName);
}

bool CTexture::IsSame(const CTexture* other) const {
  if (!other) return false;
  IRenderTarget* mine = GetRenderTarget();
  IRenderTarget* theirs = other->GetRenderTarget();
  // If only one has a live target, the null on the other side makes them differ.
  if (mine || theirs) return mine == theirs;
  return other == this;
}

}  // namespace vost
