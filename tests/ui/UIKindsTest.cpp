// The twelve kinds of UI data: their records, tags and type chains, made by
// name, copied, stored and refused when damaged; every parameter's default
// in order; the members the parameters are bound to; and the start-up kind
// table that gives every database the seven transition kinds.

#include "UITestSupport.h"
#include "foundation/MemoryStream.h"
#include "ui/DBMenuTransition.h"
#include "ui/DBPopup.h"
#include "ui/UIItemData.h"
#include "ui/UILayout.h"

namespace vost::test {
namespace {

/// A tag as the four bytes it is stored as, first byte first.
constexpr u32 StoredTag(u8 b0, u8 b1, u8 b2, u8 b3) { return b0 | b1 << 8 | b2 << 16 | u32(b3) << 24; }

// One row per kind, shared by the tests below, so a new kind needs a row here to be covered by the
// chain, start-up and registration checks.
struct SKind {
  const char* kind;
  const CRTTI* type;
  /// The record its type record names as parent.
  const CRTTI* parent;
  // Compared as one number with the first stored byte lowest: the bytes 0x75, 0x69, 0x50, 0x55
  // give 0x55506975.
  u32 tag;
  /// Registered by every database (the engine's kind table), not by
  /// RegisterUINodeKinds.
  bool engine;
};

// The parent column holds the direct parent only. Most kinds sit right under CDBNode, but a split
// layout is a layout, which is a rectangle, and the four channel kinds derive from the transition
// base. The five rows with false at the end are the ones RegisterUINodeKinds has to add.
const SKind kKinds[] = {
    {"ui_Popup", &CDB_popup::ms_RTTI, &CDBNode::ms_RTTI, StoredTag(0x75, 0x69, 0x50, 0x55), false},
    {"ui_data", &CUI_item_data::ms_RTTI, &CDBNode::ms_RTTI, StoredTag(0x75, 0x69, 0x49, 0x44), false},
    {"ui_rect", &CUI_rect::ms_RTTI, &CDBNode::ms_RTTI, StoredTag(0x75, 0x69, 0x52, 0x43), false},
    {"ui_layout", &CUI_layout::ms_RTTI, &CUI_rect::ms_RTTI, StoredTag(0x75, 0x69, 0x4C, 0x59), false},
    {"ui_align_ItemH_Split", &CUI_layout_ItemH_Split::ms_RTTI, &CUI_layout::ms_RTTI, StoredTag(0x6C, 0x79, 0x53, 0x48),
     false},
    {"db_transition_base", &CDBMenuTransitionAnimBase::ms_RTTI, &CDBNode::ms_RTTI, StoredTag(0x62, 0x6D, 0x74, 0x42),
     true},
    {"trans_PosX", &CDBTransitionPOS_X::ms_RTTI, &CDBMenuTransitionAnimBase::ms_RTTI, StoredTag(0x62, 0x6D, 0x74, 0x58),
     true},
    {"trans_PosY", &CDBTransitionPOS_Y::ms_RTTI, &CDBMenuTransitionAnimBase::ms_RTTI, StoredTag(0x62, 0x6D, 0x74, 0x59),
     true},
    {"trans_Angle", &CDBTransitionANGLE::ms_RTTI, &CDBMenuTransitionAnimBase::ms_RTTI,
     StoredTag(0x62, 0x6D, 0x74, 0x41), true},
    {"trans_Alpha", &CDBTransitionALPHA::ms_RTTI, &CDBMenuTransitionAnimBase::ms_RTTI,
     StoredTag(0x62, 0x6D, 0x74, 0x46), true},
    {"NODE_transition", &CDBMenuNodeTransition::ms_RTTI, &CDBNode::ms_RTTI, StoredTag(0x62, 0x6D, 0x61, 0x4E), true},
    {"ITEM_transition", &CDBMenuItemTransition::ms_RTTI, &CDBNode::ms_RTTI, StoredTag(0x62, 0x6D, 0x61, 0x49), true},
};

// Each kind is created by name and then checked from both sides: the node's own type information
// and the class record it points to must agree on type, tag and name. A mismatch would let a node
// be created as one class and stored under another's tag.
TEST(UIKindsTest, EachKindIsItsClassAlongItsChain) {
  SUIData data;
  for (const SKind& k : kKinds) {
    SCOPED_TRACE(k.kind);
    const CDBNodePtr node(data.m_pDatabase->CreateNode(k.kind, false));
    ASSERT_TRUE(node.IsValid());
    EXPECT_EQ(node->GetRTTI(), k.type);
    EXPECT_EQ(k.type->m_pParent, k.parent);
    // The direct parent and the root are both tested, so a break anywhere between them shows for
    // the kinds with short chains; the longer chain is checked after the loop.
    EXPECT_TRUE(IsKindOf(node.Get(), k.parent));
    EXPECT_TRUE(IsKindOf<CDBNode>(node.Get()));
    const CClassRecord* record = node->GetClassRecord();
    EXPECT_EQ(record->m_uTag, k.tag);
    EXPECT_STREQ(record->m_pszKindName, k.kind);
    EXPECT_EQ(record->m_uMinVersion, 0u);
    EXPECT_EQ(record->m_uMaxVersion, 0u);
    EXPECT_EQ(record->GetType(), k.type);
    // Allocate makes the same class: a copy keeps it.
    const TSmartPtr<CDBNode> copy = node.GetNode()->Clone();
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_EQ(copy->GetRTTI(), k.type);
  }
  // The grand-parents of the chain.
  EXPECT_TRUE(IsKindOf<CUI_rect>(data.Node("layouts.columns").GetNode()));
  // The relation runs one way only: a layout is a rectangle, a bare rectangle is not a layout.
  EXPECT_FALSE(IsKindOf<CUI_layout>(data.Node("rects.bare").GetNode()));
}

// One node of each of four kinds is tried. The complete stream is read back first, so that the
// null result for the shortened one can only come from the cut and not from a node that never
// stored properly.
TEST(UIKindsTest, AStreamThatBreaksOffGivesNoNode) {
  SUIData data;
  for (const char* path : {"popups.three", "layouts.spaced", "items.filled", "transitions.alpha_set"}) {
    SCOPED_TRACE(path);
    CMemoryStream whole;
    ASSERT_TRUE(data.m_pDatabase->WriteNode(&whole, data.Node(path)));
    // Writing leaves the position at the end of the stream; without going back to the start the
    // read would find nothing.
    ASSERT_TRUE(whole.Seek(0, IStream::kSeekStart));
    ASSERT_NE(data.m_pDatabase->ReadNode(&whole).Get(), nullptr);
    // The node's record cut short: its creator destroys what it began.
    const u32 half = whole.GetLength() / 2;
    CMemoryStream cut;
    ASSERT_EQ(cut.Write(whole.GetData(), half), i32(half));
    ASSERT_TRUE(cut.Seek(0, IStream::kSeekStart));
    EXPECT_EQ(data.m_pDatabase->ReadNode(&cut).Get(), nullptr);
  }
}

// The expected texts are compared as whole lists, so a missing, extra or moved parameter fails as
// much as a wrong default. A derived kind's own parameters follow those of its parent: spacing
// comes after the rectangle's seven, and channel after the base transition's six. The base itself
// has no channel.
TEST(UIKindsTest, EveryParameterStartsAtItsDefaultInOrder) {
  SUIData data;
  struct SCase {
    const char* path;
    std::vector<std::string> params;
  };
  // A few entries are not defaults but values from the data: the message of message_only, and the
  // size and offset of rows.
  const SCase cases[] = {
      {"popups.message_only",
       {"title=", "message=only_this", "font=font_30", "icon=", "background=", "style=", "width=0", "is_social=false"}},
      {"items.bare",
       {"pos=0.00 0.00 1.00 1.00", "touch=0.00 0.00 1.00 1.00", "select_t=0.00", "f_selected=false", "f_locked=false",
        "f_selectable=true"}},
      {"rects.bare",
       {"anchor=", "size=0.00 0.00", "offset=0.00 0.00", "use_screensize_w=false", "use_screensize_h=false",
        "t_affect_x=true", "t_affect_y=true"}},
      {"layouts.rows",
       {"anchor=", "size=200.00 300.00", "offset=10.00 20.00", "use_screensize_w=false", "use_screensize_h=false",
        "t_affect_x=true", "t_affect_y=true", "spacing=0.00 0.00"}},
      {"transitions.base", {"a=0.00", "b=1.00", "t1=0.00", "t2=1.00", "interpolation=0", "adjust=false"}},
      {"transitions.pos_x", {"a=0.00", "b=1.00", "t1=0.00", "t2=1.00", "interpolation=0", "adjust=false", "channel=0"}},
      {"transitions.pos_y", {"a=0.00", "b=1.00", "t1=0.00", "t2=1.00", "interpolation=0", "adjust=false", "channel=1"}},
      {"transitions.angle", {"a=0.00", "b=1.00", "t1=0.00", "t2=1.00", "interpolation=0", "adjust=false", "channel=5"}},
      {"transitions.alpha", {"a=0.00", "b=1.00", "t1=0.00", "t2=1.00", "interpolation=0", "adjust=false", "channel=4"}},
      {"transitions.node_bare", {"node="}},
      {"transitions.item_bare", {"item="}},
  };
  for (const SCase& c : cases) EXPECT_EQ(Params(data.Node(c.path)), c.params) << c.path;

  // The lists above see the parameters as text. These checks read the bound members instead, which
  // would stay unset if a parameter were registered under the right name but tied to the wrong
  // field.
  const CDB_popup* popup = data.As<CDB_popup>("popups.message_only");
  EXPECT_EQ(popup->m_sFont, "font_30");
  EXPECT_EQ(popup->m_iWidth, 0);
  EXPECT_FALSE(popup->m_bIsSocial);
  const CUI_item_data* item = data.As<CUI_item_data>("items.bare");
  EXPECT_EQ(item->m_rcTouch, (Rect{0, 0, 1, 1}));
  EXPECT_TRUE(item->m_bSelectable);
  const CDBMenuTransitionAnimBase* angle = data.As<CDBMenuTransitionAnimBase>("transitions.angle");
  EXPECT_EQ(angle->m_fB, 1.0f);
  EXPECT_EQ(angle->m_fT2, 1.0f);
}

// The fractions used, such as 0.125 and 0.875, are exact in binary, so the floats can be compared
// with plain equality after being parsed from text.
TEST(UIKindsTest, WhatTheDatabaseSetsLandsInTheMembers) {
  SUIData data;
  const CDB_popup* social = data.As<CDB_popup>("popups.social");
  EXPECT_TRUE(social->m_bIsSocial);
  EXPECT_EQ(social->m_sFont, "font_40");
  EXPECT_EQ(social->m_iWidth, 800);
  EXPECT_EQ(social->m_sStyle, "Welcome");
  const CUI_item_data* item = data.As<CUI_item_data>("items.filled");
  EXPECT_EQ(item->m_rcPos, (Rect{10, 20, 30, 40}));
  EXPECT_EQ(item->m_fSelectTime, 0.5f);
  EXPECT_FALSE(item->m_bSelectable);
  const CDBMenuTransitionAnimBase* alpha = data.As<CDBMenuTransitionAnimBase>("transitions.alpha_set");
  EXPECT_EQ(alpha->m_fA, 0.25f);
  EXPECT_EQ(alpha->m_fB, 0.75f);
  EXPECT_EQ(alpha->m_fT1, 0.125f);
  EXPECT_EQ(alpha->m_fT2, 0.875f);
  EXPECT_EQ(alpha->m_iInterpolation, 2);
  EXPECT_TRUE(alpha->m_bAdjust);
  EXPECT_EQ(data.As<CDBMenuItemTransition>("transitions.item_set")->m_sItem, "play");

  // Later sets by URL, as screens and scripts make them.
  const CDBNodePtr rects = data.Node("rects");
  // The URL starts from the parent node: the first part names the child, the second its parameter.
  // The member has to follow at once, with no reload or refresh step in between.
  CDBNode::SetStringByURL(rects, CDBURL("bare.anchor"), "center");
  CDBNode::SetVec2ByURL(rects, CDBURL("bare.size"), Vec2{3, 4});
  CDBNode::SetBoolByURL(rects, CDBURL("bare.t_affect_y"), false);
  const CUI_rect* rect = data.As<CUI_rect>("rects.bare");
  EXPECT_EQ(rect->m_sAnchor, "center");
  EXPECT_EQ(rect->m_vSize, (Vec2{3, 4}));
  EXPECT_FALSE(rect->m_bTransitionY);
  // The same for a parameter that the layout adds to the rectangle's, reached through another
  // parent node.
  CDBNode::SetVec2ByURL(data.Node("layouts"), CDBURL("rows.spacing"), Vec2{1, 2});
  EXPECT_EQ(data.As<CUI_layout>("layouts.rows")->m_vSpacing, (Vec2{1, 2}));
}

// The whole transitions branch is written and read as one node, so its children must come back
// with their names, kinds and values. KindCast gives null for a wrong kind, which makes the two
// null checks a test of the stored tags too.
TEST(UIKindsTest, ATransitionKeepsItsNamesThroughACompiledFile) {
  SUIData data;
  CMemoryStream stream;
  ASSERT_TRUE(data.m_pDatabase->WriteNode(&stream, data.Node("transitions")));
  ASSERT_TRUE(stream.Seek(0, IStream::kSeekStart));
  const CDBNodePtr read(data.m_pDatabase->ReadNode(&stream));
  const auto* node = KindCast<CDBMenuNodeTransition>(read.ResolveChild("node_set").GetNode());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_sNode, "main_menu");
  const auto* alpha = KindCast<CDBTransitionALPHA>(read.ResolveChild("alpha_set").GetNode());
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->m_fA, 0.25f);
  // The fallback of -1 is no channel number, so a lost parameter cannot pass for a stored one.
  EXPECT_EQ(alpha->GetInt("channel", -1), CDBMenuTransitionAnimBase::kChannelAlpha);
}

// Allocate is called on an existing node, but the new one has to get its channel from its class
// and not from that node's data. The base kind has no such parameter, so there the fallback -1
// comes back.
TEST(UIKindsTest, AnAllocatedChannelNodeHasItsChannel) {
  SUIData data;
  const std::pair<const char*, i32> channels[] = {
      {"transitions.pos_x", 0}, {"transitions.pos_y", 1}, {"transitions.angle", 5}, {"transitions.alpha", 4}};
  for (const auto& [path, channel] : channels) {
    const TSmartPtr<CDBNode> fresh = data.Node(path).GetNode()->Allocate();
    ASSERT_NE(fresh.Get(), nullptr) << path;
    EXPECT_EQ(fresh->GetRTTI(), data.Node(path)->GetRTTI()) << path;
    EXPECT_EQ(fresh->GetInt("channel", -1), channel) << path;
  }
  EXPECT_EQ(data.Node("transitions.base").GetNode()->Allocate()->GetInt("channel", -1), -1);
}

// The kind table is filled before the database is constructed, because the constructor is what
// takes the kinds over. No UI registration is made here, so the five game kinds must be missing.
TEST(UIKindsTest, EveryDatabaseAfterStartUpKnowsTheTransitionKinds) {
  RegisterEngineDBKinds();
  {
    CDBManager database;
    for (const SKind& k : kKinds) {
      const CClassRecord* record = database.GetRegistry().FindByName(k.kind);
      if (!k.engine) {
        // The UI data kinds are the game's to register.
        EXPECT_EQ(record, nullptr) << k.kind;
        continue;
      }
      ASSERT_NE(record, nullptr) << k.kind;
      EXPECT_EQ(record->m_uRegistryId, CDBManager::kEngineRegistryId) << k.kind;
      // Lookup by tag and by name must lead to the very same record, not to two equal ones: files
      // are read by tag, while nodes are created by name.
      EXPECT_EQ(database.GetRegistry().FindByTag(k.tag), record) << k.kind;
    }
  }
  // The table belongs to the process, so it is emptied for the tests that follow. The inner scope
  // makes sure the database is destroyed first, the same order SUIData keeps in its destructor.
  CDBKindRegistry::Clear();
}

// Each registered kind counts as one change. The difference is tested rather than the total, so
// the result does not depend on what the database held before.
TEST(UIKindsTest, RegisteringTheUIKindsAddsFiveRecords) {
  CDBManager database;
  const u32 before = database.GetRegistry().GetChangeCount();
  RegisterUINodeKinds(database);
  EXPECT_EQ(database.GetRegistry().GetChangeCount(), before + 5);
  for (const SKind& k : kKinds) {
    // This test never fills the engine's kind table, so those rows cannot be expected to create
    // anything.
    if (k.engine) continue;
    const CDBNodePtr node(database.CreateNode(k.kind, false));
    EXPECT_TRUE(node.IsValid() && node->GetRTTI() == k.type) << k.kind;
  }
}

}  // namespace
}  // namespace vost::test
