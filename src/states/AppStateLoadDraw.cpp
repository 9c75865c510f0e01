// The loading screen of the stage loading state: the picture, the chapter
// and floor in the top-right corner, the hint panel along the bottom, the
// band above it with "ui_loading" or, once loaded, the pulsing tap prompt,
// and the elevator screen over everything. Sizes are at a UI scale of 1.

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "frontend/LoadScreen.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIElevator.h"
#include "input/GameInput.h"
#include "render/RenderDevice.h"
#include "states/AppStateLoad.h"

#include <algorithm>

namespace vost {

namespace {

constexpr const char* kSource = "src/AppStateLoad";
constexpr const char* kFunction = "OnEvent";

constexpr float kHeaderRight = 100.0f;
constexpr float kHeaderTop = 50.0f;
constexpr float kPanelHeight = 210.0f;
constexpr float kPanelMargin = 20.0f;
constexpr float kBandHeight = 80.0f;
constexpr float kBandGap = 30.0f;
constexpr float kBandTextDrop = 3.0f;
constexpr float kBandAlpha = 0.8f;
constexpr float kPanelAlpha = 0.7f;
/// Where the hint's body starts, from the title's corner, and how much
/// narrower it is than the title's room.
constexpr float kHintBodyDown = 60.0f;
constexpr float kHintBodyIndent = 50.0f;
/// A hint body too long for its panel shrinks by this factor a step, to
/// no less than the least scale.
constexpr float kHintBodyShrink = 0.95f;
constexpr float kHintBodyLeastScale = 0.4f;
/// The prompt grows by up to this share (times (1 - pulse)^3).
constexpr float kPromptGrowth = 0.10125f;

constexpr i32 kFontBand = 11;
constexpr i32 kFontChapter = 12;
constexpr i32 kFontFloor = 10;
constexpr i32 kFontHintTitle = 10;
constexpr i32 kFontHintBody = 7;

float S(float v) { return UIScale::Float(v); }

u32 White(float alpha) { return (DrawColorByte(alpha) << 24) | 0x00FFFFFFu; }

u32 Black(float alpha) { return DrawColorByte(alpha) << 24; }

}  // namespace

void CAppStateLoad::OnDraw(const Event_Draw&, CContext*) {
  CDraw2D* draw = m_pGameApp ? m_pGameApp->GetDraw2D() : nullptr;
  if (!draw) return;
  if (CRenderDevice* device = CRenderDevice::Get()) {
    device->SetClearColor(Color4{1.0f, 0.0f, 0.0f, 0.0f});
    device->Clear(true, true);
  }
  draw->DrawBegin(kSource, kFunction, __LINE__);
  CLoadScreen::Draw(draw, 1.0f);
  const Rect screen = draw->m_rcView;
  DrawHeader(*draw, screen.x + screen.width - S(kHeaderRight), screen.y + S(kHeaderTop), 1.0f);
  DrawHintPanel(*draw, Rect{screen.x, screen.y + screen.height - S(kPanelHeight), screen.width, S(kPanelHeight)}, 1.0f);
  DrawBand(*draw);
  draw->DrawEnd(kSource, kFunction, __LINE__, 0);
  if (UIElevator* elevator = m_pGameApp->GetElevatorScreen()) elevator->Draw(draw);
}

void CAppStateLoad::DrawBand(CDraw2D& draw) {
  const Rect screen = draw.m_rcView;
  const float height = S(kBandHeight);
  const float top = (screen.y + screen.height - S(kPanelHeight)) - height - S(kBandGap);
  const float half = screen.width / 2.0f;
  // Darkest in the middle, fading out towards both edges.
  draw.m_iAlign = 0;
  draw.m_uColor0 = Black(0.0f);
  draw.m_uColor1 = Black(kBandAlpha);
  draw.DrawRect(Rect{screen.x, top, half, height}, kTileGradientH, 0);
  std::swap(draw.m_uColor0, draw.m_uColor1);
  draw.DrawRect(Rect{screen.x + half, top, half, height}, kTileGradientH, 0);

  draw.m_iAlign = kAlignCentre;
  draw.SetFont(kFontBand);
  const float x = screen.x + screen.width / 2.0f;
  const float y = top + height / 2.0f + S(kBandTextDrop);
  CTextBuilder& text = draw.GetTextBuilder();
  if (!m_bLoaded) {
    draw.m_uColor0 = White(1.0f);
    CLocString loading("ui_loading");
    text.Start(loading.c_str()).Write(x, y, 0);
    return;
  }
  const float inverse = 1.0f - m_fPulse;
  draw.m_fUniformScale = 1.0f + std::clamp(inverse * inverse * inverse * kPromptGrowth, 0.0f, 1.0f);
  const bool gamepad = m_pGameApp->GetGameInput().IsGamepadMode();
  draw.m_uColor0 = White(gamepad ? 1.0f : std::clamp(1.0f - 0.5f * m_fPulse, 0.0f, 1.0f));
  draw.SetPixelSnap(false);
  CLocString prompt = m_pGameApp->GetGameInput().GetPromptKey("ui_tap_to_start");
  text.Start(prompt.c_str()).Write(x, y, kTileScaled);
  draw.SetPixelSnap(true);
}

void CAppStateLoad::DrawHeader(CDraw2D& draw, float right, float top, float opacity) {
  draw.m_uColor0 = White(std::clamp(opacity, 0.0f, 1.0f));
  draw.m_iAlign = 0;
  CTextBuilder& text = draw.GetTextBuilder();
  draw.SetFont(kFontChapter);
  // Measured on the whole text: a text being revealed grows to the right
  // from a fixed left edge.
  float width = text.Start(m_ChapterText.GetFullText().GetCStr()).Measure();
  text.Start(m_ChapterText.GetShownText().GetCStr()).Write(right - width, top, 0);
  top += draw.GetFontHeight(0);
  draw.SetFont(kFontFloor);
  width = text.Start(m_FloorText.GetFullText().GetCStr()).Measure();
  text.Start(m_FloorText.GetShownText().GetCStr()).Write(right - width, top, 0);
}

void CAppStateLoad::DrawHintPanel(CDraw2D& draw, const Rect& rect, float opacity) {
  draw.m_iAlign = 0;
  draw.m_uColor0 = Black(std::clamp(opacity * kPanelAlpha, 0.0f, 1.0f));
  draw.DrawRect(rect, 0, 0);
  const float margin = S(kPanelMargin);
  Rect inner{rect.x + margin, rect.y + margin, std::max(rect.width - 2.0f * margin, 0.0f),
             std::max(rect.height - 2.0f * margin, 0.0f)};
  const u32 alpha = DrawColorByte(std::clamp(opacity, 0.0f, 1.0f)) << 24;
  draw.m_uColor0 = alpha | 0x00FFFFFFu;
  draw.SetFont(kFontHintTitle);
  CTextBuilder& text = draw.GetTextBuilder();
  text.Start(m_HintTitle.c_str()).Write(inner.x, inner.y, 0);
  inner.y += S(kHintBodyDown);
  inner.x += S(kHintBodyIndent);
  inner.width -= S(2.0f * kHintBodyIndent);
  draw.SetFont(kFontHintBody);
  draw.m_uColor0 = alpha | 0x007F7F7Fu;
  // The body's large letters take two lines or more for most hints, more
  // than the panel holds below the title: it shrinks until its lines end
  // inside the panel's margin rather than below the screen's edge.
  const float width = inner.width - S(20.0f);
  const float room = rect.y + rect.height - margin - inner.y;
  draw.m_fUniformScale = 1.0f;
  while (draw.m_fUniformScale > kHintBodyLeastScale &&
         draw.MeasureWrappedHeight(kTileScaled, m_HintBody.c_str(), width) > room) {
    draw.m_fUniformScale *= kHintBodyShrink;
  }
  text.Start(m_HintBody.c_str()).WriteWrapped(inner.x, inner.y, width, kTileScaled);
  draw.m_fUniformScale = 1.0f;
}

}  // namespace vost
