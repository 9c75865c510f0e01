// The engine application: its start-up order (recorded through fake service
// creators and a recording platform), the render device chosen by graphics
// type, the engine commands, the chat log and the game id, and the order in
// which it unmakes its services.

#include "../foundation/ExternalTool.h"
#include "app/EngineGameApp.h"
#include "app/EngineServices.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "files/EngineLocaleManager.h"
#include "files/FactoryHolders.h"
#include "files/FileDevice.h"
#include "net/NetManager.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vost;

namespace {

// Shared by the service fakes, the platform and the test application, so the order of calls across
// all of them can be compared. It is global because the creators are lambdas without captures.
// Tests clear it just before the part they watch.
std::vector<std::string> g_Journal;
void Note(const std::string& line) { g_Journal.push_back(line); }

// The services are only named here: the fakes hand out addresses that are
// never followed.
char g_aService[3];
// Each service gets a byte of its own, so the three addresses differ and a destroyer handed the
// wrong pointer notes "~?".
CRenderDevice* const kDevice = reinterpret_cast<CRenderDevice*>(&g_aService[0]);
CSoundManager* const kSound = reinterpret_cast<CSoundManager*>(&g_aService[1]);
CParticleManager* const kParticles = reinterpret_cast<CParticleManager*>(&g_aService[2]);

/// Fills every service slot with a recording fake for one test.
struct SRecordingServices {
  // Each creator uses the comma operator: it writes its journal line first, then returns the fake
  // address.
  SRecordingServices() {
    g_Journal.clear();
    CEngineServices::SetWorldInitHook([] { return Note("world hook"), true; });
    CEngineServices::SetRenderDeviceCreator(ERenderDeviceKind::GLES,
                                            [](const CProjectInfo&) { return Note("GLES device"), kDevice; });
    CEngineServices::SetRenderDeviceCreator(ERenderDeviceKind::Metal,
                                            [](const CProjectInfo&) { return Note("Metal device"), kDevice; });
    CEngineServices::SetRenderDeviceCreator(ERenderDeviceKind::Base,
                                            [](const CProjectInfo&) { return Note("base device"), kDevice; });
    CEngineServices::SetRenderDeviceDestroyer([](CRenderDevice* d) { Note(d == kDevice ? "~device" : "~?"); });
    CEngineServices::SetSoundManager([] { return Note("sound manager"), kSound; },
                                     [](CSoundManager* s) { Note(s == kSound ? "~sound" : "~?"); });
    CEngineServices::SetParticleManager([] { return Note("particle manager"), kParticles; },
                                        [](CParticleManager* p) { Note(p == kParticles ? "~particles" : "~?"); });
    // Notes the call but makes no texture manager. The return type is spelled out because a bare
    // nullptr would give the lambda the wrong one.
    CFactoryHolders::SetTextureManagerCreator(
        []() -> CTextureManagerBase* { return Note("resource factory"), nullptr; });
  }
  // The slots are static and outlast the test, so they are emptied here; otherwise the next test
  // would start with these fakes.
  ~SRecordingServices() {
    CEngineServices::Clear();
    CFactoryHolders::Clear();
  }
};

/// Answers the graphics types of `m_uiSupported` (a bit per type) and keeps
/// the context it is handed, as a platform does.
class CRecordingPlatform : public CPlatform {
 public:
  // The platform owns the last context handed to it, so a context from the test's stack must not
  // be set here.
  ~CRecordingPlatform() override { delete m_pContext; }

  // With the mask 1u << 2, type 2 gives 1 and type 3 gives 0. Types have to stay below 32, the
  // width of the mask.
  bool IsGfxApiSupported(u32 type) override { return (m_uiSupported >> type) & 1; }
  CFileSystem* GetFileDevice() override { return Note("GetFileDevice"), nullptr; }
  IClock* GetTimer() override { return Note("GetTimer"), CPlatform::GetTimer(); }
  CNetDevice* GetNetDevice() override { return Note("GetNetDevice"), CPlatform::GetNetDevice(); }
  CNetDevice* GetNetDevice2() override { return Note("GetNetDevice2"), nullptr; }
  // std::to_string prints six decimals, which is why a step of 0.5 is expected as "0.500000".
  void StepTimed(float value) override { Note("StepTimed " + std::to_string(value)); }
  void SetEngineContext(CContext* context) override {
    Note("SetEngineContext");
    // Without this check, setting the same context twice would delete it and then keep the
    // dangling pointer.
    if (context == m_pContext) return;
    delete m_pContext;
    m_pContext = context;
  }
  CContext* GetEngineContext() override { return m_pContext; }
  CFileSystem* GetExportFileDevice() override { return m_pExport; }
  i32 ShowMessage(u32 style, const char* title, const char* format, ...) override {
    va_list args;
    va_start(args, format);
    char text[256];
    // Text beyond 255 characters is cut, as the buffer also holds the terminating zero.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Note("ShowMessage " + std::to_string(style) + " [" + title + "] [" + text + "]");
    return 0;
  }
  // Only noted, so that the "exit" command can be tested without ending the test process.
  void RequestExit(i32 code) override { Note("RequestExit " + std::to_string(code)); }

  u32 m_uiSupported = 0;
  CFileSystem* m_pExport = nullptr;
  CContext* m_pContext = nullptr;
};

/// The game's database and parser, a base of the test application so that
/// they outlive the engine application's part.
struct SGameData {
  // Declared before the parser, which is given its address and is destroyed first.
  CDBManager m_Database;
  CDBParser m_Parser{&m_Database};
};

// Bases are constructed from left to right and destroyed in reverse, so SGameData has to stay
// first in this list for the database to exist as long as the engine part does.
class CTestApp : private SGameData, public CEngineGameApp {
 public:
  explicit CTestApp(CPlatform* platform) : CEngineGameApp(platform) {}

  CDBManager* GetDBManager() override { return &m_Database; }
  CDBParser* GetParser() override { return &m_Parser; }
  // Mounts nothing; the line only tells whether a platform was passed in.
  void MountArchives(CFileSystem*, CPlatform* platform, CProjectInfo&) override {
    Note(platform ? "MountArchives" : "MountArchives without platform");
  }
  void OnCoreServicesCreated() override { Note("OnCoreServicesCreated"); }
  void InitGame(CEngineContext* context) override {
    Note("InitGame");
    m_pGameContext = context;
  }

  CDBManager& Database() { return m_Database; }
  CDBParser& Parser() { return m_Parser; }
  CEngineContext* m_pGameContext = nullptr;
};

/// Everything the parser prints.
struct SOutput {
  // The listener is bound to this object's address, so an SOutput must not be copied or moved.
  // Tests declare it after the application, so that it goes before the parser it listens to.
  explicit SOutput(CDBParser& parser) {
    m_Listener.Bind(this, &SOutput::On);
    parser.GetOutputEvent().Connect(m_Listener);
  }
  // Appends, so a test has to clear the text before checking the next command on its own.
  void On(const String& text, CContext*) { m_sText += text.GetCStr(); }
  std::string m_sText;
  TEventListener<String> m_Listener;
};

std::string ReadText(const std::filesystem::path& path) {
  // Binary mode keeps line ends as they were written.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message points into `text` and copies nothing. A temporary string passed by a caller lives
// to the end of the full expression, which covers the Fire call it is used in.
SNetMessage Chat(const std::string& text) {
  SNetMessage message;
  message.m_uTag = CEngineGameApp::kChatMailboxKey.m_uTag;
  message.m_uId = CEngineGameApp::kChatMailboxKey.m_uId;
  message.m_uSize = static_cast<u32>(text.size());
  message.m_pData = text.data();
  return message;
}

}  // namespace

TEST(EngineGameApp, InitRunsItsSixteenStepsInOrder) {
  SRecordingServices services;
  CRecordingPlatform platform;
  platform.m_uiSupported = 1u << kGraphicsGLES2;
  CProjectInfo config;
  config.m_uiGraphicsType = kGraphicsGLES2;
  CTestApp app(&platform);
  // The constructor already publishes the application and its number format; neither waits for
  // Init.
  EXPECT_EQ(CEngineGameApp::Get(), &app);
  EXPECT_EQ(CNumberFormat::Instance(), app.GetNumberFormat());
  ASSERT_NE(app.GetNumberFormat(), nullptr);

  // A context on the stack, used only for the call. The one the platform ends up owning is a
  // separate CEngineContext made by Init.
  CContext startup(&platform);
  g_Journal.clear();
  app.Init(&startup, config);
  // Sixteen steps leave thirteen lines, as a step that calls no fake, such as registering the
  // commands, writes nothing. Those steps are checked through their results below.
  EXPECT_EQ(g_Journal,
            (std::vector<std::string>{"world hook", "GetFileDevice", "MountArchives", "GLES device", "resource factory",
                                      "OnCoreServicesCreated", "GetTimer", "sound manager", "particle manager",
                                      "SetEngineContext", "GetNetDevice", "GetNetDevice2", "InitGame"}));

  // The context handed over (steps 12 and 16).
  EXPECT_TRUE(IsKindOf<CEngineContext>(platform.GetEngineContext()));
  EXPECT_EQ(app.GetEngineContext(), platform.GetEngineContext());
  EXPECT_EQ(app.m_pGameContext, app.GetEngineContext());
  EXPECT_EQ(app.GetEngineContext()->GetPlatform(), &platform);
  EXPECT_STREQ(app.GetEngineContext()->GetRTTI()->m_pParent->m_pszName, "CContext");
  // The services (steps 5 to 11).
  EXPECT_EQ(app.GetRenderDevice(), kDevice);
  ASSERT_NE(app.GetFactoryContext(), nullptr);
  EXPECT_EQ(app.GetFactoryContext()->m_pProgressListener, &app);
  EXPECT_NE(app.GetEngineLocaleManager(), nullptr);
  EXPECT_EQ(app.GetSoundManager(), kSound);
  EXPECT_EQ(app.GetParticleManager(), kParticles);
  // The commands (steps 3 and 4), under the console listener.
  const char* names[] = {"net", "locdef", "charmap", "dbdef", "echo", "exit"};
  // The index doubles as the command's id, so `names` has to be in id order. The loop runs to
  // kEngineCommandCount, so a new engine command needs its name added above or the array would be
  // read past its end.
  for (u32 id = 0; id < kEngineCommandCount; ++id) {
    const CNamedTable::SEntry* entry = app.Database().GetCommands().Find(String(names[id]));
    ASSERT_NE(entry, nullptr) << names[id];
    EXPECT_EQ(entry->m_uId, id);
  }
  EXPECT_EQ(app.GetConsoleListener().GetSourceCount(), kEngineCommandCount);
  EXPECT_STREQ(app.Database().GetCommands().Find(String("exit"))->m_strHelp.GetCStr(), "Shut down application.");
  // The chat mailbox (steps 13 to 15).
  ASSERT_NE(app.GetNetManager(), nullptr);
  EXPECT_EQ(app.GetChatMailbox().GetManager(), app.GetNetManager());
  // The lowest byte comes first in memory: 0x56, 0x4F, 0x53, 0x54 are V, O, S, T.
  EXPECT_EQ(app.GetChatMailbox().GetKey().m_uTag, 0x54534F56u) << "\"VOST\" in reading order";
  EXPECT_EQ(app.GetChatMailbox().GetKey().m_uId, 0x54414843u) << "\"CHAT\" in reading order";

  // Called by hand to check that the mailbox lets go of the net manager once that is gone; the
  // application's destructor still runs afterwards.
  app.Shutdown();
  EXPECT_EQ(app.GetNetManager(), nullptr);
  EXPECT_EQ(app.GetChatMailbox().GetManager(), nullptr);
}

TEST(EngineGameApp, TheRenderDeviceFollowsTheGraphicsType) {
  // One row per graphics type and platform answer. Unsupported GLES2 changes the type to GLES1 and
  // makes no device, while unsupported Metal falls back to the base device. Unsupported GLES3
  // leaves its type alone and makes none.
  struct Case {
    u32 type;
    bool supported;
    const char* device;  // "" for none
    u32 typeAfter;
  } cases[] = {
      {kGraphicsGLES3, true, "GLES device", kGraphicsGLES3},
      {kGraphicsGLES3, false, "", kGraphicsGLES3},
      {kGraphicsGLES2, true, "GLES device", kGraphicsGLES2},
      {kGraphicsGLES2, false, "", kGraphicsGLES1},
      {kGraphicsMetal, true, "Metal device", kGraphicsMetal},
      {kGraphicsMetal, false, "base device", kGraphicsBaseDevice},
      {kGraphicsBaseDevice, false, "base device", kGraphicsBaseDevice},
      {kGraphicsGLES1, true, "", kGraphicsGLES1},
      {4, true, "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << (c.supported ? " supported" : " unsupported"));
    SRecordingServices services;
    CRecordingPlatform platform;
    // Only the requested type's bit is set, so an unsupported row offers the engine nothing at
    // all.
    platform.m_uiSupported = c.supported ? 1u << c.type : 0;
    CProjectInfo config;
    config.m_uiGraphicsType = c.type;
    {
      CTestApp app(&platform);
      app.Init(nullptr, config);
      const bool made = std::find(g_Journal.begin(), g_Journal.end(), c.device) != g_Journal.end();
      // Rows without a device pass here whatever was noted; for them the null device on the next
      // check is what counts.
      EXPECT_TRUE(c.device[0] == '\0' || made);
      EXPECT_EQ(app.GetRenderDevice(), c.device[0] ? kDevice : nullptr);
      // Init writes the type it settled on back into the caller's config.
      EXPECT_EQ(config.m_uiGraphicsType, c.typeAfter);
      // Drops the lines from Init, so that the count after the block sees only what the destructor
      // noted.
      g_Journal.clear();
    }
    // The destroyer runs once for a device that was made and not at all when there was none.
    EXPECT_EQ(std::count(g_Journal.begin(), g_Journal.end(), "~device"), c.device[0] ? 1 : 0);
  }
}

TEST(EngineGameApp, ServicesAreUnmadeInOrderAndMissingCreatorsMakeNothing) {
  CRecordingPlatform platform;
  {
    // Outlives the application in the inner block, because the destroyers are still needed while
    // that one goes.
    SRecordingServices services;
    CProjectInfo config;
    config.m_uiGraphicsType = kGraphicsBaseDevice;
    {
      CTestApp app(&platform);
      app.Init(nullptr, config);
      g_Journal.clear();
    }
    // The reverse of the order of creation: device, sound, particles. The resource factory's fake
    // made nothing and leaves no line.
    EXPECT_EQ(g_Journal, (std::vector<std::string>{"~particles", "~sound", "~device"}));
    EXPECT_EQ(CEngineGameApp::Get(), nullptr);
    EXPECT_EQ(CNumberFormat::Instance(), nullptr);
  }
  // No slot filled: no device, sound or particles, and nothing breaks.
  CProjectInfo config;
  // Asks for the base device, which needs no platform support, so the empty slot alone explains
  // the missing device.
  config.m_uiGraphicsType = kGraphicsBaseDevice;
  CTestApp app(&platform);
  app.Init(nullptr, config);
  EXPECT_EQ(app.GetRenderDevice(), nullptr);
  EXPECT_EQ(app.GetSoundManager(), nullptr);
  EXPECT_EQ(app.GetParticleManager(), nullptr);
  EXPECT_NE(app.GetFactoryContext(), nullptr);
}

TEST(EngineGameApp, ChatMessagesAreLoggedAndKept) {
  CRecordingPlatform platform;
  CTestApp app(&platform);
  CProjectInfo config;
  app.Init(nullptr, config);
  SOutput output(app.Parser());
  CDBNodePtr chat = app.Database().GetRoot().GetOrAddChild("chat");
  app.SetChatLogNode(chat);

  // The longest message that is still accepted; one byte more is dropped further down.
  const std::string longest(255, 'x');
  app.GetChatMailbox().GetReceiveEvent().Fire(Chat(longest));
  EXPECT_EQ(output.m_sText, "[CHAT] : " + longest + "\r\n") << "a sender not listed has no name";
  ASSERT_EQ(chat.GetChildCount(), 1u);
  EXPECT_STREQ(chat.GetChild(0).GetName().GetCStr(), "m0");
  EXPECT_EQ(std::string(chat.GetChild(0)->GetString("msg", String()).GetCStr()), longest);

  output.m_sText.clear();
  // Sent through the echo event, while the one before used the receive event: both lead to the
  // same log.
  app.GetChatMailbox().GetEchoEvent().Fire(Chat(std::string(256, 'y')));
  EXPECT_EQ(output.m_sText, "") << "256 bytes and more are dropped";
  EXPECT_EQ(chat.GetChildCount(), 1u);

  // Sixteen kept when "max" is absent: the oldest goes.
  for (int i = 1; i <= 16; ++i) app.GetChatMailbox().GetEchoEvent().Fire(Chat("hi " + std::to_string(i)));
  // One earlier message and sixteen new ones make 17, so "m0" is removed. Names keep counting up
  // and are not tied to the position, so index 0 now holds "m1". The dropped message used up no
  // number.
  ASSERT_EQ(chat.GetChildCount(), 16u);
  EXPECT_STREQ(chat.GetChild(0).GetName().GetCStr(), "m1");
  EXPECT_STREQ(chat.GetChild(15).GetName().GetCStr(), "m16");
  EXPECT_STREQ(chat.GetChild(15)->GetString("msg", String()).GetCStr(), "hi 16");

  chat->SetUI32("max", 2);
  app.GetChatMailbox().GetReceiveEvent().Fire(Chat("bye"));
  // Sixteen plus the new one minus one removed is sixteen again, so lowering "max" does not shrink
  // a longer log at once.
  EXPECT_EQ(chat.GetChildCount(), 16u) << "one removed per message";
}

TEST(EngineGameApp, GameIdCommandsAndProgressReachTheirTargets) {
  CRecordingPlatform platform;
  CTestApp app(&platform);
  // Init has not run in this test: the game id, command lines and progress need only the database,
  // parser and platform.
  EXPECT_EQ(app.GetGameUID(), 0) << "no \"platform\" node";
  app.Database().GetRoot().GetOrAddChild("platform")->SetI32("game_uid", 4711);
  EXPECT_EQ(app.GetGameUID(), 4711);

  SOutput output(app.Parser());
  app.ExecuteCommandLine(String("int answer = 42"));
  EXPECT_EQ(app.Database().GetRoot()->GetInt("answer", 0), 42) << output.m_sText;

  g_Journal.clear();
  app.OnProgress(0.5f);
  EXPECT_EQ(g_Journal, (std::vector<std::string>{"StepTimed 0.500000"}));

  // The base class alone has neither database nor parser, so the id falls back to 0 and the
  // command line below has to be ignored without a crash.
  CEngineGameApp bare(&platform);
  EXPECT_EQ(bare.GetGameUID(), 0) << "no database";
  bare.ExecuteCommandLine(String("int answer = 1"));
}

TEST(EngineGameApp, EngineCommandsPrintTheirUsageAndReachTheirTargets) {
  SRecordingServices services;
  CRecordingPlatform platform;
  // Export commands write real files, so they are pointed at a scratch folder through the
  // platform's export device. Both are declared before the application and outlive it.
  vost::test::ScratchDir dir;
  CFileDevice exports{nullptr, dir.GetPath().c_str()};
  exports.SetRootKind(CFileDevice::kRootDocuments);
  platform.m_pExport = &exports;
  CTestApp app(&platform);
  CProjectInfo config;
  CContext startup(&platform);
  app.Init(&startup, config);
  app.Database().GetRoot().GetOrAddChild("game").GetOrAddChild("ui")->SetI32("size", 3);
  app.Parser().SetConsoleMode(true);
  SOutput output(app.Parser());

  struct Case {
    const char* line;
    const char* printed;
  } cases[] = {
      {"locdef", "Not enough arguments: path missing.\nUsage: locdef [absolute_path]\n"},
      {"LOCDEF", "Not enough arguments: path missing.\nUsage: locdef [absolute_path]\n"},
      {"locdef /any/path", ""},
      {"charmap", "Not enough arguments: path missing.\nUsage: charmap [absolute_path]\n"},
      {"dbdef", "Not enough arguments: db-url missing.\nUsage: dbdef [db-url]\n"},
      {"dbdef /no.such.node", "Failed to export db-node, invalid url.\r\n"},
      {"echo", "echo : Too few arguments.\r\n"},
      {"exit", ""},
  };
  for (const Case& c : cases) {
    output.m_sText.clear();
    // Cleared for each line, so after the loop the journal holds only what "exit" noted.
    g_Journal.clear();
    app.ExecuteCommandLine(String(c.line));
    EXPECT_EQ(output.m_sText, c.printed) << c.line;
  }
  EXPECT_EQ(g_Journal, (std::vector<std::string>{"RequestExit 0"})) << "the last line, exit";
  EXPECT_TRUE(std::filesystem::is_empty(dir.GetPath())) << "no failed command wrote a file";

  // charmap's flag is the exact text "1".
  CEngineLocaleManager* locale = app.GetEngineLocaleManager();
  ASSERT_NE(locale, nullptr);
  for (const auto& [line, flag] : {std::pair{"charmap out 1", true},
                                   {"charmap out 1.0", false},
                                   {"charmap out yes", false},
                                   {"charmap out", false}}) {
    app.ExecuteCommandLine(String(line));
    // The locale manager remembers the flag and mode of its last export, which shows how the
    // argument was read without opening a file. The mode is 1 whatever the flag.
    EXPECT_EQ(locale->GetLastExportFlag(), flag) << line;
    EXPECT_EQ(locale->GetLastExportMode(), 1u) << line;
  }
  EXPECT_EQ(locale->GetExportFileSystem(), &exports) << "written only into the export folder";

  g_Journal.clear();
  app.ExecuteCommandLine(String("echo hello"));
  app.ExecuteCommandLine(String("echo hello there extra"));
  // The first word is the message and the second the title, empty when left out; further words are
  // ignored.
  EXPECT_EQ(g_Journal, (std::vector<std::string>{"ShowMessage 0 [] [hello]", "ShowMessage 0 [there] [hello]"}));

  output.m_sText.clear();
  app.ExecuteCommandLine(String("dbdef /game.ui"));
  // The path is matched without regard to case and the file is named after the node, so both
  // exports write "DBNODE_ui.txt". The second argument replaces the default type name "CDB_ui" in
  // the text.
  app.ExecuteCommandLine(String("dbdef game.UI MyUi"));
  EXPECT_EQ(output.m_sText, "");
  const std::string text = ReadText(dir.GetPath() / "DBNODE_ui.txt");
  EXPECT_NE(text.find("MyUi"), std::string::npos) << "the second export replaced the first";
  EXPECT_EQ(text.find("CDB_ui"), std::string::npos);

  // Without an export folder the file cannot be made.
  platform.m_pExport = nullptr;
  app.ExecuteCommandLine(String("dbdef /game.ui"));
  // The output was still empty after the two exports, so this is the failed one's message alone.
  EXPECT_EQ(output.m_sText, "Failed to create file 'DBNODE_ui.txt'.\r\n");

  // "net" alone prints the network commands' syntax.
  output.m_sText.clear();
  app.ExecuteCommandLine(String("net"));
  // Searching backwards from position 0 can only match at the very start, so this checks the first
  // line and leaves the rest of the listing open.
  EXPECT_EQ(output.m_sText.rfind("net : Syntax: net <command> [arguments]\r\n", 0), 0u) << output.m_sText;
}
