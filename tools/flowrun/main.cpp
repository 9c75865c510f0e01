// flowrun: runs a flow script headless and prints what it does, the same
// every run.
//
//   flowrun FILE [SCRIPT [DT [STEPS]]]
//
// Reads the database text FILE into a database of the game's kinds. Its
// node "flowrun" names the script ("script"), the frame time ("dt", 0.1)
// and the step count ("steps", 10), which the arguments override, whether
// the script is run again before every step after the first ("rerun"), and
// the console commands to note ("commands", words separated by blanks). A game
// world is made with "mission" as the root of its scripts and "objectives"
// as its objective list; the script is run once, then the world's dialogue,
// scripts, objectives and tracker are stepped. The transcript lists the
// run code, every console line that reaches a noted command (the command
// "result" is always there: it leaves its argument as the line's result
// text), whatever the console prints, and after each step the running
// scripts, the variables of the world's scripts, the dialogue's queued and
// voice lines and every objective's flags. Exit status: 0 ran, 1 the file or
// the script could not be read, 2 usage.

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "files/FileDevice.h"
#include "flow/ScriptManager.h"
#include "gameapp/GameKinds.h"
#include "gameworld/BareServices.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "gameworld/ObjectiveTracker.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace vost;

constexpr float kDefaultStep = 0.1f;
constexpr u32 kDefaultSteps = 10;
constexpr u32 kMaxSteps = 100000;

/// The application the flow commands reach: the database, its console and
/// the noted commands.
class CFlowRunApp : public CEngineGameApp {
 public:
  CFlowRunApp() {
    RegisterGameKinds(m_Database);
    m_Parser.SetConsoleMode(true);
    m_Commands.Bind(this, &CFlowRunApp::OnCommand);
    m_Output.Bind(this, &CFlowRunApp::OnOutput);
    m_Parser.GetOutputEvent().Connect(m_Output);
  }
  CDBManager* GetDBManager() override { return &m_Database; }
  CDBParser* GetParser() override { return &m_Parser; }

  void NoteCommand(const char* name) { m_Database.GetCommands().Register(0, name, "", m_Commands); }

  CDBManager m_Database;
  CDBParser m_Parser{&m_Database, nullptr};

 private:
  void OnCommand(const CDBCommandCall& call, CContext*) {
    std::string line;
    for (u32 i = 0; i < call.m_pTokens->GetCount(); ++i) {
      if (i) line += ' ';
      line += (*call.m_pTokens)[i].text.GetCStr();
    }
    std::printf("  console: %s\n", line.c_str());
    const TArray<SToken>& tokens = *call.m_pTokens;
    if (tokens[0].text == "result") m_Parser.SetReturnText(tokens.GetCount() > 1 ? tokens[1].text : String());
  }
  void OnOutput(const String& text, CContext*) {
    std::string printed(text.GetCStr());
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r')) printed.pop_back();
    std::printf("  printed: %s\n", printed.c_str());
  }

  CDBCommandListener m_Commands;
  TEventListener<String> m_Output;
};

/// A whole number from 0 to kMaxSteps.
bool ReadSteps(const char* text, u32& steps) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (!*text || *end || text[0] == '-' || value > kMaxSteps) return false;
  steps = static_cast<u32>(value);
  return true;
}

bool ReadStep(const char* text, float& dt) {
  char* end = nullptr;
  dt = std::strtof(text, &end);
  return *text && !*end && dt >= 0.0f && dt <= 10.0f;
}

void PrintState(CGameWorld& world) {
  std::printf("  running %u\n", world.m_ScriptManager.GetRunning().GetCount());
  if (const CDBNode* variables = world.m_ScriptManager.GetVariables().Get()) {
    for (u32 i = 0; i < variables->Count(); ++i) {
      const CVariant* value = variables->GetValueAt(i);
      std::printf("  variable %s = %d\n", variables->GetNameAt(i), value ? static_cast<int>(value->AsInt()) : 0);
    }
  }
  std::printf("  dialogue queued %u voice %u\n", world.m_Dialogue.GetQueue().GetCount(),
              world.m_Dialogue.GetVoiceLines().GetCount());
  CObjectiveList& list = world.m_ObjectiveList;
  for (u32 i = 0; i < list.GetCount(); ++i) {
    const CObjective* objective = list.GetAt(i);
    std::printf("  objective %s hidden %d completed %d failed %d\n", objective->GetName().GetCStr(),
                objective->m_bHidden, objective->m_bCompleted, objective->m_bFailed);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: flowrun FILE [SCRIPT [DT [STEPS]]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 5) return Usage();
  const std::string path = argv[1];
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);

  CFlowRunApp app;
  CFileDevice device(folder.c_str(), nullptr);
  app.m_Database.SetFileSystem(&device);
  const bool loaded = app.m_Database.LoadFile(file.c_str(), app.m_Database.GetRoot());
  app.m_Database.SetFileSystem(nullptr);
  if (!loaded) {
    std::fprintf(stderr, "flowrun: cannot read '%s'\n", path.c_str());
    return 1;
  }
  const CDBNodePtr root = app.m_Database.GetRoot();
  const CDBNodePtr settings = root.ResolveChild("flowrun");
  String script = settings.IsValid() ? settings->GetString("script", String()) : String();
  float dt = settings.IsValid() ? settings->GetReal("dt", kDefaultStep) : kDefaultStep;
  u32 steps = settings.IsValid() ? static_cast<u32>(settings->GetInt("steps", kDefaultSteps)) : kDefaultSteps;
  const bool rerun = settings.IsValid() && settings->GetBool("rerun", false);
  if (argc > 2) script = argv[2];
  if (argc > 3 && !ReadStep(argv[3], dt)) return Usage();
  if (argc > 4 && !ReadSteps(argv[4], steps)) return Usage();
  if (steps > kMaxSteps) return Usage();

  app.NoteCommand("result");
  if (settings.IsValid()) {
    const String words = settings->GetString("commands", String());
    for (const String& word : SplitString(words, ' ', false)) {
      if (!word.IsEmpty()) app.NoteCommand(word.GetCStr());
    }
  }

  CBareServices services(&app);
  TSmartPtr<CGameWorld> world(new CGameWorld(services));
  world->m_Dialogue.SetWorld(world.Get());
  world->m_ScriptManager.Start(world.Get(), root.GetOrAddChild("mission"), world.Get());
  world->m_ObjectiveList.Read(world.Get(), root.GetOrAddChild("objectives"));
  world->m_spObjectiveTracker = CObjectiveTracker::Create(world->m_ObjectiveList);

  std::printf("flowrun %s script %s dt %g steps %u\n", file.c_str(), script.GetCStr(), static_cast<double>(dt), steps);
  const EScriptRun code = world->m_ScriptManager.RunByName(script.GetCStr());
  std::printf("run %s: %d\n", script.GetCStr(), static_cast<int>(code));
  if (code == kScriptMissing) return 1;
  for (u32 step = 1; step <= steps; ++step) {
    std::printf("step %u\n", step);
    if (rerun && step > 1) {
      std::printf("run %s: %d\n", script.GetCStr(),
                  static_cast<int>(world->m_ScriptManager.RunByName(script.GetCStr())));
    }
    world->m_Dialogue.Update(dt);
    world->m_ScriptManager.Update(dt);
    world->m_ObjectiveList.Update(dt);
    if (world->m_spObjectiveTracker) world->m_spObjectiveTracker->Update(dt);
    PrintState(*world);
  }
  return 0;
}
