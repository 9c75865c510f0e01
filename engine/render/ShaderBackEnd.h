#pragma once

// IShaderBackEnd: the bodies of one back end's group of shader operations.
// The engine's shader classes live in the renderer, below the back ends that
// own the programs; each back end installs its bodies at start-up
// (CShader::SetBackEndGL) and the shaders' group operations forward to them
// with the shader itself, which the bodies tell apart by its type record.
// Without bodies a group builds nothing and draws nothing.
//
// Back ends are process-wide objects that outlive every shader call. Main
// thread only.

#include "foundation/Types.h"

namespace vost {

class CRenderCall;
class CShader;

class IShaderBackEnd {
 public:
  virtual void BuildPrograms(CShader& shader) = 0;
  virtual void ReleasePrograms(CShader& shader) = 0;
  /// Sets the record's state and uses the program its variant picks through
  /// shader.UseProgram... (so a class's override of that is honoured);
  /// false: do not draw.
  virtual bool Begin(CShader& shader, CRenderCall& record) = 0;
  virtual void End(CShader& shader, CRenderCall& record) = 0;
  virtual bool BeginCopy(CShader& shader) = 0;
  virtual void EndCopy(CShader& shader) = 0;
  virtual bool UseProgram(CShader& shader, u32 variant, CRenderCall& record) = 0;

 protected:
  ~IShaderBackEnd() = default;
};

}  // namespace vost
