/*
 * Runs the inherited open under a socket cutoff; a nonzero Disarm discards even a device that
 * opened, and the stored failure refuses later calls.
 */
#include "platform/linux/LinuxAudioOutput.h"

#include "platform/linux/SocketCutoff.h"

namespace vost {

ALCdevice* CLinuxAudioOutput::OpenDevice() {
  if (!m_sFailure.IsEmpty()) return nullptr;
  Platform::CSocketCutoff cutoff(kOpenTimeoutMs);
  ALCdevice* device = OpenDefaultDevice();
  if (cutoff.Disarm() == 0) return device;
  if (device) CloseDevice(device);
  m_sFailure.Format("the sound server did not answer within %d ms", kOpenTimeoutMs);
  return nullptr;
}

}  // namespace vost
