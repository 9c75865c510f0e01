#pragma once

// The OpenGL ES entry points the engine calls, as one table of function
// pointers. Every GL call of the state layer (GLState, GLES) and of the code
// above it goes through the installed table, so a test can count calls or
// stand a fake in for the driver by installing a table of its own. The
// default table holds the functions of the linked OpenGL ES library: the
// ES 2.0 entry points, the three ES 3.0 ones the multisampled frame needs
// (storage, resolve and discard) and the ES 3.0 fences that pace headless
// frames.
//
// The table is process-wide, like the one GL context it serves; install and
// restore it on the thread that owns the context, never while a call is
// under way. The installed table is not copied: it must outlive its use.

#include <GLES2/gl2.h>
#include <GLES3/gl3.h>

// X(name, pointer type) for every entry point, in alphabetical order.
#define VOST_GL_ENTRY_POINTS(X)                                                \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                                   \
  X(glAttachShader, PFNGLATTACHSHADERPROC)                                     \
  X(glBindBuffer, PFNGLBINDBUFFERPROC)                                         \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                               \
  X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                             \
  X(glBindTexture, PFNGLBINDTEXTUREPROC)                                       \
  X(glBlendFunc, PFNGLBLENDFUNCPROC)                                           \
  X(glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                               \
  X(glBufferData, PFNGLBUFFERDATAPROC)                                         \
  X(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                                   \
  X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)                 \
  X(glClear, PFNGLCLEARPROC)                                                   \
  X(glClearColor, PFNGLCLEARCOLORPROC)                                         \
  X(glClearDepthf, PFNGLCLEARDEPTHFPROC)                                       \
  X(glClientWaitSync, PFNGLCLIENTWAITSYNCPROC)                                 \
  X(glColorMask, PFNGLCOLORMASKPROC)                                           \
  X(glCompileShader, PFNGLCOMPILESHADERPROC)                                   \
  X(glCompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC)                     \
  X(glCopyTexImage2D, PFNGLCOPYTEXIMAGE2DPROC)                                 \
  X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                                   \
  X(glCreateShader, PFNGLCREATESHADERPROC)                                     \
  X(glCullFace, PFNGLCULLFACEPROC)                                             \
  X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                                   \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)                         \
  X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                   \
  X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)                       \
  X(glDeleteShader, PFNGLDELETESHADERPROC)                                     \
  X(glDeleteSync, PFNGLDELETESYNCPROC)                                         \
  X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                                 \
  X(glDepthFunc, PFNGLDEPTHFUNCPROC)                                           \
  X(glDepthMask, PFNGLDEPTHMASKPROC)                                           \
  X(glDisable, PFNGLDISABLEPROC)                                               \
  X(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)             \
  X(glDrawArrays, PFNGLDRAWARRAYSPROC)                                         \
  X(glDrawElements, PFNGLDRAWELEMENTSPROC)                                     \
  X(glEnable, PFNGLENABLEPROC)                                                 \
  X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)               \
  X(glFenceSync, PFNGLFENCESYNCPROC)                                           \
  X(glFinish, PFNGLFINISHPROC)                                                 \
  X(glFlush, PFNGLFLUSHPROC)                                                   \
  X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)               \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)                     \
  X(glFrontFace, PFNGLFRONTFACEPROC)                                           \
  X(glGenBuffers, PFNGLGENBUFFERSPROC)                                         \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                               \
  X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                             \
  X(glGenTextures, PFNGLGENTEXTURESPROC)                                       \
  X(glGetAttachedShaders, PFNGLGETATTACHEDSHADERSPROC)                         \
  X(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC)                           \
  X(glGetError, PFNGLGETERRORPROC)                                             \
  X(glGetIntegerv, PFNGLGETINTEGERVPROC)                                       \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                           \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                     \
  X(glGetRenderbufferParameteriv, PFNGLGETRENDERBUFFERPARAMETERIVPROC)         \
  X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                             \
  X(glGetShaderiv, PFNGLGETSHADERIVPROC)                                       \
  X(glGetString, PFNGLGETSTRINGPROC)                                           \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                         \
  X(glInvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC)                   \
  X(glIsBuffer, PFNGLISBUFFERPROC)                                             \
  X(glIsTexture, PFNGLISTEXTUREPROC)                                           \
  X(glLinkProgram, PFNGLLINKPROGRAMPROC)                                       \
  X(glPixelStorei, PFNGLPIXELSTOREIPROC)                                       \
  X(glReadPixels, PFNGLREADPIXELSPROC)                                         \
  X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)                       \
  X(glRenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
  X(glScissor, PFNGLSCISSORPROC)                                               \
  X(glShaderSource, PFNGLSHADERSOURCEPROC)                                     \
  X(glStencilFunc, PFNGLSTENCILFUNCPROC)                                       \
  X(glStencilOp, PFNGLSTENCILOPPROC)                                           \
  X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                                         \
  X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                                   \
  X(glUniform1f, PFNGLUNIFORM1FPROC)                                           \
  X(glUniform1fv, PFNGLUNIFORM1FVPROC)                                         \
  X(glUniform1i, PFNGLUNIFORM1IPROC)                                           \
  X(glUniform2f, PFNGLUNIFORM2FPROC)                                           \
  X(glUniform3f, PFNGLUNIFORM3FPROC)                                           \
  X(glUniform4f, PFNGLUNIFORM4FPROC)                                           \
  X(glUniform4fv, PFNGLUNIFORM4FVPROC)                                         \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                             \
  X(glUseProgram, PFNGLUSEPROGRAMPROC)                                         \
  X(glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC)                                 \
  X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                       \
  X(glViewport, PFNGLVIEWPORTPROC)

namespace vost {

struct SGLFunctions {
#define VOST_GL_TABLE_MEMBER(name, type) type name;
  VOST_GL_ENTRY_POINTS(VOST_GL_TABLE_MEMBER)
#undef VOST_GL_TABLE_MEMBER
};

/// The installed table.
const SGLFunctions& GL();
/// The table of the linked OpenGL ES library.
const SGLFunctions& GetLinkedGLFunctions();
/// Installs `table` (null: the linked library's again) and answers the one
/// installed before.
const SGLFunctions* InstallGLFunctions(const SGLFunctions* table);

}  // namespace vost
