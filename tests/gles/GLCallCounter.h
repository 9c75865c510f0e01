#pragma once

// A GL entry-point table that counts every call and forwards it to the linked
// OpenGL ES library: installed for the counter's life, so a test sees exactly
// which GL calls the code under test made.

#include "gles/GLFunctions.h"

#include <cstddef>

namespace vost::test {

/// One number per entry point: kGL_glEnable, kGL_glBindTexture, ...
enum EGLEntry : size_t {
#define VOST_GL_ENTRY_ENUM(name, type) kGL_##name,
  VOST_GL_ENTRY_POINTS(VOST_GL_ENTRY_ENUM)
#undef VOST_GL_ENTRY_ENUM
      kGLEntryCount
};

inline size_t* GLCallCounts() {
  static size_t counts[kGLEntryCount];
  return counts;
}

template <typename Fn, size_t kEntry>
struct TCountedGL;

template <typename R, typename... A, size_t kEntry>
struct TCountedGL<R (*)(A...), kEntry> {
  static inline R (*s_pNext)(A...) = nullptr;
  static R Call(A... args) {
    ++GLCallCounts()[kEntry];
    return s_pNext(args...);
  }
};

class CGLCallCounter {
 public:
  CGLCallCounter() {
    const SGLFunctions& linked = GetLinkedGLFunctions();
#define VOST_GL_COUNTED(name, type)                    \
  TCountedGL<type, kGL_##name>::s_pNext = linked.name; \
  m_Table.name = &TCountedGL<type, kGL_##name>::Call;
    VOST_GL_ENTRY_POINTS(VOST_GL_COUNTED)
#undef VOST_GL_COUNTED
    Reset();
    m_pPrevious = InstallGLFunctions(&m_Table);
  }
  ~CGLCallCounter() { InstallGLFunctions(m_pPrevious); }
  CGLCallCounter(const CGLCallCounter&) = delete;
  CGLCallCounter& operator=(const CGLCallCounter&) = delete;

  size_t operator[](EGLEntry entry) const { return GLCallCounts()[entry]; }
  /// Calls of every entry point together.
  size_t Total() const {
    size_t total = 0;
    for (size_t i = 0; i < kGLEntryCount; ++i) total += GLCallCounts()[i];
    return total;
  }
  void Reset() {
    for (size_t i = 0; i < kGLEntryCount; ++i) GLCallCounts()[i] = 0;
  }

 private:
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious;
};

}  // namespace vost::test
