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
#include "foundation/Vector.h"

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

/// One stored field of a CAutoSerializable, embedded in the object that owns
/// it (see TAutoMember).
class CAutoMember {
 public:
  CAutoMember(const CAutoMember&) = delete;
  CAutoMember& operator=(const CAutoMember&) = delete;

  virtual bool Read(CChunkReader& reader) = 0;
  virtual bool Write(CChunkWriter& writer) const = 0;

  /// The member declared before this one; null for the first.
  CAutoMember* m_pNext = nullptr;

 protected:
  CAutoMember() = default;
  ~CAutoMember() = default;
};

/// A CSerializable whose stored form is its list of members: each member
/// links itself in when the owner is constructed, so the list, and the
/// stream, run from the member declared last to the one declared first. A
/// class declares its fields as TAutoMember and keeps Read and Write.
/// Neither copied nor moved: the list points into the object.
class CAutoSerializable : public CSerializable {
  VOST_DECLARE_RTTI()

 public:
  CAutoSerializable() = default;
  CAutoSerializable(const CAutoSerializable&) = delete;
  CAutoSerializable& operator=(const CAutoSerializable&) = delete;

  /// Each member's Read from the head; false at the first that fails.
  bool Read(CChunkReader& reader) override;
  /// Each member's Write from the head; false at the first that fails.
  bool Write(CChunkWriter& writer) const override;

  /// The member declared last; null without members.
  CAutoMember* m_pMembers = nullptr;
};

/// The u32 member form: 4 bytes, little-endian.
bool ReadAutoMember(CChunkReader& reader, u32& value);
bool WriteAutoMember(CChunkWriter& writer, const u32& value);
/// The real member form: one signed 16.16 word, as the chunk writer's
/// WriteReal stores it (so a value keeps 1/65536 of precision).
bool ReadAutoMember(CChunkReader& reader, float& value);
bool WriteAutoMember(CChunkWriter& writer, const float& value);
/// The Vec3 member form: three 16.16 words, x first.
bool ReadAutoMember(CChunkReader& reader, Vec3& value);
bool WriteAutoMember(CChunkWriter& writer, const Vec3& value);
/// The i32 member form: 4 bytes, little-endian.
bool ReadAutoMember(CChunkReader& reader, i32& value);
bool WriteAutoMember(CChunkWriter& writer, const i32& value);
/// The bool member form: one byte; any non-zero byte reads true, and true is
/// written as 01.
bool ReadAutoMember(CChunkReader& reader, bool& value);
bool WriteAutoMember(CChunkWriter& writer, const bool& value);

/// A stored field of type T. Its stream form comes from the overloads
/// ReadAutoMember (reader, T&) and WriteAutoMember (writer, const T&), found
/// beside T (declared before this template for plain types).
template <typename T>
class TAutoMember final : public CAutoMember {
 public:
  explicit TAutoMember(CAutoSerializable& owner, const T& value = T()) : m_Value(value) {
    m_pNext = owner.m_pMembers;
    owner.m_pMembers = this;
  }

  bool Read(CChunkReader& reader) override { return ReadAutoMember(reader, m_Value); }
  bool Write(CChunkWriter& writer) const override { return WriteAutoMember(writer, m_Value); }

  T m_Value;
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
