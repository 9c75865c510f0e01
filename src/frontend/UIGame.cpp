/*
 * Gives the UI roots their shared machinery: the world a root shows, the pages added to it and the
 * elevator transition. StartTransitionIn and StartTransitionOut only set flags and start the
 * animation; the root must call UpdateTransition each tick to move it on and finish it, and
 * DrawTransition each frame to show it. Page calls pass through a page list, while a separate
 * array keeps the pages alive.
 */
#include "frontend/UIGame.h"

#include "foundation/Assert.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "frontend/UIGameSubClass.h"
#include "gameworld/GameWorld.h"
#include "progress/AchievementManager.h"

#include <new>

namespace vost {

namespace {

/// A world of its own for a root made without one, over the root's
/// services when it has them.
CGameWorld* MakeWorld(IGameServices* services) {
  return services ? new (std::nothrow) CGameWorld(*services) : new (std::nothrow) CGameWorld();
}

UIElevator* ElevatorOf(IScreenServices* services) { return services ? services->GetElevatorScreen() : nullptr; }

}  // namespace

// --- IUIOperations ------------------------------------------------------------------------

void UIGame::ShowAchievements() {
  CGameWorld* world = GetWorld();
  IGameServices* services = world ? world->GetServices() : nullptr;
  if (CAchievementManager* achievements = services ? services->GetAchievements() : nullptr) achievements->ShowUI();
}

// --- UIScreenTransition --------------------------------------------------------------------

bool UIScreenTransition::FireCallback() {
  UIGame* target = m_Target.Get();
  // A target that has been destroyed reads as null through the weak pointer, so its callback is
  // dropped and the transition ends like one without a callback.
  if (!target || !m_pfnCallback) return false;
  (target->*m_pfnCallback)();
  return true;
}

void UIScreenTransition::ClearCallback() {
  m_Target.Reset();
  m_pfnCallback = nullptr;
}

// --- UIGame --------------------------------------------------------------------------------

UIGame::UIGame(IScreenServices* services, CGameWorld* world)
    : m_pServices(services), m_spWorld(world ? world : MakeWorld(services)) {}

// Defined here, where the world and page classes are complete; the header only declares them.
UIGame::~UIGame() = default;

// --- Pages ---------------------------------------------------------------------------------

bool UIGame::AddPage(UIGameSubClass* page) {
  VOST_ASSERT(page);
  if (!page || !m_aPages.Append(TSmartPtr<UIGameSubClass>(page))) return false;
  if (m_PageList.Add(page) != UIPageList::kNoEntry) return true;
  // A page the list refuses is let go again, so the array and the list name the same pages.
  m_aPages.RemoveAt(m_aPages.GetCount() - 1);
  return false;
}

UIGameSubClass* UIGame::GetPage(u32 index) const {
  VOST_ASSERT(index < m_aPages.GetCount());
  return index < m_aPages.GetCount() ? m_aPages[index].Get() : nullptr;
}

void UIGame::DrawPages(SUIDrawContext& context) { m_PageList.DrawAll(context); }

void UIGame::UpdatePages(SUIUpdateContext& context) { m_PageList.UpdateAll(context); }

bool UIGame::TapPages(SUIInputContext& context) { return m_PageList.Tap(context); }

bool UIGame::TouchDownPages(SUIInputContext& context) { return m_PageList.TouchDown(context); }

bool UIGame::ActionPages(const Event_Key& event, SUIInputContext& context) { return m_PageList.Action(event, context); }

bool UIGame::BackPages(SUIInputContext& context) { return m_PageList.OfferBack(context); }

void UIGame::ReleasePages(const STouchEvent* event) { m_PageList.ReleaseAll(event); }

void UIGame::StartTransitionInWithCallback(UIGame* target, UIScreenTransition::Callback callback) {
  m_Transition.m_Target = target;
  m_Transition.m_pfnCallback = target ? callback : nullptr;
  StartTransitionIn();
}

void UIGame::StartTransitionIn() {
  m_Transition.m_bActive = true;
  m_Transition.m_bRunning = true;
  if (UIElevator* elevator = ElevatorOf(m_pServices)) elevator->PlayTransitionIn();
}

// A stored callback is kept and would fire when the doors have opened; a root that wants none
// clears it first.
void UIGame::StartTransitionOut() {
  m_Transition.m_bActive = true;
  m_Transition.m_bRunning = true;
  if (UIElevator* elevator = ElevatorOf(m_pServices)) elevator->PlayTransitionOut();
}

bool UIGame::UpdateTransition(const SUIUpdateContext& context) {
  if (!m_Transition.m_bRunning) return false;
  UIElevator* elevator = ElevatorOf(m_pServices);
  // The end is noticed on the call after the one that finished the animation, so the callback
  // comes a tick later.
  if (elevator && !elevator->IsTransitionDone()) {
    elevator->Update(context.m_fDt);
    return false;
  }
  // Without an elevator screen there is nothing to wait for.
  m_Transition.m_bRunning = false;
  // Running is already cleared, so a transition started by the callback stays running. The
  // callback itself is not cleared after it fires.
  if (!m_Transition.FireCallback()) m_Transition.m_bActive = false;
  return true;
}

void UIGame::DrawTransition(const SUIDrawContext& context) {
  if (!m_Transition.m_bActive) return;
  if (UIElevator* elevator = ElevatorOf(m_pServices)) elevator->Draw(context.m_pDraw);
}

}  // namespace vost
