/*
 * Tracks the rating stars and a stack of losses waiting to be shown. MarkLost pushes onto the
 * stack, and PopLoss, shared by MarkLost and LoseLast, takes the newest entry off. Draw works out
 * the cells with GetStarCells and stores each star's cell and fill while the star shader is set.
 */
#include "notices/UIRating.h"

#include "draw2d/Draw2D.h"
#include "foundation/FourCC.h"
#include "render/RenderDevice.h"
#include "render/ShaderManager.h"

#include <new>

namespace vost {

namespace {

// The game's default shader, which the stars are drawn with.
constexpr u32 kStarShader = FourCC("ALPa");

constexpr const char* kSource = "UIRating.cpp";
constexpr const char* kFunction = "Draw";

}  // namespace

TSmartPtr<UIRating> UIRating::Create() { return TSmartPtr<UIRating>(new (std::nothrow) UIRating()); }

void UIRating::Reset() {
  for (SStar& star : m_aStars) {
    // kActive is 1, so a star needs at least two clips to have one for it.
    if (star.m_uEventCount >= 2) SetStarState(star, kActive);
  }
}

void UIRating::Fill(u32 index) {
  if (index < kStarCount) SetStarState(m_aStars[index], kFilled);
}

// The index is not range-checked here; PopLoss does that. With 0 and 2 pending, MarkLost(0, true)
// pushes nothing, shows star 2 and leaves 0 pending.
void UIRating::MarkLost(u32 index, bool now) {
  if (m_aPendingLosses.Find(index) == TArray<u32>::kNotFound) m_aPendingLosses.Append(index);
  // The loss shown is the most recent one pushed, which need not be `index`
  // when that was pending already.
  if (now) PopLoss();
}

void UIRating::LoseLast() { PopLoss(); }

u32 UIRating::GetPendingLoss(u32 depth) const {
  // With 0 then 2 pushed, depth 0 gives 2, depth 1 gives 0 and depth 2 gives kStarCount. Testing
  // the depth first keeps the unsigned subtraction from wrapping.
  const u32 count = m_aPendingLosses.GetCount();
  return depth < count ? m_aPendingLosses[count - 1 - depth] : kStarCount;
}

void UIRating::PopLoss() {
  if (m_aPendingLosses.IsEmpty()) return;
  const u32 index = m_aPendingLosses[m_aPendingLosses.GetCount() - 1];
  m_aPendingLosses.RemoveAt(m_aPendingLosses.GetCount() - 1);
  if (index < kStarCount) SetStarState(m_aStars[index], kLost);
}

TArray<Rect> UIRating::GetStarCells(const CDraw2D& draw, const Rect* area) {
  Rect strip;
  if (area) {
    strip = *area;
  } else {
    const Rect& view = draw.m_rcView;
    const Vec2 d = UIScale::Vec2(Vec2{0.0f, 40.0f});
    // For a view at x 0 and 1200 wide, with d.x of 0, the strip is 300 wide from x 450, and its
    // cells start at 450, 550 and 650.
    strip = {view.x + view.width * 0.5f + d.x - view.width * 0.25f * 0.5f, view.y + d.y, view.width * 0.25f,
             view.height * 0.1f};
  }
  TArray<Rect> cells;
  for (u32 i = 0; i < kStarCount; ++i) {
    const float w = strip.width / static_cast<float>(kStarCount);
    cells.Append({strip.x + w * static_cast<float>(i), strip.y, w, strip.height});
  }
  return cells;
}

void UIRating::Draw(CDraw2D* draw, const float (&fills)[kStarCount], const Rect* area) {
  if (!draw) return;
  const TArray<Rect> cells = GetStarCells(*draw, area);
  const bool wasDrawing = draw->m_bDrawing;
  if (wasDrawing) draw->DrawEnd(kSource, kFunction, __LINE__, 0);
  // Without a device the stars keep their former cells and fills, but the 2D block closed above is
  // still reopened below.
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->Clear(false, true);
    CShaderManager* shaders = CShaderManager::Get();
    device->SetShaderOverride(shaders ? shaders->GetShaderByType(kStarShader) : nullptr);
    for (u32 i = 0; i < kStarCount; ++i) {
      m_aStars[i].m_Cell = cells[i];
      m_aStars[i].m_fFill = fills[i];
      device->FlushQueues(0);
    }
    // Cleared before the 2D block reopens, so that the star shader does not stay set for later
    // drawing.
    device->SetShaderOverride(nullptr);
    device->FlushQueues(0);
  }
  if (wasDrawing) draw->DrawBegin(kSource, kFunction, __LINE__);
}

bool UIRating::SetStarState(SStar& star, u32 state) { return state < star.m_uEventCount; }

}  // namespace vost
