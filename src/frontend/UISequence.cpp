/*
 * Runs a cut-scene's skip label and passes clip events and skip requests to the world's scripts.
 * ShowLabel starts a fade-in and a countdown, Update moves the alpha and begins the fade-out when
 * the countdown ends, and Draw shows that alpha with a pulse. Draw also stores the rectangle that
 * OnTap tests, so taps are judged by the last drawn layout. Taps, confirms and clip callbacks
 * reach the scripts through RunScript alone.
 */
#include "frontend/UISequence.h"

#include "draw2d/Draw2D.h"
#include "files/LocString.h"
#include "flow/ScriptManager.h"
#include "frontend/RectMath.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "input/GameInput.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

/// The label's corner, in UI units.
constexpr float kLabelWidth = 150.0f;
constexpr float kLabelHeight = 70.0f;
/// The text's inset from the label's right edge, in drawer units.
constexpr float kTextInset = 20.0f;
/// Right edge, centred vertically.
constexpr i32 kLabelAlign = 0x12;
constexpr i32 kLabelFont = 11;
constexpr u32 kConfirmAction = 1;

}  // namespace

TSmartPtr<UISequence> UISequence::Create(IGameServices& services) {
  return TSmartPtr<UISequence>(new (std::nothrow) UISequence(services));
}

void UISequence::Start(bool active, CGameWorld* world) {
  m_bActive = active;
  m_World = world;
  // Each call with false stops the sounds, even when the page was already inactive.
  if (active) return;
  if (CSoundManager* sounds = m_Services.GetSoundManager()) sounds->StopAll();
}

void UISequence::RunScript(const char* name) {
  // The world is held weakly, so a clip that ends after the world is gone runs nothing.
  CGameWorld* world = m_World.Get();
  if (!m_bActive || !world || !name) return;
  world->GetScriptManager().RunByName(name);
}

void UISequence::OnAnimationEnd() { RunScript(kAnimationEndScript); }

void UISequence::OnAnimationEvent(const char* name) { RunScript(name); }

void UISequence::OnClipFinished(CSGAnimClip*) { OnAnimationEnd(); }

void UISequence::OnClipEvent(SAnimEvent* event) {
  if (event) OnAnimationEvent(event->m_strName.GetCStr());
}

void UISequence::Update(SUIUpdateContext& context) {
  if (!m_bActive) return;
  const float dt = context.m_fDt;
  // At speed 1 a pulse lasts 6.283 / 7, about 0.9 seconds. The two loops keep the phase within one
  // turn whichever sign the speed has.
  m_fPhase += dt * kPulseRate * m_fPulseSpeed;
  while (m_fPhase > kTurn) m_fPhase -= kTurn;
  while (m_fPhase < 0.0f) m_fPhase += kTurn;
  // The countdown includes the fade-in: of 4 seconds, 0.2 go to fading in from zero. It also runs
  // on after a tap has hidden the label; when it ends then, the alpha is already zero and the
  // state returns to steady in the same update.
  if (m_fCountdown > 0.0f) {
    m_fCountdown -= dt;
    if (m_fCountdown <= 0.0f) m_iState = kFadingOut;
  }
  if (m_iState == kFadingOut) {
    m_fAlpha -= dt * kFadeOutRate;
    if (m_fAlpha <= 0.0f) {
      m_fAlpha = 0.0f;
      m_iState = kSteady;
    }
  } else if (m_iState == kFadingIn) {
    m_fAlpha += dt * kFadeInRate;
    if (m_fAlpha >= 1.0f) {
      m_fAlpha = 1.0f;
      m_iState = kSteady;
    }
  }
}

void UISequence::Draw(SUIDrawContext& context) {
  if (!m_bActive || !context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const SDrawIntRect& view = draw.m_rcScreen;
  const float w = UIScale::Float(kLabelWidth);
  // Set before the alpha check, so the rectangle stays current while the label is invisible.
  m_Label = Rect{static_cast<float>(view.x + view.w) - w, static_cast<float>(view.y), w, UIScale::Float(kLabelHeight)};
  if (m_fAlpha <= 0.0f) return;
  // Maps the sine from -1..1 to 0.4..1, so the pulse alone never hides the label.
  const float pulse = (std::sin(m_fPhase) * 0.5f + 0.5f) * 0.6f + 0.4f;
  const float a = std::clamp(context.m_fAlpha * m_fAlpha * pulse, 0.0f, 1.0f);
  draw.m_iAlign = kLabelAlign;
  draw.m_uColor0 = (static_cast<u32>(255.0f * a) << 24) | 0x00ffffffu;
  draw.SetFont(kLabelFont);
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  CLocString text = input ? input->GetPromptKey(kSkipKey) : CLocString(kSkipKey);
  const StringW shown = text.ToString();
  draw.DrawStringW(m_Label.x + m_Label.width - kTextInset, m_Label.y + 0.5f * m_Label.height, shown.GetCStr(),
                   static_cast<i32>(shown.GetLength()));
}

void UISequence::ShowLabel() {
  // The alpha is kept, so a label caught halfway through its fade-out brightens from there.
  m_iState = kFadingIn;
  m_fCountdown = kShowTime;
}

bool UISequence::OnTap(SUIInputContext& context) {
  if (!m_bActive || !m_World.Get() || !context.m_pTouch) return false;
  const CTrackedTouch& touch = *context.m_pTouch;
  if (Contains(m_Label, touch.m_Start.m_vScreen) && Contains(m_Label, touch.m_Current.m_vScreen) && !touch.m_bDown) {
    RunScript(kEndScript);
  } else if (m_fAlpha > 0.0f) {
    // A tap elsewhere toggles a visible label: one that is fading out comes back with a full
    // countdown, otherwise it starts to leave early.
    if (m_iState == kFadingOut) {
      ShowLabel();
    } else {
      m_iState = kFadingOut;
    }
  } else {
    ShowLabel();
  }
  return true;
}

bool UISequence::SwallowsRelease(const STouchEvent*) const { return m_bActive; }

bool UISequence::OnAction(const Event_Key& event, SUIInputContext& context) {
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  if (!m_bActive || !m_World.Get() || !input || !input->IsKeyBoundToAction(kConfirmAction, event)) return false;
  if (m_fAlpha <= 0.0f) {
    ShowLabel();
    return true;
  }
  // A confirm during either fade is not taken, so a quick second press after the one that showed
  // the label cannot end the cut-scene.
  if (m_iState != kSteady) return false;
  RunScript(kEndScript);
  return true;
}

bool UISequence::OnBack(SUIInputContext&) { return true; }

}  // namespace vost
