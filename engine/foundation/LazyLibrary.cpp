#include "foundation/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vost {

namespace {

[[noreturn]] void Fail(const char* what, const char* error) {
  std::fprintf(stderr, "%s: %s\n", what, error != nullptr ? error : "unknown error");
  std::abort();
}

}  // namespace

void* FindInLibrary(const char* library, const char* symbol, bool global) {
  // A library already open is found again, not loaded twice; it stays open
  // for the program's life, as a linked one would.
  void* handle = dlopen(library, RTLD_NOW | (global ? RTLD_GLOBAL : RTLD_LOCAL));
  if (handle == nullptr) Fail(library, dlerror());
  void* found = dlsym(handle, symbol);
  if (found == nullptr) Fail(symbol, dlerror());
  return found;
}

}  // namespace vost
