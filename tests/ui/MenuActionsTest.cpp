// The menu actions: the kind table, each kind's Read from the test data
// (data/menu.hxx) and its Execute against the test menu, the database and
// the Linux platform.

#include "../foundation/ExternalTool.h"
#include "../platform_linux/RecordingOpener.h"
#include "MenuTestSupport.h"
#include "UITestSupport.h"
#include "database/DBParser.h"
#include "database/DBURL.h"
#include "platform/linux/DesktopWebView.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/InAppBrowser.h"
#include "platform/linux/LinuxSettings.h"
#include "ui/KeyboardHandler.h"
#include "ui/KeyboardRequest.h"
#include "ui/MenuAction.h"
#include "ui/MenuPageActions.h"
#include "ui/MenuServiceActions.h"
#include "ui/MenuSetActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

// Deletes an action when its ActionPtr goes. A unique_ptr does not call its deleter for null, so
// Make may hand back an empty pointer after a failed lookup.
struct SActionDeleter {
  void operator()(CMenuAction* action) const { delete action; }
};
using ActionPtr = std::unique_ptr<CMenuAction, SActionDeleter>;

// GoogleTest builds a new fixture for each test, so values that one test writes do not reach the
// next. The menu, the listener and the fader share one journal, which lets a test compare the
// order of events across all three.
class MenuActionsTest : public ::testing::Test {
 protected:
  MenuActionsTest() {
    for (const char* name : {"", "home", "options"}) menu.AddPage(name);
    menu.SetListener(&listener);
    menu.SetFader(&fader);
  }

  // Takes a path below "/menu." with dots between the names, such as "actions.goto".
  CDBNodePtr Node(const char* path) const {
    return data.m_pDatabase->GetRoot().ResolveString(String((std::string("/menu.") + path).c_str()));
  }
  /// An action of `kind` read from "/menu.actions.<name>".
  ActionPtr Make(const char* kind, const char* name) {
    // An unknown kind records a failure without stopping the test, and an empty pointer comes
    // back; the check before Read keeps that case from being dereferenced.
    const CMenuActionKind* entry = FindMenuActionKind(kind);
    EXPECT_NE(entry, nullptr) << kind;
    ActionPtr action(entry ? entry->Create() : nullptr);
    CDBNodePtr node = Node((std::string("actions.") + name).c_str());
    EXPECT_TRUE(node.IsValid()) << name;
    if (action) action->Read(node);
    return action;
  }
  template <typename T>
  T* As(const ActionPtr& action) {
    // A cast that gives null is recorded as a failure, and the result is handed on either way.
    T* typed = KindCast<T>(action.get());
    EXPECT_NE(typed, nullptr);
    return typed;
  }
  void Run(const ActionPtr& action) {
    // Drops what earlier steps wrote, so the journal afterwards holds this action's entries alone.
    // The menu's stack is kept from one Run to the next.
    journal.clear();
    action->Execute(nullptr, &menu);
  }

  SUIData data{"menu.hxx"};
  // Declared before the menu, the listener and the fader, which are built with it. Members are
  // destroyed in reverse order, so it also outlives them.
  Journal journal;
  CTestMenu menu{journal};
  CRecordingListener listener{journal};
  CRecordingFader fader{journal};
};

class CCountedHandler : public IKeyboardHandler {
 public:
  // Counts into an integer of the caller, because the handler is gone by the time the count is
  // read. That integer must outlive the handler.
  explicit CCountedHandler(i32& destroyed) : m_iDestroyed(destroyed) {}
  ~CCountedHandler() override { ++m_iDestroyed; }
  void OnKeyboardStart(String, CKeyboardDisplay*) override {}

 private:
  i32& m_iDestroyed;
};

}  // namespace

TEST_F(MenuActionsTest, TheKindTableHoldsTheThirteenKindsInOrder) {
  // The names and the types below run in parallel, and index i picks the same kind in both. A new
  // kind needs an entry at its place in each of them, or the loop would read past their ends.
  const char* const names[] = {"BackAction",   "GotoPage", "SetString",   "SetStringW",  "SetInt",
                               "SetBool",      "SetReal",  "OnOffAction", "ShowMessage", "FadeCallback",
                               "ShowKeyboard", "OpenURL",  "db_command"};
  const CRTTI* const types[] = {&CBackAction::ms_RTTI,
                                &CPageAction::ms_RTTI,
                                &CSetString::ms_RTTI,
                                &CSetStringW::ms_RTTI,
                                &CSetInt::ms_RTTI,
                                &CSetBool::ms_RTTI,
                                &CSetReal::ms_RTTI,
                                &COnOffAction::ms_RTTI,
                                &CShowMessageAction::ms_RTTI,
                                &CFadeCallbackAction::ms_RTTI,
                                &CKeyboardAction::ms_RTTI,
                                &COpenURLAction::ms_RTTI,
                                &CDbCommandAction::ms_RTTI};
  const CMenuActionKind* const* kinds = GetMenuActionKinds();
  for (u32 i = 0; i < kMenuActionKindCount; ++i) {
    ASSERT_NE(kinds[i], nullptr);
    EXPECT_STREQ(kinds[i]->GetName(), names[i]);
    // Compares pointers: a lookup must give the very entry of the table, not an equal one.
    EXPECT_EQ(FindMenuActionKind(names[i]), kinds[i]);
    // Create hands over a new action, which the pointer deletes at the end of each round.
    ActionPtr action(kinds[i]->Create());
    ASSERT_NE(action, nullptr) << names[i];
    EXPECT_EQ(action->GetRTTI(), types[i]) << names[i];
    EXPECT_EQ(&action->GetKind(), kinds[i]);
    EXPECT_TRUE(IsKindOf<CMenuAction>(action.get()));
  }
  // Names are matched with their letter case, and a null name finds nothing.
  EXPECT_EQ(FindMenuActionKind("gotopage"), nullptr);
  EXPECT_EQ(FindMenuActionKind(nullptr), nullptr);
}

TEST_F(MenuActionsTest, TheActionTreeHasItsRecords) {
  EXPECT_TRUE(IsTypeKindOf(&CSetInt::ms_RTTI, &CSetAction::ms_RTTI));
  EXPECT_TRUE(IsTypeKindOf(&COnOffAction::ms_RTTI, &CSetAction::ms_RTTI));
  EXPECT_FALSE(IsTypeKindOf(&CBackAction::ms_RTTI, &CSetAction::ms_RTTI));
  // The parent pointers are compared directly, so a record slipped in between would show here,
  // while IsTypeKindOf above would still hold.
  EXPECT_EQ(CSetAction::ms_RTTI.m_pParent, &CMenuAction::ms_RTTI);
  EXPECT_EQ(CMenuAction::ms_RTTI.m_pParent, &IObject::ms_RTTI);
  // These three action types are not among the kinds in the table above, so their records are
  // checked here.
  for (const CRTTI* record : {&CInvokeAction::ms_RTTI, &CCallbackAction::ms_RTTI, &CItemModeFlipAction::ms_RTTI}) {
    EXPECT_EQ(record->m_pParent, &CMenuAction::ms_RTTI) << record->m_pszName;
  }
}

TEST_F(MenuActionsTest, CreatedActionsHoldTheirStartValues) {
  // No Read takes place in this test, so the values come from creation alone.
  ActionPtr back(FindMenuActionKind("BackAction")->Create());
  EXPECT_EQ(As<CBackAction>(back)->m_uSteps, 1u);
  EXPECT_FALSE(As<CBackAction>(back)->m_bForce);
  ActionPtr page(FindMenuActionKind("GotoPage")->Create());
  EXPECT_TRUE(As<CPageAction>(page)->m_bStackAdd);
  EXPECT_FALSE(As<CPageAction>(page)->m_bRoot);
  ActionPtr keyboard(FindMenuActionKind("ShowKeyboard")->Create());
  EXPECT_EQ(As<CKeyboardAction>(keyboard)->m_uMaxLength, 64u);
  EXPECT_EQ(As<CKeyboardAction>(keyboard)->m_pHandler, nullptr);
}

TEST_F(MenuActionsTest, GotoPagePushesWithItsFlags) {
  menu.Open({"home"});
  ActionPtr bare = Make("GotoPage", "goto");
  Run(bare);
  // The listener hears of the push before "home" is left; the new page is then shown and after
  // that activated.
  EXPECT_EQ(journal, (Journal{"push home  root 0 added 1", "leave 0 home", "show ", "activate fwd 0 "}));

  ActionPtr root = Make("GotoPage", "goto_root");
  // 3 is the root flag 1 together with flag 2, which keeps the page from being reported as added
  // to the stack. Hence "root 1 added 0" below.
  EXPECT_EQ(As<CPageAction>(root)->GetPushFlags(), 3u);
  Run(root);
  EXPECT_EQ(journal.front(), "reset options 3");
  EXPECT_EQ(journal[1], "push  options root 1 added 0");
  // The reset clears the pages that were open before, so "options" stands alone.
  EXPECT_EQ(menu.StackNames(), (std::vector<std::string>{"options"}));
}

TEST_F(MenuActionsTest, BackActionGoesBackUnforcedByDefault) {
  menu.Open({"", "home", "options"});
  ActionPtr one = Make("BackAction", "back");
  Run(one);
  // The journal starts with "can-leave" because this action is not forced, so the page is asked
  // first.
  EXPECT_EQ(journal, (Journal{"can-leave options", "back options home 1", "leave 1 options", "show home",
                              "activate back 0 home"}));
  // The two steps below need two pages under "options"; they are the ones the first back left on
  // the stack.
  menu.Open({"options"});
  ActionPtr two = Make("BackAction", "back_two");
  Run(two);
  // The first entry is the back itself with no "can-leave" before it, so this action goes back by
  // force.
  EXPECT_EQ(journal.front(), "back options  2");
  // Without a page stack nothing happens.
  two->Execute(nullptr, nullptr);
}

TEST_F(MenuActionsTest, ShowMessageAndFadeCallbackWorkTheStack) {
  menu.AddMessage("error");
  Run(Make("ShowMessage", "show_message"));
  EXPECT_EQ(journal, (Journal{"activate fwd 0 error"}));

  // The test keeps a count of its own, so the callback outlives both holders and its count can be
  // read.
  TSmartPtr<CMenuCallback> done(new CMenuCallback());
  menu.RegisterCallback(String("done"), done.Get());
  Run(Make("FadeCallback", "fade"));
  EXPECT_EQ(journal, (Journal{"fade callback 0 1.50"}));
  EXPECT_EQ(fader.GetCallback(), done.Get());
  EXPECT_EQ(done->m_uiRefCnt, 3u) << "the table, the fader and ours";

  ActionPtr unknown = Make("FadeCallback", "fade_unknown");
  EXPECT_EQ(As<CFadeCallbackAction>(unknown)->m_fFadeTime, 0.5f);
  // A callback name that is not registered still starts the fade, with none attached. That start
  // makes the fader let go of the earlier callback, so the count falls from 3 to 2.
  Run(unknown);
  EXPECT_EQ(journal, (Journal{"fade none 0 0.50"}));
  EXPECT_EQ(done->m_uiRefCnt, 2u);
}

TEST_F(MenuActionsTest, ShowKeyboardMakesItsFlagsAfreshOnEveryRead) {
  // One action reads all four nodes in turn. If a read added to the old flags, the second case
  // would give 0x130 instead of 0x100, and the last one would not return to 0.
  struct SCase {
    const char* node;
    u32 flags;
  } cases[] = {
      {"keyboard", 0x10 | 0x20},
      {"keyboard_special", 0x100},
      {"keyboard_others", 0x1 | 0x2 | 0x8 | 0x40 | 0x80 | 0x100 | 0x200},
      {"show_message", 0},
  };
  ActionPtr action = Make("ShowKeyboard", "keyboard");
  for (const SCase& c : cases) {
    action->Read(Node((std::string("actions.") + c.node).c_str()));
    EXPECT_EQ(As<CKeyboardAction>(action)->m_uFlags, c.flags) << c.node;
  }
  // The first node set a maximum of 12 characters; reading a node without keyboard parameters
  // brings back the start value of 64.
  EXPECT_EQ(As<CKeyboardAction>(action)->m_uMaxLength, 64u);
  EXPECT_TRUE(As<CKeyboardAction>(action)->m_sParam.IsEmpty());
}

TEST_F(MenuActionsTest, ShowKeyboardStartsTheStacksKeyboard) {
  // This keyboard is built without a display, and a request can still start on it.
  CKeyboardRequest keyboard(data.m_pDatabase->GetRoot());
  menu.SetKeyboard(&keyboard);
  menu.Open({"home"});
  Run(Make("ShowKeyboard", "keyboard"));
  EXPECT_EQ(journal, (Journal{"keyboard home"}));
  EXPECT_TRUE(keyboard.IsActive());
  EXPECT_EQ(keyboard.GetEntry(), "Ada");
  // 0x30 is 0x10 and 0x20 together, the same flags as in the first case of the table above.
  EXPECT_EQ(keyboard.GetFlags(), 0x30u);
  EXPECT_EQ(keyboard.GetHeadingText(), "kb_heading");
  EXPECT_EQ(keyboard.GetMaxLength(), 12u);
  EXPECT_EQ(keyboard.GetMinLength(), 3u);
  EXPECT_EQ(keyboard.GetHandler(), nullptr);
}

TEST_F(MenuActionsTest, AKeyboardActionDeletesItsHandler) {
  i32 destroyed = 0;
  ActionPtr action = Make("ShowKeyboard", "keyboard");
  // The action takes over this pointer, so the test must not delete it.
  As<CKeyboardAction>(action)->m_pHandler = new CCountedHandler(destroyed);
  action->Read(Node("actions.keyboard"));
  EXPECT_NE(As<CKeyboardAction>(action)->m_pHandler, nullptr) << "Read leaves the handler";
  action.reset();
  // Exactly one: 0 would mean a leak, 2 a second deletion.
  EXPECT_EQ(destroyed, 1);
}

TEST_F(MenuActionsTest, SetActionsWriteTheirValues) {
  const CDBNodePtr params = Node("params");
  Run(Make("SetString", "set_string"));
  EXPECT_EQ(CDBNode::GetStringByURL(params, CDBURL("title"), String()), "Options");
  Run(Make("SetBool", "set_bool"));
  EXPECT_TRUE(CDBNode::GetBoolByURL(params, CDBURL("music"), false));
  Run(Make("SetReal", "set_real"));
  // 0.75 has an exact binary form, so a plain comparison is enough here.
  EXPECT_EQ(CDBNode::GetRealByURL(params, CDBURL("volume"), 0.0f), 0.75f);
  EXPECT_TRUE(journal.empty()) << "the page stack is not used";

  ActionPtr wide = Make("SetStringW", "set_string_w");
  Run(wide);
  const StringW& written = CDBNode::GetStringWByURL(params, CDBURL("wide"), StringW());
  EXPECT_EQ(written, As<CSetStringW>(wide)->m_sValue);
  // Compared as a u16string so that the text counts, not the address.
  EXPECT_EQ(std::u16string(written.GetCStr()), u"Sound level");
}

TEST_F(MenuActionsTest, SetIntKeepsTheBitsOfANegativeValue) {
  ActionPtr action = Make("SetInt", "set_int");
  EXPECT_EQ(As<CSetInt>(action)->m_iValue, -7);
  Run(action);
  const CDBNodePtr params = Node("params");
  // Read back by URL and then straight from the node; both ways must give the signed value.
  EXPECT_EQ(CDBNode::GetIntByURL(params, CDBURL("level"), 0), -7);
  EXPECT_EQ(params->GetInt("level", 0), -7);
}

TEST_F(MenuActionsTest, OnOffCreatesTheParameterThenTurnsItOver) {
  ActionPtr action = Make("OnOffAction", "on_off");
  // The parameter's URL is resolved from the action's own node, so "toggle" appears beside the
  // action's other values.
  const CDBNodePtr node = Node("actions.on_off");
  EXPECT_FALSE(CDBNode::HasParamByURL(node, CDBURL("toggle")));
  Run(action);
  // Each check passes the opposite value as its default: false here and true below. A missing
  // parameter would therefore fail both.
  EXPECT_TRUE(CDBNode::GetBoolByURL(node, CDBURL("toggle"), false));
  Run(action);
  EXPECT_FALSE(CDBNode::GetBoolByURL(node, CDBURL("toggle"), true));
}

// --- The database and the platform -------------------------------------------------------

namespace {

/// A console command of the database that records its arguments.
struct SRecordCommand {
  // The listener is bound to this object's address before it is registered. The recorder must stay
  // in place, and alive, for as long as the command may be called.
  explicit SRecordCommand(CDBManager& db) {
    listener.Bind(this, &SRecordCommand::OnCall);
    db.GetCommands().Register(1, "record", "", listener);
  }
  void OnCall(const CDBCommandCall& call, CContext*) {
    std::string args;
    // The tokens include the command's own name, and each one ends in a semicolon. The line record
    // one "two words" gives "record;one;two words;", which shows that a quoted text stays one
    // token.
    for (u32 i = 0; i < call.m_pTokens->GetCount(); ++i) args += std::string((*call.m_pTokens)[i].text.GetCStr()) + ";";
    calls.push_back(args);
  }
  std::vector<std::string> calls;
  CDBCommandListener listener;
};

}  // namespace

TEST_F(MenuActionsTest, DbCommandRunsAConsoleLineUntilItsDatabaseIsGone) {
  // A database of its own, so that the test can destroy it.
  CDBManager* db = new CDBManager();
  SRecordCommand record(*db);
  std::vector<std::string> output;
  TEventListener<String> text;
  struct SOutput {
    std::vector<std::string>* lines;
    void OnText(const String& line, CContext*) { lines->push_back(line.GetCStr()); }
  } sink{&output};
  text.Bind(&sink, &SOutput::OnText);
  // From here on the database's text lands in output, one entry for each call.
  db->SetTextListener(&text);
  CDBNodePtr node = db->GetRoot().GetOrAddChild("action");
  node->SetString("command", "record one \"two words\"");

  ActionPtr action(FindMenuActionKind("db_command")->Create());
  // The node is the action's way to its database: Execute is given just a null and the menu.
  action->Read(node);
  Run(action);
  EXPECT_EQ(record.calls, (std::vector<std::string>{"record;one;two words;"}));
  EXPECT_TRUE(output.empty());

  // Its output goes where the database's text goes.
  node->SetString("command", "no_such_command");
  action->Read(node);
  Run(action);
  // Stops the test here if nothing came, since the next line reads the first entry.
  ASSERT_EQ(output.size(), 1u);
  EXPECT_NE(output[0].find("Invalid command."), std::string::npos) << output[0];

  // Lets go of the node before the database it belongs to is deleted.
  node.Reset();
  delete db;
  EXPECT_EQ(As<CDbCommandAction>(action)->m_Database.Get(), nullptr);
  // The action does not keep the database alive. Once it is gone, Execute does nothing, and the
  // count of calls stays at 1.
  Run(action);
  EXPECT_EQ(record.calls.size(), 1u);
}

TEST_F(MenuActionsTest, DbCommandFromTheTestData) {
  // The command is registered with the fixture's database, which is the one the action finds
  // through its node.
  SRecordCommand record(*data.m_pDatabase);
  Run(Make("db_command", "command"));
  EXPECT_EQ(record.calls, (std::vector<std::string>{"record;one;two words;"}));
}

TEST_F(MenuActionsTest, OpenURLReachesTheLinuxPlatform) {
  ActionPtr plain = Make("OpenURL", "open_url");
  ActionPtr ingame = Make("OpenURL", "open_url_ingame");
  plain->Execute(nullptr, nullptr);  // no platform: nothing

  ScratchDir dir;
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  // Both folders are moved into the scratch directory, so the platform does not work in the user's
  // own.
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  // Creating the platform is enough for the actions to reach it; Execute still gets nothing but
  // nulls.
  CGamePlatform platform(settings, nullptr);
  CRecordingOpener opener;
  plain->Execute(nullptr, nullptr);
  EXPECT_EQ(opener.WaitForCalls(1), std::vector<std::string>{"1|https://example.org/vost"});
  // The in-game variant opens the in-app browser first. The opener gets the page after
  // UpdateWebViews has run.
  ingame->Execute(nullptr, nullptr);
  CInAppBrowser* browser = Platform::GetInAppBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->IsOpen());
  // The next frame's: the desktop's web view hands the page on.
  Platform::UpdateWebViews();
  // The opener's list keeps growing, so the first call is expected again ahead of the new one.
  EXPECT_EQ(opener.WaitForCalls(2),
            (std::vector<std::string>{"1|https://example.org/vost", "1|https://example.org/help"}));
}
