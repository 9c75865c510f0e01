/*
 * Resolves four optional OpenAL entry points by name and calls them through typed function
 * pointers. Each of their wrappers fetches its pointer, tests it for null, then forwards its
 * arguments or takes its fallback. A null answer is kept like a found one, so a failed lookup is
 * not tried again. Reading a source's state needs no lookup.
 */
#include "audio/OpenALExtensions.h"

#include <AL/alc.h>

namespace vost {

namespace {

using FAddNotification = ALenum (*)(ALuint, ALuint, FSourceNotificationProc, void*);
using FRemoveNotification = ALenum (*)(ALuint, ALuint, FSourceNotificationProc, void*);
using FBufferDataStatic = void (*)(ALint, ALenum, const ALvoid*, ALsizei, ALsizei);
using FMixerOutputRate = ALvoid (*)(const ALdouble);

template <typename F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(alcGetProcAddress(nullptr, name));
}

// Function-local statics: looked up once, on first use, from whichever thread.
FAddNotification GetAddNotification() {
  static const FAddNotification add = Lookup<FAddNotification>("alSourceAddNotification");
  return add;
}

FRemoveNotification GetRemoveNotification() {
  static const FRemoveNotification remove = Lookup<FRemoveNotification>("alSourceRemoveNotification");
  return remove;
}

FBufferDataStatic GetBufferDataStatic() {
  static const FBufferDataStatic buffer = Lookup<FBufferDataStatic>("alBufferDataStatic");
  return buffer;
}

FMixerOutputRate GetMixerOutputRate() {
  static const FMixerOutputRate rate = Lookup<FMixerOutputRate>("alcMacOSXMixerOutputRate");
  return rate;
}

}  // namespace

ALint alGetSourceState(ALuint source) {
  // alGetSourcei writes nothing on an error, so an invalid source reads as AL_INITIAL.
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

bool alHasSourceNotifications() { return GetAddNotification() != nullptr; }

ALenum alSourceAddNotification(ALuint source, ALuint notification, FSourceNotificationProc proc, void* userData) {
  FAddNotification add = GetAddNotification();
  return add ? add(source, notification, proc, userData) : AL_INVALID_NAME;
}

void alSourceRemoveNotification(ALuint source, ALuint notification, FSourceNotificationProc proc, void* userData) {
  if (FRemoveNotification remove = GetRemoveNotification()) remove(source, notification, proc, userData);
}

bool alBufferDataStatic(ALuint buffer, ALenum format, const void* data, ALsizei size, ALsizei rate) {
  FBufferDataStatic bufferData = GetBufferDataStatic();
  if (!bufferData) return false;
  // The buffer plays from the caller's memory without copying it, so data must stay valid for as
  // long as the buffer uses it. True means only that the call was made; OpenAL reports a failure
  // through alGetError.
  bufferData(static_cast<ALint>(buffer), format, data, size, rate);
  return true;
}

void alcMacOSXMixerOutputRate(double rate) {
  if (FMixerOutputRate setRate = GetMixerOutputRate()) setRate(rate);
}

}  // namespace vost
