#pragma once

// GLState: the shadow of the one OpenGL ES context the program owns, through
// which every GL state change goes (GLES holds the plain wrappers and the
// draws). It does two things with the shadow:
//
// - Bindings and a few parameters are filtered: the GL call is made at once,
//   but only when the value differs from the cached one.
// - The pipeline switches that materials change all the time (capabilities,
//   blend factors, front face, cull face, depth function and mask, colour
//   mask, viewport) are kept as a wanted and an applied value. Setters write
//   only the wanted value; the difference reaches GL when something is drawn
//   (Commit) or cleared (CommitFramebufferState). A value never set since
//   start-up never reaches GL, and a value set and set back before the next
//   commit makes no call.
//
// Nothing re-reads GL: code that changes GL state past this layer leaves the
// shadow stale. Process-wide state, used only on the thread that owns the
// context; no locks, no allocation. GL names use 0xFFFFFFFF for "none sent"
// (framebuffers, renderbuffers, textures); buffer objects use 0.

#include "foundation/Types.h"

namespace vost::GLState {

/// The value a deferred or cached GL name holds before anything was sent.
inline constexpr u32 kUnset = 0xFFFFFFFF;

/// Puts GL and the shadow back to GL's start values: attribute arrays
/// disabled (generic values 0, 0, 0, 1), no array or element buffer, no 2D
/// texture on any unit, the known capabilities off but dithering, and the
/// default blend, face, depth, colour-mask and stencil settings; the
/// viewport, framebuffer, renderbuffer and clear depth become unknown (sent
/// on their next call), as do the scissor and stencil values GLES filters.
/// The platform calls it when a context first becomes current, and the
/// render device when it goes: the platform may keep one context for the
/// whole process, and nothing one device (or application run) left in it
/// may be taken for true by the next.
void Init();

// --- Deferred setters: the wanted value only ------------------------------------

/// Records a wanted capability: GL_TEXTURE_2D, GL_CULL_FACE, GL_BLEND,
/// GL_DITHER, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_SCISSOR_TEST,
/// GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE and GL_SAMPLE_COVERAGE
/// are known; any other enum is ignored with no GL call.
void Enable(u32 capability);
void Disable(u32 capability);
void SetViewport(i32 x, i32 y, i32 width, i32 height);
void SetBlendFuncCached(u32 source, u32 destination);
void SetFrontFace(u32 winding);
void SetCullFace(u32 face);
void SetDepthFunc(u32 function);
/// Any non-zero is true.
void SetDepthMask(u32 flag);
void SetColorMask(u32 r, u32 g, u32 b, u32 a);

// --- Commits ------------------------------------------------------------------

/// Sends the viewport, depth-write flag and colour mask that changed.
void CommitFramebufferState();
/// Sends everything deferred that changed: CommitFramebufferState, then the
/// capabilities in table order, blend factors, front face, cull face and
/// depth function.
void Commit();
/// CommitFramebufferState, then glClear(mask). Capabilities are not sent: a
/// scissor test enabled since the last draw does not limit the clear.
void Clear(u32 mask);
/// Wanted and applied depth-write flag at once, and glDepthMask now.
void SetDepthMaskNow(u32 flag);

// --- Filtered immediate calls ----------------------------------------------------

/// Cached per target for GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER.
void BindBuffer(u32 target, u32 buffer);
/// Only GL_FRAMEBUFFER is cached; the read and draw framebuffer targets
/// always reach GL and leave the cache as it is.
void BindFramebuffer(u32 target, u32 framebuffer);
void BindRenderbuffer(u32 target, u32 renderbuffer);
void ActiveTexture(u32 unit);
/// GL_TEXTURE_2D is cached per active unit (the first 32); other targets
/// always reach GL and leave the cache as it is.
void BindTexture(u32 target, u32 texture);
/// Cached for indices 0 to 31.
void EnableVertexAttribArray(u32 index);
void DisableVertexAttribArray(u32 index);
/// glClearDepthf when the depth differs (as a float) from the cached one.
void ClearDepth(float depth);
/// Forgets the 2D binding of every unit, then glDeleteTextures: any bind
/// afterwards reaches GL.
void DeleteTextures(i32 count, const u32* textures);
/// Forgets the array and element bindings of the deleted names, then
/// glDeleteBuffers: GL hands deleted names out again, and a new buffer under
/// an old name must still reach GL when it is bound.
void DeleteBuffers(i32 count, const u32* buffers);
/// The same for framebuffers and renderbuffers: a deleted object that was
/// bound leaves GL bound to 0, and so the cache.
void DeleteFramebuffers(i32 count, const u32* framebuffers);
void DeleteRenderbuffers(i32 count, const u32* renderbuffers);

}  // namespace vost::GLState
