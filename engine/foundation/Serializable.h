#pragma once

// CSerializable: the counted base of everything the engine stores in object
// files or creates by kind name (database nodes, typed values, resources, game
// definitions). A derived class reads and writes its own fields through the
// chunk reader and writer and names its class record (ClassRecord.h); the
// object file layer frames each object with the record's tag and a size.
//
// The base stores nothing: its Read and Write succeed without touching the
// stream, and its record ("BASE", no kind name) makes empty CSerializables.
// Counted like every CRefObject; one thread at a time.

#include "foundation/ClassRecord.h"
#include "foundation/RefObject.h"

namespace vost {

class CChunkReader;
class CChunkWriter;

class CSerializable : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// The class's record (the base's: tag "BASE", no kind name). Every class
  /// with a record of its own answers with it (VOST_DECLARE_CLASS_RECORD).
  virtual const CClassRecord* GetClassRecord() const { return &ms_ClassRecord; }
  static CClassRecord ms_ClassRecord;

  /// Reads the object's stored fields. False when the input is not
  /// acceptable; the object may then be partly filled.
  virtual bool Read(CChunkReader& reader);
  /// Writes the object's stored fields; false at the first failed write.
  virtual bool Write(CChunkWriter& writer) const;
};

/// A type record only: the parent that world messages name.
class CAutoSerializable : public CSerializable {
  VOST_DECLARE_RTTI()
};

template <typename T>
CSerializable* TClassCreators<T>::CreateFromStream(const CClassRecord&, CChunkReader& reader) {
  T* object = new (std::nothrow) T();
  if (!object) return nullptr;
  if (!object->Read(reader)) {
    delete object;
    return nullptr;
  }
  return object;
}

}  // namespace vost
