/*
 * Forwards to the sound bank and the key bindings after testing each pointer on the way, so a
 * page's handler may call these with a context that has only some of its members set.
 */
#include "frontend/UIInputHelpers.h"

#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "sound/UISoundBank.h"

namespace vost {

void PlayUISound(const SUIInputContext& context, const char* sound) {
  if (context.m_pSounds) context.m_pSounds->Play(sound, 1.0f);
}

void PlayUISound(CUISoundBank* sounds, const char* sound) {
  if (sounds) sounds->Play(sound, 1.0f);
}

bool IsActionBound(const SUIContext& context, u32 action, const Event_Key& event) {
  return context.m_pSetup && context.m_pSetup->m_pInput &&
         context.m_pSetup->m_pInput->IsKeyBoundToAction(action, event);
}

}  // namespace vost
