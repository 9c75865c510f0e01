// The world's spawning, ids, lists and removal: objects, players and
// entities enter and leave here.

#include "database/DBNode.h"
#include "database/DBURL.h"
#include "database/ObjectRegistry.h"
#include "scenegraph/SGGroup.h"
#include "world/World.h"
#include "world/WorldEntity.h"

namespace vost {

namespace {

/// The kind name a definition asks for: its "type" parameter, or empty.
String KindNameOf(const CDBNodePtr& def) {
  CDBURL url("type");
  return CDBNode::GetStringByURL(def, url, String::GetEmpty());
}

}  // namespace

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

void CWorld::MoveToInactive(CWorldObject* object) {
  if (object->GetList() == &m_InactiveObjects) return;
  if (object->GetList() == &m_ActiveObjects) ++m_uiActiveListChanges;
  if (m_pObjectCursor == object) m_pObjectCursor = object->CWorldObjectLink::GetNext();
  m_InactiveObjects.Append(object);
}

void CWorld::AttachObject(CWorldObject* object) {
  if (!object || IsActiveObject(object)) return;
  // The walk in progress (if any) reaches the object after the others; a
  // walk that already handled its last object has a null cursor and takes
  // it up from here.
  m_ActiveObjects.Append(object);
  ++m_uiActiveListChanges;
  if (!m_pObjectCursor) m_pObjectCursor = object;
}

void CWorld::DetachObject(CWorldObject* object) {
  if (object) MoveToInactive(object);
}

bool CWorld::IsActiveObject(const CWorldObject* object) const {
  return object && object->GetList() == &m_ActiveObjects;
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

TSmartPtr<CWorldObject> CWorld::CreateObjectImpl(CDBNodePtr& def, u32 id) {
  if (!m_spSceneRoot || !m_pObjectRegistry) return TSmartPtr<CWorldObject>();
  const String kind = KindNameOf(def);
  TSmartPtr<CSerializable> made = m_pObjectRegistry->CreateByName(kind.GetCStr());
  TSmartPtr<CWorldObject> object(KindCast<CWorldObject>(made.Get()));
  made.Reset();
  if (!object) return object;
  if (id == kNewId) id = DrawLocalId();
  if (!object->Setup(def, id, this)) return TSmartPtr<CWorldObject>();
  MoveToInactive(object.Get());
  if (!m_IdMap.Add(id, TSmartPtr<CRefObject>(object.Get()))) {
    // Without its id-map entry nothing would hold or find the object.
    object->Unlink();
    return TSmartPtr<CWorldObject>();
  }
  return object;
}

CWorldObject* CWorld::CreateObject(CDBNodePtr& def, const CWorldLocator* instance, u32 id, u32 /*extra*/) {
  if ((m_uiFlags & kFlagRendering) || !m_spSceneRoot) return nullptr;
  TSmartPtr<CWorldObject> object = CreateObjectImpl(def, id);
  if (!object) return nullptr;
  object->ApplyInstance(instance);
  // An instance hook that removed the object again left it in no list.
  if (!object->GetList()) return nullptr;
  if (object->GetSpatial() && m_pSceneGroup) m_pSceneGroup->AddChild(object.Get());
  // The id map keeps the object.
  return object.Get();
}

CWorldObject* CWorld::Spawn(CDBNodePtr& def, const CWorldLocator* instance, u32 extra) {
  CDBNodePtr copy(def);
  return CreateObject(copy, instance, DrawNetworkId(), extra);
}

CWorldObject* CWorld::SpawnLocal(CDBNodePtr& def, const CWorldLocator* instance, u32 extra) {
  CDBNodePtr copy(def);
  return CreateObject(copy, instance, DrawLocalId(), extra);
}

void CWorld::DestroyObjectHook(CWorldObject* object) {
  if (m_uiFlags & kFlagPhysicsCallbacks) {
    object->MarkRemoved();
    m_aDeferred.Append(TSmartPtr<CRefObject>(object));
  } else {
    object->OnDestroy();
  }
}

void CWorld::UnlinkObject(TSmartPtr<CWorldObject>& ref) {
  // Held here too: the caller's reference may be the id-map entry itself.
  TSmartPtr<CWorldObject> object(ref);
  if (!object || object->IsRemoved()) return;
  MoveToInactive(object.Get());
  DestroyObjectHook(object.Get());
  object->Unlink();
  m_IdMap.Remove(object->GetId(), TSmartPtr<CRefObject>(object.Get()));
}

void CWorld::Remove(TSmartPtr<CWorldObject>& ref) {
  TSmartPtr<CWorldObject> object(ref);
  if (!object) return;
  if (object->GetSpatial()) {
    if (CSGGroup* parent = object->GetParentGroup()) parent->RemoveChild(object.Get());
  }
  UnlinkObject(object);
}

void CWorld::RemoveById(u32 id, u32 /*extra*/) {
  TSmartPtr<CWorldObject> object(FindWorldObjectById(id));
  Remove(object);
}

void CWorld::RemoveAllOfType(const CRTTI* type, u32 /*extra*/) {
  for (CWorldObjectList* list : {&m_ActiveObjects, &m_InactiveObjects}) {
    TSmartPtr<CWorldObject> object(list->GetFirst());
    while (object) {
      // Counted, so a destroy hook that removes the successor leaves it
      // alive; once it is out of this list the walk starts over from the
      // first, where only objects of other kinds remain before it.
      TSmartPtr<CWorldObject> next(object->CWorldObjectLink::GetNext());
      if (IsKindOf(object.Get(), type)) Remove(object);
      if (next && next->GetList() != list) next = list->GetFirst();
      object = next;
    }
  }
}

// ---------------------------------------------------------------------------
// Players
// ---------------------------------------------------------------------------

CWorldPlayer* CWorld::SpawnPlayer(CDBNodePtr& def, u32 id) {
  if ((m_uiFlags & kFlagRendering) || !m_pPlayerRegistry) return nullptr;
  const String kind = KindNameOf(def);
  TSmartPtr<CSerializable> made = m_pPlayerRegistry->CreateByName(kind.GetCStr());
  TSmartPtr<CWorldPlayer> player(KindCast<CWorldPlayer>(made.Get()));
  made.Reset();
  if (!player) return nullptr;
  if (id == kNewId) id = DrawNetworkId();
  if (!player->Setup(def, id, this)) return nullptr;
  if (!m_IdMap.Add(id, TSmartPtr<CRefObject>(player.Get()))) return nullptr;
  m_Players.Append(player.Get());
  if (!m_pPlayerCursor) m_pPlayerCursor = player.Get();
  return player.Get();
}

void CWorld::DestroyPlayer(TSmartPtr<CWorldPlayer>& ref) {
  TSmartPtr<CWorldPlayer> player(ref);
  if (!player || player->IsRemoved()) return;
  player->MarkRemoved();
  if (m_uiFlags & kFlagPhysicsCallbacks) {
    m_aDeferred.Append(TSmartPtr<CRefObject>(player.Get()));
  } else {
    player->OnDestroy();
  }
  if (m_pPlayerCursor == player.Get()) m_pPlayerCursor = player->TLinkedListNode<CWorldPlayer>::GetNext();
  player->TLinkedListNode<CWorldPlayer>::Unlink();
  m_IdMap.Remove(player->GetId(), TSmartPtr<CRefObject>(player.Get()));
}

void CWorld::DestroyPlayerById(u32 id) {
  TSmartPtr<CWorldPlayer> player(FindPlayerById(id));
  DestroyPlayer(player);
}

CWorldPlayer* CWorld::NextPlayer(CWorldPlayer* after) {
  if (!after) return m_Players.GetFirst();
  return after->TLinkedListNode<CWorldPlayer>::GetNext();
}

// ---------------------------------------------------------------------------
// Entities
// ---------------------------------------------------------------------------

void CWorld::AddEntity(CWorldEntity* entity) {
  if (!entity || entity->GetId() == 0) return;
  m_IdMap.Add(entity->GetId(), TSmartPtr<CRefObject>(entity));
  entity->SetWorld(this);
}

void CWorld::RemoveEntity(CWorldEntity* entity) {
  if (!entity || entity->GetId() == 0) return;
  entity->ClearWorld();
  m_IdMap.Remove(entity->GetId(), TSmartPtr<CRefObject>(entity));
}

// ---------------------------------------------------------------------------
// Deferred removals
// ---------------------------------------------------------------------------

void CWorld::RunDeferredRemovals() {
  // By index: a hook may defer a further removal, which then runs too.
  for (u32 i = 0; i < m_aDeferred.GetCount(); ++i) {
    CRefObject* held = m_aDeferred[i].Get();
    if (CWorldObject* object = KindCast<CWorldObject>(held)) {
      object->OnDestroy();
    } else if (CWorldPlayer* player = KindCast<CWorldPlayer>(held)) {
      player->OnDestroy();
    }
  }
  // Emptied, not freed: the storage serves the next frame.
  m_aDeferred.RemoveAt(0, m_aDeferred.GetCount());
}

}  // namespace vost
