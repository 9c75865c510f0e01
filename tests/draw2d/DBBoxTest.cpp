// Box nodes: finding their tile in the plate registry, keeping it weakly,
// looking again after the tile dies or the node changes; and the start-up
// kind table with every kind the engine has so far.

#include "app/EngineGameApp.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "draw2d/DBBox.h"
#include "draw2d/DBDrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "files/DBBlob.h"
#include "files/DBResource.h"
#include "files/DBSample.h"
#include "foundation/MemoryStream.h"
#include "kinds/EngineDBKinds.h"
#include "render/DBTexture.h"
#include "scenegraph/DBBlendTree.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

// Checks how a box node turns its stored name into a plate tile, and that the engine's kind table
// reaches a database made after it was filled. The fixture builds a box node and a tile map that
// holds a matching tile, but leaves the map unregistered, so the tests set the plate registry
// themselves before a lookup can succeed. Only the fixture and the map hold counted references to
// the tile, which lets a test drop both and watch the node look again. The kind test uses no
// fixture; it works on the global kind registry and empties it at the end.
class DBBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered first, so that the "box" child below is created as a CDBBox and the cast in Box()
    // succeeds.
    RegisterDBBox(m_Database);
    m_Icons = m_Database.GetRoot().FindOrCreateChild("node", "icons");
    m_Box = m_Icons.FindOrCreateChild("box", "icon");
    // Spelled unlike the map's "medkit", so a successful lookup also shows that case is ignored.
    m_Box->SetString("box", "Medkit");
    m_spTile = new CPlateTile();
    m_spMap = new CTileMap(true);
    m_spMap->AddTile(String("medkit"), m_spTile.Get());
  }
  CDBBox* Box() { return KindCast<CDBBox>(m_Box.Get()); }

  CEngineGameApp m_App{nullptr};
  CDBManager m_Database;
  CDBNodePtr m_Icons;
  CDBNodePtr m_Box;
  TSmartPtr<CPlateTile> m_spTile;
  TSmartPtr<CTileMap> m_spMap;
};

TEST_F(DBBoxTest, NothingBeforeThePlateRegistryIsSet) {
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Box()->GetBoxName(), "Medkit");
  // This miss must not be remembered: the same call succeeds below without a Touch().
  EXPECT_EQ(Box()->GetObject(), nullptr);
  m_App.SetPlateRegistry(m_spMap.Get());
  EXPECT_EQ(Box()->GetObject(), m_spTile.Get());
  EXPECT_EQ(KindCast<CPlateTile>(m_Icons.GetBoxObject("icon", nullptr)), m_spTile.Get());
}

TEST_F(DBBoxTest, TheKeptTileIsWeakAndLookedUpAgainOnceGone) {
  m_App.SetPlateRegistry(m_spMap.Get());
  ASSERT_EQ(Box()->GetObject(), m_spTile.Get());
  EXPECT_EQ(m_spTile->m_uiRefCnt, 2u);  // the test and the map, not the box

  // The map goes with the tile; a new map holds a new tile of that name.
  m_spMap = new CTileMap(true);
  m_App.SetPlateRegistry(m_spMap.Get());
  // Drops the last counted reference to the old tile. The box's weak reference is now empty, so it
  // searches the new map, which has no tile yet.
  m_spTile = new CPlateTile();
  EXPECT_EQ(Box()->GetObject(), nullptr);
  m_spMap->AddTile(String("MEDKIT"), m_spTile.Get());
  EXPECT_EQ(Box()->GetObject(), m_spTile.Get());
}

TEST_F(DBBoxTest, AChangeOfNameTakesEffectAtTheNextLookup) {
  m_App.SetPlateRegistry(m_spMap.Get());
  TSmartPtr<CPlateTile> other = new CPlateTile();
  m_spMap->AddTile(String("shield"), other.Get());
  ASSERT_EQ(Box()->GetObject(), m_spTile.Get());
  m_Box->SetString("box", "shield");
  // The kept tile answers until the node is touched.
  EXPECT_EQ(Box()->GetObject(), m_spTile.Get());
  m_Box->Touch();
  EXPECT_EQ(Box()->GetObject(), other.Get());
  // Touch() has to drop the shield tile here too; an empty or unknown name gives null, not the
  // last tile found.
  m_Box->SetString("box", "");
  m_Box->Touch();
  EXPECT_EQ(Box()->GetObject(), nullptr);
  m_Box->SetString("box", "nothing");
  m_Box->Touch();
  EXPECT_EQ(Box()->GetObject(), nullptr);
}

TEST_F(DBBoxTest, TheNameSurvivesACompiledDatabaseAndACopy) {
  m_App.SetPlateRegistry(m_spMap.Get());
  CMemoryStream stream;
  ASSERT_TRUE(m_Database.WriteNode(&stream, m_Box));
  // Writing left the position at the end of the data, so reading must start from the beginning
  // again.
  stream.Seek(0, IStream::kSeekStart);
  TSmartPtr<CDBNode> read = m_Database.ReadNode(&stream);
  ASSERT_NE(KindCast<CDBBox>(read.Get()), nullptr);
  EXPECT_EQ(KindCast<CDBBox>(read.Get())->GetBoxName(), "Medkit");
  EXPECT_EQ(KindCast<CDBBox>(read.Get())->GetObject(), m_spTile.Get());

  TSmartPtr<CDBNode> copy = Box()->Allocate();
  // Allocate() supplies a node of the same kind and Assign() brings over the name that the copy
  // resolves by itself.
  copy->Assign(Box());
  ASSERT_NE(KindCast<CDBBox>(copy.Get()), nullptr);
  EXPECT_EQ(KindCast<CDBBox>(copy.Get())->GetObject(), m_spTile.Get());
}

// --- The kind table --------------------------------------------------------------------

TEST(EngineDBKindsTest, EveryDatabaseMadeAfterStartUpKnowsTheKinds) {
  RegisterEngineDBKinds();
  {
    // The inner scope ends the database before the registry is cleared.
    CDBManager database;
    const std::pair<const char*, const CRTTI*> kinds[] = {
        {"res", &CDBResource::ms_RTTI},
        {"tex", &CDBTexture::ms_RTTI},
        {"sample", &CDBSample::ms_RTTI},
        {"plate", &CDBDrawPlate::ms_RTTI},
        {"atlas", &CDBTextureAtlas::ms_RTTI},
        {"box", &CDBBox::ms_RTTI},
        {"blob", &CDBBlob::ms_RTTI},
        {"bt_node", &CDBBlendTreeNode::ms_RTTI},
        {"bt_select", &CDBBlendTreeSelect::ms_RTTI},
    };
    for (const auto& [kind, type] : kinds) {
      // The kind doubles as the child's name, so the tag loop below can find the node by it.
      CDBNodePtr node = database.GetRoot().FindOrCreateChild(kind, kind);
      EXPECT_TRUE(node.Get() && node->GetRTTI() == type) << kind;
    }
    // Tags in reading order: "DBTX" is stored as the bytes 44 42 54 58.
    const std::pair<const char*, u32> tags[] = {
        {"tex", 0x58544244}, {"plate", 0x50444244}, {"atlas", 0x41544244}, {"box", 0x58424244}, {"blob", 0x424C4244}};
    for (const auto& [kind, tag] : tags) {
      const CDBNodePtr node = database.GetRoot().ResolveChild(kind);
      EXPECT_EQ(node->GetClassRecord()->m_uTag, tag) << kind;
    }
  }
  // The registry is static; left filled, it would carry these kinds into later tests.
  CDBKindRegistry::Clear();
}

}  // namespace
}  // namespace vost
