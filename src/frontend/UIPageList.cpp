/*
 * Hands calls on to weakly held pages through two walkers. BottomUp runs a lambda on the live
 * entries in the order of adding; TopDown goes the other way and returns at the first true. The
 * public methods supply just the page method to call, so the skipping of destroyed pages stays in
 * these two loops.
 */
#include "frontend/UIPageList.h"

#include "foundation/Assert.h"
#include "frontend/UIGameSubClass.h"

namespace vost {

namespace {

/// `call` on each live page, last added first, until one answers true.
template <typename Call>
bool TopDown(const TArray<TWeakPtr<UIGameSubClass>>& pages, Call call) {
  // The test reads i before lowering it, so an empty list ends at once and the unsigned index
  // cannot wrap inside the body; three pages are asked as 2, 1, 0.
  for (u32 i = pages.GetCount(); i-- > 0;) {
    UIGameSubClass* page = pages[i].Get();
    if (page && call(*page)) return true;
  }
  return false;
}

/// `call` on each live page, first added first.
template <typename Call>
void BottomUp(const TArray<TWeakPtr<UIGameSubClass>>& pages, Call call) {
  // The count is read again on each pass, so a page that a call appends is still reached in the
  // same walk.
  for (u32 i = 0; i < pages.GetCount(); ++i) {
    if (UIGameSubClass* page = pages[i].Get()) call(*page);
  }
}

}  // namespace

u32 UIPageList::Add(UIGameSubClass* page) {
  const u32 index = m_aPages.GetCount();
  return m_aPages.Append(TWeakPtr<UIGameSubClass>(page)) ? index : kNoEntry;
}

UIGameSubClass* UIPageList::Get(u32 index) const {
  VOST_ASSERT(index < m_aPages.GetCount());
  return index < m_aPages.GetCount() ? m_aPages[index].Get() : nullptr;
}

void UIPageList::DrawAll(SUIDrawContext& context) {
  BottomUp(m_aPages, [&](UIGameSubClass& page) { page.Draw(context); });
}

void UIPageList::UpdateAll(SUIUpdateContext& context) {
  BottomUp(m_aPages, [&](UIGameSubClass& page) { page.Update(context); });
}

bool UIPageList::Tap(SUIInputContext& context) {
  return TopDown(m_aPages, [&](UIGameSubClass& page) { return page.OnTap(context); });
}

bool UIPageList::TouchDown(SUIInputContext& context) {
  return TopDown(m_aPages, [&](UIGameSubClass& page) { return page.OnTouchDown(context); });
}

bool UIPageList::Action(const Event_Key& event, SUIInputContext& context) {
  return TopDown(m_aPages, [&](UIGameSubClass& page) { return page.OnAction(event, context); });
}

bool UIPageList::Back(SUIInputContext& context) {
  OfferBack(context);
  return true;
}

bool UIPageList::OfferBack(SUIInputContext& context) {
  return TopDown(m_aPages, [&](UIGameSubClass& page) { return page.OnBack(context); });
}

void UIPageList::ResetAll(const Event_PlatformD* event) {
  BottomUp(m_aPages, [&](UIGameSubClass& page) { page.Reset(event); });
}

void UIPageList::ReleaseAll(const STouchEvent* event) {
  BottomUp(m_aPages, [&](UIGameSubClass& page) { page.OnRelease(event); });
}

}  // namespace vost
