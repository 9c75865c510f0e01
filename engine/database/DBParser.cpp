// CDBParser: construction, the tokenizing entry points, imports and output.

#include "database/DBParser.h"

#include "database/DBManager.h"
#include "database/DBURL.h"
#include "foundation/MapPolicies.h"
#include "foundation/MessageText.h"
#include "foundation/Runtime.h"
#include "foundation/TextReader.h"

namespace vost {

namespace {

const char* const kUnableToParse = "Unable to parse line!";

char FoldAZ(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// True when `needle` (not empty) occurs in `text` with "A" to "Z" folded.
bool ContainsFolded(const char* text, const String& needle) {
  const i32 n = needle.GetLength();
  for (; *text; ++text) {
    i32 i = 0;
    while (i < n && text[i] && FoldAZ(text[i]) == FoldAZ(needle[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

/// True when `text` holds a zero byte. The tokenizer stops there as at its
/// end, so the rest of the line, line end included, would go unseen: no rule
/// takes the byte, and it fails the line like any such character.
bool HoldsZero(const String& text) { return StrLen(text.GetCStr()) != static_cast<size_t>(text.GetLength()); }

bool EndsWith(const String& text, const char* suffix) {
  const i32 n = String::UnitLength(suffix);
  return text.GetLength() >= n && StrCmp(text.GetCStr() + text.GetLength() - n, suffix) == 0;
}

}  // namespace

CDBParser::CDBParser(CDBManager* database, IFileSystem* fileSystem)
    : m_pDatabase(database),
      m_pFileSystem(fileSystem),
      m_LastNode(CDBNodePtr(database)),
      m_CurrentNode(CDBNodePtr(database)) {
  m_ConsoleListener.Bind(this, &CDBParser::OnConsoleLine);
}

CDBParser::~CDBParser() = default;

// --- Text in ------------------------------------------------------------------

void CDBParser::ParseLine(const String& line) {
  BuildGrammar();
  m_aStatement.Clear();
  m_sReturnText.Clear();
  CTokenizer tokenizer;
  tokenizer.Begin(GetDBGrammar(), this);
  if (!tokenizer.Run(line.GetCStr()) || HoldsZero(line)) {
    Error(tokenizer.GetLine(), String(kUnableToParse));
    m_aStatement.Clear();
  }
  tokenizer.End();
  if (!m_aStatement.IsEmpty()) {
    SToken end;
    end.code = TOKEN_END;
    end.line = tokenizer.GetLine();
    Execute(end);
  }
}

void CDBParser::OnConsoleLine(const String& line, CContext*) {
  BuildGrammar();
  // A pass begun before the grammar was freed points into its groups: it
  // ends, and the statement it left open goes with it, as after a failure.
  if (m_uConsoleGrammar != GetDBGrammarGeneration() && m_ConsoleTokenizer.IsStarted()) {
    m_ConsoleTokenizer.End();
    m_aStatement.Clear();
  }
  m_uConsoleGrammar = GetDBGrammarGeneration();
  if (m_ConsoleTokenizer.Feed(line.GetCStr(), GetDBGrammar(), this) && !HoldsZero(line)) return;
  Error(m_ConsoleTokenizer.GetLine(), String(kUnableToParse));
  m_ConsoleTokenizer.End();
  m_aStatement.Clear();
}

bool CDBParser::ImportList(const String& name, u8 echo) {
  m_CurrentNode = CDBNodePtr(m_pDatabase);
  m_LastNode = m_CurrentNode;
  return ImportFile(name, echo);
}

bool CDBParser::ImportInto(const String& name, const CDBNodePtr& node, u8 echo) {
  m_CurrentNode = node;
  m_LastNode = node;
  return ImportFile(name, echo);
}

bool CDBParser::ImportFile(const String& name, u8 echo) {
  BuildGrammar();
  // Compiled files are named in lower case only; "LEVEL.QVC" is text.
  if (EndsWith(name, ".qvc") || EndsWith(name, ".qvb")) {
    if (!m_pDatabase) return false;
    const TArray<String> parts = SplitString(name, '|', false);
    if (parts.GetCount() < 2) {
      if (m_pDatabase->Load(name.GetCStr())) return true;
      ImportFailed(name, IImportWatcher::EProblem::kCompiledNotLoaded);
      return false;
    }
    // "node|file": the node is named from the root; later parts are ignored.
    const CDBNodePtr target = CDBNodePtr(m_pDatabase).ResolveURL(CDBURL(parts[0]));
    if (!target.IsValid()) {
      ImportFailed(name, IImportWatcher::EProblem::kNoTargetNode);
      return false;
    }
    if (m_pDatabase->LoadFile(parts[1].GetCStr(), target)) return true;
    ImportFailed(name, IImportWatcher::EProblem::kCompiledNotLoaded);
    return false;
  }
  IFileSystem* fileSystem = GetFileSystem();
  // A file imported before is passed over, as it should be.
  if (!TrackImport(name)) return true;
  if (!fileSystem) return false;
  TSmartPtr<IFile> file = fileSystem->Open(name.GetCStr(), false);
  if (!file) {
    ImportFailed(name, IImportWatcher::EProblem::kTextNotOpened);
    return false;
  }
  // The statement is read again once the file is done: its errors name the
  // file they are in, and the watcher hears which statement brought it in.
  const u32 errors = m_uErrorCount;
  const u32 line = TokenCount() > 0 ? TokenLine(0) : 0;
  const String importer = m_sFileName;
  ParseStream(file->GetStream(), echo, name);
  if (m_uErrorCount == errors) return true;
  IImportWatcher* watcher = m_pDatabase ? m_pDatabase->GetImportWatcher() : nullptr;
  if (watcher) watcher->OnImportFailed(importer, line, name, IImportWatcher::EProblem::kTextHadErrors);
  return true;
}

void CDBParser::ImportFailed(const String& name, IImportWatcher::EProblem problem) {
  IImportWatcher* watcher = m_pDatabase ? m_pDatabase->GetImportWatcher() : nullptr;
  // The statement running is the "#import"; none for a file imported directly.
  if (watcher) watcher->OnImportFailed(m_sFileName, TokenCount() > 0 ? TokenLine(0) : 0, name, problem);
}

void CDBParser::ParseStream(IStream* stream, u8 echo, const String& name) {
  BuildGrammar();
  m_uEcho = echo;
  if (!stream) return;
  CTextReader reader(stream, false, true);
  m_aStatement.Clear();

  const String outerName = m_sFileName;
  IFileSystem* fileSystem = GetFileSystem();
  m_sFileName = fileSystem ? fileSystem->GetFilePath(name.GetCStr()) : name;

  CTokenizer tokenizer;
  tokenizer.Begin(GetDBGrammar(), this);
  String line;
  line.Resize(kLineBuffer + 1, true);  // reused for every line
  while (reader.ReadLine(line) & CTextReader::kLineRead) {
    // The reader cuts a line at the most a string holds, and such a line has
    // no room for its line feed: run, its cut-off rest would be lost unseen
    // and the next lines taken as its continuation.
    if (!line.AppendChar('\n')) {
      Error(tokenizer.GetLine(), String(kUnableToParse));
      String limit;
      limit.Format("Line longer than %d characters - the reading stops here.", String::kMaxLength - 1);
      Error(tokenizer.GetLine(), limit);
      break;
    }
    // The file's bytes are outside text: a binary file's control bytes and
    // bytes that are no UTF-8 are shown escaped, never written raw to the
    // log; readable text, in any language, stands as it is.
    if (m_uEcho) {
      const size_t length = static_cast<size_t>(line.GetLength()) - 1;
      Log("%s\n", LogLineText(line.GetCStr(), length, String::kMaxLength).GetCStr());
    }
    // The text before a zero byte runs; the byte ends the reading.
    if (!tokenizer.Run(line.GetCStr()) || HoldsZero(line)) {
      Error(tokenizer.GetLine(), String(kUnableToParse));
      break;
    }
  }
  // Ends the statement still pending, also one cut short by a bad character.
  tokenizer.Run("\n");
  tokenizer.End();
  // A statement left open inside a string, text block or tag goes with the
  // file: the text that goes on (the importing file, the next console line)
  // must not continue it.
  m_aStatement.Clear();
  m_sFileName = outerName;
}

IFileSystem* CDBParser::GetFileSystem() const {
  if (m_pFileSystem) return m_pFileSystem;
  return m_pDatabase ? m_pDatabase->GetFileSystem() : nullptr;
}

// --- Imports --------------------------------------------------------------------

void CDBParser::EnableImportTracking(const String& basePath) {
  m_uImportTracking = 1;
  m_aImported.Clear();
  m_sImportBase = basePath;
}

bool CDBParser::TrackImport(const String& name) {
  if (!m_uImportTracking) return true;
  String normal(name);
  normal.ReplaceChar('\\', '/');
  for (const String& seen : m_aImported) {
    if (TCaseBlindCompare<String>::Equal(seen, normal)) return false;
  }
  m_aImported.Append(normal);
  return true;
}

// --- Output ------------------------------------------------------------------------

void CDBParser::PrintMessage(u32 line, const char* kind, const String& message) {
  // The file name (a path under the data folder, which a command line names)
  // and the token texts the messages quote are outside text: their control
  // bytes, and bytes that are no UTF-8, are escaped.
  String text;
  if (!m_sFileName.IsEmpty()) {
    text = LogLineText(m_sFileName.GetCStr(), static_cast<size_t>(m_sFileName.GetLength()), kMessagePathBytes);
    text.AppendChar('(');
    text.AppendInt(line, false);
    text.Append(") :");
  }
  text.Append(kind);
  text.Append(LogLineText(message.GetCStr(), static_cast<size_t>(message.GetLength()), String::kMaxLength));
  text.Append("\r\n");
  Log("%s", text.GetCStr());
}

void CDBParser::Error(u32 line, const String& message) {
  ++m_uErrorCount;
  PrintMessage(line, " error DBCONSOLE: ", message);
}

void CDBParser::Warning(u32 line, const String& message) { PrintMessage(line, " warning DBCONSOLE: ", message); }

void CDBParser::Printf(const char* format, va_list args) {
  char buffer[kMaxOutput + 2];
  VSNPrintf(buffer, kMaxOutput + 1, format, args);
  if (!m_sWatchText.IsEmpty() && ContainsFolded(buffer, m_sWatchText)) ++m_uWatchCount;
  m_OutputEvent.Fire(String(buffer));
}

String CDBParser::Compose(std::initializer_list<const char*> pieces) {
  String text;
  for (const char* piece : pieces) text.Append(piece);
  return text;
}

// --- Statement checks ------------------------------------------------------------------

bool CDBParser::ExpectFailed(u32 index, const STokenSet& set, u32 optional) {
  SSyntaxError error;
  if (ExpectToken(*m_pStatement, index, set, optional, error)) return true;
  if (error.m_bRaised) Error(error.m_uiLine, error.m_sMessage);
  return false;
}

STokenSet CDBParser::SetOf(u32 code) {
  STokenSet set;
  set.Add(code);
  return set;
}

u32 CDBParser::GetConstKind(const CDBCommandCall& call, u32 index) {
  const TArray<SToken>* tokens = call.m_pTokens;
  if (!tokens || tokens->GetCount() < index + 2) return 0;
  const u32 code = (*tokens)[index + 1].code;
  return code == TOKEN_INT ? 1 : code == TOKEN_REAL ? 2 : 0;
}

}  // namespace vost
