#include "input/GameInput.h"

#include "files/LocaleManager.h"
#include "foundation/String.h"
#include "input/InputBlock.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"

namespace vost {

namespace {

constexpr u32 kKeyBack2 = CGameInput::kKeyBack2;

struct SDefaultBinding {
  u32 m_uiAction;
  u32 m_uiCode;
  EUIImage m_eImage;
};

// In the order the defaults are added: the first image of an action stays.
constexpr SDefaultBinding kDefaultBindings[] = {
    {1, kKeyA, EUIImage::IOS_A},                // confirm
    {17, kKeyX, EUIImage::IOS_X},               // menu action on X
    {3, kKeyX, EUIImage::IOS_X},                // in play: switch weapon
    {18, kKeyY, EUIImage::IOS_Y},               // menu action on Y
    {9, kKeyY, EUIImage::IOS_Y},                // in play: action on Y
    {4, kKeyLeftShoulder, EUIImage::IOS_L1},    // in play: switch weapon
    {5, kKeyRightShoulder, EUIImage::IOS_R1},   // in play: right shoulder
    {2, kKeyRightTrigger, EUIImage::IOS_R2},    // in play: fire (held)
    {15, kKeyLeftShoulder, EUIImage::IOS_L1},   // menu: left shoulder
    {16, kKeyRightShoulder, EUIImage::IOS_R1},  // menu: right shoulder
    {6, kKeyB, EUIImage::IOS_B},                // back
    {6, kKeyBack2, EUIImage::IOS_B},            // back
    {14, kKeyPause, EUIImage::IOS_PAUSE},       // pause
    {7, kKeyLeft, EUIImage::IOS_LSTICK},        // move left
    {8, kKeyRight, EUIImage::IOS_LSTICK},       // move right
    {10, kKeyLeft, EUIImage::IOS_DPAD},         // pad left
    {11, kKeyRight, EUIImage::IOS_DPAD},        // pad right
    {12, kKeyUp, EUIImage::IOS_DPAD},           // pad up
    {13, kKeyDown, EUIImage::IOS_DPAD},         // pad down
    {19, kKeyUp, EUIImage::IOS_LSTICK},         // move up, previous item
    {20, kKeyDown, EUIImage::IOS_LSTICK},       // move down, next item
};

/// The direction-pad actions, which a stick direction does not trigger.
bool IsPadAction(u32 action) { return action >= 10 && action <= 13; }

}  // namespace

// --- FadeState ----------------------------------------------------------------------

void FadeState::SetTarget(u32 mode) {
  if (m_uiMode == 0) {
    m_fFade = 0.0f;
    m_uiMode = mode;
    return;
  }
  // Asking again for the mode shown while it fades shows it fully at once.
  if (m_fFade > 0.0f && m_uiMode == mode) {
    m_uiTarget = mode;
    m_fFade = 1.0f;
    return;
  }
  if (m_uiMode == mode || m_uiTarget == mode) return;
  m_uiTarget = mode;
  m_fFade = 1.0f;
}

void FadeState::Update(float dt) {
  if (m_uiTarget != 0 && m_uiTarget != m_uiMode) {
    m_fFade -= kRate * dt;
    if (m_fFade <= 0.0f) {
      m_uiMode = m_uiTarget;
      m_uiTarget = 0;
      m_fFade = 0.0f;
    }
    return;
  }
  if (m_fFade < 1.0f) {
    m_fFade += kRate * dt;
    if (m_fFade > 1.0f) m_fFade = 1.0f;
    if (m_fFade < 0.0f) m_fFade = 0.0f;
  }
}

// --- CGameInput ---------------------------------------------------------------------

CGameInput::CGameInput() { m_aKeys.SetCount(kLastAction + 1); }

void CGameInput::ResetTouchState(SInputBlock& block) {
  block = SInputBlock{};
  block.m_fMoveSens = 0.5f;
  block.m_fAimSens = 0.5f;
}

void CGameInput::SetupBindings() {
  BindDefaults();
  CPlatform* platform = CPlatform::Get();
  if (platform && platform->GetDeviceTable().GetDefault().IsGamepadDevice()) {
    m_Fade.m_uiMode = kModeGamepad;
    m_Fade.m_uiTarget = kModeGamepad;
  }
}

void CGameInput::BindDefaults() {
  for (const SDefaultBinding& binding : kDefaultBindings) {
    AddBinding(binding.m_uiAction, binding.m_uiCode, binding.m_eImage);
  }
}

void CGameInput::AddBinding(u32 action, u32 code, EUIImage image) {
  if (action == 0 || action > kLastAction || action >= m_aKeys.GetCount()) return;
  TArray<u32>& keys = m_aKeys[action];
  if (keys.Find(code) == TArray<u32>::kNotFound) keys.Append(code);
  // Until the UI atlas is loaded the image is missing; a later run adds it.
  if (UIAtlas_GetTile(image)) m_Images.Insert(action, image);
}

void CGameInput::OnTouchInput() {
  m_Fade.SetTarget(kModeTouch);
  m_bKeysSelect = false;
}

void CGameInput::OnKeyInput(const Event_Key& event) {
  m_Fade.SetTarget(event.m_uiSource);
  if ((event.m_uiFlags & Event_Key::kFlagDown) != 0) m_bKeysSelect = true;
}

float CGameInput::GetSelectionFade() const {
  if (m_Fade.m_uiMode == kModeGamepad) return m_Fade.m_fFade;
  return m_Fade.m_uiMode == kModeTouch && m_bKeysSelect ? m_Fade.m_fFade : 0.0f;
}

const TArray<u32>* CGameInput::GetKeys(u32 action) const {
  return action < m_aKeys.GetCount() ? &m_aKeys[action] : nullptr;
}

bool CGameInput::IsKeyBoundToAction(u32 action, const Event_Key& event) const {
  if (action == 0) return false;
  if ((event.m_uiFlags & Event_Key::kFlagDown) == 0) return false;
  if (IsPadAction(action) && (event.m_uiFlags & Event_Key::kFlagStick) != 0) return false;
  const TArray<u32>* keys = GetKeys(action);
  return keys && keys->Find(event.m_uiCode) != TArray<u32>::kNotFound;
}

bool CGameInput::IsActionPressed(u32 action) const {
  const TArray<u32>* keys = action != 0 ? GetKeys(action) : nullptr;
  if (!keys || keys->IsEmpty()) return false;
  CPlatform* platform = CPlatform::Get();
  CInputDevice* input = platform ? platform->GetInputDevice() : nullptr;
  if (!input) return false;
  for (u32 code : *keys) {
    if (input->IsButtonDown(0, code)) return true;
  }
  return false;
}

CPlateTile* CGameInput::FindBinding(u32 action) const {
  EUIImage image = EUIImage::Count;
  if (action == 0 || !m_Images.Find(action, image)) return nullptr;
  return UIAtlas_GetTile(image);
}

CLocString CGameInput::GetPromptKey(const char* key) const {
  if (IsGamepadMode()) {
    String gamepad(key);
    gamepad.Append(kGamepadSuffix);
    const CLocaleManager* locale = CLocaleManager::Get();
    if (locale && locale->HasString(gamepad.GetCStr())) return CLocString(gamepad);
  }
  return CLocString(key);
}

}  // namespace vost
