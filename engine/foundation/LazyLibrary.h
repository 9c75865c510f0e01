#pragma once

// Shared libraries a program does not link but opens the first time it calls
// one of their functions: a library that most programs hold but few call
// (the window system, sound output, the GPU) then costs nothing at start.
// Such a library's functions are defined over its own header's declarations
// (VOST_LAZY_FORWARD), so a changed signature still fails to compile.

namespace vost {

/// The address of `symbol` in the shared library `library`, which is opened
/// on the first call (later calls find it open). `global` makes its symbols
/// visible to the libraries opened after it, as a linked library's are. A
/// library or symbol that cannot be found stops the program with its name:
/// the caller has no way on without it.
void* FindInLibrary(const char* library, const char* symbol, bool global = false);

}  // namespace vost

/// The body of a function named `name` that calls the function of the same
/// name in `library` (looked up once) with the given arguments.
#define VOST_LAZY_FORWARD(library, name, ...)                                                        \
  static const auto real = reinterpret_cast<decltype(&name)>(::vost::FindInLibrary(library, #name)); \
  return real(__VA_ARGS__)
