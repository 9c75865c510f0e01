/*
 * Fades a page in and out and passes draws, updates and input on to its friend list and back
 * button. Showing or closing only flips the shown flag, which gates input at once; the fade value
 * gates drawing and follows in Update. Taps and keys go to the list first, and the page acts only
 * on what the list declines.
 */
#include "frontend/UIChooseFriend.h"

#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UISetup.h"
#include "frontend/UISocialList.h"
#include "input/GameInput.h"
#include "services/GameServices.h"
#include "social/Social.h"
#include "sound/UISoundBank.h"

#include <algorithm>

namespace vost {

TSmartPtr<UIChooseFriend> UIChooseFriend::Create(IGameServices& services) {
  return TSmartPtr<UIChooseFriend>(new (std::nothrow) UIChooseFriend(services));
}

UIChooseFriend::UIChooseFriend(IGameServices& services) {
  CSocial* social = services.GetSocial();
  // Without a social manager the list gets an empty node. The allocation may yield null, so every
  // use of the list is checked.
  m_pList = new (std::nothrow) UIChooseFriendList(services, this, social ? social->GetFriendsNode() : CDBNodePtr());
}

UIChooseFriend::~UIChooseFriend() = default;

void UIChooseFriend::Draw(SUIDrawContext& context) {
  if (m_fAlpha <= 0.0f || !context.m_pDraw) return;
  m_BackButton.m_Rect = UIDraw::BackButtonRect(*context.m_pDraw);
  m_BackButton.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_BACK);
  // Must precede the list and button draws, which share this context.
  context.m_fAlpha = m_fAlpha;
  context.m_pDraw->DrawFade(m_fAlpha * kDim);
  if (m_pList) m_pList->Draw(context);
  UIDraw::BackButton(context, m_BackButton);
}

void UIChooseFriend::Update(SUIUpdateContext& context) {
  if (m_bShown) {
    // At 4.0 per second a full fade lasts 0.25 s; ticks of 0.1 s give 0.4, 0.8, then 1.0.
    m_fAlpha = std::min(m_fAlpha + kFadeRate * context.m_fDt, 1.0f);
  } else {
    m_fAlpha -= kFadeRate * context.m_fDt;
    if (m_fAlpha <= 0.0f) {
      m_fAlpha = 0.0f;
      // Once fully faded out, the list and button get no updates.
      return;
    }
  }
  if (m_pList) {
    m_pList->SetFocused(true);
    m_pList->Update(context);
  }
  m_BackButton.Update(context);
}

void UIChooseFriend::Close(SUIInputContext& context) {
  Show(false);
  if (context.m_pSounds) context.m_pSounds->Play("MENU_back", 1.0f);
}

bool UIChooseFriend::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (!(m_pList && m_pList->OnTap(context)) && m_BackButton.HitTest(context) && m_BackButton.m_bActivated) {
    Close(context);
  }
  return true;
}

void UIChooseFriend::OnRelease(const STouchEvent* event) {
  if (m_pList) m_pList->OnRelease(event);
}

bool UIChooseFriend::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_pList && m_pList->OnAction(event, context)) return true;
  CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  if (input && input->IsKeyBoundToAction(kActionBack, event)) Close(context);
  return true;
}

// Leaves the shown flag and fade as they are.
void UIChooseFriend::Reset(const Event_PlatformD* event) {
  if (m_pList) m_pList->Reset(event);
}

bool UIChooseFriend::OnBack(SUIInputContext& context) {
  if (!m_bShown) return false;
  Close(context);
  return true;
}

// Sets flag and fade together, so the next Update has nothing to animate.
void UIChooseFriend::ShowImmediately(bool show) {
  m_bShown = show;
  m_fAlpha = show ? 1.0f : 0.0f;
}

}  // namespace vost
