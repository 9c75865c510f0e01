#pragma once

// The game's 35 OpenGL ES program objects, one per program of the
// catalogue, each with its id and its two source files in the "shaders/"
// folder of the shader archive. The set is made on the first call of any
// function here (no GL call is made then) and lives for the process; the
// programs are loaded by LoadAppProgramsGLES and again by themselves once
// the device's cache has let them go. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CAppProgramGLES;
class IAppProgram;

struct SAppProgramSource {
  /// Four characters in reading order (FourCC("aMAT")).
  u32 m_uId;
  const char* m_pszVertex;
  const char* m_pszFragment;
};

/// The number of program objects and the sources of each, in the order in
/// which they are loaded.
inline constexpr u32 kAppProgramCount = 35;
const SAppProgramSource& GetAppProgramSource(u32 index);

/// The program object of an id; null for an id without one.
CAppProgramGLES* GetAppProgramGLES(u32 id);
/// The same, as the shader tables hold it.
IAppProgram* GetAppProgram(u32 id);

/// Loads every program object, in catalogue order, into the device's cache.
void LoadAppProgramsGLES();

}  // namespace vost
