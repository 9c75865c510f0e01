#include "scenegraph/SGHolders.h"

#include "files/FactoryHolders.h"
#include "scenegraph/Animation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatial.h"

namespace vost {

void RegisterSceneGraphFactoryHolders() {
  CFactoryHolders::Set(EFactoryHolder::SGObject, &CSGObject::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGGroup, &CSGGroup::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGNode, &CSGNode::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGSpatial, &CSGSpatial::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGCamera, &CSGCamera::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::Animation, &CAnimation::ms_ClassRecord);
}

}  // namespace vost
