#pragma once

// CPlatformCallbackHub: where the shell's own events reach the platform's
// orientation operations, and where alerts are shown.
//
// Orientations come in the phone's device values (EDeviceOrientation) and go
// to the platform as engine orientation bits (EOrientation); the platform
// takes a bit only when IsOrientationAllowed accepts it, and only then does
// the shell orientation change. A desktop screen is landscape and never
// turns: the shell makes the hub with the landscape screen's interface
// orientation and feeds it nothing more; the tests feed it the others.
//
// Module state, one per process: the shell orientation (the last device
// orientation the platform accepted; landscape left until then), which the
// busy indicator is positioned by. The hub itself is a plain object without
// fields, made and deleted by the busy indicator's creation and destruction
// (PlatformDisplay.h). Main thread only.

#include "foundation/Types.h"

namespace vost {

/// The device's orientations, as the phone reports them.
enum EDeviceOrientation : i64 {
  kDeviceOrientationUnknown = 0,
  kDeviceOrientationPortrait = 1,
  kDeviceOrientationPortraitUpsideDown = 2,
  kDeviceOrientationLandscapeLeft = 3,
  kDeviceOrientationLandscapeRight = 4,
  kDeviceOrientationFaceUp = 5,
  kDeviceOrientationFaceDown = 6,
};

/// The interface orientation of a desktop's landscape screen: the phone's
/// status bar reports this one while the device is turned left (device
/// orientation 3).
constexpr i64 kDesktopInterfaceOrientation = 4;

class CPlatformCallbackHub {
 public:
  /// Start-up: `interfaceOrientation` (the status bar's, 1 to 4) becomes a
  /// device orientation; when the platform accepts its bit, the shell
  /// orientation becomes it and the platform is told (SetOrientation).
  explicit CPlatformCallbackHub(i64 interfaceOrientation);

  /// Engine bit of a device orientation: 1 to 1, 2 to 4, 3 to 2, 4 to 8,
  /// 5 to 16, 6 to 32, anything else to 64.
  static u32 TranslateOrientation(i64 device);
  /// Device orientation of an interface orientation: 1 to 1, 2 to 2, 3 to
  /// 4, 4 to 3, anything else to 0.
  static i64 DeviceOrientationOfInterface(i64 interfaceOrientation);

  /// The device turned to `device`: when the platform accepts its bit, the
  /// shell orientation becomes `device` and the platform is told; else
  /// nothing changes.
  void DidRotate(i64 device);

  /// Shows an alert with the title, the message and one "OK" button: SDL's
  /// message box over the window when one is attached (it returns when the
  /// box is closed), else the line "alert: <title>: <message>" in the log,
  /// both texts with their control bytes escaped (MessageText, uncut).
  /// Nothing without message text; a title without text shows none.
  void ShowMessage(const char* message, const char* title);

 private:
  void Accept(i64 device);
};

namespace Platform {

/// The shell orientation (an EDeviceOrientation).
i64 GetShellOrientation();

}  // namespace Platform
}  // namespace vost
