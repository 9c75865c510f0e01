// Texture nodes: the texture flags their parameters ask for, file loads
// through the texture manager, links to other texture nodes.

#include "TextureTestSupport.h"
#include "database/DBManager.h"
#include "render/DBTexture.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

// Checks how a texture node turns its url and parameters into a loaded texture. Add makes a node
// under the root, and its Load goes through the texture manager to the back end, whose m_aFlags
// gains an entry holding the flags asked for. The tests read that list to see both the flags and
// whether a load got that far. The database is set up after the base fixture and taken down before
// it.
class DBTextureTest : public test::TextureFixture {
 protected:
  void SetUp() override {
    TextureFixture::SetUp();
    m_pDatabase = new CDBManager();
    RegisterDBTexture(*m_pDatabase);
    m_Root = m_pDatabase->GetRoot();
    WriteTexture("textures/stone.png");
  }
  void TearDown() override {
    m_Root.Reset();
    delete m_pDatabase;
    TextureFixture::TearDown();
  }
  // A name used again gives the same node with its url set anew, as "linear" does in the flags
  // test.
  CDBTexture* Add(const char* name, const char* url) {
    CDBNodePtr node = m_Root.FindOrCreateChild("tex", name);
    node->SetString("url", url);
    return KindCast<CDBTexture>(node.Get());
  }

  CDBManager* m_pDatabase = nullptr;
  CDBNodePtr m_Root;
};

TEST_F(DBTextureTest, ParametersBecomeTextureFlags) {
  // One bit goes with each parameter: clearing clampu takes 0x01 off 0x17, full_color adds 0x20.
  // Load option 1 adds 0x400, option 2 nothing.
  struct SCase {
    const char* name;
    bool value;
    u32 option;
    u32 expected;
  } cases[] = {
      {"linear", true, 0, 0x17},  // the defaults: clamped, linear, mipmaps
      {"clampu", false, 0, 0x16},      {"clampv", false, 0, 0x15}, {"linear", false, 0, 0x13},
      {"ignore_alpha", true, 0, 0x1F}, {"mipmap", false, 0, 0x07}, {"full_color", true, 0, 0x37},
      {"linear", true, 1, 0x417},      {"linear", true, 2, 0x17},
  };
  for (const SCase& c : cases) {
    CDBTexture* node = Add(c.name, "file:textures/stone.png");
    node->SetBool(c.name, c.value);
    m_BackEnd.m_aFlags.clear();
    ASSERT_TRUE(node->Load(m_pContext, c.option)) << c.name;
    ASSERT_EQ(m_BackEnd.m_aFlags.size(), 1u);
    EXPECT_EQ(m_BackEnd.m_aFlags[0], c.expected) << c.name << " " << c.option;
    // A node that keeps its texture does not load again, so m_aFlags would stay empty at the next
    // case on this node.
    node->Unload();
  }
}

TEST_F(DBTextureTest, AFileLoadsOnceAndKeepsItsTexture) {
  CDBTexture* node = Add("stone", "file:textures/stone.png");
  EXPECT_EQ(node->Find("nodename"), nullptr);
  EXPECT_EQ(node->Find("full_color"), nullptr);
  ASSERT_TRUE(node->Load(m_pContext, 0));
  auto* texture = KindCast<CTexture>(node->GetObject());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetFileName(), "textures/stone.png");
  EXPECT_TRUE(node->IsReady());
  node->SetString("url", "file:textures/other.png");
  // No other.png was written: success here shows that a loaded node does not go back to its url.
  EXPECT_TRUE(node->Load(m_pContext, 0));
  EXPECT_EQ(node->GetObject(), texture);
  EXPECT_EQ(m_BackEnd.m_aFlags.size(), 1u);
}

TEST_F(DBTextureTest, LoadsThatFail) {
  EXPECT_FALSE(Add("empty", "")->Load(m_pContext, 0));
  EXPECT_FALSE(Add("missing", "file:textures/none.png")->Load(m_pContext, 0));
  EXPECT_FALSE(Add("nocontext", "file:textures/stone.png")->Load(nullptr, 0));
  // The file exists, so it is the prefix's capital letter that makes this fail.
  EXPECT_FALSE(Add("capital", "File:textures/stone.png")->Load(m_pContext, 0));
  EXPECT_FALSE(Add("self", "self")->Load(m_pContext, 0));
}

TEST_F(DBTextureTest, ALinkSharesTheTargetsTextureEvenNone) {
  CDBTexture* target = Add("stone", "file:textures/stone.png");
  CDBTexture* link = Add("alias", "stone");
  ASSERT_TRUE(link->Load(m_pContext, 0));
  ASSERT_NE(target->GetObject(), nullptr);
  EXPECT_EQ(link->GetObject(), target->GetObject());
  Add("broken", "file:textures/none.png");
  CDBTexture* toBroken = Add("to_broken", "broken");
  // The link succeeds although its target's own load fails, so callers must still check GetObject
  // for null.
  EXPECT_TRUE(toBroken->Load(m_pContext, 0));
  EXPECT_EQ(toBroken->GetObject(), nullptr);
}

}  // namespace
}  // namespace vost
