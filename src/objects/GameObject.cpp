// The game object's set-up, placement, footprint, per-frame update, drawing
// and icons; breaking, use and the script verbs are in GameObjectBreak.cpp.

#include "objects/GameObject.h"

#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "floors/FloorDifficulty.h"
#include "gameworld/GameWorld.h"
#include "objects/DBGameObjectDef.h"
#include "objects/InstanceParams.h"
#include "objects/SlabAnimations.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"
#include "shaders/ASInstanceEnv.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

#include <cmath>
#include <new>

namespace vost {

// Turns a definition into a placed object on the floor grid and then keeps it updated, drawn and
// offered to the player. InitFromDef comes first and fills m_pDef, without which ApplyInstance
// does nothing; ApplyInstance then fixes the origin cell and transform and calls Place, which
// stamps the grid. Footprint writing and removal both walk the cells from m_uOriginCell along the
// node's current axes, so those must not change while a footprint is written. Cull and Update
// share m_fIdleTime and m_bJoinedBySight: drawing puts an object on the update list, and Update
// takes it off when drawing stops. OnDestroy takes back the footprint and the running effects.
VOST_DEFINE_RTTI(CGameObject, "CGameObject", CWorldObject);
// Stored in reading order: the bytes 67 6D 4F 42.
VOST_DEFINE_CLASS_RECORD(CGameObject, "gmOB", "game_obj");

namespace {

// Row vector times the 3x3 part; the translation is left out, so this suits offsets and not
// points. For v = (0, 0, 2) the result is twice the third row.
Vec3 Rotate(const Matrix43& m, const Vec3& v) { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }

constexpr Color4 kNoColour{0, 0, 0, 0};

}  // namespace

CGameObject::CGameObject() = default;

// The sphere is held by a plain pointer and its nodes name this object as their owner, so it has
// to go no later than the object.
CGameObject::~CGameObject() {
  if (m_pInteractSphere) m_pInteractSphere->Destroy();
  m_pInteractSphere = nullptr;
}

void CGameObject::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

// --- Set-up -----------------------------------------------------------------------------------

CDBNodePtr CGameObject::ResolveFx(const String& text) const {
  // Text of two characters or fewer counts as no effect and gives an empty pointer, which
  // StartLoop and the tests in ApplyInstance take as nothing to play.
  return text.GetLength() > 2 ? FindDefNode(text.GetCStr()) : CDBNodePtr();
}

CDBNodePtr CGameObject::FindItemDef(const String& name) const {
  // An empty name would find the item list itself.
  if (name.IsEmpty()) return CDBNodePtr();
  // The name "medkit" becomes the path "/game.item.medkit".
  String url("/game.item.");
  url += name;
  return FindDefNode(url.GetCStr());
}

// Needs m_pWorld to be a game world with services already, because the definition's resources load
// through their factory context; otherwise it fails. A false return can leave the object half set
// up, with m_pDef possibly null.
bool CGameObject::InitFromDef() {
  if (!CWorldObject::InitFromDef()) return false;
  IGameServices* app = GetServices();
  if (!m_Def.GetDatabase() || !app || !m_Def.LoadResources(app->GetFactoryContext(), 0)) return false;
  m_pDef = KindCast<CDBGameObjectDef>(m_Def.Get());
  if (!m_pDef) return false;

  TSmartPtr<CSGObject> node = m_pDef->CreateMeshInstance();
  // Placement goes through GetSpatial, so a mesh without a spatial part is wrapped in a fresh
  // node. A missing mesh gives an empty node, which still lets the object be placed.
  if (!node || !node->GetSpatial()) {
    TSmartPtr<CSGNode> holder(new (std::nothrow) CSGNode());
    if (!holder) return false;
    if (CSGGroup* group = KindCast<CSGGroup>(node.Get())) {
      while (group->GetChildCount() > 0) {
        // The smart pointer keeps the child alive between leaving the group and joining the
        // holder. Index 0 is taken each time because every removal shortens the list.
        TSmartPtr<CSGObject> child(group->GetChildObject(0));
        group->RemoveChild(child.Get());
        holder->AddChild(child.Get());
      }
    } else if (node) {
      holder->AddChild(node.Get());
    }
    node = holder.Get();
  }
  SetSceneNode(node.Get());
  m_spIntact = SG::FindByName(node.Get(), "intact");
  m_spBroken = SG::FindByName(node.Get(), "broken");
  if (m_spIntact) m_spIntact->SetHidden(false);
  if (m_spBroken) m_spBroken->SetHidden(true);

  if (m_pDef->m_fInteractRadius > 0.0001f) {
    CPhysicsSphere* sphere = new (std::nothrow) CPhysicsSphere(m_pDef->m_fInteractRadius);
    if (sphere) {
      sphere->m_uFlags = (sphere->m_uFlags | 0x1u) & ~0x12u;
      // The sphere can be a chain of nodes, and each one is given this object as owner before the
      // collision world receives it.
      for (CPhysicsNode* n = sphere; n; n = n->m_pChain) n->m_pOwner = this;
      if (CCollisionWorld* collision = m_pWorld ? m_pWorld->GetCollisionWorld() : nullptr) {
        collision->AddNode(sphere, true);
      }
      m_pInteractSphere = sphere;
    }
  }
  m_BreakFx = ResolveFx(m_pDef->m_sBreakFx);
  m_CountdownFx = ResolveFx(m_pDef->m_sBreakCountdownFx);
  m_ObjectFx = ResolveFx(m_pDef->m_sObjectFx);
  m_PermanentFx = ResolveFx(m_pDef->m_sPermanentObjectFx);
  m_AfterBreakFx = ResolveFx(m_pDef->m_sAfterBreakFx);

  m_fHealth = m_pDef->m_fHealth;
  m_bPlaced = m_bDisabled = false;
  m_bAutoInteract = m_Def->GetBool("auto_interact", false);
  m_bBreakOnInteract = m_Def->GetBool("break_on_interact", false);
  m_fBreakCountdown = m_Def->GetReal("break_countdown", 0.0f);
  // A negative value means that no countdown runs; PickIcon treats 0 and above as running.
  m_fCountdownLeft = -1.0f;
  const String item = m_Def->GetString("consumed_item", String());
  m_ConsumedItem = item.GetLength() > 1 ? FindItemDef(item) : CDBNodePtr();
  // The static cast relies on FindByType returning a node of the requested type or null. The
  // pointer is weak, so the animation node stays owned by the scene.
  m_Animation = static_cast<CSGAnimation*>(SG::FindByType(node.Get(), &CSGAnimation::ms_RTTI));
  m_pHudIcon = KindCast<CPlateTile>(m_Def.GetBoxObject("hud_icon", nullptr));
  m_pWorldIcon = KindCast<CPlateTile>(m_Def.GetBoxObject("world_icon", nullptr));
  m_bGround = m_pDef->m_bAlwaysGround;
  m_fRepairLeft = -1.0f;
  return true;
}

// --- Placement ------------------------------------------------------------------------------------

u32 CGameObject::PackCell(const Vec3& point) { return CWorldGrid::KeyFromPoint(point.x, point.z); }

float CGameObject::GetObjectScale() const {
  IGameServices* app = GetServices();
  CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr;
  return difficulty ? difficulty->GetObjectScale() : 1.0f;
}

// Reads m_vCenter and the local transform, so it gives the right place only after Place has run.
// The result is empty when there is no effect, no game world or no effects system.
TSmartPtr<CDBGameFX> CGameObject::StartLoop(const CDBNodePtr& fx) {
  CGameWorld* world = GetGameWorld();
  if (!fx || !world || !world->m_spEffects) return TSmartPtr<CDBGameFX>();
  TSmartPtr<CDBGameFX> instance = world->m_spEffects->Spawn(fx);
  if (!instance) return instance;
  instance->SetPosition(m_vCenter);
  instance->SetDir(GetLocalTransform()[2]);
  instance->SetScaleFactors(1.0f, GetObjectScale(), 1.0f, 1.0f);
  return instance;
}

void CGameObject::ApplyInstance(const CWorldLocator* instance) {
  if (!instance || !m_pDef) return;
  const CInstanceParams params(*instance);
  // Must come before m_bGround and m_uOriginCell change: removal uses them to find the layer and
  // the cells that were written at the previous placement.
  RemoveFootprint();
  m_bBroken = false;
  m_bGround = m_pDef->m_bAlwaysGround || params.GetBool("ground", false);
  const Matrix43& at = instance->m_Transform;
  m_uOriginCell = PackCell(at.Translation());

  Matrix43 transform = at;
  Vec3 position = at.Translation();
  if (m_bGround) position.y = 0.0f;
  // The definition's offset is in the object's own axes and is turned with it. Place subtracts the
  // same offset again when it works out the centre.
  position += Rotate(at, m_pDef->m_vOffset);
  CGameWorld* world = GetGameWorld();
  if (!m_bGround && (instance->m_uiInstanceFlags & kInstanceOnGround) && world) {
    // The cell's floor is stored in 1/256 units, so 384 gives a height of 1.5. It replaces the
    // whole y, including what the offset added.
    position.y = static_cast<float>(world->m_Grid.FindCell(m_uOriginCell).m_iFloor) / 256.0f;
  }
  transform.Translation() = position;
  // The name has to be set before the hooks are looked up below, since they are found by it:
  // "crate7" gets "OnBreak_crate7" and "OnInteract_crate7".
  if (!instance->GetName().IsEmpty()) SetNameFromCString(instance->GetName().GetCStr());

  m_fHealth = m_pDef->m_fHealth;
  if (NeedsUpdateAlways()) Activate();
  Place(transform);
  CWorldObject::ApplyInstance(instance);

  m_bPlaced = true;
  m_fTouchRelease = 0.0f;
  // The instance's value wins over the definition's, which serves as the default.
  m_bAutoInteract = params.GetBool("auto_interact", m_Def->GetBool("auto_interact", false));
  if (world) {
    String name(GetName());
    m_BreakHook = world->m_ScriptManager.FindScript((String("OnBreak_") + name).GetCStr());
    m_InteractHook = world->m_ScriptManager.FindScript((String("OnInteract_") + name).GetCStr());
  }
  const String hide = params.GetString("hide", String());
  // Splits at commas: "lid,lamp" gives "lid" from 0 to 3, then "lamp" from 4 to 8, and start = 9
  // ends the loop. Spaces are not trimmed, so one after a comma becomes part of the name.
  for (i32 start = 0; start < hide.GetLength();) {
    i32 end = start;
    while (end < hide.GetLength() && hide[end] != ',') ++end;
    if (CSGObject* part = SG::FindByName(GetSceneNode(), hide.Mid(start, end - start).GetCStr())) {
      part->SetHidden(true);
    }
    start = end + 1;
  }
  const String item = params.GetString("consume_item_name", String());
  // A name of one character or none keeps the item that the definition gave.
  if (item.GetLength() > 1) m_ConsumedItem = FindItemDef(item);
  if (CDBNodePtr source = instance->m_Def) {
    if (IObject* icon = source.GetBoxObject("hud_icon", nullptr)) m_pHudIcon = KindCast<CPlateTile>(icon);
    if (IObject* icon = source.GetBoxObject("world_icon", nullptr)) m_pWorldIcon = KindCast<CPlateTile>(icon);
  }
  // Started after Place so that the centre is known, and only when no instance runs yet, so
  // placing the object again does not stack a second loop.
  if (m_ObjectFx && !m_spObjectFxInstance) m_spObjectFxInstance = StartLoop(m_ObjectFx);
  if (m_PermanentFx && !m_spPermanentFxInstance) m_spPermanentFxInstance = StartLoop(m_PermanentFx);
  m_fHitFlash = 0.0f;
  m_HitColor = Color4{0.75f, 1, 1, 1};
}

Matrix43 CGameObject::GetLocalTransform() const {
  const CSGSpatialBlock* spatial = GetSpatial();
  return spatial ? spatial->m_Local.m_Transform : kMatrix43Identity;
}

// The old footprint is removed before the transform changes, because its cells are found through
// the old axes. The origin cell is not touched here; a caller that changes it removes the
// footprint first, as ApplyInstance does.
void CGameObject::Place(const Matrix43& transform) {
  RemoveFootprint();
  if (CSGSpatialBlock* spatial = GetSpatial()) spatial->SetLocalTransform(transform);
  StampFootprint();
  if (!m_pDef) return;
  const Vec3& e = m_pDef->m_vExtent;
  const Vec3& o = m_pDef->m_vOffset;
  // The middle of the footprint relative to the origin cell: half the extent, less the offset
  // already in the position, less half a cell in x and z. With no offset, a width of 1 gives x = 0
  // and a width of 2 gives 0.5.
  const Vec3 c{e.x * 0.5f - o.x - 0.5f, e.y * 0.5f - o.y, e.z * 0.5f - o.z - 0.5f};
  m_vCenter = transform.Translation() + Rotate(transform, c);
  if (m_pInteractSphere) {
    Matrix43 at = transform;
    at.Translation() = m_vCenter;
    m_pInteractSphere->Reinsert(at);
  }
}

// --- Footprint ------------------------------------------------------------------------------------

i16 CGameObject::EncodeHeight(float height) {
  // Clamped before the cast because 128 * 256 = 32768 no longer fits an i16. In range, 1.5 is
  // stored as 384, and fractions below 1/256 are cut off towards zero.
  if (height >= 127.0f) return CWorldGrid::kMaxEdgeHeight;
  if (height <= -128.0f) height = -128.0f;
  return static_cast<i16>(height * 256.0f);
}

// Visits nothing before the first placement, when the origin cell is still ~0u. The axes are
// snapped to whole grid steps: with two columns, one row and a column step of (0, 1), it visits
// the origin cell and its neighbour one step along z.
template <typename F>
void CGameObject::ForEachCell(const Matrix43& transform, F&& visit) const {
  if (!m_pDef || m_uOriginCell == ~0u) return;
  const CWorldGrid::SStep column = CDBGameObjectDef::SnapAxis(transform[0]);
  const CWorldGrid::SStep row = CDBGameObjectDef::SnapAxis(transform[2]);
  const i32 columns = m_pDef->GetColumns();
  const i32 rows = m_pDef->GetRows();
  for (i32 j = 0; j < rows; ++j) {
    for (i32 i = 0; i < columns; ++i) {
      visit(CWorldGrid::StepKey(m_uOriginCell, j * row.m_iX + i * column.m_iX, j * row.m_iZ + i * column.m_iZ));
    }
  }
}

// Ground objects replace the cell's floor and leave no owner, while others fill the occupant layer
// and take the cell over from any earlier occupant. The written flag is what later allows
// RemoveFootprint to act.
void CGameObject::WriteFootprint(u8 type, float height) {
  CGameWorld* world = GetGameWorld();
  if (!world) return;
  const i16 stored = EncodeHeight(height);
  ++m_uFootprintWrites;
  ForEachCell(GetLocalTransform(), [&](u32 key) {
    CWorldGrid::SGridCell* cell = world->m_Grid.GetCell(key);
    if (!cell) return;
    if (m_bGround) {
      cell->m_iFloor = stored;
      cell->m_uSurface = type;
    } else {
      cell->m_iOccupantHeight = stored;
      cell->m_uOccupantSurface = type;
      cell->m_Occupant = this;
    }
  });
  m_bFootprintWritten = true;
}

void CGameObject::StampFootprint() {
  if (m_pDef) WriteFootprint(static_cast<u8>(m_pDef->m_iMaterial), m_pDef->m_vExtent.y);
}

// Writes zeros but does not give the cells up: a non-ground object remains their occupant and the
// footprint still counts as written. RemoveFootprint is the call that releases them.
void CGameObject::ClearFootprint() { WriteFootprint(0, 0.0f); }

void CGameObject::RemoveFootprint() {
  if (!m_bFootprintWritten) return;
  if (m_bGround) {
    ClearFootprint();
  } else if (CGameWorld* world = GetGameWorld()) {
    // The cells from the current placement point; a cell another object
    // has claimed since is left to it.
    ForEachCell(GetLocalTransform(), [&](u32 key) {
      CWorldGrid::SGridCell* cell = world->m_Grid.FindGroundToWrite(key);
      if (!cell || cell->m_Occupant.Get() != this) return;
      cell->m_iOccupantHeight = 0;
      cell->m_uOccupantSurface = 0;
      cell->m_Occupant.Reset();
      // The lists around the cell still hold the object's top and sides.
      world->m_Grid.InvalidateAround(key);
    });
  }
  // Has to be last, because clearing a ground footprint goes through WriteFootprint, which sets
  // the flag again.
  m_bFootprintWritten = false;
}

void CGameObject::RequestGroundSnap() {
  if (!m_bGround) m_bSnapPending = true;
}

// Changes only the node's height; footprint, centre and sphere stay as Place left them. The
// request stays pending while there is no spatial part or game world.
void CGameObject::SnapToGround() {
  CSGSpatialBlock* spatial = GetSpatial();
  CGameWorld* world = GetGameWorld();
  if (!m_bSnapPending || !spatial || !world) return;
  m_bSnapPending = false;
  Matrix43 local = spatial->m_Local.m_Transform;
  local.Translation().y = static_cast<float>(world->m_Grid.FindCell(m_uOriginCell).m_iFloor) / 256.0f;
  spatial->SetLocalTransform(local);
}

// --- Queries --------------------------------------------------------------------------------------

Vec3 CGameObject::GetPosition() const {
  const CSGSpatialBlock* spatial = GetSpatial();
  return spatial ? spatial->m_Local.m_Transform.Translation() : Vec3{};
}

CGameWorld* CGameObject::GetGameWorld() const { return KindCast<CGameWorld>(m_pWorld); }

IGameServices* CGameObject::GetServices() const {
  const CGameWorld* world = GetGameWorld();
  return world ? world->GetServices() : nullptr;
}

float CGameObject::GetInteractRadius() const {
  if (m_bDisabled || !m_pDef) return 0.0f;
  return m_pDef->m_fInteractRadius;
}

// Looks at the definition's health and not at what is left, so an object stays breakable by this
// test after its health has run out.
bool CGameObject::IsBreakable() const { return (m_pDef && m_pDef->m_fHealth > 0.0f) || m_bBreakOnInteract; }

bool CGameObject::CanBeUsed() const { return !m_bDisabled && GetInteractRadius() > 0.0f && !IsAutoInteract(); }

bool CGameObject::NeedsUpdateWhileSeen() const {
  return (m_pDef && (m_pDef->m_bTarget || m_pDef->m_bActiveVis)) || m_Animation.Get() || m_fHitFlash > 0.0001f;
}

bool CGameObject::NeedsUpdateAlways() const {
  return m_fRepairLeft > 0.0f || (m_pDef && (m_pDef->m_bActive || m_pDef->m_fInteractRadius > 0.0f));
}

void CGameObject::Activate() {
  if (m_pWorld && !m_pWorld->IsActiveObject(this)) m_pWorld->AttachObject(this);
}

// The sight flag is cleared even when the object is not on the list, so the next drawing starts
// afresh.
void CGameObject::Deactivate() {
  m_bJoinedBySight = false;
  if (m_pWorld && m_pWorld->IsActiveObject(this)) m_pWorld->DetachObject(this);
}

// --- Update ---------------------------------------------------------------------------------------

void CGameObject::Update(float dt) {
  CSGObject* node = GetSceneNode();
  if (!node) return;
  // At 15 per second a full flash of 1 is gone after about 0.07 seconds.
  if (m_fHitFlash > 0.0f) {
    m_fHitFlash -= kFlashFade * dt;
    m_fHitFlash = m_fHitFlash < 0.0f ? 0.0f : (m_fHitFlash > 1.0f ? 1.0f : m_fHitFlash);
  }
  SnapToGround();
  if (!IsStateOn() && m_fRepairLeft > 0.0f) {
    m_fRepairLeft -= dt;
    if (m_fRepairLeft < 0.0f) Repair();
  }
  // Cull sets the idle time back to 0, so this measures the time since the last drawing. With
  // steps of 0.1 seconds the third update reaches 0.3, passes the 0.25 limit and takes the object
  // off the list, unless a break countdown is still running.
  if ((NeedsUpdateWhileSeen() || m_bJoinedBySight) && !NeedsUpdateAlways()) {
    m_fIdleTime += dt;
    if (m_fIdleTime > kIdleLimit && m_fCountdownLeft <= 0.0f) Deactivate();
  }
  RunCountdown(dt);
  node->Animate(dt);
  // Reaching zero turns the object off once; after that the outer test fails until the time is set
  // again.
  if (m_fTouchRelease > 0.0f) {
    m_fTouchRelease -= dt;
    if (m_fTouchRelease <= 0.0f) TurnOff();
  }
  CGameWorld* world = GetGameWorld();
  CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  if ((CanBeUsed() || (m_pDef && m_pDef->m_bTarget)) && player) {
    const Vec3 p = player->GetPosition();
    const Vec3 q = GetPosition();
    const float dx = p.x - q.x, dz = p.z - q.z;
    // Height is ignored and the limit is 20 units, exclusive: dx = 12 and dz = 16 give exactly 400
    // and are not offered.
    if (dx * dx + dz * dz < kCandidateRange2) world->AddInteractCandidate(this);
  }
}

// --- Drawing --------------------------------------------------------------------------------------

void CGameObject::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (!context || IsHidden()) return;
  // Objects that always need updating are left out, since their place on the list does not depend
  // on being seen.
  if (NeedsUpdateWhileSeen() && !NeedsUpdateAlways()) {
    m_fIdleTime = 0.0f;
    Activate();
    m_bJoinedBySight = true;
  }
  SnapToGround();
  // A broken object draws only its "broken" part, and nothing at all when the mesh has none.
  CSGObject* node = m_bBroken ? m_spBroken.Get() : GetSceneNode();
  if (!node) return;
  const u32 pass = context->m_uiLayerMask;
  // The report pass is tested first and tells the listener without drawing anything, whatever
  // other pass bits are set.
  if (pass & kPassReport) {
    if (CGameWorld* world = GetGameWorld()) world->GetRenderListener().OnObjectRendered(this);
    return;
  }
  if (!(pass & kPassColour)) {
    if (pass & kPassOther) node->Cull(camera, context);
    return;
  }
  CASInstanceEnv* env = KindCast<CASInstanceEnv>(context->m_SubmitRef);
  if (!env) return;
  env->m_TintColour = m_fHitFlash > 0.0001f ? m_HitColor : kNoColour;
  CGameWorld* world = GetGameWorld();
  env->m_HighlightColour = world && world->IsFocusObject(this) ? kHighlight : kNoColour;
  node->Cull(camera, context);
  // Put back so that whatever is drawn next through the same environment does not inherit the
  // highlight.
  env->m_HighlightColour = kNoColour;
}

// --- Icons ----------------------------------------------------------------------------------------

CPlateTile* CGameObject::PickIcon(CPlateTile* own) const {
  // The order of the tests decides: broken and disabled objects show nothing, then the consumed
  // item's icon goes before the object's own, and the shared default is left for objects the
  // player can use. A running countdown hides the icon of an object that consumes an item.
  if (IsBreakable() && !IsStateOn()) return nullptr;
  if (m_bDisabled) return nullptr;
  if (m_ConsumedItem) {
    if (m_fCountdownLeft >= 0.0f) return nullptr;
    if (IObject* icon = m_ConsumedItem.GetBoxObject("hud_icon", nullptr)) return KindCast<CPlateTile>(icon);
  }
  if (own) return own;
  if (!CanBeUsed()) return nullptr;
  return FindPlateTile(GetGameWorld(), "LIGHTBLOB");
}

// --- Destruction ----------------------------------------------------------------------------------

void CGameObject::OnDestroy() {
  // Runs before the base's OnDestroy because removal still needs the world and the node's
  // transform. Clearing m_bPlaced makes a second call skip it.
  if (m_bPlaced) {
    RemoveFootprint();
    m_bPlaced = false;
  }
  m_spObjectFxInstance.Reset();
  m_spPermanentFxInstance.Reset();
  CWorldObject::OnDestroy();
}

}  // namespace vost
