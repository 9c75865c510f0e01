/*
 * Fills the device maps from one constant list of hardware models. Construction runs Build, which
 * passes each row through AddModel; there the sizes become whole pixels, the two booleans become
 * flag bits, and the finished record goes into a map keyed by device id and another keyed by model
 * text. Several models may share an id, so row order decides which one an id lookup returns. The
 * default record is not touched here and keeps its initial values.
 */
#include "platform/DeviceTable.h"

#include <cstdint>

namespace vost {

namespace {

// One row of the constant list; sizes stay floats, long side first, until AddModel truncates them.
struct SModelRow {
  const char* m_pszModel;
  u32 m_uiDeviceId;
  float m_fWidth;
  float m_fHeight;
  bool m_bHighRes;
  bool m_bTall;
  u32 m_uiSizeClass;
};

// Order matters: the first model of each id is the one the id finds.
// clang-format off
constexpr SModelRow kModels[] = {
    {"iPad1,1", 11, 1024, 768, false, false, 2},
    {"iPad2,1", 12, 1024, 768, false, false, 2},
    {"iPad2,2", 12, 1024, 768, false, false, 2},
    {"iPad2,3", 12, 1024, 768, false, false, 2},
    {"iPad2,4", 12, 1024, 768, false, false, 2},
    {"iPad3,1", 13, 2048, 1536, true, false, 2},
    {"iPad3,2", 13, 2048, 1536, true, false, 2},
    {"iPad3,3", 13, 2048, 1536, true, false, 2},
    {"iPad3,4", 14, 2048, 1536, true, false, 2},
    {"iPad3,5", 14, 2048, 1536, true, false, 2},
    {"iPad3,6", 14, 2048, 1536, true, false, 2},
    {"iPad4,1", 15, 2048, 1536, true, false, 2},
    {"iPad4,2", 15, 2048, 1536, true, false, 2},
    {"iPad4,3", 15, 2048, 1536, true, false, 2},
    {"iPad5,3", 16, 2048, 1536, true, false, 2},
    {"iPad5,4", 16, 2048, 1536, true, false, 2},
    {"iPad2,5", 17, 1024, 768, false, false, 1},
    {"iPad2,6", 17, 1024, 768, false, false, 1},
    {"iPad2,7", 17, 1024, 768, false, false, 1},
    {"iPad4,4", 18, 2048, 1536, true, false, 1},
    {"iPad4,5", 18, 2048, 1536, true, false, 1},
    {"iPad4,6", 18, 2048, 1536, true, false, 1},
    {"iPad4,7", 19, 2048, 1536, true, false, 1},
    {"iPad4,8", 19, 2048, 1536, true, false, 1},
    {"iPad4,9", 19, 2048, 1536, true, false, 1},
    {"iPhone1,1", 0, 480, 320, false, false, 0},
    {"iPhone1,2", 1, 480, 320, false, false, 0},
    {"iPhone2,1", 2, 480, 320, false, false, 0},
    {"iPhone3,1", 3, 960, 640, true, false, 0},
    {"iPhone3,2", 3, 960, 640, true, false, 0},
    {"iPhone3,3", 3, 960, 640, true, false, 0},
    {"iPhone4,1", 4, 960, 640, true, false, 0},
    {"iPhone5,1", 5, 1136, 640, true, true, 0},
    {"iPhone5,2", 5, 1136, 640, true, true, 0},
    {"iPhone5,3", 7, 1136, 640, true, true, 0},
    {"iPhone5,4", 7, 1136, 640, true, true, 0},
    {"iPhone6,1", 6, 1136, 640, true, true, 0},
    {"iPhone6,2", 6, 1136, 640, true, true, 0},
    {"iPhone7,2", 8, 1334, 750, true, true, 1},
    {"iPhone7,1", 9, 1920, 1080, true, true, 1},
};
// clang-format on

// Truncated to whole pixels; a negative or NaN size gives 0 rather than an
// undefined conversion.
u32 ToPixels(float size) {
  if (!(size > 0.0f)) return 0;
  // 4294967296 is 2 to the 32nd, the first float too large for a u32; converting it or anything
  // above, infinity included, would be undefined, so such sizes saturate.
  if (size >= 4294967296.0f) return UINT32_MAX;
  return static_cast<u32>(size);
}

}  // namespace

CDeviceTable::CDeviceTable() { Build(); }

void CDeviceTable::Build() {
  for (const SModelRow& row : kModels) {
    AddModel(row.m_pszModel, row.m_uiDeviceId, row.m_fWidth, row.m_fHeight, row.m_bHighRes, row.m_bTall,
             row.m_uiSizeClass);
  }
}

void CDeviceTable::AddModel(const char* model, u32 deviceId, float width, float height, bool highRes, bool tall,
                            u32 sizeClass) {
  SDeviceInfo info;
  info.m_sModel = model;
  info.m_uiDeviceId = deviceId;
  info.m_uiWidth = ToPixels(width);
  info.m_uiHeight = ToPixels(height);
  // Packs both booleans into bits: iPhone5,1 gets 1 | 2 = 3, iPad3,1 gets 1 and iPad1,1 gets 0.
  info.m_uiFlags = (highRes ? SDeviceInfo::kFlagHighRes : 0u) | (tall ? SDeviceInfo::kFlagTall : 0u);
  info.m_uiSizeClass = sizeClass;
  m_Devices.Insert(deviceId, info);  // false: the id's first model stays
  // Done whether or not the id was taken: iPad2,2 is refused under id 12, which iPad2,1 holds, yet
  // is still found by its own text.
  m_Models.Insert(info.m_sModel, info);
}

}  // namespace vost
