#pragma once

// VOST_ASSERT checks a caller's contract (misuse, not bad data). Debug builds
// stop at the first broken contract; release builds compile the check away, so
// code after an assert must still return something safe.

#include <cstdio>
#include <cstdlib>

#ifndef NDEBUG
#define VOST_ASSERT(cond)                                                                \
  do {                                                                                   \
    if (!(cond)) {                                                                       \
      std::fprintf(stderr, "%s(%d): assertion failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)
#else
#define VOST_ASSERT(cond) ((void)0)
#endif
