#include "hud/UIHudRating.h"

#include "floors/StageStats.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIContext.h"
#include "frontend/UIRating.h"

namespace vost {

namespace {

UIRating* RatingScreen(const SUIContext& context) {
  return context.m_pServices ? context.m_pServices->GetRatingScreen() : nullptr;
}

}  // namespace

void UIHudRating::Draw(UIHudRating&, SUIDrawContext& context, float clocksBottom) {
  UIRating* screen = RatingScreen(context);
  if (!screen || !context.m_pDraw) return;
  CStageStats::SStarFill stars[CStageStats::kStarCount];
  CStageStats::GetStarFills(1.0f, stars);
  const float fills[UIRating::kStarCount] = {stars[0].m_fFill, stars[1].m_fFill, stars[2].m_fFill};
  // The clocks stand in raw pixels while the strip shrinks with the UI
  // scale; below the reference screen the strip would run into them.
  const TArray<Rect> cells = UIRating::GetStarCells(*context.m_pDraw, nullptr);
  const Rect& first = cells[0];
  if (clocksBottom <= first.y) {
    screen->Draw(context.m_pDraw, fills, nullptr);
    return;
  }
  const Rect strip{first.x, clocksBottom, first.width * static_cast<float>(cells.GetCount()), first.height};
  screen->Draw(context.m_pDraw, fills, &strip);
}

void UIHudRating::Update(UIHudRating&, SUIUpdateContext& context) {
  if (UIRating* screen = RatingScreen(context)) screen->Update(context.m_fDt);
}

}  // namespace vost
