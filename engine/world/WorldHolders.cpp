/*
 * Hands the class records of five world classes to the resource factory's holder list, one slot
 * each. The slots store the addresses of static records, so nothing is allocated here and there is
 * nothing to release.
 */
#include "world/WorldHolders.h"

#include "files/FactoryHolders.h"
#include "world/SGGrid2Culler.h"
#include "world/SGPortalCuller.h"
#include "world/SGProjector.h"
#include "world/StaticCollision.h"
#include "world/Triangle.h"

namespace vost {

void RegisterWorldFactoryHolders() {
  CFactoryHolders::Set(EFactoryHolder::StaticCollision, &CStaticCollision::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::TriangleArray, &CTriangleArray::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGProjector, &CSGProjector::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGPortalCuller, &CSGPortalCuller::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::SGGrid2Culler, &CSGGrid2Culler::ms_ClassRecord);
}

}  // namespace vost
