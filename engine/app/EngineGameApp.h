#pragma once

// CEngineGameApp: the engine's application object. Exactly one exists per
// process (Get answers it from its construction on): the platform's start-up
// creates it through the application factory it was given, asks it for the
// start-up configuration, and runs Init, which creates the engine's services
// in a fixed order (render device, resource factory, engine locale manager,
// network manager, sound manager, particle manager), registers the engine's
// console commands, hands the platform the engine context and finally runs
// the game's own initialisation. The game's application derives from it and
// supplies the database, the command parser, the archives and the game
// start-up through the virtual operations that are empty here.
//
// The services of the libraries above this one (render device, sound
// manager, particle manager) are held as pointers to declared classes and
// made and unmade through the creators those libraries register with
// CEngineServices; code above reaches them through Get.
//
// Chat: messages of the network manager's "VOST"/"CHAT" mailbox (sent and
// received) are written to the parser's log and, when a chat log node is
// set, kept under it as children "m0", "m1", ... up to its "max" (16).
//
// Owns every service it made and the number formatter, which it installs as
// the process's. Not counted; the platform owns it and deletes it. The
// platform, the plate registry and the UI drawer are not owned. Main thread
// only.

#include "app/EngineContext.h"
#include "app/EngineServices.h"
#include "database/DBNodePtr.h"
#include "database/NamedTable.h"
#include "database/Tokenizer.h"
#include "files/FactoryContext.h"
#include "foundation/Event.h"
#include "foundation/NumberFormat.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "net/NetMailbox.h"
#include "net/NetTypes.h"
#include "platform/ProjectInfo.h"

namespace vost {

class CDBManager;
class CDBParser;
class CDraw2D;
class CEngineLocaleManager;
class CFileSystem;
class CNetCommands;
class CNetManager;
class CParticleManager;
class CPlatform;
class CRenderDevice;
class CSoundManager;
class CTileMap;
struct SDeviceInfo;

/// The engine's console commands, by the id they are registered with.
enum EEngineCommand : u32 {
  kEngineCommandNet = 0,
  kEngineCommandLocDef = 1,
  kEngineCommandCharmap = 2,
  kEngineCommandDBDef = 3,
  kEngineCommandEcho = 4,
  kEngineCommandExit = 5,
  kEngineCommandCount = 6,
};

class CEngineGameApp : public IObject, public IFactoryProgressListener {
  VOST_DECLARE_RTTI()

 public:
  /// The chat mailbox's key, "VOST" and "CHAT" in reading order.
  static const SNetMailboxKey kChatMailboxKey;
  /// Chat messages of this many bytes or more are dropped.
  static constexpr u32 kChatTextLimit = 256;
  /// Children the chat log node keeps when it has no "max".
  static constexpr u32 kChatDefaultMax = 16;

  /// Stores the platform (not owned) and becomes the process's application;
  /// creates and installs the number formatter. No service exists yet.
  explicit CEngineGameApp(CPlatform* platform = nullptr);
  CEngineGameApp(const CEngineGameApp&) = delete;
  CEngineGameApp& operator=(const CEngineGameApp&) = delete;
  /// Destroys the services in a fixed order (particles, resource factory,
  /// engine locale, sound, network, number formatter, render device), frees
  /// the parser's shared grammar, then the listeners and the mailbox.
  ~CEngineGameApp() override;

  /// The process's application; null before one is made and after it is
  /// gone.
  static CEngineGameApp* Get() { return ms_pInstance; }

  /// The start-up sequence. `platformContext` carries the platform the
  /// engine context is made for; `config` is the platform's copy of the
  /// configuration, whose graphics type is corrected when the type asked for
  /// is not supported. No failure result: a service that cannot be made is
  /// left out.
  virtual void Init(CContext* platformContext, CProjectInfo& config);
  /// Destroys the network manager.
  virtual void Shutdown();
  /// The configuration the game wants; here the defaults. `device` is
  /// scratch the platform passes; the game reads only `deviceClass`.
  virtual CProjectInfo GetStartupConfig(u32 platformId, u32 deviceClass, SDeviceInfo* device);
  /// Runs one console line through the command parser; nothing without one.
  virtual void ExecuteCommandLine(const String& line);
  /// The game's database and command parser; none here.
  virtual CDBManager* GetDBManager() { return nullptr; }
  virtual CDBParser* GetParser() { return nullptr; }
  /// The integer "game_uid" of the database node "platform"; 0 when missing.
  virtual i32 GetGameUID();
  /// The game's own initialisation, last in Init; nothing here.
  virtual void InitGame(CEngineContext* context);
  /// Mounts the game's archives on `files`; nothing here.
  virtual void MountArchives(CFileSystem* files, CPlatform* platform, CProjectInfo& config);
  /// Keeps the screen alive inside a long load: the platform's catch-up step.
  virtual void OnLoadProgress(float progress);
  /// Called by Init once the render device, the resource factory and the
  /// engine locale manager exist.
  virtual void OnCoreServicesCreated() {}
  /// A message of the chat mailbox.
  virtual void OnChatMessage(const SNetMessage& message, CContext* context);
  /// The engine's console commands: "net" goes to the network commands;
  /// "locdef" and "charmap" to the engine locale manager's exports; "dbdef"
  /// to ExportNodeDefinition; "echo" shows its message through the
  /// platform's ShowMessage (style 0, the second argument as title); "exit"
  /// asks the platform to end (RequestExit with 0). A line without the
  /// arguments a command needs prints its usage lines on the parser.
  virtual void OnConsoleCommand(const CDBCommandCall& call, CContext* context);
  /// "dbdef": the node `url` names (GetDBNode) as a node class in
  /// "DBNODE_<name>.txt" in the platform's export folder. Prints
  /// "Failed to export db-node, invalid url.\r\n" or "Failed to create file
  /// '<name>'.\r\n" on the parser; nothing on success.
  void ExportNodeDefinition(const char* url, const char* className);
  /// The "net" syntax text; nothing before Init made the network manager.
  void PrintNetUsage();

  /// The resource factory's progress, handed on to OnLoadProgress.
  void OnProgress(float fraction) override { OnLoadProgress(fraction); }

  /// The game's tile registry, in which particles and boxes look their tiles
  /// up; not owned.
  void SetPlateRegistry(CTileMap* registry) { m_pPlateRegistry = registry; }
  CTileMap* GetPlateRegistry() const { return m_pPlateRegistry; }
  /// The game's UI drawer, whose screen the UI data of the database is laid
  /// out on; not owned. Null until the game makes its drawer, and again
  /// once it destroys it.
  void SetUIDrawer(CDraw2D* drawer) { m_pUIDrawer = drawer; }
  CDraw2D* GetUIDrawer() const { return m_pUIDrawer; }
  /// Where chat messages are kept; null (the default) keeps none.
  void SetChatLogNode(const CDBNodePtr& node) { m_ChatLogNode = node; }
  const CDBNodePtr& GetChatLogNode() const { return m_ChatLogNode; }

  CPlatform* GetPlatform() const { return m_pPlatform; }
  /// The engine context made by Init (owned by the platform); null before.
  CEngineContext* GetEngineContext() const { return m_pEngineContext; }
  CRenderDevice* GetRenderDevice() const { return m_pRenderDevice; }
  /// The resource factory; null before Init.
  CFactoryContext* GetFactoryContext() const { return m_pFactoryContext; }
  CEngineLocaleManager* GetEngineLocaleManager() const { return m_pEngineLocale; }
  CNetManager* GetNetManager() const { return m_pNetManager; }
  /// The sound manager; null before Init and without a sound library.
  CSoundManager* GetSoundManager() const { return m_pSoundManager; }
  /// Put a resource factory or a sound manager in place of the one held
  /// (which is not destroyed), for code that runs without Init. What is set
  /// is destroyed with the application like one Init made, so a caller that
  /// keeps it sets null before the application goes.
  void SetFactoryContext(CFactoryContext* context) { m_pFactoryContext = context; }
  void SetSoundManager(CSoundManager* manager) { m_pSoundManager = manager; }
  CParticleManager* GetParticleManager() const { return m_pParticleManager; }
  /// As SetSoundManager, for the particle manager: a caller that keeps the
  /// manager sets null before the application goes.
  void SetParticleManager(CParticleManager* manager) { m_pParticleManager = manager; }
  CNumberFormat* GetNumberFormat() const { return m_spNumberFormat.Get(); }
  CNetMailbox& GetChatMailbox() { return m_ChatMailbox; }
  CDBCommandListener& GetConsoleListener() { return m_ConsoleListener; }

 private:
  void RegisterCommands();
  void RunCharmap(const TArray<SToken>* tokens, u32 count);
  /// `text` on the parser's console, as it is.
  void Print(const char* text);
  void CreateRenderDevice(CProjectInfo& config);
  void CreateRenderDevice(ERenderDeviceKind kind, const CProjectInfo& config);
  void StoreChatMessage(const char* name, const char* text);

  static CEngineGameApp* ms_pInstance;

  CPlatform* m_pPlatform;
  u32 m_uiChatCounter = 0;
  CDBNodePtr m_ChatLogNode;
  CNetMailbox m_ChatMailbox{kChatMailboxKey};
  TEventListener<SNetMessage> m_ChatListener;
  CDBCommandListener m_ConsoleListener;
  CFactoryContext* m_pFactoryContext = nullptr;
  CParticleManager* m_pParticleManager = nullptr;
  CEngineLocaleManager* m_pEngineLocale = nullptr;
  CSoundManager* m_pSoundManager = nullptr;
  CTileMap* m_pPlateRegistry = nullptr;
  CDraw2D* m_pUIDrawer = nullptr;
  CNetManager* m_pNetManager = nullptr;
  CNetCommands* m_pNetCommands = nullptr;
  TSmartPtr<CNumberFormat> m_spNumberFormat;
  CRenderDevice* m_pRenderDevice = nullptr;
  CEngineContext* m_pEngineContext = nullptr;
};

}  // namespace vost
