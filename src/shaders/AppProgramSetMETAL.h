#pragma once

// The game's 35 Metal program objects, one per row of the registry, each
// with its id and its vertex and fragment function in the application's
// Metal shader library. The set is made on the first call of any function
// here and lives for the process; RegisterAppProgramsMETAL gives every
// object its id and names and makes its program in the device's cache.
// Main thread only.

#include "foundation/Types.h"

namespace vost {

class CAppProgramMETAL;
class IAppProgram;

struct SAppProgramFunctions {
  /// Four characters in reading order (FourCC("aMAT")).
  u32 m_uId;
  const char* m_pszVertex;
  /// Null for a vertex-only program.
  const char* m_pszFragment;
};

inline constexpr u32 kAppProgramMETALCount = 35;
/// Row `index` of the registry, in the order of registration.
const SAppProgramFunctions& GetAppProgramFunctions(u32 index);

/// The program object of an id; null for an id without one.
CAppProgramMETAL* GetAppProgramMETAL(u32 id);
/// The same, as the shader tables hold it.
IAppProgram* GetAppProgramForMetal(u32 id);

/// Registers every object in registry order (CAppProgramMETAL::Register).
void RegisterAppProgramsMETAL();

}  // namespace vost
