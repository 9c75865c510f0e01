#include "ui/UIRect.h"

#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"

#include <new>

namespace vost {

// Tags in reading order: "uiRC" is the bytes 75 69 52 43.
VOST_DEFINE_RTTI(CUI_rect, "CUI_rect", CDBNode);
VOST_DEFINE_CLASS_RECORD(CUI_rect, "uiRC", "ui_rect");

namespace {

enum class EMove { None, Back, Forth };

struct SMoves {
  EMove m_eHorizontal;
  EMove m_eVertical;
};

/// Which way a rectangle at each anchor leaves the screen: back is left or
/// up, forth right or down.
SMoves MovesOf(EDrawAnchor code) {
  switch (code) {
    case kAnchorBottomLeft:
      return {EMove::Back, EMove::Forth};
    case kAnchorTopRight:
      return {EMove::Forth, EMove::Back};
    case kAnchorBottomRight:
      return {EMove::Forth, EMove::Forth};
    case kAnchorCentreX:
      return {EMove::None, EMove::Back};
    case kAnchorCentreY:
      return {EMove::Back, EMove::None};
    case kAnchorBottomCentre:
      return {EMove::None, EMove::Forth};
    case kAnchorCentre:
    case kAnchorTopLeft:
    default:
      return {EMove::Back, EMove::Back};
  }
}

/// Moves the span [position, position + size) by `travel` of the way to
/// just beyond the screen span [start, start + extent), `margin` past it.
float Leave(EMove move, float position, float size, float travel, float start, float extent, float margin) {
  switch (move) {
    case EMove::Back:
      return position - travel * (margin + position + size);
    case EMove::Forth:
      return position + travel * (margin + start + extent - position);
    case EMove::None:
    default:
      return position;
  }
}

}  // namespace

CUI_rect::CUI_rect() {
  SetString("anchor", "", &m_sAnchor);
  SetVec2("size", Vec2{0, 0}, &m_vSize);
  SetVec2("offset", Vec2{0, 0}, &m_vOffset);
  SetBool("use_screensize_w", false, &m_bUseScreenWidth);
  SetBool("use_screensize_h", false, &m_bUseScreenHeight);
  SetBool("t_affect_x", true, &m_bTransitionX);
  SetBool("t_affect_y", true, &m_bTransitionY);
}

TSmartPtr<CDBNode> CUI_rect::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CUI_rect()); }

Rect CUI_rect::ComputeRect(const SUITransition* transition) const {
  const CEngineGameApp* app = CEngineGameApp::Get();
  return ComputeRect(app ? app->GetUIDrawer() : nullptr, transition);
}

Rect CUI_rect::ComputeRect(const CDrawBase* drawer, const SUITransition* transition) const {
  const Rect screen = drawer ? drawer->m_rcView : Rect{};
  const EDrawAnchor code = CDrawBase::GetAnchorCode(m_sAnchor.GetCStr());
  Rect r{m_vOffset.x, m_vOffset.y, m_vSize.x, m_vSize.y};
  if (m_bUseScreenWidth) r.width = screen.width - m_vSize.x;
  if (m_bUseScreenHeight) r.height = screen.height - m_vSize.y;
  CDrawBase::AnchorRectIn(r, code, screen);
  // The stretched height is measured again from where the anchor put the
  // rectangle, so that it reaches the screen's bottom less its size.
  if (m_bUseScreenHeight) r.height = screen.height - (m_vSize.y + r.y);
  if (!transition) return r;
  ApplyTransition(r, *transition, code, screen, m_bTransitionX, m_bTransitionY);
  if (code == kAnchorTopLeft) {
    r.width *= transition->m_fScaleX;
    r.height *= transition->m_fScaleY;
  }
  return r;
}

void CUI_rect::ApplyTransition(Rect& rect, const SUITransition& transition, EDrawAnchor code, const Rect& screen,
                               bool affectX, bool affectY) {
  const float margin = UIScale::Float(kLeaveMargin);
  const SMoves moves = MovesOf(code);
  if (affectX) {
    rect.x = Leave(moves.m_eHorizontal, rect.x, rect.width, transition.m_fMoveX, screen.x, screen.width, margin);
  }
  if (affectY) {
    rect.y = Leave(moves.m_eVertical, rect.y, rect.height, transition.m_fMoveY, screen.y, screen.height, margin);
  }
}

}  // namespace vost
