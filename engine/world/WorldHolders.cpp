#include "world/WorldHolders.h"

#include "files/FactoryHolders.h"
#include "world/StaticCollision.h"
#include "world/Triangle.h"

namespace vost {

void RegisterWorldFactoryHolders() {
  CFactoryHolders::Set(EFactoryHolder::StaticCollision, &CStaticCollision::ms_ClassRecord);
  CFactoryHolders::Set(EFactoryHolder::TriangleArray, &CTriangleArray::ms_ClassRecord);
}

}  // namespace vost
