// The popups the game shows, as data/db holds them: each a popup node with
// its texts in the English table, a font of the game's font set and
// buttons of which one is selected first; the amounts their texts embed
// written as the screens write numbers.

#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/TileMap.h"
#include "files/FileDevice.h"
#include "files/LocString.h"
#include "files/LocaleManager.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"
#include "ui/DBPopup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace vost::test {
namespace {

// Checks real game data instead of hand-made nodes: both tests register the engine's and the
// game's node kinds, load files of data/db through a file device and then look nodes up by path.
// One test compares the popups' keys with the English table and their font with the registry built
// from the loaded definitions. The other puts amounts into the node that the texts draw on and
// compares the finished sentences. Kinds have to be registered before a file is loaded, and the
// inner block makes sure the database is gone before the kind registry is cleared.
TEST(PopupContentTest, EveryPopupHasItsTextsAndOneFirstButton) {
  std::ifstream file(VOST_SOURCE_DIR "/data/locale/en.hxx");
  const std::string texts((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The table is searched as raw text, not parsed, so a key is found when it stands there exactly
  // as string id = "key". The closing quote belongs to the search, which keeps a key from matching
  // a longer one that merely begins with it.
  const auto hasText = [&texts](const String& key) {
    return texts.find("string id = \"" + std::string(key.GetCStr()) + "\"") != std::string::npos;
  };
  RegisterEngineDBKinds();
  {
    CDBManager database;
    RegisterGameKinds(database);
    CFileDevice device(VOST_SOURCE_DIR "/data/db", nullptr);
    database.SetFileSystem(&device);
    for (const char* name : {"game.hxx", "progress.hxx", "ui_popups.hxx"}) {
      ASSERT_TRUE(database.LoadFile(name, database.GetRoot())) << name;
    }
    ASSERT_TRUE(database.LoadFile("fonts.hxx", database.GetRoot()));
    // The device was declared after the database and so is destroyed before it; taking the pointer
    // back here keeps the database from holding a dead one.
    database.SetFileSystem(nullptr);
    TSmartPtr<CTileMap> tiles(new CTileMap(false));
    TSmartPtr<CFontRegistry> fonts(new CFontRegistry());
    CFontRegistry::ReadFontDefs(fonts.Get(), database.GetRoot().ResolveString(String("/game.fonts")), tiles.Get());
    for (const char* path :
         {"popup_must_equip_weapon", "popup_must_equip_armor", "popup_same_weapon", "cant_afford", "confirm_purchase",
          "rate_game", "tutorial_first_credit", "tutorial_first_upgrade", "intro_shaft1", "intro_shaft2",
          "intro_shaft3", "complete_shaft1", "complete_shaft2", "complete_shaft3", "max_rating_shaft",
          "store.popups.purchase_complete", "store.popups.error_purchase_payment_no_allowed",
          "store.popups.error_purchase_cancelled", "store.popups.error_purchase_fail"}) {
      SCOPED_TRACE(path);
      // The listed names are relative to game.ui and a dot steps down to a child, so
      // store.popups.error_purchase_fail is looked up as
      // /game.ui.store.popups.error_purchase_fail.
      const CDBNodePtr node = database.GetRoot().ResolveString(String((std::string("/game.ui.") + path).c_str()));
      const CDB_popup* popup = KindCast<CDB_popup>(node.GetNode());
      ASSERT_NE(popup, nullptr);
      EXPECT_EQ(popup->m_sFont, "font_30");
      EXPECT_NE(fonts->FindFont(popup->m_sFont.GetCStr()), nullptr) << "a font of the game's set";
      EXPECT_TRUE(hasText(popup->m_sTitle)) << popup->m_sTitle.GetCStr();
      EXPECT_TRUE(hasText(popup->m_sMessage)) << popup->m_sMessage.GetCStr();
      i32 selection = -1;
      const TArray<SPopupButtonDef> buttons = CDB_popup::ReadButtons(node, selection);
      ASSERT_FALSE(buttons.IsEmpty());
      // Marks are counted on the child nodes themselves, since a single index could not show that
      // two buttons are marked. A child without the parameter adds 0, one with it set adds 1, and
      // the sum has to be exactly 1.
      u32 marked = 0;
      for (u32 i = 0; i < node.GetChildCount(); ++i) marked += node.GetChild(i)->GetBool("default_selection", false);
      EXPECT_EQ(marked, 1u);
      for (const SPopupButtonDef& button : buttons)
        EXPECT_TRUE(hasText(button.m_sCaption)) << button.m_sCaption.GetCStr();
    }
  }
  CDBKindRegistry::Clear();
}

TEST(PopupContentTest, ThePopupsAmountsAreGroupedByThousandsAsTheScreensWriteThem) {
  RegisterEngineDBKinds();
  {
    CDBManager database;
    RegisterGameKinds(database);
    CFileDevice device(VOST_SOURCE_DIR "/data/db", nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile("app.hxx", database.GetRoot()));
    database.SetFileSystem(nullptr);
    CFileDevice texts(VOST_SOURCE_DIR "/data/locale", nullptr);
    CLocaleManager locale;
    locale.SetFileSystem(&texts);
    const CDBNodePtr languages = database.GetRoot().FindOrCreateChild("node", "test_languages");
    languages.FindOrCreateChild("node", "en")->SetString("file", "en.hxx");
    ASSERT_TRUE(locale.Init(languages, database.GetRoot().ResolveString(String("/game.ui.lexicon"))));
    // The text lambda below passes nothing but a key, so the locale has to be reachable as the
    // shared instance. It is a local object, which is why the instance is set back to null before
    // the block ends.
    CLocaleManager::SetInstance(&locale);
    ASSERT_TRUE(locale.SetLanguage(String("en"), false));

    const CDBNodePtr values = database.GetRoot().ResolveString(String("/game.ui.locvalues"));
    ASSERT_TRUE(values.IsValid());
    // The amounts go in as plain numbers, and the grouping has to appear when the text is made:
    // 1500 becomes 1,500 and 12500 becomes 12,500.
    CDBNode::SetI32ByURL(values, CDBURL("cost"), 1500);
    CDBNode::SetI32ByURL(values, CDBURL("credits_iap"), 3000);
    CDBNode::SetI32ByURL(values, CDBURL("bonus"), 12500);
    const auto text = [](const char* key) { return CLocString(key).ToString(); };
    EXPECT_EQ(text("popup_purchase_complete_message"), StringW(u"3,000 credits have been added to your account."));
    EXPECT_EQ(text("popup_confirm_purchase_message"), StringW(u"error costs 1,500 credits."));
    EXPECT_EQ(text("ui_notif_slaughter_bonus"), StringW(u"Slaughter bonus +12,500"));
    CLocaleManager::SetInstance(nullptr);
  }
  CDBKindRegistry::Clear();
}

}  // namespace
}  // namespace vost::test
