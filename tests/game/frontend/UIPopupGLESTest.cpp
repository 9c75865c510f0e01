// A popup drawn on Mesa through the OpenGL ES drawer from the front end's
// generated plate and the game's fonts at 1024 x 768: the two-button popup with a title and an
// icon, fully faded in over a grey backdrop, compared with its golden
// picture (VOST_UPDATE_CONTENT=1 rewrites it).

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../draw2d/gles/DrawSupportGLES.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "draw2d/Draw2D.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/UIAtlas.h"
#include "files/FileDevice.h"
#include "frontend/UIContext.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UISetup.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_popup.png";
constexpr u32 kPictureWidth = 1024;
constexpr u32 kPictureHeight = 768;

class UIPopupGLES : public CDrawGLESTest {
 protected:
  void SetUp() override {
    CDrawGLESTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path ui = m_Scratch.GetPath() / "data" / "ui";
    std::filesystem::create_directories(ui);
    for (const char* name : {"ui.plate", "ui.png"}) {
      std::filesystem::copy_file(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/frontend/ui" / name,
                                 ui / name);
    }
    m_spPlate = new CDrawPlate();
    ASSERT_TRUE(m_spPlate->ReadPlateFile(m_pContext, String("ui/ui.plate"), String("ui/ui.png"), 0));
    UIAtlas_Load(m_spTiles.Get());
    std::filesystem::copy(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/data/fonts",
                          m_Scratch.GetPath() / "data" / "fonts", std::filesystem::copy_options::recursive);
    for (const char* face : {"debug_font_34", "aldrich_small_40", "aldrich_48_93", "arial_russia_47"}) {
      TSmartPtr<CDrawPlate> plate = new CDrawPlate();
      const std::string base = std::string("fonts/") + face;
      ASSERT_TRUE(
          plate->ReadPlateFile(m_pContext, String((base + ".plate").c_str()), String((base + ".png").c_str()), 0));
      m_aFontPlates.push_back(plate);
    }

    RegisterEngineDBKinds();
    m_pDatabase = new CDBManager();
    RegisterGameKinds(*m_pDatabase);
    CFileDevice popups(VOST_SOURCE_DIR "/tests/game/frontend/data", nullptr);
    m_pDatabase->SetFileSystem(&popups);
    ASSERT_TRUE(m_pDatabase->LoadFile("ui_popups_test.hxx", m_pDatabase->GetRoot()));
    CFileDevice game(VOST_SOURCE_DIR "/data/db", nullptr);
    m_pDatabase->SetFileSystem(&game);
    ASSERT_TRUE(m_pDatabase->LoadFile("fonts.hxx", m_pDatabase->GetRoot()));
    m_pDatabase->SetFileSystem(nullptr);
    m_spFonts = new CFontRegistry();
    CFontRegistry::ReadFontDefs(m_spFonts.Get(), m_pDatabase->GetRoot().ResolveString(String("/game.fonts")),
                                m_spTiles.Get());

    MakeTargetAndDrawer(kPictureWidth, kPictureHeight, nullptr);
    m_spUI = new CDraw2D(2048, true, 1.0f, 1.0f);
    m_spUI->Init(m_spFonts.Get(), m_spTiles.Get(), false);
    m_spUI->SetScreenSize(Rect{0, 0, float(kPictureWidth), float(kPictureHeight)}, false);
    m_spUI->OnScreenSize(Vec2{float(kPictureWidth), float(kPictureHeight)});
    m_spDraw = m_spUI.Get();
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_BRIGHTBLUE = {1, 0.3f, 0.65f, 1};
    m_Setup.RGB_DARKBLUE = {1, 0.05f, 0.1f, 0.25f};
    m_Context.m_pDraw = m_spUI.Get();
    m_Context.m_pSetup = &m_Setup;
  }
  void TearDown() override {
    m_Popups.Close();
    delete m_pDatabase;
    m_pDatabase = nullptr;
    CDBKindRegistry::Clear();
    UIAtlas_Clear();
    if (m_spUI) m_spUI->OnScreenSize(Vec2{2048.0f, 1536.0f});
    m_spUI.Reset();
    m_spDraw.Reset();
    m_spFonts.Reset();
    m_aFontPlates.clear();
    m_spPlate.Reset();
    CDrawGLESTest::TearDown();
  }

  TSmartPtr<CDrawPlate> m_spPlate;
  std::vector<TSmartPtr<CDrawPlate>> m_aFontPlates;
  TSmartPtr<CFontRegistry> m_spFonts;
  TSmartPtr<CDraw2D> m_spUI;
  UISetup m_Setup;
  SUIDrawContext m_Context;
  CDBManager* m_pDatabase = nullptr;
  UIPopupManager m_Popups;
};

TEST_F(UIPopupGLES, AFadedInPopupMatchesItsGoldenPicture) {
  const CDBNodePtr node = m_pDatabase->GetRoot().ResolveString(String("/game.ui.test_popups.golden"));
  ASSERT_TRUE(m_Popups.ShowRef(node, 0));
  m_Popups.Update(0.25f);
  ASSERT_EQ(m_Popups.GetFade(), 1.0f);
  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->DrawFadeColor(1.0f, 0xFF808080u);
    m_Popups.Draw(m_Context);
  });
  ASSERT_EQ(m_Popups.GetButtons().GetCount(), 2u);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureWidth;
  image.height = kPictureHeight;
  image.format = PNG_FORMAT_RGBA;
  EXPECT_TRUE(png_image_write_to_file(&image, "ui_popup.png", 0, rows.data(), 0, nullptr));
  if (std::getenv("VOST_UPDATE_CONTENT")) {
    ASSERT_TRUE(png_image_write_to_file(&image, kGolden, 0, rows.data(), 0, nullptr));
  }

  png_image golden;
  std::memset(&golden, 0, sizeof golden);
  golden.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&golden, kGolden)) << kGolden;
  golden.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(golden.width, kPictureWidth);
  ASSERT_EQ(golden.height, kPictureHeight);
  std::vector<u8> expected(PNG_IMAGE_SIZE(golden));
  ASSERT_TRUE(png_image_finish_read(&golden, nullptr, expected.data(), 0, nullptr));
  size_t off = 0;
  for (size_t i = 0; i < rows.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) {
      if (std::abs(int(rows[i + c]) - int(expected[i + c])) > 2) {
        ++off;
        break;
      }
    }
  }
  EXPECT_LE(off, size_t(kPictureWidth) * kPictureHeight / 1000) << "pixels off by more than 2; see ui_popup.png";
}

}  // namespace
}  // namespace vost::test
