#include "hud/UIHudRating.h"

#include "floors/StageStats.h"
#include "frontend/UIContext.h"
#include "frontend/UIRating.h"
#include "services/GameServices.h"

namespace vost {

namespace {

UIRating* RatingScreen() {
  IGameServices* app = IGameServices::Get();
  return app ? app->GetRatingScreen() : nullptr;
}

}  // namespace

void UIHudRating::Draw(UIHudRating&, SUIDrawContext& context) {
  UIRating* screen = RatingScreen();
  if (!screen || !context.m_pDraw) return;
  CStageStats::SStarFill stars[CStageStats::kStarCount];
  CStageStats::GetStarFills(1.0f, stars);
  const float fills[UIRating::kStarCount] = {stars[0].m_fFill, stars[1].m_fFill, stars[2].m_fFill};
  screen->Draw(context.m_pDraw, fills, nullptr);
}

void UIHudRating::Update(UIHudRating&, SUIUpdateContext& context) {
  if (UIRating* screen = RatingScreen()) screen->Update(context.m_fDt);
}

}  // namespace vost
