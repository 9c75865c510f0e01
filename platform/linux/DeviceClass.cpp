/*
 * Works on a lower-cased copy of the model text in a fixed buffer: the first family name found in
 * it (pad, phone, then pod) chooses a helper, which tests known model prefixes in order and
 * returns at the first match. A family member that matches no prefix gets that helper's last
 * class, while a text of no family keeps the struct's defaults.
 */
#include "platform/linux/DeviceClass.h"

#include <cstring>
#include <initializer_list>

namespace vost {

namespace {

bool Has(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

bool HasAny(const char* text, std::initializer_list<const char*> parts) {
  for (const char* part : parts) {
    if (Has(text, part)) return true;
  }
  return false;
}

SDeviceClass ClassifyPad(const char* m) {
  if (Has(m, "ipad1")) return {11, 2};
  // "ipad2,5" gives {12, 1}, "ipad2,1" gives {12, 2}: same device id, different screen class.
  if (Has(m, "ipad2")) return {12, HasAny(m, {"ipad2,5", "ipad2,6", "ipad2,7"}) ? 1u : 2u};
  if (Has(m, "ipad3")) return {HasAny(m, {"ipad3,4", "ipad3,5", "ipad3,6"}) ? 14u : 13u, 2};
  if (Has(m, "ipad4")) {
    const bool mini = HasAny(m, {"ipad4,4", "ipad4,5", "ipad4,6", "ipad4,7", "ipad4,8", "ipad4,9"});
    return {15, mini ? 1u : 2u};
  }
  if (Has(m, "ipad5")) return {16, 2};
  return {17, 2};
}

SDeviceClass ClassifyPhone(const char* m) {
  // Must come before the "iphone1" test, which "iphone1,1" also satisfies.
  if (Has(m, "iphone1,1")) return {0, 0};
  if (Has(m, "iphone1")) return {1, 0};
  if (Has(m, "iphone2")) return {2, 0};
  if (Has(m, "iphone3")) return {3, 0};
  if (Has(m, "iphone4,1")) return {4, 0};
  if (Has(m, "iphone5")) return {HasAny(m, {"iphone5,3", "iphone5,4"}) ? 7u : 5u, 0};
  if (Has(m, "iphone6")) return {6, 0};
  if (Has(m, "iphone7")) return {Has(m, "iphone7,1") ? 9u : 8u, 1};
  return {10, 0};
}

SDeviceClass ClassifyPod(const char* m) {
  static const char* const kPods[] = {"ipod1", "ipod2", "ipod3", "ipod4", "ipod5"};
  for (u32 i = 0; i < 5; ++i) {
    // "ipod4,1" matches at i = 3 and gives 18 + 3 = 21.
    if (Has(m, kPods[i])) return {18 + i, 0};
  }
  return {23, 0};
}

}  // namespace

SDeviceClass ClassifyDevice(const char* machineName) {
  char m[128] = {};
  if (machineName) {
    // Stops one short of the buffer, so the zero fill always leaves a terminator.
    for (u32 i = 0; i + 1 < sizeof(m) && machineName[i]; ++i) {
      const char c = machineName[i];
      m[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  SDeviceClass result;
  if (Has(m, "ipad")) {
    result = ClassifyPad(m);
  } else if (Has(m, "iphone")) {
    result = ClassifyPhone(m);
  } else if (Has(m, "ipod")) {
    result = ClassifyPod(m);
  }
  if (Has(m, "x86_64")) result = {8, 1};
  return result;
}

}  // namespace vost
