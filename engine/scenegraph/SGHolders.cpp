/*
 * Fills the factory's holder list by pairing each EFactoryHolder slot with the address of one
 * class's ms_ClassRecord. The single function is a flat run of Set calls: it makes no scene
 * object, reads no record and reports no result. Taking the addresses also ties this source to
 * every class listed, so a program that links it needs the definitions of all those records.
 */
#include "scenegraph/SGHolders.h"

#include "files/FactoryHolders.h"
#include "scenegraph/Animation.h"
#include "scenegraph/AnimationData.h"
#include "scenegraph/LinearCullMesh.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCollision.h"
#include "scenegraph/SGCurve.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGLight.h"
#include "scenegraph/SGMeta.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGSpatial.h"
#include "scenegraph/SimpleAnim.h"

namespace vost {

// The slot and the class on a line have to belong together, since the pairing is written out by
// hand and nothing here compares the two. A further class needs its own slot, a line here and the
// header that declares it.
void RegisterSceneGraphFactoryHolders() {
  CFactoryHolders::Set(EFactoryHolder::Mesh, &CPolyMesh::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::LinearCullMesh, &CLinearCullMesh::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::WaterMesh, &CWaterMesh::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGObject, &CSGObject::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGGroup, &CSGGroup::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGNode, &CSGNode::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGSpatial, &CSGSpatial::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGPolyShape, &CSGPolyShape::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGCurve, &CSGCurve::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGCollision, &CSGCollision::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGCamera, &CSGCamera::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGLight, &CSGLight::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGMeta, &CSGMeta::ms_ClassRecord);
  // CSGMetaRef, like CSGText below, is declared in SGMeta.h beside CSGMeta, so neither has an
  // include of its own.
  CFactoryHolders::Set(EFactoryHolder::SGMetaRef, &CSGMetaRef::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::Animation, &CAnimation::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SimpleAnim, &CSimpleAnim::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGAnimation, &CSGAnimation::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::AnimationData, &CAnimationData::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGText, &CSGText::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::RenderMaterialArray, &CRenderMaterialArray::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::LegacyMaterialArray, &CLegacyMaterialArray::ms_ClassRecord);
}

}  // namespace vost
