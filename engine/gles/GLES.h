#pragma once

// GLES: the plain side of the GL layer (GLState holds the cached state). The
// draws commit the deferred state first; Scissor and the stencil setters are
// filtered against the values last sent; everything else forwards to the GL
// function of the same name through the installed entry-point table. Same
// thread and ownership rules as GLState.

#include "foundation/Color.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "gles/GLFunctions.h"

namespace vost::GLES {

// --- Draws and filtered setters -----------------------------------------------------

/// GLState::Commit, then glDrawArrays.
void DrawArrays(u32 mode, i32 first, i32 count);
/// GLState::Commit, then glDrawElements.
void DrawElements(u32 mode, i32 count, u32 type, const void* indices);
/// glScissor unless all four equal the box sent last (0, 0, 0, 0 at start).
void Scissor(i32 x, i32 y, i32 width, i32 height);
/// glStencilFunc unless all three equal the last sent (0, 0, 0 at start).
void StencilFunc(u32 function, i32 reference, u32 mask);
/// glStencilOp unless all three equal the last sent (0, 0, 0 at start).
void StencilOp(u32 fail, u32 depthFail, u32 pass);
/// Puts the scissor and stencil values back to their start (GLState::Init
/// calls it for a new context).
void ForgetFilteredState();

/// An empty hook that render-target creation calls after its GL steps.
inline void CheckError(u32 /*value*/) {}

// --- Plain forwarders ------------------------------------------------------------------

inline void AttachShader(u32 program, u32 shader) { GL().glAttachShader(program, shader); }
inline void BlitFramebuffer(i32 srcX0, i32 srcY0, i32 srcX1, i32 srcY1, i32 dstX0, i32 dstY0, i32 dstX1, i32 dstY1,
                            u32 mask, u32 filter) {
  GL().glBlitFramebuffer(srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}
inline void BufferData(u32 target, GLsizeiptr size, const void* data, u32 usage) {
  GL().glBufferData(target, size, data, usage);
}
inline void BufferSubData(u32 target, GLintptr offset, GLsizeiptr size, const void* data) {
  GL().glBufferSubData(target, offset, size, data);
}
inline u32 CheckFramebufferStatus(u32 target) { return GL().glCheckFramebufferStatus(target); }
inline void ClearColor(float r, float g, float b, float a) { GL().glClearColor(r, g, b, a); }
inline u32 ClientWaitSync(GLsync sync, u32 flags, u64 timeout) { return GL().glClientWaitSync(sync, flags, timeout); }
inline void CompileShader(u32 shader) { GL().glCompileShader(shader); }
inline void CompressedTexImage2D(u32 target, i32 level, u32 format, i32 width, i32 height, i32 border, i32 size,
                                 const void* data) {
  GL().glCompressedTexImage2D(target, level, format, width, height, border, size, data);
}
inline void CopyTexImage2D(u32 target, i32 level, u32 format, i32 x, i32 y, i32 width, i32 height, i32 border) {
  GL().glCopyTexImage2D(target, level, format, x, y, width, height, border);
}
inline u32 CreateProgram() { return GL().glCreateProgram(); }
inline u32 CreateShader(u32 type) { return GL().glCreateShader(type); }
inline void DeleteBuffers(i32 count, const u32* buffers) { GL().glDeleteBuffers(count, buffers); }
inline void DeleteFramebuffers(i32 count, const u32* framebuffers) { GL().glDeleteFramebuffers(count, framebuffers); }
inline void DeleteProgram(u32 program) { GL().glDeleteProgram(program); }
inline void DeleteRenderbuffers(i32 count, const u32* renderbuffers) {
  GL().glDeleteRenderbuffers(count, renderbuffers);
}
inline void DeleteShader(u32 shader) { GL().glDeleteShader(shader); }
inline void DeleteSync(GLsync sync) { GL().glDeleteSync(sync); }
/// Null where the context has no fences (OpenGL ES 2.0).
inline GLsync FenceSync() { return GL().glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); }
inline void Finish() { GL().glFinish(); }
inline void Flush() { GL().glFlush(); }
inline void FramebufferRenderbuffer(u32 target, u32 attachment, u32 renderbufferTarget, u32 renderbuffer) {
  GL().glFramebufferRenderbuffer(target, attachment, renderbufferTarget, renderbuffer);
}
inline void FramebufferTexture2D(u32 target, u32 attachment, u32 textureTarget, u32 texture, i32 level) {
  GL().glFramebufferTexture2D(target, attachment, textureTarget, texture, level);
}
inline void GenBuffers(i32 count, u32* buffers) { GL().glGenBuffers(count, buffers); }
inline void GenFramebuffers(i32 count, u32* framebuffers) { GL().glGenFramebuffers(count, framebuffers); }
inline void GenRenderbuffers(i32 count, u32* renderbuffers) { GL().glGenRenderbuffers(count, renderbuffers); }
inline void GenTextures(i32 count, u32* textures) { GL().glGenTextures(count, textures); }
inline void GetAttachedShaders(u32 program, i32 maxCount, i32* count, u32* shaders) {
  GL().glGetAttachedShaders(program, maxCount, count, shaders);
}
inline i32 GetAttribLocation(u32 program, const char* name) { return GL().glGetAttribLocation(program, name); }
inline u32 GetError() { return GL().glGetError(); }
inline void GetIntegerv(u32 name, i32* values) { GL().glGetIntegerv(name, values); }
inline void GetProgramInfoLog(u32 program, i32 size, i32* length, char* log) {
  GL().glGetProgramInfoLog(program, size, length, log);
}
inline void GetProgramiv(u32 program, u32 name, i32* value) { GL().glGetProgramiv(program, name, value); }
inline void GetRenderbufferParameteriv(u32 target, u32 name, i32* value) {
  GL().glGetRenderbufferParameteriv(target, name, value);
}
inline void GetShaderInfoLog(u32 shader, i32 size, i32* length, char* log) {
  GL().glGetShaderInfoLog(shader, size, length, log);
}
inline void GetShaderiv(u32 shader, u32 name, i32* value) { GL().glGetShaderiv(shader, name, value); }
inline const u8* GetString(u32 name) { return GL().glGetString(name); }
inline i32 GetUniformLocation(u32 program, const char* name) { return GL().glGetUniformLocation(program, name); }
inline void InvalidateFramebuffer(u32 target, i32 count, const u32* attachments) {
  GL().glInvalidateFramebuffer(target, count, attachments);
}
inline bool IsBuffer(u32 buffer) { return GL().glIsBuffer(buffer) != GL_FALSE; }
inline bool IsTexture(u32 texture) { return GL().glIsTexture(texture) != GL_FALSE; }
inline void LinkProgram(u32 program) { GL().glLinkProgram(program); }
inline void PixelStorei(u32 name, i32 value) { GL().glPixelStorei(name, value); }
inline void ReadPixels(i32 x, i32 y, i32 width, i32 height, u32 format, u32 type, void* pixels) {
  GL().glReadPixels(x, y, width, height, format, type, pixels);
}
inline void RenderbufferStorage(u32 target, u32 format, i32 width, i32 height) {
  GL().glRenderbufferStorage(target, format, width, height);
}
inline void RenderbufferStorageMultisample(u32 target, i32 samples, u32 format, i32 width, i32 height) {
  GL().glRenderbufferStorageMultisample(target, samples, format, width, height);
}
inline void ShaderSource(u32 shader, i32 count, const char* const* sources, const i32* lengths) {
  GL().glShaderSource(shader, count, sources, lengths);
}
inline void TexImage2D(u32 target, i32 level, i32 internalFormat, i32 width, i32 height, i32 border, u32 format,
                       u32 type, const void* pixels) {
  GL().glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}
inline void TexParameteri(u32 target, u32 name, i32 value) { GL().glTexParameteri(target, name, value); }
inline void UseProgram(u32 program) { GL().glUseProgram(program); }
inline void VertexAttrib4f(u32 index, float x, float y, float z, float w) { GL().glVertexAttrib4f(index, x, y, z, w); }
inline void VertexAttribPointer(u32 index, i32 size, u32 type, bool normalised, i32 stride, const void* pointer) {
  GL().glVertexAttribPointer(index, size, type, normalised ? GL_TRUE : GL_FALSE, stride, pointer);
}

// --- Uniform upload ----------------------------------------------------------------------
// Plain forwarders (no cache); GL ignores location -1.

inline void Uniform1i(i32 location, i32 value) { GL().glUniform1i(location, value); }
inline void Uniform1iv(i32 location, const i32* value) { GL().glUniform1i(location, *value); }
inline void Uniform1f(i32 location, const float* value) { GL().glUniform1f(location, *value); }
inline void Uniform1fv(i32 location, const u32* count, const float* values) {
  GL().glUniform1fv(location, i32(*count), values);
}
inline void Uniform2f(i32 location, const Vec2* value) { GL().glUniform2f(location, value->x, value->y); }
inline void Uniform3f(i32 location, const Vec3* value) { GL().glUniform3f(location, value->x, value->y, value->z); }
/// The engine colour (alpha, red, green, blue) as GL's red, green, blue, alpha.
inline void Uniform4f(i32 location, const Color4* color) {
  GL().glUniform4f(location, color->r, color->g, color->b, color->a);
}
inline void Uniform4fv(i32 location, const u32* count, const float* values) {
  GL().glUniform4fv(location, i32(*count), values);
}
/// Sixteen floats in the engine's row-vector order, sent untransposed: GLSL
/// sees the transpose, so shaders compute matrix * vector.
inline void UniformMatrix4fv(i32 location, const float* matrix) {
  GL().glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

/// A world-space point carried into the current world matrix's object space
/// (Mat44::InverseTransformPoint), sent with glUniform3f unless `cache` (3
/// floats, may be null) already holds it; the cache then takes the value.
void Uniform3fCached(i32 location, const Vec3& point, float* cache);
/// The same for a direction (no translation is taken off).
void Uniform3fDirCached(i32 location, const Vec3& direction, float* cache);
/// glUniform3f unless `cache` (may be null) equals `value`; the cache then
/// takes the value.
void Uniform3fIfChanged(i32 location, const Vec3& value, float* cache);
/// glUniformMatrix4fv unless `cache` (16 floats, may be null) equals the
/// matrix; the cache then takes it.
void UniformMatrix4fvCached(i32 location, const float* matrix, float* cache);

}  // namespace vost::GLES
