#pragma once

// CDBBlob ("blob", "DBLB"): a database node that carries bytes of its own.
// In a compiled database the node's body is the ordinary node body followed
// by a u32 byte count and that many bytes; at most kMaxBytes (2 MiB) are
// accepted. Readers (the slab tile reader takes a blob named "data") seek the
// payload to 0 and read it directly.
//
// Owns its payload, a growable memory stream (grow step 64 bytes), empty at
// construction; Assign copies it deeply. Main thread only, like the tree.

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/MemoryStream.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;

class CDBBlob : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The largest payload a stored blob may carry.
  static constexpr u32 kMaxBytes = 0x200000;

  CDBBlob();

  /// The node, then the payload; false for a count above kMaxBytes or fewer
  /// bytes than counted. The payload is left at position 0.
  bool Read(CChunkReader& reader) override;
  /// The node, then the whole payload from its start, wherever its position.
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CDBNode> Allocate() const override;
  /// The node copy, then (from a blob) a deep copy of its payload.
  void Assign(const CDBNode* other) override;

  CMemoryStream m_Payload;
};

/// Registers the "DBLB" record with `database`.
void RegisterDBBlob(CDBManager& database);

}  // namespace vost
