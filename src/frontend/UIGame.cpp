#include "frontend/UIGame.h"

#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "gameworld/GameWorld.h"
#include "services/GameServices.h"

#include <new>

namespace vost {

namespace {

UIElevator* Elevator() {
  IGameServices* app = IGameServices::Get();
  return app ? app->GetElevatorScreen() : nullptr;
}

}  // namespace

// --- UIScreenTransition --------------------------------------------------------------------

bool UIScreenTransition::FireCallback() {
  UIGame* target = m_Target.Get();
  if (!target || !m_pfnCallback) return false;
  (target->*m_pfnCallback)();
  return true;
}

void UIScreenTransition::ClearCallback() {
  m_Target.Reset();
  m_pfnCallback = nullptr;
}

// --- UIGame --------------------------------------------------------------------------------

UIGame::UIGame(CGameWorld* world) : m_spWorld(world ? world : new (std::nothrow) CGameWorld()) {}

UIGame::~UIGame() = default;

void UIGame::StartTransitionInWithCallback(UIGame* target, UIScreenTransition::Callback callback) {
  m_Transition.m_Target = target;
  m_Transition.m_pfnCallback = target ? callback : nullptr;
  StartTransitionIn();
}

void UIGame::StartTransitionIn() {
  m_Transition.m_bActive = true;
  m_Transition.m_bRunning = true;
  if (UIElevator* elevator = Elevator()) elevator->PlayTransitionIn();
}

void UIGame::StartTransitionOut() {
  m_Transition.m_bActive = true;
  m_Transition.m_bRunning = true;
  if (UIElevator* elevator = Elevator()) elevator->PlayTransitionOut();
}

bool UIGame::UpdateTransition(const SUIUpdateContext& context) {
  if (!m_Transition.m_bRunning) return false;
  UIElevator* elevator = Elevator();
  if (elevator && !elevator->IsTransitionDone()) {
    elevator->Update(context.m_fDt);
    return false;
  }
  // Without an elevator screen there is nothing to wait for.
  m_Transition.m_bRunning = false;
  if (!m_Transition.FireCallback()) m_Transition.m_bActive = false;
  return true;
}

void UIGame::DrawTransition(const SUIDrawContext& context) {
  if (!m_Transition.m_bActive) return;
  if (UIElevator* elevator = Elevator()) elevator->Draw(context.m_pDraw);
}

}  // namespace vost
