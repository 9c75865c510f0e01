// The game's console commands and the developer menu, run as console lines
// through the application's parser, with the exact text each prints: the
// stage start and its reports, the database tools and the parser's modes,
// state switches, the rate prompt's answers, key bindings, flags, web
// addresses, the return home, purchases, the profile reset and "help".

#include "../progress/ProgressTestSupport.h"
#include "database/DBURL.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// Everything the parser prints, as one text.
class COutput {
 public:
  // The listener calls OnText on this very object, so the fixture keeps it as a member for as long
  // as the test runs lines.
  COutput() { m_Listener.Bind(this, &COutput::OnText); }
  // Appends, because one command may print in several pieces; Run() empties the text before each
  // line.
  void OnText(const String& text, CContext*) { m_sText += text.GetCStr(); }
  TEventListener<String> m_Listener;
  std::string m_sText;
};

// Drives the application the way a typed console line does: Run() hands the line to the
// application and returns what the parser printed for it. Effects that are not printed are read
// from the journal, the database and the pending state.
class ConsoleTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    App().GetParser()->GetOutputEvent().Connect(m_Output.m_Listener);
    // A fixed chapter and floor, so that the tests can expect exact event names such as
    // "FLOOR_START_0_1".
    SetCurrentChapter(String("chapter_1"));
    SetCurrentFloor(1);
  }
  /// What running `line` printed.
  std::string Run(const char* line) {
    // Without this the result would also hold the text of earlier lines, and the exact comparisons
    // would fail.
    m_Output.m_sText.clear();
    App().ExecuteCommandLine(String(line));
    return m_Output.m_sText;
  }
  /// The analytics events noted since the journal was cleared.
  static std::vector<std::string> Events() {
    std::vector<std::string> events;
    for (const std::string& line : Journal()) {
      // rfind with position 0 tests for a prefix, and 10 is the length of "analytics ". The note
      // "analytics RATE_GAME_SHOWN action=Rate" gives "RATE_GAME_SHOWN action=Rate"; notes of
      // other kinds, such as "OpenURL ...", are left out.
      if (line.rfind("analytics ", 0) == 0) events.push_back(line.substr(10));
    }
    return events;
  }
  // The state a switch has asked for but not yet entered, or "null" when none waits.
  std::string Pending() { return NameOf(App().GetStates().GetPending()); }
  CDBParser& Parser() { return *App().GetParser(); }
  std::string Cursor() { return Parser().GetCurrentNode().GetName().GetCStr(); }
  // A missing parameter reads as false too, so a test that must tell "stored false" from "not
  // there" also needs HasParamByURL.
  bool Flag(const char* url) { return CDBNode::GetBoolByURL(Node("/"), Param(url), false); }
  static CDBURL Param(const char* url) {
    CDBURL param(url);
    // Makes the last name of the address a parameter instead of a child node: "/dev.hide_hud" is
    // then the parameter hide_hud of the node /dev.
    param.SetParamLeaf(true);
    return param;
  }

  COutput m_Output;
};

TEST_F(ConsoleTest, StartRecordsTheStageReportsTheFloorAndLoads) {
  // Command names match in either case, so both spellings must have the same effect.
  for (const char* line : {"START level0", "start level0"}) {
    Journal().clear();
    EXPECT_EQ(Run(line), "") << line;
    const CDBNodePtr current = Node("/game.current");
    EXPECT_STREQ(current->GetString("stage", String::GetEmpty()).GetCStr(), "level0");
    EXPECT_STREQ(current->GetString("stage_path", String::GetEmpty()).GetCStr(), "data/missions/");
    // The default is the opposite of the expected value, so this passes only if the start really
    // stored false.
    EXPECT_FALSE(current->GetBool("is_cutscene", true));
    EXPECT_EQ(Pending(), "LOAD");
    // Asks for INIT again, so that the LOAD seen in the second pass comes from that pass's own
    // start and is not left over from the first.
    App().GetStates().Switch("INIT", nullptr, false);
  }
  // The progress event only the first time this profile starts the floor.
  EXPECT_EQ(Events(), std::vector<std::string>{"FLOOR_START_0_1 weapon0= weapon1= armor="});
  Journal().clear();
  Run("start level0");
  // The reset makes the profile forget that it started this floor. Of the two starts noted here,
  // the one before the reset gives only FLOOR_START, and the one after it gives FLOOR_START and
  // PROGRESS.
  Profile::Reset();
  Run("start level0");
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "FLOOR_START_0_1 weapon0= weapon1= armor=", "FLOOR_START_0_1 weapon0= weapon1= armor=",
                          "PROGRESS_0_1 weapon0= weapon1= armor="}));
  EXPECT_EQ(Run("start"), "Usage: start <stage-id>\r\n");
}

TEST_F(ConsoleTest, TheFirstStartOfAFloorReportsProgress) {
  Journal().clear();
  Run("start mission_a");
  // The stage id plays no part in the event names: mission_a gives the same "0_1" as level0 does,
  // for the floor chosen in SetUp.
  EXPECT_EQ(Events(), (std::vector<std::string>{"FLOOR_START_0_1 weapon0= weapon1= armor=",
                                                "PROGRESS_0_1 weapon0= weapon1= armor="}));
  EXPECT_STREQ(Node("/game.current")->GetString("stage", String::GetEmpty()).GetCStr(), "mission_a");
}

TEST_F(ConsoleTest, DirPrintsANodeAndItsSubtreeOnlyWhenAsked) {
  Run("cd /dev");
  // ExportText is called directly here, not through Run(), so the text has to be cleared by hand.
  m_Output.m_sText.clear();
  App().GetDBManager()->ExportText(Node("/dev"), &Parser(), false, false);
  // "dir" ends the exported text with a line break of its own. Without an argument it lists the
  // node that "cd" moved to.
  const std::string dev = m_Output.m_sText + "\r\n";
  EXPECT_EQ(Run("dir"), dev);
  EXPECT_EQ(Run("ls"), dev);

  const std::string flat = Run("dir /game");
  const std::string deep = Run("dir /game r");
  EXPECT_EQ(Run("dir /game recursive"), deep);
  EXPECT_GT(deep.size(), flat.size());
  // chapter_2 lies below /game.chapters, so it is not a direct child of /game and shows that the
  // listing went deeper than one level.
  EXPECT_NE(deep.find("chapter_2"), std::string::npos);
  EXPECT_EQ(Run("dir /no.such"), "Invalid path '/no.such'\r\n");
  EXPECT_EQ(Run("cd /no.such"), "Invalid path '/no.such'\r\n");
}

TEST_F(ConsoleTest, CcdReadsItsIndexAsAnUnsignedNumber) {
  // Indexes count from 0, so 1 and its hexadecimal form 0x1 both pick chapter_2. "-1" and "abc"
  // end at the first child; a -1 wrapped round to a huge unsigned number would be refused instead,
  // as 5 is below.
  const std::pair<const char*, const char*> cases[] = {
      {"ccd 0x1", "chapter_2"}, {"ccd 1", "chapter_2"}, {"ccd -1", "chapter_1"}, {"ccd abc", "chapter_1"}};
  for (const auto& [line, child] : cases) {
    // The index is relative to the current node and "ccd" moves that node, so each case has to
    // start from the chapters again.
    Run("cd /game.chapters");
    EXPECT_EQ(Run(line), "") << line;
    EXPECT_EQ(Cursor(), child) << line;
    EXPECT_EQ(Parser().GetLastNode(), Parser().GetCurrentNode()) << line;
  }
  Run("cd /game.chapters");
  EXPECT_EQ(Run("ccd 5"), "Invalid child '5'\r\n");
  // A refused index leaves the current node where it was.
  EXPECT_EQ(Cursor(), "chapters");
}

TEST_F(ConsoleTest, DbTogglesScriptModeAndHashDbEndsIt) {
  EXPECT_EQ(Run("db"), "Database script mode enabled! (Type '#dbscript' to end)\r\n");
  EXPECT_FALSE(Parser().IsConsoleMode());
  // Database text such as "set" still takes effect in script mode.
  Run("set /dev.hide_hud = true");
  EXPECT_TRUE(Flag("/dev.hide_hud"));
  EXPECT_EQ(Run("#dbscript"), "");
  EXPECT_FALSE(Parser().IsConsoleMode());
  // In script mode the console commands are given with a leading '#', as "#load" is in the next
  // test.
  EXPECT_EQ(Run("#db"), "Database script mode disabled!\r\n");
  EXPECT_TRUE(Parser().IsConsoleMode());
}

TEST_F(ConsoleTest, LoadReadsDatabaseTextAndKeepsTheMode) {
  std::ofstream(m_World.DataFolder() / "extra.hxx") << "dev\n{\n\tbool loaded = true\n}\n";
  // The file's lines are echoed between the two messages.
  const std::string printed = Run("load extra.hxx");
  EXPECT_EQ(printed.rfind("load : 'extra.hxx'\r\n", 0), 0u) << printed;
  // "done.\r\n" is 7 characters long, so this compares exactly the end of the output.
  EXPECT_EQ(printed.substr(printed.size() - 7), "done.\r\n");
  EXPECT_TRUE(Flag("/dev.loaded"));
  EXPECT_TRUE(Parser().IsConsoleMode());
  Run("db");
  // Loading returns to the mode it was called in: console mode stayed on after the plain "load"
  // above, and script mode stays on after this one.
  Run("#load extra.hxx");
  EXPECT_FALSE(Parser().IsConsoleMode());
  // Back to console mode, since the lines below are written as plain console commands.
  Run("#db");

  EXPECT_EQ(Run("exec"), "exec : Too few arguments.");
  EXPECT_EQ(Run("load"), "load : Too few arguments.");
  EXPECT_EQ(Run("state_switch"), "state_switch : Too few arguments.");
  EXPECT_EQ(Run("bind k"), "bind : Too few arguments.");
  EXPECT_EQ(Run("unbind"), "unbind : Too few arguments.");
  EXPECT_EQ(Run("flip_bool"), "Usage: flip_bool <url>\r\n");
  EXPECT_EQ(Run("rate_game"), "Usage: rate_game <int>\r\n");
}

TEST_F(ConsoleTest, ExecAndLoadReadOnlyInsideTheDataFolder) {
  // A file beside the data folder, reached by climbing out of it.
  std::ofstream(m_World.DataFolder().parent_path() / "outside.hxx") << "dev\n{\n\tbool outside = true\n}\n";
  const std::string outside = (m_World.DataFolder().parent_path() / "outside.hxx").string();
  // Four ways out: climbing directly, climbing through a subfolder in a quoted name, an absolute
  // path, and the file part after the '|' of a database address. No outside.qvc is ever written,
  // yet the answer is the refusal and not "cannot be opened", so the name is judged before the
  // file is looked for.
  for (const std::string& line : {std::string("load ../outside.hxx"), std::string("exec \"db/../../outside.hxx\""),
                                  "load \"" + outside + "\"", std::string("load \"/game|../outside.qvc\"")}) {
    const u32 errors = Parser().GetErrorCount();
    const std::string printed = Run(line.c_str());
    EXPECT_NE(printed.find(" : a file name outside the data folder is refused.\r\n"), std::string::npos)
        << line << ": " << printed;
    // An error of the line, so that a script running it fails there.
    EXPECT_EQ(Parser().GetErrorCount(), errors + 1) << line;
  }
  // The file sets this flag, so a false here shows that none of its text was run.
  EXPECT_FALSE(Flag("/dev.outside"));
}

TEST_F(ConsoleTest, ExecAndLoadOfAFileThatIsNotThereAreRefused) {
  for (const char* line : {"exec no_such_file.txt", "load no_such_file.hxx", "load \"/game|no_such_file.qvc\""}) {
    const u32 errors = Parser().GetErrorCount();
    const std::string printed = Run(line);
    // The message is checked in two pieces because the file name printed between them differs from
    // line to line.
    EXPECT_NE(printed.find(" error DBCONSOLE: "), std::string::npos) << line << ": " << printed;
    EXPECT_NE(printed.find("' cannot be opened."), std::string::npos) << line << ": " << printed;
    // "done." is the closing message of a successful load and must not follow a failure.
    EXPECT_EQ(printed.find("done."), std::string::npos) << line << ": " << printed;
    EXPECT_EQ(Parser().GetErrorCount(), errors + 1) << line;
  }
}

TEST_F(ConsoleTest, TheBytesOfABinaryFileRunByExecReachTheOutputEscaped) {
  // A terminal's clear-screen sequence and a bell, in a line that parses and
  // in one that does not; the file's name holds one too.
  std::ofstream(m_World.DataFolder() / "bin\x1b[2J.txt", std::ios::binary)
      << "set \"\x1b[31mred\x07\" = 1\n\x1b[2J\x01\xff\n";
  for (const char* line : {"exec \"bin\x1b[2J.txt\"", "load \"bin\x1b[2J.txt\""}) {
    const std::string printed = Run(line);
    // None of the raw control bytes may appear anywhere in the output, neither in the echoed file
    // lines nor in the file name.
    EXPECT_EQ(printed.find_first_of("\x1b\x07\x01\xff"), std::string::npos) << printed;
    // Both command names have four letters, so the first four characters of the line are the name
    // that opens the message. The escape byte in the file name is printed as the four characters
    // \x1B.
    EXPECT_EQ(printed.rfind(std::string(line, 4) + " : 'bin\\x1B[2J.txt'\r\n", 0), 0u) << printed;
    EXPECT_NE(printed.find("\\x1B[31mred\\x07"), std::string::npos) << "the echoed line: " << printed;
    // The line's own "\n" is printed as it is; only the bytes before it are escaped.
    EXPECT_NE(printed.find("\\x1B[2J\\x01\\xFF\n"), std::string::npos) << "the echoed line: " << printed;
  }
}

TEST_F(ConsoleTest, StateSwitchTakesTheExactNameAtTheNextTick) {
  // Unlike command names, state names are matched with their case, so "menu" finds no state and
  // nothing is left pending.
  Run("state_switch menu");
  EXPECT_EQ(Pending(), "null");
  Run("state_switch MENU");
  EXPECT_EQ(Pending(), "MENU");
  // The command only records the request; the current state changes when the next tick is fired.
  EXPECT_EQ(NameOf(App().GetCurrentState()), "INIT");
  Event_Tick tick;
  tick.m_fStep = 1.0f / 60;
  // Firing the platform's tick event reaches the application as a frame would, and the pending
  // switch is carried out in it.
  m_World.platform->GetTickEvent().Fire(tick, m_World.Context());
  EXPECT_EQ(NameOf(App().GetCurrentState()), "MENU");
}

TEST_F(ConsoleTest, RateGameAnswersThePrompt) {
  // Numbers on either side of the known answers count as "Never"; 1 is "Rate", and a text that is
  // no number is "Not Now".
  const std::pair<const char*, const char*> nevers[] = {{"rate_game -5", "Never"}, {"rate_game 2", "Never"}};
  for (const auto& [line, label] : nevers) {
    // An answer sets this flag, so it is cleared for each case; otherwise the check below could
    // pass on the value left by the case before.
    Node("/savegame.settings")->SetBool("rate_game_shown", false);
    Journal().clear();
    EXPECT_EQ(Run(line), "");
    EXPECT_EQ(Events(), std::vector<std::string>{std::string("RATE_GAME_SHOWN action=") + label}) << line;
    EXPECT_TRUE(Flag("/savegame.settings.rate_game_shown")) << line;
  }

  Node("/savegame.settings")->SetBool("rate_game_shown", false);
  Journal().clear();
  Run("rate_game x");
  EXPECT_EQ(Events(), std::vector<std::string>{"RATE_GAME_SHOWN action=Not Now"});
  // "Not Now" restarts the countdown and leaves the shown flag false, so the prompt does not count
  // as answered.
  EXPECT_EQ(App().GetContext().m_fRatePromptCountdown, 3600.0f);
  EXPECT_FALSE(Flag("/savegame.settings.rate_game_shown"));

  Journal().clear();
  Run("rate_game 1");
  // The whole journal is compared, which fixes the order too: the address is opened first, then
  // the answer is reported. The test platform's OpenURL returns false, and the prompt still counts
  // as answered.
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"OpenURL http://rate.example/game", "analytics RATE_GAME_SHOWN action=Rate"}));
  EXPECT_TRUE(Flag("/savegame.settings.rate_game_shown"));
}

TEST_F(ConsoleTest, BindStoresAndUnbindRemovesKeyBindings) {
  // The quotes only group the command into one argument; they are not stored or printed.
  EXPECT_EQ(Run("bind k \"cmd\""), "bind : k = cmd\r\n");
  EXPECT_STREQ(Node("/keybind.k")->GetString("command", String::GetEmpty()).GetCStr(), "cmd");
  // A key that was never bound gets the same answer as a bound one.
  EXPECT_EQ(Run("unbind nokey"), "bind : nokey removed.\r\n");
  EXPECT_EQ(Run("unbind k"), "bind : k removed.\r\n");
  // The key's whole node is gone, not just its command text.
  EXPECT_FALSE(Node("/keybind.k").IsValid());
}

TEST_F(ConsoleTest, FlipBoolInvertsAParameterOfAnExistingNode) {
  // A missing parameter counts as false, so the first flip creates it as true.
  EXPECT_EQ(Run("flip_bool /dev.x"), "");
  EXPECT_TRUE(Flag("/dev.x"));
  Run("flip_bool /dev.x");
  EXPECT_FALSE(Flag("/dev.x"));
  // The second flip stores false and does not remove the parameter, which Flag() alone could not
  // show.
  EXPECT_TRUE(CDBNode::HasParamByURL(Node("/"), Param("/dev.x")));
  // Only parameters are created on demand: with no node to hold it, the flip leaves the database
  // without one.
  Run("flip_bool /no_node.x");
  EXPECT_FALSE(Node("/no_node").IsValid());
}

TEST_F(ConsoleTest, WwwOpensAStoredAddressOrTheTextItself) {
  Journal().clear();
  Run("www example");
  Run("www /platform.url.rategame");
  // "example" names nothing in the database and is opened as typed, while the second line opens
  // the address stored under that parameter.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"OpenURL example", "OpenURL http://rate.example/game"}));
}

TEST_F(ConsoleTest, GoHomeReportsTheAbortAndReturnsToTheMenu) {
  Journal().clear();
  EXPECT_EQ(Run("go_home"), "");
  // Leaving a floor is reported through the death event, with action=abort and dead=0 marking that
  // the player did not die.
  EXPECT_EQ(Events(), std::vector<std::string>{"FLOOR_DEATH_0_1 action=abort dead=0"});
  EXPECT_EQ(Pending(), "MENU");
}

TEST_F(ConsoleTest, ConfirmPurchaseBuysTheAwaitedItem) {
  const CDBNodePtr pistol = Node("/game.weapon1h.pistol");
  // With no purchase waiting, the command must give nothing.
  Run("confirm_purchase");
  EXPECT_FALSE(Profile::HasItem(ActiveProfile().Get(), pistol.GetNode()));
  Stats::AddCredits(ActiveProfile().Get(), 300);
  // This only puts the item up for confirmation; the console line after it makes the purchase, and
  // the credits end at 0.
  ASSERT_TRUE(App().ConfirmPurchase(pistol.GetNode()));
  Run("confirm_purchase");
  EXPECT_TRUE(Profile::HasItem(ActiveProfile().Get(), pistol.GetNode()));
  EXPECT_EQ(Stats()->m_iCredits, 0);
}

TEST_F(ConsoleTest, ResetProfileLeavesAFreshCurrentProfile) {
  Stats()->m_iCredits = 55;
  Run("reset_profile");
  // The profile is fetched again after the reset, since the one used before it may have been
  // replaced.
  EXPECT_STREQ(ActiveProfile()->GetName().GetCStr(), "current_profile");
  EXPECT_EQ(Stats()->m_iCredits, 0);
}

TEST_F(ConsoleTest, HelpListsTheEngineCommandsThenTheGames) {
  const std::string help = Run("help");
  std::vector<std::string> names;
  for (size_t at = 0; at < help.size();) {
    const size_t end = help.find("\r\n", at);
    // Stops the test if a line has no ending. Going on would add 2 to npos, which wraps round to
    // 1, and the loop would start over near the beginning.
    ASSERT_NE(end, std::string::npos);
    const std::string line = help.substr(at, end - at);
    // Cuts the name out from between the leading space and " - ". In " dir - List..." the
    // separator is at 4, so 3 characters are taken from position 1: "dir".
    names.push_back(line.substr(1, line.find(" - ") - 1));
    at = end + 2;
  }
  const std::vector<std::string> expected = {"net",
                                             "locdef",
                                             "charmap",
                                             "dbdef",
                                             "echo",
                                             "exit",
                                             "help",
                                             "db",
                                             "exec",
                                             "load",
                                             "state_switch",
                                             "dir",
                                             "ls",
                                             "cd",
                                             "ccd",
                                             "who",
                                             "print",
                                             "bind",
                                             "unbind",
                                             "start",
                                             "go_home",
                                             "rs",
                                             "rt",
                                             "rui",
                                             "devmenu",
                                             "flip_bool",
                                             "game_save",
                                             "game_load",
                                             "rate_game",
                                             "confirm_purchase",
                                             "show_lb_ui",
                                             "social_signinout",
                                             "www",
                                             "give_achievement",
                                             "show_achievement",
                                             "reset_profile"};
  // Order counts as well as content: the engine's commands, "net" to "help", come before the
  // game's, so a new command needs its entry at the matching place.
  EXPECT_EQ(names, expected);
  EXPECT_NE(help.find(" dir - List database nodes. (Syntax: dir [<db-url> [r]])\r\n"), std::string::npos);
  EXPECT_NE(help.find(" ls - List database nodes. (Syntax: ls [<db-url> [r]])\r\n"), std::string::npos);
}

TEST_F(ConsoleTest, TheEnginesCommandsRunTheEnginesHandlerNotTheGamesOfTheSameId) {
  // Each engine command's id is a game command's too ("echo" is "exec"'s,
  // "exit" is "load"'s): each line must print the engine's own answer.
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"locdef", "Not enough arguments: path missing.\nUsage: locdef [absolute_path]\n"},
      {"charmap", "Not enough arguments: path missing.\nUsage: charmap [absolute_path]\n"},
      {"dbdef", "Not enough arguments: db-url missing.\nUsage: dbdef [db-url]\n"},
      {"echo", "echo : Too few arguments.\r\n"},
      {"ECHO", "echo : Too few arguments.\r\n"},
  };
  // "ECHO" is answered as "echo": the message uses the registered name, not the typed one.
  for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
  Journal().clear();
  // "load" without a file name would print its "Too few arguments." message, so empty output
  // already tells the two commands apart.
  EXPECT_EQ(Run("exit"), "");
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "RequestExit 0"), Journal().end());
  EXPECT_EQ(Pending(), "null") << "\"exit\" does not run \"load\"";
  // The game's own names still reach the game.
  EXPECT_EQ(Run("state_switch"), "state_switch : Too few arguments.");
}

TEST_F(ConsoleTest, TheDeveloperMenuIsFiveCommandLines) {
  CDevMenu menu = App().GetDevMenu();
  const CDevMenu again = App().GetDevMenu();
  const std::pair<const char*, const char*> expected[] = {{"Complete level", "mission_complete"},
                                                          {"Flip Hud Hide", "flip_bool /dev.hide_hud"},
                                                          {"Unlock Stages", "set /dev.cheat_stages = true"},
                                                          {"Unlock Gear", "set /dev.cheat_gear = true"},
                                                          {"Switch GodMode", "flip_bool /dev.cheat_godmode"}};
  // Checked with ASSERT because the loops below index five entries.
  ASSERT_EQ(menu.GetCount(), 5u);
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_STREQ(menu[i].m_sLabel.GetCStr(), expected[i].first) << i;
    EXPECT_STREQ(menu[i].m_sCommand.GetCStr(), expected[i].second) << i;
  }
  ASSERT_EQ(again.GetCount(), 5u);
  for (u32 i = 0; i < 5; ++i) EXPECT_TRUE(menu[i] == again[i]) << i;
  // Each GetDevMenu call gives a menu of its own, so changing a label in one must not show in the
  // other.
  menu[0].m_sLabel = "changed";
  EXPECT_STREQ(again[0].m_sLabel.GetCStr(), "Complete level");

  // Entry 5 twice leaves the flag as it was; entry 3 sets its flag.
  Node("/dev")->SetBool("cheat_godmode", true);
  for (int i = 0; i < 2; ++i) Run(again[4].m_sCommand.GetCStr());
  EXPECT_TRUE(Flag("/dev.cheat_godmode"));
  Run(again[2].m_sCommand.GetCStr());
  EXPECT_TRUE(Flag("/dev.cheat_stages"));
  // No in-game screen has registered "mission_complete".
  EXPECT_EQ(Run(again[0].m_sCommand.GetCStr()), " error DBCONSOLE: Invalid command.\r\n");
}

}  // namespace
}  // namespace vost::test
