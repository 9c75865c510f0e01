// OpenGL ES, opened the first time a program calls it.
//
// The programs do not link the GL ES library: with the dispatch library under
// it, it cost every program that holds the device about a hundred page faults
// and their relocations at start, though most tests and tools never draw.
// Each GL ES function the engine and its tests call is defined here with the
// header's own declaration, so a changed signature fails to compile; the
// first call opens the library and looks the function up. The context the
// calls draw in is made current through EGL (platform/linux/EGLLibrary.cpp),
// which shares the dispatch library with this one.

#include <GLES3/gl3.h>

#include "foundation/LazyLibrary.h"

namespace {

// This is the run-time name with its major version, the one a machine without the development
// files has. The ES 3.0 functions below are looked up under it too, since Linux ships them in the
// same library as ES 2.0.
constexpr const char kLibrary[] = "libGLESv2.so.2";

}  // namespace

// The bodies below hold no return statement, not even those with a result, so the forwarding macro
// itself must return what the driver's function answers. It must also accept an empty argument
// list: glCreateProgram, glFinish, glFlush and glGetError pass a name and nothing after it. An
// entry of VOST_GL_ENTRY_POINTS with no definition here fails at link time, because the table
// takes its address.
#define VOST_GL_FORWARD(name, ...) VOST_LAZY_FORWARD(kLibrary, name, __VA_ARGS__)

extern "C" {

// The argument is GL_TEXTURE0 plus the unit, not the bare unit: unit 1 is 0x84C0 + 1 = 0x84C1. A
// sampler set through glUniform1i takes the bare 1 instead.
void GL_APIENTRY glActiveTexture(GLenum texture) { VOST_GL_FORWARD(glActiveTexture, texture); }
void GL_APIENTRY glAttachShader(GLuint program, GLuint shader) { VOST_GL_FORWARD(glAttachShader, program, shader); }
// Not in the GLFunctions table, so a call by this name bypasses an installed one. The location
// takes effect at the next glLinkProgram; a program already linked keeps its old ones.
void GL_APIENTRY glBindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
  VOST_GL_FORWARD(glBindAttribLocation, program, index, name);
}
void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer) { VOST_GL_FORWARD(glBindBuffer, target, buffer); }
void GL_APIENTRY glBindFramebuffer(GLenum target, GLuint framebuffer) {
  VOST_GL_FORWARD(glBindFramebuffer, target, framebuffer);
}
void GL_APIENTRY glBindRenderbuffer(GLenum target, GLuint renderbuffer) {
  VOST_GL_FORWARD(glBindRenderbuffer, target, renderbuffer);
}
void GL_APIENTRY glBindTexture(GLenum target, GLuint texture) { VOST_GL_FORWARD(glBindTexture, target, texture); }
void GL_APIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) { VOST_GL_FORWARD(glBlendFunc, sfactor, dfactor); }
// Both rectangles are given by corners, not by width and height. When the source is multisampled
// the two must be the same, so a resolve cannot scale or move the picture.
void GL_APIENTRY glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0,
                                   GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) {
  VOST_GL_FORWARD(glBlitFramebuffer, srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}
// Size is in bytes. Null data still allocates the store but leaves its contents undefined, to be
// filled by glBufferSubData, which cannot make it larger.
void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  VOST_GL_FORWARD(glBufferData, target, size, data, usage);
}
void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  VOST_GL_FORWARD(glBufferSubData, target, offset, size, data);
}
// The good answer is GL_FRAMEBUFFER_COMPLETE, which is not 1, and an error answers 0, so compare
// with the constant and do not test for non-zero.
GLenum GL_APIENTRY glCheckFramebufferStatus(GLenum target) { VOST_GL_FORWARD(glCheckFramebufferStatus, target); }
void GL_APIENTRY glClear(GLbitfield mask) { VOST_GL_FORWARD(glClear, mask); }
void GL_APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
  VOST_GL_FORWARD(glClearColor, red, green, blue, alpha);
}
void GL_APIENTRY glClearDepthf(GLfloat d) { VOST_GL_FORWARD(glClearDepthf, d); }
// The timeout is in nanoseconds: 16 ms is 16000000. A fence still unflushed may never signal, so
// either flush first or pass GL_SYNC_FLUSH_COMMANDS_BIT. Expiry and failure are separate results,
// and both must be told from success.
GLenum GL_APIENTRY glClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout) {
  VOST_GL_FORWARD(glClientWaitSync, sync, flags, timeout);
}
void GL_APIENTRY glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
  VOST_GL_FORWARD(glColorMask, red, green, blue, alpha);
}
void GL_APIENTRY glCompileShader(GLuint shader) { VOST_GL_FORWARD(glCompileShader, shader); }
// The driver checks imageSize against the format and size, counting whole blocks. With 8-byte 4x4
// blocks, a 6x6 image takes 2x2 blocks, so 32 bytes; any other value is an error and no image is
// stored.
void GL_APIENTRY glCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                        GLsizei height, GLint border, GLsizei imageSize, const void* data) {
  VOST_GL_FORWARD(glCompressedTexImage2D, target, level, internalformat, width, height, border, imageSize, data);
}
void GL_APIENTRY glCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                                  GLsizei height, GLint border) {
  VOST_GL_FORWARD(glCopyTexImage2D, target, level, internalformat, x, y, width, height, border);
}
GLuint GL_APIENTRY glCreateProgram(void) { VOST_GL_FORWARD(glCreateProgram); }
GLuint GL_APIENTRY glCreateShader(GLenum type) { VOST_GL_FORWARD(glCreateShader, type); }
void GL_APIENTRY glCullFace(GLenum mode) { VOST_GL_FORWARD(glCullFace, mode); }
void GL_APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers) { VOST_GL_FORWARD(glDeleteBuffers, n, buffers); }
// Zeros and unused names are skipped without an error. Deleting the bound framebuffer puts the
// binding back to 0, so a remembered binding is stale afterwards; the same holds for buffers,
// renderbuffers and textures.
void GL_APIENTRY glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) {
  VOST_GL_FORWARD(glDeleteFramebuffers, n, framebuffers);
}
void GL_APIENTRY glDeleteProgram(GLuint program) { VOST_GL_FORWARD(glDeleteProgram, program); }
void GL_APIENTRY glDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) {
  VOST_GL_FORWARD(glDeleteRenderbuffers, n, renderbuffers);
}
// A shader still attached to a program is only marked, and goes when the program does. It can
// therefore be deleted right after a link.
void GL_APIENTRY glDeleteShader(GLuint shader) { VOST_GL_FORWARD(glDeleteShader, shader); }
void GL_APIENTRY glDeleteSync(GLsync sync) { VOST_GL_FORWARD(glDeleteSync, sync); }
void GL_APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) { VOST_GL_FORWARD(glDeleteTextures, n, textures); }
void GL_APIENTRY glDepthFunc(GLenum func) { VOST_GL_FORWARD(glDepthFunc, func); }
// The mask also governs glClear: with depth writes off, clearing the depth buffer does nothing.
// glColorMask limits colour clears in the same way.
void GL_APIENTRY glDepthMask(GLboolean flag) { VOST_GL_FORWARD(glDepthMask, flag); }
void GL_APIENTRY glDisable(GLenum cap) { VOST_GL_FORWARD(glDisable, cap); }
void GL_APIENTRY glDisableVertexAttribArray(GLuint index) { VOST_GL_FORWARD(glDisableVertexAttribArray, index); }
void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  VOST_GL_FORWARD(glDrawArrays, mode, first, count);
}
// With an index buffer bound, indices is a byte offset cast to a pointer, so it must pass through
// untouched and never be read here. Starting at the seventh 16-bit index means offset 6 * 2 = 12.
void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  VOST_GL_FORWARD(glDrawElements, mode, count, type, indices);
}
void GL_APIENTRY glEnable(GLenum cap) { VOST_GL_FORWARD(glEnable, cap); }
void GL_APIENTRY glEnableVertexAttribArray(GLuint index) { VOST_GL_FORWARD(glEnableVertexAttribArray, index); }
// Answers null on failure. The caller owns the fence and releases it with glDeleteSync, which
// ignores null.
GLsync GL_APIENTRY glFenceSync(GLenum condition, GLbitfield flags) { VOST_GL_FORWARD(glFenceSync, condition, flags); }
void GL_APIENTRY glFinish(void) { VOST_GL_FORWARD(glFinish); }
void GL_APIENTRY glFlush(void) { VOST_GL_FORWARD(glFlush); }
void GL_APIENTRY glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                           GLuint renderbuffer) {
  VOST_GL_FORWARD(glFramebufferRenderbuffer, target, attachment, renderbuffertarget, renderbuffer);
}
// A cube face is chosen by textarget, not by the texture: GL_TEXTURE_CUBE_MAP_POSITIVE_X plus the
// face, so face 3 (negative Y) is 0x8515 + 3 = 0x8518.
void GL_APIENTRY glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                        GLint level) {
  VOST_GL_FORWARD(glFramebufferTexture2D, target, attachment, textarget, texture, level);
}
void GL_APIENTRY glFrontFace(GLenum mode) { VOST_GL_FORWARD(glFrontFace, mode); }
void GL_APIENTRY glGenBuffers(GLsizei n, GLuint* buffers) { VOST_GL_FORWARD(glGenBuffers, n, buffers); }
void GL_APIENTRY glGenFramebuffers(GLsizei n, GLuint* framebuffers) {
  VOST_GL_FORWARD(glGenFramebuffers, n, framebuffers);
}
void GL_APIENTRY glGenRenderbuffers(GLsizei n, GLuint* renderbuffers) {
  VOST_GL_FORWARD(glGenRenderbuffers, n, renderbuffers);
}
void GL_APIENTRY glGenTextures(GLsizei n, GLuint* textures) { VOST_GL_FORWARD(glGenTextures, n, textures); }
void GL_APIENTRY glGetAttachedShaders(GLuint program, GLsizei maxCount, GLsizei* count, GLuint* shaders) {
  VOST_GL_FORWARD(glGetAttachedShaders, program, maxCount, count, shaders);
}
// Answers -1 for a name the linked program does not use, even if its source declares it. The
// result is signed while attribute indices are unsigned, so test it before passing it on.
GLint GL_APIENTRY glGetAttribLocation(GLuint program, const GLchar* name) {
  VOST_GL_FORWARD(glGetAttribLocation, program, name);
}
void GL_APIENTRY glGetBooleanv(GLenum pname, GLboolean* data) { VOST_GL_FORWARD(glGetBooleanv, pname, data); }
void GL_APIENTRY glGetBufferParameteriv(GLenum target, GLenum pname, GLint* params) {
  VOST_GL_FORWARD(glGetBufferParameteriv, target, pname, params);
}
// Reading an error clears it, so a check reports whatever failed since the last read, not just the
// call before it.
GLenum GL_APIENTRY glGetError(void) { VOST_GL_FORWARD(glGetError); }
void GL_APIENTRY glGetFloatv(GLenum pname, GLfloat* data) { VOST_GL_FORWARD(glGetFloatv, pname, data); }
void GL_APIENTRY glGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname, GLint* params) {
  VOST_GL_FORWARD(glGetFramebufferAttachmentParameteriv, target, attachment, pname, params);
}
void GL_APIENTRY glGetIntegerv(GLenum pname, GLint* data) { VOST_GL_FORWARD(glGetIntegerv, pname, data); }
// bufSize counts the closing zero but the length written back does not: a buffer of 8 holds at
// most 7 characters of the log. The length pointer may be null.
void GL_APIENTRY glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
  VOST_GL_FORWARD(glGetProgramInfoLog, program, bufSize, length, infoLog);
}
void GL_APIENTRY glGetProgramiv(GLuint program, GLenum pname, GLint* params) {
  VOST_GL_FORWARD(glGetProgramiv, program, pname, params);
}
void GL_APIENTRY glGetRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params) {
  VOST_GL_FORWARD(glGetRenderbufferParameteriv, target, pname, params);
}
void GL_APIENTRY glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog) {
  VOST_GL_FORWARD(glGetShaderInfoLog, shader, bufSize, length, infoLog);
}
void GL_APIENTRY glGetShaderiv(GLuint shader, GLenum pname, GLint* params) {
  VOST_GL_FORWARD(glGetShaderiv, shader, pname, params);
}
// The string belongs to the driver and must not be freed. It is null after an error, for instance
// an unknown name.
const GLubyte* GL_APIENTRY glGetString(GLenum name) { VOST_GL_FORWARD(glGetString, name); }
void GL_APIENTRY glGetTexParameteriv(GLenum target, GLenum pname, GLint* params) {
  VOST_GL_FORWARD(glGetTexParameteriv, target, pname, params);
}
void GL_APIENTRY glGetUniformfv(GLuint program, GLint location, GLfloat* params) {
  VOST_GL_FORWARD(glGetUniformfv, program, location, params);
}
GLint GL_APIENTRY glGetUniformLocation(GLuint program, const GLchar* name) {
  VOST_GL_FORWARD(glGetUniformLocation, program, name);
}
void GL_APIENTRY glGetVertexAttribiv(GLuint index, GLenum pname, GLint* params) {
  VOST_GL_FORWARD(glGetVertexAttribiv, index, pname, params);
}
// The attachment names depend on what is bound: framebuffer 0 takes GL_COLOR, GL_DEPTH and
// GL_STENCIL, any other takes GL_COLOR_ATTACHMENT0 and its like. The contents are undefined
// afterwards, so a resolve must come first.
void GL_APIENTRY glInvalidateFramebuffer(GLenum target, GLsizei numAttachments, const GLenum* attachments) {
  VOST_GL_FORWARD(glInvalidateFramebuffer, target, numAttachments, attachments);
}
// A name from glGenBuffers is not yet a buffer until it is first bound, so this answers false in
// between. Framebuffers, renderbuffers and textures behave alike.
GLboolean GL_APIENTRY glIsBuffer(GLuint buffer) { VOST_GL_FORWARD(glIsBuffer, buffer); }
GLboolean GL_APIENTRY glIsEnabled(GLenum cap) { VOST_GL_FORWARD(glIsEnabled, cap); }
GLboolean GL_APIENTRY glIsFramebuffer(GLuint framebuffer) { VOST_GL_FORWARD(glIsFramebuffer, framebuffer); }
GLboolean GL_APIENTRY glIsProgram(GLuint program) { VOST_GL_FORWARD(glIsProgram, program); }
GLboolean GL_APIENTRY glIsRenderbuffer(GLuint renderbuffer) { VOST_GL_FORWARD(glIsRenderbuffer, renderbuffer); }
GLboolean GL_APIENTRY glIsTexture(GLuint texture) { VOST_GL_FORWARD(glIsTexture, texture); }
void GL_APIENTRY glLinkProgram(GLuint program) { VOST_GL_FORWARD(glLinkProgram, program); }
void GL_APIENTRY glPixelStorei(GLenum pname, GLint param) { VOST_GL_FORWARD(glPixelStorei, pname, param); }
// Rows come bottom first and are padded to the pack alignment, 4 unless glPixelStorei changed it:
// 3 RGB pixels are 9 bytes but each row starts 12 after the last. Size the buffer for that.
void GL_APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                              void* pixels) {
  VOST_GL_FORWARD(glReadPixels, x, y, width, height, format, type, pixels);
}
void GL_APIENTRY glRenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height) {
  VOST_GL_FORWARD(glRenderbufferStorage, target, internalformat, width, height);
}
void GL_APIENTRY glRenderbufferStorageMultisample(GLenum target, GLsizei samples, GLenum internalformat, GLsizei width,
                                                  GLsizei height) {
  VOST_GL_FORWARD(glRenderbufferStorageMultisample, target, samples, internalformat, width, height);
}
void GL_APIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  VOST_GL_FORWARD(glScissor, x, y, width, height);
}
// The strings are copied before the call returns, so the caller may free them at once. A null
// length array means each string ends in a zero.
void GL_APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length) {
  VOST_GL_FORWARD(glShaderSource, shader, count, string, length);
}
void GL_APIENTRY glStencilFunc(GLenum func, GLint ref, GLuint mask) { VOST_GL_FORWARD(glStencilFunc, func, ref, mask); }
void GL_APIENTRY glStencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
  VOST_GL_FORWARD(glStencilOp, fail, zfail, zpass);
}
// internalformat is a GLint here but a GLenum in the compressed and renderbuffer calls. The header
// has it so, and evening them out would conflict with its declaration.
void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                              GLint border, GLenum format, GLenum type, const void* pixels) {
  VOST_GL_FORWARD(glTexImage2D, target, level, internalformat, width, height, border, format, type, pixels);
}
void GL_APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
  VOST_GL_FORWARD(glTexParameteri, target, pname, param);
}
// No uniform setter here names a program: each writes to the one glUseProgram made current, so
// that call comes first. Location -1 is ignored silently, which lets callers skip the check for
// unused uniforms.
void GL_APIENTRY glUniform1f(GLint location, GLfloat v0) { VOST_GL_FORWARD(glUniform1f, location, v0); }
void GL_APIENTRY glUniform1fv(GLint location, GLsizei count, const GLfloat* value) {
  VOST_GL_FORWARD(glUniform1fv, location, count, value);
}
void GL_APIENTRY glUniform1i(GLint location, GLint v0) { VOST_GL_FORWARD(glUniform1i, location, v0); }
void GL_APIENTRY glUniform2f(GLint location, GLfloat v0, GLfloat v1) { VOST_GL_FORWARD(glUniform2f, location, v0, v1); }
void GL_APIENTRY glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) {
  VOST_GL_FORWARD(glUniform3f, location, v0, v1, v2);
}
void GL_APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
  VOST_GL_FORWARD(glUniform4f, location, v0, v1, v2, v3);
}
// count is in vectors, not floats: a count of 3 reads 12 floats. For glUniformMatrix4fv it is in
// matrices of 16.
void GL_APIENTRY glUniform4fv(GLint location, GLsizei count, const GLfloat* value) {
  VOST_GL_FORWARD(glUniform4fv, location, count, value);
}
void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
  VOST_GL_FORWARD(glUniformMatrix4fv, location, count, transpose, value);
}
void GL_APIENTRY glUseProgram(GLuint program) { VOST_GL_FORWARD(glUseProgram, program); }
// This value feeds the attribute only while its array is disabled, so glDisableVertexAttribArray
// must have been called for it to show.
void GL_APIENTRY glVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  VOST_GL_FORWARD(glVertexAttrib4f, index, x, y, z, w);
}
// With an array buffer bound, pointer is a byte offset into it, and that buffer is remembered for
// the attribute. Bind the buffer before this call; binding another later does not redirect the
// attribute. Stride 0 means tightly packed.
void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                       const void* pointer) {
  VOST_GL_FORWARD(glVertexAttribPointer, index, size, type, normalized, stride, pointer);
}
void GL_APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  VOST_GL_FORWARD(glViewport, x, y, width, height);
}
}  // extern "C"
