/*
 * Defines the runtime type and class record of each test kind; SWorldFixture inserts these records
 * into the registries.
 */
#include "WorldFixtures.h"

namespace vost::test {

VOST_DEFINE_RTTI(CTestObject, "CTestObject", CWorldObject);
// The last argument is the kind name a definition gives as "type".
VOST_DEFINE_CLASS_RECORD(CTestObject, "WOTO", "testobject");
VOST_DEFINE_RTTI(CTestSpatialObject, "CTestSpatialObject", CTestObject);
VOST_DEFINE_CLASS_RECORD(CTestSpatialObject, "WOTS", "testspatial");
VOST_DEFINE_RTTI(CNotAnObject, "CNotAnObject", CSerializable);
VOST_DEFINE_CLASS_RECORD(CNotAnObject, "WONO", "notobject");
VOST_DEFINE_RTTI(CTestPlayer, "CTestPlayer", CWorldPlayer);
VOST_DEFINE_CLASS_RECORD(CTestPlayer, "WOTP", "testplayer");

}  // namespace vost::test
