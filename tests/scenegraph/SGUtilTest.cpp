// The SG functions: finding objects by name, prefix and class, world
// matrices and weak references by name, visiting, hiding, and the debug
// print's lines.

#include "SGTestSupport.h"
#include "foundation/Log.h"
#include "scenegraph/SGUtil.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::MakeSpatial;

// Runs the SG functions on a tree of five objects that the fixture builds anew for each test, and
// compares returned pointers, matrices and text with what that tree must give. The tree holds both
// "door", a plain object, and "Door", one with a transform, so an answer shows where a search
// began and whether case counted. Printed text is gathered through logs that stand in for the real
// one; the last two tests print a lone object and need no tree.
class CRecordingLog : public ILog {
 public:
  // Text is appended, so a print of many lines can be compared as one string. A single call keeps
  // at most 4095 characters; vsnprintf cuts the rest.
  void Write(const char* format, va_list args) override {
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    m_Text += buffer;
  }
  std::string m_Text;
};

/// root { door, node "" { Door, door_2 (a camera) } }
class SGUtilTest : public ::testing::Test {
 protected:
  // The order of the AddChild calls matters: the tests expect results in this order, parents
  // before children.
  void SetUp() override {
    m_spRoot = new CSGGroup();
    m_spRoot->SetNameFromCString("root");
    m_spDoor = new CSGObject();
    m_spDoor->SetNameFromCString("door");
    m_spNode = new CSGNode();
    m_spSpatial = MakeSpatial("Door", {1, 2, 3});
    m_spCamera = new CSGCamera();
    m_spCamera->SetNameFromCString("door_2");
    m_spRoot->AddChild(m_spDoor.Get());
    m_spRoot->AddChild(m_spNode.Get());
    m_spNode->AddChild(m_spSpatial.Get());
    m_spNode->AddChild(m_spCamera.Get());
  }

  // These references are held besides the tree's own, so an object taken out of the tree lives on
  // until its pointer here is reset.
  TSmartPtr<CSGGroup> m_spRoot;
  TSmartPtr<CSGObject> m_spDoor;
  TSmartPtr<CSGNode> m_spNode;
  TSmartPtr<CSGSpatial> m_spSpatial;
  TSmartPtr<CSGCamera> m_spCamera;
};

TEST_F(SGUtilTest, FindByNameIgnoresCaseAndFindAllByPrefixDoesNot) {
  EXPECT_EQ(SG::FindByName(m_spRoot.Get(), "DOOR"), m_spDoor.Get());
  // The search covers only what lies under the object passed in, so the same name now gives
  // "Door".
  EXPECT_EQ(SG::FindByName(m_spNode.Get(), "door"), m_spSpatial.Get());
  // A name must match whole; a leading part is not enough.
  EXPECT_EQ(SG::FindByName(m_spRoot.Get(), "doo"), nullptr);
  EXPECT_EQ(SG::FindByName(nullptr, "door"), nullptr);
  EXPECT_EQ(SG::FindByName(m_spRoot.Get(), nullptr), nullptr);

  TArray<CSGObject*> found;
  SG::FindAllByPrefix(m_spRoot.Get(), "door", found);
  ASSERT_EQ(found.GetCount(), 2u);
  EXPECT_EQ(found[0], m_spDoor.Get());
  EXPECT_EQ(found[1], m_spCamera.Get());

  TArray<CSGObject*> all;
  SG::FindAllByPrefix(m_spRoot.Get(), "", all);
  EXPECT_EQ(all.GetCount(), 5u);
  TArray<CSGObject*> none;
  // Longer than "door_2", which it begins with: a name that ends before the prefix does is no
  // match.
  SG::FindAllByPrefix(m_spRoot.Get(), "door_2_long", none);
  EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(SGUtilTest, FindByTypeWalksTheRecordChain) {
  EXPECT_EQ(SG::FindByType(m_spRoot.Get(), &CSGSpatial::ms_RTTI), m_spSpatial.Get());
  EXPECT_EQ(SG::FindByType(m_spRoot.Get(), &CSGCamera::ms_RTTI), m_spCamera.Get());
  // The starting object is itself a candidate.
  EXPECT_EQ(SG::FindByType(m_spRoot.Get(), &CSGGroup::ms_RTTI), m_spRoot.Get());
  EXPECT_EQ(SG::FindByType(m_spDoor.Get(), &CSGSpatial::ms_RTTI), nullptr);
}

TEST_F(SGUtilTest, WorldMatricesAndWeakReferencesByName) {
  // World matrices are worked out here from the local ones. Without this call they would still be
  // zero, as the W columns in DebugPrintLines show.
  m_spRoot->UpdateTransform(nullptr, 0);
  Matrix43 world;
  // From the root the name meets the plain object first. It has no matrix, and the search does not
  // go on to "Door".
  EXPECT_FALSE(SG::GetWorldMatrixByName(m_spRoot.Get(), "door", world));
  ASSERT_TRUE(SG::GetWorldMatrixByName(m_spNode.Get(), "DOOR", world));
  EXPECT_EQ(world.Translation(), (Vec3{1, 2, 3}));

  TWeakPtr<CSGSpatial> reference = SG::GetSpatialRef(m_spRoot.Get(), "door_2");
  EXPECT_EQ(reference.Get(), m_spCamera.Get());
  SG::FindSpatialRef(reference, m_spRoot.Get(), "door");  // a plain object: cleared
  EXPECT_EQ(reference.Get(), nullptr);
  SG::FindSpatialRef(reference, m_spNode.Get(), "door");
  EXPECT_EQ(SG::GetSpatialPosition(reference), (Vec3{1, 2, 3}));
  // The weak reference keeps nothing alive: once the tree and the fixture both let go, the
  // position reads as zero.
  m_spNode->RemoveChild(m_spSpatial.Get());
  m_spSpatial.Reset();
  EXPECT_EQ(SG::GetSpatialPosition(reference), (Vec3{0, 0, 0}));
}

TEST_F(SGUtilTest, ForEachVisitsPreOrderAndHidingAnswersThePreviousBit) {
  std::string order;
  SG::ForEach(
      m_spRoot.Get(),
      [](CSGObject* object, void* user) {
        *static_cast<std::string*>(user) += object->m_strName.GetCStr() + std::string(",");
      },
      &order);
  EXPECT_EQ(order, "root,door,,Door,door_2,");

  EXPECT_FALSE(SG::SetHidden(m_spDoor.Get()));
  EXPECT_TRUE(SG::SetHidden(m_spDoor.Get()));
  EXPECT_TRUE(SG::SetVisible(m_spDoor.Get()));
  EXPECT_FALSE(m_spDoor->IsHidden());
  EXPECT_FALSE(SG::SetHidden(nullptr));
}

TEST_F(SGUtilTest, DebugPrintLines) {
  m_spRoot->SetI32("hp", 5);
  m_spRoot->SetString("type", "door");
  m_spSpatial->SetHidden(true);
  // The local sphere's centre and radius come out as BP and BR.
  m_spSpatial->m_Spatial.m_Local.m_Sphere = CBoundSphere({0.5f, 0, 0}, 2);
  CRecordingLog log;
  SG::DebugPrint(m_spRoot.Get(), &log, true, true, 0);
  EXPECT_EQ(log.m_Text,
            "[CSGGroup](  ) 'root'\r\n"
            "  int hp = 5\r\n"
            "  string type = \"door\"\r\n"
            "  [CSGObject](  ) 'door'\r\n"
            "  [CSGNode](  ) '' L(0.00,0.00,0.00) W(0.00,0.00,0.00) BP(0.00,0.00,0.00) BR(0.00)\r\n"
            "    [CSGSpatial](HD) 'Door' L(1.00,2.00,3.00) W(0.00,0.00,0.00) BP(0.50,0.00,0.00) BR(2.00)\r\n"
            "    [CSGCamera](  ) 'door_2' L(0.00,0.00,0.00) W(0.00,0.00,0.00) BP(0.00,0.00,0.00) BR(0.00)\r\n");

  CRecordingLog plain;
  // Starting at level 1 puts two spaces before the line.
  SG::DebugPrint(m_spSpatial.Get(), &plain, false, false, 1);
  EXPECT_EQ(plain.m_Text, "  [CSGSpatial](HD) 'Door'\r\n");

  CRecordingLog warning;
  SG::DebugPrint(nullptr, &warning, false, false, 0);
  EXPECT_EQ(warning.m_Text, "WARNING: SG::DebugPrint( NULL )\r\n");
}

TEST(SGDebugPrint, LinesAreCutAt512Characters) {
  CSGObject object;
  const std::string name(600, 'x');
  object.SetNameFromCString(name.c_str());
  CRecordingLog log;
  SG::DebugPrint(&object, &log, false, false, 0);
  // The 512 include the terminating zero, so 511 remain: 17 characters up to the opening quote,
  // then 494 of the 600 x's. The closing quote and line end are lost.
  EXPECT_EQ(log.m_Text, ("[CSGObject](  ) '" + name).substr(0, 511));
}

TEST(SGDebugPrint, ADeepLineStandsTwoSpacesALevelIn) {
  // Measured, not kept: the margin is longer than the recording log holds.
  class CLengthLog : public ILog {
   public:
    void Write(const char* format, va_list args) override {
      // With no buffer and size 0, vsnprintf writes nothing and returns the full length.
      m_Lengths.push_back(std::vsnprintf(nullptr, 0, format, args));
    }
    std::vector<int> m_Lengths;
  };
  CSGObject object;
  object.SetNameFromCString("x");
  CLengthLog log;
  SG::DebugPrint(&object, &log, false, false, 5000);
  ASSERT_EQ(log.m_Lengths.size(), 1u);
  // 5000 levels give 10000 spaces, plus 21 characters of text: 10021. The cut at 512 does not
  // apply to the margin.
  EXPECT_EQ(log.m_Lengths[0], static_cast<int>(10000 + std::string("[CSGObject](  ) 'x'\r\n").size()));
}

}  // namespace
}  // namespace vost
