#pragma once

// IDBGameInstance and IDBGameLocator: the database nodes a level places
// besides its world objects (locators, lights, paths and their nodes,
// triggers, effects), and the containers that hold them. An instance answers
// six questions about where it stands; the base answers "nowhere": every
// position (0, 0, 0), radius 0, no definition. IDBGameLocator marks the
// instances that keep a position of their own (locators, lights, effects).
//
// Cell-snapped instances keep their place as the world grid's cell key
// (CWorldGrid::KeyFromPoint) and answer the centre of that cell, at height 0.
//
// SSlabPlacement: what the level generator hands a container to make one
// instance. ReadScriptNumber: the number texts of trigger commands and flow
// scripts.
//
// Plain database nodes: they add no fields, allocate nothing of their own and
// live on the main thread, like the tree.

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class IDBGameInstance : public CDBNode {
  VOST_DECLARE_RTTI()

 public:
  virtual void SetPosition(const Vec3&) {}
  virtual Vec3 GetPosition() const { return Vec3{}; }
  virtual float GetRadius() const { return 0.0f; }
  virtual void SetLookAt(const Vec3&) {}
  virtual Vec3 GetLookAt() const { return Vec3{}; }
  /// The definition the instance was made from; null here.
  virtual CDBNodePtr GetDef() { return CDBNodePtr(); }
};

class IDBGameLocator : public IDBGameInstance {
  VOST_DECLARE_RTTI()
};

/// One placement of the level generator.
struct SSlabPlacement {
  /// Absolute path of the definition node; for a path node the wanted index
  /// among the path's nodes, in decimal.
  String m_sPath;
  /// World position of the placement's origin corner.
  Vec3 m_vOrigin;
  /// Cell keys of the origin corner and of the cell the instance looks at.
  u32 m_uOriginCell = 0;
  u32 m_uFacingCell = 0;
};

/// The centre of the key's cell, at height 0.
Vec3 CellCentre(u32 key);

/// The number a text starts with: when its second character is "x" or "X",
/// the hexadecimal digits after it (up to the first other character),
/// otherwise the leading decimal digits; no sign, so "-5" and "abc" give 0.
/// Accumulates in 32 bits and wraps. Null gives 0.
u32 ReadScriptNumber(const char* text);

/// True for a non-empty text of the digits 0 to 9 only, with `index` set to
/// its value (0xFFFFFFFF for any value above that: past every child list).
bool ReadDecimalIndex(const String& text, u32& index);

}  // namespace vost
