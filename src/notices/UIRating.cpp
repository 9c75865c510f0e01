#include "notices/UIRating.h"

#include <new>

namespace vost {

TSmartPtr<UIRating> UIRating::Create() { return TSmartPtr<UIRating>(new (std::nothrow) UIRating()); }

void UIRating::Reset() {
  for (SStar& star : m_aStars) {
    if (star.m_uEventCount >= 2) SetStarState(star, kActive);
  }
}

void UIRating::Fill(u32 index) {
  if (index < kStarCount) SetStarState(m_aStars[index], kFilled);
}

void UIRating::MarkLost(u32 index, bool now) {
  if (m_aPendingLosses.Find(index) == TArray<u32>::kNotFound) m_aPendingLosses.Append(index);
  // The loss shown is the most recent one pushed, which need not be `index`
  // when that was pending already.
  if (now) PopLoss();
}

void UIRating::LoseLast() { PopLoss(); }

u32 UIRating::GetPendingLoss(u32 depth) const {
  const u32 count = m_aPendingLosses.GetCount();
  return depth < count ? m_aPendingLosses[count - 1 - depth] : kStarCount;
}

void UIRating::PopLoss() {
  if (m_aPendingLosses.IsEmpty()) return;
  const u32 index = m_aPendingLosses[m_aPendingLosses.GetCount() - 1];
  m_aPendingLosses.RemoveAt(m_aPendingLosses.GetCount() - 1);
  if (index < kStarCount) SetStarState(m_aStars[index], kLost);
}

bool UIRating::SetStarState(SStar& star, u32 state) { return state < star.m_uEventCount; }

}  // namespace vost
