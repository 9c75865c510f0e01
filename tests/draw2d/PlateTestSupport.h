#pragma once

// Helpers of the plate tests: plate files written field by field, and a
// fixture with a platform over a scratch data folder, an engine application
// holding a shared tile map, and a resource factory whose texture manager
// makes recorded textures.

#include "../render/TextureTestSupport.h"
#include "app/EngineGameApp.h"
#include "draw2d/TileMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {

/// One tile record as stored.
struct SRawTile {
  i32 u = 0;
  i32 v = 0;
  i32 du = 0x10000;
  i32 dv = 0x10000;
  u32 flags = 0;
  std::string name;
};

/// A plate file written field by field.
struct SRawPlate {
  u32 tag = 0x42504C54;
  u32 version = 4;
  i32 width = 100;
  i32 height = 100;
  u32 options[5] = {0, 0, 1, 1, 0};
  std::vector<SRawTile> tiles;
  /// Overrides the stored tile count when set.
  i64 tileCount = -1;

  Bytes ToBytes() const {
    Bytes out;
    Put(out, tag);
    Put(out, version);
    Put(out, u32(width));
    Put(out, u32(height));
    for (u32 i = 0; i < (version >= 4 ? 5u : 4u); ++i) Put(out, options[i]);
    Put(out, tileCount >= 0 ? u32(tileCount) : u32(tiles.size()));
    Put(out, 0u);
    for (const SRawTile& t : tiles) {
      for (i32 w : {t.u, t.v, t.du, t.dv}) Put(out, u32(w));
      Put(out, 0u);  // the two u16 words that are not used
      Put(out, t.flags);
      const u32 count = t.name.empty() ? 0 : u32(t.name.size() + 1);
      out.push_back(u8(count));
      out.push_back(u8(count >> 8));
      out.insert(out.end(), t.name.begin(), t.name.end());
      if (count) out.push_back(0);
    }
    return out;
  }

  static void Put(Bytes& out, u32 word) {
    for (int i = 0; i < 4; ++i) out.push_back(u8(word >> (8 * i)));
  }
};

class PlateFixture : public TextureFixture {
 protected:
  void SetUp() override {
    TextureFixture::SetUp();
    m_spShared = new CTileMap(true);
    m_App.SetPlateRegistry(m_spShared.Get());
  }
  /// Derived fixtures drop their plates first: textures go back to the
  /// manager, which goes with the factory.
  void TearDown() override {
    m_App.SetPlateRegistry(nullptr);
    m_spShared.Reset();
    TextureFixture::TearDown();
  }

  using TextureFixture::Write;
  void Write(const std::string& name, const SRawPlate& plate) { Write(name, plate.ToBytes()); }

  CEngineGameApp m_App{nullptr};
  TSmartPtr<CTileMap> m_spShared;
};

}  // namespace vost::test
