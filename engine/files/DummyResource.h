#pragma once

// CDummyResource: what a resource file holds in place of a missing object
// ("#RES", an empty body). The resource factory writes one for a null
// reference; no registry knows the tag, so a reader skips the record by its
// size and gets null back, and the objects after it still read.
//
// Read and Write succeed without touching the stream. Counted like every
// CSerializable; allocates nothing. One thread at a time.
//
// Internal to the files library: the resource factory writes it for a null
// reference.

#include "foundation/Serializable.h"

namespace vost {

class CDummyResource : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
};

}  // namespace vost
