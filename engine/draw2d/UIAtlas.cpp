#include "draw2d/UIAtlas.h"

#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "foundation/WeakPtr.h"

namespace vost {

namespace {

constexpr u32 kImageCount = static_cast<u32>(EUIImage::Count);

// Names in the order of EUIImage.
const char* const kImageNames[kImageCount] = {
#define VOST_UI_IMAGE_NAME(name) #name,
    VOST_UI_IMAGES(VOST_UI_IMAGE_NAME)
#undef VOST_UI_IMAGE_NAME
};

TWeakPtr<CPlateTile>& Entry(u32 index) {
  // Made on first use and kept to the process's end: nothing of it is freed
  // while another static still reads it.
  static TWeakPtr<CPlateTile>* const entries = new TWeakPtr<CPlateTile>[kImageCount];
  return entries[index];
}

}  // namespace

void UIAtlas_Load(const CTileMap* map) {
  for (u32 i = 0; i < kImageCount; ++i) Entry(i) = map ? map->FindTile(kImageNames[i]) : nullptr;
}

CPlateTile* UIAtlas_GetTile(EUIImage image) {
  const u32 index = static_cast<u32>(image);
  return index < kImageCount ? Entry(index).Get() : nullptr;
}

const char* UIAtlas_GetName(EUIImage image) {
  const u32 index = static_cast<u32>(image);
  return index < kImageCount ? kImageNames[index] : "";
}

void UIAtlas_Clear() {
  for (u32 i = 0; i < kImageCount; ++i) Entry(i).Reset();
}

}  // namespace vost
