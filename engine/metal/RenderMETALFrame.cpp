// CRenderMETAL: frames, render targets, clears, the full-screen passes and
// capture.

#include "foundation/Memory.h"
#include "metal/FrameStateMETAL.h"
#include "metal/MetalViewDelegate.h"
#include "metal/RenderMETAL.h"
#include "metal/RenderTargetMETAL.h"
#include "platform/Platform.h"
#include "render/Shader.h"
#include "render/ShaderCopy.h"
#include "render/TGALoader.h"

#include <new>

namespace vost {

namespace {

void SetClearColor(SMetalColorAttachment& color, const Color4& clear) {
  color.m_adClearColor[0] = clear.r;
  color.m_adClearColor[1] = clear.g;
  color.m_adClearColor[2] = clear.b;
  color.m_adClearColor[3] = clear.a;
}

// The load actions of a pass that starts on a target: what is asked is
// cleared; otherwise the view's colour is kept and anything else may go. The
// view's stencil keeps the clear it was set up with, so every pass on the
// screen starts from a stencil of 0 that the x-ray draws can test.
void SetLoadActions(SMetalRenderPassDesc& pass, bool clearColor, bool clearDepth, bool view, const Color4& clear) {
  if (clearColor) {
    pass.m_Color.m_uLoadAction = kMTLLoadActionClear;
    SetClearColor(pass.m_Color, clear);
  } else {
    pass.m_Color.m_uLoadAction = view ? kMTLLoadActionLoad : kMTLLoadActionDontCare;
  }
  if (pass.m_Depth.m_hTexture != 0) {
    pass.m_Depth.m_uLoadAction = clearDepth ? kMTLLoadActionClear : kMTLLoadActionDontCare;
    pass.m_Depth.m_dClearDepth = 1.0;
  }
}

SMetalRenderPassDesc* PassOf(IRenderTarget* target) {
  auto* metal = KindCast<METAL_RenderTarget>(target);
  return metal ? metal->GetPassDescriptor() : nullptr;
}

bool IsView(IRenderTarget* target) { return target && target->GetType() == IRenderTarget::kTypeView; }

}  // namespace

// --- Frames -----------------------------------------------------------------------------------

void CRenderMETAL::BeginFrame() {
  CMetalFrameState& frame = CMetalFrameState::Get();
  CRenderDevice::BeginFrame();
  m_pCurrentTarget = nullptr;
  // Without Metal there is no frame to start (and none would ever complete).
  if (!frame.GetQueue()) return;
  if (frame.GetCommandBuffer()) CommitFrame(nullptr);
  frame.WaitForFrame();
  frame.SetCommandBuffer(frame.GetQueue()->CommandBuffer());
  // A buffer Metal would not make will not complete: its wait is given back.
  if (!frame.GetCommandBuffer()) frame.SignalFrame();
  VOSTMETALDelegate* view = frame.GetView();
  SMetalRenderPassDesc* pass = view ? view->GetRenderPassDescriptor() : nullptr;
  if (pass) {
    // The view's pass always starts cleared, whatever a target switch of the
    // last frame left in its actions: a clear before the first switch
    // relies on it.
    SetLoadActions(*pass, true, true, true, m_ClearColor);
    StartEncoder(*pass);
  } else {
    IMetalEncoder* old = frame.GetEncoder();
    if (old) old->EndEncoding();
    frame.SetEncoder(nullptr);
    ResetRenderState();
  }
}

void CRenderMETAL::StartEncoder(const SMetalRenderPassDesc& pass) {
  CMetalFrameState& frame = CMetalFrameState::Get();
  if (IMetalEncoder* old = frame.GetEncoder()) old->EndEncoding();
  IMetalCommandBuffer* buffer = frame.GetCommandBuffer();
  IMetalEncoder* encoder = buffer ? buffer->RenderCommandEncoder(pass) : nullptr;
  if (encoder) encoder->SetFrontFacingWinding(kMTLWindingCounterClockwise);
  frame.SetEncoder(encoder);
  ResetRenderState();
}

void CRenderMETAL::CommitFrame(IMetalDrawable* drawable) {
  CMetalFrameState& frame = CMetalFrameState::Get();
  IMetalCommandBuffer* buffer = frame.GetCommandBuffer();
  if (!buffer) return;
  if (IMetalEncoder* encoder = frame.GetEncoder()) encoder->EndEncoding();
  frame.SetEncoder(nullptr);
  if (drawable && frame.GetView()) frame.GetView()->AddCustomCommandsToBuffer(buffer);
  buffer->AddCompletedHandler(&CRenderMETAL::OnFrameCompleted, nullptr);
  if (drawable) buffer->PresentDrawable(drawable);
  buffer->Commit();
  frame.SetCommandBuffer(nullptr);
}

void CRenderMETAL::OnFrameCompleted(void*) { CMetalFrameState::Get().SignalFrame(); }

// --- Clears and targets --------------------------------------------------------------------

void CRenderMETAL::Clear(bool color, bool depth) {
  IRenderTarget* target = m_pCurrentTarget;
  if (depth && (!target || target->HasDepth() || target->GetType() == IRenderTarget::kTypeDepth)) {
    m_Draw.m_bDepthWrite = true;
  }
  CountClear();
  if (!target || (!color && !depth)) return;
  SMetalRenderPassDesc* pass = PassOf(target);
  if (!pass) return;
  // The pass keeps its slice: a cube target clears the face it draws into.
  SetLoadActions(*pass, color, depth, IsView(target), m_ClearColor);
  StartEncoder(*pass);
}

TSmartPtr<IRenderTarget> CRenderMETAL::CreateRenderTarget(const SRenderTargetDesc& desc) {
  TSmartPtr<IRenderTarget> target = new (std::nothrow) METAL_RenderTarget();
  if (!target || !target->Create(desc)) return TSmartPtr<IRenderTarget>();
  return target;
}

IRenderTarget* CRenderMETAL::SetRenderTarget(IRenderTarget* target, bool, bool clearDepth) {
  return SwitchRenderTarget(target, clearDepth, clearDepth, 0);
}

IRenderTarget* CRenderMETAL::SwitchRenderTarget(IRenderTarget* target, bool clearColor, bool clearDepth, u32 slice) {
  if (!CMetalFrameState::Get().GetCommandBuffer() && CMetalFrameState::Get().GetQueue()) BeginFrame();
  IRenderTarget* previous = m_pCurrentTarget;
  if (!target) target = CPlatform::Get() ? CPlatform::Get()->GetDefaultRenderTarget() : nullptr;
  if (target == m_pCurrentTarget) return previous;
  m_pCurrentTarget = target;
  CountTargetSwitch();
  SMetalRenderPassDesc* pass = PassOf(target);
  if (!pass) return previous;
  if (target->GetType() != IRenderTarget::kTypeDepth) pass->m_Color.m_uSlice = slice;
  SetLoadActions(*pass, clearColor && target->GetType() != IRenderTarget::kTypeDepth, clearDepth, IsView(target),
                 m_ClearColor);
  StartEncoder(*pass);
  return previous;
}

// --- Full-screen passes ---------------------------------------------------------------------

void CRenderMETAL::DrawFullScreenQuad() {
  CMetalFrameState& frame = CMetalFrameState::Get();
  IMetalEncoder* encoder = frame.GetEncoder();
  if (!encoder) return;
  ClearVertexLayout();
  m_aAttributes[0] = SVertexAttribute{kMTLVertexFloat2, 0, 0};
  m_iHighestAttribute = 0;
  m_uStride = 8;
  m_uUsedSlots = 1;
  BindPipelineState();
  // Recorded in the encoder state, so that the next record's draw sends its
  // own depth and cull state again.
  m_Encoder.BindDepthStencilState(*encoder, GetDepthStencilState(false, kMTLCompareAlways, kMTLCompareNever, 0, 0));
  m_Encoder.BindCullMode(*encoder, kMTLCullModeNone);
  encoder->SetVertexBuffer(frame.GetQuadBuffer(), 0, 0);
  encoder->DrawPrimitives(kMTLPrimitiveTriangleStrip, 0, 4);
}

void CRenderMETAL::DrawTarget(IRenderTarget* source, CShader* shader) {
  if (!m_pCurrentTarget || !source) return;
  CShaderCopy fallback(0);
  CShader* copy = shader ? shader : &fallback;
  if (!copy->BeginCopyMetal()) return;
  m_Encoder.SetModeWord(false, kBlendModeNone, m_Draw);
  source->BindTextureUnit(0);
  DrawFullScreenQuad();
  copy->EndCopyMetal();
  CountCopy();
}

void CRenderMETAL::CopyTarget(IRenderTarget* source, IRenderTarget* destination, CShader* shader) {
  if (!source || source == destination) return;
  IRenderTarget* previous = SetRenderTarget(destination, true, true);
  DrawTarget(source, shader);
  SetRenderTarget(previous, false, false);
}

void CRenderMETAL::CopyToTarget(IRenderTarget* destination, CShader* shader) {
  IRenderTarget* previous = SetRenderTarget(destination, true, true);
  CShaderCopy fallback(0);
  CShader* copy = shader ? shader : &fallback;
  if (copy->BeginCopyMetal()) {
    DrawFullScreenQuad();
    copy->EndCopyMetal();
    CountCopy();
  }
  SetRenderTarget(previous, false, false);
}

// --- Capture ----------------------------------------------------------------------------------

void CRenderMETAL::FinishGPUWork() {
  CMetalFrameState& frame = CMetalFrameState::Get();
  IMetalCommandBuffer* buffer = frame.GetCommandBuffer();
  if (!buffer) return;
  if (IMetalEncoder* encoder = frame.GetEncoder()) encoder->EndEncoding();
  frame.SetEncoder(nullptr);
  // Not the frame's end: no completion handler, so the frame semaphore is
  // given back once, by the buffer that ends the frame.
  buffer->Commit();
  buffer->WaitUntilCompleted();
  frame.SetCommandBuffer(frame.GetQueue() ? frame.GetQueue()->CommandBuffer() : nullptr);
  SMetalRenderPassDesc* pass = PassOf(GetDrawTarget());
  if (!pass) return;
  pass->m_Color.m_uLoadAction = kMTLLoadActionLoad;
  if (pass->m_Depth.m_hTexture != 0) pass->m_Depth.m_uLoadAction = kMTLLoadActionLoad;
  // Only the pass that carries on keeps the stencil; later passes clear it again.
  const u64 stencil = pass->m_Stencil.m_uLoadAction;
  if (pass->m_Stencil.m_hTexture != 0) pass->m_Stencil.m_uLoadAction = kMTLLoadActionLoad;
  StartEncoder(*pass);
  pass->m_Stencil.m_uLoadAction = stencil;
}

bool CRenderMETAL::CaptureToStream(IRenderTarget* target, IStream* stream) {
  if (!stream) return false;
  FlushQueues(0);
  IRenderTarget* previous = SetRenderTarget(target, false, false);
  const u32 width = target ? target->GetWidth() : GetWidth();
  const u32 height = target ? target->GetHeight() : GetHeight();
  // The colour the pass resolves into when it is multisampled.
  const SMetalRenderPassDesc* pass = PassOf(GetDrawTarget());
  MetalHandle texture = 0;
  if (pass) {
    texture = pass->m_Color.m_uStoreAction == kMTLStoreActionMultisampleResolve ? pass->m_Color.m_hResolveTexture
                                                                                : pass->m_Color.m_hTexture;
  }
  IMetalDevice* device = GetMetalDevice();
  SMetalTextureDesc desc;
  bool written = false;
  const bool readable = device && device->GetTextureDesc(texture, desc) && width != 0 && height != 0 &&
                        width <= 0xFFFF && height <= 0xFFFF;
  auto* bgra = readable ? static_cast<u8*>(Alloc(size_t(width) * height * 4)) : nullptr;
  if (bgra) {
    FinishGPUWork();
    for (size_t i = 0; i < size_t(width) * height * 4; ++i) bgra[i] = 0;
    // What lies outside the texture stays black.
    const u32 w = width < desc.m_uWidth ? width : desc.m_uWidth;
    const u32 h = height < desc.m_uHeight ? height : desc.m_uHeight;
    device->GetBytes(texture, bgra, width * 4, SMetalRegion{0, 0, w, h}, 0);
    // Metal's rows run from the top, each pixel B, G, R, A.
    written = WriteCaptureTGA(stream, width, height, {bgra, true, true});
  }
  Free(bgra);
  SetRenderTarget(previous, false, false);
  return written;
}

}  // namespace vost
