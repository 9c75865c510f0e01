/*
 * Builds one generated floor inside the real application, plays it for a set number of ticks
 * without a person at the controls, and writes what happens into a text transcript. Options come
 * first, then Start brings up the application in a scratch user folder and builds the floor and
 * its world, Play advances the ticks, and Stop takes everything down. The world, the listeners and
 * the driver's own steps append to the one transcript string, so its order is the order of events.
 * GetDigest hashes that string, so that two runs can be compared by a short value.
 */
#include "FloorDriver.h"

#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "draw2d/UIAtlas.h"
#include "files/FileDevice.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "floors/SlabCuller.h"
#include "foundation/Random.h"
#include "foundation/Sha256.h"
#include "gameapp/App.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTrigger.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/Shell.h"
#include "progress/CurrentGame.h"
#include "states/AppStateInit.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

namespace vost {

const char* const kFloorSimUsage =
    "usage: floorsim [--data <folder>] [--db <file>]... --chapter <name> --floor <n> --seed <n>\n"
    "                [--ticks <n>] [--platform-seed <n>] [--stage <name>] [--stand]\n"
    "                [--png <file> [--targets <folder>]]\n";

namespace {

/// Frames the application runs before the floor is built: its start-up
/// finishes within the first.
constexpr u32 kStartFrames = 2;
constexpr u32 kMaxTicks = 10000000;

// Takes the whole text or nothing: "12x" yields 12 but leaves the end pointer at "x", so the
// result is false. Empty text, leading blanks, a plus sign, a value too large for T, and a minus
// sign for an unsigned T are refused as well. The value may already have been written when
// trailing text causes the refusal.
template <typename T>
bool ParseNumber(const char* text, T& value) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  return *text && result.ec == std::errc() && result.ptr == end;
}

// The attribute has the compiler check arguments against the format; it stands on a separate
// declaration because GCC does not take it there on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Text past 511 characters is cut. Line therefore joins its text and newline outside this
  // function, so a long line still ends properly.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Rounds down rather than toward zero, so -0.2 lies in cell -1 and not in cell 0. These cells are
// one world unit wide, unlike the slabs, which measure kCellSize.
i32 CellOf(float v) { return static_cast<i32>(std::floor(v)); }

/// The generated objectives' events: the prefix of the script the slab
/// wrote for each kind and the folder it stands in ("" for the creature's
/// own folder, named after the objective).
struct SEventKind {
  const char* m_pszFolder;
  const char* m_pszPrefix;
};
// FireObjective tries these in order and stops at the first script that exists. The folder also
// decides who runs it: "mission" means the world's script manager, "local_actor" the player's.
constexpr SEventKind kEvents[] = {
    {"local_actor", "OnEnter_"}, {"local_actor", "OnPickup_"}, {"mission", "OnBreak_"}, {"mission", "OnInteract_"}};

/// The game's application on a display of the frame's size, whatever
/// machine it runs on.
class CFramedApp : public CApp {
 public:
  static constexpr i32 kFrameWidth = 1024;
  static constexpr i32 kFrameHeight = 768;

  using CApp::CApp;
  /// Null when the application's parts could not be made.
  static CApp* Make(CPlatform* platform) {
    CFramedApp* app = new (std::nothrow) CFramedApp(platform);
    // A constructor cannot return failure, so a missing database manager or parser is found here
    // and the half-made application is deleted.
    if (app && (!app->GetDBManager() || !app->GetParser())) {
      delete app;
      return nullptr;
    }
    return app;
  }
  CProjectInfo GetStartupConfig(u32 platformId, u32 deviceClass, SDeviceInfo* device) override {
    CProjectInfo config = CApp::GetStartupConfig(platformId, deviceClass, device);
    config.m_iScreenWidth = config.m_iRenderWidth = kFrameWidth;
    config.m_iScreenHeight = config.m_iRenderHeight = kFrameHeight;
    return config;
  }
};

}  // namespace

/// The play world, noting every object it creates.
class CFloorWorld : public CGameWorld {
 public:
  // The transcript is held by reference and belongs to the driver, so it must outlive this world.
  CFloorWorld(IGameServices& services, std::string& transcript) : CGameWorld(services), m_rTranscript(transcript) {}
  // The line is added after the base class has made the object, because the id and position exist
  // only then; a failed creation leaves no line. An object without a spatial block is noted at
  // cell 0 0. At x 12.7 and z -0.2 the line ends in "cell 12 -1". These lines carry no tick
  // number, as they do not go through Line.
  CWorldObject* CreateObject(CDBNodePtr& def, const CWorldLocator* instance, u32 id, u32 extra) override {
    CWorldObject* made = CGameWorld::CreateObject(def, instance, id, extra);
    if (!made) return nullptr;
    const CSGSpatialBlock* spatial = made->GetSpatial();
    const Vec3 at = spatial ? spatial->GetWorldPosition() : Vec3{};
    m_rTranscript += Format("spawn %s %s id %u cell %d %d\n", made->GetRTTI()->m_pszName, def.GetName().GetCStr(),
                            made->GetId(), CellOf(at.x), CellOf(at.z));
    return made;
  }

 private:
  std::string& m_rTranscript;
};

bool ParseFloorSimOptions(int argc, char** argv, SFloorSimOptions& options) {
  // The one flag without a value may stand anywhere.
  std::vector<char*> pairs{argv[0]};
  // Taking the lone flag out first keeps the rest in strict flag and value pairs, which the next
  // loop steps through two at a time.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stand") == 0) {
      options.m_bStand = true;
    } else {
      pairs.push_back(argv[i]);
    }
  }
  argc = static_cast<int>(pairs.size());
  argv = pairs.data();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    bool ok = true;
    if (flag == "--data") {
      options.m_sData = value;
    } else if (flag == "--chapter") {
      options.m_sChapter = value;
    } else if (flag == "--db") {
      // This flag may be repeated, and the order is kept because Start loads the sources in it.
      // For the other flags the last value given wins.
      options.m_aDatabases.push_back(value);
    } else if (flag == "--stage") {
      options.m_sStage = value;
    } else if (flag == "--floor") {
      ok = ParseNumber(value, options.m_iFloor) && options.m_iFloor >= 0;
    } else if (flag == "--seed") {
      ok = ParseNumber(value, options.m_uSeed);
      // A separate mark is needed because zero is a valid seed and cannot stand for "not given".
      options.m_bHaveSeed = true;
    } else if (flag == "--ticks") {
      ok = ParseNumber(value, options.m_uTicks) && options.m_uTicks <= kMaxTicks;
    } else if (flag == "--platform-seed") {
      ok = ParseNumber(value, options.m_uPlatformSeed);
    } else if (flag == "--png") {
      options.m_sPngPath = value;
      ok = !options.m_sPngPath.empty();
    } else if (flag == "--targets") {
      options.m_sTargetFolder = value;
      ok = !options.m_sTargetFolder.empty();
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  // With the program name counted, complete pairs make an odd count: three pairs give 7. An even
  // count means the last flag has no value, which the loop above leaves unread.
  if (argc % 2 == 0) return false;
  // The targets are those of the frame's draw.
  if (!options.m_sTargetFolder.empty() && options.m_sPngPath.empty()) return false;
  return options.m_bHaveSeed && !options.m_sChapter.empty() && options.m_iFloor >= 0;
}

// Binding only ties the listeners to this object. Start registers the first with the database's
// commands, and Load connects the second to the world.
CFloorSim::CFloorSim(const SFloorSimOptions& options) : m_Options(options) {
  m_Commands.Bind(this, &CFloorSim::OnCommand);
  m_FloorEnd.Bind(this, &CFloorSim::OnFloorEnd);
}

CFloorSim::~CFloorSim() { Stop(); }

// On failure the reason is in m_sError and whatever was already set up stays in place until Stop,
// which the destructor also calls.
bool CFloorSim::Start() {
  char pattern[] = "/tmp/floorsim.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and not
  // a pointer to a literal.
  if (!mkdtemp(pattern)) {
    m_sError = "no scratch user folder";
    return false;
  }
  // Stored at once, so that Stop removes the folder whichever later step fails.
  m_sUserFolder = pattern;
  // No sound device is wanted, nor its complaints on a machine without one.
  setenv("ALSOFT_DRIVERS", "null", 0);
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  settings.m_sDataFolder = m_Options.m_sData.c_str();
  settings.m_sUserFolder = m_sUserFolder.c_str();
  const bool framed = !m_Options.m_sPngPath.empty();
  const CGamePlatform::AppFactory factory = [framed](CPlatform* platform) -> CEngineGameApp* {
    return framed ? CFramedApp::Make(platform) : CApp::Create(platform);
  };
  if (!Platform::AppStartGame(settings, factory, nullptr)) {
    m_sError = "the application did not start";
    return false;
  }
  // Stop shuts the application down only when this is set; a failed start must not be followed by
  // a terminate.
  m_bStarted = true;
  for (u32 i = 0; i < kStartFrames; ++i) Platform::AppRunFrame();
  CApp* app = CApp::Get();
  if (!app || !app->GetLevelGenerator() || !app->GetFloorDifficulty()) {
    m_sError = "the application has no level generator";
    return false;
  }
  if (framed) {
    // The lights' blobs are images of the front end's atlas, which the
    // game's start-up loads: a run that draws loads it the same way.
    CAppStateInit::LoadFlagged(app, "load_plates");
    UIAtlas_Load(app->GetPlates());
  }
  // Seeded after the start-up frames and before the floor is loaded, so random numbers drawn
  // during start-up do not shift the sequence the floor sees. The floor's own seed is separate and
  // travels in the request.
  if (IRandom* random = CPlatform::Get()->GetRandom()) random->Seed(m_Options.m_uPlatformSeed);
  if (m_Options.m_bStand) IRunObserver::Set(this);
  CDBManager* database = app->GetDBManager();
  database->GetCommands().Register(0, "mission_complete", "", m_Commands);
  // The extra sources go into the tree before Load runs, so what they add is there when the
  // chapter is selected and the floor is generated.
  for (const std::string& source : m_Options.m_aDatabases) {
    if (!LoadSource(*database, source)) return false;
  }
  return Load();
}

bool CFloorSim::LoadSource(CDBManager& database, const std::string& source) {
  // The database reads a text source that does not open as an empty one and
  // says nothing; a tool asked for a file must not play a floor without it.
  class CProblems final : public IImportWatcher {
   public:
    void OnImportFailed(const String&, u32, const String& name, EProblem problem) override {
      // Only the first problem is kept, since the error message has room for one cause.
      if (!m_sFirst.empty()) return;
      m_sFirst = name.GetCStr();
      m_sFirst += problem == EProblem::kTextNotOpened ? " cannot be opened" : " has errors (printed above)";
    }
    std::string m_sFirst;
  } problems;
  const std::filesystem::path file(source);
  // The device is rooted at the source's folder and the file is then opened by its bare name: for
  // "/a/b/extra.hxx" the root is "/a/b" and the name "extra.hxx".
  CFileDevice device(file.parent_path().string().c_str(), nullptr);
  IFileSystem* files = database.GetFileSystem();
  IImportWatcher* watcher = database.GetImportWatcher();
  database.SetFileSystem(&device);
  database.SetImportWatcher(&problems);
  const bool read = database.LoadFile(file.filename().string().c_str(), database.GetRoot());
  // Both the device and the watcher live on this stack frame, so the database must get its former
  // ones back before any return.
  database.SetImportWatcher(watcher);
  database.SetFileSystem(files);
  // The load can succeed while an import inside it failed, so both results are tested.
  if (!read || !problems.m_sFirst.empty()) {
    m_sError = "cannot read --db " + source + (problems.m_sFirst.empty() ? "" : ": " + problems.m_sFirst);
    return false;
  }
  return true;
}

// Selects the chapter and floor, loads the mission database, generates the floor and then the
// world; each step reads what the earlier ones put into the tree. It needs the running application
// that Start has checked.
bool CFloorSim::Load() {
  CApp* app = CApp::Get();
  CDBManager* database = app->GetDBManager();
  if (!SetCurrentChapter(String(m_Options.m_sChapter.c_str()))) {
    m_sError = "no chapter " + m_Options.m_sChapter;
    return false;
  }
  SetCurrentFloor(m_Options.m_iFloor);
  const CDBNodePtr current = GetCurrentGameNode();
  const SFloorRequest request{String(m_Options.m_sChapter.c_str()), m_Options.m_iFloor, m_Options.m_uSeed};
  CDBNode::SetStringByURL(current, CDBURL("stage"), String(m_Options.m_sStage.c_str()));

  // The loading state's steps 2 to 6.
  app->SaveGame();
  const CDBNodePtr game = database->GetRoot().ResolveChild("game");
  // The old mission is detached so that the newly loaded one does not merge into it. This is also
  // why the node is looked up afresh after the load.
  game.DetachChild("mission");
  String path = CDBNode::GetStringByURL(current, CDBURL("stage_path"), String());
  // The game's own record leaves the folder empty.
  if (path.IsEmpty()) path = "data/missions/";
  if (!database->LoadDatabase((path + m_Options.m_sStage.c_str()).GetCStr())) {
    m_sError = "no mission database " + m_Options.m_sStage;
    return false;
  }
  const CDBNodePtr mission = database->GetRoot().ResolveChild("game").ResolveChild("mission");
  CDBNode::SetStringByURL(mission, CDBURL("mission_name"), String(m_Options.m_sStage.c_str()));
  CDBNodePtr currentGame = database->GetRoot().GetOrAddChild("current_game");
  // The world is named by a path, not a pointer; the link is followed further down, when the world
  // loads.
  CDBNode::SetStringByURL(currentGame, CDBURL("world"), String("/game.mission"));
  mission.LoadResources(app->GetFactoryContext(), 0);
  // Generate takes the difficulty object as input, so it has to be recomputed for this same
  // request first.
  app->GetFloorDifficulty()->Recompute(request);
  if (!app->GetLevelGenerator()->Generate(*app->GetFloorDifficulty(), request)) {
    m_sError = "the level generator made no floor";
    return false;
  }
  app->GetLevelGenerator()->LoadSlabs(app->GetFactoryContext());
  CSlabCuller::LoadOutsideMeshes(app->GetDBManager(), app->GetFactoryContext(), 0);

  // The play state's world.
  m_spWorld = new (std::nothrow) CFloorWorld(*app, m_sTranscript);
  if (!m_spWorld || !m_spWorld->Load(CDBNode::GetLinkByURL(currentGame, CDBURL("world"), CDBNodePtr()))) {
    m_sError = "the world did not load";
    return false;
  }
  m_spWorld->GetFloorEnd().Connect(m_FloorEnd);
  // This call must precede NoteChannels, which sets m_bListed and so ends the collecting of
  // objectives to fire.
  NoteObjectives();
  NoteChannels();
  NoteAllObjective();
  return true;
}

// The tick is padded to five places, so tick 42 is written as "   42 " and lines stay aligned up
// to 99999.
void CFloorSim::Line(const std::string& line) { m_sTranscript += Format("%5u ", m_uTick) + line + "\n"; }

void CFloorSim::NoteObjectives() {
  CObjectiveList& list = m_spWorld->m_ObjectiveList;
  for (u32 i = 0; i < list.GetCount(); ++i) {
    const CObjective* objective = list.GetAt(i);
    const std::string name = objective->GetName().GetCStr();
    Line(Format("objective %s hidden %d completed %d failed %d", name.c_str(), objective->m_bHidden,
                objective->m_bCompleted, objective->m_bFailed));
    // Names are queued only on the first pass; the pass at the end of Play reports states alone.
    // The exit objective is left out because MoveToExit handles it after the others.
    if (!m_bListed && name != CObjective::kReachExit) m_aObjectives.push_back(name);
  }
}

void CFloorSim::NoteChannels() {
  m_bListed = true;
  CLevelGenerator* generator = CApp::Get()->GetLevelGenerator();
  // The fixed scan order, x outside and z inside, keeps the transcript comparable between runs.
  for (i32 x = 0; x < generator->GetWidth(); ++x) {
    for (i32 z = 0; z < generator->GetHeight(); ++z) {
      // Slabs are looked up by a point in their middle, away from the borders where rounding could
      // pick a neighbour. Slab 2 is sampled at 2.5 times the cell size.
      const float half = CLevelGenerator::kCellSize * 0.5f;
      const CGameSlab* slab = generator->GetSlabAt(Vec3{static_cast<float>(x * CLevelGenerator::kCellSize) + half, 0,
                                                        static_cast<float>(z * CLevelGenerator::kCellSize) + half});
      if (!slab) continue;
      for (i32 channel = 1; channel <= 4; ++channel) {
        if (slab->GetChannel(channel) > 0) Line(Format("channel %d on at slab %d %d", channel, x, z));
      }
    }
  }
}

// Writes a line only when the value changes, since it is called every tick: with 3 already noted,
// readings of 3, 3, 4 add one line. Missing variables count as 0.
void CFloorSim::NoteAllObjective() {
  const CDBNode* variables = m_spWorld->m_ScriptManager.GetVariables().Get();
  const i32 value = variables ? variables->GetInt("all_objective", 0) : 0;
  if (value == m_iAllObjective) return;
  m_iAllObjective = value;
  Line(Format("all_objective %d", value));
}

void CFloorSim::Play() {
  while (m_uTick < m_Options.m_uTicks) Tick();
  // A second listing after the last tick shows how each objective ended; with zero ticks it is all
  // that Play adds.
  NoteObjectives();
}

void CFloorSim::Tick() {
  ++m_uTick;
  // Actions fall on multiples of kActionTicks once kFirstActionTick is reached; with 60 and 90 for
  // these two, that would be ticks 120, 180 and so on. Driving before the update lets the world
  // react to an action in the same tick.
  if (m_uTick >= kFirstActionTick && m_uTick % kActionTicks == 0) Drive();
  m_spWorld->Update(kTick);
  NoteAllObjective();
}

void CFloorSim::Drive() {
  if (m_Options.m_bStand) {
    // Drive is called only on multiples of kActionTicks, so kFirstActionTick has to be one too, or
    // the creatures are never called.
    if (m_uTick == kFirstActionTick) CallCreatures();
    return;
  }
  if (!m_aObjectives.empty()) {
    const std::string name = m_aObjectives.front();
    // Removed before it is fired, so an objective whose script misses is not tried again. One
    // objective is taken per action, which leaves the world time to respond in between.
    m_aObjectives.erase(m_aObjectives.begin());
    FireObjective(name);
    return;
  }
  if (!m_bMovedToExit) MoveToExit();
}

void CFloorSim::CallCreatures() {
  CGameCharacter* player = m_spWorld->m_LocalPlayer.Get();
  if (!player) {
    Line("no player to stand");
    return;
  }
  // Nobody sleeps, however far from the player or out of its view; each
  // creature knows where the player stands, as a sure report would tell it.
  m_spWorld->m_bActivitySwitch = false;
  u32 called = 0;
  // Both lists are walked because creatures that are asleep at this moment sit outside the active
  // one.
  for (const CWorldObjectList* list : {&m_spWorld->GetActiveObjects(), &m_spWorld->GetInactiveObjects()}) {
    for (CWorldObject* object = list->GetFirst(); object; object = object->GetNext()) {
      CGameCharacter* creature = KindCast<CGameCharacter>(object);
      if (!creature || creature == player || !creature->GetAI()) continue;
      creature->GetAI()->m_Senses.SenseEnemy(player, player->GetPosition(), Vec3{}, false, 1.0f);
      ++called;
    }
  }
  const Vec3 at = player->GetPosition();
  Line(Format("player stands at cell %d %d; %u creatures called", CellOf(at.x), CellOf(at.z), called));
}

// A hurt without an attacker prints "-" so that the number of fields stays the same. Amounts are
// rounded to whole numbers, halves away from zero: 12.5 becomes 13.
void CFloorSim::OnCharacterHurt(const SRunHurt& hurt) {
  Line(Format("hurt %s %u by %s %u damage %ld health %ld shield %ld", hurt.m_sTarget.GetCStr(), hurt.m_uTargetId,
              hurt.m_sAttacker.IsEmpty() ? "-" : hurt.m_sAttacker.GetCStr(), hurt.m_uAttackerId,
              std::lround(hurt.m_fDamage), std::lround(hurt.m_fHealth), std::lround(hurt.m_fShield)));
}

void CFloorSim::OnAIMode(const String& name, u32 id, const char* mode, const char* task) {
  Line(Format("ai %s %u %s %s", name.GetCStr(), id, mode, task));
}

// Tries three ways in turn: the creature's own death script, stepping onto an area of that name,
// then the event scripts of kEvents. The first that applies ends the call, and "ran" or "missed"
// tells whether the script really started.
void CFloorSim::FireObjective(const std::string& name) {
  const CDBNodePtr script = m_spWorld->GetWorldNode().ResolveChild("script");
  // A creature objective's script is in a folder of its own name.
  if (script.ResolveChild(name.c_str()).ResolveChild("OnDeath").IsValid()) {
    // The objective's name is also that of the locator that spawned the creature. If the locator,
    // its object or the cast is missing, the result is "missed", not an error.
    const CDBGameLocator* locator =
        KindCast<CDBGameLocator>(m_spWorld->m_spLocators->FindInstance(String(name.c_str())));
    CGameCharacter* creature = locator ? KindCast<CGameCharacter>(locator->m_SpawnedObject.Get()) : nullptr;
    const bool ran = creature && creature->m_Scripts.RunByName("OnDeath") == kScriptStarted;
    Line(Format("fire %s OnDeath %s", name.c_str(), ran ? "ran" : "missed"));
    return;
  }
  // An area to step onto is entered as the player enters it: the world's
  // update runs its "OnEnter_" script.
  if (PutPlayerOn(name.c_str(), name)) return;
  for (const SEventKind& kind : kEvents) {
    const std::string event = std::string(kind.m_pszPrefix) + name;
    if (script.ResolveChild(kind.m_pszFolder).ResolveChild(event.c_str()).IsNull()) continue;
    CGameCharacter* player = m_spWorld->m_LocalPlayer.Get();
    // A "local_actor" script needs the player; without one the manager is null and the event is
    // noted as missed.
    CScriptManager* manager = std::strcmp(kind.m_pszFolder, "mission") == 0 ? &m_spWorld->m_ScriptManager
                              : player                                      ? &player->m_Scripts
                                                                            : nullptr;
    const bool ran = manager && manager->RunByName(event.c_str()) == kScriptStarted;
    Line(Format("fire %s %s", event.c_str(), ran ? "ran" : "missed"));
    return;
  }
  Line(Format("fire %s no script", name.c_str()));
}

void CFloorSim::MoveToExit() {
  // Set before the attempt, so the exit is tried once even when it cannot be reached.
  m_bMovedToExit = true;
  if (!PutPlayerOn("trigger_exit", "exit")) Line("exit not reached");
}

// Moves the player onto the trigger's first cell and returns false, with nothing moved or noted,
// when there is no player, no such trigger or no cell in it. No script runs here; the world's next
// update notices where the player stands.
bool CFloorSim::PutPlayerOn(const char* name, const std::string& label) {
  CGameCharacter* player = m_spWorld->m_LocalPlayer.Get();
  const CDBNodePtr trigger(KindCast<CDBGameTrigger>(m_spWorld->m_spTriggers->FindInstance(String(name))));
  if (!player || trigger.IsNull() || trigger.GetChildCount() == 0) return false;
  const u32 key = trigger.GetChild(0)->GetUI32("a", 0);
  const Vec3 at = CellCentre(key);
  // Starting from identity also resets the player's rotation, so every placement has the same
  // facing.
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = at;
  player->SetTransform(transform);
  Line(Format("player to %s cell %d %d", label.c_str(), CellOf(at.x), CellOf(at.z)));
  return true;
}

void CFloorSim::OnCommand(const CDBCommandCall& call, CContext*) {
  std::string line = "console";
  // A call without tokens still leaves the bare word "console"; tokens "a" and "b" give "console a
  // b".
  for (u32 i = 0; call.m_pTokens && i < call.m_pTokens->GetCount(); ++i) {
    line += " " + std::string((*call.m_pTokens)[i].text.GetCStr());
  }
  Line(line);
}

// Written in the form of a console command, with fixed words that tell it apart from one a script
// issued.
void CFloorSim::OnFloorEnd(const PlayNotices::SFloorEnd&, CContext*) { Line("console mission_complete slabs_empty"); }

// Null until Load has made the world and again after Stop; the driver keeps ownership.
CGameWorld* CFloorSim::GetWorld() const { return m_spWorld.Get(); }

// Covers the transcript as it stands at the call, so take it after Play for the whole run. Each
// byte becomes two hex digits, 10 giving "0a", 64 characters in all.
std::string CFloorSim::GetDigest() const {
  CSha256 sha;
  sha.Init();
  sha.Update(m_sTranscript.data(), m_sTranscript.size());
  u8 digest[CSha256::kDigestSize];
  sha.Final(digest);
  std::string hex;
  for (const u8 byte : digest) hex += Format("%02x", byte);
  return hex;
}

// May be called twice or after a failed Start, as each step checks or tolerates what is already
// gone. The order matters: the world was built on the application's services, so it is released
// before the application ends.
void CFloorSim::Stop() {
  // Cleared only if this driver is the one set, so another observer is left in place.
  if (IRunObserver::Get() == this) IRunObserver::Set(nullptr);
  if (CApp* app = CApp::Get()) app->GetDBManager()->GetCommands().RemoveOwner(m_Commands);
  m_FloorEnd.DisconnectAll();
  m_spWorld.Reset();
  if (m_bStarted) {
    Platform::AppTerminate();
    Platform::AppEndGame();
    m_bStarted = false;
  }
  // Comes last, once the application that used the folder has ended. The error code form does not
  // throw on a failed removal, which matters because the destructor runs this.
  if (!m_sUserFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_sUserFolder, ignored);
    m_sUserFolder.clear();
  }
}

}  // namespace vost
