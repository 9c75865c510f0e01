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
// Problems and every text the parser prints go to stderr. Outputs are
// written next to their final name as "<name>.tmp" and renamed when
// complete, so a failure leaves no output behind.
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

class CDBTool {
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
  /// name contains ".qvc". A tree holding templates or their instances is
  /// refused: a database reading the file would skip them. False, with a
  /// message and nothing written, on failure.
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
  /// Errors the parser reported so far.
  u32 GetErrorCount() const { return m_uErrors; }

  /// The path by which the device opens `path` (relative to the current
  /// folder; a bare file name gets "./" before it so that its imports are
  /// looked for next to it).
  static std::string ToDevicePath(const std::string& path, bool file);

 private:
  /// The disk device with every failed open recorded, so that an import
  /// that names a missing file is reported.
  class CWatchedFileSystem : public IFileSystem {
   public:
    explicit CWatchedFileSystem(CFileSystem& device) : m_Device(device) {}
    TSmartPtr<IFile> Open(const char* path, bool compressed) override;
    TSmartPtr<IFile> OpenDB(const char* path) override;
    TSmartPtr<IFile> DeviceOpen(const char* path) override { return m_Device.DeviceOpen(path); }
    u32 FindFiles(const char* pattern, TArray<String>& list) override { return m_Device.FindFiles(pattern, list); }
    String GetFilePath(const char* path) override { return m_Device.GetFilePath(path); }

    /// The paths that failed to open since the last call, emptied.
    std::vector<std::string> TakeMissing();

   private:
    TSmartPtr<IFile> Note(TSmartPtr<IFile> file, const char* path);

    CFileSystem& m_Device;
    std::vector<std::string> m_Missing;
  };

  bool LoadInput(const std::string& input);
  bool LoadFolder(const std::string& folder);
  void OnText(const String& text, CContext* context);
  /// Writes through `write` into "<path>.tmp", closes it and renames it.
  template <typename Write>
  bool WriteFile(const std::string& path, bool compressed, Write write);
  /// False, naming each, when the subtree holds templates or instances.
  static bool CheckStorable(CDBNode* node);

  CFileDevice m_Reader;
  CFileDevice m_Writer;
  CWatchedFileSystem m_Watched;
  TEventListener<String> m_Listener;
  /// Goes first: it holds the listener and the watched device.
  CDBManager m_Database;
  u32 m_uErrors = 0;
};

}  // namespace vost::tools
