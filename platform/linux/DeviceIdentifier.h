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

/// Where the previous identifier file goes when a folder holds its name:
/// this, then this followed by ".2" up to ".16", the first that is free.
inline constexpr const char* kDeviceIdAsideName = "device_id.folder";

/// The identifier kept on `device`; when there is none (or it is damaged) a
/// new one, which is stored for the next run. A folder at the file's name
/// (which no file can replace) is moved aside whole, to kDeviceIdAsideName,
/// so that the new identifier is kept and the next run has the same. When it
/// cannot be stored the new identifier still serves this run. `report`, when
/// given, gets one line saying what was replaced, moved or not kept, and
/// what that costs; it stays empty when the identifier was read, or made
/// and stored where there was none.
String LoadOrMakeDeviceIdentifier(CFileSystem& device, String* report = nullptr);

}  // namespace vost
