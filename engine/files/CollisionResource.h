#pragma once

// CCollisionResource: the base of the collision data that resource files hold
// ("CORE"). It stores nothing: Read and Write succeed without touching the
// stream, so a "CORE" record in a file becomes an empty object. The static
// triangle collision of the world derives from it and brings the data.
//
// Counted like every CSerializable; allocates nothing. One thread at a time.

#include "foundation/Serializable.h"

namespace vost {

class CCollisionResource : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
};

}  // namespace vost
