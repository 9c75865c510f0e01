/*
 * GL() reads one process-wide pointer that starts at the linked table and moves only in
 * InstallGLFunctions, so a caller restores the former table by installing the answer it got.
 */
#include "gles/GLFunctions.h"

namespace vost {

namespace {

// Taking the addresses calls nothing, so building this table does not open the library.
constexpr SGLFunctions kLinked = {
#define VOST_GL_TABLE_ENTRY(name, type) &::name,
    VOST_GL_ENTRY_POINTS(VOST_GL_TABLE_ENTRY)
#undef VOST_GL_TABLE_ENTRY
};

const SGLFunctions* s_pInstalled = &kLinked;

}  // namespace

const SGLFunctions& GL() { return *s_pInstalled; }

const SGLFunctions& GetLinkedGLFunctions() { return kLinked; }

const SGLFunctions* InstallGLFunctions(const SGLFunctions* table) {
  const SGLFunctions* previous = s_pInstalled;
  s_pInstalled = table ? table : &kLinked;
  return previous;
}

}  // namespace vost
