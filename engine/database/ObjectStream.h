#pragma once

// CObjectStream: reads and writes object files, the engine's binary form of a
// tree of stored objects (compiled databases, resource and scene files, the
// save game's database subtree, network node payloads).
//
// A file is a root header {u32 file tag, u32 file version} (0xDA7ABA5E and
// 0x10000 for databases, bytes 5E BA 7A DA 00 00 01 00) and one object record:
//   u32 tag        the class record's tag, in reading order ("DBNO" is 44 42 4E 4F)
//   u32 size       bytes from here to the end of the record
//   [u32 version]  only once the stream is versioned
//   payload        the object's Write, nested object records included
// A null object is tag 0 and size 0. The record "NFO0" of size 0 makes the
// rest of the stream versioned; it is written once, before the first object
// whose class has a max version above 0.
//
// A record whose tag the registry does not know is skipped by its size, and so
// is a versioned record whose version its class does not accept. A known
// record is read by its class and is not bounded by its size.
//
// Objects read come back with count 0 and belong to the caller. The registry
// and streams are the caller's. Stateless: reader and writer state lasts for
// one call of ReadRoot or WriteRoot.

#include "database/ObjectRegistry.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/FourCC.h"
#include "foundation/IStream.h"
#include "foundation/Serializable.h"

namespace vost {

class CObjectStream {
 public:
  static constexpr u32 kVersionMarker = FourCC("NFO0");

  /// Checks the header against the registry's file tag and version range and
  /// reads the root object; null for a wrong header, when no object is read,
  /// or when the read set the reader's failure flag (the object is dropped).
  /// `why`, when given, is then pointed at a fixed text saying which.
  /// `cutShort`, when given, tells whether the stream ended before a record
  /// did: an object read all the same holds only what came before the cut
  /// (a node whose last announced child is cut off keeps the ones before).
  static CSerializable* ReadRoot(CObjectRegistry* registry, IStream* stream, const char** why = nullptr,
                                 bool* cutShort = nullptr);
  /// Reads one object record. Null for the null object, an unknown tag, a
  /// version out of range, a failed read or a hook that rejects the object.
  static CSerializable* ReadObject(CObjectRegistry* registry, CChunkReader& reader);
  /// ReadObject once the record's tag and size words were taken (by a
  /// reader that took them with other fields).
  static CSerializable* ReadObjectAfterHead(CObjectRegistry* registry, CChunkReader& reader, u32 tag, u32 size);

  /// Writes the header (the registry's file tag and max version) and the
  /// object. The header's result is not checked: a stream that takes no header
  /// takes no object either. Each record's size is written once its body is,
  /// a seek back and forth: a stream that is not in memory (a file) gets the
  /// whole output made in memory first (allocated for the call) and handed on
  /// in large writes, and gets nothing when the writing fails.
  static bool WriteRoot(CObjectRegistry* registry, const CSerializable* object, IStream* stream);
  /// Writes one object record (null as 8 zero bytes). On failure the writer
  /// is moved back to the record's start, so that the next write overwrites
  /// the broken record.
  static bool WriteObject(CObjectRegistry* registry, const CSerializable* object, CChunkWriter& writer);
};

}  // namespace vost
