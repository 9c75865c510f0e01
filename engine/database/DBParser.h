#pragma once

// CDBParser: the object through which text reaches the database. Database
// text files are imported through it, console command lines are tokenized and
// run through it, and compiled files named in an import are handed on to the
// database manager. It holds the state the statement interpreter works on
// (the statement being gathered, the current and last node, the scope stack,
// the conditional-section counters, import tracking) and its output.
//
// Tokens arrive through Execute, the token sink's operation
// (DBParserExecute.cpp); value statements and literal conversion live in
// DBParserValues.cpp. Every text the parser prints goes through Printf, which
// counts the watch text and fires the output event; the parser's ILog face
// writes there too, so whatever logs through it lands in the same output.
// Errors, warnings and echoed lines are printed as text, never used as a
// format.
//
// A statement runs from a list of its own: the gathering list is empty while
// it runs, so a command that parses more text through this same parser (the
// console's "exec" and "load") gathers and runs its statements without
// touching the statement that called it.
//
// Ownership: the parser owns its fields and the node references it holds; it
// owns neither the database nor the file system, which must outlive it. Text
// files are opened through the file system its creator gives, else through
// the database's (none: text imports do nothing); compiled files are the
// database's to load. Allocates the statement tokens, the scope stack, the
// import list and the output texts as it goes. Main thread only; the shared
// grammar is built lazily without locking.

#include "database/DBGrammar.h"
#include "database/DBManager.h"
#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "database/Tokenizer.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/FileSystem.h"
#include "foundation/IStream.h"
#include "foundation/Log.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <cstdarg>
#include <initializer_list>

namespace vost {

class CDBManager;
class CDBURL;
class CVariant;
struct SIntegerRange;

class CDBParser : public ITokenSink, public ILog {
 public:
  /// Output longer than this is cut.
  static constexpr u32 kMaxOutput = 4094;
  /// Characters the line buffer of ParseStream holds before it grows.
  static constexpr i32 kLineBuffer = 512;
  /// Entries the clone statements of untrusted text may copy, in all: each
  /// node copied counts one, and one more for each of its parameters, so a
  /// short text makes no more than a tree whose writing and walks stay quick.
  static constexpr u32 kUntrustedCloneLimit = 100000;
  /// Levels below the top of its tree at which text may reach or make a node
  /// (node and clone statements beyond it are refused): as deep as the
  /// object file reader reads. Each level costs the tree's walks a recursion
  /// and each insertion a step up to the root, so unbounded nesting would
  /// overflow the stack and take time growing with the square of the text.
  static constexpr u32 kMaxNodeDepth = 256;

  /// Current and last node start at the root of `database`. Text imports are
  /// opened through `fileSystem`, or the database's when it is null. The
  /// grammar is not built here.
  explicit CDBParser(CDBManager* database, IFileSystem* fileSystem = nullptr);
  ~CDBParser() override;
  CDBParser(const CDBParser&) = delete;
  CDBParser& operator=(const CDBParser&) = delete;

  // --- Text in --------------------------------------------------------------

  /// Runs one command line; it needs no line end. On a line that cannot be
  /// tokenized the error is printed and the statement begun on it dropped.
  void ParseLine(const String& line);
  /// The console listener's handler: lines continue one tokenizer pass, so
  /// strings and comments may span lines. A failure ends the pass.
  void OnConsoleLine(const String& line, CContext* context = nullptr);
  /// Current and last node become the database's root, then ImportFile.
  bool ImportList(const String& name, u8 echo);
  /// Current and last node become `node`, then ImportFile.
  bool ImportInto(const String& name, const CDBNodePtr& node, u8 echo);
  /// A name ending exactly in ".qvc" or ".qvb" is a compiled file, loaded by
  /// the database (into the node named before a "|", if any). Anything else is
  /// a text file, parsed when import tracking lets it and it opens. False when
  /// the file could not be opened or loaded (or its node was not found); a
  /// text file read, whatever errors it held, or passed over as imported
  /// before, answers true.
  bool ImportFile(const String& name, u8 echo);
  /// Parses a text stream line by line. `name` names it in messages. A line
  /// that cannot be tokenized, or is too long for a string (String::kMaxLength
  /// characters and more), ends the reading; the statement begun before the
  /// failing character still runs. One left open at the end (inside a string)
  /// is dropped.
  void ParseStream(IStream* stream, u8 echo, const String& name);

  // --- Imports ----------------------------------------------------------------

  /// Tracking on, the imported list emptied; "#import" paths get `basePath`
  /// before them.
  void EnableImportTracking(const String& basePath);
  /// True when `name` may be imported. With tracking on the name, with "\"
  /// turned into "/", is recorded, and a name recorded before (letter case
  /// ignored) answers false.
  bool TrackImport(const String& name);
  bool IsImportTracking() const { return m_uImportTracking != 0; }
  const String& GetImportBasePath() const { return m_sImportBase; }
  const TArray<String>& GetImportedFiles() const { return m_aImported; }

  // --- Output ----------------------------------------------------------------

  /// Prints "file(line) : error DBCONSOLE: message\r\n"; without a file name
  /// the part before " error" is left out.
  void Error(u32 line, const String& message);
  /// As Error, with " warning DBCONSOLE: ".
  void Warning(u32 line, const String& message);
  /// Formats (cut to kMaxOutput characters), counts the watch text and fires
  /// the output event with the text.
  virtual void Printf(const char* format, va_list args);
  /// Errors printed since the parser was made; a caller that runs a line
  /// compares the count before and after to learn whether it was refused.
  u32 GetErrorCount() const { return m_uErrorCount; }
  /// The ILog face: everything logged through the parser is printed.
  void Write(const char* format, va_list args) override { Printf(format, args); }

  /// Fired with every printed text; connect listeners here.
  TEventHandler<String>& GetOutputEvent() { return m_OutputEvent; }
  /// Connect this to an event source of console lines.
  TEventListener<String>& GetConsoleListener() { return m_ConsoleListener; }

  /// Printed texts containing the watch text (letter case ignored) are
  /// counted, once per text; an empty watch text counts nothing.
  void SetWatchText(const String& text) { m_sWatchText = text; }
  const String& GetWatchText() const { return m_sWatchText; }
  void SetWatchCount(u32 count) { m_uWatchCount = count; }
  u32 GetWatchCount() const { return m_uWatchCount; }

  // --- State ------------------------------------------------------------------

  CDBManager* GetDatabase() const { return m_pDatabase; }
  /// The file system text imports are opened through: the one given, else
  /// the database's.
  IFileSystem* GetFileSystem() const;
  void SetFileSystem(IFileSystem* fileSystem) { m_pFileSystem = fileSystem; }
  const CDBNodePtr& GetCurrentNode() const { return m_CurrentNode; }
  void SetCurrentNode(const CDBNodePtr& node) { m_CurrentNode = node; }
  const CDBNodePtr& GetLastNode() const { return m_LastNode; }
  void SetLastNode(const CDBNodePtr& node) { m_LastNode = node; }
  /// The text being parsed; empty for command lines.
  const String& GetFileName() const { return m_sFileName; }
  /// Console commands leave their result here.
  String& GetReturnText() { return m_sReturnText; }
  void SetReturnText(const String& text) { m_sReturnText = text; }
  bool IsConsoleMode() const { return m_uConsoleMode != 0; }
  void SetConsoleMode(bool on) { m_uConsoleMode = on ? 1 : 0; }
  /// For text from outside (off by default): "#import" statements and
  /// commands ("#" statements, console lines) are refused with a message, so
  /// the text opens no file and runs nothing; and clone statements copy at
  /// most kUntrustedCloneLimit entries (nodes and their parameters) in all, a
  /// budget tighter than the database's node limit that every text keeps to.
  /// Everything else runs as usual.
  bool IsUntrustedText() const { return m_uUntrustedText != 0; }
  void SetUntrustedText(bool on) { m_uUntrustedText = on ? 1 : 0; }
  bool GetEcho() const { return m_uEcho != 0; }
  i32 GetSkipDepth() const { return m_iSkipDepth; }
  i32 GetOpenSections() const { return m_iOpenSections; }
  u32 GetScopeDepth() const { return m_aScopes.GetCount(); }

  // --- Statements ---------------------------------------------------------------

  /// The statement Expect checks: the one running, else the one being gathered.
  const TArray<SToken>& GetStatement() const { return *m_pStatement; }

  /// The token sink's operation: gathers tokens and runs each statement at its
  /// end (DBParserExecute.cpp).
  virtual void Execute(SToken& token);
  void OnToken(SToken& token) override { Execute(token); }

  /// True when token `index` of the statement is in `set`; otherwise prints
  /// the syntax error (none for an empty statement or set, nor for a missing
  /// token when bit 0 of `optional` is set) and answers false.
  bool Expect(u32 index, const STokenSet& set, u32 optional = 0) {
    // A token of the set where one is expected, the common case, needs none
    // of the message's making.
    if (index < m_pStatement->GetCount() && set.Contains((*m_pStatement)[index].code)) return true;
    return ExpectFailed(index, set, optional);
  }

  /// 1 when argument `index` of a command (token index + 1) is an int
  /// constant, 2 when a real constant, 0 otherwise or when it is missing.
  static u32 GetConstKind(const CDBCommandCall& call, u32 index);

  static void BuildGrammar() { BuildDBGrammar(); }
  static void FreeGrammar() { FreeDBGrammar(); }

  // --- Value statements (DBParserValues.cpp) --------------------------------------

  /// Assigns the statement's values from the operator at `index` on to the
  /// last node's parameters in order, stopping at the first that fails.
  void ApplyValues(u32 index);
  /// Reads the value tokens at `position` into `variant` by its kind with the
  /// operator `op`; on success `position` moves past them. A missing or wrong
  /// token, a kind without a rule or an operator the kind lacks fails and
  /// leaves the variant as it was; so does a value (or a sum) out of the
  /// kind's range, with an error.
  bool AssignValue(CVariant* variant, u32& position, u32 op);

  // The literal rules: each reads from the text's start and stops at the first
  // character it cannot use. Integer arithmetic wraps at the target's width;
  // the statements refuse a text whose value would wrap.

  /// Decimal with an optional sign, or hexadecimal after "0x"/"0X".
  static u32 ReadSigned32(const char* text);
  static u64 ReadSigned64(const char* text);
  /// As the signed rule, but anything not starting with a digit reads 0.
  static u32 ReadUnsigned32(const char* text);
  static u64 ReadUnsigned64(const char* text);
  /// Single precision, accumulated digit by digit; "%" scales by 0.01.
  static float ReadReal(const char* text);
  /// The low 8 bits of the signed rule, scaled to 0 to 1.
  static float ReadByte(const char* text);

 private:
  /// Expect's answer past the common case: ExpectToken, printing its error.
  bool ExpectFailed(u32 index, const STokenSet& set, u32 optional);
  /// Runs the gathered statement from a list of its own, then drops it.
  void RunStatement();
  void Interpret();
  /// Console mode's part: true when the statement was handled there.
  bool RunConsole();
  /// CDBManager::RunCommand on the current node, unless the text is
  /// untrusted or has no database (false then).
  bool RunCommand(TArray<SToken>& statement);
  /// @ifdef, @ifndef, @endif; true when the statement is to be dropped.
  bool UpdateSections();
  void Dispatch();
  void OpenScope();
  void CloseScope();
  void NodeStatement();
  void AnonymousString();
  void ImportStatement();
  void HashCommand();
  void CloneStatement();
  /// Tells the database's import watcher, if any, of an import that did not
  /// load.
  void ImportFailed(const String& name, IImportWatcher::EProblem problem);
  /// False, with the error "<what> refused! ..." and the last node emptied,
  /// when `levels` more levels below `parent` pass kMaxNodeDepth.
  bool HasRoomBelow(const CDBNodePtr& parent, u32 levels, const char* what, const String& name);
  /// False, with the error "Failed to create template ..." and a line naming
  /// the limit, when a copy of `source` would take the nodes in existence
  /// past the database's node limit.
  bool HasRoomForClone(const CDBNodePtr& source);
  /// For untrusted text: counts the entries a clone of `source` copies
  /// against the limit; false, counting nothing, when they would pass it.
  bool TakeCloneBudget(const CDBNodePtr& source);
  /// The nodes of the subtree at `root` (with `parameters`, each node's
  /// parameters too), counted until the count passes `most`.
  static u32 CountNodes(const CDBNode* root, u32 most, bool parameters = false);
  /// The clone statement's failure message, in its one- or two-token form.
  void CloneFailed(const String& url);
  void Declaration();
  /// The declared parameter `name` of the current node, set to its kind's
  /// default or to the statement's values.
  void SetDefault(u32 code, const String& name);
  void SetDeclared(u32 code, const String& name);
  void SetStatement();
  /// Expect for `count` tokens from `position`.
  bool ExpectValues(u32 position, u32 count, const STokenSet& set);
  /// Reads `count` value tokens with `read` and assigns, adds or subtracts.
  template <typename T, typename Read>
  bool Combine(T& present, u32& position, u32 op, u32 count, const STokenSet& set, Read read);
  /// A 32-bit integer parameter's statement on `present`: the literal within
  /// `range`, the value (or the sum) within `low`..`high`.
  bool AssignInteger(i64& present, u32& position, u32 op, const SIntegerRange& range, i64 low, i64 high);
  /// The typed declaration's values within their kind's range.
  bool DeclaredValuesFit(u32 code);
  /// False, with the error naming token `index`'s value (or the sum it
  /// makes, with `sum`) as out of the range of `kind`.
  bool RefuseValue(u32 index, const char* kind, bool sum);
  bool AssignListValue(TArray<u32, 0, 8>& list, u32& position, u32 op);
  bool AssignText(String& text, u32& position, u32 op);

  /// Prints `message` at token `index`'s line (token 0 when missing).
  void ErrorAt(u32 index, const String& message);
  u32 TokenLine(u32 index) const;
  const SToken& Token(u32 index) const { return (*m_pStatement)[index]; }
  u32 TokenCount() const { return m_pStatement->GetCount(); }
  void PrintMessage(u32 line, const char* kind, const String& message);
  /// The pieces joined: messages quote token texts, which are never read as a
  /// format.
  static String Compose(std::initializer_list<const char*> pieces);
  static STokenSet SetOf(u32 code);

  TEventListener<String> m_ConsoleListener;
  TEventHandler<String> m_OutputEvent;
  CTokenizer m_ConsoleTokenizer;
  /// Generation of the shared grammar the console pass runs on.
  u32 m_uConsoleGrammar = 0;
  CDBManager* m_pDatabase;
  IFileSystem* m_pFileSystem;
  CDBNodePtr m_LastNode;
  CDBNodePtr m_CurrentNode;
  String m_sFileName;
  String m_sReturnText;
  TArray<SToken> m_aStatement;
  TArray<SToken>* m_pStatement = &m_aStatement;
  u8 m_uConsoleMode = 0;
  u8 m_uUntrustedText = 0;
  /// Entries the clone statements copied while the text was untrusted.
  u32 m_uClonedEntries = 0;
  u8 m_uEcho = 0;
  i32 m_iSkipDepth = 0;
  i32 m_iOpenSections = 0;
  u8 m_uImportTracking = 0;
  String m_sImportBase;
  TArray<String> m_aImported;
  TArray<CDBNodePtr, 0, 8> m_aScopes;
  String m_sWatchText;
  u32 m_uWatchCount = 0;
  /// Errors printed so far: an import that added some is reported.
  u32 m_uErrorCount = 0;
};

}  // namespace vost
