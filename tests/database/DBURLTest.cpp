// Node URLs: parsing, printing, the parameter leaf, building from a node and
// resolving with node references.

#include "DBFixtures.h"
#include "database/DBManager.h"
#include "database/DBURL.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

namespace {

/// The node segments joined by "|".
std::string Segments(const CDBURL& url) {
  std::string all;
  for (u32 i = 0; i < url.GetDepth(); ++i) all += std::string(i ? "|" : "") + url.GetSegment(i).GetCStr();
  return all;
}

struct SParseCase {
  const char* text;
  bool absolute;
  const char* segments;
  const char* printed;
};

}  // namespace

TEST(DBURLTest, ParsesAndPrintsByTheDotRules) {
  const SParseCase cases[] = {
      {"/", true, "", "/"},
      {"", false, "", ""},
      {".", false, "", ""},
      {"..", false, "..", ".."},
      {"...", false, "..|.", "...."},
      {"a..b", false, "a|.b", "a..b"},
      {"a..", false, "a|.", "a.."},
      {"/game.slabs.", true, "game|slabs", "/game.slabs"},
      {"/..x", true, ".|x", "/..x"},
      {".a.b", false, "a|b", "a.b"},
      {"..x", false, "..|x", "...x"},
      {"../x y", false, "..|/x y", ".../x y"},
      {" a . b", false, " a | b", " a . b"},
  };
  for (const SParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const CDBURL url(c.text);
    EXPECT_EQ(url.IsAbsolute(), c.absolute);
    EXPECT_FALSE(url.IsParamLeaf());
    EXPECT_EQ(Segments(url), c.segments);
    EXPECT_EQ(std::string(url.ToString().GetCStr()), c.printed);
  }
  EXPECT_TRUE(CDBURL(static_cast<const char*>(nullptr)).IsAbsolute());
  EXPECT_EQ(CDBURL(static_cast<const char*>(nullptr)).GetSegmentCount(), 0u);

  // The parent step and a name print as "..." and the name, which reads back
  // as the parent step and the name with a dot in front.
  EXPECT_EQ(Segments(CDBURL(CDBURL("..x").ToString())), "..|.x");
}

TEST(DBURLTest, PathsDeeperThanTheInlineSegmentsKeepEverySegment) {
  // Past the segments held inline, and names past a string's inline room.
  std::string text = "/";
  std::string joined;
  const std::string longName(70, 'n');
  for (u32 i = 0; i < 2 * CDBURL::kInlineSegments + 1; ++i) {
    const std::string name = (i % 5 == 4 ? longName : "s") + std::to_string(i);
    text += (i ? "." : "") + name;
    joined += (i ? "|" : "") + name;
  }
  CDBURL url(text.c_str());
  EXPECT_EQ(url.GetSegmentCount(), 2 * CDBURL::kInlineSegments + 1);
  EXPECT_EQ(Segments(url), joined);
  EXPECT_EQ(std::string(url.ToString().GetCStr()), text);
  const CDBURL copy = url;
  EXPECT_EQ(Segments(copy), joined);
  url.SetParamLeaf(true);
  EXPECT_STREQ(url.GetLeafName().GetCStr(), ("s" + std::to_string(2 * CDBURL::kInlineSegments)).c_str());

  // A node that deep builds its path the same way.
  CDBManager db;
  CDBNodePtr node = db.GetRoot();
  for (u32 i = 0; i < 2 * CDBURL::kInlineSegments + 1; ++i) {
    node = AddChild(node, ((i % 5 == 4 ? longName : "s") + std::to_string(i)).c_str());
  }
  EXPECT_EQ(std::string(CDBURL(node).ToString().GetCStr()), text);
  EXPECT_EQ(db.GetRoot().ResolveString(String(text.c_str())), node);
}

TEST(DBURLTest, TheParameterLeafIsNotANodeSegment) {
  CDBURL url("a.b.c");
  url.SetParamLeaf(true);
  EXPECT_EQ(url.GetDepth(), 2u);
  EXPECT_EQ(url.GetSegmentCount(), 3u);
  EXPECT_TRUE(url.GetSegment(2).IsEmpty());
  EXPECT_STREQ(url.GetLeafName().GetCStr(), "c");
  EXPECT_STREQ(url.ToString().GetCStr(), "a.b");

  CDBURL single("x");
  single.SetParamLeaf(true);
  EXPECT_EQ(single.GetDepth(), 0u);
  EXPECT_STREQ(single.GetLeafName().GetCStr(), "x");
  EXPECT_STREQ(single.ToString().GetCStr(), "");

  // Copies keep both flags; parsing appends and leaves the leaf flag alone.
  CDBURL copy(url);
  EXPECT_TRUE(copy.IsParamLeaf());
  EXPECT_FALSE(copy.IsAbsolute());
  copy.Parse("/d");
  EXPECT_TRUE(copy.IsAbsolute());
  EXPECT_TRUE(copy.IsParamLeaf());
  EXPECT_EQ(Segments(copy), "a|b|c");
  EXPECT_STREQ(copy.GetLeafName().GetCStr(), "d");
  url.SetParamLeaf(false);
  EXPECT_TRUE(url.GetLeafName().IsEmpty());
}

TEST(DBURLTest, BuildsTheAbsolutePathOfANode) {
  CDBManager db;
  CDBNodePtr root = db.GetRoot();
  root.GetNode()->SetName("named root");  // plays no part
  CDBNodePtr game = AddChild(root, "game");
  CDBNodePtr dotted = AddChild(game, "a.b");
  CDBNodePtr unnamed = AddChild(game, "");
  CDBNodePtr below = AddChild(unnamed, "x");

  CDBURL url;
  EXPECT_TRUE(url.SetFromNode(root));
  EXPECT_STREQ(url.ToString().GetCStr(), "/");
  EXPECT_STREQ(CDBURL(game).ToString().GetCStr(), "/game");

  // A name with a dot is one segment: the built URL finds the node, its
  // printed form does not.
  EXPECT_TRUE(url.SetFromNode(dotted));
  EXPECT_EQ(url.GetDepth(), 2u);
  EXPECT_EQ(root.ResolveURL(url), dotted);
  EXPECT_STREQ(url.ToString().GetCStr(), "/game.a.b");
  EXPECT_TRUE(root.ResolveString(url.ToString()).IsNull());

  // An unnamed node on the way fails and leaves the URL empty and absolute.
  url.Parse("rel");
  url.SetParamLeaf(true);
  EXPECT_FALSE(url.SetFromNode(below));
  EXPECT_TRUE(url.IsAbsolute());
  EXPECT_EQ(url.GetFlags(), 0u);
  EXPECT_EQ(url.GetSegmentCount(), 0u);
  EXPECT_FALSE(url.SetFromNode(CDBNodePtr()));

  // Outside any tree a node is the single segment of its name.
  CDBNodePtr loose(new CDBNode());
  EXPECT_FALSE(url.SetFromNode(loose));
  loose.GetNode()->SetName("loose");
  CDBNodePtr leaf = AddChild(loose, "leaf");
  EXPECT_STREQ(CDBURL(leaf).ToString().GetCStr(), "/loose.leaf");
}

TEST(DBURLTest, ResolvesAbsoluteAndRelativePaths) {
  CDBManager db;
  const CDBNodePtr root = db.GetRoot();
  const CDBNodePtr game = AddChild(root, "game");
  const CDBNodePtr ui = AddChild(game, "UI");
  const CDBNodePtr end = AddChild(ui, "level_end");
  const CDBNodePtr dot = AddChild(game, ".");
  const CDBNodePtr dotdot = AddChild(game, "..");

  struct SCase {
    const CDBNodePtr* start;
    const char* text;
    const CDBNodePtr* expected;  // null: resolves to nothing
  };
  const SCase cases[] = {
      {&end, "/", &root},
      {&root, "/game.ui.level_end", &end},
      {&game, "ui.LEVEL_END", &end},
      {&ui, "..", &game},
      {&root, "..", nullptr},
      {&ui, "...", &dot},      // the parent's child named "."
      {&end, "...", nullptr},  // the parent has no child named "."
      {&game, "ui.missing", nullptr},
      {&end, "/game", &game},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.text);
    const CDBNodePtr found = c.start->ResolveString(String(c.text));
    EXPECT_EQ(found, c.expected ? *c.expected : CDBNodePtr());
  }

  // ".." always steps up, even where a child bears that name.
  EXPECT_EQ(game.ResolveChild(".."), root);
  EXPECT_EQ(game.ResolveChild("UI"), ui);
  (void)dotdot;

  // The empty text names the start only as a URL.
  EXPECT_EQ(ui.ResolveURL(CDBURL("")), ui);
  EXPECT_TRUE(ui.ResolveString(String()).IsNull());

  // A marked leaf is not stepped into.
  CDBURL param("/game.ui.volume");
  param.SetParamLeaf(true);
  EXPECT_EQ(end.ResolveURL(param), ui);
}

TEST(DBURLTest, AbsolutePathsNeedTheDatabaseOfANode) {
  CDBManager db;
  CDBNodePtr game = AddChild(db.GetRoot(), "game");
  CDBNodePtr removed = AddChild(game, "removed");
  game.GetNode()->RemoveChild(removed);
  EXPECT_EQ(removed.GetDatabase(), &db);
  EXPECT_EQ(removed.ResolveString(String("/game")), game);

  CDBNodePtr stray(new CDBNode());
  EXPECT_TRUE(stray.ResolveString(String("/")).IsNull());

  // A property bag that is not a node has no database and no children.
  CDBNodePtr bag(new CMetaData());
  EXPECT_TRUE(bag.GetNode() == nullptr);
  EXPECT_TRUE(bag.ResolveURL(CDBURL("/")).IsNull());
  EXPECT_EQ(bag.ResolveURL(CDBURL("")), bag);
  EXPECT_TRUE(bag.ResolveString(String("x")).IsNull());
  EXPECT_EQ(bag.GetChangeCount(), 0u);
  EXPECT_TRUE(CDBNodePtr().ResolveURL(CDBURL("")).IsNull());
}
