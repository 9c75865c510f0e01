#pragma once

// CSGCollision: holds a collision resource in the scene ("SGCO") for the
// world's collision set-up; the static triangle collision is one. Not
// spatial.
//
// Stored form after the common part (SGObject.h): one tagged record, kept
// when it is a CCollisionResource (anything else leaves the holder empty and
// does not fail it); an empty holder writes the empty record. The resource
// is shared by counted reference, also with copies. Main thread only.

#include "files/CollisionResource.h"
#include "foundation/RefObject.h"
#include "scenegraph/SGObject.h"

namespace vost {

class CSGCollision : public CSGObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The common part; the resource is shared.
  void CopyFrom(const CSGObject& source, bool deep) override;

  TSmartPtr<CCollisionResource> m_spCollision;
};

}  // namespace vost
