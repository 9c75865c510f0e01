/*
 * Imitates a Metal device in memory: calls go into one log, m_Commands, and the objects made go
 * into lists that only grow until the recorder is destroyed. A maker appends to its list and takes
 * the new count as the number, so a lookup gets back to the entry with number - 1. Queues make
 * command buffers, these make encoders, and all three reach the log through a reference to the
 * recorder. m_Lock is not recursive, so code that holds it calls RecordLocked and other code calls
 * Record. Handlers gathered on a command buffer run once, after Commit, on a short-lived thread
 * started with the lock free.
 */
#include "platform/linux/RecordingMetal.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace vost {

namespace {

// Bytes a pixel of an uncompressed format takes; 0 for block formats and
// formats the recorder does not keep pixels of.
u32 BytesPerPixel(u32 format) {
  // The callers rely on the 0: MakeTexture then allocates no pixels, RegionSize refuses the
  // region, and ReplaceRegion stops before its pixel copy.
  switch (format) {
    case kMTLPixelR8Unorm:
    case kMTLPixelStencil8:
      return 1;
    case kMTLPixelRG8Unorm:
    case kMTLPixelB5G6R5:
    case kMTLPixelA1BGR5:
    case kMTLPixelABGR4:
      return 2;
    case kMTLPixelR32Float:
    case kMTLPixelRGBA8Unorm:
    case kMTLPixelBGRA8Unorm:
    case kMTLPixelDepth32Float:
      return 4;
    default:
      return 0;
  }
}

bool IsPVRTC(u32 format) { return format == kMTLPixelPVRTC2 || format == kMTLPixelPVRTC4; }

// The bytes one PVRTC level of w x h pixels takes (blocks of at least 8 x 8
// or 16 x 8 pixels).
u64 PVRTCLevelSize(u32 format, u32 width, u32 height) {
  // Half a byte a pixel, with each side raised to its minimum first: a 4 x 4 level counts as 8 x 8
  // and takes 32 bytes. The u64 on the first factor keeps the product from wrapping at 32 bits.
  if (format == kMTLPixelPVRTC4) return u64(width < 8 ? 8 : width) * (height < 8 ? 8 : height) / 2;
  // A quarter of a byte a pixel: an 8 x 8 level is widened to 16 x 8 and also takes 32 bytes.
  return u64(width < 16 ? 16 : width) * (height < 8 ? 8 : height) / 4;
}

// The bytes replaceRegion reads for `region`, as Metal takes them: rows
// `bytesPerRow` apart, the last one only as far as its pixels go, for the
// formats with pixels; a whole level for PVRTC, which takes no row pitch.
// False for a region that cannot be read whole: a pitch shorter than a row
// (0 included), a pitch given for PVRTC, or a format of unknown size.
bool RegionSize(u32 format, const SMetalRegion& region, u32 bytesPerRow, u64& size) {
  // An empty region is valid but has size 0, so a caller must test both the result and the size,
  // as ReplaceRegion does.
  size = 0;
  if (region.width == 0 || region.height == 0) return true;
  if (IsPVRTC(format)) {
    size = PVRTCLevelSize(format, region.width, region.height);
    return bytesPerRow == 0;
  }
  const u64 row = u64(region.width) * BytesPerPixel(format);
  // A row of 0 bytes means BytesPerPixel did not know the format, since the width is not 0 here.
  if (row == 0 || bytesPerRow < row) return false;
  // The padding after the last row is not counted, because the source may end there. A 3 x 2
  // region of RGBA8 with a pitch of 16 takes 16 * 1 + 12 = 28 bytes, not 32.
  size = u64(bytesPerRow) * (region.height - 1) + row;
  return true;
}

}  // namespace

// --- The objects it hands out --------------------------------------------------------

struct CRecordingMetal::SBuffer {
  // Owned here and freed only with the recorder. ReleaseBuffer just sets the flag, so a pointer
  // from GetContents stays valid after a release.
  u8* m_pBytes = nullptr;
  u32 m_uLength = 0;
  bool m_bReleased = false;
  ~SBuffer() { delete[] m_pBytes; }
};

// Holds two views of what was written: m_Writes keeps the uploads as they came, for any level,
// while m_pPixels holds the merged result for level 0. m_pPixels may be null, and its users test
// for that.
struct CRecordingMetal::STexture {
  SMetalTextureDesc m_Desc;
  TArray<SRecordedWrite> m_Writes;
  /// Level 0 of an uncompressed texture, rows tightly packed.
  u8* m_pPixels = nullptr;
  bool m_bReleased = false;
  ~STexture() { delete[] m_pPixels; }
};

// The records point into each other: the typed argument 1 points to m_Struct, which points to the
// data of m_Members. An entry must therefore stay at its address once filled, which is why
// m_Library holds pointers and not entries.
struct CRecordingMetal::SLibraryEntry {
  SMetalFunction m_Function;
  SMetalStructType m_Struct;
  TArray<SMetalStructMember> m_Members;
  /// What reflection reports of a vertex function's arguments, with and
  /// without the buffers' types.
  SMetalArgument m_aTyped[2];
  SMetalArgument m_aUntyped[2];
  // How many of the two argument slots are filled: 0 for a function that is not a vertex function,
  // 1 for the vertex buffer alone, 2 with a uniform struct.
  u32 m_uArguments = 0;
};

// Keeps no current state: a call becomes one log entry under the encoder's number, with its
// arguments in call order. To know what is bound at a draw, a reader of the log has to replay the
// entries before it.
class CRecordingMetal::CEncoder final : public IMetalEncoder {
 public:
  CEncoder(CRecordingMetal& metal, u32 number, const SMetalRenderPassDesc& pass)
      : m_Metal(metal), m_uNumber(number), m_Pass(pass) {}

  void SetRenderPipelineState(MetalHandle state) override { Record(kCmdPipelineState, state); }
  void SetDepthStencilState(MetalHandle state) override { Record(kCmdDepthStencilState, state); }
  void SetStencilReferenceValue(u32 value) override { Record(kCmdStencilReference, value); }
  void SetCullMode(u64 mode) override { Record(kCmdCullMode, mode); }
  void SetScissorRect(const SMetalScissorRect& rect) override {
    Record(kCmdScissorRect, rect.x, rect.y, rect.width, rect.height);
  }
  void SetFragmentTexture(MetalHandle texture, u32 index) override { Record(kCmdFragmentTexture, texture, index); }
  void SetFragmentSamplerState(MetalHandle sampler, u32 index) override { Record(kCmdFragmentSampler, sampler, index); }
  void SetVertexBuffer(MetalHandle buffer, u32 offset, u32 index) override {
    Record(kCmdVertexBuffer, buffer, offset, index);
  }
  void SetFragmentBuffer(MetalHandle buffer, u32 offset, u32 index) override {
    Record(kCmdFragmentBuffer, buffer, offset, index);
  }
  void DrawPrimitives(u32 primitive, u32 start, u32 count) override { Record(kCmdDraw, primitive, start, count); }
  void DrawIndexedPrimitives(u32 primitive, u32 count, u32 indexType, MetalHandle buffer, u32 offset) override {
    Record(kCmdDrawIndexed, primitive, count, indexType, buffer, offset);
  }
  void SetFrontFacingWinding(u64 winding) override { Record(kCmdFrontFacingWinding, winding); }
  void EndEncoding() override { Record(kCmdEndEncoding); }

  const SMetalRenderPassDesc& GetPass() const { return m_Pass; }

 private:
  // Goes through the locking Record of the recorder, so it must not be called while m_Lock is
  // held.
  void Record(EMetalCommand kind, u64 a = 0, u64 b = 0, u64 c = 0, u64 d = 0, u64 e = 0) {
    m_Metal.Record(kind, m_uNumber, a, b, c, d, e);
  }

  CRecordingMetal& m_Metal;
  u32 m_uNumber;
  // A copy, so the caller may reuse or drop its descriptor. CRecordingMetal::GetPass hands out a
  // pointer to this one.
  SMetalRenderPassDesc m_Pass;
};

// Moves from open to committed to completed through two flags that change under the recorder's
// lock. CompleteCommandBuffer reads them to decide whether the handlers may run.
class CRecordingMetal::CCommandBuffer final : public IMetalCommandBuffer {
 public:
  CCommandBuffer(CRecordingMetal& metal, u32 number) : m_Metal(metal), m_uNumber(number) {}

  IMetalEncoder* RenderCommandEncoder(const SMetalRenderPassDesc& pass) override {
    // Held from the count to the append, so no other encoder can take the same number in between.
    std::lock_guard<std::mutex> hold(m_Metal.m_Lock);
    const u32 number = m_Metal.m_Encoders.GetCount() + 1;
    auto* encoder = new (std::nothrow) CEncoder(m_Metal, number, pass);
    // On failure the encoder is deleted, which does nothing for null, and no command is logged.
    if (!encoder || !m_Metal.m_Encoders.Append(encoder)) {
      delete encoder;
      return nullptr;
    }
    m_Metal.RecordLocked(kCmdRenderEncoder, m_uNumber, number);
    return encoder;
  }
  void AddCompletedHandler(MetalCompletedHandler handler, void* context) override {
    std::lock_guard<std::mutex> hold(m_Metal.m_Lock);
    m_Handlers.Append(SHandler{handler, context});
    m_Metal.RecordLocked(kCmdAddCompletedHandler, m_uNumber);
  }
  void PresentDrawable(IMetalDrawable* drawable) override;
  void Commit() override {
    std::lock_guard<std::mutex> hold(m_Metal.m_Lock);
    // Only marks the buffer. No handler runs from here; that takes WaitUntilCompleted,
    // CompleteCommandBuffer or CompleteCommitted.
    m_bCommitted = true;
    m_Metal.RecordLocked(kCmdCommit, m_uNumber);
  }

  // The recorder's GPU finishes a buffer as soon as it is waited for.
  void WaitUntilCompleted() override {
    // Logged before completing, so whatever the handlers log comes after the wait. Both calls take
    // the lock themselves. For a buffer not committed yet, the second returns false and the wait
    // ends without running handlers.
    m_Metal.Record(kCmdWaitUntilCompleted, m_uNumber);
    m_Metal.CompleteCommandBuffer(m_uNumber);
  }

  struct SHandler {
    MetalCompletedHandler m_pHandler;
    void* m_pContext;
  };
  TArray<SHandler> m_Handlers;
  bool m_bCommitted = false;
  bool m_bCompleted = false;

 private:
  CRecordingMetal& m_Metal;
  u32 m_uNumber;
};

class CRecordingMetal::CQueue final : public IMetalCommandQueue {
 public:
  CQueue(CRecordingMetal& metal, u32 number) : m_Metal(metal), m_uNumber(number) {}

  IMetalCommandBuffer* CommandBuffer() override {
    std::lock_guard<std::mutex> hold(m_Metal.m_Lock);
    // A refused request leaves no entry in the log and uses up no number.
    if (m_Metal.m_bRefuseCommandBuffers) return nullptr;
    const u32 number = m_Metal.m_CommandBuffers.GetCount() + 1;
    auto* buffer = new (std::nothrow) CCommandBuffer(m_Metal, number);
    if (!buffer || !m_Metal.m_CommandBuffers.Append(buffer)) {
      delete buffer;
      return nullptr;
    }
    m_Metal.RecordLocked(kCmdCommandBuffer, m_uNumber, number);
    return buffer;
  }

 private:
  CRecordingMetal& m_Metal;
  u32 m_uNumber;
};

// Pairs a number with a texture handle. The texture itself belongs to m_Textures, like one made by
// NewTexture.
class CRecordingMetal::CDrawable final : public IMetalDrawable {
 public:
  CDrawable(u32 number, MetalHandle texture) : m_uNumber(number), m_hTexture(texture) {}
  MetalHandle GetTexture() override { return m_hTexture; }
  u32 GetNumber() const { return m_uNumber; }

 private:
  u32 m_uNumber;
  MetalHandle m_hTexture;
};

// Defined down here because the cast and GetNumber need the full CDrawable. The cast is unchecked,
// so the drawable must come from this recorder's NextDrawable; null is logged as number 0.
void CRecordingMetal::CCommandBuffer::PresentDrawable(IMetalDrawable* drawable) {
  auto* recorded = static_cast<CDrawable*>(drawable);
  m_Metal.Record(kCmdPresentDrawable, m_uNumber, recorded ? recorded->GetNumber() : 0);
}

// --- The recorder ----------------------------------------------------------------------

CRecordingMetal::~CRecordingMetal() {
  // The lists hold plain pointers and own what they point to, so every object, buffer content and
  // reflection record handed out ends here.
  for (SLibraryEntry* entry : m_Library) delete entry;
  for (SBuffer* buffer : m_Buffers) delete buffer;
  for (STexture* texture : m_Textures) delete texture;
  for (CQueue* queue : m_Queues) delete queue;
  for (CCommandBuffer* buffer : m_CommandBuffers) delete buffer;
  for (CEncoder* encoder : m_Encoders) delete encoder;
  for (CDrawable* drawable : m_Drawables) delete drawable;
}

// For callers that do not hold m_Lock. Calling it with the lock held would lock the same mutex
// twice on one thread.
void CRecordingMetal::Record(EMetalCommand kind, u32 object, u64 a, u64 b, u64 c, u64 d, u64 e) {
  std::lock_guard<std::mutex> hold(m_Lock);
  RecordLocked(kind, object, a, b, c, d, e);
}

void CRecordingMetal::RecordLocked(EMetalCommand kind, u32 object, u64 a, u64 b, u64 c, u64 d, u64 e) {
  // Arguments not passed are logged as 0, so an entry alone does not tell a missing argument from
  // a zero one.
  m_Commands.Append(SMetalCommand{kind, {a, b, c, d, e}, object});
}

u32 CRecordingMetal::CountCommands(EMetalCommand kind) const {
  std::lock_guard<std::mutex> hold(m_Lock);
  u32 count = 0;
  for (const SMetalCommand& command : m_Commands) count += command.m_eKind == kind ? 1 : 0;
  return count;
}

void CRecordingMetal::ClearCommands() {
  std::lock_guard<std::mutex> hold(m_Lock);
  // Empties the log only. Objects stay and numbering goes on: after two command buffers and a
  // clear, the next one is still number 3.
  m_Commands.Clear();
}

// Each kind of state numbers its own handles from 1; a description that
// cannot be kept answers nil, as a failed make would.
MetalHandle CRecordingMetal::NewDepthStencilState(const SMetalDepthStencilDesc& desc) {
  // Adds nothing to the command log; the description list is the only trace of the call, as for
  // samplers and pipelines.
  return m_DepthStencil.Append(desc) ? m_DepthStencil.GetCount() : 0;
}

MetalHandle CRecordingMetal::NewSamplerState(const SMetalSamplerDesc& desc) {
  return m_Samplers.Append(desc) ? m_Samplers.GetCount() : 0;
}

namespace {

void SetError(SMetalError* error, const char* text) {
  // Text longer than the array is cut and still ends in a null. Callers may pass a null error when
  // they want no text.
  if (error) std::snprintf(error->m_acDescription, sizeof error->m_acDescription, "%s", text);
}

}  // namespace

// Null means the pipeline is accepted. The switch comes first, so it wins over problems with the
// functions.
const char* CRecordingMetal::RefusalOf(const SMetalPipelineDesc& desc) const {
  if (m_bRefusePipelines) return m_pRefusal ? m_pRefusal : "Render pipeline refused.";
  const SMetalFunction* vertex = FindFunction(desc.m_hVertexFunction);
  if (!vertex) return "No vertex function was set.";
  if (vertex->m_uType != kMTLFunctionTypeVertex) return "The vertex function is not a vertex function.";
  // Handle 0 stands for no fragment function, which is allowed. Any other handle must name a known
  // function of the fragment stage.
  if (desc.m_hFragmentFunction == 0) return nullptr;
  const SMetalFunction* fragment = FindFunction(desc.m_hFragmentFunction);
  if (!fragment || fragment->m_uType != kMTLFunctionTypeFragment)
    return "The fragment function is not a fragment function.";
  return nullptr;
}

MetalHandle CRecordingMetal::MakePipeline(const SMetalPipelineDesc& desc, SMetalError* error) {
  if (error) *error = SMetalError();
  // Appended before the check, so a refused description takes a number too. If the first pipeline
  // is refused and the second accepted, the second gets handle 2 and is still entry 1 of the list.
  if (!m_Pipelines.Append(desc)) {
    SetError(error, "Out of memory.");
    return 0;
  }
  const char* refusal = RefusalOf(desc);
  // Success also writes the text, as an empty string.
  SetError(error, refusal ? refusal : "");
  return refusal ? 0 : m_Pipelines.GetCount();
}

MetalHandle CRecordingMetal::NewRenderPipelineState(const SMetalPipelineDesc& desc, SMetalError* error) {
  return MakePipeline(desc, error);
}

MetalHandle CRecordingMetal::NewRenderPipelineStateWithReflection(const SMetalPipelineDesc& desc, u64 options,
                                                                  SMetalPipelineReflection& reflection,
                                                                  SMetalError* error) {
  // Cleared first, so a refused pipeline, or one made without argument information, reports no
  // arguments.
  reflection = SMetalPipelineReflection();
  const MetalHandle state = MakePipeline(desc, error);
  if (state == 0 || !(options & kMTLPipelineOptionArgumentInfo)) return state;
  // A state other than 0 means RefusalOf found the vertex function, so its handle minus 1 is a
  // valid index here and needs no second range check.
  const SLibraryEntry* entry = m_Library[u32(desc.m_hVertexFunction - 1)];
  // The arrays belong to the library entry and are not copied: pipelines with the same vertex
  // function share them, and they last as long as the recorder.
  reflection.m_pVertexArguments = (options & kMTLPipelineOptionBufferTypeInfo) ? entry->m_aTyped : entry->m_aUntyped;
  reflection.m_uVertexArgumentCount = entry->m_uArguments;
  return state;
}

void CRecordingMetal::ReleaseRenderPipelineState(MetalHandle state) {
  // Handles never given out are ignored. The description stays in m_Pipelines, since removing it
  // would shift the entries of later handles.
  if (state >= 1 && state <= m_Pipelines.GetCount()) m_ReleasedPipelines.Append(state);
}

bool CRecordingMetal::IsPipelineReleased(MetalHandle state) const {
  for (MetalHandle released : m_ReleasedPipelines) {
    if (released == state) return true;
  }
  return false;
}

IMetalCommandQueue* CRecordingMetal::NewCommandQueue() {
  std::lock_guard<std::mutex> hold(m_Lock);
  const u32 number = m_Queues.GetCount() + 1;
  auto* queue = new (std::nothrow) CQueue(*this, number);
  if (!queue || !m_Queues.Append(queue)) {
    delete queue;
    return nullptr;
  }
  RecordLocked(kCmdNewCommandQueue, 0, number);
  return queue;
}

IMetalLibrary* CRecordingMetal::NewDefaultLibrary() {
  // The recorder is its own library, so repeated calls return the same object and the caller must
  // not delete it.
  Record(kCmdNewDefaultLibrary, 0);
  return this;
}

// --- Buffers ------------------------------------------------------------------------------

MetalHandle CRecordingMetal::MakeBuffer(const void* bytes, u32 length, u64 options) {
  if (length == 0) return 0;
  auto* buffer = new (std::nothrow) SBuffer();
  // The trailing parentheses zero the bytes, so a buffer made by length alone starts as zeros.
  if (buffer) buffer->m_pBytes = new (std::nothrow) u8[length]();
  std::lock_guard<std::mutex> hold(m_Lock);
  // Append is tried last, so a buffer without storage never enters the list. The delete covers
  // each failure, because the destructor frees the bytes if there are any.
  if (!buffer || !buffer->m_pBytes || !m_Buffers.Append(buffer)) {
    delete buffer;
    return 0;
  }
  buffer->m_uLength = length;
  if (bytes) std::memcpy(buffer->m_pBytes, bytes, length);
  const MetalHandle handle = m_Buffers.GetCount();
  RecordLocked(kCmdNewBuffer, 0, handle, length, options, bytes ? 1 : 0);
  return handle;
}

MetalHandle CRecordingMetal::NewBufferWithBytes(const void* bytes, u32 length, u64 options) {
  // Null bytes answer 0 here, since MakeBuffer would take them as a request for a zeroed buffer.
  return bytes ? MakeBuffer(bytes, length, options) : 0;
}

MetalHandle CRecordingMetal::NewBufferWithLength(u32 length, u64 options) {
  return MakeBuffer(nullptr, length, options);
}

CRecordingMetal::SBuffer* CRecordingMetal::FindBuffer(MetalHandle buffer) const {
  // The range is tested on the whole handle before the cast to u32, so a large handle cannot be
  // cut down to a valid index.
  return buffer >= 1 && buffer <= m_Buffers.GetCount() ? m_Buffers[u32(buffer - 1)] : nullptr;
}

void* CRecordingMetal::GetContents(MetalHandle buffer) {
  SBuffer* found = FindBuffer(buffer);
  // The storage itself, not a copy: what the caller writes through it is what later reads see, and
  // it leaves no trace in the log.
  return found ? found->m_pBytes : nullptr;
}

u32 CRecordingMetal::GetLength(MetalHandle buffer) {
  SBuffer* found = FindBuffer(buffer);
  return found ? found->m_uLength : 0;
}

void CRecordingMetal::ReleaseBuffer(MetalHandle buffer) {
  if (SBuffer* found = FindBuffer(buffer)) found->m_bReleased = true;
  // Logged even when the handle is unknown, so the log shows the call as it was made.
  Record(kCmdReleaseBuffer, 0, buffer);
}

bool CRecordingMetal::IsBufferReleased(MetalHandle buffer) const {
  SBuffer* found = FindBuffer(buffer);
  return found && found->m_bReleased;
}

// --- Textures --------------------------------------------------------------------------------

MetalHandle CRecordingMetal::MakeTexture(const SMetalTextureDesc& desc) {
  // Logs nothing itself: NewTexture adds its own entry, and NextDrawable reports the texture in
  // the drawable's entry.
  if (desc.m_uWidth == 0 || desc.m_uHeight == 0 || desc.m_uMipmapLevels == 0 || desc.m_uSampleCount == 0) return 0;
  auto* texture = new (std::nothrow) STexture();
  if (!texture) return 0;
  texture->m_Desc = desc;
  const u64 pixels = u64(desc.m_uWidth) * desc.m_uHeight * BytesPerPixel(desc.m_uPixelFormat);
  // Without pixels the texture is still made. That happens for block formats, for sizes past 32
  // bits and when the allocation fails; GetBytes then leaves the caller's memory as it was. A 64 x
  // 32 RGBA8 texture gets 8192 zero bytes.
  if (pixels > 0 && pixels <= 0xFFFFFFFFull) texture->m_pPixels = new (std::nothrow) u8[pixels]();
  std::lock_guard<std::mutex> hold(m_Lock);
  if (!m_Textures.Append(texture)) {
    delete texture;
    return 0;
  }
  return m_Textures.GetCount();
}

MetalHandle CRecordingMetal::NewTexture(const SMetalTextureDesc& desc) {
  const MetalHandle texture = MakeTexture(desc);
  if (texture != 0)
    Record(kCmdNewTexture, 0, texture, desc.m_uType, desc.m_uPixelFormat, desc.m_uWidth, desc.m_uHeight);
  return texture;
}

CRecordingMetal::STexture* CRecordingMetal::FindTexture(MetalHandle texture) const {
  return texture >= 1 && texture <= m_Textures.GetCount() ? m_Textures[u32(texture - 1)] : nullptr;
}

bool CRecordingMetal::GetTextureDesc(MetalHandle texture, SMetalTextureDesc& desc) {
  const STexture* found = FindTexture(texture);
  if (!found) return false;
  desc = found->m_Desc;
  return true;
}

void CRecordingMetal::ReplaceRegion(MetalHandle texture, const SMetalRegion& region, u32 level, const void* bytes,
                                    u32 bytesPerRow) {
  // Comes before the checks, so refused writes show up in the log while GetWrites leaves them out.
  Record(kCmdReplaceRegion, 0, texture, level, region.width, region.height, bytesPerRow);
  STexture* found = FindTexture(texture);
  if (!found || !bytes) return;
  const u32 format = found->m_Desc.m_uPixelFormat;
  // What cannot be read whole is refused: recorded, not kept.
  u64 size = 0;
  if (!RegionSize(format, region, bytesPerRow, size) || size == 0) return;
  SRecordedWrite write;
  write.m_uLevel = level;
  write.m_Region = region;
  write.m_uBytesPerRow = bytesPerRow;
  // Copies exactly what RegionSize counted and no more, as the source may end with the last row's
  // pixels. A size past 32 bits skips the copy, but the write is still listed.
  if (size <= 0xFFFFFFFFull && write.m_Bytes.SetCount(u32(size))) std::memcpy(write.m_Bytes.GetData(), bytes, size);
  found->m_Writes.Append(write);

  // Level 0 is kept as pixels too, for getBytes; a region outside the
  // texture writes nothing.
  const u32 pixel = BytesPerPixel(format);
  const SMetalTextureDesc& desc = found->m_Desc;
  // By now the write is in m_Writes, so other levels and textures without pixels lose only the
  // merged view.
  if (level != 0 || !found->m_pPixels || pixel == 0) return;
  // Summed in 64 bits, because x = 0xFFFFFFFF with a width of 2 would wrap to 1 in 32 bits and
  // pass the test.
  if (u64(region.x) + region.width > desc.m_uWidth || u64(region.y) + region.height > desc.m_uHeight) return;
  for (u32 row = 0; row < region.height; ++row) {
    // Rows here are as wide as the texture, while the source steps by bytesPerRow. In an 8 pixel
    // wide RGBA8 texture, a region at x = 2, y = 1 starts at byte (1 * 8 + 2) * 4 = 40.
    u8* to = found->m_pPixels + (size_t(region.y + row) * desc.m_uWidth + region.x) * pixel;
    std::memcpy(to, static_cast<const u8*>(bytes) + size_t(row) * bytesPerRow, size_t(region.width) * pixel);
  }
}

void CRecordingMetal::GetBytes(MetalHandle texture, void* bytes, u32 bytesPerRow, const SMetalRegion& region,
                               u32 level) {
  Record(kCmdGetBytes, 0, texture, level, region.width, region.height, bytesPerRow);
  const STexture* found = FindTexture(texture);
  // When there is nothing to read, the call is logged and the destination is left unchanged, not
  // zeroed.
  if (!found || !bytes || level != 0 || !found->m_pPixels) return;
  const SMetalTextureDesc& desc = found->m_Desc;
  const u32 pixel = BytesPerPixel(desc.m_uPixelFormat);
  if (u64(region.x) + region.width > desc.m_uWidth || u64(region.y) + region.height > desc.m_uHeight) return;
  for (u32 row = 0; row < region.height; ++row) {
    const u8* from = found->m_pPixels + (size_t(region.y + row) * desc.m_uWidth + region.x) * pixel;
    // The reverse of the copy in ReplaceRegion. The destination must hold bytesPerRow * (height -
    // 1) bytes plus one row of pixels; any padding between rows is not written.
    std::memcpy(static_cast<u8*>(bytes) + size_t(row) * bytesPerRow, from, size_t(region.width) * pixel);
  }
}

void CRecordingMetal::ReleaseTexture(MetalHandle texture) {
  if (STexture* found = FindTexture(texture)) found->m_bReleased = true;
  Record(kCmdReleaseTexture, 0, texture);
}

bool CRecordingMetal::IsTextureReleased(MetalHandle texture) const {
  const STexture* found = FindTexture(texture);
  return found && found->m_bReleased;
}

const TArray<SRecordedWrite>* CRecordingMetal::GetWrites(MetalHandle texture) const {
  const STexture* found = FindTexture(texture);
  // The live list: later writes to the texture show up in it, and it outlasts ReleaseTexture.
  return found ? &found->m_Writes : nullptr;
}

// --- The layer ---------------------------------------------------------------------------------

void CRecordingMetal::SetPixelFormat(u32 format) {
  // Used by the next NextDrawable; textures of drawables already made keep their format.
  m_uLayerFormat = format;
  Record(kCmdLayerPixelFormat, 0, format);
}

void CRecordingMetal::SetDrawableSize(u32 width, u32 height) {
  m_uDrawableWidth = width;
  m_uDrawableHeight = height;
  Record(kCmdDrawableSize, 0, width, height);
}

IMetalDrawable* CRecordingMetal::NextDrawable() {
  SMetalTextureDesc desc;
  desc.m_uPixelFormat = m_uLayerFormat;
  desc.m_uWidth = m_uDrawableWidth;
  desc.m_uHeight = m_uDrawableHeight;
  // Each successful call makes a new texture, so GetTextureCount grows with the drawables. The
  // size is 0 x 0 until SetDrawableSize is called, and MakeTexture refuses that, so there is no
  // drawable before then.
  const MetalHandle texture = m_bWithholdDrawables ? 0 : MakeTexture(desc);
  CDrawable* drawable = nullptr;
  if (texture != 0) {
    // Taken only now, because MakeTexture locks the same mutex. The braces free it again before
    // Record below.
    std::lock_guard<std::mutex> hold(m_Lock);
    drawable = new (std::nothrow) CDrawable(m_Drawables.GetCount() + 1, texture);
    if (drawable && !m_Drawables.Append(drawable)) {
      delete drawable;
      drawable = nullptr;
    }
  }
  // A call that gives no drawable is logged too, with 0 for both the number and the texture.
  Record(kCmdNextDrawable, 0, drawable ? drawable->GetNumber() : 0, drawable ? texture : 0);
  return drawable;
}

MetalHandle CRecordingMetal::GetDrawableTexture(u32 number) const {
  std::lock_guard<std::mutex> hold(m_Lock);
  return number >= 1 && number <= m_Drawables.GetCount() ? m_Drawables[number - 1]->GetTexture() : 0;
}

// --- Completion -----------------------------------------------------------------------------------

void CRecordingMetal::RunHandlers(CCommandBuffer* buffer) {
  // Runs in the order the handlers were added, without m_Lock, so a handler may call methods that
  // take it.
  for (const CCommandBuffer::SHandler& handler : buffer->m_Handlers) handler.m_pHandler(handler.m_pContext);
}

bool CRecordingMetal::CompleteCommandBuffer(u32 number) {
  CCommandBuffer* buffer = nullptr;
  {
    // The lock must end with this block. If it were still held at the join, a handler that logs a
    // call would wait for the lock while this thread waited for the handler.
    std::lock_guard<std::mutex> hold(m_Lock);
    if (number < 1 || number > m_CommandBuffers.GetCount()) return false;
    buffer = m_CommandBuffers[number - 1];
    // The flag is tested and set under one lock, so of two threads completing the same buffer only
    // one runs the handlers. The other gets false at once, perhaps while they are still running.
    if (!buffer->m_bCommitted || buffer->m_bCompleted) return false;
    // A committed buffer takes no more handlers: its list is read unlocked.
    buffer->m_bCompleted = true;
  }
  std::thread gpu(&CRecordingMetal::RunHandlers, buffer);
  gpu.join();
  return true;
}

u32 CRecordingMetal::CompleteCommitted() {
  u32 completed = 0;
  // The count is read anew on each turn, so buffers that handlers make and commit during the loop
  // are completed too. A lower number committed after the loop has passed it waits for the next
  // call.
  for (u32 number = 1; number <= GetCommandBufferCount(); ++number) completed += CompleteCommandBuffer(number) ? 1 : 0;
  return completed;
}

u32 CRecordingMetal::GetCommandBufferCount() const {
  std::lock_guard<std::mutex> hold(m_Lock);
  return m_CommandBuffers.GetCount();
}

bool CRecordingMetal::IsCommitted(u32 number) const {
  std::lock_guard<std::mutex> hold(m_Lock);
  return number >= 1 && number <= m_CommandBuffers.GetCount() && m_CommandBuffers[number - 1]->m_bCommitted;
}

const SMetalRenderPassDesc* CRecordingMetal::GetPass(u32 number) const {
  std::lock_guard<std::mutex> hold(m_Lock);
  return number >= 1 && number <= m_Encoders.GetCount() ? &m_Encoders[number - 1]->GetPass() : nullptr;
}

// --- The library ------------------------------------------------------------------

const SMetalFunction* CRecordingMetal::NewFunctionWithName(const char* name) {
  // Counts each request, including those for a null or unknown name.
  ++m_uFunctionLookups;
  if (!name) return nullptr;
  // Searched in the order added, so a second function under the same name can be reached only by
  // its handle.
  for (const SLibraryEntry* entry : m_Library) {
    if (std::strcmp(entry->m_Function.m_pName, name) == 0) return &entry->m_Function;
  }
  return nullptr;
}

bool CRecordingMetal::AddFunctions(const SRecordedFunction* rows, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const SRecordedFunction& row = rows[i];
    auto* entry = new (std::nothrow) SLibraryEntry();
    if (!entry || !m_Library.Append(entry)) {
      delete entry;
      return false;
    }
    SMetalFunction& function = entry->m_Function;
    // The count after the append, which makes the handle the entry's index plus 1, as FindFunction
    // expects.
    function.m_hFunction = m_Library.GetCount();
    function.m_pName = row.m_pName;
    function.m_uType = row.m_uType;
    function.m_ppAttributes = row.m_ppAttributes;
    while (row.m_ppAttributes && row.m_ppAttributes[function.m_uAttributeCount]) ++function.m_uAttributeCount;
    // Other stages keep an argument count of 0.
    if (row.m_uType != kMTLFunctionTypeVertex) continue;
    // The stage-in attributes come through buffer 0, which holds no struct.
    entry->m_aTyped[0] = SMetalArgument{"vertexBuffer.0", kMTLArgumentTypeBuffer, 0, kMTLDataTypeNone, nullptr, 0};
    entry->m_aUntyped[0] = entry->m_aTyped[0];
    entry->m_uArguments = 1;
    if (!row.m_pUniforms) continue;
    // Members one after another, each starting at a multiple of 16 bytes
    // (a float3 takes the room of a float4, as in Metal's structs).
    u32 offset = 0;
    for (const SRecordedUniform* uniform = row.m_pUniforms; uniform->m_pName; ++uniform) {
      if (!entry->m_Members.Append(SMetalStructMember{uniform->m_pName, offset, kMTLDataTypeNone, nullptr})) {
        return false;
      }
      // Rounds the size up to a multiple of 16: 12 becomes 16, and 64 stays 64. Members of 64, 12
      // and 16 bytes start at 0, 64 and 80, and offset ends at 96, which becomes the size of the
      // struct.
      offset += (uniform->m_uSize + 15) & ~15u;
    }
    // Taken only after the loop, because an append may move the array and leave an earlier pointer
    // dangling.
    entry->m_Struct = SMetalStructType{entry->m_Members.GetData(), entry->m_Members.GetCount()};
    entry->m_aTyped[1] =
        SMetalArgument{"uniforms", kMTLArgumentTypeBuffer, 1, kMTLDataTypeStruct, &entry->m_Struct, offset};
    entry->m_aUntyped[1] = entry->m_aTyped[1];
    entry->m_aUntyped[1].m_pBufferStructType = nullptr;
    entry->m_uArguments = 2;
  }
  return true;
}

const SMetalFunction* CRecordingMetal::FindFunction(MetalHandle function) const {
  return function >= 1 && function <= m_Library.GetCount() ? &m_Library[u32(function - 1)]->m_Function : nullptr;
}

}  // namespace vost
