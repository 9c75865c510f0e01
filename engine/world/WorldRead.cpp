// Bringing a world to life from its definition node: the scene cloned from
// the definition's "scene" resource, the static collision and the collision
// world, the spawn search path, the locators of the scene and the objects
// spawned at them; and the collision nodes that scene objects with collision
// properties become.

#include "app/EngineGameApp.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "files/DBResource.h"
#include "scenegraph/SGCollision.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGMeta.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/PhysicsWorld.h"
#include "world/StaticCollision.h"
#include "world/World.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

/// The empty static collision of a scene without one.
constexpr float kEmptyCellSize = 7.0f;
// The box is 200 by 200 by 80 units around the origin; with cells of 7 that is about 28.6 cells
// along x and y and 11.4 along z.
constexpr Vec3 kEmptyMin{-100, -100, -40};
constexpr Vec3 kEmptyMax{100, 100, 40};

/// Whether `name` contains "collision", ASCII letters compared without case.
bool NamesCollision(const String& name) {
  static constexpr char kWord[] = "collision";
  constexpr i32 kLength = sizeof kWord - 1;
  // A name of fewer than nine characters never enters the loop. "MyCollision01" has 13, so starts
  // 0 to 4 are tried and start 2 matches.
  for (i32 start = 0; start + kLength <= name.GetLength(); ++start) {
    i32 i = 0;
    for (; i < kLength; ++i) {
      char c = name[start + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != kWord[i]) break;
    }
    if (i == kLength) return true;
  }
  return false;
}

/// Whether `object` or one of its ancestors is hidden.
bool IsHiddenInTree(const CSGObject* object) {
  for (const CSGObject* o = object; o; o = o->GetParentGroup()) {
    if (o->IsHidden()) return true;
  }
  return false;
}

/// The shape a "vost_eCollisionType" value names; null for other values.
CPhysicsNode* MakeShape(i32 type, const Vec3& e) {
  // The sphere reads only e.x, the cylinder and the capsule e.x and e.y. A failed allocation also
  // gives null, and the caller treats both cases alike: no node is added.
  switch (type) {
    case 0:
      return new (std::nothrow) CPhysicsSphere(e.x);
    case 1:
      return new (std::nothrow) CPhysicsBox(e);
    case 2:
      // The rounding is two thirds of the smallest extent, capped at 0.35: a smallest extent of
      // 0.3 gives 0.2, while 0.6 would give 0.4 and is cut to 0.35.
      return new (std::nothrow) CPhysicsRoundedBox(e, std::min(0.35f, std::min({e.x, e.y, e.z}) * 2.0f / 3.0f));
    case 3:
      return new (std::nothrow) CPhysicsCylinder(e.x, e.y);
    case 4:
      return new (std::nothrow) CPhysicsCapsule(e.x, e.y);
    default:
      return nullptr;
  }
}

}  // namespace

TSmartPtr<CCollisionWorld> CWorld::CreateCollisionWorld() {
  return TSmartPtr<CCollisionWorld>(new (std::nothrow) CCollisionWorld());
}

bool CWorld::LoadScene() {
  CDBResource* resource = KindCast<CDBResource>(m_Def.ResolveChild("scene").GetNode());
  if (!resource) return false;
  // A resource that already has its object is not loaded again. The world then keeps a clone as
  // its scene root and leaves the resource's group as it was loaded.
  if (!resource->GetObject()) {
    CEngineGameApp* app = CEngineGameApp::Get();
    if (!resource->Load(app ? app->GetFactoryContext() : nullptr, 0)) return false;
  }
  const CSGGroup* group = KindCast<CSGGroup>(resource->GetObject());
  if (!group) return false;
  TSmartPtr<CSGObject> clone = group->Clone();
  CSGGroup* root = KindCast<CSGGroup>(clone.Get());
  if (!root) return false;
  m_spSceneRoot = root;
  // The first culler found becomes the scene group; a scene without one uses the root itself.
  CSGGroup* culler = KindCast<CSGGroup>(SG::FindByType(root, &CSGCuller::ms_RTTI));
  m_pSceneGroup = culler ? culler : root;
  // Transforms are brought up to date now because CollectLocators later copies world transforms
  // out of this tree.
  root->UpdateTransform(nullptr, CSGObject::kUpdateHidden);
  return true;
}

bool CWorld::SetUpCollision() {
  TSmartPtr<CStaticCollision> collision;
  if (const CSGCollision* holder =
          KindCast<CSGCollision>(SG::FindByType(m_spSceneRoot.Get(), &CSGCollision::ms_RTTI))) {
    collision = KindCast<CStaticCollision>(holder->m_spCollision.Get());
  }
  // Reached with null when the scene has no collision holder, or when the holder's collision is of
  // another class; both get the empty one.
  if (!collision) {
    collision = new (std::nothrow) CStaticCollision();
    if (!collision || !collision->Setup({kEmptyCellSize, kEmptyCellSize, kEmptyCellSize}, kEmptyMin, kEmptyMax)) {
      return false;
    }
  }
  m_spCollisionWorld = CreateCollisionWorld();
  if (!m_spCollisionWorld || !m_spCollisionWorld->SetStaticCollision(collision.Get())) return false;
  if (!m_ContactListener.IsConnectedTo(m_spCollisionWorld->GetContactEvent())) {
    m_spCollisionWorld->GetContactEvent().Connect(m_ContactListener);
  }
  // The application has no setting for physics sub-steps: one per step.
  return !m_pPhysicsWorld || m_pPhysicsWorld->SetCollisionWorld(m_spCollisionWorld.Get(), 1);
}

// The order of steps matters: LoadScene needs m_Def, SetUpCollision searches the scene root
// LoadScene made, and the search path must be filled before BuildLocators, whose references are
// looked up in it.
bool CWorld::Read(CDBNodePtr& def) {
  CDBManager* database = def.GetDatabase();
  if (!def || !database) return false;
  m_Def = def;
  m_GameEvents = CDBNodePtr::ResolveFromRoot(m_Def, "game_events");
  m_pMessageRegistry = CDBFactory::GetRegistry(*database, "worldmsg");
  m_pPlayerRegistry = CDBFactory::GetRegistry(*database, "worldplayer");
  m_pObjectRegistry = CDBFactory::GetRegistry(*database, "worldobject");
  for (CObjectRegistry* registry : {m_pPlayerRegistry, m_pObjectRegistry}) {
    if (registry) registry->SetFileInfo(kMailboxTag, 0x10000, 0x10000);
  }
  if (!LoadScene() || !SetUpCollision()) return false;

  const CDBNodePtr searchPath = m_Def.ResolveChild("spawn_searchpath");
  // Entries keep their order, which is the order FindSpawnDef tries them in; one whose "url"
  // resolves to nothing is left out.
  for (u32 i = 0; i < searchPath.GetChildCount(); ++i) {
    const CDBNodePtr entry = searchPath.GetChild(i);
    CDBNodePtr node = CDBNodePtr::ResolveFromRoot(m_Def, entry->GetString("url", String::GetEmpty()));
    if (node) m_aSpawnSearchPath.Append(node);
  }
  const bool dontSpawnHidden = m_Def->GetBool("dont_spawn_hidden", false);
  BuildLocators(m_spSceneRoot, dontSpawnHidden);
  m_CullContext.m_pCollisionWorld = m_spCollisionWorld.Get();
  m_CullContext.m_Color3 = Color4{1.0f, 1.0f, 0.8f, 0.3f};
  return true;
}

void CWorld::BuildLocators(const TSmartPtr<CSGGroup>& scene, bool dontSpawnHidden) {
  CollectLocators(scene, dontSpawnHidden ? 1 : 0);
  // The count is read again on each pass, so locators appended while spawning get their objects
  // too.
  for (u32 i = 0; i < m_aLocators.GetCount(); ++i) {
    // Copied: spawning may append locators and move the array.
    CWorldLocator locator(m_aLocators[i]);
    CDBNodePtr def = locator.m_Def;
    CreateObject(def, &locator, kNewId, 0);
  }
}

void CWorld::CollectLocators(const TSmartPtr<CSGGroup>& group, u32 dontSpawnHidden) {
  if (!group) return;
  for (u32 i = 0; i < group->GetChildCount(); ++i) {
    CSGObject* child = group->GetChildObject(i);
    // World objects already in the scene are passed over together with everything below them.
    if (!child || KindCast<CWorldObject>(child)) continue;
    bool collectAsObject = true;
    if (const CSGMetaRef* ref = KindCast<CSGMetaRef>(child)) {
      const bool hidden = IsHiddenInTree(child);
      // Only references are tested for being hidden. With `dontSpawnHidden` a hidden one is
      // dropped with its subtree; without it, it falls through to the test below and is handled
      // like an ordinary object.
      if (hidden && dontSpawnHidden) continue;
      if (!hidden) {
        // A visible reference spawns the definition its name finds, at the reference's world
        // transform. Whether or not one is found, its children are still walked if it is a group.
        AppendLocator(*child, child->GetSpatial() ? child->GetSpatial()->m_World.m_Transform : kMatrix43Identity,
                      FindSpawnDef(ref->m_strRef), true);
        collectAsObject = false;
      }
    }
    if (collectAsObject && child->GetSpatial() && (KindCast<CSGMeta>(child) || !child->GetTypeName().IsEmpty())) {
      // Here the scene object serves as its own definition, so nothing is looked up and the
      // transform stays identity.
      AppendLocator(*child, kMatrix43Identity, CDBNodePtr(static_cast<CMetaData*>(child)), false);
    }
    if (CSGGroup* inner = KindCast<CSGGroup>(child)) CollectLocators(TSmartPtr<CSGGroup>(inner), dontSpawnHidden);
  }
}

void CWorld::AppendLocator(CSGObject& source, const Matrix43& transform, const CDBNodePtr& def, bool needsDef) {
  if (needsDef && !def) return;
  CWorldLocator* locator = m_aLocators.AppendNew();
  if (!locator) return;
  locator->m_strName = source.m_strName;
  locator->m_Transform = transform;
  locator->m_Def = def;
  // The weak pointer lets the locator name its source without keeping it alive.
  locator->m_Source = TWeakPtr<CSGObject>(&source);
}

CDBNodePtr CWorld::FindSpawnDef(const String& name) const {
  if (name.IsEmpty()) return nullptr;
  const CDBURL url(name);
  // The first hit wins, so a definition under an earlier search path entry hides one of the same
  // name under a later entry.
  for (const CDBNodePtr& node : m_aSpawnSearchPath) {
    CDBNodePtr found = node.Resolve(url);
    if (found) return found;
  }
  return nullptr;
}

// Walks the tree depth first and makes a node for each object with a known collision type. New
// nodes go to the front of the `head` chain, so A, B, C built in that order end up as C, B, A.
// `head` may be null, which leaves the nodes unchained.
void CWorld::BuildCollisionNodes(CSGObject* object, CPhysicsNode** head, CSGObject* parent, bool createCells,
                                 u32 ownerIsObject) {
  if (!object) return;
  // Without a spatial block there is no shape to read: no node.
  const CSGSpatialBlock* spatial = object->GetSpatial();
  if (spatial && object->Find("vost_eCollisionType")) {
    const i32 type = object->GetInt("vost_eCollisionType", -1);
    // Despite the field names, m_vMin is used as the shape's centre and m_vMax as its extents.
    const Vec3 c = spatial->m_Box.m_vMin;
    const Vec3 e = spatial->m_Box.m_vMax;
    Matrix43 offset = kMatrix43Identity;
    CSGObject* source = object;
    // An object named as collision stands in for its parent: it is hidden, and its node takes the
    // parent's world transform with the object's own local transform as the offset. At the top of
    // the walk `parent` may be null, and identity is used instead.
    if (NamesCollision(object->m_strName)) {
      object->SetHidden(true);
      offset = spatial->m_Local.m_Transform;
      source = parent;
    }
    // Moves the offset by the centre, turned by the offset's rows. Without rotation, a local
    // translation of (5, 0, 0) and a centre of (1, 0, 2) give (6, 0, 2).
    offset.Translation() += offset.rows[0] * c.x + offset.rows[1] * c.y + offset.rows[2] * c.z;
    if (CPhysicsNode* node = MakeShape(type, e)) {
      // The limit is a squared length, so the override is set only for an offset longer than 0.01
      // units.
      if (offset.Translation().LengthSquared() > 0.0001f) node->SetTransformOverride(offset);
      const CSGSpatialBlock* sourceSpatial = source ? source->GetSpatial() : nullptr;
      node->SetTransform(sourceSpatial ? sourceSpatial->m_World.m_Transform : kMatrix43Identity);
      const auto flag = [&](const char* name, u32 bit) {
        // A property that is absent clears its bit, whatever the shape's constructor had set.
        node->m_uFlags = object->GetBool(name, false) ? node->m_uFlags | bit : node->m_uFlags & ~bit;
      };
      flag("vost_bTestWalls", CPhysicsNode::kFlagTestWalls);
      flag("vost_bTestRoad", CPhysicsNode::kFlagTestGround);
      flag("vost_bTestObjects", CPhysicsNode::kFlagTestNodes);
      IObject* owner = ownerIsObject ? static_cast<IObject*>(object) : static_cast<IObject*>(source);
      // Must run before the node is linked to `*head` below; afterwards the loop would run on into
      // nodes built earlier and give them this owner.
      for (CPhysicsNode* n = node; n; n = n->m_pChain) n->m_pOwner = owner;
      if (m_spCollisionWorld) m_spCollisionWorld->AddNode(node, createCells);
      node->m_pChain = head ? *head : nullptr;
      if (head) *head = node;
    }
  }
  // Children are visited whether or not this object got a node, with this object as their parent.
  if (CSGGroup* group = KindCast<CSGGroup>(object)) {
    for (u32 i = 0; i < group->GetChildCount(); ++i) {
      BuildCollisionNodes(group->GetChildObject(i), head, object, createCells, ownerIsObject);
    }
  }
}

}  // namespace vost
