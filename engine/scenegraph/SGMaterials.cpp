/*
 * Passes the materials of a subtree's poly shapes to a visitor, by wrapping visitor and user
 * pointer for the general ForEach walk.
 */
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"

namespace vost::SG {

namespace {

struct SMaterialVisit {
  MaterialVisitor visitor;
  void* user;
};

void VisitShapeMaterials(CSGObject* object, void* user) {
  const CSGPolyShape* shape = KindCast<CSGPolyShape>(object);
  if (!shape || !shape->m_spMesh) return;
  const CRenderMaterialArray* materials = shape->m_spMesh->m_spMaterials.Get();
  if (!materials) return;
  const SMaterialVisit& visit = *static_cast<const SMaterialVisit*>(user);
  // Nothing filters repeats: two shapes sharing one mesh pass its entries twice.
  for (u32 i = 0; i < materials->GetCount(); ++i) visit.visitor(materials->GetEntry(i), visit.user);
}

}  // namespace

void ForEachMaterial(CSGObject* node, MaterialVisitor visitor, void* user) {
  if (!visitor) return;
  // Lives on this stack frame, so the walk may use its address only until ForEach returns.
  SMaterialVisit visit{visitor, user};
  ForEach(node, &VisitShapeMaterials, &visit);
}

}  // namespace vost::SG
