/*
 * Collects textured quads in a locked vertex buffer and plays them as batches. Init builds the
 * buffers and the screen transform; DrawBegin locks the vertices, the draw calls append to them,
 * and DrawEnd flushes, unlocks and submits. Quad, vertex and pending-index counters are shared by
 * all of these and return to zero at each submit, which lets RestartBatch reuse the buffer within
 * a frame. A change of texture, blend mode or shader type must go through Flush first, because
 * Flush stamps the pending quads with the values current at that moment. Flush also unbinds the
 * texture, so modes are set before binding.
 */
#include "draw2d/DrawBase.h"

#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/GlyphFont.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "foundation/Runtime.h"
#include "platform/Platform.h"
#include "render/RenderCall.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"

#include <cmath>
#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CDrawBase, "CDrawBase", IObject);

namespace {

constexpr u32 kInitialDrawCalls = 32;
/// Index and vertex stream usage words: triangles; the indices static, the
/// vertices re-specified over the range written.
constexpr u16 kIndexUsage = kUsageStatic;
constexpr u16 kVertexUsage = kUsageRespecify | kUsageRespecifyRange;
/// Blending by the blend word, no depth test or writes, no face culling.
constexpr u32 kBatchRecordFlags = RCF_TWO_SIDED | RCF_NO_DEPTH_WRITE | RCF_NO_DEPTH_TEST | RCF_TRANSPARENT;

struct SBlendName {
  const char* m_pName;
  i32 m_iCode;
};

// Several names may share a code. "sub" keeps a code of its own, although GetBlendWord gives it
// the same word as normal.
constexpr SBlendName kBlendNames[] = {
    {"normal", 0}, {"default", 0}, {"add", 1}, {"replace", 2}, {"sub", 3}, {"multiply", 4}, {"mul", 4}, {"mod", 5},
};

}  // namespace

// --- Colours -------------------------------------------------------------------------------------

u32 LerpDrawColor(u32 c0, u32 c1, float t) {
  // Written as a negated test so that a NaN t also returns c0.
  if (!(t > 0.0f)) return c0;
  if (t >= 1.0f) return c1;
  u32 result = 0;
  // Each of the four bytes is blended on its own, so alpha fades along with the colour and no
  // channel carries into the next.
  for (u32 shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((c0 >> shift) & 0xffu) * kByteToFraction;
    const float b = static_cast<float>((c1 >> shift) & 0xffu) * kByteToFraction;
    result |= DrawColorByte(a + (b - a) * t) << shift;
  }
  return result;
}

// --- Construction --------------------------------------------------------------------------------

CDrawBase::CDrawBase(u32 quads, bool yDown, float pixelScaleX, float pixelScaleY)
    : m_bYDown(yDown),
      m_uQuadCapacity(quads < kMaxQuadCapacity ? quads : kMaxQuadCapacity),
      m_uIndexCapacity(m_uQuadCapacity * 6),
      m_uVertexCapacity(m_uQuadCapacity * 4),
      m_vPixelScale{pixelScaleX, pixelScaleY},
      m_vInvPixelScale{pixelScaleX != 0.0f ? 1.0f / pixelScaleX : 0.0f,
                       pixelScaleY != 0.0f ? 1.0f / pixelScaleY : 0.0f} {
  // The index and vertex capacities are derived from the clamped quad capacity, which therefore
  // has to stay declared before them in the class. At the limit, 10922 quads need 65532 indices,
  // just inside 16 bits.
  m_aDrawCalls.Reserve(kInitialDrawCalls);
  m_TextBuilder.SetDrawer(this);
}

CDrawBase::~CDrawBase() {
  // Still locked means the drawer is destroyed between DrawBegin and DrawEnd; the lock is given
  // back with no vertices before the stream is released.
  if (m_pVertices) {
    if (CRenderDevice* device = CRenderDevice::Get()) device->UnlockVertexBuffer(m_VertexStream, 0);
    m_pVertices = nullptr;
  }
  m_VertexStream.Release();
  m_IndexStream.Release();
  // The listener is bound to this object, so it has to leave the event before the object goes.
  m_ResetListener.DisconnectAll();
  m_aDrawCalls.Clear();
}

// --- Set-up --------------------------------------------------------------------------------------

void CDrawBase::Init(CFontRegistry* fonts, CTileMap* tiles, bool notify) {
  // Both references are swapped before the early return, so a later call can change fonts and
  // tiles without rebuilding the buffers.
  m_spFontSet = fonts;
  m_spTileMap = tiles;
  if (m_bInitialised) return;

  if (CPlatform* platform = CPlatform::Get()) {
    TEventHandler<Event_Orientation>& event = platform->GetOrientationEvent();
    if (!m_ResetListener.IsConnectedTo(event) && m_ResetListener.Bind(this, &CDrawBase::OnDeviceReset)) {
      event.Connect(m_ResetListener);
    }
  }

  if (m_IndexStream.Create(kDataUInt16, m_uIndexCapacity, u16(kPrimitiveTriangles), kIndexUsage)) {
    if (auto* indices = static_cast<u16*>(m_IndexStream.Lock(0, m_uIndexCapacity))) {
      // Quad 1 has base 4 and gets the indices 4, 5, 6, 4, 6, 7. The highest quad, 10921, ends at
      // vertex 43687, which still fits a u16.
      for (u32 q = 0; q < m_uQuadCapacity; ++q) {
        const u16 base = static_cast<u16>(q * 4);
        u16* out = indices + q * 6;
        out[0] = base;
        out[1] = static_cast<u16>(base + 1);
        out[2] = static_cast<u16>(base + 2);
        out[3] = base;
        out[4] = static_cast<u16>(base + 2);
        out[5] = static_cast<u16>(base + 3);
      }
      m_IndexStream.Unlock();
    }
  }
  // Virtual, so a derived drawer supplies its own vertex format; this works here but would not
  // from the base constructor, where the override is not yet in effect.
  CreateVertexStream(m_uVertexCapacity);
  UpdateScreenFromDevice(notify);
  m_bInitialised = true;
}

bool CDrawBase::CreateVertexStream(u32 count) {
  return m_VertexStream.Create(kVertexFormat, count, u16(kPrimitiveTriangles), kVertexUsage);
}

void CDrawBase::OnDeviceReset(const Event_Orientation& /*event*/, CContext* /*context*/) {
  if (m_bInitialised) UpdateScreenFromDevice(true);
}

void CDrawBase::UpdateScreenFromDevice(bool notify) {
  CRenderDevice* device = CRenderDevice::Get();
  // Without a device the area is 0 by 0, and ApplyScreen then leaves the view scale at zero
  // instead of dividing by it.
  const float width = device ? static_cast<float>(device->GetWidth()) : 0.0f;
  const float height = device ? static_cast<float>(device->GetHeight()) : 0.0f;
  // A target 1280 pixels wide with a pixel scale of 2 gives 640 drawing units. A pixel scale of 0
  // has the inverse 0 and so an empty area.
  ApplyScreen(width * m_vInvPixelScale.x, height * m_vInvPixelScale.y, notify);
}

void CDrawBase::SetScreenSize(const Rect& rect, bool notify) {
  // The scale is replaced for good: a later UpdateScreenFromDevice also works with 1.
  m_vPixelScale = {1.0f, 1.0f};
  m_vInvPixelScale = {1.0f, 1.0f};
  ApplyScreen(rect.width, rect.height, notify);
}

void CDrawBase::ApplyScreen(float width, float height, bool notify) {
  // Adding a half rounds to the nearest whole unit, while m_rcView keeps the exact size.
  m_rcScreen = {0, 0, static_cast<i32>(width + 0.5f), static_cast<i32>(height + 0.5f)};
  m_rcView = {0.0f, 0.0f, width, height};

  // The view scales drawing units to the projection unit, the projection
  // maps that unit onto clip space (y flipped for a y-down target).
  m_View = Matrix43{};
  // For a width of 640, x = 320 becomes 320 * 256 / 640 = 128; the projection turns that into 128
  // * 2 / 256 - 1 = 0, the centre of clip space. The projection unit cancels out.
  m_View[0].x = width > 0.0f ? m_vProjectionUnit.x / width : 0.0f;
  m_View[1].y = height > 0.0f ? m_vProjectionUnit.y / height : 0.0f;
  m_View[2].z = 1.0f;
  m_Projection = Mat44{};
  m_Projection.m[0][0] = 2.0f / m_vProjectionUnit.x;
  m_Projection.m[1][1] = (m_bYDown ? -2.0f : 2.0f) / m_vProjectionUnit.y;
  m_Projection.m[2][2] = 1.0f;
  m_Projection.m[3][0] = -1.0f;
  // The offset goes with the sign of the y scale: for a y-down target y = 0 lands at +1, the top
  // edge, and the full height at -1.
  m_Projection.m[3][1] = m_bYDown ? 1.0f : -1.0f;
  m_Projection.m[3][2] = 1.0f;
  m_Projection.m[3][3] = 1.0f;

  m_rcFullScreen = {0, 0, m_rcScreen.w + 1, m_rcScreen.h + 1};
  m_rcClip = m_rcFullScreen;
  if (notify) OnScreenSize({width, height});
}

// --- The frame -----------------------------------------------------------------------------------

bool CDrawBase::CanDraw() const { return m_bInitialised && m_spTileMap && m_spTileMap->GetTileCount() > 0; }

void CDrawBase::DrawBegin(const char* file, const char* function, int line) {
  m_sBeginSite.Format("%s(%d) : %s", file, line, function);
  // Counted before the CanDraw test, as DrawEnd also counts down before its own, so the count
  // stays balanced when nothing can be drawn.
  ++m_iNesting;
  m_bDrawing = true;
  if (!CanDraw()) return;

  // Each begin starts over at quad 0. The shader type, the colours and the scales are not reset
  // and carry over from the previous bracket.
  m_uQuadCount = 0;
  m_uVertexCount = 0;
  m_uPendingFirstIndex = 0;
  m_uTextFlags = 0;
  m_iBlendMode = 0;
  m_iAlign = 0;
  m_bClip = false;
  m_pfnVertexCallback = nullptr;
  m_pVertices = static_cast<u8*>(m_VertexStream.Lock(0, m_uVertexCapacity));
  // The invalidation waits until here so that a font in use is not dropped in the middle of a
  // bracket. The font pointer is not counted and may belong to the scaled set, so both go
  // together.
  if (m_bFontSetInvalid) {
    m_pFont = nullptr;
    m_spScaledFontSet.Reset();
    m_bFontSetInvalid = false;
  }
}

void CDrawBase::DrawEnd(const char* file, const char* function, int line, u32 flags) {
  m_sEndSite.Format("%s(%d) : %s", file, line, function);
  --m_iNesting;
  if (!CanDraw()) return;

  // This hook runs ahead of the last flush, so quads it adds still make it into the final batch.
  OnBeforeLastFlush();
  Flush();
  SubmitBatches(flags);
  OnAfterSubmit();
  m_pVertices = nullptr;
  m_spTexture.Reset();
  m_pPlate = nullptr;
  m_bDrawing = false;
  m_pfnVertexCallback = nullptr;
}

void CDrawBase::DrawBeginUntracked() { DrawBegin("Untracked - used Draw_Begin macro instead", "Untracked", 1); }

void CDrawBase::DrawEndUntracked(u32 flags) {
  DrawEnd("Untracked - used Draw_End macro instead", "Untracked", 1, flags);
}

// --- Batches -------------------------------------------------------------------------------------

void CDrawBase::Flush() {
  // This tests the whole buffer, not the pending run. With earlier quads but none since the last
  // flush, a record with zero indices is added, which RenderBatch skips.
  if (m_uQuadCount == 0) {
    m_spTexture.Reset();
    m_pPlate = nullptr;
    return;
  }
  // A list that cannot grow loses this batch rather than the frame.
  if (SDrawCall* call = m_aDrawCalls.AppendNew()) {
    call->m_uFirstIndex = static_cast<u16>(m_uPendingFirstIndex);
    // With 3 quads already recorded the pending start is 18; at 5 quads the new batch has 30 - 18
    // = 12 indices, the last two quads.
    call->m_uIndexCount = static_cast<u16>(m_uQuadCount * 6 - m_uPendingFirstIndex);
    call->m_uBlendMode = static_cast<u8>(m_iBlendMode);
    call->m_iShaderType = m_iShaderType;
    call->m_uClip = m_bClip ? 1 : 0;
    if (m_bClip) call->m_rcClip = m_rcClip;
    // A bound plate's texture takes precedence over the bare one. The record holds its own
    // reference because the binding is cleared just below.
    call->m_spTexture = m_pPlate ? m_pPlate->GetTexture() : m_spTexture.Get();
  }
  m_uPendingFirstIndex = m_uQuadCount * 6;
  m_spTexture.Reset();
  m_pPlate = nullptr;
}

void CDrawBase::SubmitBatches(u32 flags) {
  CRenderDevice* device = CRenderDevice::Get();
  // The buffer is unlocked before any batch is played, since the batches draw from it.
  if (m_pVertices) {
    if (device) device->UnlockVertexBuffer(m_VertexStream, m_uVertexCount);
    // Unlocked memory is not ours to write: RestartBatch locks again.
    m_pVertices = nullptr;
  }
  if (device && (flags & 1) == 0) {
    device->SetProjection(m_Projection);
    device->SetView(m_View);
  }
  // Records are played in the order they were closed, which keeps later quads on top when there is
  // no depth test.
  for (u32 i = 0; i < m_aDrawCalls.GetCount(); ++i) RenderBatch(m_aDrawCalls[i]);
  m_aDrawCalls.RemoveAt(0, m_aDrawCalls.GetCount());

  m_spTexture.Reset();
  m_pPlate = nullptr;
  // Indices and vertices count from the start of the buffer again, so all counters have to be
  // reset together.
  m_uPendingFirstIndex = 0;
  m_uQuadCount = 0;
  m_uVertexCount = 0;
}

void CDrawBase::RenderBatch(const SDrawCall& call) {
  CRenderDevice* device = CRenderDevice::Get();
  if (call.m_uIndexCount == 0 || !device) return;

  CRenderCall record;
  record.m_uFlags = kBatchRecordFlags;
  record.m_eBlendMode = GetBlendWord(call.m_uBlendMode);
  // Vertex colours: text colours, fades and gradients live there.
  record.m_eColorMode = 0;
  record.m_pVertexStream = &m_VertexStream;
  record.m_pIndexStream = &m_IndexStream;
  // The shader-parameter node rides as the record's owner: the fade kinds
  // read their window from the owner's bag.
  record.m_pOwner = m_ShaderParam.Get();
  record.m_apTextures[0] = call.m_spTexture.Get();

  // The scissor is device state that outlasts a batch, so it is either set or turned off for each
  // one.
  if (call.m_uClip) {
    device->SetScissorClamped(call.m_rcClip.x, call.m_rcClip.y, call.m_rcClip.w, call.m_rcClip.h, 1);
  } else {
    device->DisableScissor();
  }
  record.SetShader(CShaderManager::GetShader(static_cast<u32>(call.m_iShaderType)), nullptr);
  device->Submit(record, call.m_uFirstIndex, call.m_uIndexCount, kPrimitiveTriangles, RQ_IMMEDIATE);
}

bool CDrawBase::RestartBatch() {
  if (!m_bRestartAllowed || !m_pVertices) return false;
  // Flush and SubmitBatches clear the binding, so it is saved first; the counted pointer keeps the
  // texture alive meanwhile.
  CDrawPlate* plate = m_pPlate;
  TSmartPtr<CTexture> texture = m_spTexture;

  Flush();
  SubmitBatches(0);
  m_pVertices = static_cast<u8*>(m_VertexStream.Lock(0, m_uVertexCapacity));

  if (plate) {
    // BindPlate flushes too, but with the quad count back at 0 that flush records nothing.
    BindPlate(plate);
  } else {
    m_spTexture = texture;
  }
  return m_pVertices != nullptr;
}

void CDrawBase::BindPlate(CDrawPlate* plate) {
  if (!plate || plate == m_pPlate) return;
  // Flush comes first: it needs the old binding for the pending quads and then clears it, so
  // assigning earlier would lose the new plate.
  Flush();
  m_spTexture = plate->GetTexture();
  m_pPlate = plate;
}

void CDrawBase::BindTexture(CTexture* texture) {
  // Binding a plate also fills m_spTexture, so asking for that plate's own texture leaves the
  // plate bound and the batch whole.
  if (texture == m_spTexture.Get()) return;
  Flush();
  m_spTexture = texture;
  m_pPlate = nullptr;
}

void CDrawBase::AddVertex(u32 color, float x, float y, float u, float v) {
  if (!m_pVertices) return;
  // The callback receives pointers and may alter position, uv and colour before they are stored.
  if (m_pfnVertexCallback) m_pfnVertexCallback(&x, &y, &u, &v, &color, m_pVertexCallbackData);
  // The emitters check the quad capacity; a caller adding vertices of its
  // own must not run past the buffer either.
  if (m_uVertexCount >= m_uVertexCapacity) return;
  const SDrawVertex vertex{x, y, color, u, v};
  std::memcpy(m_pVertices + size_t(m_uVertexCount) * m_VertexStream.m_uStride, &vertex, sizeof(vertex));
  ++m_uVertexCount;
}

void CDrawBase::SetVertexCallback(DrawVertexCallback callback, void* data) {
  m_pfnVertexCallback = callback;
  m_pVertexCallbackData = data;
}

void CDrawBase::ClearVertexCallback() {
  m_pfnVertexCallback = nullptr;
  m_pVertexCallbackData = nullptr;
}

// --- Render modes --------------------------------------------------------------------------------

u32 CDrawBase::GetBlendWord(i32 blendMode) {
  switch (blendMode) {
    case 1:
      return 3;
    case 2:
      return 8;
    case 4:
      return 9;
    case 5:
      return 5;
    default:
      // Normal, and "sub", which is drawn as normal.
      return 1;
  }
}

i32 CDrawBase::FindBlendMode(const char* name) {
  if (!name) return -1;
  for (const SBlendName& entry : kBlendNames) {
    if (EqualsFoldedAscii(entry.m_pName, name)) return entry.m_iCode;
  }
  return -1;
}

void CDrawBase::SetRenderMode(i32 blendMode, i32 shaderType) {
  if (blendMode == m_iBlendMode && shaderType == m_iShaderType) return;
  // The flush has to come before the assignments, or quads already written would be recorded with
  // the new mode.
  Flush();
  m_iBlendMode = blendMode;
  m_iShaderType = shaderType;
}

void CDrawBase::SetBlendModeByName(const String& name) {
  const i32 found = FindBlendMode(name.GetCStr());
  // An unknown or null name becomes code 0, normal, where FindBlendMode reports -1.
  const i32 code = found < 0 ? 0 : found;
  if (code == m_iBlendMode && m_iShaderType == 0) return;
  Flush();
  m_iBlendMode = code;
  m_iShaderType = 0;
}

void CDrawBase::SetRenderParam(i32 shaderType) {
  if (shaderType == m_iShaderType) return;
  Flush();
  m_iShaderType = shaderType;
}

void CDrawBase::ClearRenderParam() {
  if (m_iShaderType == 0) return;
  Flush();
  m_iShaderType = 0;
}

// There is no flush here: RenderBatch takes the node when it plays, so a new node also applies to
// batches already recorded.
void CDrawBase::SetShaderParam(const CDBNodePtr& node) { m_ShaderParam = node; }

void CDrawBase::SetShaderValue(const char* name, const Vec2& value) {
  if (!name || !m_ShaderParam.IsValid()) return;
  CDBNode::SetVec2ByURL(m_ShaderParam, CDBURL(name), value);
}

// --- Fonts ---------------------------------------------------------------------------------------

CFontRegistry* CDrawBase::GetFontSet() {
  if (m_spScaledFontSet && !UseGlobalFontSet()) return m_spScaledFontSet.Get();
  return m_spFontSet.Get();
}

void CDrawBase::SetFont(i32 index) {
  // The scaled set is built once, on the first selection that has both fonts and tiles to build
  // from, and is kept until DrawBegin drops it.
  if (CanScaleFontSet() && !m_spScaledFontSet && m_spFontSet && m_spFontSet->GetFontCount() > 0 && m_spTileMap &&
      m_spTileMap->GetTileCount() > 0) {
    m_spScaledFontSet = m_spFontSet->BuildScaled(m_spTileMap.Get(), GetFontSetScale());
  }
  // Looked up after the build, so that the index is resolved in the scaled set when the drawer
  // uses one.
  CFontRegistry* set = GetFontSet();
  if (set && index >= 0 && static_cast<u32>(index) < set->GetFontCount()) m_pFont = set->GetFont(u32(index));
}

void CDrawBase::SetDefaultFont() {
  if (CFontRegistry* set = GetFontSet()) SetFont(set->GetDebugFontIndex());
}

void CDrawBase::SetFontByName(const char* name) {
  CFontRegistry* set = GetFontSet();
  if (!set || !name) return;
  if (CGlyphFont* font = set->FindFont(name)) m_pFont = font;
}

u32 CDrawBase::GetFontIndex(const char* name) {
  CFontRegistry* set = GetFontSet();
  return set && name ? set->GetFontIndex(name) : 0;
}

// --- Colours and tiles ---------------------------------------------------------------------------

void CDrawBase::PushShadowColor() {
  m_auSavedColors[0] = m_uColor0;
  m_auSavedColors[1] = m_uColor1;
  // The alpha byte stays and the rest becomes white: 0x80ff0000 turns into 0x80ffffff.
  m_uColor0 = (m_uColor0 & 0xff000000u) | 0x00ffffffu;
  m_uColor1 = (m_uColor1 & 0xff000000u) | 0x00ffffffu;
}

void CDrawBase::PopColor() {
  m_uColor0 = m_auSavedColors[0];
  m_uColor1 = m_auSavedColors[1];
}

CPlateTile* CDrawBase::GetFlatTile() {
  if (!m_spTileMap) return nullptr;
  // The bound plate is tried first because switching to another one would close the batch.
  if (m_pPlate && m_pPlate->GetFlatTile()) return m_pPlate->GetFlatTile();
  for (u32 i = 0; i < m_spTileMap->GetPlateCount(); ++i) {
    CDrawPlate* plate = m_spTileMap->GetPlate(i);
    if (plate && plate->GetFlatTile()) {
      BindPlate(plate);
      return plate->GetFlatTile();
    }
  }
  return nullptr;
}

CPlateTile* CDrawBase::FindTile(const char* name) const { return m_spTileMap ? m_spTileMap->FindTile(name) : nullptr; }

void CDrawBase::DrawLineGraph(const Rect& area, const TArray<float>& values, float thickness) {
  const u32 n = values.GetCount();
  if (n < 2) return;
  float lo = values[0];
  float hi = values[0];
  for (u32 i = 1; i < n; ++i) {
    lo = values[i] < lo ? values[i] : lo;
    hi = values[i] > hi ? values[i] : hi;
  }
  // Nearly equal values would make the division by hi - lo below blow up, so a flat series draws
  // nothing.
  if (std::fabs(hi - lo) < 0.0001f) return;

  auto point = [&](u32 i) {
    float t = (values[i] - lo) / (hi - lo);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    // The vertical part is flipped because y grows downwards: for values from 2 to 6, a 5 has t =
    // 0.75 and lies a quarter of the height below the top.
    return Vec2{area.x + area.width * static_cast<float>(i) / static_cast<float>(n), area.y + area.height * (1.0f - t)};
  };
  // The tile comes from the plate already bound; without one, or when it has no flat tile, the
  // graph is not drawn.
  CPlateTile* flat = m_pPlate ? m_pPlate->GetFlatTile() : nullptr;
  if (!flat) return;
  Vec2 previous = point(0);
  for (u32 i = 1; i < n; ++i) {
    const Vec2 current = point(i);
    const Vec2 d = current - previous;
    const float lengthSq = d.x * d.x + d.y * d.y;
    // Segments shorter than about 0.32 units (the root of 0.1) are skipped.
    if (lengthSq >= 0.1f) {
      const float length = std::sqrt(lengthSq);
      // The tile's length runs along its vertical side, so a segment straight down has angle 0 and
      // one to the right -pi/2. m_fAngle is left at the last segment's angle.
      m_fAngle = std::atan2(-d.x, d.y);
      const i32 align = m_iAlign;
      // Centre alignment makes the segment's midpoint the centre of the tile; the caller's
      // alignment is put back after each draw.
      m_iAlign = kAlignCentre;
      DrawTile(Rect{previous.x + d.x * 0.5f, previous.y + d.y * 0.5f, thickness, length}, flat, kTileRotated, 0);
      m_iAlign = align;
    }
    previous = current;
  }
}

}  // namespace vost
