// GetDBObject<CSGGroup>: private copies of a group that a database resource
// node holds.

#include "SGTestSupport.h"
#include "database/DBManager.h"
#include "database/DBResourceNode.h"
#include "files/DBResource.h"
#include "scenegraph/SGLookup.h"
#include "scenegraph/SGResourceFinder.h"

namespace vost {
namespace {

/// A resource node that holds whatever object it is given, already loaded.
class CHeldResource : public CDBResourceNode {
 public:
  explicit CHeldResource(CSerializable* object = nullptr) : m_spObject(object) {}
  // The new node shares this node's object instead of copying it, so any separate copy a test sees
  // was made by the lookup.
  TSmartPtr<CDBNode> Allocate() const override { return TSmartPtr<CDBNode>(new CHeldResource(m_spObject.Get())); }
  // A node built without an object reports failure here, since there is nothing to hand out.
  bool Load(CFactoryContext*, u32) override { return m_spObject.Get() != nullptr; }
  void Unload() override {}
  IObject* GetObject() override { return m_spObject.Get(); }

  TSmartPtr<CSerializable> m_spObject;
};

// Fills a database root with two loaded nodes: "level" holds a group with one child, "controller"
// holds an object that is not a group.
class GetDBObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_spGroup = new CSGGroup();
    m_spChild = new CSGObject();
    m_spChild->SetNameFromCString("door");
    m_spGroup->AddChild(m_spChild.Get());
    Attach("level", m_spGroup.Get());
    // No member keeps this object; the smart pointer in the node that Attach makes is what owns
    // it.
    Attach("controller", new CAnimation());
  }

  void Attach(const char* name, CSerializable* object) {
    TSmartPtr<CHeldResource> node(new CHeldResource(object));
    node->SetName(name);
    m_Database.GetRoot().GetNode()->AttachChild(CDBNodePtr(node.Get()));
  }

  CDBManager m_Database;
  TSmartPtr<CSGGroup> m_spGroup;
  TSmartPtr<CSGObject> m_spChild;
};

TEST_F(GetDBObjectTest, EveryCallMakesACopyOfItsOwn) {
  const CDBNodePtr root = m_Database.GetRoot();
  // The two URLs differ in leading slash and letter case, yet both must reach the node named
  // "level".
  TSmartPtr<CSGGroup> first = GetDBObject<CSGGroup>(root, CDBURL("/LEVEL"));
  TSmartPtr<CSGGroup> second = GetDBObject<CSGGroup>(root, CDBURL("level"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_NE(first.Get(), m_spGroup.Get());
  // A count of one means `first` is the sole owner, so neither the database nor the lookup kept a
  // reference to the copy.
  EXPECT_EQ(first->m_uiRefCnt, 1u);

  // Hiding a child in one copy shows that children are copied too: a copy sharing them would
  // change `second` and the source.
  first->GetChildObject(0)->SetHidden(true);
  EXPECT_FALSE(second->GetChildObject(0)->IsHidden());
  EXPECT_FALSE(m_spChild->IsHidden());
}

TEST_F(GetDBObjectTest, NoGroupNoCopy) {
  const CDBNodePtr root = m_Database.GetRoot();
  // Three ways to get null: an object of another type, a name with no node, and a null root.
  EXPECT_FALSE(GetDBObject<CSGGroup>(root, CDBURL("controller")));
  EXPECT_FALSE(GetDBObject<CSGGroup>(root, CDBURL("missing")));
  EXPECT_FALSE(GetDBObject<CSGGroup>(CDBNodePtr(), CDBURL("level")));
}

TEST(SGResourceFinderTest, AResourceNodeNamesAPartOfItsTree) {
  // level { door, "" { Lid } }
  TSmartPtr<CSGGroup> level(new CSGGroup());
  level->SetNameFromCString("level");
  TSmartPtr<CSGObject> door(new CSGObject());
  door->SetNameFromCString("door");
  TSmartPtr<CSGGroup> unnamed(new CSGGroup());
  TSmartPtr<CSGObject> lid(new CSGObject());
  lid->SetNameFromCString("Lid");
  level->AddChild(door.Get());
  level->AddChild(unnamed.Get());
  unnamed->AddChild(lid.Get());

  RegisterSceneGraphResourceFinder();
  TSmartPtr<CDBResource> node(new CDBResource());
  node->SetObject(level.Get());
  // An empty name gives the whole object, not the unnamed group; "LEVEL" matches the root itself;
  // "lid" is found two levels down despite its case.
  const std::pair<const char*, IObject*> cases[] = {
      {"", level.Get()}, {"LEVEL", level.Get()}, {"lid", lid.Get()}, {"door", door.Get()}, {"hinge", nullptr}};
  for (const auto& [name, part] : cases) {
    // One node serves all the cases, so GetObject has to follow the current name, not an earlier
    // result.
    node->SetString("nodename", name);
    EXPECT_EQ(node->GetObject(), part) << name;
  }
  // Objects of other kinds have no parts.
  node->SetObject(new CAnimation());
  node->SetString("nodename", "lid");
  EXPECT_EQ(node->GetObject(), nullptr);
  // The finder is static state of CDBResource and would otherwise stay set for later tests in the
  // process.
  CDBResource::SetNodeFinder(nullptr);
}

}  // namespace
}  // namespace vost
