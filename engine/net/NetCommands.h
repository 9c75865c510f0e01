#pragma once

// CNetCommands: the console command "net" (id 0 of the engine's command set),
// a developer tool that drives the network manager by hand: it opens and
// closes a device, joins and leaves lobbies and rooms, hosts, locks, lists
// lobbies, rooms, players and mailboxes, sends chat lines and test payloads,
// sets the room versions, reports the connection state and keeps a net-script
// request (host or join a named game) that nothing else acts on yet. It adds
// no logic of its own beyond choosing the operation and printing plain
// tab-separated text; the manager prints its own "netman : " lines.
//
// Argument 1 picks the sub-command: a word selects a keyword when it is a
// leading part of it, letter case included ("r" is "rlist", "rle" is
// "rleave"). Keywords sharing a first letter are tried in a fixed order; one
// whose argument count does not fit passes the word on to the next. A line
// that selects nothing prints the syntax text. Argument n is token n (token 0
// is "net"); a token past the end reads as the empty text; a numeric token is
// an integer or real constant of the database grammar.
//
// Output goes to the console log given to the constructor, each text ending
// as printed (no line end is added). The manager, the chat mailbox and the
// log are not owned and must outlive this object; the chat mailbox and the log
// may be null. Allocates the listener's callback at construction. Main thread
// only.

#include "database/NamedTable.h"
#include "database/Tokenizer.h"
#include "foundation/Array.h"
#include "foundation/Log.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "net/NetMailbox.h"
#include "net/NetManager.h"

namespace vost {

class CDBManager;

class CNetCommands {
 public:
  /// The id of "net" in the engine's command set.
  static constexpr u32 kCommandId = 0;

  enum EScriptMode : u32 { kScriptStopped = 0, kScriptHost = 1, kScriptJoin = 2 };

  CNetCommands(CNetManager* manager, CNetMailbox* chat, ILog* log);
  CNetCommands(const CNetCommands&) = delete;
  CNetCommands& operator=(const CNetCommands&) = delete;

  /// Registers "net" (help "Network...") in the command table of `database`,
  /// with this object as its owner; false when the table cannot take it.
  bool Register(CDBManager& database);

  /// Runs one command line: token 0 is the command word, the rest are the
  /// arguments.
  void Run(const TArray<SToken>& tokens);
  /// The syntax text, twenty lines.
  void PrintUsage();

  // The net-script request: "net script host|join|stop [game]".
  u32 GetScriptStep() const { return m_uScriptStep; }
  u32 GetScriptMode() const { return m_uScriptMode; }
  const String& GetScriptGameName() const { return m_sScriptGame; }

 private:
  class CArgs;

  void OnCommand(const CDBCommandCall& call, CContext* context);
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

  void ListLobbies();
  void ListRooms();
  void ListPlayers();
  void ListMailboxes();
  void JoinLobby(const CArgs& args);
  void UpdateInfo(const CArgs& args);
  void PrintStatus();
  /// The three in/out lines and an empty one.
  void PrintStats(const SNetStats& stats);
  void Script(const CArgs& args);
  void SetVersion(const CArgs& args);

  CNetManager* m_pManager;
  CNetMailbox* m_pChat;
  ILog* m_pLog;
  CDBCommandListener m_Listener;
  u32 m_uScriptStep = 0;
  u32 m_uScriptMode = kScriptStopped;
  String m_sScriptGame;
};

}  // namespace vost
