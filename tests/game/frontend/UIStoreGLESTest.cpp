// The store page drawn on Mesa through the OpenGL ES drawer from the front
// end's generated plate at 1024 x 768: three credit packs, the second armed
// and the first in its gloss sweep, compared with its golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it); the products come from the game's
// data and the desktop's store catalogue, the texts from the game's fonts,
// palette and English strings. The
// backdrop has no frame to blur.

#include "../gameworld/DBPath.h"
#include "StoreTestSupport.h"
#include "UITextPlateGLES.h"
#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "frontend/UIStore.h"
#include "gameapp/App.h"
#include "input/GameInput.h"
#include "online/StoreDevice.h"
#include "platform/linux/StoreCatalogue.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_store.png";
constexpr u16 kKeyRight = 208;
constexpr const char* kProducts[] = {"credits_small", "credits_medium", "credits_large"};

class UIStoreGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    // The game's products from its own data.
    m_pApp = new CApp(m_spPlatform.get());
    CDBManager& database = *m_pApp->GetDBManager();
    CFileDevice device(VOST_SOURCE_DIR "/data/db", nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile("app.hxx", database.GetRoot()));
    database.SetFileSystem(nullptr);
    // Titled and priced as the desktop's store catalogue sells them.
    CStoreCatalogue catalogue;
    String error;
    ASSERT_TRUE(catalogue.Load(VOST_SOURCE_DIR "/data/linux/store_catalogue.txt", error)) << error.GetCStr();
    CStoreDevice& store = *m_spPlatform->GetStoreDevice();
    for (const char* id : kProducts) {
      TSmartPtr<CTestOffer> offer(new CTestOffer(id));
      for (const SStoreProduct& product : catalogue.GetProducts()) {
        if (!(product.m_sId == id)) continue;
        StringW text;
        text.AssignWideFromUtf8(product.m_sTitle.GetCStr());
        offer->m_sTitle = text.GetCStr();
        text.AssignWideFromUtf8(product.m_sPriceText.GetCStr());
        offer->m_sPrice = text.GetCStr();
      }
      store.GetOffers().Append(offer.Get());
    }
    // The palette entries the page reads, as the game's data gives them.
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_BLACKBROWN = {1, 0.12f, 0.08f, 0.05f};
    m_Setup.RGB_DEEPBLUE = {1, 0.03f, 0.1f, 0.3f};
    m_Setup.RGB_LIGHTGREEN = {1, 0.45f, 0.95f, 0.45f};
    m_Input.AddBinding(8, kKeyRight, EUIImage::BUTTON_BACK);
    m_Setup.m_pInput = &m_Input;
  }
  /// The game's fonts, palette and English strings, the fonts' tiles going
  /// to the application's plate registry.
  void UseGameTexts() {
    m_pApp->SetPlateRegistry(m_spTiles.Get());
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    CDBManager& database = *m_pApp->GetDBManager();
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(database, {"fonts.hxx", "ui_palette.hxx"}));
    UseGameFonts(database.GetRoot());
    UISetup_Load(m_Setup, database.GetRoot().ResolveString(String("/game.ui")));
    m_Setup.m_pInput = &m_Input;
    ASSERT_NO_FATAL_FAILURE(UseEnglish(m_Locale, database.GetRoot()));
  }
  /// The page opened and settled for half a second, drawn once, which
  /// builds its bricks.
  TSmartPtr<UIStore> OpenWithBricks() {
    TSmartPtr<UIStore> page(UIStore::Create(*m_pApp));
    page->Show(true);
    SUIUpdateContext tick;
    tick.m_fDt = 1.0f / 60.0f;
    tick.m_pSetup = &m_Setup;
    for (u32 i = 0; i < 30; ++i) page->Update(tick);
    Render([&](CDrawBase&) { page->Draw(m_Context); });
    return page;
  }
  void TearDown() override {
    CLocaleManager::SetInstance(nullptr);
    if (m_pApp) m_pApp->SetPlateRegistry(nullptr);
    delete m_pApp;
    m_pApp = nullptr;
    UITextPlateGLES::TearDown();
  }

  CApp* m_pApp = nullptr;
  CGameInput m_Input;
  CLocaleManager m_Locale;
};

TEST_F(UIStoreGLES, TheOpenStoreMatchesItsGoldenPicture) {
  TSmartPtr<UIStore> page(UIStore::Create(*m_pApp));
  page->Show(true);
  SUIUpdateContext tick;
  tick.m_fDt = 1.0f / 60.0f;
  tick.m_pSetup = &m_Setup;
  page->Update(tick);
  Render([&](CDrawBase&) { page->Draw(m_Context); });  // builds the bricks
  SUIInputContext input;
  input.m_pSetup = &m_Setup;
  page->OnAction(Event_Key{kKeyRight, Event_Key::kFlagDown, 0}, input);
  for (u32 i = 1; i < 30; ++i) page->Update(tick);
  ASSERT_EQ(page->GetSelected(), 1);
  ASSERT_NO_FATAL_FAILURE(UseGameTexts());

  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ExpectGolden(rows, kGolden, "ui_store.png");
}

TEST_F(UIStoreGLES, EachSparkleGlintsOnItsPack) {
  // The sparkle is a white glow: off the pack it stands alone on the dark
  // well as a bright dot.
  const CDBNodePtr products = FindOrMakePath(m_pApp->GetDBManager()->GetRoot(), "game.store");
  for (const char* id : kProducts) {
    SCOPED_TRACE(id);
    const CDBNodePtr product = products.ResolveChild(id);
    ASSERT_TRUE(product);
    const std::string icon = product->GetString("icon", String()).GetCStr();
    const std::string file = VOST_SOURCE_DIR "/data/art/ui/" + icon + ".png";
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
    image.format = PNG_FORMAT_RGBA;
    std::vector<u8> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    const Vec2 offset = product->GetVec2("spark_offset", Vec2{0.0f, 0.0f});
    const i32 x = static_cast<i32>(image.width / 2 + offset.x);
    const i32 y = static_cast<i32>(image.height / 2 + offset.y);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<i32>(image.width) && y < static_cast<i32>(image.height));
    EXPECT_EQ(pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3], 255u) << "a coin under the sparkle";
  }
}

TEST_F(UIStoreGLES, TheCreditCountReadsOnTheBrickFace) {
  // The white count stands right of the pack's well on the brick's dark
  // counter: drawn once without fonts and once in the game's fonts, the
  // pixels that differ are its letters, and their cores must stand out from
  // the counter.
  TSmartPtr<UIStore> page = OpenWithBricks();
  ASSERT_EQ(page->GetBricks().GetCount(), 3u);
  const std::vector<u8> bare = Render([&](CDrawBase&) { page->Draw(m_Context); });

  // The application registers the fonts' tiles as it reads their plates.
  m_pApp->SetPlateRegistry(m_spTiles.Get());
  ReadFontPlates();
  if (HasFatalFailure()) return;
  CDBManager& database = *m_pApp->GetDBManager();
  LoadGameSources(database, {"fonts.hxx"});
  if (HasFatalFailure()) return;
  UseGameFonts(database.GetRoot());
  const std::vector<u8> lettered = Render([&](CDrawBase&) { page->Draw(m_Context); });
  m_spUI->Init(nullptr, m_spTiles.Get(), false);
  m_pApp->SetPlateRegistry(nullptr);

  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "brick " << i);
    // The count's line, right of the well and clear of the title band and
    // the price.
    const Rect& r = page->GetBricks()[i].m_Button.m_Rect;
    u32 letters = 0;
    float best = 1.0f;
    for (float y = r.y + 25; y < r.y + 52; ++y) {
      for (float x = r.x + 0.4f * r.width; x < r.x + r.width; ++x) {
        const std::array<u8, 3> face = At(bare, x, y);
        const std::array<u8, 3> ink = At(lettered, x, y);
        if (face == ink) continue;
        ++letters;
        best = std::max(best, Contrast(ink.data(), face.data()));
      }
    }
    EXPECT_GT(letters, 20u) << "the count is drawn there";
    EXPECT_GE(best, 4.5f);
  }
}

TEST_F(UIStoreGLES, OnTheLargestScreenEveryPromptKeepsOffItsPacksWell) {
  // At the UI scale of 1 (2048 x 1536) the game's prompt in the game's font
  // is wide enough to reach past the well at seven tenths of the brick,
  // where its first letters would stand on the dark well. Drawn once
  // without fonts and once with them, the pixels that differ below each
  // brick's rule are the prompt's.
  constexpr u32 kWide = 2048;
  constexpr u32 kHigh = 1536;
  ASSERT_NO_FATAL_FAILURE(UseScreen(kWide, kHigh));

  TSmartPtr<UIStore> page = OpenWithBricks();
  ASSERT_EQ(page->GetBricks().GetCount(), 3u);
  const std::vector<u8> bare = Render([&](CDrawBase&) { page->Draw(m_Context); });

  m_pApp->SetPlateRegistry(m_spTiles.Get());
  ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
  CDBManager& database = *m_pApp->GetDBManager();
  ASSERT_NO_FATAL_FAILURE(LoadGameSources(database, {"fonts.hxx"}));
  UseGameFonts(database.GetRoot());
  ASSERT_NO_FATAL_FAILURE(UseEnglish(m_Locale, database.GetRoot()));
  Render([&](CDrawBase&) { page->Draw(m_Context); });  // the fonts at the screen's scale
  const std::vector<u8> lettered = Render([&](CDrawBase&) { page->Draw(m_Context); });
  m_spUI->Init(nullptr, m_spTiles.Get(), false);
  m_pApp->SetPlateRegistry(nullptr);

  const auto at = [](const std::vector<u8>& rows, u32 x, u32 y) {
    const size_t i = (size_t(y) * kWide + x) * 4;
    return std::array<u8, 3>{rows[i], rows[i + 1], rows[i + 2]};
  };
  for (u32 b = 0; b < 3; ++b) {
    SCOPED_TRACE(testing::Message() << "brick " << b);
    const Rect& r = page->GetBricks()[b].m_Button.m_Rect;
    u32 letters = 0;
    float left = r.x + r.width;
    for (u32 y = u32(r.y + 0.76f * r.height); y < u32(r.y + r.height); ++y) {
      for (u32 x = u32(r.x); x < u32(r.x + r.width); ++x) {
        if (at(bare, x, y) == at(lettered, x, y)) continue;
        ++letters;
        left = std::min(left, float(x));
      }
    }
    EXPECT_GT(letters, 100u) << "the prompt is drawn there";
    EXPECT_GE(left, r.x + 0.4f * r.width) << "right of the well";
  }
}

}  // namespace
}  // namespace vost::test
