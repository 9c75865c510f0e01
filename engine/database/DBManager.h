#pragma once

// CDBManager: the database. It owns the root of the node tree, the class
// registry that names every node kind, value kind and game kind (file tag
// 0xDA7ABA5E, version 0x10000), and the console command table through which
// command lines reach the subsystems that registered them. The application
// owns one for its whole life.
//
// Construction registers, in order: the engine's node kinds with registry id
// 1 (its own and, through CDBKindRegistry, those of the libraries above it),
// then itself as the registry's adopt hook, then the 24 basic value kinds
// (which keep id 0). Every class registered afterwards (the game's kinds) is
// stamped with id 2.
//
// As adopt hook it links every node its registry makes (by kind name or from
// a file) to itself, and makes every template it meets a kind. It never
// rejects an object. Outside input (saves, network payloads) is read with
// another hook that refuses templates instead (ReadNodeUntrusted).
//
// It loads database files (compiled object files and text sources) through a
// file system it is given and writes exports through another, writable one;
// neither is owned, nor is the text listener it connects to the parsers of
// text sources.
//
// Nodes keep an uncounted link to their database; a node that outlives it must
// not follow that link. Templates registered as kinds here are told when the
// database goes, so that their destruction leaves the freed registry alone.
// Class records are static and never touched at destruction. Counted (root
// type record only); main thread only.

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "database/ObjectRegistry.h"
#include "database/Tokenizer.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/IStream.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class IFileSystem;
class ILog;

/// Told of each import that database text names and that does not load. The
/// parser passes over such an import in silence, as the game wants; a tool
/// that must report it (dbtool) listens here.
class IImportWatcher {
 public:
  enum class EProblem {
    /// A text file that does not open.
    kTextNotOpened,
    /// A compiled file that does not load (missing, not a database file, or
    /// refused while read).
    kCompiledNotLoaded,
    /// The node named before a compiled file's "|" does not exist.
    kNoTargetNode,
    /// A text file that was read, with errors (each printed where it is).
    kTextHadErrors,
  };
  virtual ~IImportWatcher() = default;
  /// `file` and `line` name the importing statement (empty and 0 for an
  /// import that no statement made); `name` is the import as resolved.
  virtual void OnImportFailed(const String& file, u32 line, const String& name, EProblem problem) = 0;
};

class CDBManager : public IRegistryHook, public CRefObject {
 public:
  static constexpr u32 kFileTag = 0xDA7ABA5Eu;
  static constexpr u32 kFileVersion = 0x10000u;
  /// Registry ids: engine kinds, then everything registered after
  /// construction. Value kinds keep 0.
  static constexpr u32 kEngineRegistryId = 1;
  static constexpr u32 kGameRegistryId = 2;

  CDBManager();
  /// Releases the root first (the tree goes unless held elsewhere), then the
  /// command table and the registry.
  ~CDBManager() override;
  CDBManager(const CDBManager&) = delete;
  CDBManager& operator=(const CDBManager&) = delete;

  CDBNodePtr GetRoot() const { return CDBNodePtr(m_spRoot); }
  CDBNode* GetRootNode() const { return m_spRoot.Get(); }

  // --- Class registry -------------------------------------------------------

  CObjectRegistry& GetRegistry() { return m_Registry; }
  const CObjectRegistry& GetRegistry() const { return m_Registry; }
  /// The id RegisterClass stamps into records now.
  u32 GetRegistryId() const { return m_uRegistryId; }
  /// Stamps the current registry id into `record` and adds it by tag and kind
  /// name (a later record of the same tag or name is found first).
  void RegisterClass(CClassRecord* record);
  void UnregisterClass(const CClassRecord* record);
  /// A new node of the named kind, linked to this database; null when the kind
  /// is unknown or makes something that is not a node. With `useDefaultKind`
  /// a miss is retried with the default kind name, when one is set.
  TSmartPtr<CDBNode> CreateNode(const char* kindName, bool useDefaultKind);
  /// The kind CreateNode falls back to; empty (the default) means none.
  void SetDefaultKindName(const char* kindName) { m_strDefaultKind = kindName; }
  const String& GetDefaultKindName() const { return m_strDefaultKind; }

  /// The adopt hook: links a node (and its subtree) to this database and makes
  /// a template a kind of this registry (a template that cannot be one yet
  /// stays as it is). Always true.
  bool Adopt(CSerializable* object) override;
  /// Every kind but the nodes (values among them) is taken as it is.
  bool PassesOver(const CRTTI* type) const override;
  /// Called when database text closes the block of `node`: a template becomes
  /// a kind now that its parameters are set. Anything else: nothing.
  void OnScopeClosed(const CDBNodePtr& node);

  // --- Console commands -------------------------------------------------------

  CNamedTable& GetCommands() { return m_Commands; }
  /// Runs a command statement: calls every listener of the command named by
  /// token 0 (exactly) with the node, the command's id and the tokens. False
  /// for no tokens, an unknown command or one without an id; true otherwise,
  /// whatever the handlers did. The handlers may change the table or destroy
  /// listeners meanwhile.
  bool RunCommand(const CDBNodePtr& node, const TArray<SToken>& tokens);

  // --- Limits -------------------------------------------------------------------

  /// Nodes in existence past which a clone statement refuses to copy (whoever
  /// wrote the text: each clone may double the tree, and a short text would
  /// otherwise make more nodes than memory holds).
  static constexpr u32 kDefaultNodeLimit = 4000000;
  void SetNodeLimit(u32 limit) { m_uNodeLimit = limit; }
  u32 GetNodeLimit() const { return m_uNodeLimit; }

  // --- Object files (DBManagerIO.cpp) ------------------------------------------

  /// Reads an object file (header included) from `stream` with this registry;
  /// null when its root is missing or not a node. For the game's own files:
  /// every template read becomes a kind.
  TSmartPtr<CDBNode> ReadNode(IStream* stream);
  /// Reads a node and lets `target` take it over (CDBNode::TakeOver). False,
  /// leaving the target alone, when the target is no node or nothing is read.
  bool ReadInto(IStream* stream, const CDBNodePtr& target, bool copyName);
  /// ReadNode for outside input (saves, network payloads): nodes are linked to
  /// this database as usual, but a template record is refused (a template
  /// root gives null, a template child is left out with its subtree), so such
  /// input can never add or shadow a kind. Input that ends before one of its
  /// records does is refused too (null), where ReadNode keeps the children
  /// before the cut: a document that lost its tail must not pass for whole.
  /// `cutShort`, when given, tells whether that was the refusal.
  TSmartPtr<CDBNode> ReadNodeUntrusted(IStream* stream, bool* cutShort = nullptr);
  /// ReadInto through ReadNodeUntrusted.
  bool ReadIntoUntrusted(IStream* stream, const CDBNodePtr& target, bool copyName);
  /// Writes `node` as an object file; false for no node or a failed write.
  bool WriteNode(IStream* stream, const CDBNodePtr& node);

  // --- Loading (DBManagerLoad.cpp) ------------------------------------------------
  // Files are read through the file system given here. Loading prints
  // nothing: a missing or refused file shows only in the result.

  /// The file system database files are read from; not owned, null for none
  /// (then nothing loads).
  void SetFileSystem(IFileSystem* fileSystem) { m_pFileSystem = fileSystem; }
  IFileSystem* GetFileSystem() const { return m_pFileSystem; }
  /// The writable file system that exports (the node templates file) go to;
  /// not owned. Without one nothing is exported: the data folder that
  /// database files are read from is never written.
  void SetExportFileSystem(IFileSystem* fileSystem) { m_pExportFileSystem = fileSystem; }
  IFileSystem* GetExportFileSystem() const { return m_pExportFileSystem; }
  /// The listener connected to the output of the parsers made for text
  /// sources (the platform's text listener); not owned, null for none.
  void SetTextListener(TEventListener<String>* listener) { m_pTextListener = listener; }
  TEventListener<String>* GetTextListener() const { return m_pTextListener; }
  /// Told of imports that do not load; not owned, null (the default) for
  /// none.
  void SetImportWatcher(IImportWatcher* watcher) { m_pImportWatcher = watcher; }
  IImportWatcher* GetImportWatcher() const { return m_pImportWatcher; }

  /// The root node of the object file `path` (".qvc" in the path: read
  /// decompressing); null when there is no file, its header is another's or
  /// its root is not a node.
  TSmartPtr<CDBNode> LoadBinary(const char* path);
  /// Loads one file into `target`. A name ending in ".hxx" or ".inl" (any
  /// letter case) is a text source, parsed into the target; the answer is then
  /// true whatever the parse met. Any other name is an object file whose root
  /// is merged into the target (CDBNode::Merge); false when it does not load.
  /// False for a target that holds no node.
  bool LoadFile(const char* path, const CDBNodePtr& target);
  /// LoadFile into the root.
  bool Load(const char* path);
  /// Loads a database by folder name ("data/db") or by a pattern with "*"
  /// ("data/db/fx*.hxx"): the text sources the file system finds for the
  /// pattern (a folder name looks for its "*.hxx"), true; without any, the
  /// first that loads of name + ".qvc", name + ".qvb" and, when the name has
  /// a ".", the name itself, merged into the root; false when none loads.
  bool LoadDatabase(const char* name);

  // --- Export (DBNodeText.cpp, DBTemplateHeader.cpp) ---------------------------

  /// CDBNode::WriteText of `node` at indent 0.
  void ExportText(const CDBNodePtr& node, ILog* log, bool recurse, bool useURL);
  /// Writes the "node templates" text: one template declaration per game
  /// kind (every class registered after construction that makes a named
  /// node), with its tag and the parameters a new node of it starts with.
  /// Written to `path` on the export file system, replacing the file there
  /// only once the new one is whole (IFileSystem::DeviceReplace); false when
  /// there is none or the replacement failed.
  bool WriteTemplateHeader(const char* path);

 private:
  /// The adopt hook of outside input: links nodes, refuses templates.
  class COutsideInputHook : public IRegistryHook {
   public:
    explicit COutsideInputHook(CDBManager& database) : m_Database(database) {}
    bool Adopt(CSerializable* object) override;
    bool PassesOver(const CRTTI* type) const override;

   private:
    CDBManager& m_Database;
  };

  void RegisterEngineKinds();
  /// The text-source half of LoadFile and LoadDatabase; see DBManagerLoad.cpp.
  bool LoadTextFile(const char* path, const CDBNodePtr& target);
  bool LoadTextSources(const String& folder, const TArray<String>& names);

  TSmartPtr<CDBNode> m_spRoot;
  u32 m_uRegistryId = 0;
  CObjectRegistry m_Registry;
  CNamedTable m_Commands;
  String m_strDefaultKind;
  COutsideInputHook m_OutsideHook{*this};
  u32 m_uNodeLimit = kDefaultNodeLimit;
  IFileSystem* m_pFileSystem = nullptr;
  IFileSystem* m_pExportFileSystem = nullptr;
  TEventListener<String>* m_pTextListener = nullptr;
  IImportWatcher* m_pImportWatcher = nullptr;
};

}  // namespace vost
