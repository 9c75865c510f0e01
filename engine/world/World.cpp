#include "world/World.h"

#include "app/EngineGameApp.h"
#include "app/EngineServices.h"
#include "net/NetManager.h"
#include "particles/ParticleEmitterInstance.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGGroup.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsWorld.h"
#include "world/WorldEntity.h"
#include "world/WorldMsg.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CWorld, "CWorld", IObject);

namespace {

constexpr u32 kIdMapEntries = 256;
constexpr u32 kDeferredRoom = 8;

/// Every counter reset and advanced once to a new frame; the draw window open.
void ResetRenderStats(SRenderStats& stats) {
  for (CStatCounter* c :
       {&stats.m_Clears, &stats.m_TargetSwitches, &stats.m_TargetsDrawn, &stats.m_Copies, &stats.m_ImmediateDraws,
        &stats.m_ImmediatePrimitives, &stats.m_QueuedDraws, &stats.m_QueuedPrimitives}) {
    c->Reset();
    c->NextFrame(0);
  }
  stats.m_bTargetPending = 0;
  stats.m_uDrawWindowMin = 0;
  stats.m_uDrawWindowMax = 0xFFFFFFFF;
}

CNetManager* ApplicationNetManager() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetNetManager() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

CWorld::CWorld(CNetManager* netManager) : m_Mailbox(SNetMailboxKey{kMailboxTag, kMailboxId}) {
  m_IdMap.Reserve(kIdMapEntries);
  m_aDeferred.Reserve(kDeferredRoom);
  ResetRenderStats(m_RenderStats);

  m_AnimEventListener.Bind(this, &CWorld::OnAnimationEvent);
  TArray<CAnimEventListener*>& listeners = CSGAnimation::ms_aEventListeners;
  if (listeners.Find(&m_AnimEventListener) == TArray<CAnimEventListener*>::kNotFound) {
    listeners.Append(&m_AnimEventListener);
  }

  m_NetListener.Bind(this, &CWorld::OnNetMessage);
  m_Mailbox.GetReceiveEvent().Connect(m_NetListener);
  if (!netManager) netManager = ApplicationNetManager();
  if (netManager) netManager->RegisterMailbox(&m_Mailbox);

  m_pPhysicsWorld = new (std::nothrow) CPhysicsWorld();
  m_ContactListener.Bind(this, &CWorld::OnCollisionEvent);
}

CWorld::~CWorld() {
  m_aEventEmitters.Clear();
  m_aLocators.Clear();
  // Removals deferred by the last physics step still get their hook, and the
  // objects below get theirs at once.
  m_uiFlags &= ~kFlagPhysicsCallbacks;
  RunDeferredRemovals();

  // Objects go first, each with its destroy hook, while everything they may
  // reach in it (scene, collision, physics) still exists.
  for (CWorldObjectList* list : {&m_ActiveObjects, &m_InactiveObjects}) {
    while (CWorldObject* first = list->GetFirst()) {
      TSmartPtr<CWorldObject> hold(first);
      UnlinkObject(hold);
      // An object already marked removed is left alone by UnlinkObject.
      if (list->GetFirst() == first) first->Unlink();
    }
  }
  ++m_uiActiveListChanges;
  m_spSceneRoot.Reset();
  m_pSceneGroup = nullptr;
  if (m_spCollisionWorld) {
    m_spCollisionWorld->Clear();
    m_spCollisionWorld.Reset();
  }
  delete m_pPhysicsWorld;
  m_pPhysicsWorld = nullptr;
  // Entities may outlive the world; they must not ask it to let them go later.
  for (auto& entry : m_IdMap) {
    CWorldEntity* entity = KindCast<CWorldEntity>(entry.m_value.Get());
    if (entity && entity->GetWorld() == this) entity->ClearWorld();
  }
  m_IdMap.Clear();

  m_ContactListener.DisconnectAll();
  m_NetListener.DisconnectAll();
  TArray<CAnimEventListener*>& listeners = CSGAnimation::ms_aEventListeners;
  const u32 index = listeners.Find(&m_AnimEventListener);
  if (index != TArray<CAnimEventListener*>::kNotFound) listeners.RemoveAt(index);
  if (listeners.IsEmpty()) listeners.Clear();

  m_aSpawnSearchPath.Clear();
  m_Players.UnlinkAll();
  m_ActiveObjects.UnlinkAll();
  m_InactiveObjects.UnlinkAll();
  ++m_uiActiveListChanges;
  m_aDeferred.Clear();
  m_GameEvents.Reset();
  m_Def.Reset();
  // The mailbox leaves its network manager as it is destroyed with the
  // members; the counted base then clears weak references to the world.
}

void CWorld::SetNetworked(bool networked, bool host, u32 peerNumber) {
  m_bNetworked = networked ? 1 : 0;
  m_bHost = host ? 1 : 0;
  m_uiPeerNumber = peerNumber;
}

// ---------------------------------------------------------------------------
// Ids and the typed finds
// ---------------------------------------------------------------------------

u32 CWorld::DrawNetworkId() {
  if (!m_bNetworked) return m_uiNextLocalId++;
  const u32 id = ((m_uiPeerNumber << 16) & 0xFF0000) | (m_uiNextNetworkId & 0xFFFF);
  ++m_uiNextNetworkId;
  return id;
}

u32 CWorld::DrawLocalId() {
  const u32 id = m_bNetworked ? (m_uiNextLocalId & 0xFFFF) : m_uiNextLocalId;
  ++m_uiNextLocalId;
  return id;
}

CRefObject* CWorld::FindObjectById(u32 id) const {
  TSmartPtr<CRefObject> found;
  if (!m_IdMap.Find(id, found)) return nullptr;
  return found.Get();
}

CWorldObject* CWorld::FindWorldObjectById(u32 id) const { return KindCast<CWorldObject>(FindObjectById(id)); }

CWorldPlayer* CWorld::FindPlayerById(u32 id) const { return KindCast<CWorldPlayer>(FindObjectById(id)); }

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

void CWorld::RegisterFactories(CDBManager* database) {
  RegisterWorldObjects(database);
  RegisterWorldMessages(database);
}

bool CWorld::InitHook() { return true; }

void CWorld::RegisterStartupHook() { CEngineServices::SetWorldInitHook(&CWorld::InitHook); }

}  // namespace vost
