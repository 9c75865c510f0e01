/*
 * Keeps a copy of GL's state in s_Shadow and uses it to leave out calls that would change nothing.
 * Deferred setters write only m_Wanted; Commit and CommitFramebufferState compare it with
 * m_Applied, record the new value there and send it. Binds, attribute switches and the clear depth
 * compare with a single cached value and go out at once. Init has to run with a context current
 * before the cache can be relied on, because it brings GL and the shadow to the same values. The
 * delete functions also correct the cache, since deleting an object changes what GL has bound.
 */
#include "gles/GLState.h"

#include "gles/GLES.h"
#include "gles/GLFunctions.h"

namespace vost::GLState {

namespace {

// --- The shadow ------------------------------------------------------------------

constexpr u32 kCapabilityCount = 16;
// The capabilities the layer knows, by table index; 10 to 15 stay unused.
constexpr u32 kCapabilities[] = {GL_TEXTURE_2D,     GL_CULL_FACE,           GL_BLEND,
                                 GL_DITHER,         GL_STENCIL_TEST,        GL_DEPTH_TEST,
                                 GL_SCISSOR_TEST,   GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE,
                                 GL_SAMPLE_COVERAGE};
constexpr u32 kKnownCapabilities = sizeof kCapabilities / sizeof kCapabilities[0];

// kUntouched is zero, so an array initialised with {} starts with no capability decided, and
// Commit sends neither enable nor disable for it.
enum ECapabilityState : i32 { kUntouched = 0, kEnabled = 1, kDisabled = 2 };

// Limits of the cache, not of GL: units and attribute indices from 32 up go to GL unfiltered.
constexpr u32 kTextureUnits = 32;
constexpr u32 kAttributes = 32;

// Held twice in the shadow, as the wanted and the applied side, so a field added here also needs a
// start value in kDeferredStart and a comparison in a commit.
struct SDeferred {
  i32 m_aiViewport[4];
  i32 m_aiCapabilities[kCapabilityCount];
  u32 m_uBlendSource;
  u32 m_uBlendDestination;
  u32 m_uFrontFace;
  u32 m_uCullFace;
  u32 m_uDepthFunc;
  bool m_bDepthWrite;
  bool m_abColorMask[4];
};

// Both sides start from this, so nothing is pending. The -1 and kUnset entries are not values a
// caller would normally set, so the first real one differs and is sent. The write masks start at
// true, GL's own start value, and need a call only once something is switched off.
constexpr SDeferred kDeferredStart = {{-1, -1, -1, -1},        {}, kUnset, kUnset, kUnset, kUnset, kUnset, true,
                                      {true, true, true, true}};

struct SShadow {
  SDeferred m_Wanted = kDeferredStart;
  SDeferred m_Applied = kDeferredStart;
  u32 m_uArrayBuffer = 0;
  u32 m_uElementBuffer = 0;
  u32 m_uFramebuffer = kUnset;
  u32 m_uRenderbuffer = kUnset;
  u32 m_uActiveTexture = GL_TEXTURE0;
  u32 m_auTextures[kTextureUnits] = {kUnset};  // unit 0 unset, the others 0
  bool m_abAttributes[kAttributes] = {};
  // Outside the 0 to 1 range of depths, so the first ClearDepth with a normal value reaches GL.
  float m_fClearDepth = -123.0f;
};

SShadow s_Shadow;

// A linear search of the table: GL_DITHER gives 3, an unlisted enum -1, which SetCapability takes
// as nothing to record.
i32 CapabilityIndex(u32 capability) {
  for (u32 i = 0; i < kKnownCapabilities; ++i) {
    if (kCapabilities[i] == capability) return static_cast<i32>(i);
  }
  return -1;
}

void SetCapability(u32 capability, ECapabilityState state) {
  const i32 index = CapabilityIndex(capability);
  if (index >= 0) s_Shadow.m_Wanted.m_aiCapabilities[index] = state;
}

}  // namespace

void Init() {
  // The context may be one an earlier device drew with (the platform keeps
  // one for the process): GL is put back to its own start values for what
  // the shadow tracks, and the shadow to the same, so that nothing one
  // device (or application run) left is taken for true by the next. Without
  // a current context the calls do nothing, and neither do the queries.
  i32 attributes = 0, units = 0;
  // The counts start at 0, so if a query writes nothing the loops below make no pass.
  GL().glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
  GL().glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
  // Bounded by both the cache and the context: 16 attributes give 16 passes, 64 give 32. The test
  // for a positive count keeps a negative one from turning into a huge unsigned bound.
  for (u32 i = 0; i < kAttributes && i < u32(attributes > 0 ? attributes : 0); ++i) {
    GL().glDisableVertexAttribArray(i);
    GL().glVertexAttrib4f(i, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  GL().glBindBuffer(GL_ARRAY_BUFFER, 0);
  GL().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  for (u32 i = 0; i < kTextureUnits && i < u32(units > 0 ? units : 0); ++i) {
    GL().glActiveTexture(GL_TEXTURE0 + i);
    GL().glBindTexture(GL_TEXTURE_2D, 0);
  }
  // The loop leaves the last unit active, while a fresh shadow says GL_TEXTURE0; without this call
  // the two would disagree.
  GL().glActiveTexture(GL_TEXTURE0);
  s_Shadow = SShadow{};
  // A fresh shadow has unit 0 as unset, but the loop above has just bound 0, so every entry can
  // say so.
  for (u32& texture : s_Shadow.m_auTextures) texture = 0;
  // GL_TEXTURE_2D is no capability of OpenGL ES 2: it stays untouched.
  for (u32 i = 1; i < kKnownCapabilities; ++i) {
    // Dithering is the one capability that GL starts with switched on.
    const bool dither = kCapabilities[i] == GL_DITHER;
    if (dither) {
      GL().glEnable(kCapabilities[i]);
    } else {
      GL().glDisable(kCapabilities[i]);
    }
    s_Shadow.m_Applied.m_aiCapabilities[i] = dither ? kEnabled : kDisabled;
  }
  // Makes the next commit find nothing to send. Blend, face and depth function stay kUnset on both
  // sides although GL receives its defaults below, so the first setter is sent even when it
  // repeats a default: SetDepthFunc(GL_LESS) still costs one call.
  s_Shadow.m_Wanted = s_Shadow.m_Applied;
  GL().glBlendFunc(GL_ONE, GL_ZERO);
  GL().glFrontFace(GL_CCW);
  GL().glCullFace(GL_BACK);
  GL().glDepthFunc(GL_LESS);
  GL().glDepthMask(GL_TRUE);
  GL().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GL().glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF);
  GL().glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  // The stencil calls above went straight to GL, so the values GLES filters by no longer describe
  // it.
  GLES::ForgetFilteredState();
}

// --- Deferred setters ---------------------------------------------------------------

void Enable(u32 capability) { SetCapability(capability, kEnabled); }

void Disable(u32 capability) { SetCapability(capability, kDisabled); }

void SetViewport(i32 x, i32 y, i32 width, i32 height) {
  i32* v = s_Shadow.m_Wanted.m_aiViewport;
  v[0] = x;
  v[1] = y;
  v[2] = width;
  v[3] = height;
}

void SetBlendFuncCached(u32 source, u32 destination) {
  s_Shadow.m_Wanted.m_uBlendSource = source;
  s_Shadow.m_Wanted.m_uBlendDestination = destination;
}

void SetFrontFace(u32 winding) { s_Shadow.m_Wanted.m_uFrontFace = winding; }

void SetCullFace(u32 face) { s_Shadow.m_Wanted.m_uCullFace = face; }

void SetDepthFunc(u32 function) { s_Shadow.m_Wanted.m_uDepthFunc = function; }

void SetDepthMask(u32 flag) { s_Shadow.m_Wanted.m_bDepthWrite = flag != 0; }

void SetColorMask(u32 r, u32 g, u32 b, u32 a) {
  bool* mask = s_Shadow.m_Wanted.m_abColorMask;
  mask[0] = r != 0;
  mask[1] = g != 0;
  mask[2] = b != 0;
  mask[3] = a != 0;
}

// --- Commits ------------------------------------------------------------------------

void CommitFramebufferState() {
  // Each group is compared as a whole because one GL call sets all of it: a change of width alone
  // sends all four viewport numbers. The applied side is updated with each call, so a second
  // commit in a row sends nothing.
  SDeferred& wanted = s_Shadow.m_Wanted;
  SDeferred& applied = s_Shadow.m_Applied;
  const i32* v = wanted.m_aiViewport;
  if (v[0] != applied.m_aiViewport[0] || v[1] != applied.m_aiViewport[1] || v[2] != applied.m_aiViewport[2] ||
      v[3] != applied.m_aiViewport[3]) {
    for (int i = 0; i < 4; ++i) applied.m_aiViewport[i] = v[i];
    GL().glViewport(v[0], v[1], v[2], v[3]);
  }
  if (wanted.m_bDepthWrite != applied.m_bDepthWrite) {
    applied.m_bDepthWrite = wanted.m_bDepthWrite;
    GL().glDepthMask(wanted.m_bDepthWrite ? GL_TRUE : GL_FALSE);
  }
  const bool* m = wanted.m_abColorMask;
  bool* a = applied.m_abColorMask;
  if (m[0] != a[0] || m[1] != a[1] || m[2] != a[2] || m[3] != a[3]) {
    for (int i = 0; i < 4; ++i) a[i] = m[i];
    GL().glColorMask(m[0] ? GL_TRUE : GL_FALSE, m[1] ? GL_TRUE : GL_FALSE, m[2] ? GL_TRUE : GL_FALSE,
                     m[3] ? GL_TRUE : GL_FALSE);
  }
}

void Commit() {
  CommitFramebufferState();
  SDeferred& wanted = s_Shadow.m_Wanted;
  SDeferred& applied = s_Shadow.m_Applied;
  for (u32 i = 0; i < kKnownCapabilities; ++i) {
    if (applied.m_aiCapabilities[i] == wanted.m_aiCapabilities[i]) continue;
    applied.m_aiCapabilities[i] = wanted.m_aiCapabilities[i];
    // Only a difference gets this far. A capability on in GL, then disabled and enabled again
    // before the commit, was already passed over by the test above.
    if (wanted.m_aiCapabilities[i] == kDisabled) {
      GL().glDisable(kCapabilities[i]);
    } else if (wanted.m_aiCapabilities[i] == kEnabled) {
      GL().glEnable(kCapabilities[i]);
    }
  }
  // glBlendFunc sets both factors, so a change in either sends the pair.
  if (wanted.m_uBlendSource != applied.m_uBlendSource || wanted.m_uBlendDestination != applied.m_uBlendDestination) {
    applied.m_uBlendSource = wanted.m_uBlendSource;
    applied.m_uBlendDestination = wanted.m_uBlendDestination;
    GL().glBlendFunc(wanted.m_uBlendSource, wanted.m_uBlendDestination);
  }
  if (wanted.m_uFrontFace != applied.m_uFrontFace) {
    applied.m_uFrontFace = wanted.m_uFrontFace;
    GL().glFrontFace(wanted.m_uFrontFace);
  }
  if (wanted.m_uCullFace != applied.m_uCullFace) {
    applied.m_uCullFace = wanted.m_uCullFace;
    GL().glCullFace(wanted.m_uCullFace);
  }
  if (wanted.m_uDepthFunc != applied.m_uDepthFunc) {
    applied.m_uDepthFunc = wanted.m_uDepthFunc;
    GL().glDepthFunc(wanted.m_uDepthFunc);
  }
}

void Clear(u32 mask) {
  // glClear obeys the depth and colour masks. If depth writes were off in GL and SetDepthMask(1)
  // were still pending, clearing depth without this commit would leave the depth buffer as it was.
  CommitFramebufferState();
  GL().glClear(mask);
}

void SetDepthMaskNow(u32 flag) {
  const bool on = flag != 0;
  // Writing both sides drops a pending SetDepthMask and leaves the next commit with no difference
  // to send.
  s_Shadow.m_Wanted.m_bDepthWrite = s_Shadow.m_Applied.m_bDepthWrite = on;
  GL().glDepthMask(on ? GL_TRUE : GL_FALSE);
}

// --- Filtered immediate calls -----------------------------------------------------------

void BindBuffer(u32 target, u32 buffer) {
  // Any target but these two gives null, and its bind is then never filtered.
  u32* cached = target == GL_ARRAY_BUFFER           ? &s_Shadow.m_uArrayBuffer
                : target == GL_ELEMENT_ARRAY_BUFFER ? &s_Shadow.m_uElementBuffer
                                                    : nullptr;
  if (cached) {
    if (*cached == buffer) return;
    *cached = buffer;
  }
  GL().glBindBuffer(target, buffer);
}

void BindFramebuffer(u32 target, u32 framebuffer) {
  if (target == GL_FRAMEBUFFER) {
    if (s_Shadow.m_uFramebuffer == framebuffer) return;
    s_Shadow.m_uFramebuffer = framebuffer;
  }
  GL().glBindFramebuffer(target, framebuffer);
}

void BindRenderbuffer(u32 target, u32 renderbuffer) {
  if (target == GL_RENDERBUFFER) {
    if (s_Shadow.m_uRenderbuffer == renderbuffer) return;
    s_Shadow.m_uRenderbuffer = renderbuffer;
  }
  GL().glBindRenderbuffer(target, renderbuffer);
}

// Takes the GL enum, GL_TEXTURE0 plus the unit number, not the bare number; BindTexture subtracts
// the base again.
void ActiveTexture(u32 unit) {
  if (s_Shadow.m_uActiveTexture == unit) return;
  s_Shadow.m_uActiveTexture = unit;
  GL().glActiveTexture(unit);
}

void BindTexture(u32 target, u32 texture) {
  // The subtraction is unsigned: an enum below GL_TEXTURE0 wraps to a large number, fails the
  // range test and goes to GL uncached.
  const u32 unit = s_Shadow.m_uActiveTexture - GL_TEXTURE0;
  if (target == GL_TEXTURE_2D && unit < kTextureUnits) {
    if (s_Shadow.m_auTextures[unit] == texture) return;
    s_Shadow.m_auTextures[unit] = texture;
  }
  GL().glBindTexture(target, texture);
}

void EnableVertexAttribArray(u32 index) {
  if (index < kAttributes) {
    if (s_Shadow.m_abAttributes[index]) return;
    s_Shadow.m_abAttributes[index] = true;
  }
  GL().glEnableVertexAttribArray(index);
}

void DisableVertexAttribArray(u32 index) {
  if (index < kAttributes) {
    if (!s_Shadow.m_abAttributes[index]) return;
    s_Shadow.m_abAttributes[index] = false;
  }
  GL().glDisableVertexAttribArray(index);
}

void ClearDepth(float depth) {
  if (s_Shadow.m_fClearDepth == depth) return;
  s_Shadow.m_fClearDepth = depth;
  GL().glClearDepthf(depth);
}

void DeleteTextures(i32 count, const u32* textures) {
  // Every unit is forgotten, not just those holding a deleted name. That costs at most one extra
  // bind per unit and needs no search through the names.
  for (u32& bound : s_Shadow.m_auTextures) bound = kUnset;
  GL().glDeleteTextures(count, textures);
}

void DeleteBuffers(i32 count, const u32* buffers) {
  for (i32 i = 0; i < count; ++i) {
    if (buffers[i] == 0) continue;
    // Both targets are checked because one buffer can be bound to each. With 7 cached and deleted,
    // a new buffer that gets the name 7 would otherwise be filtered out at its first bind.
    if (s_Shadow.m_uArrayBuffer == buffers[i]) s_Shadow.m_uArrayBuffer = 0;
    if (s_Shadow.m_uElementBuffer == buffers[i]) s_Shadow.m_uElementBuffer = 0;
  }
  GL().glDeleteBuffers(count, buffers);
}

void DeleteFramebuffers(i32 count, const u32* framebuffers) {
  for (i32 i = 0; i < count; ++i) {
    // Only a match changes the cache. A cached kUnset stays, so the first bind after Init still
    // reaches GL, even a bind of 0.
    if (s_Shadow.m_uFramebuffer == framebuffers[i]) s_Shadow.m_uFramebuffer = 0;
  }
  GL().glDeleteFramebuffers(count, framebuffers);
}

void DeleteRenderbuffers(i32 count, const u32* renderbuffers) {
  for (i32 i = 0; i < count; ++i) {
    if (s_Shadow.m_uRenderbuffer == renderbuffers[i]) s_Shadow.m_uRenderbuffer = 0;
  }
  GL().glDeleteRenderbuffers(count, renderbuffers);
}

}  // namespace vost::GLState
