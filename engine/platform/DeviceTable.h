#pragma once

// SDeviceInfo, the record of one hardware model, and CDeviceTable, the models
// the platform knows: for each model text (the system's hardware model
// identifier such as "iPad3,4") its screen size in pixels, screen flags, size
// class and the table's device id. The table is built once, by the platform's
// constructor, and also holds one default record.
//
// Counted, though the platform holds its own as a member; answers the root type
// record. Allocation: the two maps' entry stores, at construction. Lookups
// copy the record out. Not locked; it is not changed after construction.

#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

struct SDeviceInfo {
  static constexpr u32 kFlagHighRes = 1;  // high-resolution screen
  static constexpr u32 kFlagTall = 2;     // 16:9 screen
  static constexpr u32 kSizeClassPhone = 0;
  static constexpr u32 kSizeClassSmallTablet = 1;  // or a large phone
  static constexpr u32 kSizeClassTablet = 2;
  static constexpr u32 kSizeClassUnset = 3;
  static constexpr u32 kUnknownDevice = 34;

  /// Whether the device's default input is the game controller.
  bool IsGamepadDevice() const { return m_uiDeviceId == 29 || m_uiDeviceId == 33; }

  /// The screen's long and short side in pixels.
  u32 m_uiWidth = 0;
  u32 m_uiHeight = 0;
  u32 m_uiFlags = 0;
  u32 m_uiSizeClass = kSizeClassUnset;
  u32 m_auiReserved[2] = {0, 0};
  float m_fScale = 1.0f;
  u32 m_uiFiller = 0;
  String m_sModel;
  String m_asTexts[2];
  u32 m_uiDeviceId = kUnknownDevice;
};

class CDeviceTable : public CRefObject {
 public:
  /// Builds the table of known models.
  CDeviceTable();

  /// Adds the known models in their fixed order.
  void Build();
  /// Adds a model; width and height are truncated to whole pixels. The id map
  /// keeps the first model of each id, and a model equal to a listed one but
  /// for letter case is not added again.
  void AddModel(const char* model, u32 deviceId, float width, float height, bool highRes, bool tall, u32 sizeClass);

  /// The record of `model` (letter case ignored); false, `out` untouched,
  /// when the model is unknown.
  bool FindModel(const String& model, SDeviceInfo& out) const { return m_Models.Find(model, out); }
  /// The first record added with `deviceId`; false, `out` untouched, when none.
  bool FindDevice(u32 deviceId, SDeviceInfo& out) const { return m_Devices.Find(deviceId, out); }
  u32 GetModelCount() const { return m_Models.GetCount(); }
  u32 GetDeviceCount() const { return m_Devices.GetCount(); }

  const SDeviceInfo& GetDefault() const { return m_Default; }

 private:
  TMap<String, SDeviceInfo, TStdHash<8, String>, TStdAllocator<256, 64>, TCaseBlindCompare<String>> m_Models;
  TMap<u32, SDeviceInfo> m_Devices;
  SDeviceInfo m_Default;
};

}  // namespace vost
