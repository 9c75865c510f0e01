// Fuzz target: database text through the parser.
//
// Input: one mode byte, then the text. The parser works on a fresh database
// with the untrusted-text option on, so "#import" statements and commands are
// refused: fuzzed text must open no file and run no command. Import tracking
// is on, so that without the option an import would get as far as the file
// system. Bit 0 of the mode turns console mode on, bit 1 echo; bit 2 feeds
// the text line by line as console lines (OnConsoleLine) instead of through
// ParseStream. Beyond not crashing, it checks that:
// - the file system is never asked for a file and no command is called;
// - the tree the text built exports as node text and writes as an object file;
// - nothing allocated is kept once the database is gone (the shared grammar,
//   built once, is made before counting).

#include "common/FuzzCheck.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Runtime.h"
#include "foundation/Stream.h"
#include "foundation/String.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>

using namespace vost;
using vost::fuzz::Check;

namespace {

/// A file system that fails the run when the parser reaches it.
class CTrapFileSystem : public IFileSystem {
 public:
  TSmartPtr<IFile> Open(const char*, bool) override { std::abort(); }
  TSmartPtr<IFile> OpenDB(const char*) override { std::abort(); }
  TSmartPtr<IFile> DeviceOpen(const char*) override { std::abort(); }
  u32 FindFiles(const char*, TArray<String>&) override { std::abort(); }
  String GetFilePath(const char* path) override { return String(path); }
};

/// A command that fails the run when it is called.
struct STrapCommand {
  STrapCommand(CDBManager& database, const char* name) {
    m_Listener.Bind(this, &STrapCommand::OnCall);
    database.GetCommands().Register(1, name, "", m_Listener);
  }
  void OnCall(const CDBCommandCall&, CContext*) { std::abort(); }
  CDBCommandListener m_Listener;
};

/// Formats what it is given and keeps nothing.
class CFormattingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[1024];
    VSNPrintf(buffer, sizeof buffer, format, args);
  }
};

/// Formats the parser's output, as a console would show it.
struct SOutput {
  explicit SOutput(CDBParser& parser) {
    m_Listener.Bind(this, &SOutput::OnText);
    parser.GetOutputEvent().Connect(m_Listener);
  }
  void OnText(const String& text, CContext*) { m_uBytes += static_cast<u32>(text.GetLength()); }
  u32 m_uBytes = 0;
  TEventListener<String> m_Listener;
};

/// Feeds the text one line (up to and with its line feed) at a time.
void FeedConsoleLines(CDBParser& parser, const u8* data, u32 size) {
  u32 start = 0;
  for (u32 i = 0; i <= size; ++i) {
    if (i < size && data[i] != '\n') continue;
    const u32 end = i < size ? i + 1 : i;
    if (end > start) parser.OnConsoleLine(String(reinterpret_cast<const char*>(data + start), end - start));
    start = end;
  }
}

void Run(const u8* data, u32 size, u8 mode) {
  CTrapFileSystem files;
  CDBManager database;
  database.SetFileSystem(&files);
  database.SetExportFileSystem(&files);
  // Names of commands the engine registers, and some the text may well use.
  STrapCommand commands[] = {{database, "exec"}, {database, "load"}, {database, "note"}, {database, "set"},
                             {database, "a"},    {database, "x"},    {database, "print"}};
  {
    CDBParser parser(&database, &files);
    SOutput output(parser);
    parser.SetUntrustedText(true);
    parser.EnableImportTracking(String("data/db/"));
    parser.SetConsoleMode((mode & 1) != 0);
    if (mode & 4) {
      FeedConsoleLines(parser, data, size);
    } else {
      CStream stream(const_cast<u8*>(data), size, false);
      parser.ParseStream(&stream, (mode & 2) ? 1 : 0, String("fuzz.hxx"));
    }
  }
  CFormattingLog log;
  database.ExportText(database.GetRoot(), &log, true, (mode & 8) != 0);
  // Grown in large steps: the tree may be large, and a sanitizer's realloc
  // copies every time.
  CMemoryStream written(0, true, 1u << 16);
  database.WriteNode(&written, database.GetRoot());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  static const bool built = [] {
    CDBParser::BuildGrammar();
    return true;
  }();
  (void)built;
  const i64 blocks = GetLiveBlockCount();
  Run(data + 1, static_cast<u32>(size - 1), data[0]);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
