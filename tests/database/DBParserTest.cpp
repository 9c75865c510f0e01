// The parser object: command lines, console lines, streams, imports and their
// tracking, the message format and the output with its watch count.

#include "ParserFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

i32 IntAt(const CDBNodePtr& node, const char* name) { return node.IsValid() ? node->GetInt(name, -999) : -999; }

/// A command registered on the database that runs `action` with the call.
struct SCommand {
  SCommand(CDBManager& db, const char* name) {
    listener.Bind(this, &SCommand::OnCall);
    db.GetCommands().Register(1, name, "", listener);
  }
  void OnCall(const CDBCommandCall& call, CContext*) {
    std::string args;
    for (u32 i = 0; i < call.m_pTokens->GetCount(); ++i) args += std::string((*call.m_pTokens)[i].text.GetCStr()) + ";";
    calls.push_back(args);
    if (action) action(call);
  }
  std::vector<std::string> calls;
  std::function<void(const CDBCommandCall&)> action;
  CDBCommandListener listener;
};

}  // namespace

TEST(DBParserTest, CommandLinesNeedNoLineEndAndDropAStatementCutByABadCharacter) {
  ParserFixture f;
  EXPECT_EQ(f.Line("int a = 1"), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "a"), 1);

  // The tokens before "+" reached the statement list and are dropped unrun;
  // a command line has no file part and no line number.
  EXPECT_EQ(f.Line("b = 1 + 2"), " error DBCONSOLE: Unable to parse line!\r\n");
  EXPECT_FALSE(f.Node("b").IsValid());
  // The next line starts clean.
  EXPECT_EQ(f.Line("int c = 3; int d = 4"), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "d"), 4);
}

TEST(DBParserTest, ABadCharacterEndsTheFileAfterItsStatementRuns) {
  ParserFixture f;
  const std::string out = f.Parse("int a = 1\nint b = 2\nint c = 3 & 9\nint d = 4\n");
  EXPECT_EQ(out, "t.hxx(3) : error DBCONSOLE: Unable to parse line!\r\n");
  const CDBNodePtr root = f.db.GetRoot();
  EXPECT_EQ(IntAt(root, "a"), 1);
  EXPECT_EQ(IntAt(root, "b"), 2);
  EXPECT_EQ(IntAt(root, "c"), 3);  // begun on line 3 before the "&"
  EXPECT_EQ(IntAt(root, "d"), -999);
}

TEST(DBParserTest, ALineLongerThanAStringHoldsEndsTheFileLikeABadCharacter) {
  ParserFixture f;
  // The reader cuts such a line; what was cut off must not be read as if the
  // line ended there, nor the next lines as the rest of its string.
  const std::string longLine = "string s = \"" + std::string(40000, 'x') + "\"";
  const std::string out = f.Parse("int a = 1\n" + longLine + "\nint c = 3\n");
  // The second line names the limit: the first alone does not say why.
  EXPECT_EQ(out,
            "t.hxx(2) : error DBCONSOLE: Unable to parse line!\r\n"
            "t.hxx(2) : error DBCONSOLE: Line longer than 32764 characters - the reading stops here.\r\n");
  const CDBNodePtr root = f.db.GetRoot();
  EXPECT_EQ(IntAt(root, "a"), 1);
  EXPECT_EQ(f.db.GetRoot()->Find("s"), nullptr);
  EXPECT_EQ(IntAt(root, "c"), -999);

  // A line that just fits still reads, line feed and all.
  const std::string fits = "string t = \"" + std::string(String::kMaxLength - 14, 'y') + "\"";
  ASSERT_EQ(fits.size(), static_cast<size_t>(String::kMaxLength - 1));
  EXPECT_EQ(f.Parse(fits + "\nint d = 4\n"), "");
  EXPECT_EQ(root->GetString("t", "").GetLength(), String::kMaxLength - 14);
  EXPECT_EQ(IntAt(root, "d"), 4);
}

TEST(DBParserTest, AStringRunOverLinesPastWhatAStringHoldsEndsTheFile) {
  ParserFixture f;
  // Line 2 opens the string; each line after it adds 100 characters, so the
  // string outgrows a string on line 330.
  std::string text = "int a = 1\nstring s = \"\n";
  for (int i = 0; i < 400; ++i) text += std::string(99, 'x') + "\n";
  text += "\"\nint c = 3\n";
  EXPECT_EQ(f.Parse(text), "t.hxx(330) : error DBCONSOLE: Unable to parse line!\r\n");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "a"), 1);
  EXPECT_EQ(f.db.GetRoot()->Find("s"), nullptr);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "c"), -999);
}

TEST(DBParserTest, AZeroByteInALineIsACharacterNoRuleTakes) {
  // The tokenizer stops at a zero byte: the rest of the line, its line feed
  // included, went unseen, and the statement ran on into the next line
  // without a word.
  using namespace std::string_literals;
  ParserFixture f;
  EXPECT_EQ(f.Parse("int a = 1\nint b = 2\0junk\nint c = 3\n"s),
            "t.hxx(2) : error DBCONSOLE: Unable to parse line!\r\n");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "a"), 1);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "b"), 2);  // begun before the zero byte
  EXPECT_EQ(IntAt(f.db.GetRoot(), "c"), -999);

  // Command and console lines drop the statement, as at any bad character.
  f.parser.ParseLine(String("int e = 5\0 9", 12));
  EXPECT_EQ(f.out.Take(), " error DBCONSOLE: Unable to parse line!\r\n");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "e"), -999);
  f.parser.OnConsoleLine(String("int g = 6\0\n", 11));
  EXPECT_EQ(f.out.Take(), " error DBCONSOLE: Unable to parse line!\r\n");
  f.parser.OnConsoleLine(String("int h = 7\n"));
  EXPECT_EQ(IntAt(f.db.GetRoot(), "g"), -999);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "h"), 7);
}

TEST(DBParserTest, FilesEndWithoutLineFeedAndSkipAByteOrderMark) {
  ParserFixture f;
  EXPECT_EQ(f.Parse("\xEF\xBB\xBFint a = 1\r\nint b = 2"), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "a"), 1);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "b"), 2);
  // A string left open at the end of the file is dropped with its statement.
  EXPECT_EQ(f.Parse("string s = \"open"), "");
  EXPECT_EQ(f.db.GetRoot()->Find("s"), nullptr);
}

TEST(DBParserTest, AnImportEndingInsideAStringLeavesNoTokensToTheOuterFile) {
  // The imported file's open statement goes with it; the outer file's next
  // statement starts clean. The same holds for a file the console's "exec"
  // runs between console lines.
  ParserFixture f;
  f.parser.EnableImportTracking(String());
  f.fs.files["open.hxx"] = "int x = 1\nnode a \"open";
  EXPECT_EQ(f.Parse("#import \"open.hxx\"\nint y = 2\n"), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "x"), 1);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "y"), 2);
  EXPECT_FALSE(f.Node("a").IsValid());

  f.fs.files["open2.hxx"] = "node b \"open";
  f.parser.ImportList(String("open2.hxx"), 0);
  f.parser.OnConsoleLine(String("int z = 3\n"));
  EXPECT_EQ(f.out.Take(), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "z"), 3);
}

TEST(DBParserTest, EchoPrintsEachLineAsText) {
  ParserFixture f;
  f.fs.files["e.hxx"] = "string s = \"%s%n\"\nint x = 1";
  f.parser.ImportList(String("e.hxx"), 1);
  EXPECT_EQ(f.out.Take(), "string s = \"%s%n\"\nint x = 1\n");
  EXPECT_TRUE(f.parser.GetEcho());
}

TEST(DBParserTest, EchoedLinesAndMessagesShowTextAsItStandsAndEscapeWhatIsNoText) {
  // Russian, a tab and a backslash stand as written; a terminal's escape
  // sequence, U+009B and bytes that are no UTF-8 do not reach the output raw.
  ParserFixture f;
  f.fs.files["e.hxx"] = "// \xD0\xAF\xD0\xB7\xD1\x8B\xD0\xBA:\t\\n\n// \x1B[2J \xC2\x9B \xFF\n";
  f.parser.ImportList(String("e.hxx"), 1);
  EXPECT_EQ(f.out.Take(), "// \xD0\xAF\xD0\xB7\xD1\x8B\xD0\xBA:\t\\n\n// \\x1B[2J \\xC2\\x9B \\xFF\n");

  const char* name = "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\xE9.hxx";
  EXPECT_EQ(f.Parse("}\n", name),
            "\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0\\xE9.hxx(1) : error DBCONSOLE: Node has no parent - Scope "
            "mismatch!\r\n");
  EXPECT_EQ(f.Line("set \"/\xD0\xBD\xD0\xB5\xD1\x82\x1B.x\" = 1"),
            " error DBCONSOLE: syntax error : /\xD0\xBD\xD0\xB5\xD1\x82\\x1B.x found after set but was expecting a "
            "user name.\r\n");
}

TEST(DBParserTest, MessagesNameTheFileBeingParsedAndThenTheOuterOne) {
  ParserFixture f;
  f.parser.EnableImportTracking(String("inc/"));
  f.fs.files["inc/inner.hxx"] = "\n@endif\n";
  const std::string out = f.Parse("#import \"inner.hxx\"\n}\n");
  EXPECT_EQ(out,
            "inc/inner.hxx(2) : error DBCONSOLE: Mismatched @endif\r\n"
            "t.hxx(2) : error DBCONSOLE: Node has no parent - Scope mismatch!\r\n");
  EXPECT_TRUE(f.parser.GetFileName().IsEmpty());
  EXPECT_EQ(f.Line("}"), " error DBCONSOLE: Node has no parent - Scope mismatch!\r\n");
}

TEST(DBParserTest, WarningsUseTheirOwnWord) {
  ParserFixture f;
  EXPECT_EQ(f.Parse("\n#import \"x.hxx\"\n"),
            "t.hxx(2) : warning DBCONSOLE: Import ignored! - Import tracking is not enabled.\r\n");
}

TEST(DBParserTest, WatchCountsPrintedTextsThatContainTheWatchText) {
  ParserFixture f;
  f.parser.SetWatchText(String(": error"));
  f.Parse("}\n");  // "t.hxx(1) : error ..."
  EXPECT_EQ(f.parser.GetWatchCount(), 1u);
  f.parser.Log("T.HXX(1) : ERROR DBCONSOLE: X");
  EXPECT_EQ(f.parser.GetWatchCount(), 2u);
  f.parser.Log("a: error and b: error");  // once per text
  EXPECT_EQ(f.parser.GetWatchCount(), 3u);
  f.Line("}");  // " error DBCONSOLE: ..." has no colon before "error"
  EXPECT_EQ(f.parser.GetWatchCount(), 3u);
  f.parser.SetWatchText(String());
  f.Parse("}\n");
  EXPECT_EQ(f.parser.GetWatchCount(), 3u);
}

TEST(DBParserTest, OutputIsCutAt4094Characters) {
  ParserFixture f;
  const std::string longText(5000, 'x');
  f.parser.Log("%s", longText.c_str());
  ASSERT_EQ(f.out.texts.size(), 1u);
  EXPECT_EQ(f.out.texts[0], longText.substr(0, 4094));
}

TEST(DBParserTest, ConsoleLinesContinueOnePassUntilAFailure) {
  ParserFixture f;
  f.parser.OnConsoleLine(String("string s = \"ab\n"));
  f.parser.OnConsoleLine(String("cd\"\n"));
  EXPECT_STREQ(f.db.GetRoot()->GetString("s", String()).GetCStr(), "ab\ncd");

  // Through the listener, as an event source of console lines would call it.
  TEventHandler<String> lines;
  lines.Connect(f.parser.GetConsoleListener());
  lines.Fire(String("int a = 1 + 2\n"));
  EXPECT_EQ(f.out.Take(), " error DBCONSOLE: Unable to parse line!\r\n");
  EXPECT_EQ(f.db.GetRoot()->Find("a"), nullptr);
  // The failed pass is over: a new one starts in plain text.
  lines.Fire(String("int b = 2\n"));
  EXPECT_EQ(IntAt(f.db.GetRoot(), "b"), 2);
}

TEST(DBParserTest, AConsolePassDoesNotOutliveTheGrammarItBeganOn) {
  // The pass kept pointers into the freed grammar's groups and read them on
  // the next line.
  ParserFixture f;
  f.parser.OnConsoleLine(String("string s = \"open\n"));
  CDBParser::FreeGrammar();
  f.parser.OnConsoleLine(String("int a = 1\n"));
  EXPECT_EQ(f.out.Take(), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "a"), 1);
  EXPECT_EQ(f.db.GetRoot()->Find("s"), nullptr);  // left open with the old pass
}

TEST(DBParserTest, TrackingImportsEachFileOnceWhateverItsCaseAndSlashes) {
  ParserFixture f;
  f.fs.files["data/db/x.hxx"] = "counter\n{\nint n = 1\n}\n";
  f.parser.ImportList(String("data/db/x.hxx"), 0);
  f.parser.ImportList(String("data/db/x.hxx"), 0);
  EXPECT_EQ(f.fs.opened.size(), 2u);  // tracking off: every import is tried

  f.parser.EnableImportTracking(String("data/db/"));
  f.parser.ImportList(String("data/db/x.hxx"), 0);
  f.parser.ImportList(String("DATA\\DB\\X.HXX"), 0);
  EXPECT_EQ(f.fs.opened.size(), 3u);
  ASSERT_EQ(f.parser.GetImportedFiles().GetCount(), 1u);
  EXPECT_STREQ(f.parser.GetImportedFiles()[0].GetCStr(), "data/db/x.hxx");

  // A name that did not open stays recorded.
  EXPECT_TRUE(f.parser.TrackImport(String("missing.hxx")));
  EXPECT_FALSE(f.parser.TrackImport(String("Missing.hxx")));
  // Enabling again starts a new list.
  f.parser.EnableImportTracking(String());
  EXPECT_TRUE(f.parser.TrackImport(String("missing.hxx")));
}

TEST(DBParserTest, CompiledImportsGoToTheDatabaseAndAreNotTracked) {
  ParserFixture f;
  const CDBNodePtr level = f.db.GetRoot().GetOrAddChild("game").GetOrAddChild("level");
  CDBManager source;
  source.GetRoot()->SetI32("loaded", 1);
  f.PutCompiled("world.qvb", source.GetRoot());
  f.parser.EnableImportTracking(String());

  f.parser.ImportList(String("world.qvb"), 0);
  f.parser.ImportList(String("world.qvb"), 0);
  EXPECT_EQ(f.db.GetRoot()->GetInt("loaded", 0), 1);
  f.parser.ImportList(String("/game.level|world.qvb|ignored.qvb"), 0);
  EXPECT_EQ(level->GetInt("loaded", 0), 1);
  f.parser.ImportList(String("/nowhere|world.qvb"), 0);  // no target: nothing
  f.parser.ImportList(String("world.qvc"), 0);
  EXPECT_EQ(f.fs.openedDB, (std::vector<std::string>{"world.qvb", "world.qvb", "world.qvb", "world.qvc"}));
  EXPECT_EQ(f.parser.GetImportedFiles().GetCount(), 0u);

  // Only the lower-case endings are compiled; anything else is text.
  f.parser.ImportList(String("LEVEL.QVC"), 0);
  f.parser.ImportList(String("a.qvc.hxx"), 0);
  EXPECT_EQ(f.fs.opened, (std::vector<std::string>{"LEVEL.QVC", "a.qvc.hxx"}));
  EXPECT_EQ(f.out.Take(), "");
}

TEST(DBParserTest, TextImportsUseTheGivenFileSystemElseTheDatabases) {
  ParserFixture f;
  CMemoryFileSystem own;
  own.files["x.hxx"] = "int own = 1";
  f.fs.files["x.hxx"] = "int shared = 1";
  CDBParser parser(&f.db, &own);
  parser.ImportList(String("x.hxx"), 0);
  f.parser.ImportList(String("x.hxx"), 0);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "own"), 1);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "shared"), 1);
  // Without either, text imports do nothing.
  CDBManager bare;
  CDBParser none(&bare);
  none.ImportList(String("x.hxx"), 0);
  EXPECT_EQ(bare.GetRoot().GetParamCount(), 0u);
}

TEST(DBParserTest, TheDatabaseLoadsItsTextSourcesThroughOneTrackingParser) {
  ParserFixture f;
  f.db.SetTextListener(&f.out.listener);
  f.fs.found = {"a.hxx", "b.hxx"};
  f.fs.files["data/db/a.hxx"] = "#import \"b.hxx\"\nint a = 1\n";
  f.fs.files["data/db/b.hxx"] = "counter { int n += 1 }\n}\n";
  EXPECT_TRUE(f.db.LoadDatabase("data/db"));
  // b.hxx was read once, through a.hxx's import; its error reached the
  // listener under its own name.
  EXPECT_EQ(f.fs.opened, (std::vector<std::string>{"data/db/a.hxx", "data/db/b.hxx"}));
  EXPECT_EQ(f.out.Take(),
            "data/db/b.hxx(1) : error DBCONSOLE: syntax error : += found after n but was expecting a =.\r\n"
            "data/db/b.hxx(2) : error DBCONSOLE: Node has no parent - Scope mismatch!\r\n");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "a"), 1);
}

TEST(DBParserTest, APatternsSourcesAndImportsLieInItsFolderWrittenWithSlashes) {
  struct Case {
    const char* pattern;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"data/db/fx*.hxx", {"data/db/fx1.hxx", "data/db/more.hxx"}},
      {"data\\db\\fx*.hxx", {"data/db/fx1.hxx", "data/db/more.hxx"}},
      {"fx*.hxx", {"fx1.hxx", "more.hxx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    ParserFixture f;
    f.fs.found = {"fx1.hxx"};
    for (const std::string& name : c.opened) f.fs.files[name] = "";
    f.fs.files[c.opened[0]] = "#import \"more.hxx\"\n";
    EXPECT_TRUE(f.db.LoadDatabase(c.pattern));
    EXPECT_EQ(f.fs.opened, c.opened);
    EXPECT_TRUE(f.fs.openedDB.empty());
  }
}

TEST(DBParserTest, ImportsStartAtTheirTargetNode) {
  ParserFixture f;
  const CDBNodePtr target = f.db.GetRoot().GetOrAddChild("target");
  f.fs.files["in.hxx"] = "int n = 5\nchild\n";
  f.parser.ImportInto(String("in.hxx"), target, 0);
  EXPECT_EQ(IntAt(target, "n"), 5);
  EXPECT_TRUE(target.ResolveChild("child").IsValid());
  // Nothing restores them afterwards.
  EXPECT_EQ(f.parser.GetCurrentNode(), target);
  f.parser.ImportList(String("in.hxx"), 0);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "n"), 5);
  EXPECT_EQ(f.parser.GetCurrentNode(), f.db.GetRoot());
}

TEST(DBParserTest, ConstKindOfCommandArguments) {
  TArray<SToken> tokens;
  for (u32 code : {TOKEN_NAME, TOKEN_INT, TOKEN_REAL, TOKEN_STRING}) tokens.AppendNew()->code = code;
  CDBCommandCall call;
  call.Init(0, CDBNodePtr(), &tokens);
  EXPECT_EQ(CDBParser::GetConstKind(call, 0), 1u);
  EXPECT_EQ(CDBParser::GetConstKind(call, 1), 2u);
  EXPECT_EQ(CDBParser::GetConstKind(call, 2), 0u);
  EXPECT_EQ(CDBParser::GetConstKind(call, 3), 0u);  // past the arguments
}

TEST(DBParserTest, ConsoleModeRunsCommandsAndPrintsTheirReturnText) {
  ParserFixture f;
  f.parser.SetConsoleMode(true);
  SCommand echo(f.db, "echo");
  echo.action = [&f](const CDBCommandCall& call) { f.parser.SetReturnText((*call.m_pTokens)[1].text); };
  EXPECT_EQ(f.Line("echo \"100%\""), "RETURN=\"100%\"\r\n");
  EXPECT_EQ(echo.calls, (std::vector<std::string>{"echo;100%;"}));

  SCommand quiet(f.db, "quiet");
  EXPECT_EQ(f.Line("quiet 1"), "");  // the return text was emptied first
  EXPECT_TRUE(f.parser.GetReturnText().IsEmpty());

  EXPECT_EQ(f.Line("{"), " error DBCONSOLE: Invalid command.\r\n");
  EXPECT_EQ(f.Line("node x"), " error DBCONSOLE: Invalid command.\r\n");
  EXPECT_FALSE(f.Node("x").IsValid());
  // "set" falls through to the value statement when no command has the name.
  EXPECT_EQ(f.Line("int v = 1"), " error DBCONSOLE: Invalid command.\r\n");
  f.db.GetRoot()->SetI32("v", 1);
  EXPECT_EQ(f.Line("set v = 7"), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "v"), 7);
}

TEST(DBParserTest, ConsoleTextDataGoesToTheCommandNamedAfterIt) {
  ParserFixture f;
  f.parser.SetConsoleMode(true);
  SCommand show(f.db, "show");
  f.parser.OnConsoleLine(String("//@line one\nline two//@ show\n"));
  EXPECT_EQ(show.calls, (std::vector<std::string>{"show;line one\nline two;"}));
  f.parser.OnConsoleLine(String("//@alone//@\n"));
  EXPECT_EQ(f.out.Take(), " warning DBCONSOLE: Text data ignored! - No directions specified.\r\n");
}

TEST(DBParserTest, ACommandMayParseMoreTextThroughTheSameParser) {
  // The console's "exec": its handler imports a file through the parser that
  // is running the command's own statement.
  ParserFixture f;
  f.parser.SetConsoleMode(true);
  f.fs.files["script.txt"] = "mark first\nmark second\n";
  SCommand mark(f.db, "mark");
  SCommand exec(f.db, "exec");
  exec.action = [&f](const CDBCommandCall& call) {
    f.parser.ImportList((*call.m_pTokens)[1].text, 1);
    f.parser.SetReturnText(String("done"));
  };
  EXPECT_EQ(f.Line("exec \"script.txt\"; mark third"), "mark first\nmark second\nRETURN=\"done\"\r\n");
  EXPECT_EQ(mark.calls, (std::vector<std::string>{"mark;first;", "mark;second;", "mark;third;"}));
  EXPECT_EQ(exec.calls, (std::vector<std::string>{"exec;script.txt;"}));
}

TEST(DBParserTest, ACommandMayFeedAConsoleLineToTheParserRunningIt) {
  // The console pass read on from the end of the fed line, a text the caller
  // had freed by then, and the rest of its own line was lost.
  ParserFixture f;
  f.parser.SetConsoleMode(true);
  SCommand mark(f.db, "mark");
  SCommand feed(f.db, "feed");
  feed.action = [&f](const CDBCommandCall&) {
    f.parser.OnConsoleLine(String(("mark \"" + std::string(100, 'x') + "\"\n").c_str()));
  };
  f.parser.OnConsoleLine(String("feed; mark after\n"));
  EXPECT_EQ(f.out.Take(), "");
  EXPECT_EQ(mark.calls, (std::vector<std::string>{"mark;" + std::string(100, 'x') + ";", "mark;after;"}));
}

TEST(DBParserTest, UntrustedTextOpensNoFileAndRunsNoCommand) {
  ParserFixture f;
  f.parser.EnableImportTracking(String());
  f.fs.files["inner.hxx"] = "int inner = 1\n";
  f.fs.files["world.qvb"] = "";
  SCommand note(f.db, "note");
  f.parser.SetUntrustedText(true);
  const std::string text = "#import \"inner.hxx\"\n#import \"world.qvb\"\n# note x\nint kept = 2\n";
  f.fs.files["u.hxx"] = text;
  CStream stream(f.fs.files["u.hxx"].data(), static_cast<u32>(text.size()), false);
  f.parser.ParseStream(&stream, 0, String("u.hxx"));
  EXPECT_EQ(f.out.Take(),
            "u.hxx(1) : warning DBCONSOLE: Import ignored! - Imports are not enabled for this text.\r\n"
            "u.hxx(2) : warning DBCONSOLE: Import ignored! - Imports are not enabled for this text.\r\n"
            "u.hxx(3) : warning DBCONSOLE: Command ignored! - Commands are not enabled for this text.\r\n");
  EXPECT_TRUE(f.fs.opened.empty());
  EXPECT_TRUE(f.fs.openedDB.empty());
  EXPECT_EQ(IntAt(f.db.GetRoot(), "kept"), 2);
  EXPECT_EQ(IntAt(f.db.GetRoot(), "inner"), -999);

  // Console lines are commands: none runs; "set" still assigns.
  f.parser.SetConsoleMode(true);
  EXPECT_EQ(f.Line("note y"), " error DBCONSOLE: Invalid command.\r\n");
  f.parser.OnConsoleLine(String("//@text//@ note\n"));
  EXPECT_EQ(f.Line("set kept = 5"), "");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "kept"), 5);
  EXPECT_TRUE(note.calls.empty());

  // Switched off again, the same text imports and runs.
  f.parser.SetUntrustedText(false);
  f.parser.SetConsoleMode(false);
  f.Parse(text, "again.hxx");
  EXPECT_EQ(IntAt(f.db.GetRoot(), "inner"), 1);
  EXPECT_EQ(note.calls, (std::vector<std::string>{"note;x;"}));
}

TEST(DBParserTest, ClonesStopAtTheDatabasesNodeLimitInEveryText) {
  // 30 levels, each cloning the one before twice: a few hundred bytes of
  // trusted text that would otherwise grow to billions of nodes.
  std::string text = "n0\n";
  for (int i = 1; i < 30; ++i) {
    const std::string prior = "</n" + std::to_string(i - 1) + ">";
    text += "n" + std::to_string(i) + " {\n" + prior + " a\n" + prior + " b\n}\n";
  }
  ParserFixture f;
  f.db.SetNodeLimit(100000);
  const std::string out = f.Parse(text);
  EXPECT_LE(CDBNode::GetLiveCount(), 100000u);

  // The first refusal names the statement, then the limit, at its line.
  const std::regex first(
      "t\\.hxx\\((\\d+)\\) : error DBCONSOLE: Failed to create template \\(/n(\\d+)\\) [ab]\\.\r\n"
      "t\\.hxx\\(\\1\\) : error DBCONSOLE: Clone refused! - It would take the database past its limit of 100000 "
      "nodes\\.\r\n[^]*");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(out, match, first)) << out.substr(0, 400);
  const int refused = std::stoi(match[2]);
  EXPECT_GT(refused, 10);
  // What was made before stays whole: each level holds two full copies.
  const CDBNodePtr whole = f.Node(("n" + std::to_string(refused)).c_str());
  ASSERT_TRUE(whole.IsValid());
  EXPECT_EQ(whole.GetChildCount(), 2u);
  EXPECT_EQ(f.Node(("n" + std::to_string(refused) + ".b.b").c_str()).GetChildCount(), 2u);
  // Later clones of the cut-short levels are small and go through; every
  // refusal comes as the same pair of lines, and nothing else goes wrong.
  const auto count = [&out](const std::string& what) {
    size_t n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  const size_t refusals = count("Clone refused!");
  EXPECT_EQ(count("Failed to create template"), refusals);
  EXPECT_EQ(count("error"), 2 * refusals);
}

TEST(DBParserTest, UntrustedTextCountsTheParametersItCopiesAgainstItsBudget) {
  // A node of many parameters costs as much to copy, write and walk as as
  // many nodes: 99 parameters and the node make 100 entries, so a thousand
  // copies use the budget up.
  ParserFixture f;
  f.parser.SetUntrustedText(true);
  CDBNode* wide = f.db.GetRoot().GetOrAddChild("wide").GetNode();
  for (u32 i = 0; i < 99; ++i) wide->SetI32(("p" + std::to_string(i)).c_str(), static_cast<i32>(i));
  std::string text;
  for (u32 i = 0; i <= CDBParser::kUntrustedCloneLimit / 100; ++i) text += "</wide> c" + std::to_string(i) + "\n";
  const std::string out = f.Parse(text);
  EXPECT_TRUE(f.Node("c999").IsValid());
  EXPECT_EQ(f.Node("c999")->GetInt("p98", 0), 98);
  EXPECT_FALSE(f.Node("c1000").IsValid());
  EXPECT_EQ(out,
            "t.hxx(1001) : error DBCONSOLE: Clone of /wide refused! - Untrusted text has copied too many nodes.\r\n");
}

TEST(DBParserTest, UntrustedTextCopiesALimitedNumberOfNodes) {
  // Each clone statement may double the tree ("/" copies the root into it),
  // so a short text could otherwise make more nodes than memory holds.
  for (const bool untrusted : {true, false}) {
    SCOPED_TRACE(untrusted);
    ParserFixture f;
    f.parser.SetUntrustedText(untrusted);
    // 40001 nodes: "big", 200 children, 199 leaves under each.
    CDBNode* big = f.db.GetRoot().GetOrAddChild("big").GetNode();
    for (u32 i = 0; i < 200; ++i) {
      CDBNodePtr child(new CDBNode());
      big->AttachChild(child);
      for (u32 j = 0; j < 199; ++j) child.GetNode()->AttachChild(CDBNodePtr(new CDBNode()));
    }
    const std::string out = f.Parse("</big> c1\n</big> c2\n</big> c1\n</big> c3\n");
    EXPECT_TRUE(f.Node("c1").IsValid());
    EXPECT_TRUE(f.Node("c2").IsValid());
    EXPECT_EQ(f.Node("c2").GetChildCount(), 200u);
    // The third copy would pass 100000 nodes; naming c1 again copies nothing.
    EXPECT_EQ(f.Node("c3").IsValid(), !untrusted);
    // As after any failed creation, a block that follows enters no node.
    EXPECT_EQ(f.parser.GetLastNode().IsValid(), !untrusted);
    EXPECT_EQ(out, untrusted
                       ? "t.hxx(4) : error DBCONSOLE: Clone of /big refused! - Untrusted text has copied too many "
                         "nodes.\r\n"
                       : "");
  }
}
