#pragma once

// CClassRecord: how a stored class is made and named. Every class that object
// files hold or text sources create by name owns one static record: its two
// creators (read from a stream, or empty), the range of stored object versions
// it accepts, its four-character tag in files (FourCC reading order: "DBNO" is
// the bytes 44 42 4E 4F) and its kind name in text (null when the class cannot
// be named). Object registries index the records by tag and by kind name.
//
// Records are static and never freed; registries keep pointers to them. The
// only field that changes after start-up is the registry id, stamped by the
// database when it registers the record. Objects made by the creators come from
// the global allocation with a reference count of 0: whoever keeps one puts it
// into a TSmartPtr. Not locked: records are registered and used on the main
// thread.

#include "foundation/FourCC.h"
#include "foundation/Types.h"

#include <new>

namespace vost {

class CChunkReader;
class CSerializable;
struct CClassRecord;
struct CRTTI;

/// The creators of a record, in table order.
struct SClassCreators {
  /// A new object read from `reader`, or null when its Read fails.
  CSerializable* (*m_pfnCreateFromStream)(const CClassRecord& record, CChunkReader& reader);
  /// A new empty object, or null when the allocation fails.
  CSerializable* (*m_pfnCreate)(const CClassRecord& record);
  /// The type record of every object both creators make; null when it may
  /// differ from object to object.
  const CRTTI* m_pType = nullptr;
};

struct CClassRecord {
  const SClassCreators* m_pCreators;
  u32 m_uMinVersion;
  u32 m_uMaxVersion;
  u32 m_uTag;
  const char* m_pszKindName;
  u32 m_uRegistryId;

  /// Makes an object and lets it read itself from `reader`. A Read that fails
  /// destroys the half-made object and gives null. The result has count 0.
  CSerializable* CreateFromStream(CChunkReader& reader) const {
    return m_pCreators->m_pfnCreateFromStream(*this, reader);
  }
  /// Makes an empty object (count 0); null when the allocation fails.
  CSerializable* Create() const { return m_pCreators->m_pfnCreate(*this); }
  /// The type record of every object the record makes, or null when it may
  /// differ: a reader can then know what it makes before it makes it.
  const CRTTI* GetType() const { return m_pCreators->m_pType; }
};

/// The creators of a default-constructible class T derived from CSerializable.
/// The stream creator calls T's Read on the new object.
template <typename T>
struct TClassCreators {
  static CSerializable* CreateFromStream(const CClassRecord& record, CChunkReader& reader);
  static CSerializable* Create(const CClassRecord&) { return new (std::nothrow) T(); }

  static constexpr SClassCreators kTable = {&CreateFromStream, &Create, &T::ms_RTTI};
};

}  // namespace vost

/// In a class body: gives the class its own class record and answers
/// GetClassRecord with it.
#define VOST_DECLARE_CLASS_RECORD()           \
 public:                                      \
  static ::vost::CClassRecord ms_ClassRecord; \
  const ::vost::CClassRecord* GetClassRecord() const override { return &ms_ClassRecord; }

/// In one source file: the record of `Class` with the four-character `tag`,
/// the kind name `kindName` (a literal or nullptr) and versions 0 to 0.
#define VOST_DEFINE_CLASS_RECORD(Class, tag, kindName) \
  ::vost::CClassRecord Class::ms_ClassRecord = {       \
      &::vost::TClassCreators<Class>::kTable, 0, 0, ::vost::FourCC(tag), kindName, 0}
