#include "frontend/UIPopupManager.h"

#include "app/DBLookup.h"
#include "draw2d/Draw2D.h"
#include "input/GameInput.h"
#include "services/GameServices.h"
#include "sound/UISoundBank.h"
#include "ui/DBPopup.h"

namespace vost {

namespace {

constexpr const char* kSoundPopup = "MENU_popup";
constexpr const char* kSoundAction = "MENU_action";

void PlaySound(CUISoundBank* sounds, const char* name) {
  if (sounds) sounds->Play(name, 1.0f);
}

CUISoundBank* AppSounds() {
  IGameServices* app = IGameServices::Get();
  return app ? app->GetUISoundEvents() : nullptr;
}

}  // namespace

bool UIPopupManager::Show(const CDBNodePtr& node, i32 argument) {
  if (!node) return false;
  if (CDB_popup* popup = KindCast<CDB_popup>(node.Get())) popup->PrepareMessage();
  m_Popup = node.Get();
  m_iArgument = argument;
  m_bShown = true;
  PlaySound(AppSounds(), kSoundPopup);
  return true;
}

bool UIPopupManager::ShowRef(const CDBNodePtr& node, i32 argument) {
  return Show(IsKindOf<CDB_popup>(node.Get()) ? node : CDBNodePtr(), argument);
}

bool UIPopupManager::ShowByURL(const char* url, i32 argument) {
  IGameServices* app = IGameServices::Get();
  return ShowRef(GetDBNode(app ? app->GetEngineApp() : nullptr, url), argument);
}

void UIPopupManager::Update(float dt) {
  const float rate = kFadeRate * dt;
  if (m_bShown) {
    m_fFade = m_fFade + rate > 1.0f ? 1.0f : m_fFade + rate;
    return;
  }
  m_fFade -= rate;
  if (m_fFade <= 0.0f) m_fFade = 0.0f;
}

void UIPopupManager::Draw(CDraw2D* draw) const {
  if (!draw || m_fFade <= 0.0f || !m_Popup.Get()) return;
  draw->DrawFade(m_fFade * 0.5f);
}

bool UIPopupManager::OnTouch(CUISoundBank* sounds) {
  if (!IsShowing()) return false;
  PlaySound(sounds, kSoundAction);
  Close();
  return true;
}

bool UIPopupManager::OnAction(const Event_Key& event, const CGameInput* input) {
  if (!IsShowing()) return false;
  if (input && input->IsKeyBoundToAction(kActionBack, event)) Close();
  return true;
}

bool UIPopupManager::Back() {
  if (m_fFade <= 0.0f || !m_Popup.Get()) return false;
  Close();
  return true;
}

void UIPopupManager::Close() {
  m_Popup.Reset();
  m_bShown = false;
}

}  // namespace vost
