#include "gameworld/GameDef.h"

#include "gameworld/WorldGrid.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost {

VOST_DEFINE_RTTI(IDBGameDef, "IDBGameDef", CDBNode);

IDBGameDef::SCell IDBGameDef::GetOriginCell(const Matrix43& transform, bool) {
  // The grid's key wraps each coordinate into its 16 bits.
  const Vec3& position = transform.Translation();
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  return SCell{CWorldGrid::CellX(key), CWorldGrid::CellZ(key)};
}

void IDBGameDef::DrawMeshAt(CSGObject* mesh, const Matrix43& transform, CSGCuller* culler, CSGCullContext* context) {
  if (!mesh || !culler) return;
  if (CSGSpatialBlock* spatial = mesh->GetSpatial()) {
    spatial->SetLocalTransform(transform);
    mesh->Animate(0.0f);
    mesh->UpdateTransformRoot(nullptr, 0);
  }
  // A preview has no pass of its own: without a context it takes the
  // culler's default draw state, every colour 1 and the colour-pass flags.
  CSGCullContext fallback;
  if (!context) {
    fallback.m_Tint = fallback.m_Color2 = fallback.m_Color3 = Color4{1, 1, 1, 1};
    fallback.m_uiLayerMask = kDefaultDrawFlags;
    context = &fallback;
  }
  mesh->Cull(nullptr, context);
}

}  // namespace vost
