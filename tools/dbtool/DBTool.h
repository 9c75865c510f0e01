#pragma once

// CDBTool: a database filled from text sources or compiled files the way the
// game loads them, then written out as a compiled file or as node text. All
// reading, parsing, writing and exporting is the engine's own (CDBManager,
// CDBParser through LoadDatabase and LoadFile, WriteNode, ExportText); the
// tool adds only the checks a content author needs: inputs that do not
// exist, text sources that report errors, and imports that cannot be opened,
// which the engine passes over in silence.
//
// Paths are taken as the command line gives them and read through a disk
// device rooted at the current folder; an absolute path is made relative to
// it, so that the parser's messages name files as the author wrote them.
// Problems and every text the parser prints go to stderr; each problem the
// tool reports names its file (and, for an import, the importing file and
// line) and what refused it, and counts as an error like the parser's own.
// Outputs are written next to their final name as "<name>.tmp" and renamed
// when complete, so a failure leaves no output behind.
//
// Allocates the database and what it reads. Not copyable; one thread.

#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "foundation/Event.h"
#include "foundation/FileSystem.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <string>
#include <vector>

namespace vost::tools {

class CDBTool : private IImportWatcher {
 public:
  CDBTool();
  ~CDBTool();
  CDBTool(const CDBTool&) = delete;
  CDBTool& operator=(const CDBTool&) = delete;

  /// Loads every input into the database, in order: a folder's "*.hxx"
  /// sources as the game loads a database folder (LoadDatabase), any other
  /// path as one file (LoadFile: ".hxx"/".inl" text, else a compiled file).
  /// Goes on after a failure so that every problem is reported; false when
  /// an input is missing or does not load, a source reported an error, or an
  /// import could not be opened.
  bool Load(const std::vector<std::string>& inputs);

  /// Writes the database's root as a compiled file, compressed when the
  /// name contains ".qvc". A tree holding templates or their instances, a
  /// node with more parameters or stored children than a reader takes, or
  /// nodes nested deeper than it reads, is refused, naming each such node.
  /// False, with a message and nothing written, on failure.
  bool WriteCompiled(const std::string& path);
  /// The node text export of the whole database (lines end in "\r\n").
  std::string ExportText() { return ExportText(m_Database); }
  static std::string ExportText(CDBManager& database);
  /// Writes `bytes` to `path`; false, with a message and nothing written,
  /// on failure.
  bool WriteBytes(const std::string& path, const std::string& bytes);

  CDBManager& GetDatabase() { return m_Database; }
  /// Nodes (the root included) and parameters of the database's tree.
  u32 GetNodeCount() const;
  u32 GetParameterCount() const;
  /// Errors reported so far, the parser's and the tool's.
  u32 GetErrorCount() const { return m_uErrors; }

  /// The path by which the device opens `path` (relative to the current
  /// folder; a bare file name gets "./" before it so that its imports are
  /// looked for next to it).
  static std::string ToDevicePath(const std::string& path, bool file);

 private:
  /// Prints "dbtool: " and the message to stderr, and counts an error.
  void Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /// The import watcher's call: an import the parser passed over.
  void OnImportFailed(const String& file, u32 line, const String& name, EProblem problem) override;
  /// Why the compiled file at `path` (a device path) does not load.
  std::string WhyNotLoaded(const std::string& path);
  bool LoadInput(const std::string& input);
  bool LoadFolder(const std::string& folder);
  void OnText(const String& text, CContext* context);
  /// Writes through `write` into "<path>.tmp", closes it and renames it.
  template <typename Write>
  bool WriteFile(const std::string& path, bool compressed, Write write);
  /// False, naming each, when the subtree at `node` (`depth` levels below
  /// the root) holds what a compiled file cannot carry.
  bool CheckStorable(CDBNode* node, u32 depth);

  CFileDevice m_Reader;
  CFileDevice m_Writer;
  TEventListener<String> m_Listener;
  /// Goes first: it holds the listener and the device.
  CDBManager m_Database;
  u32 m_uErrors = 0;
};

}  // namespace vost::tools
