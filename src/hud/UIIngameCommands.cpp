// The in-game root's script commands and the stage flow they drive: the
// HUD's tint, verbs and timers, pause and resume, the camera's glide, the
// text printer and the quotes, the stage end that scores and pays the floor,
// and the exit transition that leaves the stage.

#include "analytics/AnalyticsReporter.h"
#include "analytics/SocialNodes.h"
#include "app/DBLookup.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "files/FileSystem.h"
#include "files/LocString.h"
#include "frontend/ScreenServices.h"
#include "frontend/UISequence.h"
#include "frontend/UISetup.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/InstanceContainer.h"
#include "hud/UIGameOver.h"
#include "hud/UIIngame.h"
#include "hud/UITextPrinter.h"
#include "objects/ScriptArgs.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "progress/Profile.h"

#include <strings.h>

#include <cstdarg>
#include <cstring>

namespace vost {

// Rows are matched to the handler by id and not by position, so they can be reordered without
// touching OnCommand, which changes just the order of registration. The row count must stay equal
// to kCommandCount: one row too many does not compile, while one too few leaves a zeroed row, id 0
// with a null name, that RegisterCommands would still hand to the database.
const UIIngame::SCommand UIIngame::kCommands[kCommandCount] = {
    {kCmdScreen, "UI_screen", ""},
    {kCmdHud, "UI_hud", ""},
    {kCmdControls, "ui_controls", ""},
    {kCmdReload, "ui_reload", ""},
    {kCmdCountdown, "UI_countdown", "<message> <seconds> <mission-event-on-finish>"},
    {kCmdStopwatch, "UI_stopwatch", "<message> <(bool)start/stop> <(bool)reset>"},
    {kCmdPause, "pause", ""},
    {kCmdResume, "resume", ""},
    {kCmdExitStage, "exit_stage", ""},
    {kCmdRestartStage, "restart_stage", ""},
    {kCmdCamera, "camera", "camera <command> [speed] <target_type> [target_name]"},
    {kCmdMissionComplete, "mission_complete", ""},
    {kCmdSetHome, "set_home", "<stage> <home_prio>"},
    {kCmdLoadout, "loadout", ""},
    {kCmdCutsceneEnd, "cutscene_end", ""},
    {kCmdControlsChanged, kControlsChanged, ""},
    {kCmdHudText, "hud_text", "<action> <slot> [loc_id]"},
    {kCmdHudQuote, "hud_quote", "<loc-id> <bAddQuotes> <duration> <x0> <y0> <s0> <x1> <y1> <s1>"},
    {kCmdRateGame, "ui_show_rategame", "Show rate game popup ."},
    {kCmdChallenge, "issue_challenge", "Challenge player to play stage."},
    {kCmdGotoFrontend, "goto_frontend", "Exit to frontend."},
    {kCmdContinue, "ingame_continue", "Continue on the stage end screen."},
};

namespace {

/// A quote shorter than this is not shown at all.
constexpr float kMinQuoteSeconds = 0.0001f;
/// The words "camera" takes as its verb.
constexpr const char* kCameraVerbs[] = {"jump", "glide", "easein", "easeout", "hermite", "linear"};
/// Every camera verb eases in and out.
constexpr i32 kCameraEasing = 3;

// The command's own name is token 0 and is counted, so a call with two arguments gives 3. A call
// without a token list gives 0.
u32 Count(const CDBCommandCall& call) { return call.m_pTokens ? call.m_pTokens->GetCount() : 0; }

/// Argument `index` (0 is the command's name); empty beyond the end.
String Arg(const CDBCommandCall& call, u32 index) {
  // An index past the end is not an error here, so handlers can read optional trailing words
  // without checking the count first.
  return index < Count(call) ? (*call.m_pTokens)[index].text : String();
}

i32 ArgInt(const CDBCommandCall& call, u32 index) { return ReadArgInteger(Arg(call, index)); }
float ArgReal(const CDBCommandCall& call, u32 index) { return ReadArgReal(Arg(call, index)); }

/// On the console's output of `parser`, when there is one.
__attribute__((format(printf, 2, 3))) void Print(CDBParser* parser, const char* format, ...) {
  if (!parser) return;
  va_list args;
  va_start(args, format);
  parser->Write(format, args);
  va_end(args);
}

/// ASCII letters compared without case.
bool SameNoCase(const String& a, const char* b) { return strcasecmp(a.GetCStr(), b) == 0; }

/// The player's state for a leave report: dead, or 0 with no player.
i32 PlayerDead(CGameWorld* world) {
  // A missing world, a missing player and a living player all come out as 0, so callers need no
  // checks of their own.
  const CGameCharacter* player = world ? world->GetLocalPlayer() : nullptr;
  return player && player->IsDead() ? 1 : 0;
}

void ReportLeave(IGameServices& services, const char* action, i32 dead) {
  // Analytics is optional: without a reporter the leave goes unreported and the caller carries on.
  // The floor event is read at the moment of the call, so report before anything changes the
  // current floor.
  if (CAnalyticsReporter* analytics = services.GetAnalytics()) {
    analytics->ReportFloorDeath(GetCurrentFloorEvent(), String(action), dead);
  }
}

}  // namespace

void UIIngame::RegisterCommands() {
  CDBManager* database = m_Services.GetDBManager();
  // The listener has to be bound before it is passed to Register. Without a database, or if Bind
  // fails, the screen runs with none of its script commands.
  if (!database || !m_CommandListener.Bind(this, &UIIngame::OnCommand)) return;
  for (const SCommand& command : kCommands) {
    database->GetCommands().Register(command.m_uId, command.m_pszName, command.m_pszHelp, m_CommandListener);
  }
}

void UIIngame::ListenToNotices() {
  // Each listener is connected only after its own Bind succeeds, and the two are independent, so a
  // failure of one still leaves the other notice heard.
  if (m_ControlsChangedListener.Bind(this, &UIIngame::OnControlsChanged))
    PlayNotices::ControlsChanged().Connect(m_ControlsChangedListener);
  if (m_PopupAskedListener.Bind(this, &UIIngame::OnPopupAsked)) PlayNotices::PopupAsked().Connect(m_PopupAskedListener);
}

void UIIngame::OnControlsChanged(const PlayNotices::SControlsChanged&, CContext*) { ReloadControlSettings(); }

void UIIngame::OnPopupAsked(const PlayNotices::SPopupAsked& notice, CContext*) {
  ShowPopup(notice.m_Popup, notice.m_iArgument);
}

void UIIngame::ReloadControlSettings() {
  // With an overlay the reload goes through it, given a filled page context. Without one the
  // values are read straight from the database root into m_Setup, so the set-up record still
  // follows a settings change.
  if (m_spControls) {
    SUIContext context;
    FillContext(context);
    m_spControls->ReloadSettings(context);
  } else if (CDBManager* database = m_Services.GetDBManager()) {
    UISetup_LoadControls(m_Setup, database->GetRoot());
  }
}

void UIIngame::OnCommand(const CDBCommandCall& call, CContext*) {
  CGameWorld* world = GetWorld();
  UIHud* hud = m_spHud.Get();
  // The id picks the case, whatever name was typed. Pages may be absent, so each case that uses
  // one tests it first and otherwise drops the command.
  switch (call.m_uId) {
    case kCmdScreen:
      if (hud) {
        // The fourth word goes first into the colour and words 1 to 3 follow it: "UI_screen 1 0 0
        // 0.5 2" builds Color4{0.5, 1, 0, 0} and passes 2 as the last argument.
        hud->SetScreenTint(Color4{ArgReal(call, 4), ArgReal(call, 1), ArgReal(call, 2), ArgReal(call, 3)},
                           ArgReal(call, 5));
      }
      break;
    case kCmdHud:
      if (hud) hud->OnScriptVerb(Arg(call, 1).GetCStr(), ArgInt(call, 2));
      break;
    case kCmdControls:
      if (m_spControls) m_spControls->ScriptCommand(Arg(call, 1).GetCStr());
      break;
    case kCmdReload:
      ReloadUI();
      break;
    case kCmdCountdown:
      if (hud) hud->SetMissionTimer(Arg(call, 1), ArgInt(call, 2), Arg(call, 3));
      break;
    case kCmdStopwatch:
      if (hud) hud->SetStopwatch(Arg(call, 1), ArgInt(call, 2), ArgInt(call, 3));
      break;
    case kCmdPause:
    case kCmdExitStage:
      // "exit_stage" does not leave the floor by itself; it takes the same path as "pause".
      Pause();
      break;
    case kCmdResume:
      Resume();
      break;
    case kCmdRestartStage:
      RestartStage();
      break;
    case kCmdGotoFrontend:
      // The report is sent before the transition starts, with the player's state as it is now.
      // "ingame_continue" below runs the same transition but sends no leave report.
      ReportLeave(m_Services, "abort", PlayerDead(world));
      StartExitTransition(&UIIngame::ReturnToMenuCallback);
      break;
    case kCmdContinue:
      StartExitTransition(&UIIngame::ReturnToMenuCallback);
      break;
    case kCmdCamera:
      RunCameraCommand(call);
      break;
    case kCmdLoadout:
      if (hud) {
        SUIDrawContext context;
        FillContext(context);
        // FillContext fills just the head shared by the page contexts, so the drawer has to be set
        // separately before the HUD gets the context.
        context.m_pDraw = m_Services.GetDraw2D();
        hud->OpenLoadoutPicker(context, Arg(call, 1));
      }
      break;
    case kCmdCutsceneEnd:
      if (m_spSequence) m_spSequence->Start(false, nullptr);
      break;
    case kCmdControlsChanged:
      ReloadControlSettings();
      break;
    case kCmdHudText: {
      // Action and slot are required, and with the command's name they make 3 tokens. A shorter
      // call stops here and leaves the parser's return text untouched.
      if (Count(call) < 3 || !m_spPrinter) break;
      String words[UITextPrinter::kWordCount];
      // The offset of 1 skips the command's name: for "hud_text show 1", words[0] is "show",
      // words[1] is "1" and any later word is empty.
      for (u32 i = 0; i < UITextPrinter::kWordCount; ++i) words[i] = Arg(call, i + 1);
      const String answer = m_spPrinter->OnCommand(world, GetCamera(), words);
      if (CDBParser* parser = m_Services.GetParser()) parser->SetReturnText(answer);
      break;
    }
    case kCmdHudQuote: {
      const float duration = ArgReal(call, 3);
      if (!m_spGameOver || duration < kMinQuoteSeconds) break;
      CLocString text(Arg(call, 1));
      // The script's word order differs from the parameter order: words 4 to 6 are the first
      // position and scale, 7 to 9 the second, while word 2, the add-quotes flag, is passed after
      // them, just before the duration from word 3.
      m_spGameOver->AddQuote(text.ToString(), Vec2{ArgReal(call, 4), ArgReal(call, 5)}, ArgReal(call, 6),
                             Vec2{ArgReal(call, 7), ArgReal(call, 8)}, ArgReal(call, 9), ArgInt(call, 2) != 0,
                             duration);
      break;
    }
    case kCmdRateGame:
      // The order of the test matters: the service is asked only when there is a page to tell, and
      // the page is told only when the service answers true.
      if (m_spGameOver && m_Services.MaybeShowRateGame()) m_spGameOver->OnRateGame();
      break;
    case kCmdChallenge:
      if (m_spChallenge) m_spChallenge->Show(true);
      break;
    case kCmdSetHome: {
      TSmartPtr<CDB_profile> profile = GetActiveProfile();
      // With no active profile nothing is recorded. The smart pointer keeps the profile alive
      // through the call.
      if (profile) Profile::RecordHome(profile.Get(), Arg(call, 1), ArgInt(call, 2));
      break;
    }
    case kCmdMissionComplete:
      MissionComplete();
      break;
    default:
      break;
  }
}

// --- Leaving the stage --------------------------------------------------------------------

void UIIngame::RestartStage() {
  ReportLeave(m_Services, "restart", 1);
  StartExitTransition(&UIIngame::RestartStageCallback);
}

void UIIngame::StartExitTransition(ExitCallback callback) {
  // The cast turns a pointer to a UIIngame method into the transition's own callback type. Calling
  // through it is valid only on an object that really is a UIIngame, which passing this
  // guarantees.
  StartTransitionInWithCallback(this, static_cast<UIScreenTransition::Callback>(callback));
}

void UIIngame::RestartStageCallback() {
  // The floor this one was started as, whatever the current game says now.
  const SFloorRequest& request = m_spSession->GetFloorRequest();
  // The request holds the chapter by name, so its definition is looked up again here, and the
  // local smart pointer holds it until StartStage returns.
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(request.m_sChapter);
  m_Services.StartStage(chapter.Get(), static_cast<u32>(request.m_iFloor));
}

void UIIngame::ReturnToMenuCallback() { m_Services.ReturnToMenu(); }

// --- The stage end ------------------------------------------------------------------------

void UIIngame::MissionComplete() {
  if (m_iPlayState == kStageComplete) return;
  // The state is not changed here. Raising the end leads back through the session to ShowFloorEnd,
  // which marks the stage complete.
  if (CGameWorld* world = m_spSession->GetWorld()) world->RaiseFloorEnd();
}

void UIIngame::OnFloorEnding() {
  // These are the verbs the script commands "UI_hud" and "ui_controls" pass on, so a change to how
  // either page handles them affects both routes.
  if (m_spHud) m_spHud->OnScriptVerb("fadeout", 0);
  if (m_spControls) m_spControls->ScriptCommand("disable");
}

void UIIngame::ShowFloorEnd() {
  // The page decides at "fadein" whether the salary and high-score popups
  // end its count: the session has paid and scored the floor by then.
  if (m_spStageEnd) m_spStageEnd->Command(String("fadein"));
  // Set even when there is no stage-end page, so the floor still counts as complete without one.
  m_iPlayState = kStageComplete;
}

// --- The camera ---------------------------------------------------------------------------

void UIIngame::RunCameraCommand(const CDBCommandCall& call) {
  CGameWorld* world = GetWorld();
  CUICameraChase* chase = world ? world->GetChaseCamera() : nullptr;
  // The command steers the chase camera only while play is seen through it; under another camera
  // it is dropped. A null world leaves chase null, so the second test never dereferences it.
  if (!chase || world->GetCurrentCamera() != chase) return;
  // k is the index of the last word used so far, so the target type is word k + 1 and its name
  // word k + 2. "camera local_player" has no verb: k stays 0 and the type is word 1. With "camera
  // glide 2 local_player", once 2 is accepted as a speed, k is 2 and the type is word 3.
  u32 k = 0;
  float speed = 0.0f;
  const String verb = Arg(call, 1);
  for (const char* name : kCameraVerbs) {
    if (!SameNoCase(verb, name)) continue;
    k = 1;
    const u32 kind = CDBParser::GetConstKind(call, 1);
    // "jump" takes no speed: it keeps 0, and a number written after it would be read as the target
    // type. The comparison uses the table's spelling, so the letter case in the script does not
    // matter.
    if (std::strcmp(name, "jump") != 0 && (kind == 1 || kind == 2)) {
      speed = ArgReal(call, 2);
      k = 2;
    }
    break;
  }
  const String type = Arg(call, k + 1);
  CRefObject* target = nullptr;
  if (SameNoCase(type, "local_player") || SameNoCase(type, "local_actor") || type == "lp") {
    target = world->GetLocalPlayer();
  } else {
    // Any other type is the name of a container, and the next word names the instance in it. Only
    // a locator can be a target; otherwise the camera is left as it was.
    CDBGameInstanceContainer* container = world->FindContainer(type);
    IDBGameInstance* found = container ? container->FindInstance(Arg(call, k + 2)) : nullptr;
    CDBGameLocator* locator = KindCast<CDBGameLocator>(found);
    if (!locator) return;
    CWorldObject* placed = locator->m_SpawnedObject.Get();
    // The object the locator spawned is preferred, and the locator itself stands in when there is
    // none. Both sides are cast to the shared base because the conditional needs one common type.
    target = placed ? static_cast<CRefObject*>(placed) : static_cast<CRefObject*>(locator);
  }
  // Only the local-player branch can arrive here with null, when the world has no player; the
  // other branch always sets a target or has returned.
  if (!target) return;
  chase->GlideTo(target, kCameraEasing, speed);
}

// --- Reloading the UI data ----------------------------------------------------------------

void UIIngame::ReloadUI() {
  CDBManager* database = m_Services.GetDBManager();
  if (!database) return;
  // Detached and then not loaded, "/game.ui" (palette, sounds, popups)
  // would be gone for good.
  IFileSystem* files = database->GetFileSystem();
  if (!files || !files->Open(kUISource, false)) {
    Print(m_Services.GetParser(), "ui_reload : %s cannot be read.\r\n", kUISource);
    return;
  }
  CDBNodePtr old = GetDBNode(m_Services.GetEngineApp(), kUIPath);
  // The parent has to be taken before the detach below, while the node is still linked to it; it
  // is the place the old tree goes back to if the load fails.
  CDBNodePtr parent = old.IsNull() ? CDBNodePtr() : old.GetParent();
  CDBNodePtr kept = old.IsNull() ? CDBNodePtr() : CDBNodePtr::Detach(old);
  const bool loaded = database->Load(kUISource);
  const CDBNodePtr fresh = GetDBNode(m_Services.GetEngineApp(), kUIPath);
  // A load that reports success but yields no "/game.ui" counts as a failure too.
  if (!loaded || fresh.IsNull()) {
    // Putting the old tree back needs both the detached node and its parent. If there was no
    // "/game.ui" to begin with, there is nothing to restore.
    if (!kept.IsNull() && !parent.IsNull()) CDBNodePtr::MoveInto(parent, kept, false);
    Print(m_Services.GetParser(), "ui_reload : %s did not load.\r\n", kUISource);
    return;
  }
  // Reached only with fresh data in place, so m_Setup is read again from the new nodes; on the
  // failure paths above it keeps the values it had.
  LoadUISetup();
}

}  // namespace vost
