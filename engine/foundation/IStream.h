#pragma once

// IStream: the byte stream interface behind every load and save. Memory views
// (CStream), memory streams (CMemoryStream), the compressed stream and the file
// layer's file and archive-entry streams all implement it.
//
// Streams are plain objects: not engine objects, not counted, usually embedded
// in their owner or built on the stack, and never copied. One thread at a time.
// A transfer moves at most 0x7FFFFFFF bytes, the most a count of the i32
// results can report.

#include "foundation/Types.h"

namespace vost {

class CStream;

class IStream {
 public:
  static constexpr u32 kMaxTransfer = 0x7FFFFFFF;
  /// What GetLength answers while a stream cannot know its length yet (a
  /// compressed stream without a size claim, before its end is reached).
  static constexpr u32 kUnknownLength = 0xFFFFFFFF;

  /// Origins of Seek. What kSeekEnd means is up to each stream: a memory view
  /// counts the offset backwards from its length.
  static constexpr u32 kSeekStart = 0;
  static constexpr u32 kSeekCurrent = 1;
  static constexpr u32 kSeekEnd = 2;

  IStream() = default;
  IStream(const IStream&) = delete;
  IStream& operator=(const IStream&) = delete;
  virtual ~IStream() = default;

  /// Bytes written, or -1.
  virtual i32 Write(const void* data, u32 n) = 0;
  /// Bytes read (0 to n), or -1.
  virtual i32 Read(void* buffer, u32 n) = 0;
  /// True when Write took exactly n bytes.
  virtual bool WriteAll(const void* data, u32 n);
  /// True when Read gave exactly n bytes.
  virtual bool ReadAll(void* buffer, u32 n);
  virtual u32 GetLength() const = 0;
  virtual bool CanRead() const = 0;
  virtual bool CanWrite() const = 0;
  /// Tell() >= GetLength().
  virtual bool IsEOF() const;
  /// Seek(n, kSeekCurrent); false for n above kMaxTransfer, which the signed
  /// offset cannot carry.
  virtual bool Skip(u32 n);
  /// Reads n bytes and moves back over what was read; true only when all n
  /// bytes were there. The position is unchanged either way.
  virtual bool Peek(void* buffer, u32 n);
  /// Moves the position forward by n, making room where the stream can.
  virtual bool Advance(u32 n) = 0;
  /// False, with the position unchanged, when the target is out of range.
  virtual bool Seek(i32 offset, u32 origin) = 0;
  virtual u32 Tell() const = 0;

  /// The stream's bytes from its position as a memory view (CStream) when it
  /// holds them in memory, else null: readers that take many small values
  /// read a view without a call through this interface for each. The view is
  /// the stream itself for a memory view, and the bytes read ahead for a
  /// read-ahead stream, whose stream goes on past the view's end: a reader
  /// that finds too few bytes in a view reads the stream.
  virtual CStream* GetMemoryView() { return nullptr; }
};

}  // namespace vost
