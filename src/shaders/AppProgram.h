#pragma once

// IAppProgram: the view of a game program object that the shader kinds'
// tables hold, whichever back end made it (AppProgramGLES.h on OpenGL ES,
// AppProgramMETAL.h on Metal). The objects live for the process; the tables
// only point at them. Main thread only.

namespace vost {

class CASInstanceEnv;
class CRenderCall;
class CWorldRenderEnv;

class IAppProgram {
 public:
  virtual ~IAppProgram() = default;
  /// Sets up a draw of `record` by `instance` in `env`; false: do not draw.
  virtual bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) = 0;
  /// Makes the object's program current (making it when the device lacks
  /// it), then Apply. The Metal objects call it UseAndApply.
  virtual bool EnsureLoadedAndApply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) = 0;
};

}  // namespace vost
