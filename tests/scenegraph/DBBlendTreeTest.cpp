// Blend trees over a real animation node: the blend's split (clamped,
// wrapped, snapped, the impulse override), the inputs' holding and decay,
// shared clip slots, end modes, select nodes and unbinding.

#include "AnimTestSupport.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace vost {
namespace {

constexpr const char* kClipNames[] = {"idle", "walk", "run", "fire", "die"};
constexpr u32 kClips = 5;

/// Every clip of the two animations in the same state, weight, time scale
/// and time, bit for bit.
void ExpectClipsAgree(const CSGAnimation& kept, const CSGAnimation& full) {
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  for (u32 c = 0; c < kClips; ++c) {
    const CSGAnimClip& a = *kept.GetClip(c);
    const CSGAnimClip& b = *full.GetClip(c);
    EXPECT_EQ(a.GetState(), b.GetState()) << kClipNames[c];
    EXPECT_EQ(bits(a.m_fWeight), bits(b.m_fWeight)) << kClipNames[c];
    EXPECT_EQ(bits(a.m_fTimeScale), bits(b.m_fTimeScale)) << kClipNames[c];
    EXPECT_EQ(bits(a.GetTime()), bits(b.GetTime())) << kClipNames[c];
  }
}

/// A database holding the blend-tree kinds, one definition node "/hero" and
/// an animation node with the clips of kClipNames (ten keys each, looping).
class DBBlendTreeTest : public ::testing::Test {
 protected:
  DBBlendTreeTest() {
    RegisterBlendTreeKinds(m_Db);
    Parse("hero { real speed = 0 }");
    m_spAnimation = MakeAnimation();
  }

  static TSmartPtr<CSGAnimation> MakeAnimation() {
    TSmartPtr<CSGAnimation> animation(new CSGAnimation());
    for (const char* name : kClipNames) {
      CSGAnimClip* clip = new CSGAnimClip();
      clip->m_strName = name;
      clip->m_spData = test::FiveKeys();
      clip->m_wpOwner = animation.Get();
      clip->Bind(animation.Get());
      animation->m_apClips.Append(clip);
    }
    return animation;
  }

  void Parse(const std::string& text) {
    std::string copy = text;
    CStream stream(copy.data(), static_cast<u32>(copy.size()), false);
    CDBParser parser(&m_Db);
    parser.ParseStream(&stream, 0, String("test"));
  }

  CDBNodePtr Hero() const { return m_Db.GetRoot().ResolveChild("hero"); }

  /// Parses `text`, whose first node is named "tree", and binds a copy of it.
  TSmartPtr<CDBBlendTreeNode> Bind(const std::string& text, CSGAnimation* animation = nullptr) {
    Parse(text);
    if (!animation) animation = m_spAnimation.Get();
    CDBNodePtr authored = m_Db.GetRoot().ResolveChild("tree");
    EXPECT_TRUE(authored.IsValid());
    TSmartPtr<CDBNode> copy = authored.GetNode() ? authored.GetNode()->Clone() : TSmartPtr<CDBNode>();
    TSmartPtr<CDBBlendTreeNode> tree(KindCast<CDBBlendTreeNode>(copy.Get()));
    EXPECT_TRUE(tree);
    if (tree) tree->Bind(Hero(), animation);
    return tree;
  }

  void SetSpeed(float value) { Hero().Get()->SetReal("speed", value); }

  /// The weight of every clip that plays, 0 for the others.
  std::vector<float> Weights() const {
    std::vector<float> weights;
    for (u32 i = 0; i < kClips; ++i) {
      const CSGAnimClip* clip = m_spAnimation->GetClip(i);
      weights.push_back(clip->GetState() == ANIMCLIP_PLAYING ? clip->m_fWeight : 0.0f);
    }
    return weights;
  }

  static void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << kClipNames[i];
  }

  CDBManager m_Db;
  TSmartPtr<CSGAnimation> m_spAnimation;
};

TEST_F(DBBlendTreeTest, KindsAreKnownByNameAndTagWithTheirDefaults) {
  struct SCase {
    const char* kind;
    const char* className;
  };
  for (const SCase& c : {SCase{"bt_node", "CDBBlendTreeNode"}, SCase{"bt_blend", "CDBBlendTreeBlend"},
                         SCase{"bt_play", "CDBBlendTreePlay"}, SCase{"bt_select", "CDBBlendTreeSelect"},
                         SCase{"bt_impulse", "CDBBlendTreeImpulse"}}) {
    SCOPED_TRACE(c.kind);
    TSmartPtr<CDBNode> node = m_Db.CreateNode(c.kind, false);
    ASSERT_TRUE(node);
    EXPECT_STREQ(node->GetRTTI()->m_pszName, c.className);
    EXPECT_EQ(node->GetReal("time_scale_const", 0.0f), 1.0f);
    EXPECT_FALSE(node->GetBool("ignore_time", true));
  }
  // Each kind declares its own parameters ahead of the base's, the impulse
  // its "sticky" last.
  TSmartPtr<CDBNode> impulse = m_Db.CreateNode("bt_impulse", false);
  ASSERT_TRUE(impulse);
  EXPECT_STREQ(impulse->GetNameAt(0), "anim");
  EXPECT_STREQ(impulse->GetNameAt(impulse->Count() - 1), "sticky");
}

/// Where a play node's tick fields lie in it.
struct STickLineOf : CDBBlendTreePlay {
  static uintptr_t Start(const CDBBlendTreePlay& node) {
    return reinterpret_cast<uintptr_t>(&(node.*(&STickLineOf::m_Context)));
  }
  static uintptr_t End(const CDBBlendTreePlay& node) {
    const i32& slot = node.*(&STickLineOf::m_iClipSlot);
    return reinterpret_cast<uintptr_t>(&slot + 1);
  }
};

TEST_F(DBBlendTreeTest, EveryKindStartsOnALineAndAPlaysTickFieldsShareOne) {
  // A tick reads a play node's fields from one cache line: the node must be
  // aligned so however it is made, a copy included, and its block must go
  // back whole (the address sanitizer checks the block freed).
  std::vector<TSmartPtr<CDBNode>> nodes;
  for (const char* kind : {"bt_node", "bt_blend", "bt_play", "bt_select", "bt_impulse"}) {
    TSmartPtr<CDBNode> node = m_Db.CreateNode(kind, false);
    ASSERT_TRUE(node);
    nodes.push_back(node->Clone());
    nodes.push_back(node);
  }
  nodes.push_back(TSmartPtr<CDBNode>(new CDBBlendTreeImpulse()));
  nodes.push_back(TSmartPtr<CDBNode>(new (std::nothrow) CDBBlendTreeNode()));
  for (const TSmartPtr<CDBNode>& node : nodes) {
    ASSERT_TRUE(node);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node.Get()) % 64, 0u) << node->GetRTTI()->m_pszName;
    if (const auto* play = KindCast<CDBBlendTreePlay>(node.Get())) {
      EXPECT_EQ(STickLineOf::Start(*play) % 64, 0u);
      EXPECT_LE(STickLineOf::End(*play) - STickLineOf::Start(*play), 64u);
    }
  }
}

TEST_F(DBBlendTreeTest, AStoredTreeReadsBackIntoItsBoundFields) {
  Parse(
      "bt_blend stored { string param = \"speed\"\nbool snap = true\n bt_play a { string anim = \"idle\" }"
      "\n bt_play b { string anim = \"walk\" }\n bt_impulse c { string anim = \"run\"\nbool sticky = true } }");
  CMemoryStream stream(256);
  ASSERT_TRUE(m_Db.WriteNode(&stream, m_Db.GetRoot().ResolveChild("stored")));
  const std::string bytes(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength());
  // Tags are stored in reading order.
  for (const char* tag : {"DbTB", "DbTP", "DbTI"}) EXPECT_NE(bytes.find(tag), std::string::npos) << tag;

  stream.Seek(0, IStream::kSeekStart);
  TSmartPtr<CDBNode> read = m_Db.ReadNode(&stream);
  auto* tree = KindCast<CDBBlendTreeBlend>(read.Get());
  ASSERT_TRUE(tree);
  ASSERT_TRUE(KindCast<CDBBlendTreeImpulse>(tree->ChildAt(2)));
  EXPECT_TRUE(tree->ChildAt(2)->GetBool("sticky", false));
  tree->Bind(Hero(), m_spAnimation.Get());
  // f = 0.51 between a and b: the snap read back sends everything to b.
  SetSpeed(0.255f);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0, 1, 0, 0, 0});
}

TEST_F(DBBlendTreeTest, ABlendSplitsItsWeightByTheDefinitionsParameter) {
  struct SCase {
    const char* name;
    const char* extra;  // more parameters of the blend and of "/hero"
    float speed;
    std::vector<float> weights;  // idle, walk, run, fire, die
  };
  const SCase cases[] = {
      {"a quarter of three children", "", 0.25f, {0.5f, 0.5f, 0, 0, 0}},
      {"the top end plays the last child", "", 1.0f, {0, 0, 1, 0, 0}},
      {"below the minimum clamps", "", -3.0f, {1, 0, 0, 0, 0}},
      {"1.25 wraps to 0.25, s = 0.75", "bool speed_wrap = true", 1.25f, {0.25f, 0.75f, 0, 0, 0}},
      {"0.9 wraps: s = 2.7, the last child and the first", "bool speed_wrap = true", 0.9f, {0.7f, 0, 0.3f, 0, 0}},
      {"far past the range, wrapping", "bool speed_wrap = true", 1e30f, {1, 0, 0, 0, 0}},
      {"not a number", "", std::nanf(""), {1, 0, 0, 0, 0}},
      {"snap with f = 0.5 keeps the nearer lower child", "bool snap = true", 0.25f, {1, 0, 0, 0, 0}},
      {"snap with f = 0.51 takes the upper child", "bool snap = true", 0.255f, {0, 1, 0, 0, 0}},
      {"a range of its own", "real speed_min = 2\nreal speed_max = 6", 3.0f, {0.5f, 0.5f, 0, 0, 0}},
      {"an empty range makes t 0", "real speed_min = 2\nreal speed_max = 2", 5.0f, {1, 0, 0, 0, 0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_Db.GetRoot().DetachChild("tree");
    m_Db.GetRoot().DetachChild("hero");
    const std::string extra = c.extra;
    const bool onHero = extra.find("speed_") != std::string::npos;
    Parse("hero { real speed = 0\n" + (onHero ? extra : "") + "\n}");
    TSmartPtr<CDBBlendTreeNode> tree =
        Bind("bt_blend tree { string param = \"speed\"\n" + (onHero ? "" : extra) +
             "\n bt_play a { string anim = \"idle\" }\n bt_play b { string anim = \"walk\" }"
             "\n bt_play c { string anim = \"run\" } }");
    ASSERT_TRUE(tree);
    SetSpeed(c.speed);
    tree->Update(0.1f);
    ExpectWeights(Weights(), c.weights);
  }
}

TEST_F(DBBlendTreeTest, ImpulsesTakeTheirShareAndScaleDownPastTheWhole) {
  TSmartPtr<CDBBlendTreeNode> tree = Bind(
      "bt_blend tree {\n bt_play idle { string anim = \"idle\" }"
      "\n bt_impulse fire { string anim = \"fire\" }\n bt_impulse die { string anim = \"die\" } }");
  ASSERT_TRUE(tree);
  const i32 fire = tree->FindInput("FIRE");
  const i32 die = tree->FindInput("die");
  ASSERT_GE(fire, 0);
  ASSERT_GE(die, 0);
  EXPECT_EQ(tree->FindInput("fir"), -1);

  // Nothing asked: the other children take the whole weight.
  tree->Update(0.1f);
  ExpectWeights(Weights(), {1, 0, 0, 0, 0});

  // S = 1.4: k = 1 / 1.4 for the impulses, S limited to 1 leaves the idle
  // clip nothing.
  tree->SetInput(fire, 0.8f, -1.0f, 100.0f);
  tree->SetInput(die, 0.6f, -1.0f, 100.0f);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0, 0, 0, 0.8f / 1.4f, 0.6f / 1.4f});
  EXPECT_TRUE(tree->IsInputActive(fire));

  // One impulse at 0.3 leaves 0.7 to the rest.
  tree->ResetInput(die, true);
  tree->SetInput(fire, 0.3f, -1.0f, 100.0f);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0.7f, 0, 0, 0.3f, 0});
  EXPECT_FALSE(tree->IsInputActive(die));
}

TEST_F(DBBlendTreeTest, InputsAreHeldWhileTheirImpulsePlaysAndDecayPastTheirDuration) {
  TSmartPtr<CDBBlendTreeNode> tree = Bind("bt_blend tree {\n bt_impulse fire { string anim = \"fire\" } }");
  ASSERT_TRUE(tree);
  const i32 fire = tree->FindInput("fire");
  ASSERT_EQ(fire, 0);
  const SBlendInput* added = tree->AddInput("loose");
  ASSERT_TRUE(added);
  const i32 loose = static_cast<i32>(added->m_uIndex);
  ASSERT_EQ(loose, 1);

  // Targets are clamped on the way in.
  tree->SetInput(loose, -1.0f, -1.0f, 5.0f);
  EXPECT_EQ(tree->AddInput("loose")->m_fTarget, 0.0f);
  tree->SetInput(loose, 1.5f, -1.0f, 5.0f);
  EXPECT_EQ(tree->AddInput("loose")->m_fTarget, 1.0f);
  tree->SetInput(fire, 1.0f, 0.1f, 100.0f);

  // "loose" has no impulse to hold it: its target lasts one tick and its
  // current falls at its speed. "fire" is held while its clip plays; its
  // 0.1 s are passed in the third tick, and from the fourth it loses a tenth
  // of its target a tick.
  struct STick {
    float looseTarget, looseCurrent, fireTarget;
    bool fireActive;
  };
  const STick ticks[] = {
      {0, 0.25f, 1, true}, {0, 0, 1, true}, {0, 0, 1, false}, {0, 0, 0.9f, false}, {0, 0, 0.81f, false},
  };
  for (size_t tick = 0; tick < std::size(ticks); ++tick) {
    SCOPED_TRACE(tick);
    tree->Update(0.05f);
    const SBlendInput* in = tree->AddInput("loose");
    EXPECT_NEAR(in->m_fTarget, ticks[tick].looseTarget, 1e-6f);
    EXPECT_NEAR(in->m_fCurrent, ticks[tick].looseCurrent, 1e-6f);
    EXPECT_NEAR(tree->AddInput("fire")->m_fTarget, ticks[tick].fireTarget, 1e-5f);
    EXPECT_EQ(tree->IsInputActive(fire), ticks[tick].fireActive);
  }
  EXPECT_NEAR(tree->GetInputCurrent(fire), 0.81f, 1e-5f);
  EXPECT_EQ(tree->GetInputCurrent(99), 0.0f);
  EXPECT_FALSE(tree->IsInputActive(-1));
  EXPECT_EQ(tree->GetInputCount(), 2u);

  tree->ResetInputs();
  EXPECT_EQ(tree->AddInput("fire")->m_fDuration, -1.0f);
  EXPECT_EQ(tree->GetInputCurrent(fire), 0.0f);
}

TEST_F(DBBlendTreeTest, PlayNodesOnOneClipShareItsSlotAndSumTheirWeights) {
  TSmartPtr<CDBBlendTreeNode> tree = Bind(
      "bt_node tree {\n bt_play first { string anim = \"jump|walk\" }"
      "\n bt_play second { string anim = \"walk\" }\n bt_play missing { string anim = \"jump\" } }");
  ASSERT_TRUE(tree);
  auto* first = KindCast<CDBBlendTreePlay>(tree->ChildAt(0));
  auto* second = KindCast<CDBBlendTreePlay>(tree->ChildAt(1));
  auto* missing = KindCast<CDBBlendTreePlay>(tree->ChildAt(2));
  ASSERT_TRUE(first && second && missing);
  EXPECT_EQ(first->GetClipIndex(), 1);
  EXPECT_EQ(first->GetClipSlot(), second->GetClipSlot());
  EXPECT_EQ(missing->GetClipSlot(), -1);
  ASSERT_EQ(tree->GetClipSlots().GetCount(), 1u);

  first->Evaluate({0.3f, 1.0f, 0, 0.0f});
  second->Evaluate({0.5f, 1.0f, 0, 0.0f});
  missing->Evaluate({0.5f, 1.0f, 0, 0.0f});
  EXPECT_NEAR(tree->GetClipSlots()[0].m_fWeight, 0.8f, 1e-6f);

  // The tick applies the sum and clears the slot; a root of the base kind
  // passes nothing down, so the next tick stops the clip.
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0, 0.8f, 0, 0, 0});
  EXPECT_EQ(tree->GetClipSlots()[0].m_fWeight, 0.0f);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0, 0, 0, 0, 0});
}

TEST_F(DBBlendTreeTest, PruningRemovesEveryFinishedBranch) {
  // Play nodes without a clip are finished; so is a parent whose children
  // all are, once they are gone.
  TSmartPtr<CDBBlendTreeNode> tree = Bind(
      "bt_node tree {\n bt_play gone { string anim = \"jump\" }\n bt_play kept { string anim = \"walk\" }"
      "\n bt_play parent {\n bt_play gone2 { string anim = \"hop\" } }\n bt_play last { string anim = \"duck\" } }");
  ASSERT_TRUE(tree);
  EXPECT_FALSE(tree->IsFinished());
  tree->RemoveFinished();
  ASSERT_EQ(tree->ChildCount(), 1u);
  EXPECT_STREQ(tree->ChildAt(0)->GetName().GetCStr(), "kept");
}

TEST_F(DBBlendTreeTest, AnimloopSetsTheClipsEndMode) {
  struct SCase {
    const char* text;
    u32 mode;
  };
  for (const SCase& c :
       {SCase{"PAUSE", ANIMCLIP_HOLD}, SCase{"stop", ANIMCLIP_ONCE}, SCase{"Ping_Pong", ANIMCLIP_PINGPONG},
        SCase{"loop", ANIMCLIP_LOOP}, SCase{"forever", ANIMCLIP_LOOP}, SCase{"", 7u}}) {
    SCOPED_TRACE(c.text);
    m_Db.GetRoot().DetachChild("tree");
    m_spAnimation->SetClipMode(0, 7);
    Bind(std::string("bt_play tree { string anim = \"idle\"\nstring animloop = \"") + c.text + "\" }");
    EXPECT_EQ(m_spAnimation->GetClip(0)->m_uMode, c.mode);
  }
}

TEST_F(DBBlendTreeTest, ASelectNodeKeepsTheChildItsPathNames) {
  struct SCase {
    i32 pick;
    u32 children;
    const char* kept;
  };
  for (const SCase& c : {SCase{1, 1, "b"}, SCase{0, 1, "a"}, SCase{2, 0, ""}, SCase{-1, 0, ""}}) {
    SCOPED_TRACE(c.pick);
    m_Db.GetRoot().DetachChild("tree");
    Parse("hero { loadout { int weapon = " + std::to_string(c.pick) + " } }");
    TSmartPtr<CDBBlendTreeNode> tree = Bind(
        "bt_select tree { string select = \"loadout.weapon\"\n bt_play a { string anim = \"idle\" }"
        "\n bt_play b { string anim = \"walk\" } }");
    ASSERT_TRUE(tree);
    ASSERT_EQ(tree->ChildCount(), c.children);
    if (c.children) {
      EXPECT_STREQ(tree->ChildAt(0)->GetName().GetCStr(), c.kept);
    }
    // The authored tree keeps both.
    EXPECT_EQ(m_Db.GetRoot().ResolveChild("tree").GetChildCount(), 2u);
  }
}

TEST_F(DBBlendTreeTest, SignalsSumTheWeightOfTheirNodes) {
  TSmartPtr<CDBBlendTreeNode> tree = Bind(
      "bt_blend tree { string param = \"speed\"\n bt_play a { string anim = \"idle\"\nstring signal = \"sig_aiming\" }"
      "\n bt_play b { string anim = \"walk\"\nstring signal = \"SIG_AIMING\" }\n bt_play c { string anim = \"run\" } "
      "}");
  ASSERT_TRUE(tree);
  const i32 aiming = tree->FindSignal("sig_aiming");
  ASSERT_EQ(aiming, 0);
  SetSpeed(0.3f);
  tree->Update(0.1f);
  const SBlendSignal* signal = tree->GetSignal(aiming);
  ASSERT_TRUE(signal);
  EXPECT_NEAR(signal->m_fSum, 1.0f, 1e-5f);
  EXPECT_NEAR(signal->m_fPeak, 0.6f, 1e-5f);
  EXPECT_EQ(tree->GetSignal(1), nullptr);

  // Run alone: the signal's nodes pass their last weight on, then are
  // skipped; a tick that writes no signal leaves them at +0 unwritten, and a
  // write through AddSignal's record must still be cleared by the next tick.
  SetSpeed(1.0f);
  for (u32 tick = 0; tick < 3; ++tick) {
    tree->Update(0.1f);
    EXPECT_EQ(std::bit_cast<u32>(signal->m_fSum), 0u) << tick;
    EXPECT_EQ(std::bit_cast<u32>(signal->m_fPeak), 0u) << tick;
  }
  SBlendSignal* written = tree->AddSignal("sig_aiming");
  ASSERT_EQ(written, signal);
  written->m_fSum = written->m_fPeak = 5.0f;
  tree->Update(0.1f);
  EXPECT_EQ(std::bit_cast<u32>(signal->m_fSum), 0u);
  EXPECT_EQ(std::bit_cast<u32>(signal->m_fPeak), 0u);
}

/// Opens a root's clip slots to a test.
struct SSlotProbe : CDBBlendTreeNode {
  using CDBBlendTreeNode::SlotClip;
  using CDBBlendTreeNode::SlotForClip;
  const TArray<i32>& SlotClips() const { return m_aiSlotClips; }
};

TEST_F(DBBlendTreeTest, ASlotsClipByteNeverDisagreesWithItsArray) {
  // The tick stops the unweighted slots' clips from the bytes kept with the
  // root: every slot must read back the clip the array holds, bytes or not,
  // past the bytes' count and for clips no byte can hold.
  TSmartPtr<SSlotProbe> root(new SSlotProbe());
  std::vector<i32> clips;
  for (i32 c = 0; c < 40; ++c) clips.push_back(c * 7 % 300);
  for (i32 c : {-1, 254, 255, 256, 100000, 3}) clips.push_back(c);
  for (i32 clip : clips) {
    const i32 slot = root->SlotForClip(clip);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(root->SlotClip(static_cast<u32>(slot)), clip);
  }
  const TArray<i32>& array = root->SlotClips();
  ASSERT_EQ(array.GetCount(), root->GetClipSlots().GetCount());
  for (u32 i = 0; i < array.GetCount(); ++i) {
    EXPECT_EQ(root->SlotClip(i), array[i]) << i;
    EXPECT_EQ(root->GetClipSlots()[i].m_iClip, array[i]) << i;
  }
}

TEST_F(DBBlendTreeTest, AWeightlessSubtreeIsSkippedAfterOneZeroPass) {
  TSmartPtr<CDBBlendTreeNode> tree = Bind(
      "bt_blend tree { string param = \"speed\"\n bt_play a { string anim = \"idle\" }"
      "\n bt_blend b { string param = \"speed\"\n bt_play b1 { string anim = \"walk\" }\n bt_play b2 { string anim = "
      "\"run\" } } }");
  ASSERT_TRUE(tree);
  CDBBlendTreeNode* b = KindCast<CDBBlendTreeNode>(tree->ChildAt(1));
  CDBBlendTreeNode* b2 = KindCast<CDBBlendTreeNode>(b->ChildAt(1));
  SetSpeed(1.0f);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0, 0, 1, 0, 0});
  EXPECT_FLOAT_EQ(b2->GetContext().m_fWeight, 1.0f);

  // Back to child a: b passes zero contexts down once ...
  SetSpeed(0.0f);
  tree->Update(0.1f);
  EXPECT_EQ(b2->GetContext().m_fWeight, 0.0f);
  ExpectWeights(Weights(), {1, 0, 0, 0, 0});
  // ... and is then left alone: a context planted below is not overwritten.
  const_cast<SBlendContext&>(b2->GetContext()).m_fTimeScale = 42.0f;
  tree->Update(0.1f);
  EXPECT_EQ(b2->GetContext().m_fTimeScale, 42.0f);
}

TEST_F(DBBlendTreeTest, TimeScalesMultiplyAndSyncFollowsTheDominantChild) {
  Parse("hero { real pace = 2 }");
  TSmartPtr<CDBBlendTreeNode> tree = Bind(
      "bt_blend tree { bool time_sync = true\nstring time_scale = \"pace\""
      "\n bt_blend legs { string param = \"speed\""
      "\n bt_play a { string anim = \"idle\"\nreal time_scale_const = 0.5 }"
      "\n bt_play b { string anim = \"walk\" } } }");
  ASSERT_TRUE(tree);
  SetSpeed(0.75f);
  tree->Update(0.1f);
  EXPECT_FLOAT_EQ(m_spAnimation->GetClip(0)->m_fTimeScale, 1.0f);
  EXPECT_FLOAT_EQ(m_spAnimation->GetClip(1)->m_fTimeScale, 2.0f);
  auto* legs = KindCast<CDBBlendTreeBlend>(tree->ChildAt(0));
  ASSERT_TRUE(legs);
  EXPECT_EQ(legs->GetDominantChild(), 1);

  // The heavier, later child leads: both clips take its position.
  m_spAnimation->SetClipFrame(0, 1.0f);
  m_spAnimation->SetClipFrame(1, 2.5f);
  tree->Update(0.1f);
  EXPECT_FLOAT_EQ(m_spAnimation->GetClipTime(0), 2.5f);
  EXPECT_FLOAT_EQ(m_spAnimation->GetClipTime(1), 2.5f);
}

TEST_F(DBBlendTreeTest, ImpulsesLeftAtRestEndEveryTickAsEvaluatedOnes) {
  // The same tree twice, the eager one's impulses given a child that is no
  // blend-tree node (it changes nothing they do, but a node with children is
  // always evaluated). Every tick both must leave the same clips, inputs,
  // signals and contexts, to the bit.
  const std::string tree = R"(bt_blend tree {
 bt_impulse fire { string anim = "fire"
  string animloop = "stop"
  string time_scale = "speed"
  real time_scale_const = 0.5 %s}
 bt_impulse die { string anim = "die"
  string animloop = "pause"
  bool sticky = true
  string signal = "sig_action" %s}
 bt_blend legs { string param = "speed"
  bt_play a { string anim = "idle" }
  bt_play b { string anim = "walk"
   string signal = "sig_action" } } })";
  auto text = [&](const char* extra) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, tree.c_str(), extra, extra);
    return std::string(buffer);
  };
  TSmartPtr<CSGAnimation> eagerAnimation = MakeAnimation();
  TSmartPtr<CDBBlendTreeNode> lazy = Bind(text(""));
  TSmartPtr<CDBBlendTreeNode> eager = Bind(text("keep { }\n"), eagerAnimation.Get());
  ASSERT_TRUE(lazy);
  ASSERT_TRUE(eager);
  auto* fire = KindCast<CDBBlendTreeImpulse>(lazy->ChildAt(0));
  ASSERT_TRUE(fire);
  const i32 fireInput = lazy->FindInput("fire");
  const i32 dieInput = lazy->FindInput("die");
  ASSERT_EQ(eager->FindInput("fire"), fireInput);

  // Per tick: the speed, and the inputs started before it (-1 none).
  struct STick {
    float speed;
    i32 start;
    float weight;
  };
  const STick ticks[] = {{0.0f, -1, 0}, {0.0f, -1, 0},          {0.4f, fireInput, 1.0f}, {0.4f, -1, 0},
                         {0.6f, -1, 0}, {1.0f, -1, 0},          {1.0f, fireInput, 0.5f}, {0.2f, -1, 0},
                         {0.2f, -1, 0}, {0.0f, dieInput, 1.0f}, {0.0f, -1, 0},           {0.0f, -1, 0}};
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  bool skipped = false;
  for (u32 round = 0; round < 4; ++round) {
    for (size_t t = 0; t < std::size(ticks); ++t) {
      SCOPED_TRACE(testing::Message() << "round " << round << " tick " << t);
      const STick& tick = ticks[t];
      SetSpeed(tick.speed + 0.1f * static_cast<float>(round));
      if (tick.start >= 0) {
        lazy->SetInput(tick.start, tick.weight, 0.2f, 8.0f);
        eager->SetInput(tick.start, tick.weight, 0.2f, 8.0f);
      }
      skipped = skipped || fire->StaysAtRest({1.0f, 1.0f, 0, 0.0f});
      lazy->Update(1.0f / 30.0f);
      eager->Update(1.0f / 30.0f);
      m_spAnimation->Animate(1.0f / 30.0f);
      eagerAnimation->Animate(1.0f / 30.0f);
      ExpectClipsAgree(*m_spAnimation, *eagerAnimation);
      for (const char* name : {"fire", "die"}) {
        const SBlendInput* a = lazy->AddInput(name);
        const SBlendInput* b = eager->AddInput(name);
        EXPECT_EQ(bits(a->m_fCurrent), bits(b->m_fCurrent));
        EXPECT_EQ(bits(a->m_fTarget), bits(b->m_fTarget));
        EXPECT_EQ(bits(a->m_fElapsed), bits(b->m_fElapsed));
      }
      const SBlendSignal* a = lazy->GetSignal(0);
      const SBlendSignal* b = eager->GetSignal(0);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(bits(a->m_fPeak), bits(b->m_fPeak));
      EXPECT_EQ(bits(a->m_fSum), bits(b->m_fSum));
      for (u32 n = 0; n < 2; ++n) {
        const auto* x = KindCast<CDBBlendTreeImpulse>(lazy->ChildAt(n));
        const auto* y = KindCast<CDBBlendTreeImpulse>(eager->ChildAt(n));
        ASSERT_TRUE(x && y);
        EXPECT_EQ(x->IsStarted(), y->IsStarted());
        EXPECT_EQ(x->IgnoresTime(), y->IgnoresTime());
        const SBlendContext& p = x->GetContext();
        const SBlendContext& q = y->GetContext();
        EXPECT_EQ(bits(p.m_fWeight), bits(q.m_fWeight));
        EXPECT_EQ(bits(p.m_fTimeScale), bits(q.m_fTimeScale));
        EXPECT_EQ(p.m_uSync, q.m_uSync);
        EXPECT_EQ(bits(p.m_fSyncPosition), bits(q.m_fSyncPosition));
      }
      EXPECT_EQ(KindCast<CDBBlendTreeBlend>(lazy.Get())->GetDominantChild(),
                KindCast<CDBBlendTreeBlend>(eager.Get())->GetDominantChild());
    }
  }
  // The shortcut was taken, and never by a node with a child.
  EXPECT_TRUE(skipped);
  EXPECT_FALSE(KindCast<CDBBlendTreeImpulse>(eager->ChildAt(0))->StaysAtRest({1.0f, 1.0f, 0, 0.0f}));
}

TEST_F(DBBlendTreeTest, TheImpulsePassFollowsChildrenMovedAndRemovedBetweenTicks) {
  // The blend keeps its children's kinds between ticks; a list reordered at
  // the same length, or shortened, must be seen by the next tick (a stale
  // table would name the wrong dominant index, or a freed node).
  TSmartPtr<CDBBlendTreeNode> tree = Bind(R"(bt_blend tree {
 bt_impulse fire { string anim = "fire" }
 bt_impulse die { string anim = "die" }
 bt_play legs { string anim = "idle" } })");
  ASSERT_TRUE(tree);
  auto* blend = KindCast<CDBBlendTreeBlend>(tree.Get());
  ASSERT_TRUE(blend);
  tree->SetInput(tree->FindInput("fire"), 0.5f, -1.0f, 100.0f);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0.5f, 0, 0, 0.5f, 0});
  EXPECT_EQ(blend->GetDominantChild(), 2);

  // fire moves to the end: die, legs, fire.
  CDBNodePtr fire(tree->ChildAt(0));
  tree->RemoveChildAt(0);
  tree->AttachChild(fire);
  ASSERT_EQ(tree->ChildCount(), 3u);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0.5f, 0, 0, 0.5f, 0});
  EXPECT_EQ(blend->GetDominantChild(), 1);

  // die goes, and with it the last reference to it: legs, fire.
  tree->RemoveChildAt(0);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {0.5f, 0, 0, 0.5f, 0});
  EXPECT_EQ(blend->GetDominantChild(), 0);
}

/// Every blend-tree node below `node`, `node` first, depth first.
void CollectTreeNodes(CDBNode* node, std::vector<CDBBlendTreeNode*>& out) {
  if (auto* tree = KindCast<CDBBlendTreeNode>(node)) out.push_back(tree);
  for (u32 i = 0; node && i < node->ChildCount(); ++i) CollectTreeNodes(node->ChildAt(i), out);
}

/// One tick of two copies of a tree over animations of their own, `full`
/// touched on every node first, so that each of its passes starts from
/// nothing known and evaluates as the plain passes do. Both must end it
/// alike, to the bit: the clips, inputs, signals, every node's context, the
/// impulses' starts and the blends' dominant children.
void TickAndExpectAlike(CDBBlendTreeNode& kept, CSGAnimation& keptAnimation, CDBBlendTreeNode& full,
                        CSGAnimation& fullAnimation) {
  std::vector<CDBBlendTreeNode*> keptNodes, fullNodes;
  CollectTreeNodes(&kept, keptNodes);
  CollectTreeNodes(&full, fullNodes);
  ASSERT_EQ(fullNodes.size(), keptNodes.size());
  for (CDBBlendTreeNode* node : fullNodes) node->Touch();
  kept.Update(1.0f / 30.0f);
  full.Update(1.0f / 30.0f);
  keptAnimation.Animate(1.0f / 30.0f);
  fullAnimation.Animate(1.0f / 30.0f);
  ExpectClipsAgree(keptAnimation, fullAnimation);
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  ASSERT_EQ(kept.GetInputCount(), full.GetInputCount());
  for (i32 input = 0; input < static_cast<i32>(kept.GetInputCount()); ++input) {
    EXPECT_EQ(bits(kept.GetInputCurrent(input)), bits(full.GetInputCurrent(input))) << input;
    EXPECT_EQ(kept.IsInputActive(input), full.IsInputActive(input)) << input;
  }
  ASSERT_EQ(kept.GetSignalCount(), full.GetSignalCount());
  for (i32 signal = 0; signal < static_cast<i32>(kept.GetSignalCount()); ++signal) {
    const SBlendSignal* a = kept.GetSignal(signal);
    const SBlendSignal* b = full.GetSignal(signal);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(bits(a->m_fPeak), bits(b->m_fPeak)) << signal;
    EXPECT_EQ(bits(a->m_fSum), bits(b->m_fSum)) << signal;
  }
  for (size_t n = 0; n < keptNodes.size(); ++n) {
    const SBlendContext& p = keptNodes[n]->GetContext();
    const SBlendContext& q = fullNodes[n]->GetContext();
    EXPECT_EQ(bits(p.m_fWeight), bits(q.m_fWeight)) << n;
    EXPECT_EQ(bits(p.m_fTimeScale), bits(q.m_fTimeScale)) << n;
    EXPECT_EQ(p.m_uSync, q.m_uSync) << n;
    EXPECT_EQ(bits(p.m_fSyncPosition), bits(q.m_fSyncPosition)) << n;
    EXPECT_EQ(keptNodes[n]->IgnoresTime(), fullNodes[n]->IgnoresTime()) << n;
    const auto* x = KindCast<CDBBlendTreeImpulse>(keptNodes[n]);
    const auto* y = KindCast<CDBBlendTreeImpulse>(fullNodes[n]);
    ASSERT_EQ(x != nullptr, y != nullptr) << n;
    if (x) {
      EXPECT_EQ(x->IsStarted(), y->IsStarted()) << n;
    }
    const auto* c = KindCast<CDBBlendTreeBlend>(keptNodes[n]);
    const auto* d = KindCast<CDBBlendTreeBlend>(fullNodes[n]);
    ASSERT_EQ(c != nullptr, d != nullptr) << n;
    if (c) {
      EXPECT_EQ(c->GetDominantChild(), d->GetDominantChild()) << n;
    }
  }
}

TEST_F(DBBlendTreeTest, WhatABlendKnowsOfItsChildrenEndsEveryTickAsTheFullPasses) {
  // A blend remembers which children hold no weight and which impulses rest,
  // and forgets it when a child changes (a Touch, which the setters make
  // too). The reference tree is touched on every node before each tick.
  // Both get the same edits, through setters, the parser's merge and the
  // child list, and must end every tick alike.
  const std::string text = R"(bt_blend tree {
 bt_impulse fire { string anim = "fire"
  string animloop = "stop" }
 bt_impulse die { string anim = "die"
  string animloop = "pause"
  bool sticky = true
  string signal = "sig" }
 bt_blend legs { string param = "speed"
  bt_play a { string anim = "idle" }
  bt_play b { string anim = "walk"
   string signal = "sig" }
  bt_blend c { string param = "speed"
   bt_play d { string anim = "run" }
   bt_play e { string anim = "idle" } } } })";
  TSmartPtr<CSGAnimation> fullAnimation = MakeAnimation();
  TSmartPtr<CDBBlendTreeNode> kept = Bind(text);
  TSmartPtr<CDBBlendTreeNode> full = Bind(text, fullAnimation.Get());
  ASSERT_TRUE(kept && full);
  std::vector<CDBBlendTreeNode*> keptNodes, fullNodes;
  CollectTreeNodes(kept.Get(), keptNodes);
  CollectTreeNodes(full.Get(), fullNodes);
  ASSERT_EQ(keptNodes.size(), 9u);
  ASSERT_EQ(fullNodes.size(), keptNodes.size());
  ASSERT_EQ(kept->GetInputCount(), 2u);
  ASSERT_EQ(kept->GetSignalCount(), 1u);
  const i32 fire = kept->FindInput("fire");
  const i32 die = kept->FindInput("die");

  enum EEdit { kNone, kScaleConst, kNoIgnoreTime, kTimeSync, kChildOnDie, kChildGone, kMergedScale };
  struct STick {
    float speed;
    i32 start;
    EEdit edit;
  };
  const STick ticks[] = {{0.0f, -1, kNone},        {0.0f, -1, kNone},         {0.0f, -1, kScaleConst},
                         {0.0f, -1, kNone},        {0.6f, fire, kNone},       {0.6f, -1, kNone},
                         {1.0f, -1, kNone},        {1.0f, -1, kNoIgnoreTime}, {0.8f, -1, kNone},
                         {0.3f, -1, kTimeSync},    {0.3f, -1, kNone},         {0.0f, -1, kChildOnDie},
                         {0.0f, -1, kNone},        {0.5f, -1, kChildGone},    {0.5f, -1, kNone},
                         {0.5f, -1, kMergedScale}, {0.9f, die, kNone},        {0.9f, -1, kNone}};
  auto edit = [&](CDBBlendTreeNode* tree, EEdit what) {
    CDBNode* fireNode = tree->ChildAt(0);
    CDBNode* dieNode = tree->ChildAt(1);
    switch (what) {
      case kScaleConst:
        fireNode->SetReal("time_scale_const", 0.5f);
        break;
      case kNoIgnoreTime:
        fireNode->SetBool("ignore_time", false);
        break;
      case kTimeSync:
        fireNode->SetBool("time_sync", true);
        break;
      case kChildOnDie:
        dieNode->AttachChild(CDBNodePtr(new CDBNode()));
        break;
      case kChildGone:
        dieNode->RemoveChildAt(0);
        break;
      case kMergedScale: {
        CMetaData incoming;
        incoming.SetReal("time_scale_const", 2.0f);
        dieNode->CMetaData::CopyFrom(incoming, CMetaData::kRuleReplace);
        break;
      }
      default:
        break;
    }
  };
  for (u32 round = 0; round < 3; ++round) {
    for (size_t t = 0; t < std::size(ticks); ++t) {
      SCOPED_TRACE(testing::Message() << "round " << round << " tick " << t);
      const STick& tick = ticks[t];
      SetSpeed(tick.speed + 0.05f * static_cast<float>(round));
      for (CDBBlendTreeNode* tree : {kept.Get(), full.Get()}) {
        edit(tree, tick.edit);
        if (tick.start >= 0) tree->SetInput(tick.start, 1.0f, 0.2f, 8.0f);
      }
      ASSERT_NO_FATAL_FAILURE(TickAndExpectAlike(*kept, *m_spAnimation, *full, *fullAnimation));
    }
  }
}

TEST_F(DBBlendTreeTest, ASplitKeptWhileTheValueStaysEndsEveryTickAsTheFullPass) {
  // A blend keeps the child a value fell on whole while the value's bits
  // and its table stay. The reference tree is touched before each tick, so
  // that it makes its table again and works every split out. Values held
  // and changed, whole and not, out of range and not numbers, under each
  // way of splitting, and a child added under a held value: both trees end
  // every tick alike, to the bit.
  struct SConfig {
    const char* name;
    const char* hero;
    const char* blend;
  };
  const SConfig configs[] = {{"clamped", "", ""},
                             {"wrapped", "bool speed_wrap = true", ""},
                             {"snapped", "", "bool snap = true"},
                             {"a range of its own", "real speed_min = 2\nreal speed_max = 6", ""}};
  const float inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f,  0.0f,  1.0f,  1.0f,  0.5f, 0.5f, 0.25f,         0.25f,         -0.0f, -0.0f,
                          -3.0f, -3.0f, 1e30f, 1e30f, 2.0f, 2.0f, std::nanf(""), std::nanf(""), inf,   inf,
                          -inf,  0.75f, 0.75f, 4.0f,  4.0f, 0.5f, 0.5f,          0.5f,          0.5f};
  // A child added under a value held on a whole child, the middle of three.
  constexpr size_t kAttachAt = 27;
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  for (const SConfig& config : configs) {
    SCOPED_TRACE(config.name);
    m_Db.GetRoot().DetachChild("tree");
    m_Db.GetRoot().DetachChild("hero");
    Parse(std::string("hero { real speed = 0\n") + config.hero + "\n}");
    const std::string text = std::string("bt_blend tree { string param = \"speed\"\n") + config.blend +
                             "\n bt_play a { string anim = \"idle\" }\n bt_play b { string anim = \"walk\" }"
                             "\n bt_play c { string anim = \"run\" } }";
    TSmartPtr<CSGAnimation> keptAnimation = MakeAnimation();
    TSmartPtr<CSGAnimation> fullAnimation = MakeAnimation();
    TSmartPtr<CDBBlendTreeNode> kept = Bind(text, keptAnimation.Get());
    TSmartPtr<CDBBlendTreeNode> full = Bind(text, fullAnimation.Get());
    ASSERT_TRUE(kept && full);
    for (size_t t = 0; t < std::size(values); ++t) {
      SCOPED_TRACE(testing::Message() << "tick " << t << " value " << values[t]);
      if (t == kAttachAt) {
        for (CDBBlendTreeNode* tree : {kept.Get(), full.Get()}) tree->AttachChild(tree->ChildAt(2)->Clone());
      }
      SetSpeed(values[t]);
      ASSERT_NO_FATAL_FAILURE(TickAndExpectAlike(*kept, *keptAnimation, *full, *fullAnimation));
      // Both trees forget the split with their tables: the reference can
      // not show one kept past a new child, the plain split does.
      if (t == kAttachAt && std::string(config.name) == "clamped") {
        std::vector<CDBBlendTreeNode*> keptNodes;
        CollectTreeNodes(kept.Get(), keptNodes);
        ASSERT_EQ(keptNodes.size(), 5u);
        EXPECT_EQ(bits(keptNodes[2]->GetContext().m_fWeight), bits(0.5f));
        EXPECT_EQ(bits(keptNodes[3]->GetContext().m_fWeight), bits(0.5f));
      }
    }
  }
}

TEST_F(DBBlendTreeTest, ABlendOfManyImpulsesEndsEveryTickAsTheFullPass) {
  // The impulse pass visits only the children not known asleep, and every
  // child past the 64th; the reference tree is touched before each tick, so
  // that it knows nothing and visits every child. Inputs start and end on
  // both sides of the 64th child, alone and together, and both trees must
  // end every tick alike, to the bit.
  constexpr u32 kImpulses = 70;
  std::string text = "bt_blend tree {\n";
  for (u32 i = 0; i < kImpulses; ++i) {
    text += " bt_impulse i" + std::to_string(i) + " { string anim = \"" + kClipNames[i % kClips] + "\"\n";
    text += i % 3 == 0 ? "  string animloop = \"stop\"\n  string signal = \"sig\" }\n" : " }\n";
  }
  text += " bt_play legs { string anim = \"walk\" } }";
  TSmartPtr<CSGAnimation> fullAnimation = MakeAnimation();
  TSmartPtr<CDBBlendTreeNode> kept = Bind(text);
  TSmartPtr<CDBBlendTreeNode> full = Bind(text, fullAnimation.Get());
  ASSERT_TRUE(kept && full);
  ASSERT_EQ(kept->ChildCount(), kImpulses + 1);
  ASSERT_EQ(kept->GetInputCount(), kImpulses);
  ASSERT_EQ(kept->GetSignalCount(), 1u);
  std::vector<CDBBlendTreeNode*> keptNodes;
  CollectTreeNodes(kept.Get(), keptNodes);

  // Per tick, the children whose inputs start (their weight, duration).
  struct STick {
    std::vector<u32> start;
    float weight;
    float duration;
  };
  const STick ticks[] = {{{}, 0, 0}, {{}, 0, 0},          {{3}, 1.0f, 0.2f},
                         {{}, 0, 0}, {{63}, 0.5f, -1.0f}, {{0, 64}, 0.7f, 0.1f},
                         {{}, 0, 0}, {{69}, 1.0f, 0.3f},  {{5, 40, 63, 66}, 0.6f, 0.2f},
                         {{}, 0, 0}, {{}, 0, 0},          {{1}, 0.00005f, 0.2f},
                         {{}, 0, 0}};
  // Both trees share the pass, so each child started must also be seen to
  // take weight (node n + 1 is child n).
  std::vector<bool> held(kImpulses, false);
  for (u32 round = 0; round < 3; ++round) {
    for (size_t t = 0; t < std::size(ticks); ++t) {
      SCOPED_TRACE(testing::Message() << "round " << round << " tick " << t);
      for (CDBBlendTreeNode* tree : {kept.Get(), full.Get()}) {
        for (u32 child : ticks[t].start) {
          tree->SetInput(tree->FindInput(("i" + std::to_string(child)).c_str()), ticks[t].weight, ticks[t].duration,
                         6.0f + static_cast<float>(round));
        }
      }
      ASSERT_NO_FATAL_FAILURE(TickAndExpectAlike(*kept, *m_spAnimation, *full, *fullAnimation));
      for (u32 i = 0; i < kImpulses; ++i) held[i] = held[i] || keptNodes[1 + i]->GetContext().m_fWeight > 0.0f;
    }
  }
  for (const STick& tick : ticks) {
    for (u32 child : tick.start) EXPECT_EQ(held[child], tick.weight > 0.001f) << child;
  }
}

/// Reads a node's touches, which the tick checks in place of the change
/// counter.
struct STouchesOf : CDBBlendTreeNode {
  static u32 Of(const CDBBlendTreeNode& node) { return node.*(&STouchesOf::m_uTouches); }
};

TEST_F(DBBlendTreeTest, EveryChangeMovesTheTouchesWithTheChangeCounter) {
  // A tick trusts what it knows of a node's children while the node's
  // touches stay, without reading the change counter: every way the counter
  // moves on a blend-tree node must move the touches by as much, on that
  // node and on no other.
  TSmartPtr<CDBBlendTreeNode> tree = Bind(R"(bt_blend tree {
 bt_impulse fire { string anim = "fire" }
 bt_blend legs { string param = "speed"
  bt_play a { string anim = "idle" }
  bt_play b { string anim = "walk" } } })");
  ASSERT_TRUE(tree);
  Parse(R"(spare { bt_play extra { string anim = "run" } })");
  CDBNode* legs = tree->ChildAt(1);
  ASSERT_TRUE(KindCast<CDBBlendTreeBlend>(legs));
  CMemoryStream stored(256);
  ASSERT_TRUE(m_Db.WriteNode(&stored, CDBNodePtr(legs->ChildAt(0))));
  struct SEdit {
    const char* name;
    std::function<void()> edit;
  };
  const SEdit edits[] = {
      {"typed setter", [&] { legs->ChildAt(0)->SetReal("time_scale_const", 0.5f); }},
      {"typed setter on the root", [&] { tree->SetBool("time_sync", true); }},
      {"attach", [&] { legs->AttachChild(m_Db.GetRoot().ResolveChild("spare").GetNode()->ChildAt(0)->Clone()); }},
      {"insert", [&] { legs->InsertChildAt(0, legs->ChildAt(2)->Clone()); }},
      {"remove", [&] { legs->RemoveChildAt(0); }},
      {"merged parameters",
       [&] {
         CMetaData incoming;
         incoming.SetReal("time_scale_const", 2.0f);
         legs->ChildAt(1)->CMetaData::CopyFrom(incoming, CMetaData::kRuleReplace);
       }},
      {"read into a child",
       [&] {
         stored.Seek(0, IStream::kSeekStart);
         ASSERT_TRUE(m_Db.ReadInto(&stored, CDBNodePtr(legs->ChildAt(0)), false));
       }},
      {"leaf given a child", [&] { legs->ChildAt(0)->AttachChild(legs->ChildAt(1)->Clone()); }},
      {"leaf's child taken", [&] { legs->ChildAt(0)->RemoveChildAt(0); }},
  };
  for (const SEdit& edit : edits) {
    SCOPED_TRACE(edit.name);
    std::vector<CDBBlendTreeNode*> nodes;
    CollectTreeNodes(tree.Get(), nodes);
    // Held, so that a node removed by the edit can still be asked.
    std::vector<CDBNodePtr> held;
    for (CDBBlendTreeNode* node : nodes) held.emplace_back(node);
    std::vector<std::pair<u32, u32>> before;
    for (CDBBlendTreeNode* node : nodes) before.emplace_back(node->GetChangeCounter(), STouchesOf::Of(*node));
    edit.edit();
    for (size_t i = 0; i < nodes.size(); ++i) {
      const u32 counter = nodes[i]->GetChangeCounter() - before[i].first;
      EXPECT_EQ(STouchesOf::Of(*nodes[i]) - before[i].second, counter) << nodes[i]->GetName().GetCStr();
    }
    tree->Update(0.1f);
  }
}

TEST_F(DBBlendTreeTest, InputsLeftAsleepEndEveryTickAsSteppedOnes) {
  // The root steps and reads only the inputs that may not be at rest, a
  // play node known to be a leaf reads no child list, and the parameters'
  // values are read where their variants keep them. The reference tree has
  // every input woken (AddInput hands out a writable record) and every node
  // touched before each tick, so that it steps and reads all of them. Both
  // get the same writes: the setters, a write through AddInput's record,
  // resets, the parameters set, merged and replaced by another kind, inputs
  // past the watched ones, and a child given to a leaf and taken away; every
  // input, clip and context must end every tick alike, to the bit.
  const std::string text = R"(bt_blend tree {
 bt_impulse fire { string anim = "fire"
  string animloop = "stop"
  string time_scale = "speed" }
 bt_impulse die { string anim = "die"
  string animloop = "pause"
  bool sticky = true
  string signal = "sig" }
 bt_blend legs { string param = "speed"
  bt_play a { string anim = "idle" }
  bt_play b { string anim = "walk"
   string time_scale = "speed" }
  bt_play c { string anim = "run" } } })";
  TSmartPtr<CSGAnimation> fullAnimation = MakeAnimation();
  TSmartPtr<CDBBlendTreeNode> kept = Bind(text);
  TSmartPtr<CDBBlendTreeNode> full = Bind(text, fullAnimation.Get());
  ASSERT_TRUE(kept && full);
  Parse(R"(grown { bt_play extra { string anim = "die" } })");
  // Loose inputs up to past the watched ones: the last few are always read.
  std::vector<std::string> names = {"fire", "die"};
  for (u32 i = 2; i < 70; ++i) names.push_back("loose" + std::to_string(i));
  for (CDBBlendTreeNode* tree : {kept.Get(), full.Get()}) {
    for (const std::string& name : names) ASSERT_TRUE(tree->AddInput(name.c_str()));
  }
  const i32 fire = kept->FindInput("fire");
  const i32 die = kept->FindInput("die");
  ASSERT_EQ(kept->GetInputCount(), 70u);

  enum EEdit {
    kNone,
    kStart,
    kReset,
    kResetCurrent,
    kWriteRecord,
    kResetAll,
    kMerge,
    kOtherKind,
    kRealAgain,
    kGrowLeaf,
    kCutLeaf
  };
  struct STick {
    EEdit edit;
    i32 input;
    float speed;
  };
  const STick ticks[] = {
      {kNone, -1, 0.0f},        {kStart, fire, 0.0f},       {kNone, -1, 0.3f},       {kNone, -1, 0.3f},
      {kStart, 40, 0.5f},       {kStart, 66, 0.5f},         {kReset, fire, 0.5f},    {kNone, -1, 0.7f},
      {kStart, die, 1.0f},      {kResetCurrent, die, 1.0f}, {kWriteRecord, 5, 0.2f}, {kNone, -1, 0.2f},
      {kWriteRecord, 67, 0.2f}, {kStart, fire, 0.6f},       {kResetAll, -1, 0.6f},   {kNone, -1, 0.6f},
      {kMerge, -1, 0.4f},       {kStart, fire, 0.4f},       {kOtherKind, -1, 0.4f},  {kNone, -1, 0.4f},
      {kRealAgain, -1, 0.9f},   {kStart, 63, 0.9f},         {kNone, -1, 0.9f},       {kGrowLeaf, -1, 0.1f},
      {kNone, -1, 0.1f},        {kCutLeaf, -1, 0.1f},       {kNone, -1, 0.1f}};
  auto edit = [&](CDBBlendTreeNode* tree, CSGAnimation* animation, const STick& tick) {
    // The play node "a": legs' first child.
    CDBNode* leaf = tree->ChildAt(2)->ChildAt(0);
    switch (tick.edit) {
      case kGrowLeaf: {
        CDBNodePtr grown = m_Db.GetRoot().ResolveChild("grown");
        leaf->AttachChild(CDBNodePtr(grown.GetNode()->ChildAt(0)->Clone().Get()));
        tree->Bind(Hero(), animation);
        break;
      }
      case kCutLeaf:
        leaf->RemoveChildAt(0);
        break;
      case kStart:
        tree->SetInput(tick.input, 1.0f, 0.1f, 6.0f);
        break;
      case kReset:
        tree->ResetInput(tick.input, false);
        break;
      case kResetCurrent:
        tree->ResetInput(tick.input, true);
        break;
      case kWriteRecord: {
        SBlendInput* input = tree->AddInput(names[static_cast<size_t>(tick.input)].c_str());
        input->m_fCurrent = 0.75f;
        input->m_fSpeed = 2.0f;
        break;
      }
      case kResetAll:
        tree->ResetInputs();
        break;
      default:
        break;
    }
  };
  auto bits = [](float value) { return std::bit_cast<u32>(value); };
  for (u32 round = 0; round < 2; ++round) {
    for (size_t t = 0; t < std::size(ticks); ++t) {
      SCOPED_TRACE(testing::Message() << "round " << round << " tick " << t);
      const STick& tick = ticks[t];
      // The definition is shared: its edits reach both trees alike.
      if (tick.edit == kMerge) {
        CMetaData incoming;
        incoming.SetReal("speed", 0.15f);
        Hero().Get()->CMetaData::CopyFrom(incoming, CMetaData::kRuleReplace);
      } else if (tick.edit == kOtherKind) {
        Hero().Get()->SetBool("speed", true);
      } else {
        if (tick.edit == kRealAgain) Hero().Get()->SetReal("speed", 0.0f);
        SetSpeed(tick.speed + 0.05f * static_cast<float>(round));
      }
      edit(kept.Get(), m_spAnimation.Get(), tick);
      edit(full.Get(), fullAnimation.Get(), tick);
      std::vector<CDBBlendTreeNode*> keptNodes, fullNodes;
      CollectTreeNodes(kept.Get(), keptNodes);
      CollectTreeNodes(full.Get(), fullNodes);
      ASSERT_EQ(fullNodes.size(), keptNodes.size());
      for (const std::string& name : names) full->AddInput(name.c_str());
      for (CDBBlendTreeNode* node : fullNodes) node->Touch();
      kept->Update(1.0f / 30.0f);
      full->Update(1.0f / 30.0f);
      m_spAnimation->Animate(1.0f / 30.0f);
      fullAnimation->Animate(1.0f / 30.0f);
      ExpectClipsAgree(*m_spAnimation, *fullAnimation);
      for (i32 i = 0; i < static_cast<i32>(names.size()); ++i) {
        EXPECT_EQ(bits(kept->GetInputCurrent(i)), bits(full->GetInputCurrent(i))) << names[static_cast<size_t>(i)];
        EXPECT_EQ(kept->IsInputActive(i), full->IsInputActive(i)) << names[static_cast<size_t>(i)];
      }
      EXPECT_EQ(bits(kept->GetSignal(0)->m_fSum), bits(full->GetSignal(0)->m_fSum));
      // What both trees could miss alike: a record written through AddInput
      // moves at its speed, and the leaf's new child plays "die" (its input
      // is at rest by then) while it is there.
      if (tick.edit == kWriteRecord) {
        EXPECT_FLOAT_EQ(kept->GetInputCurrent(tick.input), 0.75f - 2.0f / 30.0f);
      }
      if (tick.edit == kGrowLeaf || tick.edit == kCutLeaf) {
        EXPECT_EQ(m_spAnimation->GetClip(4)->GetState() == ANIMCLIP_PLAYING, tick.edit == kGrowLeaf);
      }
      for (size_t n = 0; n < keptNodes.size(); ++n) {
        const SBlendContext& p = keptNodes[n]->GetContext();
        const SBlendContext& q = fullNodes[n]->GetContext();
        EXPECT_EQ(bits(p.m_fWeight), bits(q.m_fWeight)) << n;
        EXPECT_EQ(bits(p.m_fTimeScale), bits(q.m_fTimeScale)) << n;
      }
    }
  }
  // Every record read back alike once the run is over.
  for (const std::string& name : names) {
    const SBlendInput* a = kept->AddInput(name.c_str());
    const SBlendInput* b = full->AddInput(name.c_str());
    EXPECT_EQ(bits(a->m_fTarget), bits(b->m_fTarget)) << name;
    EXPECT_EQ(bits(a->m_fElapsed), bits(b->m_fElapsed)) << name;
    EXPECT_EQ(a->m_uHoldCount, b->m_uHoldCount) << name;
  }
  EXPECT_EQ(bits(kept->GetInputCurrent(die)), bits(full->GetInputCurrent(die)));
}

/// Makes a root forget which of its slots rest, so that its next tick stops
/// every clip given no weight.
struct SRestingSlotsOf : CDBBlendTreeNode {
  static void Forget(CDBBlendTreeNode& root) {
    root.*(&SRestingSlotsOf::m_uRestingSlots) = 0;
    root.*(&SRestingSlotsOf::m_uRestingSlotClips) = 0;
  }
};

TEST_F(DBBlendTreeTest, SlotsPassedOverAtRestEndEveryTickAsStoppedOnes) {
  // The tick passes over the slots whose clips the animation node knows at
  // rest. The reference tree forgets them before each tick and stops every
  // clip it gives no weight. Between ticks the clips are woken from outside
  // (played, a slot's own clip or a clip no slot plays), stopped, and
  // handed to another owner, whose stops the node does not remember: the
  // clips and what the node knows at rest must agree after every tick.
  const std::string text = R"(bt_blend tree {
 bt_impulse fire { string anim = "fire" }
 bt_blend legs { string param = "speed"
  bt_play a { string anim = "idle" }
  bt_play b { string anim = "walk" }
  bt_play c { string anim = "run" } } })";
  TSmartPtr<CSGAnimation> plain = MakeAnimation();
  TSmartPtr<CDBBlendTreeNode> kept = Bind(text);
  TSmartPtr<CDBBlendTreeNode> full = Bind(text, plain.Get());
  ASSERT_TRUE(kept && full);
  enum EAction { kNone, kPlayWalk, kPlayDie, kStopAll, kFire, kDisown, kOwn };
  struct SStep {
    float speed;
    EAction action;
  };
  const SStep steps[] = {{0, kNone},    {0, kNone},   {0, kPlayWalk}, {0, kNone},    {0.5f, kPlayWalk},
                         {0.5f, kNone}, {1, kNone},   {1, kNone},     {1, kPlayDie}, {1, kNone},
                         {0, kStopAll}, {0, kNone},   {0, kFire},     {0, kNone},    {0, kNone},
                         {0, kNone},    {0, kDisown}, {0, kNone},     {0, kNone},    {0.75f, kNone},
                         {0.75f, kOwn}, {0, kNone},   {0, kNone},     {0, kPlayDie}, {0, kNone}};
  const i32 fire = kept->FindInput("fire");
  ASSERT_GE(fire, 0);
  u32 tick = 0;
  for (const SStep& step : steps) {
    SetSpeed(step.speed);
    for (CSGAnimation* animation : {m_spAnimation.Get(), plain.Get()}) {
      switch (step.action) {
        case kPlayWalk:
          animation->PlayClip(1);
          break;
        case kPlayDie:
          animation->PlayClip(4);
          break;
        case kStopAll:
          animation->StopAll();
          break;
        case kDisown:
          animation->GetClip(2)->m_wpOwner = static_cast<CSGAnimation*>(nullptr);
          animation->OnClipWoken();
          break;
        case kOwn:
          animation->GetClip(2)->m_wpOwner = animation;
          animation->OnClipWoken();
          break;
        default:
          break;
      }
    }
    if (step.action == kFire) {
      kept->SetInput(fire, 1.0f, 0.3f, 10.0f);
      full->SetInput(fire, 1.0f, 0.3f, 10.0f);
    }
    SRestingSlotsOf::Forget(*full);
    kept->Update(0.1f);
    full->Update(0.1f);
    SCOPED_TRACE(tick++);
    ExpectClipsAgree(*m_spAnimation, *plain);
    EXPECT_EQ(m_spAnimation->GetKnownAtRest(), plain->GetKnownAtRest());
  }
}

TEST_F(DBBlendTreeTest, AnUpdateGivenAHeldNodeTicksTheBoundOneAlone) {
  const std::string text =
      "bt_blend tree { string param = \"speed\" bt_play a { string anim = \"idle\" } "
      "bt_play b { string anim = \"walk\" } }";
  TSmartPtr<CSGAnimation> plain = MakeAnimation();
  TSmartPtr<CDBBlendTreeNode> tree = Bind(text);
  TSmartPtr<CDBBlendTreeNode> twin = Bind(text, plain.Get());
  TSmartPtr<CSGAnimation> other = MakeAnimation();
  ASSERT_TRUE(tree && twin);
  // Held as bound, held another, and the bound one gone with another held:
  // each tick as the plain Update's, the other node never touched.
  for (int tick = 0; tick < 9; ++tick) {
    SetSpeed(0.125f * static_cast<float>(tick));
    CSGAnimation& held = tick < 3 ? *m_spAnimation : *other;
    if (tick == 6) {
      m_spAnimation.Reset();
      plain.Reset();
    }
    tree->Update(0.1f, held);
    twin->Update(0.1f);
    if (tick < 6) ExpectClipsAgree(*m_spAnimation, *plain);
    for (u32 c = 0; c < kClips; ++c) EXPECT_NE(other->GetClip(c)->GetState(), ANIMCLIP_PLAYING) << tick;
  }
  EXPECT_EQ(tree->GetAnimation(), nullptr);
}

TEST_F(DBBlendTreeTest, ATreeWhoseAnimationNodeIsGoneDoesNothing) {
  TSmartPtr<CDBBlendTreeNode> tree = Bind("bt_play tree { string anim = \"idle\" }");
  ASSERT_TRUE(tree);
  tree->Update(0.1f);
  ExpectWeights(Weights(), {1, 0, 0, 0, 0});
  m_spAnimation.Reset();
  tree->Update(0.1f);
  EXPECT_EQ(tree->GetAnimation(), nullptr);
  // Unbound copies and null arguments are refused quietly.
  TSmartPtr<CDBNode> copy = tree->Clone();
  auto* unbound = KindCast<CDBBlendTreeNode>(copy.Get());
  ASSERT_TRUE(unbound);
  unbound->Bind(Hero(), nullptr);
  unbound->Update(0.1f);
  EXPECT_EQ(unbound->GetDefinition(), nullptr);
}

}  // namespace
}  // namespace vost
