// CNetManager: devices, the "net" nodes, mailboxes, packets out and in, and
// device events.

#include "net/NetManager.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/VariantFactory.h"
#include "foundation/QuickRand.h"
#include "foundation/Runtime.h"
#include "net/NetManagerNodes.h"

#include <cstdarg>
#include <cstring>

namespace vost {

namespace {

CStdLog g_SilentLog;

// Checks the four bytes of a key word as characters: 0x31 holds '1' and answers true, 0x41 holds
// 'A' and answers false.
bool HasDecimalDigit(u32 word) {
  for (u32 shift = 0; shift < 32; shift += 8) {
    const u32 c = (word >> shift) & 0xff;
    if (c >= '0' && c <= '9') return true;
  }
  return false;
}

}  // namespace

CNetManager::CNetManager(CDBManager* database, IClock* clock, ILog* log)
    : m_pDatabase(database),
      m_pClock(clock),
      m_pLog(log),
      m_PayloadRegistry(CDBManager::kFileTag, CDBManager::kFileVersion, CDBManager::kFileVersion) {
  m_PayloadRegistry.Insert(&CDBNode::ms_ClassRecord);
  CVariantFactory::RegisterBasicTypes(m_PayloadRegistry);
}

CNetManager::~CNetManager() {
  // A device left open would call back into freed memory.
  Close();
  // A mailbox may outlive the manager; with its pointer cleared, its later sends and its
  // destructor do not reach back here.
  for (auto& link : m_Mailboxes) link.m_value->m_pManager = nullptr;
  m_Mailboxes.Clear();
}

void CNetManager::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  (m_pLog ? m_pLog : &g_SilentLog)->Write(format, args);
  va_end(args);
}

// --- Devices -----------------------------------------------------------------

void CNetManager::RegisterDevice(CNetDevice* device) {
  if (!device) return;
  CNetDevice* old = nullptr;
  // The old device is only unfiled, not closed: if it is the open one, it stays open until Close
  // or the next Open.
  if (m_Devices.Find(device->GetName(), old)) m_Devices.Remove(device->GetName(), old);
  m_Devices.Insert(device->GetName(), device);
}

void CNetManager::Open(const String& name) {
  if (m_pDevice) Close();
  if (!m_spRequestTimer && m_pClock) m_spRequestTimer = m_pClock->CreateTimer();
  if (!m_spRoomClock && m_pClock) m_spRoomClock = m_pClock->CreateTimer();
  // Cleared before the device opens, so an error raised during its Open is not wiped afterwards.
  m_iLastStatus = 0;

  m_pDevice = m_Devices.Find(name, static_cast<CNetDevice*>(nullptr));
  if (!m_pDevice) {
    Print("netman : no network device named %s.\r\n", name.GetCStr());
  } else {
    Print("netman : Opening %s... ", name.GetCStr());
    const CDBNodePtr platform = CDBNodePtr(m_pDatabase).ResolveChild("platform");
    const i32 gameId = platform ? platform->GetInt("game_uid", 0) : 0;
    m_pDevice->SetLog(m_pLog);
    m_pDevice->Open(gameId, this);
    Print("done.\r\n");
  }

  RebuildNodes();
  m_bLocked = 0;
  m_bPlayerInfoChanged = 0;
  m_bRoomInfoChanged = 0;
  ResetClockState();
  m_bAnswerClock = 1;
  m_fClockReset = 0.0f;
  // Without a clock the seed is 0, so the random sequence starts the same at each open.
  QuickRand::Seed(m_pClock ? m_pClock->GetElapsedMs() : 0);
}

void CNetManager::RebuildNodes() {
  m_NetNode = NetNodes::FindOrAdd(CDBNodePtr(m_pDatabase), "net");
  m_LobbyList = NetNodes::Replace(m_NetNode, "lobby_list");
  m_RoomList = NetNodes::Replace(m_NetNode, "room_list");
  m_PlayerList = NetNodes::Replace(m_NetNode, "player_list");
  m_PlayerInfo = NetNodes::FindOrAdd(m_NetNode, "playerinfo");
  m_RoomInfo = NetNodes::FindOrAdd(m_NetNode, "roominfo");
  NetNodes::Empty(m_PlayerInfo);
  NetNodes::Empty(m_RoomInfo);
}

void CNetManager::Close() {
  if (!m_pDevice) return;
  Print("netman : Closing %s... ", m_pDevice->GetName().GetCStr());
  // The device still has its log and is still the current one while it closes; both are taken away
  // only afterwards.
  m_pDevice->Close();
  m_pDevice->SetLog(nullptr);
  m_pDevice = nullptr;
  Print("done.\r\n");
}

i32 CNetManager::GetNetworkStatus() { return m_pDevice ? m_pDevice->GetState() : kNetStatusNone; }

const char* CNetManager::GetNetworkName() const { return m_pDevice ? m_pDevice->GetName().GetCStr() : ""; }

// --- Mailboxes and packets ---------------------------------------------------

void CNetManager::RegisterMailbox(CNetMailbox* mailbox) {
  VOST_ASSERT(mailbox);
  if (!mailbox) return;
  const SNetMailboxKey& key = mailbox->GetKey();
  // A mailbox that is already registered is refused and keeps its place; only a different mailbox
  // holding the key is displaced below.
  if (mailbox->m_pManager) {
    Print("netman : RegisterMailbox: Mailbox %d %d already registered!\r\n", static_cast<i32>(key.m_uTag),
          static_cast<i32>(key.m_uId));
    return;
  }
  CNetMailbox* holder = nullptr;
  if (m_Mailboxes.Find(key, holder)) {
    Print("netman : RegisterMailbox: MailboxID %d %d already registered!\r\n", static_cast<i32>(key.m_uTag),
          static_cast<i32>(key.m_uId));
    // Turns the displaced mailbox's sends into no-ops and keeps its destructor from calling
    // UnregisterMailbox.
    holder->m_pManager = nullptr;
    m_Mailboxes.Remove(key, holder);
  }
  mailbox->m_pManager = this;
  m_Mailboxes.Insert(key, mailbox);
}

void CNetManager::UnregisterMailbox(CNetMailbox* mailbox) {
  while (m_Mailboxes.Remove(mailbox->GetKey(), mailbox)) {
  }
}

void CNetManager::SendRaw(const SNetMailboxKey& key, const void* data, u32 size) {
  SendPacket(ETarget::All, 0, key, data, size);
}

// Lays out header and payload in the one send buffer, then hands the bytes over in pieces. A
// payload of 100 bytes gives a length of 112; with a chunk size of 50 the pieces are 50, 50 and
// 12. True means the pieces were handed over, not that they arrived.
bool CNetManager::SendPacket(ETarget target, u32 player, const SNetMailboxKey& key, const void* data, u32 size) {
  if (!m_spRoom || size > kNetMaxPayload) return false;
  u8* payload = m_aSendBuffer + kNetHeaderSize;
  // The payload may already lie in the send buffer (an info package written
  // there, or a message relayed from it).
  if (data && size > 0 && data != payload) std::memmove(payload, data, size);
  // Tested apart from the room because Close drops the device but leaves the room reference.
  if (!m_pDevice) return false;

  const u32 length = kNetHeaderSize + size;
  StoreNetU32(m_aSendBuffer, length);
  StoreNetU32(m_aSendBuffer + 4, key.m_uTag);
  StoreNetU32(m_aSendBuffer + 8, key.m_uId);

  // Held for the sends: a device may drop its side of the room meanwhile.
  const TSmartPtr<INetRoom> room = m_spRoom;
  const u32 chunk = m_pDevice->GetMaxChunkSize();
  for (u32 sent = 0; sent < length;) {
    const u32 left = length - sent;
    // A chunk size of 0 means no limit; taken literally, the piece would be 0 and the loop would
    // never end.
    const u32 piece = chunk == 0 || chunk > left ? left : chunk;
    const u8* bytes = m_aSendBuffer + sent;
    switch (target) {
      case ETarget::All:
        room->SendToAll(bytes, piece);
        break;
      case ETarget::Player:
        room->SendTo(player, bytes, piece);
        break;
      case ETarget::Host:
        room->SendToHost(bytes, piece);
        break;
    }
    sent += piece;
  }
  // Called once per packet, not per piece, with the header included.
  m_Stats.CountOut(length);
  return true;
}

void CNetManager::Dispatch(const SNetMessage& message) {
  // Tested before the table, so a mailbox registered under either tag would receive nothing from
  // here.
  if (message.m_uTag == kNetTagManager || message.m_uTag == kNetTagPlayerInfo) {
    HandleManagerMessage(message);
    return;
  }
  CNetMailbox* mailbox = m_Mailboxes.Find(SNetMailboxKey{message.m_uTag, message.m_uId}, nullptr);
  if (!mailbox) return;
  mailbox->m_Stats.CountIn(message.m_uSize);
  mailbox->m_ReceiveEvent.Fire(message, nullptr);
}

void CNetManager::OnNetPacket(u32 sender, const void* packet, u32 length) {
  const u8* bytes = static_cast<const u8*>(packet);
  // The size is checked before the length word is read, so a short packet is not read past its
  // end; the upper bound holds arrivals to what SendPacket can build.
  if (!bytes || length < kNetHeaderSize || length > kNetMaxPacket || LoadNetU32(bytes) != length) {
    Print("netman : Malformed packet from 0x%08x.\r\n", sender);
    return;
  }
  m_Stats.CountIn(length);
  SNetMessage message;
  message.m_uTag = LoadNetU32(bytes + 4);
  message.m_uId = LoadNetU32(bytes + 8);
  message.m_uSender = sender;
  message.m_uSize = length - kNetHeaderSize;
  message.m_pData = bytes + kNetHeaderSize;
  Dispatch(message);
}

// --- Device events -----------------------------------------------------------

void CNetManager::OnNetEvent(i32 code, void* data) {
  // A progress code clears an earlier error back to 0.
  m_iLastStatus = code < 0 ? code : 0;
  switch (code) {
    case NET_CONNECT:
      NetNodes::RemoveChildren(m_LobbyList);
      break;
    case NET_LOBBYLIST_UPDATE:
      UpdateLobbyList();
      break;
    case LOBBY_ROOMLIST_UPDATE:
      UpdateRoomList();
      break;
    case ROOM_PLAYERLIST_UPDATE:
      UpdatePlayerList();
      break;
    case LOBBY_CONNECT_FAIL_NAMETAKEN:
      // A retried clash ends here, before the listeners are told; the status above is already
      // recorded.
      if (OnLoginNameTaken()) return;
      break;
    // Rooms listed before either event are stale; the list is filled again on
    // LOBBY_ROOMLIST_UPDATE.
    case LOBBY_CONNECT:
    case LOBBY_DISCONNECT:
      NetNodes::RemoveChildren(m_RoomList);
      break;
    case ROOM_JOIN:
      ResetRoomState();
      NetNodes::Empty(m_RoomInfo);
      NetNodes::RemoveChildren(m_PlayerList);
      break;
    // Unlike ROOM_JOIN, this case does not itself empty the room info or the player list.
    case ROOM_CREATE:
      ResetRoomFlags();
      break;
    case ROOM_DISCONNECT:
    case ROOM_DISCONNECT_CLOSED:
    case ROOM_DISCONNECT_KICKED:
      NetNodes::Empty(m_RoomInfo);
      NetNodes::RemoveChildren(m_PlayerList);
      break;
    default:
      break;
  }
  // Fired last, so listeners find the nodes already updated.
  m_NetEvent.Fire(SNetEvent{code, data}, nullptr);
}

// Takes the low byte of each word first: 0x6d74656e gives "netm:", while 0x00000031, whose low
// byte is the character '1', gives "00000031:".
const char* CNetManager::KeyToText(const SNetMailboxKey& key) {
  static char s_aText[64];
  char* at = s_aText;
  for (const u32 word : {key.m_uTag, key.m_uId}) {
    if (HasDecimalDigit(word)) {
      at += SNPrintf(at, 10, "%08x:", word);
    } else {
      for (u32 shift = 0; shift < 32; shift += 8) *at++ = static_cast<char>((word >> shift) & 0xff);
      *at++ = ':';
      *at = 0;
    }
  }
  return s_aText;
}

}  // namespace vost
