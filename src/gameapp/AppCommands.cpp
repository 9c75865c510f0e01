// The game's console commands: the thirty names the game's initialisation
// registers with the application as owner, their handler, and the developer
// menu built from command lines. Every message goes through the parser's
// console output and ends exactly as written ("\r\n" for most, nothing for
// the "Too few arguments." texts). Main thread, inside the parser's run of
// a line; the state switches they ask for apply at the next tick.

#include "analytics/AnalyticsReporter.h"
#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/DBURL.h"
#include "files/FactoryContext.h"
#include "files/FileDevice.h"
#include "files/TextureManagerBase.h"
#include "foundation/MessageText.h"
#include "gameapp/App.h"
#include "items/Inventory.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "progress/AchievementManager.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGUtil.h"
#include "states/FloorRefusal.h"

#include <cstdarg>
#include <cstring>

namespace vost {

namespace {

// One row of the command table. The id picks the case in OnConsoleCommand, while the name decides
// whether that handler treats a call as the game's at all, so a new command needs both a row here
// and a case there.
struct SGameCommand {
  u32 m_uiId;
  // Must be lower case: IsGameCommandName folds only the typed word, so a capital letter here
  // would never match and the call would go to the engine's handler.
  const char* m_pszName;
  const char* m_pszHelp;
};

// The array's size is fixed by kCommandCount, so the two change together: one row too many does
// not compile, while one too few leaves a last row with a null name, which IsGameCommandName would
// read through. Two names may share an id, as "dir" and "ls" do, and then run the same case.
constexpr SGameCommand kGameCommands[CApp::kCommandCount] = {
    {CApp::kCmdHelp, "help", "List all available commands."},
    {CApp::kCmdDb, "db", "Enter database script mode."},
    {CApp::kCmdExec, "exec", "Execute script file. (Syntax: exec \"<filename>\")"},
    {CApp::kCmdLoad, "load", "Execute database file. (Syntax: load \"<filename>\")"},
    {CApp::kCmdStateSwitch, "state_switch", "Set appstate. (Syntax: state_switch \"<STATE-ID>\")"},
    {CApp::kCmdDir, "dir", "List database nodes. (Syntax: dir [<db-url> [r]])"},
    {CApp::kCmdDir, "ls", "List database nodes. (Syntax: ls [<db-url> [r]])"},
    {CApp::kCmdCd, "cd", "Change database cursor."},
    {CApp::kCmdCcd, "ccd", "Child cd (Syntax: ccd [child-index])"},
    {CApp::kCmdWho, "who", "Display sourcefile of a parameter."},
    {CApp::kCmdPrint, "print", "Print a scene-graph. (Syntax: ls [<db-url> [s|m]])"},
    {CApp::kCmdBind, "bind", "Bind key to console command. (Syntax: bind <key> \"<command>\")"},
    {CApp::kCmdUnbind, "unbind", "Unbind key. (Syntax: unbind <key>)"},
    {CApp::kCmdStart, "start", "Start a new level. (Example: start level0)"},
    {CApp::kCmdGoHome, "go_home", "Go to home base."},
    {CApp::kCmdReloadShaders, "rs", "Reload all named GLES2.0 shaders."},
    {CApp::kCmdReloadTextures, "rt", "Reload current loaded textures which have been modified since last load."},
    {CApp::kCmdReloadUI, "rui", "Reload ui database parts."},
    {CApp::kCmdDevMenu, "devmenu", "Enter dev menu."},
    {CApp::kCmdFlipBool, "flip_bool", "Flip bool (Example: flip_bool /dev.hide_stuff)"},
    {CApp::kCmdGameSave, "game_save", "Save game."},
    {CApp::kCmdGameLoad, "game_load", "Load game."},
    {CApp::kCmdRateGame, "rate_game", "Rate game action <int>."},
    {CApp::kCmdConfirmPurchase, "confirm_purchase", "Confirm purchase of an item. (ui use only)"},
    {CApp::kCmdShowLeaderboards, "show_lb_ui", "Show leaderboards ui <optional String: id>."},
    {CApp::kCmdSignInOut, "social_signinout", "Sign in or out <optional String: id>."},
    {CApp::kCmdWww, "www", "www <web adress to open>"},
    {CApp::kCmdGiveAchievement, "give_achievement", "give_achievement <achievement_name>"},
    {CApp::kCmdShowAchievement, "show_achievement", "show_achievement"},
    {CApp::kCmdResetProfile, "reset_profile", "Resets profile"},
};

struct SDevMenuRow {
  const char* m_pszLabel;
  const char* m_pszCommand;
};

// Each command is a complete line as a player would type it at the console, arguments included.
// Only the "flip_bool" rows name a command from kGameCommands; the others rely on commands
// registered elsewhere.
constexpr SDevMenuRow kDevMenu[] = {
    {"Complete level", "mission_complete"},
    {"Flip Hud Hide", "flip_bool /dev.hide_hud"},
    {"Unlock Stages", "set /dev.cheat_stages = true"},
    {"Unlock Gear", "set /dev.cheat_gear = true"},
    {"Switch GodMode", "flip_bool /dev.cheat_godmode"},
};

constexpr const char* kStagePath = "data/missions/";
constexpr const char* kKeyBindings = "keybind";
constexpr const char* kUIDatabase = "data/db/ui_*.hxx";
constexpr const char* kRateAddress = "/platform.url.rategame";
constexpr const char* kRateShown = "/savegame.settings.rate_game_shown";
// The value RateGame puts into the rate-prompt countdown for "Not Now"; MaybeShowRateGame stays
// false until that countdown has run out.
constexpr float kRatePromptNotNow = 3600.0f;

// Counts the command's own name as a word, so "start level0" gives 2 and a command that needs one
// argument tests for fewer than 2. A call without a token list counts as 0.
u32 CountOf(const CDBCommandCall& call) { return call.m_pTokens ? call.m_pTokens->GetCount() : 0; }

/// Token `index`'s text; empty past the last.
const String& Arg(const CDBCommandCall& call, u32 index) {
  // Returns a reference into the call's token list, so it is good only as long as those tokens
  // are. An index past the end gives the shared empty string, which lets callers read optional
  // arguments without checking the count first.
  return index < CountOf(call) ? (*call.m_pTokens)[index].text : String::GetEmpty();
}

/// Whether `name` is one of the game's command names, letter case ignored
/// ("A" to "Z") as the command table ignores it.
bool IsGameCommandName(const String& name) {
  // Walks both strings while they agree and accepts only when both end together, so "LS" matches
  // "ls" but "load2" does not match "load". An empty name matches no row, so a call without words
  // goes to the engine.
  for (const SGameCommand& command : kGameCommands) {
    const char* a = name.GetCStr();
    const char* b = command.m_pszName;
    while (*a && *b && (*a | (*a >= 'A' && *a <= 'Z' ? 0x20 : 0)) == *b) ++a, ++b;
    if (!*a && !*b) return true;
  }
  return false;
}

// Case matters here: an option typed as "R" does not count as 'r'.
bool Contains(const String& text, char c) { return std::strchr(text.GetCStr(), c) != nullptr; }

/// Whether a console file name ("file" or "node|file") stays inside the
/// data folder: no ".." step and no absolute path in its file part.
bool NamesADataFile(const String& text) {
  // Only the part after the last bar is a file path, so "ui|sub/a.hxx" is judged by "sub/a.hxx".
  // Without a bar the whole text is judged.
  const char* bar = std::strrchr(text.GetCStr(), '|');
  const char* file = bar ? bar + 1 : text.GetCStr();
  return *file != '/' && *file != '\\' && !PathClimbsOut(file);
}

/// A parameter URL: the last segment names the parameter.
CDBURL ParamURL(const char* text) {
  // Without the leaf flag the last segment would be taken as one more node. With it,
  // "/dev.hide_hud" means the parameter "hide_hud" on the node "/dev".
  CDBURL url(text);
  url.SetParamLeaf(true);
  return url;
}

}  // namespace

// Every row is bound to the one m_CommandListener, so all thirty names arrive at OnConsoleCommand
// and are told apart there by id. The table belongs to the database, so without a database nothing
// is registered.
void CApp::RegisterGameCommands() {
  if (!m_spDatabase) return;
  CNamedTable& table = m_spDatabase->GetCommands();
  for (const SGameCommand& command : kGameCommands) {
    table.Register(command.m_uiId, command.m_pszName, command.m_pszHelp, m_CommandListener);
  }
}

CDevMenu CApp::GetDevMenu() {
  CDevMenu menu;
  for (const SDevMenuRow& row : kDevMenu) menu.Append(CDevMenuEntry{String(row.m_pszLabel), String(row.m_pszCommand)});
  return menu;
}

// The format must be a literal of this file. Text typed by the user goes in as a "%s" argument,
// since a percent sign inside a format would be read as a conversion. Without a parser the message
// is dropped.
void CApp::Print(const char* format, ...) {
  if (!m_pParser) return;
  va_list args;
  va_start(args, format);
  m_pParser->Write(format, args);
  va_end(args);
}

// --- The handler ---------------------------------------------------------------------------

void CApp::OnConsoleCommand(const CDBCommandCall& call, CContext* context) {
  // The engine's command set reaches this override too (its listener calls
  // the handler through the table of virtual operations), with ids of its
  // own that the game's ids reuse: a command the game did not register is
  // the engine's.
  if (!IsGameCommandName(Arg(call, 0))) {
    // Word 0 is the command's name as typed. The test has to come before the switch, because an
    // engine command with a reused id would otherwise run a game case.
    CEngineGameApp::OnConsoleCommand(call, context);
    return;
  }
  CPlatform* platform = GetPlatform();
  // Null without a platform or when the platform has no game network; the leaderboard case below
  // then does nothing.
  CLeaderboards* network = platform ? platform->GetLeaderboards() : nullptr;
  switch (call.m_uId) {
    case kCmdStart:
      Start(call);
      return;
    case kCmdDir:
      PrintNodeList(call);
      return;
    case kCmdCd:
      MoveCursor(call);
      return;
    case kCmdCcd:
      MoveToChild(call);
      return;
    case kCmdExec:
      ImportFile(call, false);
      return;
    case kCmdLoad:
      ImportFile(call, true);
      return;
    case kCmdStateSwitch:
      // Word 0 is the command, so fewer than two words means that no state was named.
      if (CountOf(call) < 2) {
        Print("state_switch : Too few arguments.");
      } else {
        // Not forced and without a context. The switch waits for the next tick while a state is
        // current, so the rest of the console line still runs in the old state.
        GetStates().Switch(Arg(call, 1).GetCStr(), nullptr, false);
      }
      return;
    case kCmdWho:
      PrintSource(call);
      return;
    case kCmdPrint:
      PrintSceneGraph(call);
      return;
    case kCmdHelp:
      PrintHelp();
      return;
    case kCmdDb:
      ToggleScriptMode();
      return;
    case kCmdBind:
      BindKey(call);
      return;
    case kCmdUnbind:
      UnbindKey(call);
      return;
    case kCmdReloadShaders:
      Print("Rebuilding shaders...\r\n");
      Print("Reloading named shaders...\r\n");
      if (CRenderDevice* device = CRenderDevice::Get()) device->ReloadShaders(1);
      Print("done.\r\n");
      return;
    case kCmdReloadTextures: {
      Print("Reloading textures...\r\n");
      CFactoryContext* factory = GetFactoryContext();
      // This call only marks the textures, so "done." below tells that the marking is finished.
      if (factory && factory->m_pTextureManager) factory->m_pTextureManager->MarkReloadModified();
      Print("done.\r\n");
      return;
    }
    case kCmdReloadUI:
      ReloadUI();
      return;
    case kCmdFlipBool:
      FlipBool(call);
      return;
    case kCmdGameSave:
      // Nothing is printed here, whether or not there is a save object.
      if (m_spSave) m_spSave->Save(0);
      return;
    case kCmdGoHome:
      GoHome();
      return;
    case kCmdRateGame:
      RateGame(call);
      return;
    case kCmdConfirmPurchase:
      // The reference stays: the popup may ask again.
      if (CDBNode* item = m_spContext->m_PurchaseItem.Get()) Profile::Purchase(this, GetActiveProfile().Get(), item);
      return;
    case kCmdShowLeaderboards:
      // The id is optional. A null pointer, not an empty string, stands for "no id given".
      if (network) network->ShowLeaderboardUI(CountOf(call) < 2 ? nullptr : Arg(call, 1).GetCStr());
      return;
    case kCmdSignInOut:
      SignInOut();
      return;
    case kCmdWww:
      OpenWebAddress(call);
      return;
    case kCmdGiveAchievement:
      // A missing name reaches Give as an empty string, since Arg never fails.
      if (m_pAchievements) m_pAchievements->Give(Arg(call, 1));
      return;
    case kCmdShowAchievement:
      if (m_pAchievements) m_pAchievements->ShowUI();
      return;
    case kCmdResetProfile:
      Profile::Reset();
      return;
    default:
      // "devmenu" and "game_load" are listed and do nothing.
      return;
  }
}

// --- The database tools --------------------------------------------------------------------

namespace {

/// Argument 1 resolved from the call's node: the node itself for no URL.
CDBNodePtr ResolveArg(const CDBCommandCall& call) {
  const String& text = Arg(call, 1);
  // This is why "dir" or "print" without an argument works on the call's own node. A relative path
  // starts from that same node. The result is null when the path leads nowhere, and callers test
  // for that.
  if (text.IsEmpty()) return call.m_node;
  return call.m_node.ResolveURL(CDBURL(text));
}

}  // namespace

void CApp::PrintNodeList(const CDBCommandCall& call) {
  const CDBNodePtr node = ResolveArg(call);
  if (!node) {
    Print("Invalid path '%s'\r\n", MessageText(Arg(call, 1).GetCStr()).GetCStr());
    return;
  }
  // The listing is written straight into the parser's output. Any third word containing 'r' sets
  // the flag, so "dir /game r" does. The line end below is printed even without a database.
  if (m_spDatabase) m_spDatabase->ExportText(node, m_pParser, Contains(Arg(call, 2), 'r'), false);
  Print("\r\n");
}

void CApp::MoveCursor(const CDBCommandCall& call) {
  const CDBNodePtr node = ResolveArg(call);
  if (!node) {
    Print("Invalid path '%s'\r\n", MessageText(Arg(call, 1).GetCStr()).GetCStr());
    return;
  }
  // Reached only with a node that resolved, so a mistyped path leaves the cursor where it was.
  SetParserNode(m_pParser, node);
}

void CApp::MoveToChild(const CDBCommandCall& call) {
  const u32 index = Arg(call, 1).ToUInt();
  // Counts from the parser's current node, not from the call's node as "cd" does. Without a parser
  // the child is null and the command ends in the message below, so SetParserNode is not reached
  // with a null parser.
  const CDBNodePtr child = m_pParser ? m_pParser->GetCurrentNode().GetChild(index) : CDBNodePtr();
  if (!child) {
    // The index is printed as signed, so one above 2147483647 shows as a negative number:
    // 4294967295 appears as -1.
    Print("Invalid child '%d'\r\n", static_cast<i32>(index));
    return;
  }
  SetParserNode(m_pParser, child);
}

// Serves both "exec" and "load", which differ in the name shown in messages and in the parser mode
// used for reading. Missing words are only printed about, while a refused or unreadable file is
// raised as a parser error on the command's line.
void CApp::ImportFile(const CDBCommandCall& call, bool asDatabase) {
  const char* name = asDatabase ? "load" : "exec";
  if (CountOf(call) < 2) {
    Print("%s : Too few arguments.", name);
    return;
  }
  // This copy is for messages only. The check and the import below take the argument exactly as
  // typed, including a "node|" prefix.
  const String file = MessageText(Arg(call, 1).GetCStr());
  Print("%s : '%s'\r\n", name, file.GetCStr());
  if (!m_pParser) return;
  // A refusal is an error of the line, so that a script running it fails
  // there.
  const u32 line = CountOf(call) > 0 ? (*call.m_pTokens)[0].line : 0;
  String why;
  // Runs before the parser's mode is touched, so a refused name returns with nothing to restore.
  if (!NamesADataFile(Arg(call, 1))) {
    why.Format("%s : a file name outside the data folder is refused.", name);
    m_pParser->Error(line, why);
    return;
  }
  // "load" reads database text whatever the mode, and leaves the mode as it
  // found it.
  const bool console = m_pParser->IsConsoleMode();
  // "exec" skips this and reads the file in whatever mode the parser is in, which is how a script
  // of command lines can run.
  if (asDatabase) m_pParser->SetConsoleMode(false);
  const bool read = m_pParser->ImportList(Arg(call, 1), 1);
  // Restored before the result is tested, so a failed "load" also leaves the console in its
  // earlier mode. A return placed between the two mode changes would leave the parser reading
  // typed lines as database text.
  if (asDatabase) m_pParser->SetConsoleMode(console);
  if (!read) {
    why.Format("%s : '%s' cannot be opened.", name, file.GetCStr());
    m_pParser->Error(line, why);
    return;
  }
  Print("done.\r\n");
}

// Tries the argument as a node first and as a parameter second. For "who /game.ui", a node of that
// path is described if there is one; otherwise "ui" is looked up as a parameter of "/game". A node
// therefore hides a parameter of the same name. The path is reported as invalid only when neither
// reading resolves.
void CApp::PrintSource(const CDBCommandCall& call) {
  const String& text = Arg(call, 1);
  if (const CDBNodePtr node = ResolveArg(call)) {
    Print("Who: %s\r\n", node.DescribeSource().GetCStr());
    return;
  }
  const CDBURL url = ParamURL(text.GetCStr());
  // Resolving a parameter URL yields the node that holds the parameter, and the leaf name then
  // picks the parameter on it.
  if (const CDBNodePtr holder = call.m_node.ResolveURL(url)) {
    Print("Who: %s\r\n", holder.DescribeParamSource(url.GetLeafName()).GetCStr());
    return;
  }
  Print("Invalid path '%s'\r\n", MessageText(text.GetCStr()).GetCStr());
}

void CApp::PrintSceneGraph(const CDBCommandCall& call) {
  const CDBNodePtr node = ResolveArg(call);
  if (!node) {
    Print("Invalid path '%s'\r\n", MessageText(Arg(call, 1).GetCStr()).GetCStr());
    return;
  }
  // A node may resolve and still hold something other than a scene graph. The cast then gives
  // null, and the user gets a different message from that for a bad path.
  CSGObject* scene = KindCast<CSGObject>(node.GetResource());
  if (!scene) {
    Print("Not a scenegraph '%s'\r\n", MessageText(Arg(call, 1).GetCStr()).GetCStr());
    return;
  }
  const String& options = Arg(call, 2);
  // The two options are looked for separately within one word, so "print <url> sm" turns on both.
  SG::DebugPrint(scene, m_pParser, Contains(options, 's'), Contains(options, 'm'), 0);
  Print("\r\n");
}

void CApp::PrintHelp() {
  if (!m_spDatabase) return;
  // Lists what the database's command table holds rather than kGameCommands, so commands
  // registered by others appear too, in the table's own order.
  m_spDatabase->GetCommands().ForEach([this](const String& name, const CNamedTable::SEntry& entry) {
    Print(" %s - %s\r\n", name.GetCStr(), entry.m_strHelp.GetCStr());
  });
}

// Console mode and script mode are the two values of one parser flag: with console mode off, lines
// are read as database text. Although the help text says "Enter", the command flips the flag, so a
// call made during script mode ends it.
void CApp::ToggleScriptMode() {
  if (!m_pParser) return;
  if (!m_pParser->IsConsoleMode()) {
    Print("Database script mode disabled!\r\n");
    m_pParser->SetConsoleMode(true);
  } else {
    Print("Database script mode enabled! (Type '#dbscript' to end)\r\n");
    m_pParser->SetConsoleMode(false);
  }
}

void CApp::BindKey(const CDBCommandCall& call) {
  // Needs three words: the command, the key and the line to bind. A bound line with spaces must be
  // quoted to count as one word.
  if (CountOf(call) < 3) {
    Print("bind : Too few arguments.");
    return;
  }
  const CDBNodePtr root = m_spDatabase ? m_spDatabase->GetRoot() : CDBNodePtr();
  // Each binding is a child of "keybind" named after the key, with the line in its "command"
  // parameter. So bind f5 "rui" makes the child "f5" with the command "rui", and binding "f5"
  // again overwrites that command instead of adding a second child.
  const CDBNodePtr key = root.GetOrAddChild(kKeyBindings).GetOrAddChild(Arg(call, 1).GetCStr());
  if (key) key->SetString("command", Arg(call, 2).GetCStr());
  Print("bind : %s = %s\r\n", MessageText(Arg(call, 1).GetCStr()).GetCStr(),
        MessageText(Arg(call, 2).GetCStr()).GetCStr());
}

void CApp::UnbindKey(const CDBCommandCall& call) {
  if (CountOf(call) < 2) {
    Print("unbind : Too few arguments.");
    return;
  }
  // Detaches the key's whole node, so its "command" goes with it. The "keybind" node is only
  // looked up, not made, when nothing has been bound yet.
  if (const CDBNodePtr bindings = GetDBNode(this, kKeyBindings)) bindings.DetachChild(Arg(call, 1).GetCStr());
  Print("bind : %s removed.\r\n", MessageText(Arg(call, 1).GetCStr()).GetCStr());
}

void CApp::ReloadUI() {
  if (!m_spDatabase) return;
  CDBNodePtr ui = GetDBNode(this, "/game.ui");
  // Detached before the load, so that the files build the branch afresh and entries deleted from
  // them do not linger. In the opposite order the freshly loaded nodes would be the ones thrown
  // away.
  if (ui) CDBNodePtr::Detach(ui);
  m_spDatabase->LoadDatabase(kUIDatabase);
}

void CApp::FlipBool(const CDBCommandCall& call) {
  if (CountOf(call) < 2) {
    Print("Usage: flip_bool <url>\r\n");
    return;
  }
  const CDBNodePtr root = m_spDatabase ? m_spDatabase->GetRoot() : CDBNodePtr();
  CDBURL url = ParamURL(Arg(call, 1).GetCStr());
  // A missing node changes nothing.
  if (!root || !root.ResolveURL(url)) return;
  // A parameter that cannot be read counts as false, so the first flip of an unset one on an
  // existing node writes true and the next writes false.
  const bool value = CDBNode::GetBoolByURL(root, url, false);
  CDBNode::SetBoolByURL(root, url, !value);
}

// --- Play and the game network -------------------------------------------------------------

namespace {

/// GetCurrentFloorEvent with the active profile's loadout.
SFloorEvent CurrentFloorStartEvent() {
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  SFloorEvent floor = GetCurrentFloorEvent();
  floor.m_sWeapon0 = Profile::GetLoadoutWeapon(profile.Get(), 0);
  floor.m_sWeapon1 = Profile::GetLoadoutWeapon(profile.Get(), 1);
  floor.m_sArmor = Profile::GetLoadoutOutfit(profile.Get());
  return floor;
}

/// Marks the active profile's statistics of the current floor "started";
/// true when they were not yet, the profile's first start of the floor.
bool MarkFloorStarted() {
  const TSmartPtr<CDB_floor_stats> stats =
      GetFloorStats(GetActiveProfile().Get(), GetCurrentChapter().Get(), GetCurrentFloor());
  // Missing statistics also answer false, so a floor without a record is not reported as a first
  // start.
  if (!stats || stats->m_bStarted) return false;
  // The answer changes the profile: a second call for the same floor returns false. Call it once
  // for each start.
  stats->m_bStarted = true;
  return true;
}

}  // namespace

void CApp::Start(const CDBCommandCall& call) {
  if (CountOf(call) < 2) {
    Print("Usage: start <stage-id>\r\n");
    return;
  }
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  // Without a current chapter a default request is passed on, and LaunchStage decides through
  // AcceptFloorRequest whether it can be used.
  const SFloorRequest request =
      chapter ? MakeFloorRequest(*chapter, static_cast<u32>(GetCurrentFloor())) : SFloorRequest{};
  // A copy: the call's words belong to the parser.
  LaunchStage(String(Arg(call, 1)), request);
}

// The order matters: the request is accepted, then recorded, the stage is written to the game's
// nodes, the start is reported and only then is "LOAD" asked for. The report reads the current
// game, so it must follow the writes, and it must precede SwitchToLoad, which resets the run.
void CApp::LaunchStage(const String& stage, const SFloorRequest& request) {
  // Before anything of the floor is recorded, reported, built or paid.
  if (!AcceptFloorRequest(this, request)) return;
  // Kept in the context, where GetFloorRequest hands it to the other screens as the floor last
  // asked for.
  m_spContext->m_FloorRequest = request;
  if (const CDBNodePtr current = GetDBNode(this, "current_game")) {
    current->SetBool("oldworld", false);
    current->SetString("mission", stage.GetCStr());
  }
  if (const CDBNodePtr game = GetCurrentGameNode()) {
    game->SetString("stage_path", kStagePath);
    game->SetBool("is_cutscene", false);
    game->SetString("go_after_cutscene", "");
    // SetCurrentStage gets the first try. When it answers false, the name is written directly, so
    // the "stage" value is set for a name it does not take as well.
    if (!SetCurrentStage(stage)) game->SetString("stage", stage.GetCStr());
  }
  if (m_pAnalytics) {
    const SFloorEvent floor = CurrentFloorStartEvent();
    // The event is built in the statement above, before the floor is marked as started. The flag
    // is true for the profile's first start of the floor and false for a repeat.
    m_pAnalytics->ReportFloorStart(floor, MarkFloorStarted());
  }
  SwitchToLoad(request);
}

void CApp::GoHome() {
  // Leaving counts as a floor's end with the cause "abort". It is reported before the switch is
  // asked for, while the current game still describes the floor being left.
  if (m_pAnalytics) m_pAnalytics->ReportFloorDeath(GetCurrentFloorEvent(), String("abort"), 0);
  GetStates().Switch("MENU", nullptr, false);
}

void CApp::RateGame(const CDBCommandCall& call) {
  if (CountOf(call) < 2) {
    Print("Usage: rate_game <int>\r\n");
    return;
  }
  // Action 0 means "Not Now", 1 means "Rate", and every other number means "Never". So "rate_game
  // 2" opens no page but still stops later prompts.
  const CDBNodePtr root = m_spDatabase ? m_spDatabase->GetRoot() : CDBNodePtr();
  const i32 action = Arg(call, 1).ToInt();
  const char* label = "Never";
  if (action == 0) {
    label = "Not Now";
    // Only the countdown is set and "rate_game_shown" is left alone, so MaybeShowRateGame can
    // answer true again once the countdown has run out.
    m_spContext->m_fRatePromptCountdown = kRatePromptNotNow;
  } else {
    if (action == 1) {
      label = "Rate";
      CDBURL address = ParamURL(kRateAddress);
      const String text = CDBNode::GetStringByURL(root, address, String::GetEmpty());
      if (CPlatform* platform = GetPlatform()) platform->OpenURL(text, false);
    }
    // Reached for both "Rate" and "Never": setting this flag makes MaybeShowRateGame answer false
    // from then on. It is written only when the settings node exists.
    CDBURL shown = ParamURL(kRateShown);
    if (root && root.ResolveURL(shown)) CDBNode::SetBoolByURL(root, shown, true);
  }
  if (m_pAnalytics) m_pAnalytics->ReportRateGameShown(String(label));
}

void CApp::SignInOut() {
  CPlatform* platform = GetPlatform();
  CLeaderboards* network = platform ? platform->GetLeaderboards() : nullptr;
  // While the network reports itself busy the command does nothing, so a repeated press does not
  // ask for the opposite change in the middle of a request.
  if (!network || network->IsBusy(1)) return;
  if (!network->IsLoggedIn()) {
    network->SignIn(String(), String());
  } else {
    network->SignOut();
  }
}

void CApp::OpenWebAddress(const CDBCommandCall& call) {
  const CDBNodePtr root = m_spDatabase ? m_spDatabase->GetRoot() : CDBNodePtr();
  const String& argument = Arg(call, 1);
  CDBURL url = ParamURL(argument.GetCStr());
  // The argument is tried as a database parameter first, so "www /platform.url.rategame" opens the
  // address stored there. When that gives no text, the argument itself is used as the address.
  String text = root ? CDBNode::GetStringByURL(root, url, String::GetEmpty()) : String();
  if (text.IsEmpty()) text = argument;
  if (CPlatform* platform = GetPlatform()) platform->OpenURL(text, false);
}

}  // namespace vost
