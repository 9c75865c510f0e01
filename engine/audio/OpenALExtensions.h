#pragma once

// Thin wrappers around OpenAL for the OpenAL device, and callers of the
// optional platform extensions "alSourceAddNotification",
// "alSourceRemoveNotification", "alBufferDataStatic" and
// "alcMacOSXMixerOutputRate". Each extension is looked up by name on first
// use and the answer kept; where it is missing the caller takes the plain
// path: no notifications (a refill thread polls instead), alBufferData, no
// mixer-rate request.
//
// Safe from any thread (the lookups are made once, thread-safely).
//
// Internal to the audio library: the OpenAL device and its channels call OpenAL
// through it.

#include "foundation/Types.h"

#include <AL/al.h>

namespace vost {

/// Called by the notification extension (or the refill thread) when a
/// source has processed buffers.
using FSourceNotificationProc = void (*)(ALuint source, ALuint notification, void* userData);

/// AL_SOURCE_STATE of `source`.
ALint alGetSourceState(ALuint source);
/// Whether "alSourceAddNotification" exists.
bool alHasSourceNotifications();
/// AL_INVALID_NAME when the extension is missing.
ALenum alSourceAddNotification(ALuint source, ALuint notification, FSourceNotificationProc proc, void* userData);
/// Nothing when the extension is missing.
void alSourceRemoveNotification(ALuint source, ALuint notification, FSourceNotificationProc proc, void* userData);
/// False when the extension is missing: the caller uses alBufferData.
bool alBufferDataStatic(ALuint buffer, ALenum format, const void* data, ALsizei size, ALsizei rate);
/// Nothing when the extension is missing.
void alcMacOSXMixerOutputRate(double rate);

}  // namespace vost
