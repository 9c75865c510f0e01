/*
 * Sends draws, scissor and stencil settings and uniforms to GL, dropping setter calls that repeat
 * the last values. The scissor and stencil values sit in file-wide statics, so they describe one
 * context and go stale if other code calls those GL functions directly. Uniform caches belong to
 * the callers instead, and world-space values pass through the inverse world matrix before they
 * are compared.
 */
#include "gles/GLES.h"

#include "gles/GLState.h"
#include "gles/RenderGLES.h"

#include <cstring>

namespace vost::GLES {

namespace {

// The values last sent; GL's own start values are not known to match, so
// only a first call with these exact values is filtered.
i32 s_aiScissor[4] = {0, 0, 0, 0};
u32 s_uStencilFunction = 0;
i32 s_iStencilReference = 0;
u32 s_uStencilMask = 0;
u32 s_auStencilOp[3] = {0, 0, 0};

}  // namespace

void DrawArrays(u32 mode, i32 first, i32 count) {
  GLState::Commit();
  GL().glDrawArrays(mode, first, count);
}

void DrawElements(u32 mode, i32 count, u32 type, const void* indices) {
  GLState::Commit();
  GL().glDrawElements(mode, count, type, indices);
}

void Scissor(i32 x, i32 y, i32 width, i32 height) {
  if (s_aiScissor[0] == x && s_aiScissor[1] == y && s_aiScissor[2] == width && s_aiScissor[3] == height) return;
  s_aiScissor[0] = x;
  s_aiScissor[1] = y;
  s_aiScissor[2] = width;
  s_aiScissor[3] = height;
  GL().glScissor(x, y, width, height);
}

// GL's comparison constants start at GL_NEVER (0x0200), so after a reset to function 0 the first
// valid call is sent whatever its reference and mask.
void StencilFunc(u32 function, i32 reference, u32 mask) {
  if (s_uStencilFunction == function && s_iStencilReference == reference && s_uStencilMask == mask) return;
  s_uStencilFunction = function;
  s_iStencilReference = reference;
  s_uStencilMask = mask;
  GL().glStencilFunc(function, reference, mask);
}

void StencilOp(u32 fail, u32 depthFail, u32 pass) {
  if (s_auStencilOp[0] == fail && s_auStencilOp[1] == depthFail && s_auStencilOp[2] == pass) return;
  s_auStencilOp[0] = fail;
  s_auStencilOp[1] = depthFail;
  s_auStencilOp[2] = pass;
  GL().glStencilOp(fail, depthFail, pass);
}

void ForgetFilteredState() {
  std::memset(s_aiScissor, 0, sizeof s_aiScissor);
  s_uStencilFunction = 0;
  s_iStencilReference = 0;
  s_uStencilMask = 0;
  std::memset(s_auStencilOp, 0, sizeof s_auStencilOp);
}

// --- Uniform upload ---------------------------------------------------------------------

namespace {

const Mat44& CurrentWorld() {
  static const Mat44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetWorldMatrix() : kIdentity;
}

}  // namespace

// Uniforms are state of the program in use, so `cache` must belong to that program and `location`.
// Linking sets uniforms to zero, which a zero-filled cache matches.
void Uniform3fIfChanged(i32 location, const Vec3& value, float* cache) {
  if (cache) {
    if (cache[0] == value.x && cache[1] == value.y && cache[2] == value.z) return;
    cache[0] = value.x;
    cache[1] = value.y;
    cache[2] = value.z;
  }
  GL().glUniform3f(location, value.x, value.y, value.z);
}

// The cache holds the object-space result, so moving the object sends a fixed point again: under a
// world matrix that only moves by (10, 0, 0), point (12, 0, 0) goes out as (2, 0, 0).
void Uniform3fCached(i32 location, const Vec3& point, float* cache) {
  Uniform3fIfChanged(location, CurrentWorld().InverseTransformPoint(point), cache);
}

void Uniform3fDirCached(i32 location, const Vec3& direction, float* cache) {
  Uniform3fIfChanged(location, CurrentWorld().InverseTransformVector(direction), cache);
}

// Compared bit by bit, so 0.0 against -0.0 counts as a change here, unlike in Uniform3fIfChanged.
void UniformMatrix4fvCached(i32 location, const float* matrix, float* cache) {
  if (cache) {
    if (std::memcmp(cache, matrix, 16 * sizeof(float)) == 0) return;
    std::memcpy(cache, matrix, 16 * sizeof(float));
  }
  GL().glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

}  // namespace vost::GLES
