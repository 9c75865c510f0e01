/*
 * Shows an icon and a line of text at the top of the screen when the world's kill count for kTier
 * changes. Update watches the count, builds the text once for each change and restarts a timer
 * that runs from 1 to 0. Draw derives the opacity and colour from that timer and draws nothing
 * once it is 0.
 */
#include "hud/UIHighValuesNotice.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kFont = 9;
/// The notice lasts 1 / kFall seconds.
constexpr float kFall = 0.25f;
/// Raw pixels: the icon's side, the gap to the text, the top margin.
constexpr float kIcon = 32.0f;
constexpr float kGap = 8.0f;
constexpr float kTop = 10.0f + 16.0f;

}  // namespace

void UIHighValuesNotice::Draw(UIHighValuesNotice& notice, SUIDrawContext& context) {
  const float t = notice.m_fTimer;
  if (t <= 0.0f || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  // Full opacity until the timer is down to 0.25, then a fade over the notice's last second.
  const float alpha = context.m_fAlpha * std::clamp(4.0f * t, 0.0f, 1.0f);
  const Color4 white = context.m_pSetup ? context.m_pSetup->RGB_WHITE : Color4{1, 1, 1, 1};
  const Color4 light = context.m_pSetup ? context.m_pSetup->RGB_LIGHT : white;
  // The blend weight is 0 when the notice appears and grows as it ages: 0.75 at t = 0.5.
  draw.m_uColor0 = PackBlend(white, light, 1.0f - t * t, alpha);
  draw.SetFont(kFont);
  draw.m_iAlign = kAlignCentreY;
  CTextBuilder& text = draw.GetTextBuilder().Start(notice.m_sText.GetCStr());
  // The width is needed before writing, because icon, gap and text are centred as one block. On an
  // 800 wide screen a text of 120 makes a block of 160, so the icon starts at 320 and the text at
  // 360.
  const float width = text.Measure();
  const SDrawIntRect& screen = draw.m_rcScreen;
  const float x = static_cast<float>(screen.x) + static_cast<float>(screen.w) / 2.0f - (width + kIcon + kGap) / 2.0f;
  const float y = static_cast<float>(screen.y) + kTop;
  draw.CDrawBase::DrawTile(Rect{x, y, kIcon, kIcon}, notice.m_pIcon, 0, 0);
  text.Write(x + kIcon + kGap, y, 0);
}

void UIHighValuesNotice::Update(UIHighValuesNotice& notice, SUIUpdateContext& context) {
  notice.m_fTimer = std::max(notice.m_fTimer - kFall * context.m_fDt, 0.0f);
  const CGameWorld* world = context.m_pWorld;
  if (!world) return;
  const i32 count = static_cast<i32>(world->GetKillCount(kTier));
  // Any difference counts, a drop included. In a mode other than 1 a change waits until the timer
  // has run out; it is not lost, since m_iLastCount is stored only when the notice is shown.
  if (!(notice.m_iMode == 1 || notice.m_fTimer <= 0.0f) || count == notice.m_iLastCount) return;
  notice.m_iMode = 1;
  notice.m_fTimer = 1.0f;
  notice.m_iLastCount = count;
  notice.m_pIcon = UIAtlas_GetTile(EUIImage::LIGHTBLOB);
  CLocString key(kTextKey);
  // Builds the localised text followed by the kills and the population, such as " (3/12)".
  notice.m_sText = key.ToString();
  notice.m_sText.Append(u" (");
  notice.m_sText.AppendInt(count, false);
  notice.m_sText.AppendChar(u'/');
  notice.m_sText.AppendInt(world->GetPopulationCount(kTier), false);
  notice.m_sText.AppendChar(u')');
}

}  // namespace vost
