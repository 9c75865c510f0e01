#include "states/AppStateLoad.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "files/FileSystem.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "floors/SlabCuller.h"
#include "foundation/MessageText.h"
#include "frontend/LocValues.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIElevator.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "input/GameInput.h"
#include "notices/RatingStars.h"
#include "notices/UIHudEvents.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "scenegraph/SGAnimation.h"
#include "states/AppStateGame.h"
#include "states/FloorRefusal.h"

#include <cmath>
#include <cstring>
#include <new>

namespace vost {

namespace {

constexpr const char* kCurrentGamePath = "current_game";
constexpr const char* kMissionPath = "/game.mission";
constexpr const char* kDefaultStagePath = "data/missions/";
constexpr const char* kGameState = "GAME";

enum ELoadStep : u32 {
  kStepStart = 0,
  kStepTransition = 1,
  kStepMission = 2,
  kStepMissionResources = 3,
  kStepLayout = 4,
  kStepSlabs = 5,
  kStepOutside = 6,
};

String CurrentStage() {
  return String(CDBNode::GetStringByURL(GetCurrentGameNode(), CDBURL("stage"), String::GetEmpty()));
}

/// "is missing" or "is damaged", as the application's files have `path`.
const char* MissingOrDamaged(IGameServices* app, const char* path) {
  CPlatform* platform = app ? app->GetPlatform() : nullptr;
  CFileSystem* files = platform ? platform->GetFileDevice() : nullptr;
  return files && files->Exists(path, false) ? "is damaged" : "is missing";
}

/// Whether the slab data `data` holds a locator at which the player starts.
bool HasStartPoint(const CDBNodePtr& data) {
  const CDBNodePtr locators = data.ResolveChild("locators");
  for (u32 i = 0; i < locators.GetChildCount(); ++i) {
    CDBGameLocator* locator = KindCast<CDBGameLocator>(locators.GetChild(i).Get());
    if (locator && CWorldSpawner::IsStartPoint(locator->GetDef())) return true;
  }
  return false;
}

/// What the slab data `data` lacks for a cell whose special is `special`:
/// the entry's start point or the exit's trigger; null when nothing. A
/// damaged file may still read without them, and the floor would start
/// with no one to play or no way out. An objective slab without objectives
/// only opens the way out at once.
const char* MissingForRole(const CDBNodePtr& data, u32 special) {
  switch (special) {
    case CLevelGenerator::SpecialEntry:
      return HasStartPoint(data) ? nullptr : "gives the player no start point";
    case CLevelGenerator::SpecialExit:
      return CGameSlab::HasExitTrigger(data.ResolveChild("triggers")) ? nullptr
                                                                      : "has no exit trigger: the floor cannot be left";
    default:
      return nullptr;
  }
}

/// The first resource under `node` that did not load: the file its "url"
/// names (without "file:"); empty when all loaded.
String FindUnloadedResource(const CDBNodePtr& node) {
  TArray<CDBNodePtr> resources;
  node.CollectResources(resources);
  for (const CDBNodePtr& resource : resources) {
    if (resource.IsResourceLoaded()) continue;
    String url(resource->GetString("url", String::GetEmpty()));
    if (std::strncmp(url.GetCStr(), "file:", 5) == 0) url = url.Mid(5, -1);
    return url.IsEmpty() ? String(resource->GetName()) : url;
  }
  return String();
}

}  // namespace

CAppState* CAppStateLoad::Create(const char* name, CApp* app) {
  return new (std::nothrow) CAppStateLoad(name, IScreenServices::Of(app));
}

CAppStateLoad::CAppStateLoad(const char* name, IScreenServices* app)
    : CAppState(name, app ? app->GetEngineApp() : nullptr), m_pGameApp(app) {}

// --- Enter ---------------------------------------------------------------------------------------

void CAppStateLoad::OnEnter(CAppState*, CContext*) {
  m_iStep = kStepStart;
  m_iLastStepRun = -1;
  m_bLoaded = false;
  m_bTapped = false;
  m_fPulsePhase = 0.0f;
  m_fPulse = 0.0f;
  PrepareTexts();
  if (UIElevator* elevator = m_pGameApp ? m_pGameApp->GetElevatorScreen() : nullptr) {
    elevator->PlayTransitionOut();
    elevator->ResetDoors();
  }
  if (IRatingStars* rating = m_pGameApp ? m_pGameApp->GetRatingStars() : nullptr) rating->Reset();
  // Nothing of the previous floor flashes on the new one.
  UIHudEvents::ClearWeaponHighlights();
}

void CAppStateLoad::PrepareTexts() {
  const CDBNodePtr hint = CDBNode::GetLinkByURL(GetCurrentGameNode(), CDBURL("load_hint"), CDBNodePtr());
  m_HintTitle = GetLocStringByURL(hint, CDBURL("title"), String::GetEmpty());
  m_HintBody = GetLocStringByURL(hint, CDBURL("body"), String::GetEmpty());
  // The floor the stage start asked for, not the current game's strings.
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(m_Request.m_sChapter);
  m_ChapterText.SetText(chapter ? chapter->GetDisplayName() : StringW());
  // A floor past the last number is refused at step 4; its label is
  // made before.
  LocValues::SetInt(m_pGameApp, "floor", FloorNumberShown(m_Request.m_iFloor));
  CLocString floor("ui_lb_floor");
  m_FloorText.SetText(floor.ToString());
  m_ChapterText.Finish();
  m_FloorText.Finish();
}

// --- Tick ----------------------------------------------------------------------------------------

void CAppStateLoad::OnTick(const Event_Tick& event, CContext*) {
  const float dt = event.m_fStep;
  m_fPulsePhase += dt * kPulseSpeed;
  m_fPulse = std::fabs(std::sin(m_fPulsePhase * kPulseRate) * 0.5f + 0.5f);
  m_ChapterText.Update(dt);
  if (m_ChapterText.IsDone()) m_FloorText.Update(dt);
  if (UIElevator* elevator = m_pGameApp ? m_pGameApp->GetElevatorScreen() : nullptr) elevator->Update(dt);
  if (!m_bLoaded && RunStep() && !m_bLoaded) ++m_iStep;
  if (m_bLoaded && m_bTapped) StartPlay();
}

void CAppStateLoad::StartPlay() {
  CAppStateManager* states = GetManager();
  if (auto* game = dynamic_cast<CAppStateGame*>(states ? states->Find(kGameState) : nullptr)) {
    game->SetFloorRequest(m_Request);
  }
  SwitchState(kGameState, nullptr, false);
}

bool CAppStateLoad::RunStep() {
  IScreenServices* app = m_pGameApp;
  ++m_uiStepOperations;
  m_iLastStepRun = static_cast<i32>(m_iStep);
  switch (m_iStep) {
    case kStepStart:
      return true;
    case kStepTransition: {
      UIElevator* elevator = app ? app->GetElevatorScreen() : nullptr;
      return !elevator || elevator->IsTransitionDone();
    }
    case kStepMission:
      return LoadMission();
    case kStepMissionResources:
      if (app) GetDBNode(GetApp(), kMissionPath).LoadResources(app->GetFactoryContext(), 0);
      return true;
    case kStepLayout:
      return LayOutFloor();
    case kStepSlabs:
      if (CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr)
        generator->LoadSlabs(app->GetFactoryContext());
      return CheckSlabs() && CheckPlayer();
    case kStepOutside:
      CSlabCuller::LoadOutsideMeshes(app ? app->GetDBManager() : nullptr, app ? app->GetFactoryContext() : nullptr, 0);
      return true;
    default:
      m_bLoaded = true;
      return true;
  }
}

bool CAppStateLoad::LoadMission() {
  IGameServices* app = m_pGameApp;
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  if (!database) return false;
  app->SaveGame();
  const String stage = CurrentStage();
  const CDBNodePtr root = database->GetRoot();
  // The previous floor's mission leaves the tree; it goes when nothing else
  // holds it.
  if (const CDBNodePtr game = root.ResolveChild("game")) game.DetachChild("mission");
  String name(CDBNode::GetStringByURL(GetCurrentGameNode(), CDBURL("stage_path"), String(kDefaultStagePath)));
  name.Append(stage);
  const bool loaded = database->LoadDatabase(name.GetCStr());
  // A file cut short may still read as the nodes before the cut: without its
  // "/game.mission" it is no mission.
  const CDBNodePtr mission = loaded ? GetDBNode(GetApp(), kMissionPath) : CDBNodePtr();
  if (!mission) {
    const String file = name + ".qvc";
    String why;
    why.Format("the mission '%s' %s", MessageText(file.GetCStr()).GetCStr(),
               loaded ? "is damaged: it holds no \"/game.mission\"" : MissingOrDamaged(app, file.GetCStr()));
    FailLoad(why);
    return false;
  }
  mission->SetString("mission_name", stage.GetCStr());
  if (const CDBNodePtr current = root.ResolveChild(kCurrentGamePath)) current->SetString("world", kMissionPath);
  return true;
}

bool CAppStateLoad::LayOutFloor() {
  IGameServices* app = m_pGameApp;
  CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  const String stage = CurrentStage();
  const bool generated =
      std::strcmp(stage.GetCStr(), kRandomStage) == 0 || std::strcmp(stage.GetCStr(), kEmptyStage) == 0;
  if (!generated) {
    if (generator) generator->Reset();
    m_bLoaded = true;
    return true;
  }
  // The stage start refuses such a floor; one handed here all the same is
  // never laid out either.
  if (!AcceptFloorRequest(app, m_Request)) return false;
  CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr;
  if (difficulty) difficulty->Recompute(m_Request);
  if (!generator || !difficulty) return true;
  String why;
  if (!generator->Generate(*difficulty, m_Request)) {
    why.Format("%s cannot be laid out from the slab catalogue", FloorName(m_Request).GetCStr());
    FailLoad(why);
    return false;
  }
  // The player arrives by the entry and leaves by the exit: a floor that
  // lacks either cannot be played.
  if (!generator->HasLayout()) return true;
  const u32 ends[2] = {generator->GetEntryCell(), generator->GetExitCell()};
  const char* const names[2] = {"entry", "exit"};
  for (u32 i = 0; i < 2; ++i) {
    const SSlabPlacement& placement =
        generator->GetPlacement(CLevelGenerator::PackedX(ends[i]), CLevelGenerator::PackedY(ends[i]));
    if (!placement.m_sPath.IsEmpty()) continue;
    why.Format("%s has no %s slab: the slab catalogue holds none for it", FloorName(m_Request).GetCStr(), names[i]);
    FailLoad(why);
    return false;
  }
  return true;
}

bool CAppStateLoad::CheckSlabs() {
  IGameServices* app = m_pGameApp;
  CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  if (!generator || !database || !generator->HasLayout()) return true;
  const CDBNodePtr root = database->GetRoot();
  const CDBNodePtr slabs = root.ResolveChild(CGameSlab::kSlabsNode);
  // The entry and the exit first, then every other placed slab: a floor
  // with a hole where a slab should stand cannot be played either.
  TArray<u32> cells;
  cells.Append(generator->GetEntryCell());
  cells.Append(generator->GetExitCell());
  for (i32 y = 0; y < CLevelGenerator::kMaxCells; ++y) {
    for (i32 x = 0; x < CLevelGenerator::kMaxCells; ++x)
      cells.Append(static_cast<u32>(x) | (static_cast<u32>(y) << 16));
  }
  TArray<String> checked;
  for (const u32 cell : cells) {
    const i32 x = CLevelGenerator::PackedX(cell);
    const i32 y = CLevelGenerator::PackedY(cell);
    const CDBURL path(generator->GetPlacement(x, y).m_sPath);
    const u32 depth = path.GetDepth();
    if (depth == 0) continue;
    const String& name = path.GetSegment(depth - 1);
    if (checked.Find(name) != TArray<String>::kNotFound) continue;
    checked.Append(name);
    String why;
    const String file = String(CGameSlab::kSlabFolder) + name;
    // A slab file that does not load leaves its node without tiles.
    const CDBNodePtr data = slabs ? slabs.ResolveChild(name.GetCStr()) : CDBNodePtr();
    if (!data || !data.ResolveChild("tiles")) {
      why.Format("the slab file '%s' %s", MessageText(file.GetCStr()).GetCStr(), MissingOrDamaged(app, file.GetCStr()));
    } else if (const String resource = FindUnloadedResource(root.ResolveURL(path)); !resource.IsEmpty()) {
      why.Format("the slab '%s' cannot be built: '%s' %s", MessageText(name.GetCStr()).GetCStr(),
                 MessageText(resource.GetCStr()).GetCStr(), MissingOrDamaged(app, resource.GetCStr()));
    } else if (const char* missing =
                   MissingForRole(data, generator->GetSlabCell(x, y) & CLevelGenerator::kSpecialMask)) {
      why.Format("the slab file '%s' %s", MessageText(file.GetCStr()).GetCStr(), missing);
    }
    if (why.IsEmpty()) continue;
    FailLoad(why);
    return false;
  }
  return true;
}

bool CAppStateLoad::CheckPlayer() {
  IGameServices* app = m_pGameApp;
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  if (!database) return true;
  const CDBNodePtr definition =
      CWorldSpawner::GetPlayerDefinition(database, database->GetRoot().ResolveURL(CDBURL(kMissionPath)));
  if (!definition) return true;
  // The puppet is made of the definition's "scene"; without it the floor
  // would start with no one to play.
  definition.LoadResources(app->GetFactoryContext(), 0);
  if (KindCast<CSGAnimation>(definition.GetResourceByURL(CDBURL("scene")))) return true;
  const String url = CDBNode::GetStringByURL(definition.ResolveChild("scene"), CDBURL("url"), String::GetEmpty());
  String why;
  why.Format("the player cannot be made: its scene '%s' does not load",
             MessageText(url.IsEmpty() ? "scene" : url.GetCStr()).GetCStr());
  FailLoad(why);
  return false;
}

void CAppStateLoad::FailLoad(const String& why) { RefuseFloor(m_pGameApp, why); }

// --- Taps ----------------------------------------------------------------------------------------

void CAppStateLoad::OnPlatformEvent(const Event_Platform& event, CContext*) {
  if (m_bLoaded && event.m_uiFlag != 0) m_bTapped = true;
}

void CAppStateLoad::OnTouch(const STouchEvent& event, CContext*) {
  if (m_bLoaded && event.m_uiState == kTouchEnded) m_bTapped = true;
}

void CAppStateLoad::OnKey(const Event_Key& event, CContext*) {
  // The controller's confirm key and the desktop keyboard's, whose events
  // carry touch play's source, alike.
  const bool pressed = (event.m_uiFlags & Event_Key::kFlagDown) != 0;
  if (m_bLoaded && pressed && event.m_uiCode == kConfirmKey) m_bTapped = true;
}

}  // namespace vost
