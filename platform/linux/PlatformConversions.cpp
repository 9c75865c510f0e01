/*
 * Free functions that keep no state between calls and report failure in their result: an empty
 * string, false or a null image. The version test is a chain: uname's release text goes to the
 * dotted comparison, which draws one number at a time from both texts through NextPart. The slice
 * and the thumbnail settle their bounds before looping, so the loops index without further checks.
 */
#include "platform/linux/PlatformConversions.h"

#include "render/Image.h"
#include "render/PixelFormat.h"

#include <sys/utsname.h>

#include <algorithm>
#include <new>

namespace vost::Platform {

namespace {

/// Reads the number of one dotted part and moves past it and its dot.
u64 NextPart(const char*& text) {
  u64 value = 0;
  while (*text >= '0' && *text <= '9') {
    // Parts beyond any real version are held rather than wrapped.
    value = std::min<u64>(value * 10 + static_cast<u64>(*text - '0'), u64{1} << 40);
    ++text;
  }
  while (*text && *text != '.') ++text;
  if (*text == '.') ++text;
  return value;
}

}  // namespace

i32 CompareDottedVersions(const char* a, const char* b) {
  a = a ? a : "";
  b = b ? b : "";
  // An exhausted text stays at its terminator and keeps yielding 0, so "6.1" equals "6.1.0";
  // NextPart consumes at least one character of a non-empty text, so the loop ends.
  while (*a || *b) {
    const u64 left = NextPart(a);
    const u64 right = NextPart(b);
    if (left != right) return left < right ? -1 : 1;
  }
  return 0;
}

String GetSystemVersion() {
  utsname names{};
  if (uname(&names) != 0) return String();
  return String(names.release);
}

bool IsSystemVersionAtLeast(const char* version) {
  // If uname fails, the empty text reads as 0, so the test passes only for a version whose parts
  // are all 0.
  return CompareDottedVersions(GetSystemVersion().GetCStr(), version) >= 0;
}

bool SliceStrings(const TArray<String>& in, u32 start, u32 count, TArray<String>& out) {
  const u32 n = in.GetCount();
  const u32 first = std::min(start, n);
  // Summed in 64 bits so that a huge count means "to the end" instead of wrapping: start 2, count
  // 4294967295 and n 5 give last = 5.
  const u32 last = static_cast<u32>(std::min<u64>(u64{first} + count, n));
  if (first == last) return false;
  for (u32 i = first; i < last; ++i) out.Append(in[i]);
  return true;
}

TSmartPtr<CImage> MakeThumbnailImage(const u8* rgba, u32 width, u32 height) {
  if (!rgba || width == 0 || height == 0) return {};
  const u32 w = std::min(width, kThumbnailSide);
  const u32 h = std::min(height, kThumbnailSide);
  TSmartPtr<CImage> image(new (std::nothrow) CImage(String(kThumbnailName)));
  if (!image || !image->Reset(w, h, PixelFormat::RGBA8888)) return {};
  u8* out = image->GetPixels();
  for (u32 y = 0; y < h; ++y) {
    // The source rows and columns this pixel covers: [y0, y1) x [x0, x1).
    const u64 y0 = u64{y} * height / h;
    // Each band ends where the next begins, so no source row is skipped or counted twice: height
    // 300 gives h = 128 and bands 0-2, 2-4, 4-7.
    const u64 y1 = std::max(u64{y + 1} * height / h, y0 + 1);
    for (u32 x = 0; x < w; ++x) {
      const u64 x0 = u64{x} * width / w;
      const u64 x1 = std::max(u64{x + 1} * width / w, x0 + 1);
      u64 sum[4] = {};
      for (u64 sy = y0; sy < y1; ++sy) {
        const u8* row = rgba + (sy * width + x0) * 4;
        for (u64 sx = x0; sx < x1; ++sx, row += 4) {
          for (u32 c = 0; c < 4; ++c) sum[c] += row[c];
        }
      }
      const u64 area = (y1 - y0) * (x1 - x0);
      u8* pixel = out + (u64{y} * w + x) * 4;
      // Adding half the area rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3, not 2.
      for (u32 c = 0; c < 4; ++c) pixel[c] = static_cast<u8>((sum[c] + area / 2) / area);
    }
  }
  return image;
}

String FormatDateText(std::time_t time) {
  std::tm local{};
  if (!localtime_r(&time, &local)) return String();
  char text[128];
  // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified, so
  // the length decides whether it is read.
  const size_t length = std::strftime(text, sizeof text, "%x %X %Z", &local);
  return length ? String(text) : String();
}

}  // namespace vost::Platform
