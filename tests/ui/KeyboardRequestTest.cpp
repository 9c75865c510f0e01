// The on-screen keyboard's request side: what Start reads, resets and
// prepares, the table rule, the keys that flag 0x100 disables, the page held
// weakly, and the page stack's ShowKeyboard.

#include "../files/LocaleFixture.h"
#include "MenuTestSupport.h"
#include "UITestSupport.h"
#include "ui/KeyboardHandler.h"
#include "ui/KeyboardRequest.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

namespace {

// Stands in for a real handler and keeps what Start passed on, so a test can check it after the
// call. The display pointer stays null until the first OnKeyboardStart.
class CRecordingHandler : public IKeyboardHandler {
 public:
  void OnKeyboardStart(String paramURL, CKeyboardDisplay* display) override {
    // The text is copied out, so the record does not depend on the lifetime of the by-value
    // parameter.
    m_sURL = paramURL.GetCStr();
    m_pDisplay = display;
  }
  std::string m_sURL;
  CKeyboardDisplay* m_pDisplay = nullptr;
};

/// A keyboard that records what it had prepared when it opened.
class CRecordingKeyboard : public CKeyboardRequest {
 public:
  using CKeyboardRequest::CKeyboardRequest;
  void Open() override {
    ++m_iOpened;
    // Noted here because a mode read after Start could not show whether it was set before or after
    // Open.
    m_uModeAtOpen = GetMode();
  }
  i32 m_iOpened = 0;
  // No case expects mode 99, so a keyboard that never opened cannot pass for one that did.
  u32 m_uModeAtOpen = 99;
};

class KeyboardRequestTest : public ::testing::Test {
 protected:
  CDBNodePtr Root() const { return data.m_pDatabase->GetRoot(); }
  /// Starts a request for `url` with `flags` on behalf of `page`.
  void Start(const char* url, u32 flags, CMenuPage* page = nullptr, const char* heading = "kb_heading") {
    keyboard.Start(String(url), 20, nullptr, flags, heading, 2, page);
  }
  /// The key of `c` in table 0 of the first set.
  const SKeyboardKey& Key(char c) {
    // The first match wins, and only table 0 of set 0 is searched.
    for (const SKeyboardKey& key : keyboard.GetTable(0, 0)) {
      if (key.m_cChar == c) return key;
    }
    ADD_FAILURE() << "no key " << c;
    // The failure above does not stop the test, so the caller still needs a reference. The key is
    // static so that this reference outlives the call.
    static const SKeyboardKey none;
    return none;
  }

  SUIData data{"menu.hxx"};
  CRecordingDisplay display;
  // Must come after data and display: its initialiser calls Root(), which reads data, and takes
  // the address of display.
  CRecordingKeyboard keyboard{Root(), &display};
  Journal journal;
};

}  // namespace

TEST_F(KeyboardRequestTest, StartReadsTheParameterAndTakesTheRequest) {
  Start("/menu.params.name", 0);
  EXPECT_TRUE(keyboard.IsActive());
  EXPECT_EQ(keyboard.GetParamURL(), "/menu.params.name");
  EXPECT_EQ(keyboard.GetEntry(), "Ada");
  EXPECT_EQ(keyboard.ReadParamValue(), "Ada");
  EXPECT_EQ(keyboard.GetMaxLength(), 20u);
  EXPECT_EQ(keyboard.GetMinLength(), 2u);
  EXPECT_EQ(keyboard.GetHeadingText(), "kb_heading");
  EXPECT_EQ(keyboard.GetHeading().GetKey(), "kb_heading");
  EXPECT_EQ(keyboard.m_iOpened, 1);

  // The first of these follows a request that read "Ada" under a heading, so an entry or heading
  // left over from that request would fail the checks.
  for (const char* nothing : {"/menu.params.missing", "/nowhere.name", "/menu.params.level", ""}) {
    Start(nothing, 0, nullptr, nullptr);
    EXPECT_EQ(keyboard.GetEntry(), "") << nothing;
    EXPECT_EQ(keyboard.GetHeadingText(), "");
    EXPECT_EQ(keyboard.GetHeading().GetKey(), "");
  }
}

TEST_F(KeyboardRequestTest, TheHeadingIsAKeyOfTheStringTable) {
  SLocaleFixture locale;
  locale.SetUpTwoLanguages({{"kb_heading", "Your name"}}, {{"kb_heading", "Dein Name"}});
  ASSERT_TRUE(locale.locale.SetLanguage(String("en"), true));
  Start("/menu.params.name", 0);
  EXPECT_EQ(Wide(keyboard.GetHeading().c_str()), u"Your name");
  // The status key has no entry in the languages set up above, and its text comes out as the key
  // itself.
  EXPECT_EQ(Wide(keyboard.GetStatus().c_str()), u"invalid_string_id");
}

TEST_F(KeyboardRequestTest, ModeAndShiftOnEntryFollowTheFlagsAndTheText) {
  // Flag 0x10 gives mode 1 and 0x8 gives mode 2; with both (0x18) the mode is 1. Shift needs mode
  // 0, no text and no 0x40. The last case adds up to 0x2A3, bits that change neither mode nor
  // shift.
  struct SCase {
    const char* url;
    u32 flags;
    u32 mode;
    bool shift;
  } cases[] = {
      {"/menu.params.missing", 0, 0, true},     {"/menu.params.name", 0, 0, false},  // a text never shifts
      {"/menu.params.missing", 0x8, 2, false},  {"/menu.params.missing", 0x10, 1, false},
      {"/menu.params.missing", 0x18, 1, false},  // e-mail wins
      {"/menu.params.missing", 0x40, 0, false}, {"/menu.params.missing", 0x1 | 0x2 | 0x20 | 0x80 | 0x200, 0, true},
  };
  // One keyboard runs through the cases in order, so a mode that stuck would show: 0x18 leaves
  // mode 1, and the 0x40 case after it must be back at 0.
  for (const SCase& c : cases) {
    Start(c.url, c.flags);
    EXPECT_EQ(keyboard.GetMode(), c.mode) << c.flags;
    EXPECT_EQ(keyboard.m_uModeAtOpen, c.mode) << "open comes last";
    EXPECT_EQ(keyboard.IsShiftOnEntry(), c.shift) << c.url << " " << c.flags;
    EXPECT_EQ(keyboard.GetFlags(), c.flags);
  }
}

TEST_F(KeyboardRequestTest, EveryStartResetsKindSubTableAndStatus) {
  Start("/menu.params.name", 0);
  // Kind, sub-table and status are moved off their start values first; otherwise the second Start
  // could leave them alone and still pass.
  keyboard.SetKind(2);
  keyboard.SetSubTable(3);
  keyboard.GetStatus().SetKey("kb_too_short");
  Start("/menu.params.name", 0);
  EXPECT_EQ(keyboard.GetKind(), 0u);
  EXPECT_EQ(keyboard.GetSubTable(), 0u);
  EXPECT_EQ(keyboard.GetFocusIndex(), 0u);
  EXPECT_EQ(keyboard.GetStatus().GetKey(), CKeyboardRequest::kNoStatus);
  EXPECT_EQ(keyboard.GetStatus().GetKey(), "invalid_string_id");
}

TEST_F(KeyboardRequestTest, NoSpecialCharactersDisablesPrintablePunctuation) {
  // Keys of our own: a control code and a byte above 127.
  SKeyboardKey backspace;
  backspace.m_cChar = 8;
  SKeyboardKey accented;
  // 0xE9 is 233, which does not fit a signed char, hence the cast. Where char is signed the key
  // holds -23.
  accented.m_cChar = static_cast<char>(0xE9);
  // Both keys go in before Start, because Start is what sets the disabled marks.
  keyboard.GetTable(0, 0).Append(backspace);
  keyboard.GetTable(0, 0).Append(accented);

  Start("/menu.params.name", 0x100);
  // The space counts as punctuation here, while letters, digits and the two added keys stay
  // enabled.
  for (char c : {'.', ' ', ',', '@', '?'}) EXPECT_TRUE(Key(c).m_bDisabled) << c;
  for (char c : {'a', 'Z', '7', '\x08', '\xE9'}) EXPECT_FALSE(Key(c).m_bDisabled) << int(c);
  // The marks must reach both sets and all ten tables, not just the table in use. The table rule
  // below yields indexes 0 to 9.
  for (u32 set = 0; set < 2; ++set) {
    for (u32 table = 0; table < 10; ++table) {
      for (const SKeyboardKey& key : keyboard.GetTable(set, table)) {
        if (key.m_cChar == ' ') {
          EXPECT_TRUE(key.m_bDisabled) << set << " " << table;
        }
      }
    }
  }
  // The key tables live on between requests, so a Start without 0x100 has to clear the marks
  // again.
  Start("/menu.params.name", 0);
  for (char c : {'.', ' ', 'a'}) EXPECT_FALSE(Key(c).m_bDisabled) << c;
}

TEST_F(KeyboardRequestTest, TheTableRule) {
  // Kind 0 takes tables 0 to 3 by sub-table, kind 1 takes 5, 6, 7 and kind 2 takes 8, 9, 7.
  // Sub-table 3 goes by the mode: 4 in mode 1, 3 in modes 0 and 2. A kind, mode or sub-table out
  // of range falls back to table 0, as in {0, 7, 3, 0}.
  struct SCase {
    u32 kind, mode, sub, table;
  } cases[] = {
      {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 2, 2}, {0, 0, 3, 3}, {0, 1, 3, 4}, {0, 2, 3, 3}, {0, 0, 4, 0},
      {1, 0, 0, 5}, {1, 0, 1, 6}, {1, 0, 2, 7}, {1, 1, 3, 4}, {2, 0, 0, 8}, {2, 0, 1, 9}, {2, 0, 2, 7},
      {2, 2, 3, 3}, {3, 0, 0, 0}, {3, 1, 3, 0}, {1, 3, 1, 0}, {0, 7, 3, 0},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(CKeyboardRequest::GetTableIndex(c.kind, c.mode, c.sub), c.table)
        << c.kind << " " << c.mode << " " << c.sub;
  }
}

TEST_F(KeyboardRequestTest, ALaidOutKeyboardFocusesTheFirstKeyOfThePreviousModesTable) {
  Start("/menu.params.name", 0);
  EXPECT_EQ(display.m_iQueries, 1);
  EXPECT_EQ(keyboard.GetFocusKey(), nullptr);

  display.m_bLaidOut = true;
  SKeyboardKey marked;
  marked.m_cChar = '#';
  // A value of its own, so the focus can be traced back to this key.
  marked.m_uFocusValue = 77;
  // The previous request was in normal mode: table 0 of the second set.
  keyboard.GetTable(1, 0).InsertAt(0, marked);
  Start("/menu.params.name", 0x10);
  // The first Start asked once and found no layout; a laid-out Start asks twice, which makes 1 + 2
  // = 3.
  EXPECT_EQ(display.m_iQueries, 3);
  ASSERT_NE(keyboard.GetFocusKey(), nullptr);
  EXPECT_EQ(keyboard.GetFocusKey()->m_cChar, '#');
  EXPECT_EQ(keyboard.GetFocusValue(), 77u);
}

TEST_F(KeyboardRequestTest, TheHandlerGetsTheURLAndTheDisplay) {
  CRecordingHandler handler;
  keyboard.Start(String("/menu.params.name"), 8, &handler, 0, "", 0, nullptr);
  EXPECT_EQ(handler.m_sURL, "/menu.params.name");
  EXPECT_EQ(handler.m_pDisplay, &display);
  EXPECT_EQ(keyboard.GetHandler(), &handler);

  // The engine's own display is there when none is given.
  CKeyboardRequest plain(Root());
  plain.Start(String("/menu.params.name"), 8, &handler, 0, "", 0, nullptr);
  EXPECT_NE(handler.m_pDisplay, nullptr);
  EXPECT_FALSE(handler.m_pDisplay->QueryLayout());
}

TEST_F(KeyboardRequestTest, ThePageIsToldEachTimeAndHeldWeakly) {
  TSmartPtr<CMenuPage> page(new CRecordingPage("name_entry", journal));
  Start("/menu.params.name", 0, page.Get());
  Start("/menu.params.name", 0, page.Get());
  EXPECT_EQ(journal, (Journal{"keyboard name_entry", "keyboard name_entry"}));
  EXPECT_EQ(keyboard.GetPage(), page.Get());
  // After two requests the count is still the test's own, so the keyboard adds none.
  EXPECT_EQ(page->m_uiRefCnt, 1u);

  // Drops the last count, which destroys the page. The keyboard then reports no page, yet its
  // request goes on.
  page.Reset();
  EXPECT_EQ(keyboard.GetPage(), nullptr);
  EXPECT_TRUE(keyboard.IsActive());

  TSmartPtr<CMenuPage> other(new CRecordingPage("other", journal));
  Start("/menu.params.name", 0, other.Get());
  EXPECT_EQ(keyboard.GetPage(), other.Get());
  // A null page replaces the one before; the request does not fall back on the earlier page.
  Start("/menu.params.name", 0, nullptr);
  EXPECT_EQ(keyboard.GetPage(), nullptr);
}

TEST_F(KeyboardRequestTest, ThePageStackStartsOneRequestAtATimeForTheCurrentPage) {
  CTestMenu menu(journal);
  menu.AddPage("profile");
  menu.Open({"profile"});
  menu.ShowKeyboard(String("/menu.params.name"), 8, nullptr, 0x10, "kb_heading", 1);
  EXPECT_TRUE(journal.empty()) << "no keyboard, no request";

  menu.SetKeyboard(&keyboard);
  menu.ShowKeyboard(String("/menu.params.name"), 8, nullptr, 0x10, "kb_heading", 1);
  EXPECT_EQ(journal, (Journal{"keyboard profile"}));
  EXPECT_EQ(keyboard.GetMode(), 1u);
  EXPECT_EQ(keyboard.GetPage(), menu.GetCurrentPage());

  // The first request is still active, so this one is dropped whole: the keyboard is not opened
  // again and the URL stays.
  menu.ShowKeyboard(String("/menu.params.level"), 4, nullptr, 0, nullptr, 0);
  EXPECT_EQ(keyboard.m_iOpened, 1);
  EXPECT_EQ(keyboard.GetParamURL(), "/menu.params.name");

  // Ending the request is what lets the next ShowKeyboard through.
  keyboard.End();
  CTestMenu empty(journal);
  empty.SetKeyboard(&keyboard);
  // This menu has no current page. The request starts all the same, with a null page in place of
  // "profile".
  empty.ShowKeyboard(String("/menu.params.level"), 4, nullptr, 0, nullptr, 0);
  EXPECT_EQ(keyboard.m_iOpened, 2);
  EXPECT_EQ(keyboard.GetPage(), nullptr);
}
