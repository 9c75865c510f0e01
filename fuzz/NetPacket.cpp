// Fuzz target: the network packet reader, from a peer's bytes to the manager.
//
// Three players share a loopback network in one room (common/NetRoom.h):
// player 1 hosts, players 2 and 3 joined; every player has a game mailbox
// open.
//
// Input: one mode byte, then the byte stream one peer sends to one player.
// Mode bits 0-1 pick the receiver (the host, player 2 or player 3), bits 2-3
// the sender it comes from (player 1, 2 or 3, or 0x99, a player not in the
// room), bits 4-6 the size of the pieces it arrives in; with bit 7 the host
// has locked the room first. The pieces go through the receiver's device,
// whose packet assembler cuts them into packets and hands those to the
// manager (OnNetPacket, Dispatch): the manager's own messages, player and
// room info packages, clock messages and mailbox messages. Whatever the
// players answer is delivered too, and afterwards every player announces its
// state to the room, so what was read is written and read again. Beyond not
// crashing or hanging, it checks that a mailbox is handed only payloads of
// at most 4096 bytes whose bytes can all be read, and that nothing allocated
// is kept once the players are gone.

#include "common/FuzzCheck.h"
#include "common/NetRoom.h"
#include "foundation/Memory.h"

#include <cstdint>
#include <cstdlib>

using namespace vost;
using vost::fuzz::Check;

namespace {

using fuzz::SNetPlayer;
using fuzz::SNetRoom;

constexpr u32 kPieces[8] = {1, 2, 7, 12, 13, 512, kNetMaxPacket, 0xffffffffu};

void Run(const u8* data, u32 size, u8 mode) {
  SNetRoom room;
  for (SNetPlayer* player : room.m_aPlayers) Check(player->m_Manager.GetRoomStatus() == 1);
  if (mode & 0x80) {
    room.m_Host.m_Manager.LockRoom();
    room.m_Host.m_Manager.SyncRoomState(false, true, 0);
    room.m_Network.Pump();
  }
  SNetPlayer& receiver = *room.m_aPlayers[(mode & 3) % 3];
  const u32 from = (mode >> 2) & 3;
  const u32 sender = from < 3 ? room.m_aPlayers[from]->m_Device.GetPlayerId() : 0x99;
  const u32 piece = kPieces[(mode >> 4) & 7];
  for (u32 at = 0; at < size;) {
    const u32 n = size - at < piece ? size - at : piece;
    receiver.m_Device.Receive(sender, data + at, n);
    at += n;
    if (piece >= 13) room.m_Network.Pump();
  }
  room.m_Network.Pump();
  for (SNetPlayer* player : room.m_aPlayers) {
    player->m_Manager.SyncRoomState(true, true, 0);
    room.m_Network.Pump();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data + 1, static_cast<u32>(size - 1), data[0]);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
