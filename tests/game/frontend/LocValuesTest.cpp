// The text values that localised texts embed, set through LocValues and read
// by the locale's placeholders; and the game network's variant of a key.

#include "../gameapp/AppTestSupport.h"
#include "database/DBURL.h"
#include "files/LocString.h"
#include "frontend/LocValues.h"
#include "online/Leaderboards.h"

namespace vost::test {
namespace {

// Sets values through LocValues and reads them back from its node and through localised texts,
// then checks which key a game network's suffix selects. Most tests start an SAppWorld first; one
// only makes it, to cover the case where "/game.ui" does not exist.
StringW Text(const char* key) { return CLocString(key).ToString(); }

TEST(LocValuesTest, ATextShowsTheValueSetLast) {
  SAppWorld world;
  world.Start();
  LocValues::SetInt(world.app, "floor", 3);
  EXPECT_EQ(Text("floor_line"), StringW(u"Floor 3"));
  LocValues::SetInt(world.app, "floor", 4);
  EXPECT_EQ(LocValues::GetNode(world.app)->GetInt("floor", 0), 4);
  EXPECT_EQ(Text("floor_line"), StringW(u"Floor 4"));
}

TEST(LocValuesTest, AValueTakesTheTypeItIsSetWith) {
  SAppWorld world;
  world.Start();
  const CDBNodePtr values = LocValues::GetNode(world.app);
  ASSERT_EQ(values->GetStringW("item_name", StringW()), StringW(u"error"));
  LocValues::SetInt(world.app, "item_name", 7);
  EXPECT_EQ(values->GetInt("item_name", 0), 7);
  // The entry is an integer now, so the string read falls back to its default, "none", and not to
  // the old "error".
  EXPECT_EQ(values->GetStringW("item_name", StringW(u"none")), StringW(u"none"));

  LocValues::SetInt(world.app, "fresh", -5);
  EXPECT_EQ(CDBNode::GetIntByURL(values, CDBURL("fresh"), 0), -5);
  LocValues::SetString(world.app, "fresh", StringW(u"five"));
  EXPECT_EQ(values->GetStringW("fresh", StringW()), StringW(u"five"));
}

TEST(LocValuesTest, WithoutTheUINodeNothingIsStored) {
  SAppWorld world;
  world.Make();
  ASSERT_FALSE(world.Node("/game.ui").IsValid());
  EXPECT_FALSE(LocValues::GetNode(world.app).IsValid());
  LocValues::SetInt(world.app, "floor", 3);
  LocValues::SetString(world.app, "item_name", StringW(u"x"));
  // Even the parent "/game" must stay absent: the two sets may not create the path on their way.
  EXPECT_FALSE(world.Node("/game").IsValid());
}

/// A game network whose texts carry the suffix "_gc".
class CSuffixedService : public CLeaderboards {
 public:
  String GetTextKeySuffix() override { return String("_gc"); }
};

TEST(LocValuesTest, TheServiceKeyIsTheSuffixedOneWhereTheLocaleHasIt) {
  SAppWorld world;
  world.Start();
  const String key("ui_not_signed_in");
  // With no suffixing service set yet, the key comes back unchanged.
  EXPECT_EQ(LocValues::GetServiceKey(key), key);
  CSuffixedService service;
  world.platform->m_pLeaderboards = &service;
  EXPECT_EQ(LocValues::GetServiceKey(key), String("ui_not_signed_in_gc"));
  // The suffix alone is not enough: "ui_back" comes back as it is, not as "ui_back_gc".
  EXPECT_EQ(LocValues::GetServiceKey(String("ui_back")), String("ui_back"));
  // The service is a local declared after the world and is destroyed before it, so the platform
  // must let go of it here.
  world.platform->m_pLeaderboards = nullptr;
}

}  // namespace
}  // namespace vost::test
