#pragma once

// What the pages' input handlers ask of the input context: a UI sound
// played at full volume when the context (or the application) has a sound
// bank, and whether a key is bound to an action of the game's bindings when
// it has a set-up. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CUISoundBank;
struct Event_Key;
struct SUIContext;
struct SUIInputContext;

/// The sound played at volume 1; nothing without a sound bank.
void PlayUISound(const SUIInputContext& context, const char* sound);
void PlayUISound(CUISoundBank* sounds, const char* sound);
/// Whether `event` is bound to `action`; false without the set-up's bindings.
bool IsActionBound(const SUIContext& context, u32 action, const Event_Key& event);

}  // namespace vost
