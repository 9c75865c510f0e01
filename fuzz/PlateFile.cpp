// Fuzz target: a plate file read into a plate of the shared tile map or into
// a texture atlas.
//
// Input: one mode byte, then the file. Bit 0 reads it as an atlas, bit 1
// turns the high-resolution switch on with the file present under its "2x_"
// name as well (and a "2x_" texture name), so that the half-size path runs.
// There is no texture manager: no image is opened. Beyond not crashing, it
// checks that:
// - a refused file leaves every map as it was: no tile, no listed plate, no
//   flat tile;
// - an accepted file's tiles point back at their plate and never outnumber
//   the header's count, and only the shared map lists the plate;
// - nothing allocated is kept once the plate and the map are gone.

#include "app/EngineGameApp.h"
#include "common/FuzzCheck.h"
#include "common/MemoryDevice.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "foundation/Memory.h"
#include "platform/Platform.h"

#include <cstdint>
#include <cstring>

using namespace vost;
using vost::fuzz::Check;

namespace {

class CPlateFuzzPlatform : public CPlatform {
 public:
  CPlateFuzzPlatform() { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  bool UseHighResAssets() override { return m_bHighRes; }

  fuzz::CMemoryDevice m_Files;
  bool m_bHighRes = false;
};

struct SProcess {
  CPlateFuzzPlatform m_Platform;
  CEngineGameApp m_App{nullptr};
};

SProcess& Process() {
  static SProcess* process = new SProcess();
  return *process;
}

/// The tile count the header claims, when the file is long enough to say.
u32 HeaderTileCount(const fuzz::FileBytes& file) {
  u32 version = 0;
  u32 count = 0;
  if (file.size() < 8) return 0;
  std::memcpy(&version, file.data() + 4, 4);
  const size_t at = version >= 4 ? 36 : 32;
  if (file.size() < at + 4) return 0;
  std::memcpy(&count, file.data() + at, 4);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  SProcess& process = Process();
  const u8 mode = data[0];
  const fuzz::FileBytes file(data + 1, data + size);
  process.m_Platform.m_Files.m_Files.clear();
  process.m_Platform.m_Files.m_Files["ui/hud.plate"] = file;
  process.m_Platform.m_bHighRes = (mode & 2) != 0;
  if (mode & 2) {
    process.m_Platform.m_Files.m_Files["ui/2x_hud.plate"] = file;
    process.m_Platform.m_Files.m_Files["ui/2x_hud.png"] = {};
  }

  const i64 blocks = GetLiveBlockCount();
  {
    TSmartPtr<CTileMap> shared(new CTileMap(true));
    process.m_App.SetPlateRegistry(shared.Get());
    TSmartPtr<CDrawPlate> plate((mode & 1) ? new CTextureAtlas() : new CDrawPlate());
    const bool read = plate->ReadPlateFile(nullptr, String("ui/hud.plate"), String("ui/hud.png"), mode >> 2);
    CTileMap* target = plate->GetTileMap();
    Check(target != nullptr);
    if (!read) {
      Check(target->GetTileCount() == 0);
      Check(shared->GetTileCount() == 0 && shared->GetPlateCount() == 0);
      Check(plate->GetFlatTile() == nullptr);
    } else {
      Check(target->GetTileCount() <= HeaderTileCount(file));
      Check(shared->GetPlateCount() == ((mode & 1) ? 0u : 1u));
      Check(target->GetPlateCount() == ((mode & 1) ? 0u : 1u));
      if (CPlateTile* flat = plate->GetFlatTile()) Check(flat->GetPlate() == plate.Get());
      for (CPlateTile* tile : {target->FindTile("a"), target->FindTile("icon")}) {
        if (tile) Check(tile->GetPlate() == plate.Get() && tile->m_fPixelWidth == float(tile->m_uWidth));
      }
    }
    process.m_App.SetPlateRegistry(nullptr);
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
