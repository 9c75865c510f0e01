/*
 * Turns a run of the game into numbered text lines. Open starts the file and clears what was
 * remembered, Attach then hooks the tick, console, store and run-observer events, and AfterFrame
 * is to be called once after each frame. Event handlers mostly write at once, while the Poll
 * methods compare the game's present condition with the members kept from the last frame and write
 * only differences. Every line passes through Write, which adds the tick and frame and remembers
 * failures until Close reports them.
 */
#include "gameapp/GameTranscript.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "floors/LevelGenerator.h"
#include "floors/StageStats.h"
#include "frontend/UIGameSubClass.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "hud/UIGameOver.h"
#include "hud/UIIngame.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "objects/GameObject.h"
#include "platform/EventParam.h"
#include "platform/Platform.h"
#include "platform/PlatformEvents.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "states/AppStateGame.h"
#include "states/AppStateInit.h"
#include "states/AppStateLoad.h"

#include <cxxabi.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace vost {

namespace {

// These names serve both to find a state in the manager and to compare with the current state's
// name, so they must match the registered names exactly.
constexpr const char* kInitState = "INIT";
constexpr const char* kLoadState = "LOAD";
constexpr const char* kGameState = "GAME";
/// The world is written this often while the play state runs.
constexpr u32 kWorldTicks = 60;

/// A slab's path without the catalogue's prefix, as the generator's tools
/// print it; "-" for a cell without a slab.
const char* SlabName(const SSlabPlacement& placement) {
  // An array, not a pointer, so that sizeof gives its length: 13 with the terminator, 12 compared
  // and skipped. "/game.slabs.hall" comes out as "hall"; a path elsewhere is returned whole. The
  // result points into the placement's own string and must not outlive it.
  static const char kPrefix[] = "/game.slabs.";
  const char* path = placement.m_sPath.GetCStr();
  if (placement.m_sPath.IsEmpty()) return "-";
  return std::strncmp(path, kPrefix, sizeof(kPrefix) - 1) == 0 ? path + sizeof(kPrefix) - 1 : path;
}

// An empty name would leave a gap and shift the fields after it, so "-" holds the place. The
// pointer belongs to `text`; with a temporary it is good only within the same full expression, as
// in the Write calls here.
const char* OrNone(const String& text) { return text.IsEmpty() ? "-" : text.GetCStr(); }

/// A page's class name without the namespace ("UIStore").
String PageClassName(const UIGameSubClass& page) {
  // The demangled text is allocated with malloc, so it is copied into `name` before being freed;
  // free accepts the null of a failed call, in which case the mangled name is used. Searching for
  // the last ':' turns "vost::UIStore" into "UIStore".
  const char* mangled = typeid(page).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  String name(status == 0 && plain ? plain : mangled);
  std::free(plain);
  const char* text = name.GetCStr();
  const char* last = std::strrchr(text, ':');
  return last ? String(last + 1) : name;
}

/// "/game.ui.store.popups.purchase_complete": the names from below the
/// root, joined by dots.
String NodePath(const CMetaData& node) {
  // Collected from the node upwards and then read backwards. The loop stops at the node without a
  // parent, so the root's name is left out and the root itself gives just "/".
  std::vector<const CMetaData*> chain;
  for (const CMetaData* at = &node; at && at->GetParent(); at = at->GetParent()) chain.push_back(at);
  String path("/");
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    if (at != chain.rbegin()) path.AppendChar('.');
    path += (*at)->GetName();
  }
  return path;
}

/// The in-game root of the play state, when that state is current.
UIIngame* CurrentIngame(CApp* app) {
  const auto* game = app ? dynamic_cast<const CAppStateGame*>(app->GetCurrentState()) : nullptr;
  return game ? game->GetIngame() : nullptr;
}

i32 ActiveCredits() {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  return stats ? stats->m_iCredits : 0;
}

}  // namespace

// Binding only names the handlers; nothing is delivered until Attach and ListenToStore connect the
// listeners.
CGameTranscript::CGameTranscript() {
  m_TickListener.Bind(this, &CGameTranscript::OnTick);
  m_ConsoleListener.Bind(this, &CGameTranscript::OnConsoleText);
  m_PurchaseListener.Bind(this, &CGameTranscript::OnPurchase);
}

CGameTranscript::~CGameTranscript() {
  Detach();
  Close();
}

// Call this before Attach: it zeroes the step-operation count, and Attach then sets the true
// baseline. The failure flag is cleared after the old file is closed, so ask Close for that file's
// result first. The world source is kept. Binary mode keeps each line ending a single byte on
// every platform.
bool CGameTranscript::Open(const char* path) {
  Close();
  m_pFile = std::fopen(path, "wb");
  m_bWriteFailed = false;
  m_uiTicks = 0;
  m_uiFrame = 1;
  m_sState = String();
  m_sInitStep = String();
  m_iLoadStep = -1;
  m_bLayoutWritten = false;
  m_uiNextWorldTick = 0;
  m_uiStepOperations = 0;
  m_aShownPages.clear();
  m_aPurchases.clear();
  m_iPlayState = -1;
  m_bGameOverShown = false;
  m_bPlayerDead = false;
  return m_pFile != nullptr;
}

// The result of fclose counts too, because buffered text may reach the disk only there. With no
// file open, the answer is whether any write has failed since the last Open.
bool CGameTranscript::Close() {
  if (!m_pFile) return !m_bWriteFailed;
  const bool closed = std::fclose(m_pFile) == 0;
  m_pFile = nullptr;
  return closed && !m_bWriteFailed;
}

// Detaching first keeps a second Attach from connecting the listeners twice. The count taken here
// makes operations that ran earlier part of the baseline, so the first frame is not blamed for
// them. ListenToStore needs m_pPlatform, which is therefore set before it.
void CGameTranscript::Attach(CApp& app, CPlatform& platform) {
  Detach();
  m_pApp = &app;
  m_pPlatform = &platform;
  m_uiStepOperations = CountStepOperations();
  platform.GetTickEvent().Connect(m_TickListener);
  if (CDBParser* parser = app.GetParser()) parser->GetOutputEvent().Connect(m_ConsoleListener);
  m_pStore = nullptr;
  ListenToStore();
  IRunObserver::Set(this);
}

void CGameTranscript::Detach() {
  m_TickListener.DisconnectAll();
  m_ConsoleListener.DisconnectAll();
  m_PurchaseListener.DisconnectAll();
  m_pStore = nullptr;
  // Another observer may have been set since Attach; only our own registration is withdrawn.
  if (IRunObserver::Get() == this) IRunObserver::Set(nullptr);
  m_pApp = nullptr;
  m_pPlatform = nullptr;
}

// Does nothing without an open file, so the handlers need not check. Text from outside must go
// through a "%s" argument, never as `format`, or a percent sign in it would be read as a
// conversion. A failed write does not stop later ones.
void CGameTranscript::Write(const char* format, ...) {
  if (!m_pFile) return;
  if (std::fprintf(m_pFile, "%u %u ", m_uiTicks, m_uiFrame) < 0) m_bWriteFailed = true;
  va_list args;
  va_start(args, format);
  if (std::vfprintf(m_pFile, format, args) < 0) m_bWriteFailed = true;
  va_end(args);
  if (std::fputc('\n', m_pFile) == EOF) m_bWriteFailed = true;
}

void CGameTranscript::OnTick(const Event_Tick&, CContext*) { ++m_uiTicks; }

void CGameTranscript::OnConsoleText(const String& text, CContext*) {
  // A message may hold several lines, each ending in "\r\n".
  String line;
  // Either end character closes a line and empty lines are dropped, so "a\r\n\r\nb" gives "a" and
  // "b". The terminator is handled like a line end before the loop breaks, which writes a last
  // line that has no ending.
  for (const char* c = text.GetCStr();; ++c) {
    if (*c && *c != '\r' && *c != '\n') {
      line.AppendChar(*c);
      continue;
    }
    if (!line.IsEmpty()) Write("console %s", line.GetCStr());
    line = String();
    if (!*c) break;
  }
}

void CGameTranscript::OnAnalyticsEvent(const String& name, const TArray<CEventParam>& params) {
  String line;
  line.Format("analytics %s", name.GetCStr());
  for (const CEventParam& param : params) {
    String pair;
    pair.Format(" %s=%s", param.m_sKey.GetCStr(), param.m_sValue.GetCStr());
    line += pair;
  }
  Write("%s", line.GetCStr());
}

void CGameTranscript::Note(const char* text) { Write("%s", text); }

void CGameTranscript::OnCommandLine(const String& line) { Write("command %s", line.GetCStr()); }

// The polls read what the finished frame left behind, so their lines must carry its number. Moving
// on to frame + 1 at the end gives events raised during the next frame the right number. States
// are polled before play, so entering "GAME" is written ahead of its play_state line. The store is
// checked last, to catch a device replaced during the frame.
void CGameTranscript::AfterFrame(u32 frame) {
  m_uiFrame = frame;
  PollStates();
  PollPages();
  PollPlay();
  WritePurchases();
  ListenToStore();
  CheckStepOperations();
  m_uiFrame = frame + 1;
}

// Both states are looked up by name whether current or not, so a frame that passes from INIT to
// LOAD has the operations of both counted.
u32 CGameTranscript::CountStepOperations() const {
  if (!m_pApp) return 0;
  CAppStateManager& states = m_pApp->GetStates();
  const auto* init = dynamic_cast<const CAppStateInit*>(states.Find(kInitState));
  const auto* load = dynamic_cast<const CAppStateLoad*>(states.Find(kLoadState));
  return (init ? init->GetStepOperations() : 0) + (load ? load->GetStepOperations() : 0);
}

void CGameTranscript::CheckStepOperations() {
  if (!m_pApp) return;
  const u32 operations = CountStepOperations();
  // The counters are running totals, so the difference is this frame's share: from 7 to 9 gives 2
  // and a fault line, from 7 to 8 gives none.
  const u32 ran = operations - m_uiStepOperations;
  m_uiStepOperations = operations;
  if (ran > 1) Write("fault %u step operations in one frame", ran);
}

void CGameTranscript::PollStates() {
  if (!m_pApp) return;
  CAppState* current = m_pApp->GetCurrentState();
  const String name = current ? current->GetName() : String();
  if (!(name == m_sState)) {
    Write("state %s %s", OrNone(m_sState), OrNone(name));
    m_sState = name;
    // Forgetting the step makes a later visit to LOAD write its steps again, even if it begins at
    // the step last seen.
    m_iLoadStep = -1;
    if (name == kLoadState) {
      m_bLayoutWritten = false;
      WriteCurrentGame();
    }
    // The first world lines come 60 ticks after the change and then at a steady pace: entering at
    // tick 130 makes them due at 190 and 250. Adding to the due tick, not to the current one,
    // keeps a late poll from shifting the pace. The due tick moves on even when there is no world
    // to write.
    m_uiNextWorldTick = m_uiTicks + kWorldTicks;
  }
  if (name == kGameState && m_uiTicks >= m_uiNextWorldTick) {
    m_uiNextWorldTick += kWorldTicks;
    if (const CGameWorld* world = m_WorldSource ? m_WorldSource() : nullptr) {
      Write("world");
      WriteWorld(*world);
    }
  }
  if (auto* init = dynamic_cast<CAppStateInit*>(current)) {
    const CLoadStep* step = init->GetActiveStep();
    const String stepName = step ? step->GetName() : String();
    if (!stepName.IsEmpty() && !(stepName == m_sInitStep)) Write("init_step %s", stepName.GetCStr());
    // Stored even when empty, so a step that starts again after a gap with no active step is
    // written again.
    m_sInitStep = stepName;
  }
  if (auto* load = dynamic_cast<CAppStateLoad*>(current)) {
    // The step that ran: step 0 runs on the tick that enters.
    const i32 step = load->GetLastStepRun();
    if (step >= 0 && step != m_iLoadStep) Write("load_step %d", step);
    m_iLoadStep = step;
    // Step 4 lays the floor out; the layout stands once it has run.
    if (!m_bLayoutWritten && step >= 4) {
      m_bLayoutWritten = true;
      WriteLayout();
    }
  }
}

void CGameTranscript::WriteCurrentGame() {
  const CDBNodePtr current = GetCurrentGameNode();
  if (!current) {
    Write("current none");
    return;
  }
  const String none;
  // The seed of the floor the stage start handed the load state.
  const auto* load = m_pApp ? dynamic_cast<const CAppStateLoad*>(m_pApp->GetStates().Find(kLoadState)) : nullptr;
  // The seed is unsigned but printed as signed, so 0xFFFFFFFF appears as -1. Without a load state
  // it is 0.
  const u32 seed = load ? load->GetFloorRequest().m_uSeed : 0;
  Write("current stage %s chapter %s floor %d level_seed %d", OrNone(current->GetString("stage", none)),
        OrNone(current->GetString("chapter", none)), current->GetInt("floor", 0), static_cast<i32>(seed));
}

void CGameTranscript::WriteLayout() {
  const CLevelGenerator* generator = m_pApp ? m_pApp->GetLevelGenerator() : nullptr;
  if (!generator || !generator->HasLayout()) {
    Write("layout none");
    return;
  }
  const u32 entry = generator->GetEntryCell();
  const u32 exit = generator->GetExitCell();
  Write("layout attempts %d size %dx%d cells %d target %d entry %d,%d exit %d,%d", generator->GetAttemptCount(),
        generator->GetWidth(), generator->GetHeight(), generator->GetCellCount(), generator->GetTargetCount(),
        CLevelGenerator::PackedX(entry), CLevelGenerator::PackedY(entry), CLevelGenerator::PackedX(exit),
        CLevelGenerator::PackedY(exit));
  // Cells are written column by column. Each value packs several fields of four bits: a layout
  // cell of 0x305 prints links 5 and special 3, and a slab cell of 0x21 prints type 1 and rot 2.
  for (i32 x = 0; x < generator->GetWidth(); ++x) {
    for (i32 y = 0; y < generator->GetHeight(); ++y) {
      const u32 layout = generator->GetLayoutCell(x, y);
      const u32 slab = generator->GetSlabCell(x, y);
      Write("cell %d,%d links %x special %x type %u rot %u %s", x, y, layout & 0xF, (layout >> 8) & 0xF, slab & 0xF,
            (slab >> 4) & 0xF, SlabName(generator->GetPlacement(x, y)));
    }
  }
}

void CGameTranscript::OnSnapshot() {
  // This is the state as of the last AfterFrame; a change made in the frame still running is not
  // in it yet.
  Write("snapshot state %s", OrNone(m_sState));
  WriteCurrentGame();
  if (const CGameWorld* world = m_WorldSource ? m_WorldSource() : nullptr) WriteWorld(*world);
}

void CGameTranscript::WriteWorld(const CGameWorld& world) {
  std::vector<const CWorldObject*> objects;
  for (const CWorldObjectList* list : {&world.GetActiveObjects(), &world.GetInactiveObjects()}) {
    for (const CWorldObject* object = list->GetFirst(); object; object = object->GetNext()) objects.push_back(object);
  }
  // Sorting by id makes the order independent of the order within the two lists and of which list
  // an object is in, so two runs can be compared line by line.
  std::sort(objects.begin(), objects.end(),
            [](const CWorldObject* a, const CWorldObject* b) { return a->GetId() < b->GetId(); });
  for (const CWorldObject* object : objects) {
    // The casts are tried in turn and at most one succeeds, which decides where the position is
    // read from. An object of another kind still gets its line, with id, kind and definition name
    // but no place.
    const CGameCharacter* character = KindCast<CGameCharacter>(object);
    const CGameObject* thing = character ? nullptr : KindCast<CGameObject>(object);
    const CGameItem* item = character || thing ? nullptr : KindCast<CGameItem>(object);
    String line;
    line.Format("object %u %s %s", object->GetId(), object->GetRTTI()->m_pszName, OrNone(object->GetDef().GetName()));
    if (character || thing || item) {
      const Vec3 at = character ? character->GetPosition() : thing ? thing->GetPosition() : item->GetPosition();
      String place;
      // Scaling before rounding keeps fractions in whole numbers: 1.5 units is written as 384.
      place.Format(" at %ld %ld %ld", std::lround(at.x * 256.0f), std::lround(at.y * 256.0f),
                   std::lround(at.z * 256.0f));
      line += place;
    }
    if (character) {
      String health;
      health.Format(" health %ld", std::lround(character->GetHealth()));
      line += health;
    }
    Write("%s", line.GetCStr());
  }
  // Without a local player there is no player line at all, while a player without a weapon gets
  // "-". The tracker line below is written in both cases.
  if (const CGameCharacter* player = world.GetLocalPlayer()) {
    const CGameWeapon* weapon = player->m_Gear.GetCurrentWeapon();
    if (weapon) {
      Write("player weapon %s ammo %d magazine %d", OrNone(weapon->GetDef().GetName()), weapon->GetAmmo(),
            weapon->GetMagazineAmmo());
    } else {
      Write("player weapon -");
    }
  }
  Write("tracker total %d rating %ld", CStageStats::GetCounter(), std::lround(CStageStats::GetRating() * 1000.0f));
}

void CGameTranscript::OnQuit() {
  Write("quit");
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  // The quit line is already written by now, so a profile without statistics loses only the second
  // line.
  if (!stats) return;
  const CDB_profile_stats& s = *stats;
  Write(
      "statistics gorran_kills %d credits %d best_score %d missions_complete %d shafts_complete %d "
      "objectives_complete %d credit_pickups %d weapon_pickups %d selected_floor %d selected_chapter %d "
      "rating_total %d",
      s.m_iGorranKills, s.m_iCredits, s.m_iBestScore, s.m_iMissionsComplete, s.m_iShaftsComplete,
      s.m_iObjectivesComplete, s.m_iCreditPickups, s.m_iWeaponPickups, s.m_iSelectedFloor, s.m_iSelectedChapter,
      s.m_iRatingTotal);
}

}  // namespace vost

namespace vost {

void CGameTranscript::OnPopupShown(const CMetaData& popup) { Write("popup %s", NodePath(popup).GetCStr()); }

void CGameTranscript::OnScorePosted(const String& board, i64 score, u64 context) {
  // The format macros fit the 64-bit types on each platform. The context is padded to sixteen
  // upper-case digits, so 42 appears as 0x000000000000002A.
  Write("score_post %s score %" PRId64 " context 0x%016" PRIX64, OrNone(board), score, context);
}

void CGameTranscript::OnSpecialChosen(i32 slot, const String& name, bool used) {
  Write("special %d %s %s", slot, OrNone(name), used ? "used" : "refused");
}

void CGameTranscript::OnCharacterHurt(const SRunHurt& hurt) {
  // Each real is rounded by itself, so a hit of 0.4 is written as damage 0.
  Write("hurt %s %u by %s %u damage %ld health %ld shield %ld", OrNone(hurt.m_sTarget), hurt.m_uTargetId,
        OrNone(hurt.m_sAttacker), hurt.m_uAttackerId, std::lround(hurt.m_fDamage), std::lround(hurt.m_fHealth),
        std::lround(hurt.m_fShield));
}

void CGameTranscript::OnAIMode(const String& name, u32 id, const char* mode, const char* task) {
  Write("ai %s %u %s %s", OrNone(name), id, mode, task);
}

void CGameTranscript::OnPurchase(const Event_StorePurchaseCompleted& event, CContext*) {
  IStoreOffer* offer = event.m_spOffer.Get();
  // Only the product's id and the result are kept, not the offer. They wait for WritePurchases; an
  // event without an offer is written with "-" as its product.
  m_aPurchases.emplace_back(offer ? offer->GetProductId() : String(), event.m_uiResult);
}

void CGameTranscript::ListenToStore() {
  CStoreDevice* store = m_pPlatform ? m_pPlatform->GetStoreDevice() : nullptr;
  // AfterFrame calls this every frame, so an unchanged device must return here or the listener
  // would be connected again each time. When the device has gone, the listener is left
  // unconnected.
  if (store == m_pStore) return;
  m_PurchaseListener.DisconnectAll();
  m_pStore = store;
  if (store) store->GetPurchaseCompletedEvent().Connect(m_PurchaseListener);
}

void CGameTranscript::WritePurchases() {
  // Credits are read while writing, not when the result arrived, so two purchases in one frame
  // both show the total after both.
  for (const auto& [product, result] : m_aPurchases)
    Write("purchase %s result %u credits %d", OrNone(product), result, ActiveCredits());
  m_aPurchases.clear();
}

void CGameTranscript::PollPages() {
  if (!m_pApp) return;
  std::vector<SShownPage> shown;
  for (const UIGameSubClass* page : UIGameSubClass::GetLivePages()) {
    if (!page->IsShown()) continue;
    // Pages are matched by serial. One that was already shown reuses its stored name, so the class
    // name is worked out only when a page appears.
    const auto before = std::find_if(m_aShownPages.begin(), m_aShownPages.end(),
                                     [&](const SShownPage& p) { return p.m_uiSerial == page->GetSerial(); });
    shown.push_back({page->GetSerial(), before != m_aShownPages.end() ? before->m_sName : PageClassName(*page)});
  }
  // Hidden pages are written before new ones, so a swap reads as one page leaving and the next
  // arriving. The name comes from last frame's list because the page itself may no longer exist.
  for (const SShownPage& page : m_aShownPages) {
    const bool still =
        std::any_of(shown.begin(), shown.end(), [&](const SShownPage& p) { return p.m_uiSerial == page.m_uiSerial; });
    if (!still) Write("page hidden %s", page.m_sName.GetCStr());
  }
  for (const SShownPage& page : shown) {
    const bool before = std::any_of(m_aShownPages.begin(), m_aShownPages.end(),
                                    [&](const SShownPage& p) { return p.m_uiSerial == page.m_uiSerial; });
    if (!before) Write("page shown %s", page.m_sName.GetCStr());
  }
  m_aShownPages = std::move(shown);
}

void CGameTranscript::PollPlay() {
  UIIngame* ingame = CurrentIngame(m_pApp);
  const i32 state = ingame ? ingame->GetPlayState() : -1;
  // Leaving "GAME" gives -1, which is stored but not written; the next entry therefore differs
  // from it and writes its play state even if that equals the last one written.
  if (state != m_iPlayState) {
    if (state >= 0) Write("play_state %d", state);
    if (state == UIIngame::kStageComplete) WriteStageEnd();
    m_iPlayState = state;
  }
  const CGameWorld* world = m_WorldSource ? m_WorldSource() : nullptr;
  const CGameCharacter* player = ingame && world ? world->GetLocalPlayer() : nullptr;
  const bool dead = player && player->IsDead();
  if (dead != m_bPlayerDead) Write("player %s", dead ? "died" : "lives");
  m_bPlayerDead = dead;
  UIGameOver* gameOver = ingame ? ingame->GetGameOver() : nullptr;
  // A missing panel counts as hidden, so leaving the game while it is visible writes "hidden".
  const bool panel = gameOver && gameOver->GetPanel().IsVisible();
  if (panel != m_bGameOverShown) Write("game_over %s", panel ? "shown" : "hidden");
  m_bGameOverShown = panel;
}

void CGameTranscript::WriteStageEnd() {
  i32 reward = 0, bonus = 0;
  // Both figures stay 0 when their source is not in the list, and if a source occurs twice the
  // later entry replaces the earlier one instead of adding to it.
  for (const CStageStats::SCredit& credit : CStageStats::GetCreditList()) {
    if (credit.m_iSource == 1) reward = credit.m_iAmount;
    if (credit.m_iSource == 2) bonus = credit.m_iAmount;
  }
  Write("stage_end score %d reward %d chapter_bonus %d rating %ld credits %d", CStageStats::GetCounter(), reward, bonus,
        std::lround(CStageStats::GetRating() * 1000.0f), ActiveCredits());
}

}  // namespace vost
