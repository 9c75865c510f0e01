#pragma once

// CDBDrawPlate ("plate", "DBDP") and CDBTextureAtlas ("atlas", "DBTA"):
// resource nodes whose object is a plate read from a plate file. "url" is
// "file:" and the plate file's path (letter case counting), or a link to
// another node whose object this node then shares; "texture" is the path of
// the texture file. A "plate" node makes a CDrawPlate, whose tiles join the
// engine application's plate registry; an "atlas" node makes a CTextureAtlas,
// whose tiles stay in the atlas.
//
// Loading is explicit, as for every resource node. A plate file that is
// refused leaves the node without an object, so a later Load tries again; a
// texture that does not load does not fail it. Same ownership and thread
// rules as CDBResource.

#include "files/DBResource.h"
#include "foundation/RefObject.h"

namespace vost {

class CDBManager;
class CDrawPlate;

class CDBDrawPlate : public CDBResource {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares "url" and "texture" (both empty).
  CDBDrawPlate();

  TSmartPtr<CDBNode> Allocate() const override;
  /// True at once when the node has a plate. A file url: a new plate
  /// (CreatePlate) reads the file, bit 0 of `option` going to the texture
  /// manager; false when that fails. A link: the target's subtree is loaded
  /// and its object taken, true even when that is null; false when the link
  /// is unresolved, leads to this node or goes round.
  bool Load(CFactoryContext* context, u32 option) override;
  /// A new, empty plate of the node's kind; null when it cannot be made.
  virtual TSmartPtr<CDrawPlate> CreatePlate() const;

  /// Registers the "DBDP" record with `database`.
  static void RegisterKind(CDBManager& database);
};

class CDBTextureAtlas : public CDBDrawPlate {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;
  /// A new CTextureAtlas.
  TSmartPtr<CDrawPlate> CreatePlate() const override;

  /// Registers the "DBTA" record with `database`.
  static void RegisterKind(CDBManager& database);
};

}  // namespace vost
