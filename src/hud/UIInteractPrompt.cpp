/*
 * Points the prompt at the game object the local player touches, or at null, and zeroes the fade
 * whenever that pointer changes, including a change to null.
 */
#include "hud/UIInteractPrompt.h"

#include "characters/GameCharacter.h"
#include "frontend/UIContext.h"
#include "hud/UIHudWidget.h"
#include "objects/GameObject.h"

namespace vost {

void UIInteractPrompt::Update(UIInteractPrompt& prompt, SUIDrawContext& context) {
  const CGameCharacter* player = UIHudWidget::GetLocalPlayer(context.m_pWorld);
  const CWorldObject* object = player ? KindCast<CGameObject>(player->GetGear().GetTouchObject()) : nullptr;
  if (object == prompt.m_pObject) return;
  prompt.m_pObject = object;
  prompt.m_fFade = 0.0f;
}

}  // namespace vost
