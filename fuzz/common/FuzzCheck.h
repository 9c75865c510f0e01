#pragma once

// What every target needs: a check that stops the run where libFuzzer (and
// the corpus replay) sees it, and a file over the input's bytes.

#include "foundation/File.h"
#include "foundation/Stream.h"

#include <cstdlib>

namespace vost::fuzz {

/// Aborts when `condition` is false: a broken promise is a finding.
inline void Check(bool condition) {
  if (!condition) std::abort();
}

/// A read-only file over memory the caller keeps alive.
class CMemoryFile : public IFile {
 public:
  CMemoryFile(const u8* data, u32 size) : m_Stream(const_cast<u8*>(data), size, false) {}
  IStream* GetStream() override { return &m_Stream; }
  u32 GetSize() override { return m_Stream.GetLength(); }

 private:
  CStream m_Stream;
};

}  // namespace vost::fuzz
