/*
 * Turns a node's sampling parameters into texture flags and gives the node its texture, from a
 * file or through a link. Load returns at once when an object is already held, so parameters
 * changed after that do not reach the texture. A file url goes to the texture manager together
 * with the flags, while a link is resolved and handed to the base class without them.
 */
#include "render/DBTexture.h"

#include "database/DBManager.h"
#include "files/FactoryContext.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBTexture, "CDBTexture", CDBResource);
VOST_DEFINE_CLASS_RECORD(CDBTexture, "DBTX", "tex");

void RegisterDBTexture(CDBManager& database) { database.RegisterClass(&CDBTexture::ms_ClassRecord); }

CDBTexture::CDBTexture() : CDBResource(true, false) {
  SetBool("mipmap", true);
  SetBool("linear", true);
  SetBool("clampu", true);
  SetBool("clampv", true);
  SetBool("ignore_alpha", false);
}

TSmartPtr<CDBNode> CDBTexture::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBTexture()); }

// With the constructor's parameters and option 0 the result is 0x1 | 0x2 | 0x4 | 0x10 = 0x17;
// option 1 makes it 0x417.
u32 CDBTexture::GetTextureFlags(u32 option) const {
  u32 flags = 0;
  if (GetBool("clampu", true)) flags |= kTextureClampU;
  if (GetBool("clampv", true)) flags |= kTextureClampV;
  if (GetBool("linear", true)) flags |= kTextureLinear;
  if (GetBool("ignore_alpha", false)) flags |= kTextureIgnoreAlpha;
  if (GetBool("mipmap", true)) flags |= kTextureMipFilter;
  if (GetBool("full_color", false)) flags |= kTextureFullColor;
  if (option & 1) flags |= kTextureLoadFlag;
  return flags;
}

bool CDBTexture::Load(CFactoryContext* context, u32 option) {
  if (m_spObject) return true;
  const u32 flags = GetTextureFlags(option);
  const String url = GetURL();
  if (url.IsEmpty()) return false;

  if (IsFileURL(url)) {
    CTextureManager* textures = context ? KindCast<CTextureManager>(context->m_pTextureManager) : nullptr;
    if (!textures) return false;
    const TSmartPtr<CTexture> texture = textures->CreateTexture(GetFilePath(url), flags);
    if (!texture) return false;
    m_spObject = texture.Get();
    return true;
  }

  const CDBNodePtr target = ResolveLink(url);
  if (target.IsNull() || target.Get() == this) return false;
  return LoadLinkTarget(target, context);
}

}  // namespace vost
