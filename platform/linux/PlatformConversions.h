#pragma once

// The shell's conversions between engine values and the system's: the
// system-version test, slices of string lists, pictures brought down to a
// thumbnail engine image, and the date as the user's locale writes it.
// Engine strings already hold UTF-8 and 16-bit text, and assign plain text
// themselves (String::AssignCStr, StringW::AssignWideFromUtf8), so no string
// conversion is needed here.
//
// Stateless; the image is allocated for the caller. Any thread, except that
// the date text reads the process's locale.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <ctime>

namespace vost {

class CImage;

namespace Platform {

/// The longest side of a thumbnail image.
inline constexpr u32 kThumbnailSide = 128;
/// The thumbnail image's name.
inline constexpr const char* kThumbnailName = "UIImageConV";

/// Compares two dotted version texts part by part as numbers ("10.2" is
/// above "9.3"; "6.1.3" is above "6.1"; a missing part counts as 0): below
/// 0, 0 or above 0 as `a` is below, equal to or above `b`. A part's number
/// ends at its first character that is not a digit ("6.1.0-13-amd64" is
/// 6.1.0); null reads as "".
i32 CompareDottedVersions(const char* a, const char* b);
/// The system's version text: the kernel release as uname gives it.
String GetSystemVersion();
/// True unless the system's version compares below `version`.
bool IsSystemVersionAtLeast(const char* version);

/// Appends to `out` the entries of `in` from first = min(start, n) up to,
/// not including, min(first + count, n); false, appending nothing, when that
/// range is empty (the phone hands out no list then).
bool SliceStrings(const TArray<String>& in, u32 start, u32 count, TArray<String>& out);

/// The picture (`width` x `height` RGBA bytes, rows top-down) as an RGBA8888
/// engine image named kThumbnailName of min(width, 128) x min(height, 128):
/// each side limited on its own, so the picture is squeezed rather than
/// cropped. Each pixel is the average of the source area it covers. Null
/// for an empty picture or when the image cannot be made.
TSmartPtr<CImage> MakeThumbnailImage(const u8* rgba, u32 width, u32 height);

/// The time as the user's locale writes a short date and a full time (the
/// date, the time with seconds and the zone); empty when it cannot be
/// written.
String FormatDateText(std::time_t time);

}  // namespace Platform
}  // namespace vost
