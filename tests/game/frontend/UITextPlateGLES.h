#pragma once

// The screens' drawings on Mesa with the game's texts: the plate fixture
// with the game's four fonts read into its tile registry, the drawer writing
// in the fonts the database defines, the English strings of data/locale as
// the locale instance, and the particle plate the effects draw from. Every
// piece is a step a test calls in its own set-up, in its own order, since
// some read their database from an application made in between.

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "UIPlateGLES.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "database/DBNodePtr.h"
#include "draw2d/FontRegistry.h"
#include "files/DBResource.h"
#include "files/FileDevice.h"
#include "files/LocaleManager.h"
#include "frontend/UISetup.h"
#include "gameapp/App.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"

namespace vost::test {

class UITextPlateGLES : public UIPlateGLES {
 protected:
  void TearDown() override {
    CLocaleManager::SetInstance(nullptr);
    if (m_pTextApp) m_pTextApp->SetPlateRegistry(nullptr);
    delete m_pTextApp;
    m_pTextApp = nullptr;
    if (m_pDatabase) {
      delete m_pDatabase;
      m_pDatabase = nullptr;
      CDBKindRegistry::Clear();
    }
    if (m_spUI) m_spUI->Init(nullptr, m_spTiles.Get(), false);
    m_spFonts.Reset();
    m_aFontPlates.clear();
    m_spParticlePlate.Reset();
    UIPlateGLES::TearDown();
  }

  /// Copies the game's fonts into the scratch data folder and reads their
  /// plates into the tile registry, where the font definitions find them.
  void ReadFontPlates() {
    std::filesystem::copy(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/data/fonts",
                          m_Scratch.GetPath() / "data" / "fonts", std::filesystem::copy_options::recursive);
    for (const char* face : {"debug_font_34", "aldrich_small_40", "aldrich_48_93", "arial_russia_47"}) {
      TSmartPtr<CDrawPlate> plate = new CDrawPlate();
      const std::string base = std::string("fonts/") + face;
      ASSERT_TRUE(
          plate->ReadPlateFile(m_pContext, String((base + ".plate").c_str()), String((base + ".png").c_str()), 0));
      m_aFontPlates.push_back(plate);
    }
  }

  /// A database of the engine's and the game's kinds of the fixture's own,
  /// released with it, for tests without an application.
  void MakeDatabase() {
    RegisterEngineDBKinds();
    m_pDatabase = new CDBManager();
    RegisterGameKinds(*m_pDatabase);
  }

  /// Loads each of `sources` from `folder` into the root of `database`.
  static void LoadSources(CDBManager& database, const char* folder, std::initializer_list<const char*> sources) {
    CFileDevice device(folder, nullptr);
    database.SetFileSystem(&device);
    std::string failed;
    for (const char* source : sources) {
      if (!database.LoadFile(source, database.GetRoot())) failed += std::string(" ") + source;
    }
    database.SetFileSystem(nullptr);
    ASSERT_EQ(failed, "") << "did not load from " << folder;
  }
  /// The same from the game's database sources, data/db.
  static void LoadGameSources(CDBManager& database, std::initializer_list<const char*> sources) {
    LoadSources(database, VOST_SOURCE_DIR "/data/db", sources);
  }

  /// The fonts `root`'s "/game.fonts" defines, over the fonts' plates, and
  /// the drawer writing in them.
  void UseGameFonts(const CDBNodePtr& root) {
    m_spFonts = new CFontRegistry();
    CFontRegistry::ReadFontDefs(m_spFonts.Get(), root.ResolveString(String("/game.fonts")), m_spTiles.Get());
    m_spUI->Init(m_spFonts.Get(), m_spTiles.Get(), false);
  }

  /// `locale` reading the English strings of data/locale under `root`'s
  /// lexicon, installed as the locale instance.
  void UseEnglish(CLocaleManager& locale, const CDBNodePtr& root) {
    m_spTexts = std::make_unique<CFileDevice>(VOST_SOURCE_DIR "/data/locale", nullptr);
    locale.SetFileSystem(m_spTexts.get());
    const CDBNodePtr languages = root.FindOrCreateChild("node", "test_languages");
    languages.FindOrCreateChild("node", "en")->SetString("file", "en.hxx");
    ASSERT_TRUE(locale.Init(languages, root.ResolveString(String("/game.ui.lexicon"))));
    CLocaleManager::SetInstance(&locale);
    ASSERT_TRUE(locale.SetLanguage(String("en"), false));
  }

  /// A page drawn as the game draws it: an application of the fixture's own
  /// whose database holds the game's fonts, palette and lexicon and
  /// `sources` of data/db besides, the fonts' plates read into the tile
  /// registry, the palette in the set-up record and the English strings
  /// installed; the drawer writes in the fonts unless `fonts` is clear
  /// (UseGameFonts on TextRoot later).
  void UseGameTexts(std::initializer_list<const char*> sources = {}, bool fonts = true) {
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    m_pTextApp = new CApp(m_spPlatform.get());
    m_pTextApp->SetPlateRegistry(m_spTiles.Get());
    m_Context.m_pServices = m_pTextApp;
    CDBManager& database = *m_pTextApp->GetDBManager();
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(database, {"fonts.hxx", "ui_palette.hxx", "app.hxx"}));
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(database, sources));
    const CDBNodePtr root = database.GetRoot();
    if (fonts) UseGameFonts(root);
    UISetup_Load(m_Setup, root.ResolveString(String("/game.ui")));
    ASSERT_NO_FATAL_FAILURE(UseEnglish(m_TextLocale, root));
  }
  /// The root of UseGameTexts's database.
  CDBNodePtr TextRoot() const { return m_pTextApp ? m_pTextApp->GetDBManager()->GetRoot() : CDBNodePtr(); }

  /// Reads the particle plate the test copied to textures/.
  void ReadParticlePlate() {
    m_spParticlePlate = new CDrawPlate();
    ASSERT_TRUE(m_spParticlePlate->ReadPlateFile(m_pContext, String("textures/particles.plate"),
                                                 String("textures/particles.png"), 0));
  }
  /// Hands the particle plate to `root`'s "/particles.atlas", as the game
  /// does at start-up: the particle materials take their texture from there.
  void UseParticlePlate(const CDBNodePtr& root) {
    const CDBNodePtr atlas = root.ResolveString(String("/particles.atlas"));
    ASSERT_TRUE(atlas.IsValid());
    static_cast<CDBResource*>(atlas.GetNode())->SetObject(m_spParticlePlate.Get());
  }

  std::vector<TSmartPtr<CDrawPlate>> m_aFontPlates;
  TSmartPtr<CFontRegistry> m_spFonts;
  TSmartPtr<CDrawPlate> m_spParticlePlate;
  CDBManager* m_pDatabase = nullptr;
  std::unique_ptr<CFileDevice> m_spTexts;
  CApp* m_pTextApp = nullptr;
  CLocaleManager m_TextLocale;
};

}  // namespace vost::test
