#pragma once

// Helpers of the tests that make textures from files: a texture back end that
// records what the texture manager asks of it, a platform over a scratch data
// folder (with the high-resolution switch), and a fixture with a resource
// factory whose texture manager uses that back end.

#include "../files/FileTestSupport.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "files/FileDevice.h"
#include "platform/Platform.h"
#include "render/Texture.h"
#include "render/TextureBackEnd.h"
#include "render/TextureData.h"
#include "render/TextureManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vost::test {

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
class CScratchPlatform : public CPlatform {
 public:
  explicit CScratchPlatform(const std::string& root) : m_Files(root.c_str(), root.c_str()) { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  bool UseHighResAssets() override { return m_bHighRes; }
  /// Kept for the tests, not printed.
  void Log(const char* text) override { m_Lines.push_back(text); }
  CFileDevice m_Files;
  bool m_bHighRes = false;
  std::vector<std::string> m_Lines;
};

class TextureFixture : public ::testing::Test {
 protected:
  static CRecordingTextureBackEnd* ms_pBackEnd;

  static CTextureManagerBase* MakeManager() { return new (std::nothrow) CTextureManager(0, ms_pBackEnd); }

  void SetUp() override {
    ms_pBackEnd = &m_BackEnd;
    CFactoryHolders::SetTextureManagerCreator(&MakeManager);
    m_pContext = new CFactoryContext();
  }
  /// Whatever holds a texture must let go before: the textures give their
  /// data back to the manager, which goes with the factory.
  void TearDown() override {
    delete m_pContext;
    m_pContext = nullptr;
    CFactoryHolders::Clear();
    ms_pBackEnd = nullptr;
  }

  /// Writes a file into the data folder.
  void Write(const std::string& name, const Bytes& bytes) { WriteFile(m_Dir.GetPath(), name, bytes); }
  /// A 4 x 4 red PNG (Pillow's) at `name`.
  void WriteTexture(const std::string& name) {
    Write(name, ReadFile(std::filesystem::path(VOST_SOURCE_DIR) / "tests/render/data/red4.png"));
  }

  ScratchDir m_Dir;
  CScratchPlatform m_Platform{m_Dir.GetPath().string()};
  CRecordingTextureBackEnd m_BackEnd;
  CFactoryContext* m_pContext = nullptr;
};

inline CRecordingTextureBackEnd* TextureFixture::ms_pBackEnd = nullptr;

}  // namespace vost::test
