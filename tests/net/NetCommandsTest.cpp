/*
 * Runs console lines through the database's command table and compares the exact text they print.
 * Line cuts the text into tokens, SConsole::Run passes them to the registered "net" command, and
 * the output is then taken from the log of that console's side. Single lines are checked against a
 * closed device first, then two consoles on one network go through opening, joining, chatting and
 * leaving. What one console does reaches the other after the network's Pump, so the order of lines
 * and pumps is part of each expectation.
 */
#include "NetTestSupport.h"

#include "database/DBTokens.h"
#include "net/NetCommands.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

namespace {

constexpr SNetMailboxKey kChatKey{FourCC("VOST"), FourCC("CHAT")};

// Printed whenever a line fits no sub-command or has the wrong arguments. "payload" and "version"
// also run, as the table below shows, but are not listed here.
const char* const kUsage =
    "net : Syntax: net <command> [arguments]\r\n"
    "net : \topen [inet|lan]\r\n"
    "net : \tclose\r\n"
    "net : \tstatus\r\n"
    "net : \tllist\r\n"
    "net : \tlin <id> <player_name>\r\n"
    "net : \tlin <lobby_name> <player_name>\r\n"
    "net : \tlout\r\n"
    "net : \trlist\r\n"
    "net : \trhost <room_name> <max_players>\r\n"
    "net : \trjoin <id>\r\n"
    "net : \trleave\r\n"
    "net : \trlock\r\n"
    "net : \trunlock\r\n"
    "net : \trupdate [player_info|room_info]\r\n"
    "net : \tplist\r\n"
    "net : \tpkick <id>\r\n"
    "net : \tchat <string>\r\n"
    "net : \tscript [host|join|stop [game_name]]\r\n"
    "net : \tmailbox\r\n";

/// The statement tokens of one console line, as the database grammar cuts it.
TArray<SToken> Line(const char* text) {
  struct SSink : ITokenSink {
    void OnToken(SToken& token) override {
      // The end token is left out, so the array holds just the words of the line.
      if (token.code != TOKEN_END) m_aTokens.Append(token);
    }
    TArray<SToken> m_aTokens;
  } sink;
  // The grammar has to be in place before Feed is given it.
  BuildDBGrammar();
  CTokenizer tokenizer;
  EXPECT_TRUE(tokenizer.Feed(text, GetDBGrammar(), &sink)) << text;
  return sink.m_aTokens;
}

/// One console: a player's side with its chat mailbox and the "net" command
/// registered in its database, printing to the side's log.
struct SConsole {
  // m_Commands keeps company with the manager, mailbox and log passed here, so those members must
  // exist first. Members are built in the order they are declared, not in the order of this list.
  explicit SConsole(CLoopbackNetwork& network)
      : m_Side(network, 1024), m_Chat(kChatKey), m_Commands(&m_Side.m_Manager, &m_Chat, &m_Side.m_Log) {
    // Without this the manager would have no mailbox for packets with the chat key, and the chat
    // counters checked below would stay at 0.
    m_Side.m_Manager.RegisterMailbox(&m_Chat);
    EXPECT_TRUE(m_Commands.Register(m_Side.m_Database));
  }

  /// Runs the line through the command table; what was printed since the
  /// last call.
  std::string Run(const char* line) {
    // RunCommand must succeed even for lines that just print the syntax: a wrong sub-command is
    // handled by "net" itself and is not an unknown command.
    EXPECT_TRUE(m_Side.m_Database.RunCommand(CDBNodePtr(&m_Side.m_Database), Line(line))) << line;
    return m_Side.m_Log.Take();
  }

  // This order matters: the side comes before the commands that point into it and, since members
  // are destroyed in reverse, also outlives them.
  SNetSide m_Side;
  CNetMailbox m_Chat;
  CNetCommands m_Commands;
};

TEST(NetCommands, LinesSelectTheirSubCommandOrPrintTheSyntax) {
  const char* const kMailbox =
      "VOST:CHAT:\r\n"
      "Packets in/out....: 0 / 0\r\n"
      "Bytes in/out......: 0 / 0\r\n"
      "Max size in/out...: 0 / 0\r\n\r\n";
  // A sub-command may be shortened, and a prefix shared by several picks one of them: "p" lists
  // players while "pa" is payload, "l" lists lobbies while "lo" logs out. A word longer than the
  // name, such as "closer", does not match. The word count and argument kinds are checked before
  // the state of the network, so "pkick 3" gives the syntax even with no room.
  const struct {
    const char* line;
    const char* output;
  } cases[] = {
      {"net", kUsage},
      {"net xyz", kUsage},
      {"net \"\"", kUsage},
      {"net Close", kUsage},  // case-sensitive
      {"net closer", kUsage},
      {"net chat hello world", kUsage},  // one word too many
      {"net pkick 3", kUsage},
      {"net open", kUsage},
      {"net open inet extra", kUsage},
      {"net lin main 7", kUsage},  // a numeric player name
      {"net pa", kUsage},
      {"net rupdate xyz", kUsage},
      {"net c", ""},
      {"net l", ""},  // no device: no lobby list, and nothing printed
      {"net lo", "netman : leave lobby : network device not open.\r\n"},
      {"net m", kMailbox},
      {"net p", "netman : list players : not connected to a room.\r\n"},
      {"net pa 100", "\r\nPayload too large.\r\n"},  // outside a room
      {"net payload 5000", "\r\nPayload too large.\r\n"},
      {"net payload -1", "\r\nPayload too large.\r\n"},
      {"net r", "netman : list room : not connected to a lobby.\r\n"},
      {"net rl", "netman : list room : not connected to a lobby.\r\n"},
      {"net rle", "netman : leave room : network device not open.\r\n"},
      {"net rj 2", "netman : join room : not connected to a lobby.\r\n"},
      {"net rh arena abc", "netman : host room : not connected to a lobby.\r\n"},
      {"net ru", ""},
      {"net rupdate", "netman : WriteRoomInfo: ERROR: only host can write roominfo.\r\n"},
      {"net rupdate r", "netman : WriteRoomInfo: ERROR: only host can write roominfo.\r\n"},
      {"net rupdate p", ""},
      {"net rupdate \"\"", ""},  // the empty word selects player_info
      {"net status", "Network...........: Closed.\r\n"},
      {"net s", "Network...........: Closed.\r\n"},
      {"net sc", "Net Script...........: STOPPED."},
      {"net version 1 2", "Version set to 1 2 0\r\n"},
      {"net version 0x10 2 3", "Version set to 16 2 3\r\n"},
      {"net version", "Version set to 0 0 0\r\n"},
  };
  for (const auto& c : cases) {
    // Each line gets its own network and console, so a version or script set by one row cannot
    // change the output of another.
    CLoopbackNetwork network;
    SConsole console(network);
    EXPECT_EQ(console.Run(c.line), c.output) << c.line;
  }
}

TEST(NetCommands, VersionsReachTheManager) {
  CLoopbackNetwork network;
  SConsole console(network);
  console.Run("net version 0x10 2 3");
  const CNetManager& manager = console.m_Side.m_Manager;
  // The three numbers are own, lowest and highest version, in that order, and hexadecimal is
  // accepted: 0x10 is 16.
  EXPECT_EQ(manager.GetOwnVersion(), 16);
  EXPECT_EQ(manager.GetLowestVersion(), 2);
  EXPECT_EQ(manager.GetHighestVersion(), 3);
  // Numbers left out count as 0 and do not keep their old value: the highest version goes from 3
  // back to 0.
  console.Run("net version -4");
  EXPECT_EQ(manager.GetOwnVersion(), -4);
  EXPECT_EQ(manager.GetHighestVersion(), 0);
}

TEST(NetCommands, ScriptRequestsAreSetAndReportedWithoutLineEnd) {
  CLoopbackNetwork network;
  SConsole console(network);
  // The rows share one console, so each starts from the state the row before it left. An empty
  // first word selects host, a missing game name becomes "default", and words after the name are
  // ignored.
  const struct {
    const char* set;
    const char* report;
  } cases[] = {
      {"net script host", "Net Script...........: Host 'default' step 0."},
      {"net script j lobbygame", "Net Script...........: Join 'lobbygame' step 0."},
      {"net script \"\" arena extra", "Net Script...........: Host 'arena' step 0."},
      {"net script stop", "Net Script...........: STOPPED."},
      {"net script xyz", "Net Script...........: STOPPED."},
  };
  for (const auto& c : cases) {
    // Setting a request prints nothing. The second line, without arguments, reports it and leaves
    // it unchanged.
    EXPECT_EQ(console.Run(c.set), "") << c.set;
    EXPECT_EQ(console.Run("net script"), c.report) << c.set;
  }
  // The name "arena" from the third row is gone by now, so a request without a name does not keep
  // the earlier one.
  EXPECT_EQ(console.m_Commands.GetScriptGameName(), "default");
  EXPECT_EQ(console.m_Commands.GetScriptMode(), CNetCommands::kScriptStopped);
}

// The two consoles share one network, and each Pump is the point where one side sees what the
// other did. The exact texts depend on the order of the lines: host joins before guest, so bob
// gets the first number drawn and ann the second.
TEST(NetCommands, TwoConsolesHostJoinChatAndLeave) {
  CLoopbackNetwork network;
  network.AddLobby("main");
  network.AddLobby("spare");
  SConsole host(network);
  SConsole guest(network);
  // Both clocks read 0: each Open seeds the shared generator with 0, and the
  // two lobby joins draw 38 and then 7719.
  EXPECT_EQ(host.Run("net open lan"), "netman : Opening lan... done.\r\n");
  // No Pump has run since the open, so the device is still opening although the command has
  // already printed "done".
  EXPECT_EQ(host.Run("net s"), "Network...........: Opening lan...\r\n");
  guest.Run("net open lan");
  network.Pump();
  EXPECT_EQ(host.Run("net llist"), "\r\n  #\tname\t\r\n\r\n  0\tmain\r\n  1\tspare\r\n\r\n2 lobby servers found.\r\n");
  EXPECT_EQ(host.Run("net lin 0 bob"), "netman : Joining lobby #0 \"main\" as \"bob@38\".\r\n");
  // The number after "@" belongs to the name used on the network. Status and player list show the
  // name without it, while the join messages show it in full.
  EXPECT_EQ(host.Run("net status"), "Network...........: lan\r\nLobby.............: Logging in bob @ main ...\r\n");
  EXPECT_EQ(guest.Run("net lin main ann"), "netman : Joining lobby \"main\" as \"ann@7719\".\r\n");
  network.Pump();

  EXPECT_EQ(host.Run("net rhost arena 8"), "netman : hosting room \"arena\" with max 8 players.\r\n");
  network.Pump();
  EXPECT_EQ(host.m_Side.m_Log.Take(), "netman : Player \"bob@38\" joined.\r\n");
  EXPECT_EQ(host.Run("net rlock"), "");  // once the room is made: making it resets the lock
  EXPECT_EQ(host.Run("net status"),
            "Network...........: lan\r\n"
            "Lobby.............: main\r\n"
            "Player............: bob\r\n"
            "Room..............: arena\r\n"
            "Last error........: OK\r\n"
            "Packets in/out....: 0 / 0\r\n"
            "Bytes in/out......: 0 / 0\r\n"
            "Max size in/out...: 0 / 0\r\n"
            "\r\n");

  // The list shows 0000 where the host typed arena, and leaves out the part after the bar that the
  // join message prints as "0000|0". Joining by the typed name still finds the room.
  EXPECT_EQ(guest.Run("net rlist"), "\r\n  #\tname\tplayers/max\r\n\r\n  0\t0000\t1/8\r\n\r\n1 rooms found.\r\n");
  // One room is listed, so 0 is the highest valid index.
  EXPECT_EQ(guest.Run("net rjoin 1"), "netman : join room : invalid room index 1.\r\n");
  EXPECT_EQ(guest.Run("net rjoin arena"), "netman : Joining room \"0000|0\".\r\n");
  network.Pump();
  EXPECT_EQ(host.m_Side.m_Log.Take(), "netman : Player \"ann@7719\" joined.\r\n");
  EXPECT_EQ(guest.m_Side.m_Log.Take(), "netman : Info locked.\r\n");
  // The letters in the LH column mark two things at once: H the host and L the player on this
  // console, here ann.
  EXPECT_EQ(guest.Run("net plist"),
            "\r\n  #\tID         LH\tname\r\n"
            "  0\t0x00000001  H\tbob\r\n"
            "  1\t0x00000002 L \tann\r\n"
            "\r\n2 players found.\r\n");

  // "ch" is long enough to mean chat, where "c" closes the device. The quotes make the text one
  // word, as two words would print the syntax.
  EXPECT_EQ(guest.Run("net ch \"hello world\""), "");
  EXPECT_EQ(guest.Run("net payload 100"), "\r\nPayload sent.\r\n");
  network.Pump();
  // The payload is announced in the log, but the chat text is not: it goes to the mailbox.
  EXPECT_EQ(host.m_Side.m_Log.Take(), "netman : Payload recieved : 100 bytes.\r\n");
  // One packet is counted, so the payload did not pass through this mailbox. The 12 bytes are one
  // more than the 11 characters of the text, so the packet's header words are not included.
  EXPECT_EQ(host.Run("net mailbox"),
            "VOST:CHAT:\r\n"
            "Packets in/out....: 1 / 0\r\n"
            "Bytes in/out......: 12 / 0\r\n"
            "Max size in/out...: 12 / 0\r\n\r\n");

  EXPECT_EQ(guest.Run("net rleave"), "");
  // The first rleave already cleared the room on this side without a Pump, so the second finds
  // none.
  EXPECT_EQ(guest.Run("net rleave"), "netman : leave room : not in a room.\r\n");
  EXPECT_EQ(guest.Run("net lout"), "");
  // Leaving the lobby keeps the device open, which is why the network line still reads "lan" until
  // the close below.
  EXPECT_EQ(guest.Run("net status"), "Network...........: lan\r\nLobby.............: Logged out.\r\n");
  EXPECT_EQ(guest.Run("net c"), "netman : Closing lan... done.\r\n");
  EXPECT_EQ(guest.Run("net status"), "Network...........: Closed.\r\n");
  network.Pump();
  // The host hears of the departure at this Pump and prints one line for it, although the guest
  // left the room, the lobby and the network in turn.
  EXPECT_EQ(host.m_Side.m_Log.Take(), "netman : Player \"ann\" left.\r\n");
}

}  // namespace
