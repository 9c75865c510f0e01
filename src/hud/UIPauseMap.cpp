/*
 * Connects the pause page to the minimap it owns, mostly by passing calls on. UIPause::Draw sets
 * the content rectangle that Draw reads here, and Update adds panning by gamepad. The minimap may
 * be null if it could not be made, so each call tests it first.
 */
#include "hud/UIPauseMap.h"

#include "frontend/ScreenServices.h"
#include "frontend/UISetup.h"
#include "hud/UIPause.h"
#include "input/GameInput.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"

#include <new>

namespace vost {

TSmartPtr<UIPauseMap> UIPauseMap::Create(IGameServices& services) {
  return TSmartPtr<UIPauseMap>(new (std::nothrow) UIPauseMap(services));
}

UIPauseMap::UIPauseMap(IGameServices& services) : m_spMinimap(UIMinimap::Create(services)) {}

void UIPauseMap::OnOpen() {
  if (m_spMinimap) m_spMinimap->Show(true);
}

void UIPauseMap::OnClose() {
  if (m_spMinimap) m_spMinimap->Show(false);
}

void UIPauseMap::Draw(SUIDrawContext& context) {
  if (!m_spMinimap) return;
  // Set on each draw, so the map follows a change of screen size.
  m_spMinimap->SetWindowRect(UIPause::GetContentRect());
  m_spMinimap->Draw(context);
}

void UIPauseMap::Update(SUIUpdateContext& context) {
  if (!m_spMinimap) return;
  m_spMinimap->Update(context);
  const CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  if (!input || !input->IsGamepadMode()) return;
  CPlatform* platform = context.m_pServices ? context.m_pServices->GetPlatform() : nullptr;
  CInputDevice* device = platform ? platform->GetInputDevice() : nullptr;
  Vec2 stick;
  // No device or no reading means no pan this frame.
  if (!device || !device->ReadAxis(stick, kPanStick)) return;
  // The stick's x runs against the map's.
  stick.x = -stick.x;
  m_spMinimap->Pan(stick);
}

// Without a minimap the tap is refused and goes on to the pause page's own buttons.
bool UIPauseMap::OnTap(SUIInputContext& context) { return m_spMinimap && m_spMinimap->OnTap(context); }

void UIPauseMap::OnAppActivity(const Event_Active& event) {
  if (m_spMinimap) m_spMinimap->OnAppActivity(event);
}

void UIPauseMap::Reset(const Event_PlatformD* event) {
  if (m_spMinimap) m_spMinimap->Reset(event);
}

}  // namespace vost
