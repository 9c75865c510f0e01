/*
 * Opens OpenAL devices and contexts for playback or for rendering into memory. The loopback path
 * runs OpenDevice, CreateContext, then Render, which draws from the device remembered at opening
 * until CloseDevice forgets it.
 */
#include "audio/OpenALOutput.h"

#include <AL/alext.h>

namespace vost {

namespace {

LPALCLOOPBACKOPENDEVICESOFT GetLoopbackOpen() {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCRENDERSAMPLESSOFT GetRenderSamples() {
  return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

}  // namespace

bool IOpenALOutput::IsConnected(ALCdevice* device) {
  if (!device || !alcIsExtensionPresent(device, "ALC_EXT_disconnect")) return true;
  // Preset to connected, so a query that fails without writing a value does not report a loss.
  ALCint connected = ALC_TRUE;
  alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
  return connected != ALC_FALSE;
}

ALCdevice* COpenALDefaultOutput::OpenDevice() { return alcOpenDevice(nullptr); }

ALCcontext* COpenALDefaultOutput::CreateContext(ALCdevice* device, u32) { return alcCreateContext(device, nullptr); }

bool COpenALLoopbackOutput::IsAvailable() { return GetLoopbackOpen() && GetRenderSamples(); }

ALCdevice* COpenALLoopbackOutput::OpenDevice() {
  LPALCLOOPBACKOPENDEVICESOFT open = GetLoopbackOpen();
  m_pDevice = open ? open(nullptr) : nullptr;
  return m_pDevice;
}

ALCcontext* COpenALLoopbackOutput::CreateContext(ALCdevice* device, u32 rate) {
  // Pairs of attribute and value, ended by 0. Stereo shorts match Render's i16 destination: one
  // frame is two samples, 4 bytes.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_SHORT_SOFT,
                               ALC_FREQUENCY,
                               static_cast<ALCint>(rate),
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  return alcCreateContext(device, attributes);
}

void COpenALLoopbackOutput::CloseDevice(ALCdevice* device) {
  // Forgotten before closing, so a later Render returns false instead of using a closed device.
  if (device == m_pDevice) m_pDevice = nullptr;
  alcCloseDevice(device);
}

bool COpenALLoopbackOutput::Render(i16* destination, u32 frames) {
  LPALCRENDERSAMPLESSOFT render = GetRenderSamples();
  if (!m_pDevice || !render || !destination) return false;
  // The destination must hold 2 * frames values: 512 frames fill 1024 i16, or 2048 bytes.
  render(m_pDevice, destination, static_cast<ALCsizei>(frames));
  return true;
}

}  // namespace vost
