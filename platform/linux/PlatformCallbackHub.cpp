/*
 * Turns device orientations into engine bits and shows alerts. The constructor and DidRotate both
 * end in Accept, which asks the platform before it changes the shell orientation shared by the
 * whole module. Alerts go to a modal box when a window is attached and to the log otherwise.
 */
#include "platform/linux/PlatformCallbackHub.h"

#include "foundation/MessageText.h"
#include "foundation/String.h"
#include "platform/Platform.h"
#include "platform/PlatformEvents.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformSystem.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace vost {

namespace {

i64 g_iShellOrientation = kDeviceOrientationLandscapeLeft;

/// All of `text`, its control bytes escaped: an alert may quote anything
/// (a console "echo"), and the log takes one plain line.
String LogText(const char* text) {
  // Null text counts as empty, so an alert without a title can still be logged.
  const size_t length = text ? std::strlen(text) : 0;
  return MessageText(text, length, length);
}

}  // namespace

CPlatformCallbackHub::CPlatformCallbackHub(i64 interfaceOrientation) {
  // Interface orientation 4 becomes device orientation 3, which Accept offers to the platform as
  // bit 2.
  Accept(DeviceOrientationOfInterface(interfaceOrientation));
}

u32 CPlatformCallbackHub::TranslateOrientation(i64 device) {
  switch (device) {
    case kDeviceOrientationPortrait:
      return kOrientationPortrait;
    case kDeviceOrientationPortraitUpsideDown:
      return kOrientationPortraitUpsideDown;
    case kDeviceOrientationLandscapeLeft:
      return kOrientationLandscapeLeft;
    case kDeviceOrientationLandscapeRight:
      return kOrientationLandscapeRight;
    case kDeviceOrientationFaceUp:
      return kOrientationFaceUp;
    case kDeviceOrientationFaceDown:
      return kOrientationFaceDown;
    default:
      return kOrientationUnknown;
  }
}

// The landscape values cross over, 3 to 4 and 4 to 3, while the portrait ones keep their numbers.
i64 CPlatformCallbackHub::DeviceOrientationOfInterface(i64 interfaceOrientation) {
  switch (interfaceOrientation) {
    case 1:
      return kDeviceOrientationPortrait;
    case 2:
      return kDeviceOrientationPortraitUpsideDown;
    case 3:
      return kDeviceOrientationLandscapeRight;
    case 4:
      return kDeviceOrientationLandscapeLeft;
    default:
      return kDeviceOrientationUnknown;
  }
}

void CPlatformCallbackHub::DidRotate(i64 device) { Accept(device); }

void CPlatformCallbackHub::Accept(i64 device) {
  const u32 bit = TranslateOrientation(device);
  CPlatform* platform = CPlatform::Get();
  // Without a platform nothing is stored either, so the shell orientation keeps its last accepted
  // value.
  if (!platform || !platform->IsOrientationAllowed(bit)) return;
  // Stored before the platform is told, so anything that asks for the shell orientation during
  // SetOrientation gets the new one.
  g_iShellOrientation = device;
  platform->SetOrientation(bit);
}

void CPlatformCallbackHub::ShowMessage(const char* message, const char* title) {
  if (!message || !*message) return;
  if (SDL_Window* window = Platform::GetAttachedWindow()) {
    // SDL's box is modal: the frame goes on once it is closed.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title ? title : "", message, window);
    return;
  }
  String line;
  // Both escaped strings are temporaries that live until this statement ends, so their pointers
  // hold for the whole Format call.
  line.Format("alert: %s: %s", LogText(title).GetCStr(), LogText(message).GetCStr());
  Platform::Log(line.GetCStr());
}

namespace Platform {

i64 GetShellOrientation() { return g_iShellOrientation; }

}  // namespace Platform
}  // namespace vost
