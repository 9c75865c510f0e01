/*
 * Maps the 2D drawer's quads onto planes in the world by overriding where a vertex lands, how the
 * vertex buffer is laid out and how a batch is submitted. Batching and the index buffer stay those
 * of the base drawer. Begin3D opens the base bracket, quads then pass through AddVertex, and End3D
 * applies the camera before closing the bracket, because closing plays the recorded batches.
 * Slots, origin and depth mode outlast a block.
 */
#include "draw2d/Draw3D.h"

#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGCamera.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CDraw3D, "CDraw3D", CDraw2D);

namespace {

struct SDraw3DVertex {
  Vec3 m_vPosition;
  u32 m_uColor;
  float m_fU;
  float m_fV;
};
// AddVertex3D copies this struct whole but steps by the stream's stride, so both must agree: 12
// bytes of position, 4 of colour and 8 of uv.
static_assert(sizeof(SDraw3DVertex) == 24, "the stride of the 3D drawer's vertex format");

}  // namespace

CDraw3D::CDraw3D() : CDraw2D(kQuads, true, 1.0f, 1.0f) {
  m_RenderCall.m_uFlags = kDefaultRenderFlags;
  for (u32 i = 0; i < kSlots; ++i) {
    m_aSlotExtents[i] = {1.0f, 1.0f};
    m_aSlots[i] = kMatrix33Identity;
  }
}

bool CDraw3D::CreateVertexStream(u32 count) {
  return m_VertexStream.Create(kVertexFormat, count, u16(kPrimitiveTriangles), kUsageRespecify | kUsageRespecifyRange);
}

// --- Slots ----------------------------------------------------------------------------------------

void CDraw3D::SetSlotAxes(u32 slot, const Vec3& xAxis, const Vec3& yAxis, const Vec2& extents) {
  if (slot >= kSlots) return;
  m_aSlotExtents[slot] = extents;
  // With xAxis (1, 0, 0) and extents.x 2 the row is (-2, 0, 0), so x = 3 lands at -6 from the
  // origin.
  m_aSlots[slot].rows[0] = xAxis * -extents.x;
  m_aSlots[slot].rows[1] = yAxis * -extents.y;
}

void CDraw3D::SelectSlot(u32 slot) {
  if (slot < kSlots) m_iSlot = slot;
}

void CDraw3D::SetDepthMode(bool depthTest, bool depthWrite, bool greater) {
  // RenderBatch reads the mode when a batch is played, not when it is recorded, so the last mode
  // set before End3D holds for all batches still waiting.
  u32& flags = m_RenderCall.m_uFlags;
  flags = depthTest ? flags & ~u32(RCF_NO_DEPTH_TEST) : flags | RCF_NO_DEPTH_TEST;
  flags = depthWrite ? flags & ~u32(RCF_NO_DEPTH_WRITE) : flags | RCF_NO_DEPTH_WRITE;
  m_bDepthGreater = greater ? 1 : 0;
}

// --- Vertices -------------------------------------------------------------------------------------

void CDraw3D::AddVertex(u32 color, float x, float y, float u, float v) {
  if (!m_pVertices) return;
  if (m_pfnVertexCallback) m_pfnVertexCallback(&x, &y, &u, &v, &color, m_pVertexCallbackData);
  const Matrix33& slot = m_aSlots[m_iSlot];
  // Slot and origin are applied per vertex, so changing them between quads needs no flush.
  AddVertex3D(slot.rows[0] * x + slot.rows[1] * y + m_vOrigin, color, u, v);
}

void CDraw3D::AddVertex3D(const Vec3& position, u32 color, float u, float v) {
  if (!m_pVertices || m_uVertexCount >= m_uVertexCapacity) return;
  const SDraw3DVertex vertex{position, color, u, v};
  std::memcpy(m_pVertices + size_t(m_uVertexCount) * m_VertexStream.m_uStride, &vertex, sizeof vertex);
  ++m_uVertexCount;
}

// --- The block ------------------------------------------------------------------------------------

void CDraw3D::Begin3D(CSGCamera* camera) {
  m_spCamera = camera;
  m_uShapeOption = 0;
  DrawBeginUntracked();
  // Quads off the screen still lie on the plane: nothing is culled.
  const float reach = kClipReachHigh - kClipReachLow;
  // The rectangles hold a size, not a far corner: 2000 - (-1000) gives 3000 each way.
  m_rcView = {kClipReachLow, kClipReachLow, reach, reach};
  m_rcClip = {i32(kClipReachLow), i32(kClipReachLow), i32(reach), i32(reach)};
  SetPixelSnap(false);
}

void CDraw3D::End3D() {
  if (m_spCamera) m_spCamera->Apply();
  m_uShapeOption = 1;
  // Bit 0: the camera's view and projection stay.
  DrawEndUntracked(1);
  m_spCamera.Reset();
  m_rcView = {0.0f, 0.0f, float(m_rcScreen.w), float(m_rcScreen.h)};
  m_rcClip = m_rcFullScreen;
  m_bClip = false;
  SetPixelSnap(true);
}

void CDraw3D::RenderBatch(const SDrawCall& call) {
  CRenderDevice* device = CRenderDevice::Get();
  if (call.m_uIndexCount == 0 || !device) return;

  CRenderCall record = m_RenderCall;
  record.m_apTextures[0] = call.m_spTexture.Get();
  record.m_eBlendMode = GetBlendWord(call.m_uBlendMode);
  // Vertex colours: the drawer's colours and fades live there.
  record.m_eColorMode = 0;
  record.m_pVertexStream = &m_VertexStream;
  record.m_pIndexStream = &m_IndexStream;
  record.m_pMaterialParams = m_ShaderParam.Get();
  // This is device state and not part of the record, so it is put back to false after the submit.
  device->SetDepthGreater(m_bDepthGreater != 0);
  // The batch's own shader type is not read here, though changing it still splits batches.
  record.SetShader(CShaderManager::GetShader(CShaderManager::kTypeDefault), nullptr);
  if (call.m_uClip) {
    device->SetScissorClamped(call.m_rcClip.x, call.m_rcClip.y, call.m_rcClip.w, call.m_rcClip.h, 1);
  } else {
    device->DisableScissor();
  }
  device->Submit(record, call.m_uFirstIndex, call.m_uIndexCount, kPrimitiveTriangles, RQ_IMMEDIATE);
  device->SetDepthGreater(false);
}

}  // namespace vost
