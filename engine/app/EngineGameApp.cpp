/*
 * Builds the engine's services in Init, reaches them from console commands and chat messages, and
 * takes them down in Shutdown and the destructor. Commands are registered with the database on
 * m_ConsoleListener, which leads to OnConsoleCommand; the chat mailbox raises both its events into
 * m_ChatListener, which leads to OnChatMessage, the parser's log and the chat log node. Platform,
 * database, parser and services may be null, so the handlers test for them and do less without.
 * Init binds the listeners before anything is registered or connected to them.
 */
#include "app/EngineGameApp.h"

#include "app/DBLookup.h"
#include "app/NodeDefinitionExport.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "files/EngineLocaleManager.h"
#include "foundation/FourCC.h"
#include "net/NetCommands.h"
#include "net/NetManager.h"
#include "platform/Platform.h"
#include "platform/StartupPhase.h"

#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CContext, "CContext", IObject);
VOST_DEFINE_RTTI(CEngineContext, "CEngineContext", CContext);
VOST_DEFINE_RTTI(CEngineGameApp, "CEngineGameApp", IObject);

const SNetMailboxKey CEngineGameApp::kChatMailboxKey = {FourCC("VOST"), FourCC("CHAT")};

CEngineGameApp* CEngineGameApp::ms_pInstance = nullptr;

namespace {

struct SEngineCommand {
  u32 m_uiId;
  const char* m_pszName;
  const char* m_pszHelp;
};

// The ids are the ones OnConsoleCommand switches on, so a new command needs an enum value, a row
// here and a case there. The length is kEngineCommandCount: an extra row does not compile, while a
// missing one leaves a zeroed row with id 0 and null texts.
constexpr SEngineCommand kEngineCommands[kEngineCommandCount] = {
    {kEngineCommandNet, "net", "Network..."},
    {kEngineCommandLocDef, "locdef", "Export localization definition header. (use: locdef <absolute_path>)"},
    {kEngineCommandCharmap, "charmap", "Export localization charmap. (use: charmap <absolute_path> <is_tsq(bool)> )"},
    {kEngineCommandDBDef, "dbdef", "Export DBNode definition. (use: dbdef <db-url> (classname) )"},
    {kEngineCommandEcho, "echo", "Display message to user. (Syntax: echo \"message\" (\"title\")"},
    {kEngineCommandExit, "exit", "Shut down application."},
};

}  // namespace

CEngineGameApp::CEngineGameApp(CPlatform* platform) : m_pPlatform(platform) {
  m_spNumberFormat = new (std::nothrow) CNumberFormat();
  CNumberFormat::SetInstance(m_spNumberFormat.Get());
  // The newest application takes the slot without a test; the destructor clears it only if it
  // still names this object.
  ms_pInstance = this;
}

CEngineGameApp::~CEngineGameApp() {
  if (m_pParticleManager) {
    // The destroyer is looked up now, not remembered from creation, so the particle library's slot
    // must still be filled when the application goes.
    if (ParticleManagerDestroyer destroy = CEngineServices::GetParticleManagerDestroyer()) destroy(m_pParticleManager);
    m_pParticleManager = nullptr;
  }
  delete m_pFactoryContext;
  m_pFactoryContext = nullptr;
  delete m_pEngineLocale;
  m_pEngineLocale = nullptr;
  if (m_pSoundManager) {
    if (SoundManagerDestroyer destroy = CEngineServices::GetSoundManagerDestroyer()) destroy(m_pSoundManager);
    m_pSoundManager = nullptr;
  }
  // After Shutdown both pointers are already null and these deletes do nothing; without it the
  // commands still go before the manager they were built on.
  delete m_pNetCommands;
  m_pNetCommands = nullptr;
  delete m_pNetManager;
  m_pNetManager = nullptr;
  // The comparison needs the formatter still held, so it comes before Reset. A formatter that
  // other code installed in the meantime stays in place.
  if (CNumberFormat::Instance() == m_spNumberFormat.Get()) CNumberFormat::SetInstance(nullptr);
  m_spNumberFormat.Reset();
  if (m_pRenderDevice) {
    if (RenderDeviceDestroyer destroy = CEngineServices::GetRenderDeviceDestroyer()) destroy(m_pRenderDevice);
    m_pRenderDevice = nullptr;
  }
  CDBParser::FreeGrammar();
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

// --- Start-up -------------------------------------------------------------------

void CEngineGameApp::Init(CContext* platformContext, CProjectInfo& config) {
  if (WorldInitHook hook = CEngineServices::GetWorldInitHook()) hook();
  CStartupPhase archives("archives");
  MountArchives(m_pPlatform ? m_pPlatform->GetFileDevice() : nullptr, m_pPlatform, config);
  archives.End();

  m_ConsoleListener.Bind(this, &CEngineGameApp::OnConsoleCommand);
  m_ChatListener.Bind(this, &CEngineGameApp::OnChatMessage);
  RegisterCommands();

  CStartupPhase device("render device and the engine's shader programs");
  CreateRenderDevice(config);
  device.End();
  m_pFactoryContext = new (std::nothrow) CFactoryContext();
  if (m_pFactoryContext) m_pFactoryContext->m_pProgressListener = this;
  m_pEngineLocale = new (std::nothrow) CEngineLocaleManager();
  OnCoreServicesCreated();

  m_pNetManager =
      new (std::nothrow) CNetManager(GetDBManager(), m_pPlatform ? m_pPlatform->GetTimer() : nullptr, GetParser());
  if (SoundManagerCreator create = CEngineServices::GetSoundManagerCreator()) m_pSoundManager = create();
  if (ParticleManagerCreator create = CEngineServices::GetParticleManagerCreator()) m_pParticleManager = create();

  // The context's platform wins over the stored one, which serves when the context is null. The
  // finished context is handed to the stored platform in either case.
  CPlatform* platform = platformContext ? platformContext->GetPlatform() : m_pPlatform;
  m_pEngineContext = new (std::nothrow) CEngineContext(platform);
  if (m_pPlatform) {
    m_pPlatform->SetEngineContext(m_pEngineContext);
  }

  if (m_pNetManager) {
    if (m_pPlatform) {
      m_pNetManager->RegisterDevice(m_pPlatform->GetNetDevice());
      m_pNetManager->RegisterDevice(m_pPlatform->GetNetDevice2());
    }
    m_pNetManager->RegisterMailbox(&m_ChatMailbox);
    m_pNetCommands = new (std::nothrow) CNetCommands(m_pNetManager, &m_ChatMailbox, GetParser());
  }
  // Both sides of the conversation: what this player sent, then the others.
  m_ChatMailbox.GetEchoEvent().Connect(m_ChatListener);
  m_ChatMailbox.GetReceiveEvent().Connect(m_ChatListener);

  InitGame(m_pEngineContext);
}

// All commands share one listener and are told apart by id. Without a database nothing is
// registered, so a derived class must answer GetDBManager by this step of Init.
void CEngineGameApp::RegisterCommands() {
  CDBManager* database = GetDBManager();
  if (!database) return;
  for (const SEngineCommand& command : kEngineCommands) {
    database->GetCommands().Register(command.m_uiId, command.m_pszName, command.m_pszHelp, m_ConsoleListener);
  }
}

void CEngineGameApp::CreateRenderDevice(CProjectInfo& config) {
  // Each rule sees the type as the rules before it left it, so a Metal
  // request on a device without Metal ends with the base device.
  u32& type = config.m_uiGraphicsType;
  // Without a platform no type counts as supported, so a Metal request is refused, becomes
  // kGraphicsBaseDevice and is met by the last rule.
  const auto supported = [this](u32 t) { return m_pPlatform && m_pPlatform->IsGfxApiSupported(t); };
  // At most one rule makes a device: a supported type keeps its value, which none of the later
  // rules matches.
  if (type == kGraphicsGLES3 && supported(kGraphicsGLES3)) CreateRenderDevice(ERenderDeviceKind::GLES, config);
  if (type == kGraphicsGLES2) {
    if (supported(kGraphicsGLES2)) {
      CreateRenderDevice(ERenderDeviceKind::GLES, config);
    } else {
      type = kGraphicsGLES1;
    }
  }
  if (type == kGraphicsMetal) {
    if (supported(kGraphicsMetal)) {
      CreateRenderDevice(ERenderDeviceKind::Metal, config);
    } else {
      type = kGraphicsBaseDevice;
    }
  }
  if (type == kGraphicsBaseDevice) CreateRenderDevice(ERenderDeviceKind::Base, config);
}

void CEngineGameApp::CreateRenderDevice(ERenderDeviceKind kind, const CProjectInfo& config) {
  if (RenderDeviceCreator create = CEngineServices::GetRenderDeviceCreator(kind)) m_pRenderDevice = create(config);
}

// Both pointers are nulled after their delete, so a second call and the destructor find nothing to
// do, and the handlers see the services as gone: "net" is ignored and chat senders get an empty
// name.
void CEngineGameApp::Shutdown() {
  // The "net" command works on the manager: it goes first.
  delete m_pNetCommands;
  m_pNetCommands = nullptr;
  delete m_pNetManager;
  m_pNetManager = nullptr;
}

CProjectInfo CEngineGameApp::GetStartupConfig(u32, u32, SDeviceInfo*) { return CProjectInfo(); }

void CEngineGameApp::ExecuteCommandLine(const String& line) {
  if (CDBParser* parser = GetParser()) parser->ParseLine(line);
}

i32 CEngineGameApp::GetGameUID() {
  const CDBNodePtr platform = GetDBNode(this, "platform");
  return platform ? platform->GetInt("game_uid", 0) : 0;
}

void CEngineGameApp::InitGame(CEngineContext*) {}

void CEngineGameApp::MountArchives(CFileSystem*, CPlatform*, CProjectInfo&) {}

void CEngineGameApp::OnLoadProgress(float progress) {
  if (m_pPlatform) m_pPlatform->StepTimed(progress);
}

// --- Chat and commands ----------------------------------------------------------

void CEngineGameApp::OnChatMessage(const SNetMessage& message, CContext*) {
  // Room for the terminator is why the limit itself is refused: 255 bytes fill text[0] to
  // text[254] and the zero goes to text[255], while 256 would need one byte more than the buffer
  // has.
  if (message.m_uSize >= kChatTextLimit) return;
  char text[kChatTextLimit] = {};
  if (message.m_pData) std::memcpy(text, message.m_pData, message.m_uSize);
  text[message.m_uSize] = '\0';
  const String name = m_pNetManager ? m_pNetManager->GetPlayerNameById(message.m_uSender) : String();
  // The sender's text goes in as an argument, not as the format, so percent signs in it stay plain
  // characters.
  if (CDBParser* parser = GetParser()) parser->Log("[CHAT] %s: %s\r\n", name.GetCStr(), text);
  StoreChatMessage(name.GetCStr(), text);
}

// Adds the entry first and trims after: with a max of 16 and m0 to m15 present, m16 makes 17
// children and child 0 is removed, leaving m1 to m16. This relies on new children landing at the
// end, which makes child 0 the oldest.
void CEngineGameApp::StoreChatMessage(const char* name, const char* text) {
  if (!m_ChatLogNode) return;
  const u32 max = m_ChatLogNode->GetUI32("max", kChatDefaultMax);
  String childName;
  // The counter keeps running when another log node is set, and advances even if no entry could be
  // made, so a name does not come round again until the u32 wraps.
  childName.Format("m%u", m_uiChatCounter);
  const CDBNodePtr entry = m_ChatLogNode.GetOrAddChild(childName.GetCStr());
  if (entry) {
    entry->SetString("msg", text);
    entry->SetString("name", name);
  }
  ++m_uiChatCounter;
  if (m_ChatLogNode.GetChildCount() > max) {
    CDBNodePtr oldest = m_ChatLogNode.GetChild(0);
    CDBNodePtr::RemoveFromParent(oldest);
  }
}

namespace {

/// Token `index` of a command line; the empty text past its end.
const char* TokenText(const TArray<SToken>* tokens, u32 index) {
  return tokens && index < tokens->GetCount() ? (*tokens)[index].text.GetCStr() : "";
}

}  // namespace

// Token 0 is the command word, so a count below 2 means no argument: echo hi Title gives count 3,
// with the message in token 1 and the title in token 2. An id outside the table is ignored.
void CEngineGameApp::OnConsoleCommand(const CDBCommandCall& call, CContext*) {
  const TArray<SToken>* tokens = call.m_pTokens;
  const u32 count = tokens ? tokens->GetCount() : 0;
  switch (call.m_uId) {
    case kEngineCommandNet:
      if (m_pNetCommands && tokens) m_pNetCommands->Run(*tokens);
      break;
    case kEngineCommandLocDef:
      if (count < 2) {
        Print("Not enough arguments: path missing.\n");
        Print("Usage: locdef [absolute_path]\n");
      } else if (m_pEngineLocale) {
        m_pEngineLocale->ExportDefinitionHeader(TokenText(tokens, 1));
      }
      break;
    case kEngineCommandCharmap:
      RunCharmap(tokens, count);
      break;
    case kEngineCommandDBDef:
      if (count < 2) {
        Print("Not enough arguments: db-url missing.\n");
        Print("Usage: dbdef [db-url]\n");
      } else {
        ExportNodeDefinition(TokenText(tokens, 1), count >= 3 ? TokenText(tokens, 2) : "");
      }
      break;
    case kEngineCommandEcho:
      if (count < 2) {
        Print("echo : Too few arguments.\r\n");
      } else if (m_pPlatform) {
        m_pPlatform->ShowMessage(0u, count >= 3 ? TokenText(tokens, 2) : "", "%s", TokenText(tokens, 1));
      }
      break;
    case kEngineCommandExit:
      if (m_pPlatform) m_pPlatform->RequestExit(0);
      break;
    default:
      break;
  }
}

void CEngineGameApp::RunCharmap(const TArray<SToken>* tokens, u32 count) {
  if (count < 2) {
    Print("Not enough arguments: path missing.\n");
    Print("Usage: charmap [absolute_path]\n");
    return;
  }
  // Only the exact text "1" asks for the flag; "1.0" and "yes" do not.
  const bool flag = count >= 3 && std::strcmp(TokenText(tokens, 2), "1") == 0;
  if (!m_pEngineLocale) return;
  // Written only into the platform's export folder; without one nothing is.
  m_pEngineLocale->SetExportFileSystem(m_pPlatform ? m_pPlatform->GetExportFileDevice() : nullptr);
  m_pEngineLocale->ExportCharmap(TokenText(tokens, 1), 1, flag);
}

// The node is looked up before the output is chosen, so an invalid url writes nothing. An empty
// className means that the command line gave none.
void CEngineGameApp::ExportNodeDefinition(const char* url, const char* className) {
  const CDBNodePtr node = GetDBNode(this, url);
  if (node.IsNull()) {
    Print("Failed to export db-node, invalid url.\r\n");
    return;
  }
  CFileSystem* output = m_pPlatform ? m_pPlatform->GetExportFileDevice() : nullptr;
  WriteNodeDefinition(node, className, output, GetParser());
}

void CEngineGameApp::PrintNetUsage() {
  if (m_pNetCommands) m_pNetCommands->PrintUsage();
}

void CEngineGameApp::Print(const char* text) {
  if (CDBParser* parser = GetParser()) parser->Log("%s", text);
}

}  // namespace vost
