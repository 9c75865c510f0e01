#pragma once

// CRenderDevice: the one back-end-neutral interface through which everything
// draws. The scene graph and the world queue draw records into it, the
// drawers submit their batches, shaders bind themselves through it and
// stream handles create their buffers with it. The OpenGL ES and Metal
// devices derive from it; this base is itself a complete device without
// output: its queues, sorting, statistics, scissor clamping, projection
// builders and system-memory buffers work, and its draw does nothing.
//
// Buffers: the device makes the buffers behind the streams, of its own kind
// (MakeVertexBufferData, MakeIndexBufferData); locking and unlocking a
// stream's buffer are the buffer's own (CRenderBufferData), which in a back
// end hands what was written to the GPU when its outermost lock ends.
//
// Queues: three of 256 entries each, built with the device and reused every
// frame. The ordered queue is drawn in submission order, the sorted queue in
// ascending order of the installed sorter's key (submission order without
// one, and among equal keys), the late queue only by FlushQueue2 and
// EndFrame. An entry is a copy of the submitted record; its weak references
// are the entry's own until it is overwritten or the device ends. A full
// queue draws the record at once instead: nothing is lost.
//
// One device per process, made at start-up and installed with Set; Get
// answers it. It is not counted and lives until the application ends; it
// does not own the statistics block, the shader override or the records'
// streams. The sorter is counted, the filter weakly held. Queuing allocates
// nothing. Main thread only; no locks.

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "render/RenderCall.h"
#include "render/RenderStats.h"
#include "render/RenderTarget.h"

namespace vost {

class CIndexStream;
class CRenderBufferData;
class IRenderBufferData;
class CShader;
class CTexture;
class CVertexStream;
class IStream;

/// Where Submit sends a record: 0 takes the choice from its flags.
enum ERenderQueue : u32 {
  RQ_FROM_FLAGS = 0,
  RQ_IMMEDIATE = 1,
  RQ_ORDERED = 0x1000,
  RQ_SORTED = 0x100000,
};

/// Gives the sorted queue's records their keys (smallest drawn first).
class IRenderSorter : public CRefObject {
 public:
  virtual float GetSortKey(const CRenderCall& record) = 0;
};

/// May veto single submissions: 0 drops the draw before anything is counted.
class IDrawFilter : public CRefObject {
 public:
  virtual u32 Filter(const CRenderCall& record, u32 first, u32 count, u32 primitive, u32 queue) = 0;
};

/// A light as the devices keep it (SetLight copies it).
struct SRenderLight {
  /// Non-zero: a point light at m_vPosition; 0: a directional light along it.
  u8 m_uKind = 0;
  Color4 m_Ambient;
  Color4 m_Diffuse;
  Color4 m_Specular;
  /// The position of a point light, the direction of a directional one.
  Vec3 m_vPosition;
  Vec3 m_vAttenuation;
};

/// A queued record with the range it was submitted with.
struct SRenderQueueEntry {
  CRenderCall m_Call;
  u32 m_uPrimitive = 0;
  u32 m_uFirst = 0;
  u32 m_uCount = 0;
};

struct SRenderQueue {
  static constexpr u32 kCapacity = 256;
  SRenderQueueEntry m_aEntries[kCapacity];
  u32 m_uCount = 0;

  bool IsFull() const { return m_uCount >= kCapacity; }
};

class CRenderDevice : public IObject {
  VOST_DECLARE_RTTI()

 public:
  CRenderDevice() = default;
  CRenderDevice(const CRenderDevice&) = delete;
  CRenderDevice& operator=(const CRenderDevice&) = delete;
  /// The queue entries', the filter's and the sorter's references go; Get
  /// answers null afterwards if this was the global device.
  ~CRenderDevice() override;

  static CRenderDevice* Get() { return ms_pDevice; }
  /// Installs the global device (start-up, a back end's initialisation).
  static void Set(CRenderDevice* device) { ms_pDevice = device; }

  // --- Frame and fixed-function state (no-ops in the base) --------------------

  /// Back to the defaults: back faces culled, counter-clockwise front faces,
  /// depth test with less-or-equal and writes on, depth cleared to 1.0, all
  /// colour channels written; cached textures, world matrix and lights
  /// forgotten.
  virtual void ResetRenderState() {}
  /// Whether clip-space depth runs 0..1 (else -1..1); cameras build their
  /// projections by it.
  virtual bool IsDepthRangeZeroToOne() { return true; }
  /// Whether an image rendered into a target reads back with its first row
  /// at the bottom; callers flip the v axis of target samplers by it.
  virtual bool IsTargetOriginBottomLeft() { return true; }
  /// A back end calls the base first (the shader override is cleared).
  virtual void BeginFrame() { ResetShaderOverride(); }
  /// Draws whatever is still queued; a back end does so as part of its own.
  virtual void EndFrame() { FlushAll(); }
  virtual void SetView(const Matrix43& /*view*/) {}
  virtual void SetProjection(const Mat44& /*projection*/) {}
  virtual void SetColorWriteMask(bool /*r*/, bool /*g*/, bool /*b*/, bool /*a*/) {}
  /// Copies `light` into index 0 to 3; other indices and null are ignored.
  virtual void SetLight(u32 /*index*/, const SRenderLight* /*light*/) {}
  /// Binds a texture to a unit; null binds the device's default texture.
  virtual void SetTexture(u32 /*unit*/, CTexture* /*texture*/) {}
  /// Makes the matrix the model matrix; the pointer current already does
  /// nothing (devices recognise it by address).
  virtual void SetWorld(const Matrix43* /*world*/) {}
  virtual void SetWorldIdentity() {}
  /// The current model matrix; the base's is the engine's identity.
  virtual const Matrix43* GetWorld();

  // --- Queues ------------------------------------------------------------------

  /// Draws the ordered and then the sorted queue, or with `discard` non-zero
  /// empties both without drawing.
  virtual void FlushQueues(u32 discard);
  /// Draws the late queue unless bit 0 of `flags` is set; empties it.
  virtual void FlushQueue2(u32 flags);

  /// Queues or draws a record. `queue` is an ERenderQueue; 0 takes it from
  /// the flags: RCF_TRANSPARENT sorted, else RCF_ORDERED ordered, else
  /// immediate. A record with RCF_LATE goes to the late queue while it has
  /// room. `primitive` 0 takes the index stream's kind, else the vertex
  /// stream's.
  void Submit(const CRenderCall& record, u32 first, u32 count, u32 primitive, u32 queue);
  /// Draws one record now: the back end's work; nothing in the base.
  virtual void DrawEntry(const CRenderCall& /*record*/, u32 /*first*/, u32 /*count*/, u32 /*primitive*/) {}
  /// Installs the sort key object (counted); null removes it.
  void SetSorter(IRenderSorter* sorter) { m_spSorter = sorter; }
  /// Installs the filter (held weakly); null removes it.
  void SetDrawFilter(IDrawFilter* filter) { m_pDrawFilter = filter; }
  /// The statistics block counted into from now on (null: none, nothing
  /// counted and no draw window); returns the previous one.
  SRenderStats* SetStats(SRenderStats* stats);
  /// FlushQueues(0), then FlushQueue2(0).
  void FlushAll();

  // --- Targets, viewport and clears --------------------------------------------

  /// The back buffer's size in pixels; 0 in the base.
  virtual u32 GetWidth() { return 0; }
  virtual u32 GetHeight() { return 0; }
  /// The size in pixels of what draws land in now: the bound target's, or
  /// the back buffer's while none is bound (always the back buffer's in the
  /// base, which binds nothing).
  virtual u32 GetTargetWidth() { return GetWidth(); }
  virtual u32 GetTargetHeight() { return GetHeight(); }
  /// Scissors to a rectangle given from the top left of the target: turned
  /// to the bottom-left origin where the target's rows start at the bottom
  /// (IsTargetOriginBottomLeft), negative corners moved in, clamped to
  /// GetTargetWidth x GetTargetHeight, then SetScissor. The flag is not used.
  virtual void SetScissorClamped(i32 x, i32 y, i32 w, i32 h, u32 flag);
  /// SetScissorClamped with {x, y, w, h}.
  void SetScissorRect(const i32 rect[4], u32 flag) { SetScissorClamped(rect[0], rect[1], rect[2], rect[3], flag); }
  /// Scissoring on, in the back end's convention; negative values count as 0.
  virtual void SetScissor(i32 /*x*/, i32 /*y*/, i32 /*w*/, i32 /*h*/) {}
  virtual void DisableScissor() {}
  /// Depth compares greater when true, less-or-equal when false.
  virtual void SetDepthGreater(bool /*greater*/) {}
  virtual void SetClearColor(const Color4& /*color*/) {}
  /// Clears the current target as asked (see the back ends for stencil and
  /// depth-only targets); a clear that clears something is counted.
  virtual void Clear(bool /*color*/, bool /*depth*/) {}
  /// A new target made from the description; empty when none can be made.
  virtual TSmartPtr<IRenderTarget> CreateRenderTarget(const SRenderTargetDesc& desc);
  /// Binds `target` (null: the back buffer), then clears as asked; answers
  /// the target bound before.
  virtual IRenderTarget* SetRenderTarget(IRenderTarget* /*target*/, bool /*clearColor*/, bool /*clearDepth*/) {
    return nullptr;
  }
  /// Draws `source` over all of `destination` through `shader` (the copy
  /// shader when null) and binds the previous target again.
  virtual void CopyTarget(IRenderTarget* /*source*/, IRenderTarget* /*destination*/, CShader* /*shader*/) {}
  /// Draws `source` over all of the current target through `shader`.
  virtual void DrawTarget(IRenderTarget* /*source*/, CShader* /*shader*/) {}
  /// Draws the queues and writes the target's pixels (null: the back
  /// buffer) to `stream` as an uncompressed 24-bit TGA image.
  virtual bool CaptureToStream(IRenderTarget* /*target*/, IStream* /*stream*/) { return false; }
  /// Clears `destination` to opaque black and draws a full-screen quad into
  /// it through `shader`.
  virtual void CopyToTarget(IRenderTarget* /*destination*/, CShader* /*shader*/) {}
  /// The back buffer's multisample count; 0 in the base.
  virtual u32 GetSampleCount() { return 0; }

  // --- Shaders ---------------------------------------------------------------------

  /// The shader every record is drawn with while set (the shadow pass's
  /// depth shader); null clears it. Not owned.
  void SetShaderOverride(CShader* shader) { m_pShaderOverride = shader; }
  CShader* GetShaderOverride() const { return m_pShaderOverride; }
  void ResetShaderOverride() { m_pShaderOverride = nullptr; }
  /// Reloads every program from its sources; unless bit 0 of `flags` is
  /// set, every engine shader type also releases and builds its programs.
  virtual void ReloadShaders(u32 /*flags*/) {}

  // --- Buffers ------------------------------------------------------------------------

  /// Releases the stream's buffer, then gives it a new one of count x
  /// stride bytes. False when none could be made (a size past 32 bits, no
  /// memory).
  virtual bool CreateVertexBuffer(CVertexStream& stream);
  /// Drops the stream's reference (the buffer ends with its last one).
  virtual void ReleaseVertexBuffer(CVertexStream& stream);
  /// The buffer's Lock: writable memory from element `first` on; null
  /// without a buffer of this device's kind, or when the buffer refuses.
  virtual void* LockVertexBuffer(CVertexStream& stream, u32 first, u32 count);
  /// The buffer's Unlock of the first `count` vertices (0: the range
  /// written under the locks).
  virtual void UnlockVertexBuffer(CVertexStream& stream, u32 count);
  virtual bool CreateIndexBuffer(CIndexStream& stream);
  virtual void ReleaseIndexBuffer(CIndexStream& stream);
  virtual void* LockIndexBuffer(CIndexStream& stream, u32 first, u32 count);
  /// The buffer's Unlock of the range written under the locks; the count is
  /// not used.
  virtual void UnlockIndexBuffer(CIndexStream& stream, u32 count);

  // --- Projections, passes and statistics hooks -----------------------------------------

  /// SetProjection with Mat44::Perspective of the six terms.
  void SetPerspective(float a0, float a1, float a2, float a3, float a4, float a5);
  /// SetProjection with Mat44::Ortho of the four terms.
  void SetOrtho(float a0, float a1, float a2, float a3);
  /// SetWorld with the record's model matrix.
  void SetModelMatrixFrom(const CRenderCall& record) { SetWorld(record.m_pWorld); }
  /// True when `mask` is 0, the device's pass mask is 0 (it always is) or
  /// the two share a bit.
  bool IsPassEnabled(u16 mask) const { return mask == 0 || m_uPassMask == 0 || (mask & m_uPassMask) != 0; }
  /// The back ends' statistics hooks; each does nothing without a block.
  void CountTargetSwitch();
  void CountClear();
  void CountCopy();

 protected:
  /// A new buffer of `size` bytes of this device's kind behind `stream`
  /// (null when it cannot be allocated); the base's is a block of system
  /// memory.
  virtual CRenderBufferData* MakeVertexBufferData(u32 size, const CVertexStream& stream);
  virtual CRenderBufferData* MakeIndexBufferData(u32 size, const CIndexStream& stream);
  /// The kind of buffer the two make: a stream holding another is not
  /// locked.
  virtual const CRTTI& GetBufferKind() const;

  /// The platform's screen size in pixels; 0 without a platform.
  static u32 GetScreenWidth();
  static u32 GetScreenHeight();

  /// Calls draw(first, n) over [first, first + count), cut at `available`
  /// elements, in pieces of at most `chunk` (greater than 0).
  template <typename F>
  static void DrawInChunks(u32 first, u32 count, u32 available, u32 chunk, F draw) {
    if (first >= available) return;
    if (count > available - first) count = available - first;
    while (count > 0) {
      const u32 n = count < chunk ? count : chunk;
      draw(first, n);
      first += n;
      count -= n;
    }
  }

  SRenderQueue m_OrderedQueue;
  SRenderQueue m_SortedQueue;
  SRenderQueue m_LateQueue;
  TWeakPtr<IDrawFilter> m_pDrawFilter;
  TSmartPtr<IRenderSorter> m_spSorter;
  u16 m_uPassMask = 0;
  SRenderStats* m_pStats = nullptr;
  CShader* m_pShaderOverride = nullptr;

 private:
  /// `buffer` when it is of this device's kind, else null.
  CRenderBufferData* LockableBuffer(IRenderBufferData* buffer) const;
  /// Counts a draw into the block (immediate or queued) and answers whether
  /// an immediate draw is inside the draw window.
  bool CountDraw(const CRenderCall& record, u32 count, u32 primitive, bool queued);
  void Enqueue(SRenderQueue& queue, const CRenderCall& record, u32 first, u32 count, u32 primitive, u32 mark);
  void DrawQueueInOrder(SRenderQueue& queue);
  void DrawSortedQueue();

  static CRenderDevice* ms_pDevice;
};

}  // namespace vost
