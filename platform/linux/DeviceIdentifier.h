#pragma once

// The device identifier: a random (version 4) UUID in its 36-character text
// form, made once per user folder and kept there in a small file, so that it
// stays the same from one run to the next (the save files' digest key is made
// from it). Allocates the texts it returns; main thread only.

#include "foundation/String.h"

namespace vost {

class CFileSystem;

/// The file in the user folder that holds the identifier.
inline constexpr const char* kDeviceIdFileName = "device_id";

/// True for "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" with hexadecimal digits of
/// either case.
bool IsDeviceIdentifier(const String& text);

/// A new random identifier, upper-case, from the system's random source.
String MakeDeviceIdentifier();

/// The identifier kept on `device`; when there is none (or it is damaged) a
/// new one, which is stored for the next run. When it cannot be stored the
/// new identifier still serves this run.
String LoadOrMakeDeviceIdentifier(CFileSystem& device);

}  // namespace vost
