#include "frontend/FXAtlas.h"

#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "foundation/WeakPtr.h"

namespace vost {

namespace {

constexpr u32 kImageCount = static_cast<u32>(EFXImage::Count);

// Names in the order of EFXImage, as the particle plate holds them.
const char* const kImageNames[kImageCount] = {"dot", "ember", "flash", "smoke", "spark"};

TWeakPtr<CPlateTile>& Entry(u32 index) {
  // Made on first use and kept to the process's end, like the UI's table.
  static TWeakPtr<CPlateTile>* const entries = new TWeakPtr<CPlateTile>[kImageCount];
  return entries[index];
}

}  // namespace

bool FXAtlas_Load(const CTileMap* map) {
  for (u32 i = 0; i < kImageCount; ++i) Entry(i) = map ? map->FindTile(kImageNames[i]) : nullptr;
  return true;
}

CPlateTile* FXAtlas_GetTile(EFXImage image) {
  const u32 index = static_cast<u32>(image);
  return index < kImageCount ? Entry(index).Get() : nullptr;
}

const char* FXAtlas_GetName(EFXImage image) {
  const u32 index = static_cast<u32>(image);
  return index < kImageCount ? kImageNames[index] : "";
}

void FXAtlas_Clear() {
  for (u32 i = 0; i < kImageCount; ++i) Entry(i).Reset();
}

}  // namespace vost
