// Popups: the buttons read from a popup's children, with their selection and
// their icons, and the message's game-network variant.

#include "../files/LocaleFixture.h"
#include "UITestSupport.h"
#include "app/EngineGameApp.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "ui/DBPopup.h"
#include "ui/ServiceTextKey.h"

namespace vost::test {
namespace {

/// A game network whose texts carry a suffix of the test's choice.
class CSuffixService : public CLeaderboards {
 public:
  // The suffix is read at the moment of each call, so a test can switch it between two steps
  // without building a new platform.
  String GetTextKeySuffix() override { return m_sSuffix; }
  String m_sSuffix;
};

class CServicePlatform : public CPlatform {
 public:
  // The constructor installs the object as the platform instance, so declaring it as the fixture's
  // first member puts it in place before the app and the data are built.
  CServicePlatform() { SetInstance(this); }
  CLeaderboards* GetLeaderboards() override { return &m_Service; }
  CSuffixService m_Service;
};

class PopupTest : public ::testing::Test {
 protected:
  // ICON_OK is the one icon name that resolves here. The app gets the tile map as a plain pointer,
  // so the map has to stay alive until the registry is taken away again.
  void SetUp() override {
    m_App.SetPlateRegistry(m_spTiles.Get());
    m_spTiles->AddTile(String("ICON_OK"), m_spTile.Get());
  }

  TArray<SPopupButtonDef> Buttons(const char* path, i32& selection) {
    return CDB_popup::ReadButtons(m_Data.Node(path), selection);
  }

  // The platform goes last: it takes the weak references' pool with it.
  CServicePlatform m_Platform;
  CEngineGameApp m_App{nullptr};
  SUIData m_Data;
  TSmartPtr<CTileMap> m_spTiles = new CTileMap(true);
  TSmartPtr<CPlateTile> m_spTile = new CPlateTile();
};

// None of the three is marked in the data, yet button 0 reads back as marked: the fallback to the
// first button sets its flag as well as the selection. The third child has neither caption nor
// action and still counts as a button.
TEST_F(PopupTest, ThreeButtonsNoneMarkedSelectTheFirst) {
  i32 selection = -1;
  const TArray<SPopupButtonDef> buttons = Buttons("popups.three", selection);
  ASSERT_EQ(buttons.GetCount(), 3u);
  EXPECT_EQ(selection, 0);
  struct SExpected {
    const char* caption;
    const char* action;
    bool marked;
    CPlateTile* icon;
  };
  const SExpected expected[] = {
      {"ok", "echo ok", true, m_spTile.Get()}, {"later", "echo later", false, nullptr}, {"", "", false, nullptr}};
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(buttons[i].m_sCaption, expected[i].caption);
    EXPECT_EQ(buttons[i].m_sAction, expected[i].action);
    EXPECT_EQ(buttons[i].m_bDefaultSelection, expected[i].marked);
    EXPECT_EQ(buttons[i].m_Icon.Get(), expected[i].icon);
  }
}

// A later mark wins the selection but does not clear an earlier one, so code that needs the single
// selected button must use the index, here 2, and not search for the flag.
TEST_F(PopupTest, TheLastMarkedButtonIsSelectedAndEachKeepsItsMark) {
  i32 selection = -1;
  const TArray<SPopupButtonDef> buttons = Buttons("popups.two_marked", selection);
  ASSERT_EQ(buttons.GetCount(), 3u);
  EXPECT_EQ(selection, 2);
  EXPECT_FALSE(buttons[0].m_bDefaultSelection);
  EXPECT_TRUE(buttons[1].m_bDefaultSelection);
  EXPECT_TRUE(buttons[2].m_bDefaultSelection);
}

// A popup without buttons and a null node behave alike: an empty array, with the -1 passed in left
// untouched.
TEST_F(PopupTest, WithoutButtonsTheCallersSelectionStays) {
  for (const CDBNodePtr& popup : {m_Data.Node("popups.no_buttons"), CDBNodePtr()}) {
    i32 selection = -1;
    EXPECT_TRUE(CDB_popup::ReadButtons(popup, selection).IsEmpty());
    EXPECT_EQ(selection, -1);
  }
}

TEST_F(PopupTest, AnIconGoneWithItsTileMapReadsNull) {
  i32 selection = -1;
  const TArray<SPopupButtonDef> buttons = Buttons("popups.three", selection);
  ASSERT_EQ(buttons[0].m_Icon.Get(), m_spTile.Get());
  // The app lets go of the map before the map is released. The map and the fixture's own pointer
  // are then both dropped, since either could keep the tile alive; the button array outlives them
  // and must not.
  m_App.SetPlateRegistry(nullptr);
  m_spTiles.Reset();
  m_spTile.Reset();
  EXPECT_EQ(buttons[0].m_Icon.Get(), nullptr);
}

class PopupMessageTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    // English has a text for the key with _gc and German has only the plain one, so changing the
    // language alone decides whether the suffixed key exists.
    m_Locale.SetUpTwoLanguages({{"ui_not_signed_in", "Not signed in"}, {"ui_not_signed_in_gc", "Sign in first"}},
                               {{"ui_not_signed_in", "Nicht angemeldet"}});
    ASSERT_TRUE(m_Locale.locale.SetLanguage(String("en"), true));
  }
  CDB_popup* Social() { return m_Data.As<CDB_popup>("popups.social"); }

  SLocaleFixture m_Locale;
};

// Both popups hold the same key under the same suffix, which leaves is_social as the deciding
// difference. The new key is written to the bound member and to the stored parameter.
TEST_F(PopupMessageTest, OnlyASocialPopupTakesTheServicesKey) {
  m_Platform.m_Service.m_sSuffix = "_gc";
  CDB_popup* plain = m_Data.As<CDB_popup>("popups.message_only");
  plain->SetString("message", "ui_not_signed_in");
  plain->PrepareMessage();
  EXPECT_EQ(plain->m_sMessage, "ui_not_signed_in");

  Social()->PrepareMessage();
  EXPECT_EQ(Social()->m_sMessage, "ui_not_signed_in_gc");
  EXPECT_EQ(Social()->GetString("message", String()), "ui_not_signed_in_gc");
  // Shown again: the doubled suffix is no key, so nothing changes.
  Social()->PrepareMessage();
  EXPECT_EQ(Social()->m_sMessage, "ui_not_signed_in_gc");
}

// The first call runs with the suffix still empty; the second has a suffix, but German lacks the
// suffixed text.
TEST_F(PopupMessageTest, TheKeyStaysWithoutASuffixOrASuffixedText) {
  Social()->PrepareMessage();
  EXPECT_EQ(Social()->m_sMessage, "ui_not_signed_in");

  m_Platform.m_Service.m_sSuffix = "_gc";
  ASSERT_TRUE(m_Locale.locale.SetLanguage(String("de"), true));
  Social()->PrepareMessage();
  EXPECT_EQ(Social()->m_sMessage, "ui_not_signed_in");
}

TEST_F(PopupMessageTest, TheServiceKeyFallsBackToTheKey) {
  struct SCase {
    const char* suffix;
    const char* key;
    const char* result;
  };
  // With _gc the first key becomes ui_not_signed_in_gc, which has an English text. ui_back_gc and
  // ui_not_signed_in_gp have none, so the plain key comes back, and an empty key stays empty
  // whatever the suffix.
  const SCase cases[] = {{"", "ui_not_signed_in", "ui_not_signed_in"},
                         {"_gc", "ui_not_signed_in", "ui_not_signed_in_gc"},
                         {"_gc", "ui_back", "ui_back"},
                         {"_gp", "ui_not_signed_in", "ui_not_signed_in"},
                         {"_gc", "", ""}};
  for (const SCase& c : cases) {
    m_Platform.m_Service.m_sSuffix = c.suffix;
    EXPECT_EQ(GetServiceTextKey(String(c.key)), c.result) << c.suffix << " " << c.key;
  }
}

}  // namespace
}  // namespace vost::test
