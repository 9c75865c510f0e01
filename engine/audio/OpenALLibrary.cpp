// OpenAL, opened the first time a program calls it.
//
// The programs do not link OpenAL: the library and the seven it needs (ALSA,
// sndio...) cost every program that holds the audio layer about a hundred page
// faults and a tenth of its start-up CPU in relocations, though most tests and
// tools never open a device. Each OpenAL function the engine calls is defined
// here with the header's own declaration, so a changed signature fails to
// compile; the first call opens the library and looks the function up. The
// extensions are still reached through alcGetProcAddress (OpenALExtensions).

#include <AL/al.h>
#include <AL/alc.h>

#include "foundation/LazyLibrary.h"

namespace {

constexpr const char kLibrary[] = "libopenal.so.1";

}  // namespace

#define VOST_AL_FORWARD(name, ...) VOST_LAZY_FORWARD(kLibrary, name, __VA_ARGS__)

extern "C" {

ALenum AL_APIENTRY alGetError(void) { VOST_AL_FORWARD(alGetError); }

void AL_APIENTRY alGenBuffers(ALsizei n, ALuint* buffers) { VOST_AL_FORWARD(alGenBuffers, n, buffers); }
void AL_APIENTRY alDeleteBuffers(ALsizei n, const ALuint* buffers) { VOST_AL_FORWARD(alDeleteBuffers, n, buffers); }
void AL_APIENTRY alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq) {
  VOST_AL_FORWARD(alBufferData, buffer, format, data, size, freq);
}

void AL_APIENTRY alGenSources(ALsizei n, ALuint* sources) { VOST_AL_FORWARD(alGenSources, n, sources); }
void AL_APIENTRY alDeleteSources(ALsizei n, const ALuint* sources) { VOST_AL_FORWARD(alDeleteSources, n, sources); }
ALboolean AL_APIENTRY alIsSource(ALuint source) { VOST_AL_FORWARD(alIsSource, source); }
void AL_APIENTRY alSourcef(ALuint source, ALenum param, ALfloat value) {
  VOST_AL_FORWARD(alSourcef, source, param, value);
}
void AL_APIENTRY alSource3f(ALuint source, ALenum param, ALfloat value1, ALfloat value2, ALfloat value3) {
  VOST_AL_FORWARD(alSource3f, source, param, value1, value2, value3);
}
void AL_APIENTRY alSourcei(ALuint source, ALenum param, ALint value) {
  VOST_AL_FORWARD(alSourcei, source, param, value);
}
void AL_APIENTRY alGetSourcef(ALuint source, ALenum param, ALfloat* value) {
  VOST_AL_FORWARD(alGetSourcef, source, param, value);
}
void AL_APIENTRY alGetSource3f(ALuint source, ALenum param, ALfloat* value1, ALfloat* value2, ALfloat* value3) {
  VOST_AL_FORWARD(alGetSource3f, source, param, value1, value2, value3);
}
void AL_APIENTRY alGetSourcei(ALuint source, ALenum param, ALint* value) {
  VOST_AL_FORWARD(alGetSourcei, source, param, value);
}
void AL_APIENTRY alSourcePlay(ALuint source) { VOST_AL_FORWARD(alSourcePlay, source); }
void AL_APIENTRY alSourcePause(ALuint source) { VOST_AL_FORWARD(alSourcePause, source); }
void AL_APIENTRY alSourceStop(ALuint source) { VOST_AL_FORWARD(alSourceStop, source); }
void AL_APIENTRY alSourceQueueBuffers(ALuint source, ALsizei nb, const ALuint* buffers) {
  VOST_AL_FORWARD(alSourceQueueBuffers, source, nb, buffers);
}
void AL_APIENTRY alSourceUnqueueBuffers(ALuint source, ALsizei nb, ALuint* buffers) {
  VOST_AL_FORWARD(alSourceUnqueueBuffers, source, nb, buffers);
}

void AL_APIENTRY alListener3f(ALenum param, ALfloat value1, ALfloat value2, ALfloat value3) {
  VOST_AL_FORWARD(alListener3f, param, value1, value2, value3);
}
void AL_APIENTRY alListenerfv(ALenum param, const ALfloat* values) { VOST_AL_FORWARD(alListenerfv, param, values); }

ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar* devicename) { VOST_AL_FORWARD(alcOpenDevice, devicename); }
ALCboolean ALC_APIENTRY alcCloseDevice(ALCdevice* device) { VOST_AL_FORWARD(alcCloseDevice, device); }
ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice* device, const ALCint* attrlist) {
  VOST_AL_FORWARD(alcCreateContext, device, attrlist);
}
void ALC_APIENTRY alcDestroyContext(ALCcontext* context) { VOST_AL_FORWARD(alcDestroyContext, context); }
ALCboolean ALC_APIENTRY alcMakeContextCurrent(ALCcontext* context) { VOST_AL_FORWARD(alcMakeContextCurrent, context); }
ALCcontext* ALC_APIENTRY alcGetCurrentContext(void) { VOST_AL_FORWARD(alcGetCurrentContext); }
ALCdevice* ALC_APIENTRY alcGetContextsDevice(ALCcontext* context) { VOST_AL_FORWARD(alcGetContextsDevice, context); }
void ALC_APIENTRY alcSuspendContext(ALCcontext* context) { VOST_AL_FORWARD(alcSuspendContext, context); }
void ALC_APIENTRY alcProcessContext(ALCcontext* context) { VOST_AL_FORWARD(alcProcessContext, context); }
const ALCchar* ALC_APIENTRY alcGetString(ALCdevice* device, ALCenum param) {
  VOST_AL_FORWARD(alcGetString, device, param);
}
void ALC_APIENTRY alcGetIntegerv(ALCdevice* device, ALCenum param, ALCsizei size, ALCint* values) {
  VOST_AL_FORWARD(alcGetIntegerv, device, param, size, values);
}
ALCboolean ALC_APIENTRY alcIsExtensionPresent(ALCdevice* device, const ALCchar* extname) {
  VOST_AL_FORWARD(alcIsExtensionPresent, device, extname);
}
void* ALC_APIENTRY alcGetProcAddress(ALCdevice* device, const ALCchar* funcname) {
  VOST_AL_FORWARD(alcGetProcAddress, device, funcname);
}

}  // extern "C"
