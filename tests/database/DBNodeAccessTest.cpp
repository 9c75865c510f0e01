// Typed access to parameters by URL: the leaf marking, defaults, setters that
// create only parameters, links and the UTF-8 reading of narrow strings.

#include "DBFixtures.h"
#include "database/DBManager.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

namespace {

/// A database with "/a.b" holding a few parameters.
struct SAccessFixture : ::testing::Test {
  SAccessFixture() {
    a = AddChild(db.GetRoot(), "a");
    b = AddChild(a, "b");
    b->SetString("name", "crate");
    b->SetI32("hp", -7);
    b->SetReal("speed", 2.5f);
    b->SetBool("open", true);
    b->SetVec3("pos", Vec3{1, 2, 3});
  }
  CDBManager db;
  CDBNodePtr a, b;
};

}  // namespace

TEST_F(SAccessFixture, AGetterMarksTheCallersURL) {
  CDBURL url("a.b.open");
  EXPECT_TRUE(CDBNode::GetBoolByURL(db.GetRoot(), url, false));
  EXPECT_TRUE(url.IsParamLeaf());
  // Resolved as a node now, the URL names "a.b", not "a.b.open".
  EXPECT_EQ(db.GetRoot().ResolveURL(url), b);
  EXPECT_STREQ(url.GetLeafName().GetCStr(), "open");
}

TEST_F(SAccessFixture, GettersGiveTheStoredValueOrTheDefault) {
  const CDBNodePtr root = db.GetRoot();
  // Found, from relative and absolute URLs and through "..".
  EXPECT_STREQ(CDBNode::GetStringByURL(root, "a.b.NAME", String("d")).GetCStr(), "crate");
  EXPECT_EQ(CDBNode::GetIntByURL(b, "/a.b.hp", 0), -7);
  EXPECT_EQ(CDBNode::GetUI32ByURL(b, "hp", 0), u32(-7));
  EXPECT_EQ(CDBNode::GetI64ByURL(a, "b.hp", 0), -7);
  EXPECT_EQ(CDBNode::GetRealByURL(b, "..b.speed", 0), 2.5f);
  EXPECT_EQ(CDBNode::GetVec3ByURL(root, "a.b.pos", Vec3{}), (Vec3{1, 2, 3}));

  // The node is missing, the parameter is missing, or it is of a type the
  // getter does not take: the default.
  for (const char* url : {"a.x.hp", "a.b.nope", "a.b.name", "", "/"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(CDBNode::GetIntByURL(root, url, 42), 42);
  }
  EXPECT_STREQ(CDBNode::GetStringByURL(root, "a.b.hp", String("d")).GetCStr(), "d");
  EXPECT_EQ(CDBNode::GetRealByURL(root, "a.b.open", -1.0f), -1.0f);
  EXPECT_EQ(CDBNode::GetColor4ByURL(root, "a.b.pos", Color4{1, 0, 0, 0}), (Color4{1, 0, 0, 0}));
  EXPECT_EQ(CDBNode::GetVec2ByURL(CDBNodePtr(), "a.b.pos", Vec2{5, 6}), (Vec2{5, 6}));
  EXPECT_TRUE(CDBNode::GetStringWByURL(root, "a.b.name", StringW(u"w")) == u"w");
}

TEST_F(SAccessFixture, SettersAddParametersButNeverNodes) {
  const CDBNodePtr root = db.GetRoot();
  const u32 params = b.GetParamCount();
  CDBNode::SetI32ByURL(root, "a.missing.hp", 3);
  CDBNode::SetStringByURL(root, "x.name", "y");
  CDBNode::SetBoolByURL(root, "", true);  // no leaf name
  EXPECT_EQ(a.GetChildCount(), 1u);
  EXPECT_EQ(root.GetChildCount(), 1u);
  EXPECT_EQ(root.GetParamCount(), 0u);

  // Each setter read back through the property bag or the getters.
  CDBNode::SetStringByURL(root, "a.b.s1", "text");
  CDBNode::SetStringByURL(root, "a.b.s2", String("more"));
  CDBNode::SetStringWByURL(root, "a.b.w1", u"w\u00e9");
  CDBNode::SetStringWByURL(root, "a.b.w2", StringW(u"v"));
  CDBNode::SetRealByURL(root, "a.b.r", 0.25f);
  CDBNode::SetBoolByURL(root, "a.b.f", false);
  CDBNode::SetI32ByURL(root, "a.b.i", -3);
  CDBNode::SetUI32ByURL(root, "a.b.u", 4000000000u);
  CDBNode::SetI64ByURL(root, "a.b.l", -5000000000);
  CDBNode::SetUI64ByURL(root, "a.b.ul", 0xFFFFFFFFFFFFFFFFull);
  CDBNode::SetVec2ByURL(root, "a.b.v2", Vec2{1, 2});
  CDBNode::SetVec3ByURL(root, "a.b.v3", Vec3{3, 4, 5});
  CDBNode::SetColor4ByURL(root, "a.b.c", Color4{1, 0.5f, 0.25f, 0});
  CDBNode::SetRectByURL(root, "a.b.rc", Rect{1, 2, 3, 4});
  EXPECT_EQ(b.GetParamCount(), params + 14);
  EXPECT_STREQ(b->GetString("s1", String()).GetCStr(), "text");
  EXPECT_STREQ(b->GetString("s2", String()).GetCStr(), "more");
  EXPECT_TRUE(b->GetStringW("w1", StringW()) == u"w\u00e9");
  EXPECT_TRUE(b->GetStringW("w2", StringW()) == u"v");
  EXPECT_EQ(b->GetReal("r", 0), 0.25f);
  EXPECT_FALSE(b->GetBool("f", true));
  EXPECT_EQ(b->GetInt("i", 0), -3);
  EXPECT_EQ(b->GetUI32("u", 0), 4000000000u);
  EXPECT_EQ(b->GetI64("l", 0), -5000000000);
  EXPECT_EQ(b->GetUI64("ul", 0), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(b->GetVec2("v2", Vec2{}), (Vec2{1, 2}));
  EXPECT_EQ(b->GetVec3("v3", Vec3{}), (Vec3{3, 4, 5}));
  EXPECT_EQ(b->GetColor4("c", Color4{}), (Color4{1, 0.5f, 0.25f, 0}));
  const auto* rect = KindCast<CVariantRect>(b->Find("rc"));
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect->m_pValue, (Rect{1, 2, 3, 4}));

  // A present parameter is replaced, also by one of another type.
  CDBNode::SetI32ByURL(b, "HP", 9);
  CDBNode::SetStringByURL(b, "speed", "fast");
  EXPECT_EQ(b->GetInt("hp", 0), 9);
  EXPECT_STREQ(b->GetString("speed", String()).GetCStr(), "fast");
  EXPECT_EQ(b.GetParamCount(), params + 14);
}

TEST_F(SAccessFixture, LinksResolveFromTheStart) {
  const CDBNodePtr root = db.GetRoot();
  const CDBNodePtr target = AddChild(root, "target");
  AddChild(b, "target");  // what the link would name from the node holding it
  b->SetString("abs", "/target");
  b->SetString("rel", "target");
  b->SetString("dangling", "/nowhere");
  b->SetString("empty", "");
  const CDBNodePtr def = AddChild(root, "def");

  const CDBURL url("a.b.abs");
  EXPECT_EQ(CDBNode::GetLinkByURL(root, url, def), target);
  EXPECT_FALSE(url.IsParamLeaf());  // a copy was marked
  // Relative text is resolved from the start (the root), not from "a.b".
  EXPECT_EQ(CDBNode::GetLinkByURL(root, CDBURL("a.b.rel"), def), target);
  // No text: the default. Text naming nothing: null.
  EXPECT_EQ(CDBNode::GetLinkByURL(root, CDBURL("a.b.missing"), def), def);
  EXPECT_EQ(CDBNode::GetLinkByURL(root, CDBURL("a.b.empty"), def), def);
  EXPECT_EQ(CDBNode::GetLinkByURL(root, CDBURL("a.b.hp"), def), def);
  EXPECT_TRUE(CDBNode::GetLinkByURL(root, CDBURL("a.b.dangling"), def).IsNull());
  EXPECT_EQ(CDBNode::GetLinkByURL(CDBNodePtr(), url, def), def);
}

TEST_F(SAccessFixture, WideTextFromANarrowParameterIsDecodedAsUtf8) {
  // "h", e acute (C3 A9), the euro sign (E2 82 AC), "!" in UTF-8.
  b->SetString("title", "h\xC3\xA9\xE2\x82\xAC!");
  b->SetString("blank", "");
  const StringW def(u"def");
  EXPECT_TRUE(CDBNode::GetStringWFromStringByURL(db.GetRoot(), "a.b.title", def) == u"h\u00e9\u20ac!");
  for (const char* url : {"a.b.blank", "a.b.missing", "a.b.hp", "a.x.title"}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(CDBNode::GetStringWFromStringByURL(db.GetRoot(), url, def) == def);
  }

  // The longest narrow text converts whole: every unit fits a wide string.
  b->SetString("long", (std::string(String::kMaxLength - 2, 'x') + "\xC3\xA9").c_str());
  const StringW wide = CDBNode::GetStringWFromStringByURL(b, "long", def);
  ASSERT_EQ(wide.GetLength(), String::kMaxLength - 1);
  EXPECT_EQ(wide[wide.GetLength() - 1], u'\u00e9');
}

TEST_F(SAccessFixture, ParameterLookups) {
  const CDBNodePtr root = db.GetRoot();
  CDBURL hp("a.b.HP");
  EXPECT_TRUE(CDBNode::HasParamByURL(root, hp));
  EXPECT_TRUE(hp.IsParamLeaf());
  EXPECT_TRUE(CDBNode::HasParamByURL(root, "a.b.pos"));
  EXPECT_FALSE(CDBNode::HasParamByURL(root, "a.b.nope"));
  EXPECT_FALSE(CDBNode::HasParamByURL(root, "a.x.hp"));

  // FindParamByURL marks nothing: with the bit clear "hp" is taken as a node.
  CDBURL find("a.b.hp");
  EXPECT_EQ(CDBNode::FindParamByURL(root, find), nullptr);
  EXPECT_FALSE(find.IsParamLeaf());
  find.SetParamLeaf(true);
  const auto* value = KindCast<CVariantI32>(CDBNode::FindParamByURL(root, find));
  ASSERT_TRUE(value);
  EXPECT_EQ(*value->m_pValue, -7);

  CDBURL check("a.b.new");
  const u32 params = b.GetParamCount();
  CDBNode::CheckParamByURL(root, check, String("file(3)"));
  EXPECT_TRUE(check.IsParamLeaf());
  EXPECT_EQ(b.GetParamCount(), params);
}
