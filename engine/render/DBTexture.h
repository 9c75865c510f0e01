#pragma once

// CDBTexture ("tex", "DBTX"): a resource node whose object is a texture made
// by the texture manager. Its parameters are the texture's sampling options:
// "url", "mipmap", "linear", "clampu", "clampv" (true each) and
// "ignore_alpha" (false); "full_color" is read when present (false when not)
// but not declared. They become the texture flags clampu 0x1, clampv 0x2,
// linear 0x4, ignore_alpha 0x8, mipmap 0x10 and full_color 0x20; bit 0 of
// the load's option adds the load flag 0x400.
//
// A file url asks the factory's texture manager for the texture of that
// path, which records it in the resource list of any enclosing load; the
// node sets no list of its own, so a texture node's own IsReady has nothing
// to wait for. A link takes the linked node's texture. Same ownership and
// thread rules as CDBResource.

#include "files/DBResource.h"

namespace vost {

class CDBManager;

class CDBTexture : public CDBResource {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBTexture();

  TSmartPtr<CDBNode> Allocate() const override;
  /// True at once when the node has a texture. A file url: the texture
  /// manager's texture for the path and the flags; false without a context
  /// or renderer's texture manager, or when the texture is not made. A link:
  /// the target's subtree loaded and its object taken; true even when that
  /// is null, false when unresolved, a link to itself or past the link depth.
  bool Load(CFactoryContext* context, u32 option) override;
  /// The texture flags the node's parameters and `option` ask for.
  u32 GetTextureFlags(u32 option) const;
};

/// Registers the "DBTX" record with `database`.
void RegisterDBTexture(CDBManager& database);

}  // namespace vost
