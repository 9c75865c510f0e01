/*
 * Turns the "net" command into calls on a network manager and prints the manager's lists and
 * status as text. The command database calls the bound listener, which hands the tokens to Run;
 * Run looks the second token up in a keyword table, where each row carries its own rule for the
 * arguments, and then calls the manager or a helper here. A line that fits no row prints the
 * usage. Only the script mode, step and game name are kept here; lobby, room and player data are
 * asked from the manager anew for each command.
 */
#include "net/NetCommands.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBTokens.h"
#include "foundation/Assert.h"

#include <cstdarg>
#include <cstring>

namespace vost {

namespace {

// Print writes here when no log was given, so it has a log object in either case.
CStdLog g_SilentLog;

/// `word` is a leading part of `keyword` (the empty word of every keyword),
/// letter case included.
bool Selects(const String& word, const char* keyword) {
  const size_t length = static_cast<size_t>(word.GetLength());
  return length <= std::strlen(keyword) && std::strncmp(word.GetCStr(), keyword, length) == 0;
}

/// Token n is an integer or real constant.
bool IsNumeric(const TArray<SToken>& tokens, u32 n) {
  // The range test comes first, so asking about a token past the end answers false instead of
  // reading outside the array.
  return n < tokens.GetCount() && (tokens[n].code == TOKEN_INT || tokens[n].code == TOKEN_REAL);
}

}  // namespace

/// The tokens of one command line, read as arguments.
class CNetCommands::CArgs {
 public:
  // Keeps a reference, not a copy: the token array must outlive this object and every string or
  // pointer taken from it. Run builds one on its stack for the length of one command.
  explicit CArgs(const TArray<SToken>& tokens) : m_Tokens(tokens) {}

  /// Tokens, the command word included.
  u32 Count() const { return m_Tokens.GetCount(); }
  /// The text of token n; empty past the end.
  const String& Text(u32 n) const { return n < Count() ? m_Tokens[n].text : String::GetEmpty(); }
  const char* CStr(u32 n) const { return Text(n).GetCStr(); }
  i32 Int(u32 n) const { return Text(n).ToInt(); }
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the free function.
  bool IsNumeric(u32 n) const { return vost::IsNumeric(m_Tokens, n); }

 private:
  const TArray<SToken>& m_Tokens;
};

namespace {

// Run's switch has a case for each value and no default, so a new value needs a case there as well
// as a row in kKeywords.
enum class ESub {
  Close,
  Chat,
  LobbyList,
  LobbyIn,
  LobbyOut,
  Mailbox,
  Open,
  PlayerList,
  Payload,
  RoomList,
  RoomJoin,
  RoomLeave,
  RoomHost,
  RoomLock,
  RoomUnlock,
  RoomUpdate,
  Status,
  Script,
  Version,
};

/// A keyword, what it selects and the argument count it needs.
struct SKeyword {
  const char* m_pWord;
  ESub m_eSub;
  // Judges the whole line, keyword included. On false Run goes on to the next row; with the
  // present table no later row fits a refused word, so the refusal ends in the usage text.
  bool (*m_pAccepts)(const TArray<SToken>& tokens);
};

bool AnyCount(const TArray<SToken>&) { return true; }
// The count includes "net" and the keyword, which leaves one argument. "net chat hello" has three
// tokens and passes; a text that arrives as two tokens makes four and is refused.
bool ThreeTokens(const TArray<SToken>& tokens) { return tokens.GetCount() == 3; }
bool FourTokens(const TArray<SToken>& tokens) { return tokens.GetCount() == 4; }

// "net lin 0 Bob" passes; "net lin 0 42" is refused and prints the usage.
bool LobbyInRule(const TArray<SToken>& tokens) {
  // A player name that reads as a number is no player name.
  return tokens.GetCount() == 4 && !IsNumeric(tokens, 3);
}

// Without an argument both infos are written. Otherwise the third token must begin one of the two
// words, as "p" or "room" do; tokens after it are ignored.
bool RoomUpdateRule(const TArray<SToken>& tokens) {
  if (tokens.GetCount() == 2) return true;
  return tokens.GetCount() >= 3 && (Selects(tokens[2].text, "player_info") || Selects(tokens[2].text, "room_info"));
}

// Grouped by first letter; within a group the first that fits wins.
const SKeyword kKeywords[] = {
    {"close", ESub::Close, AnyCount},        {"chat", ESub::Chat, ThreeTokens},
    {"llist", ESub::LobbyList, AnyCount},    {"lin", ESub::LobbyIn, LobbyInRule},
    {"lout", ESub::LobbyOut, AnyCount},      {"mailbox", ESub::Mailbox, AnyCount},
    {"open", ESub::Open, ThreeTokens},       {"plist", ESub::PlayerList, AnyCount},
    {"payload", ESub::Payload, ThreeTokens}, {"rlist", ESub::RoomList, AnyCount},
    {"rjoin", ESub::RoomJoin, ThreeTokens},  {"rleave", ESub::RoomLeave, AnyCount},
    {"rhost", ESub::RoomHost, FourTokens},   {"rlock", ESub::RoomLock, AnyCount},
    {"runlock", ESub::RoomUnlock, AnyCount}, {"rupdate", ESub::RoomUpdate, RoomUpdateRule},
    {"status", ESub::Status, AnyCount},      {"script", ESub::Script, AnyCount},
    {"version", ESub::Version, AnyCount},
};

}  // namespace

CNetCommands::CNetCommands(CNetManager* manager, CNetMailbox* chat, ILog* log)
    : m_pManager(manager), m_pChat(chat), m_pLog(log) {
  VOST_ASSERT(manager);
  // The binding refers to this object by address, so the object must stay alive and in place for
  // as long as the listener can be called.
  m_Listener.Bind(this, &CNetCommands::OnCommand);
}

// Registers under the same id that OnCommand compares with, and relies on the constructor having
// bound the listener already.
bool CNetCommands::Register(CDBManager& database) {
  return database.GetCommands().Register(kCommandId, "net", "Network...", m_Listener);
}

void CNetCommands::OnCommand(const CDBCommandCall& call, CContext*) {
  // Calls with another id, or without tokens, are dropped silently.
  if (call.m_uId == kCommandId && call.m_pTokens) Run(*call.m_pTokens);
}

// Arguments pass through C varargs, which do no conversion: callers hand over GetCStr() rather
// than a String and cast unsigned values to i32 to match %d.
void CNetCommands::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  (m_pLog ? m_pLog : &g_SilentLog)->Write(format, args);
  va_end(args);
}

void CNetCommands::PrintUsage() {
  static const char* const kLines[] = {
      "net : Syntax: net <command> [arguments]\r\n",
      "net : \topen [inet|lan]\r\n",
      "net : \tclose\r\n",
      "net : \tstatus\r\n",
      "net : \tllist\r\n",
      "net : \tlin <id> <player_name>\r\n",
      "net : \tlin <lobby_name> <player_name>\r\n",
      "net : \tlout\r\n",
      "net : \trlist\r\n",
      "net : \trhost <room_name> <max_players>\r\n",
      "net : \trjoin <id>\r\n",
      "net : \trleave\r\n",
      "net : \trlock\r\n",
      "net : \trunlock\r\n",
      "net : \trupdate [player_info|room_info]\r\n",
      "net : \tplist\r\n",
      "net : \tpkick <id>\r\n",
      "net : \tchat <string>\r\n",
      "net : \tscript [host|join|stop [game_name]]\r\n",
      "net : \tmailbox\r\n",
  };
  // Printed through "%s" so that a percent sign in a usage line would not be taken for a format.
  for (const char* line : kLines) Print("%s", line);
}

void CNetCommands::Run(const TArray<SToken>& tokens) {
  const CArgs args(tokens);
  const SKeyword* selected = nullptr;
  // An empty word is a leading part of every keyword and would select the first row, "close"; it
  // must get the usage instead.
  if (args.Count() >= 2 && !args.Text(1).IsEmpty()) {
    // Table order settles short forms. "net l" is llist, "net li 0 Bob" is lin, "net rl" is rlist,
    // "net rlo" is rlock and "net ru" is runlock, so rupdate needs at least "rup". A row put
    // before others can take over their short forms.
    for (const SKeyword& keyword : kKeywords) {
      if (Selects(args.Text(1), keyword.m_pWord) && keyword.m_pAccepts(tokens)) {
        selected = &keyword;
        break;
      }
    }
  }
  if (!selected) {
    PrintUsage();
    return;
  }

  CNetManager& manager = *m_pManager;
  switch (selected->m_eSub) {
    case ESub::Close:
      manager.Close();
      break;
    case ESub::Chat:
      // The extra byte is the terminating zero, so "hi" goes out as 3 bytes. Without a chat
      // mailbox the command does nothing.
      if (m_pChat) m_pChat->Send(args.CStr(2), static_cast<u32>(args.Text(2).GetLength()) + 1);
      break;
    case ESub::LobbyList:
      ListLobbies();
      break;
    case ESub::LobbyIn:
      JoinLobby(args);
      break;
    case ESub::LobbyOut:
      manager.LeaveLobby();
      break;
    case ESub::Mailbox:
      ListMailboxes();
      break;
    case ESub::Open:
      manager.Open(args.Text(2));
      break;
    case ESub::PlayerList:
      ListPlayers();
      break;
    case ESub::Payload:
      // A negative size reads as one far above the limit.
      Print("%s", manager.SendPayload(static_cast<u32>(args.Int(2))) ? "\r\nPayload sent.\r\n"
                                                                     : "\r\nPayload too large.\r\n");
      break;
    case ESub::RoomList:
      ListRooms();
      break;
    case ESub::RoomJoin:
      // A number is taken as an index and anything else as a room name, as JoinLobby does for
      // lobbies.
      if (args.IsNumeric(2)) {
        manager.JoinRoomByIndex(args.Int(2));
      } else {
        manager.JoinRoom(args.CStr(2));
      }
      break;
    case ESub::RoomLeave:
      manager.LeaveRoom();
      break;
    case ESub::RoomHost:
      manager.HostRoom(args.CStr(2), args.Text(3).ToUInt());
      break;
    case ESub::RoomLock:
      manager.LockRoom();
      break;
    case ESub::RoomUnlock:
      manager.UnlockRoom();
      break;
    case ESub::RoomUpdate:
      UpdateInfo(args);
      break;
    case ESub::Status:
      PrintStatus();
      break;
    case ESub::Script:
      Script(args);
      break;
    case ESub::Version:
      SetVersion(args);
      break;
  }
}

void CNetCommands::JoinLobby(const CArgs& args) {
  if (args.IsNumeric(2)) {
    m_pManager->JoinLobbyByIndex(args.Int(2), args.CStr(3));
  } else {
    m_pManager->JoinLobby(args.CStr(2), args.CStr(3));
  }
}

void CNetCommands::UpdateInfo(const CArgs& args) {
  // Only the host may write the room info; the manager says so otherwise.
  if (args.Count() == 2) {
    m_pManager->WritePlayerInfo();
    m_pManager->WriteRoomInfo();
  } else if (Selects(args.Text(2), "player_info")) {
    m_pManager->WritePlayerInfo();
  } else {
    // RoomUpdateRule let only the two words through, so what is not player_info is room_info here.
    m_pManager->WriteRoomInfo();
  }
}

void CNetCommands::ListLobbies() {
  const CDBNodePtr list = m_pManager->GetLobbyList();
  // No list prints nothing at all, while an empty one still prints the heading and a count of 0.
  if (!list) return;
  Print("\r\n  #\tname\t\r\n\r\n");
  const u32 count = list.GetChildCount();
  // The number shown is the position in the list, counted from 0.
  for (u32 i = 0; i < count; ++i) Print("  %d\t%s\r\n", static_cast<i32>(i), list.GetChild(i).GetName().GetCStr());
  Print("\r\n%d lobby servers found.\r\n", static_cast<i32>(count));
}

void CNetCommands::ListRooms() {
  const CDBNodePtr list = m_pManager->GetRoomList();
  if (!list) return;
  Print("\r\n  #\tname\tplayers/max\r\n\r\n");
  const u32 count = list.GetChildCount();
  for (u32 i = 0; i < count; ++i) {
    const CDBNodePtr room = list.GetChild(i);
    Print("  %d\t%s\t%d/%d\r\n", static_cast<i32>(i), room.GetName().GetCStr(),
          static_cast<i32>(room->GetUI32("players", 0)), static_cast<i32>(room->GetUI32("max_players", 0)));
  }
  Print("\r\n%d rooms found.\r\n", static_cast<i32>(count));
}

void CNetCommands::ListPlayers() {
  const CDBNodePtr list = m_pManager->GetPlayerList();
  if (!list) return;
  const u32 me = m_pManager->GetMyPlayerId();
  const u32 host = m_pManager->GetHostPlayerId();
  Print("\r\n  #\tID         LH\tname\r\n");
  const u32 count = list.GetChildCount();
  for (u32 i = 0; i < count; ++i) {
    const CDBNodePtr player = list.GetChild(i);
    // The id is stored as a signed integer; the cast gives it the type of the manager's ids for
    // the comparisons and for the hex output. A player without an id reads as 0.
    const u32 id = static_cast<u32>(player->GetInt("id", 0));
    // L marks the own player and H the host; a player who hosts the room shows both letters.
    Print("  %d\t0x%08x %c%c\t%s\r\n", static_cast<i32>(i), id, id == me ? 'L' : ' ', id == host ? 'H' : ' ',
          player->GetString("name", String()).GetCStr());
  }
  Print("\r\n%d players found.\r\n", static_cast<i32>(count));
}

void CNetCommands::ListMailboxes() {
  for (const auto& link : m_pManager->GetMailboxTable()) {
    Print("%s\r\n", CNetManager::KeyToText(link.m_key));
    PrintStats(link.m_value->GetStats());
  }
}

void CNetCommands::PrintStats(const SNetStats& stats) {
  Print("Packets in/out....: %d / %d\r\n", static_cast<i32>(stats.m_uPacketsIn), static_cast<i32>(stats.m_uPacketsOut));
  Print("Bytes in/out......: %d / %d\r\n", static_cast<i32>(stats.m_uBytesIn), static_cast<i32>(stats.m_uBytesOut));
  Print("Max size in/out...: %d / %d\r\n", static_cast<i32>(stats.m_uLargestIn), static_cast<i32>(stats.m_uLargestOut));
  Print("\r\n");
}

// Reports from the outside in: network, lobby, room. A network or lobby that is not connected ends
// the report, since the lines below depend on it. The room's state does not: its cases break, so
// the last error and the statistics follow even outside a room.
void CNetCommands::PrintStatus() {
  CNetManager& manager = *m_pManager;
  Print("Network...........: ");
  switch (manager.GetNetworkStatus()) {
    case kNetStatusConnecting:
      Print("Opening %s...\r\n", manager.GetNetworkName());
      return;
    case kNetStatusConnected:
      Print("%s\r\n", manager.GetNetworkName());
      break;
    default:
      Print("Closed.\r\n");
      return;
  }

  Print("Lobby.............: ");
  switch (manager.GetLobbyStatus()) {
    case kNetStatusConnecting:
      Print("Logging in %s @ %s ...\r\n", manager.GetPlayerName(), manager.GetLobbyName());
      return;
    case kNetStatusConnected:
      Print("%s\r\n", manager.GetLobbyName());
      break;
    default:
      Print("Logged out.\r\n");
      return;
  }

  Print("Player............: %s\r\n", manager.GetPlayerName());
  Print("Room..............: ");
  switch (manager.GetRoomStatus()) {
    case kNetStatusConnecting:
      Print("Connecting to %s...\r\n", manager.GetRoomName().GetCStr());
      break;
    case kNetStatusConnected:
      Print("%s\r\n", manager.GetRoomName().GetCStr());
      break;
    default:
      Print("Not connected.\r\n");
      break;
  }
  Print("Last error........: %s\r\n", manager.GetLastErrorText());
  PrintStats(*manager.GetStats());
}

void CNetCommands::Script(const CArgs& args) {
  // The bare command only reports and leaves the script as it is; any further token resets it.
  if (args.Count() == 2) {
    Print("Net Script...........: ");
    if (m_uScriptMode == kScriptHost) {
      Print("Host '%s' step %d.", m_sScriptGame.GetCStr(), static_cast<i32>(m_uScriptStep));
    } else if (m_uScriptMode == kScriptJoin) {
      Print("Join '%s' step %d.", m_sScriptGame.GetCStr(), static_cast<i32>(m_uScriptStep));
    } else {
      Print("STOPPED.");
    }
    return;
  }
  // Step, mode and game are reset before the word is read, so "stop", or a word that begins
  // neither "host" nor "join", leaves the script stopped. "net script h arena" gives host mode,
  // step 0, game "arena"; without the fourth token the game is "default".
  m_uScriptStep = 0;
  m_uScriptMode = kScriptStopped;
  m_sScriptGame = "default";
  if (Selects(args.Text(2), "host")) {
    m_uScriptMode = kScriptHost;
  } else if (Selects(args.Text(2), "join")) {
    m_uScriptMode = kScriptJoin;
  }
  if (args.Count() >= 4) m_sScriptGame = args.Text(3);
}

// The table accepts any count for this keyword, so a number left out is read from an empty text
// rather than refused. The line printed shows the three values as they were passed on.
void CNetCommands::SetVersion(const CArgs& args) {
  const i32 own = args.Int(2);
  const i32 lowest = args.Int(3);
  const i32 highest = args.Int(4);
  m_pManager->SetVersion(own, lowest, highest);
  Print("Version set to %d %d %d\r\n", own, lowest, highest);
}

}  // namespace vost
