// The touch-controls overlay drawn on Mesa through the OpenGL ES drawer from
// the front end's generated plate at 1024 x 768 over a grey backdrop: both
// sticks held with their first-use arrows, the reset-camera button, and the
// combo selector half open over five specials (the first two ready, one
// cooling down, one running, one locked) with the meter at 2.5, compared
// with the golden picture (VOST_UPDATE_CONTENT=1 rewrites it), in the
// game's fonts, palette and English strings.

#include "../frontend/UITextPlateGLES.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "frontend/UIDraw.h"
#include "gameworld/GameWorld.h"
#include "hud/UIControls.h"
#include "input/GameInput.h"
#include "items/ComboState.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_controls.png";

class UIControlsGLES : public UITextPlateGLES {};

TEST_F(UIControlsGLES, HeldSticksPromptsResetButtonAndHalfOpenSelectorMatchTheirGoldenPicture) {
  TSmartPtr<CGameWorld> world(new CGameWorld());
  TSmartPtr<CGameCharacter> player(new CGameCharacter());
  player->SetPuppet(new CGamePuppet());
  world->m_LocalPlayer = player.Get();
  CComboState& combo = *world->m_spComboState;
  for (i32 i = 0; i < CComboState::kSlotCount; ++i) {
    combo.GetSlot(i)->m_bAssigned = true;
    combo.GetSlot(i)->m_bLocked = i == 4;
  }
  combo.GetSlot(2)->m_fCooldownLeft = 1.0f;
  combo.GetSlot(3)->m_fActiveLeft = 1.0f;
  combo.m_iLevel = 2;
  combo.m_fFraction = 0.5f;

  CGameInput input;
  input.GetFadeState().m_uiMode = CGameInput::kModeTouch;
  m_Setup.m_pInput = &input;
  m_Setup.m_fPulse = 0.5f;
  m_Setup.m_vLeftStick = {150, 618};
  m_Setup.m_vRightStick = {874, 618};
  m_Context.m_pWorld = world.Get();

  TSmartPtr<UIControls> controls = UIControls::Create();
  CVirtualStick& move = controls->m_MoveStick.m_Stick;
  move.m_bActive = 1;
  move.m_vOrigin = {180, 560};
  move.m_vTouch = {215, 540};
  CVirtualStick& aim = controls->m_AutoStick.m_Stick;
  aim.m_bActive = 1;
  aim.m_vOrigin = {760, 600};
  aim.m_vTouch = {700, 640};
  UIComboSelector& selector = *controls->m_spCombo;
  selector.m_fOpen = 0.5f;
  selector.m_bHasDirection = true;
  selector.m_fAngle = 2.4f;

  ASSERT_NO_FATAL_FAILURE(UseGameTexts());
  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->m_iAlign = 0;
    m_spUI->m_uColor0 = 0xFF808080u;
    UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
    controls->Draw(m_Context);
  });
  ExpectGolden(rows, kGolden, "ui_controls.png");
}

}  // namespace
}  // namespace vost::test
