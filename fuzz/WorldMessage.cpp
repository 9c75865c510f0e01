// Fuzz target: world messages from peers, through CWorld::OnNetMessage.
//
// Three worlds, one per player of a loopback room made once
// (fuzz/common/NetRoom.h: player 1 hosts), each networked with its own peer number and holding the
// same objects, whose ids belong to the host (0x000001), to player 2
// (0x020001) and to player 3 (0x030001). The input is a list of records
//   u8 sending player (mod 3), u16 count, that many bytes (fewer at the end),
// each sent through the sending world's mailbox, so that the other worlds
// rebuild it through the "worldmsg" registry and deliver it when its sender
// may send it. An object reads a stream message's payload with its typed
// reader until a read fails, and takes a spawn message's instance. Nothing
// allocated may be kept once the worlds and the room are gone.

#include "common/FuzzCheck.h"
#include "common/NetRoom.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "foundation/Memory.h"
#include "foundation/Vector.h"
#include "scenegraph/SGGroup.h"
#include "world/World.h"
#include "world/WorldMsg.h"
#include "world/WorldObject.h"

#include <cmath>
#include <cstdint>
#include <memory>

using namespace vost;
using vost::fuzz::Check;

namespace {

/// "fuzzobject": reads what a stream message carries.
class CFuzzObject : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void OnMessage(CWorldMsg* message) override {
    if (WMsg_Stream* stream = KindCast<WMsg_Stream>(message)) {
      Check(stream->GetPayload().GetLength() <= WMsg_Stream::kMaxPayload);
      CChunkReader& reader = stream->GetReader();
      u32 number = 0;
      String text;
      Vec3 v;
      while (reader.ReadU32(number) && reader.ReadString(text) && reader.ReadVec3(v)) {
      }
    }
    CWorldObject::OnMessage(message);
  }
};
VOST_DEFINE_RTTI(CFuzzObject, "CFuzzObject", CWorldObject);
VOST_DEFINE_CLASS_RECORD(CFuzzObject, "WOFZ", "fuzzobject");

/// A world with a plain scene group and the database's registries, as a
/// level read would leave them.
class CFuzzWorld : public CWorld {
 public:
  CFuzzWorld(CDBManager& db, fuzz::SNetPlayer& player, bool host) : CWorld(&player.m_Manager) {
    m_spSceneRoot = new CSGGroup();
    m_pSceneGroup = m_spSceneRoot.Get();
    m_pObjectRegistry = CDBFactory::GetRegistry(db, "worldobject");
    m_pPlayerRegistry = CDBFactory::GetRegistry(db, "worldplayer");
    m_pMessageRegistry = CDBFactory::GetRegistry(db, "worldmsg");
    SetNetworked(true, host, player.m_Device.GetPlayerId() & 0xFF);
  }
};

constexpr u32 kObjectIds[] = {0x000001, 0x020001, 0x030001};

/// The room, made once: every input starts from the same connected room.
fuzz::SNetRoom& Room() {
  static fuzz::SNetRoom* room = new fuzz::SNetRoom();
  return *room;
}

struct SWorlds {
  SWorlds() {
    CWorld::RegisterFactories(&m_Database);
    CDBFactory::GetRegistry(m_Database, "worldobject")->Insert(&CFuzzObject::ms_ClassRecord);
    CDBFactory::GetRegistry(m_Database, "worldplayer");
    CDBNodePtr def = m_Database.GetRoot().GetOrAddChild("fuzzobject");
    def->SetString("type", "fuzzobject");
    for (u32 i = 0; i < 3; ++i) {
      m_apWorlds[i] = std::make_unique<CFuzzWorld>(m_Database, *Room().m_aPlayers[i], i == 0);
      for (const u32 id : kObjectIds) Check(m_apWorlds[i]->CreateObject(def, nullptr, id, 0) != nullptr);
    }
  }

  CDBManager m_Database;
  std::unique_ptr<CFuzzWorld> m_apWorlds[3];
};

void Run(const u8* data, u32 size) {
  SWorlds worlds;
  u32 at = 0;
  while (at + 3 <= size) {
    const u32 from = data[at] % 3;
    u32 count = data[at + 1] | (data[at + 2] << 8);
    at += 3;
    if (count > size - at) count = size - at;
    worlds.m_apWorlds[from]->GetMailbox().Send(data + at, count);
    at += count;
    Room().m_Network.Pump();
  }
  // The devices log what they sent, for tests; the room outlives the input.
  for (fuzz::SNetPlayer* player : Room().m_aPlayers) player->m_Device.ClearSendLog();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  // Once: the room, and what a first world and first message make and keep.
  static const bool prepared = [] {
    Room();
    const u8 warmUp[] = {1, 0, 0};
    Run(warmUp, sizeof warmUp);
    return true;
  }();
  (void)prepared;
  const i64 blocks = GetLiveBlockCount();
  Run(data, static_cast<u32>(size));
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
