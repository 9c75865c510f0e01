#pragma once

// Helpers of the plate tests: plate files written field by field, a texture
// back end that records what the texture manager asks of it, and a fixture
// with a platform over a scratch data folder, an engine application holding
// a shared tile map, and a resource factory whose texture manager uses that
// back end.

#include "../files/FileTestSupport.h"
#include "app/EngineGameApp.h"
#include "draw2d/TileMap.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "files/FileDevice.h"
#include "platform/Platform.h"
#include "render/Texture.h"
#include "render/TextureBackEnd.h"
#include "render/TextureData.h"
#include "render/TextureManager.h"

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

/// A texture over test data; gives its data back to the manager.
class CRecordedTexture : public CTexture {
 public:
  CRecordedTexture(CTextureManager* manager, CTextureData* data, u32 flags) : m_pData(data) {
    m_pManager = manager;
    m_Size.m_uFlags = flags;
    if (data) m_sFileName = data->m_sName;
  }
  ~CRecordedTexture() override {
    if (m_pManager && m_pData) m_pManager->ReleaseTextureData(m_pData);
  }
  CTextureData* m_pData;
};

/// Makes plain texture data and recorded textures, noting each texture's
/// flags.
class CRecordingTextureBackEnd : public ITextureBackEnd {
 public:
  CTextureData* CreateTextureData() override { return new (std::nothrow) CTextureData(); }
  CTexture* CreateTexture(CTextureManager* manager, CTextureData* data, u32 flags) override {
    m_aFlags.push_back(flags);
    return new (std::nothrow) CRecordedTexture(manager, data, flags);
  }
  std::vector<u32> m_aFlags;
};

/// A platform over a scratch folder, with the high-resolution switch.
class CPlatePlatform : public CPlatform {
 public:
  explicit CPlatePlatform(const std::string& root) : m_Files(root.c_str(), root.c_str()) { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  bool UseHighResAssets() override { return m_bHighRes; }
  CFileDevice m_Files;
  bool m_bHighRes = false;
};

class PlateFixture : public ::testing::Test {
 protected:
  static CRecordingTextureBackEnd* ms_pBackEnd;

  static CTextureManagerBase* MakeManager() { return new (std::nothrow) CTextureManager(0, ms_pBackEnd); }

  void SetUp() override {
    ms_pBackEnd = &m_BackEnd;
    CFactoryHolders::SetTextureManagerCreator(&MakeManager);
    m_pContext = new CFactoryContext();
    m_spShared = new CTileMap(true);
    m_App.SetPlateRegistry(m_spShared.Get());
  }
  /// Derived fixtures drop their plates first: textures go back to the
  /// manager, which goes with the factory.
  void TearDown() override {
    m_App.SetPlateRegistry(nullptr);
    m_spShared.Reset();
    delete m_pContext;
    CFactoryHolders::Clear();
    ms_pBackEnd = nullptr;
  }

  /// Writes a file into the data folder.
  void Write(const std::string& name, const Bytes& bytes) { WriteFile(m_Dir.GetPath(), name, bytes); }
  void Write(const std::string& name, const SRawPlate& plate) { Write(name, plate.ToBytes()); }
  /// A 4 x 4 PNG from the test data at `name`.
  void WriteTexture(const std::string& name) {
    Write(name, ReadFile(std::filesystem::path(VOST_TEST_DATA_DIR) / "red4.png"));
  }

  ScratchDir m_Dir;
  CPlatePlatform m_Platform{m_Dir.GetPath().string()};
  CEngineGameApp m_App{nullptr};
  CRecordingTextureBackEnd m_BackEnd;
  CFactoryContext* m_pContext = nullptr;
  TSmartPtr<CTileMap> m_spShared;
};

inline CRecordingTextureBackEnd* PlateFixture::ms_pBackEnd = nullptr;

}  // namespace vost::test
