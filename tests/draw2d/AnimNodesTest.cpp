// The UI sprite animations' database kinds, the manager's tables and
// conversions, key evaluation and the application to a draw call.

#include "AnimTestSupport.h"
#include "database/DBKindRegistry.h"
#include "draw2d/Draw2D.h"
#include "foundation/MemoryStream.h"
#include "kinds/EngineDBKinds.h"

#include <cmath>

namespace vost::test {
namespace {

using AnimNodes = AnimFixture;

// The database lives in an inner block so that it is destroyed before the registry its kinds came
// from is cleared.
TEST(AnimKindsTest, TheStartUpTableRegistersTheFourKindsAsTheGames) {
  RegisterEngineDBKinds();
  {
    CDBManager database;
    // Tags in reading order: "uiKF" is stored as the bytes 75 69 4B 46.
    const std::tuple<const char*, const CRTTI*, u32> kinds[] = {
        {"keyframe", &CDB_keyframe::ms_RTTI, 0x464B6975},
        {"anim_channel", &CDB_animchannel::ms_RTTI, 0x43416975},
        {"ui_anim", &CDB_animation::ms_RTTI, 0x4E416975},
        {"ui_animref", &CDB_animref::ms_RTTI, 0x52416975},
    };
    for (const auto& [kind, type, tag] : kinds) {
      // The kind's name doubles as the node's name. The type check compares the type record
      // itself, so a node of a base kind would not pass.
      const CDBNodePtr node = database.GetRoot().FindOrCreateChild(kind, kind);
      ASSERT_TRUE(node.Get() && node->GetRTTI() == type) << kind;
      EXPECT_EQ(node->GetClassRecord()->m_uTag, tag) << kind;
      EXPECT_EQ(node->GetClassRecord()->m_uRegistryId, CDBManager::kGameRegistryId) << kind;
    }
  }
  CDBKindRegistry::Clear();
}

// The first half reads what a new node holds before anything is set. The second sends changed
// parameters through a stream and compares the node that comes back.
TEST_F(AnimNodes, DefaultsAndParametersSurviveACompiledDatabase) {
  CDB_animation* fresh = KindCast<CDB_animation>(m_Anims.FindOrCreateChild("ui_anim", "fresh").GetNode());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->m_sBox, "");
  EXPECT_EQ(fresh->m_iFps, 30);
  EXPECT_EQ(fresh->m_sBlend, "normal");
  EXPECT_EQ(fresh->m_Color, (Color4{1, 1, 1, 1}));
  CDB_animchannel* bare = KindCast<CDB_animchannel>(CDBNodePtr(fresh).FindOrCreateChild("anim_channel", "c").GetNode());
  EXPECT_EQ(bare->m_sInterpolation, "linear");
  EXPECT_EQ(bare->m_iChannelId, -1);

  CDB_animation* anim = Animation("glow", "spark", 15);
  anim->SetString("BLEND", "add");  // parameter names ignore case
  Channel(anim, "scale", {{4, Vec3{1, 2, 3}}});
  CMemoryStream stream;
  ASSERT_TRUE(m_App.m_Database.WriteNode(&stream, CDBNodePtr(anim)));
  // Writing leaves the position at the end, so without this rewind the read would start past the
  // data.
  stream.Seek(0, IStream::kSeekStart);
  // This pointer holds the node that was read. The plain pointer taken from it next is good only
  // as long as this one lives.
  const TSmartPtr<CDBNode> read = m_App.m_Database.ReadNode(&stream);
  const CDB_animation* copy = KindCast<CDB_animation>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_iFps, 15);
  EXPECT_EQ(copy->m_sBlend, "add");
  const TArray<SAnimKey> keys = copy->GetChannels()[0]->GetKeys();
  ASSERT_EQ(keys.GetCount(), 1u);
  EXPECT_EQ(keys[0].m_iFrame, 4);
  EXPECT_EQ(keys[0].m_vValue.z, 3.0f);
}

// A channel's last key is the last in child order, not the one with the highest frame: keys at 10
// and then 5 give 5. Having no channel (-1) is told apart from having one without keys (0).
TEST_F(AnimNodes, LastFrameTakesEachChannelsLastKeyInChildOrder) {
  CDB_animation* anim = Animation("a");
  EXPECT_EQ(anim->GetLastFrame(), -1);
  // A key outside any channel is no key.
  CDBNodePtr(anim).FindOrCreateChild("keyframe", "stray")->SetI32("frame", 99);
  EXPECT_EQ(anim->GetChannels().GetCount(), 0u);
  Channel(anim, "alpha", {});
  EXPECT_EQ(anim->GetLastFrame(), 0);
  Channel(anim, "scale", {{10, 1}, {5, 1}});
  EXPECT_EQ(anim->GetLastFrame(), 5);
  Channel(anim, "rotation", {{8, 1}});
  EXPECT_EQ(anim->GetLastFrame(), 8);

  // Keys out of frame order, such as the 10 and 5 above, still count as valid. The negative frame
  // added next is what fails the animation.
  EXPECT_TRUE(anim->Validate());
  Channel(anim, "pos", {{-2, 1}});
  EXPECT_FALSE(anim->Validate());
}

TEST_F(AnimNodes, ChannelNamesFallBackToAlphaAndTheIdIsCachedForGood) {
  const std::pair<const char*, u32> names[] = {{"POS", 3},   {"position", 3}, {"Pos", 3},  {"SCALE", 0},
                                               {"alpha", 1}, {"Rotation", 2}, {"size", 1}, {"", 1}};
  // Known names match in any letter case, and a name that matches none, such as "size", gets
  // alpha's id 1.
  for (const auto& [name, id] : names) EXPECT_EQ(m_spManager->FindChannelId(String(name)), id) << name;
  EXPECT_EQ(m_spManager->FindChannelKind(String("pos")).m_sName, "Position");
  // Only the lookup by name falls back to alpha. A number with no kind behind it yields the
  // "Error" entry instead.
  EXPECT_EQ(m_spManager->GetChannelKind(7).m_sName, "Error");
  EXPECT_EQ(m_spManager->GetChannelKind(7).m_uColor, 0xff0000ffu);

  CDB_animation* anim = Animation("a");
  CDB_animchannel* channel = Channel(anim, "scale", {{10, 50}});
  // This lookup comes before the rename below, so by then the id has been fixed as 0 from "scale".
  // The later text "alpha" changes neither the id nor what a search by id finds.
  EXPECT_EQ(anim->FindChannel(CAnimManager::kChannelScale), channel);
  channel->SetString("channel", "alpha");
  EXPECT_EQ(channel->GetChannelId(), 0u);
  EXPECT_EQ(anim->FindChannel(CAnimManager::kChannelAlpha), nullptr);
}

TEST_F(AnimNodes, ConversionsByMode) {
  // Degrees go through the 2D code's 3.1415 / 180 and wrap into [0, 6.283].
  const std::pair<float, float> turns[] = {{90, 1.57075f}, {-90, 4.71225f}, {360, 6.283f}, {720, 6.283f}, {0, 0}};
  // The half turn back shows the wrap: -90 degrees is -1.57075, and adding 6.283 gives 4.71225.
  // Exactly one turn is kept and not folded to 0, so 720 degrees, 12.566, loses one turn and stays
  // at 6.283.
  for (const auto& [degrees, radians] : turns) {
    EXPECT_FLOAT_EQ(m_spManager->ConvertValue(CAnimManager::kChannelRotation, {degrees, 0, 0}).x, radians) << degrees;
  }
  // Alpha and scale are percentages and are divided by 100. An id with no kind, like the 9 below,
  // passes its value through unchanged.
  EXPECT_FLOAT_EQ(m_spManager->ConvertValue(CAnimManager::kChannelAlpha, {15, 0, 0}).x, 0.15f);
  EXPECT_FLOAT_EQ(m_spManager->ConvertValue(CAnimManager::kChannelScale, {75, 0, 0}).x, 0.75f);
  EXPECT_EQ(m_spManager->ConvertValue(9, {75, 0, 0}).x, 75.0f);
  // A value many turns out is brought back a turn at a time, with the
  // rounding of each step (a remainder would give 2.0943747).
  EXPECT_FLOAT_EQ(AnimDegreesToTurn(30000.0f), 2.0947142f);
  // Values a turn cannot change must not keep the wrap looping; a value
  // that is not a number stays one.
  for (float huge : {1e30f, -1e30f, INFINITY, -INFINITY}) {
    const float r = AnimDegreesToTurn(huge);
    // Just the range is promised for such inputs, not a particular angle.
    EXPECT_TRUE(r >= 0.0f && r <= 6.283f) << huge;
  }
  // A value that is not a number never equals itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(AnimDegreesToTurn(NAN)));
}

// --- Evaluation --------------------------------------------------------------------------------

struct SEvalCase {
  // Also names the case's animation node, so a distinct text gives each case its own.
  const char* what;
  const char* kind;
  // Frame and value pairs in the order the key nodes are created, which need not be frame order.
  std::vector<std::pair<i32, float>> keys;
  i32 frame;
  // The converted value, so a key of 50 on a scale channel is 0.5 here.
  float expected;
};

TEST_F(AnimNodes, ChannelValuesAtFrames) {
  // With no key before the frame, the line starts from the kind's default at frame 0: scale 1
  // towards 0.5 at frame 10 gives 0.75 at frame 5. Negative frames are not extended backwards:
  // from alpha 1 to 0.2 at frame 5, frame -5 would give 1.8, but the default 1 is expected. In the
  // unsorted case both keys lie before frame 12, and the later one in the list wins although its
  // frame is lower.
  const SEvalCase cases[] = {
      {"between two keys", "alpha", {{0, 10}, {10, 20}}, 5, 0.15f},
      {"from the default to a single key", "scale", {{10, 50}}, 5, 0.75f},
      {"past the last key", "scale", {{10, 50}}, 20, 0.5f},
      {"a single key at 0 gives the default", "scale", {{0, 50}}, 7, 1.0f},
      {"a single key at 0, alpha", "alpha", {{0, 50}}, 7, 1.0f},
      {"a single key at 0, rotation", "rotation", {{0, 90}}, 7, 0.0f},
      {"keys at 0 and 0", "alpha", {{0, 20}, {0, 30}}, 3, 1.0f},
      {"a negative frame before a key at 0", "alpha", {{0, 20}, {10, 40}}, -3, 1.0f},
      {"frame -5 before keys at 5 and 10", "alpha", {{5, 20}, {10, 40}}, -5, 1.0f},
      {"rotation halfway", "rotation", {{0, 0}, {10, 360}}, 5, 3.1415f},
      {"rotation at the last key is not wrapped to 0", "rotation", {{0, 0}, {10, 360}}, 10, 6.283f},
      {"unsorted keys: the last qualifying key in list order", "alpha", {{10, 80}, {5, 40}}, 12, 0.4f},
      {"no keys", "alpha", {}, 4, 1.0f},
  };
  for (const SEvalCase& c : cases) {
    CDB_animchannel* channel = Channel(Animation(c.what), c.kind, {});
    i32 n = 0;
    for (const auto& [frame, value] : c.keys) {
      // Numbered names keep the nodes apart, so two keys on the same frame remain two keys.
      const CDBNodePtr k = CDBNodePtr(channel).FindOrCreateChild("keyframe", ("k" + std::to_string(n++)).c_str());
      k->SetI32("frame", frame);
      k->SetVec3("value", {value, value, value});
    }
    EXPECT_NEAR(channel->Evaluate(c.frame).x, c.expected, 1e-5f) << c.what;
  }
}

TEST_F(AnimNodes, AnyInterpolationNameIsLinear) {
  CDB_animation* anim = Animation("a");
  CDB_animchannel* linear = Channel(anim, "alpha", {{2, 10}, {12, 90}});
  CDB_animchannel* eased = Channel(anim, "alpha", {{2, 10}, {12, 90}}, "ease_out");
  CDB_animchannel* unknown = Channel(anim, "alpha", {{2, 10}, {12, 90}}, "bouncy");
  // The range covers a frame before 0, both keys, the stretch between them and frames past the
  // last one. Equality is exact, so the three names must lead to the same arithmetic.
  for (i32 t = -1; t <= 14; ++t) {
    EXPECT_EQ(eased->Evaluate(t).x, linear->Evaluate(t).x) << t;
    EXPECT_EQ(unknown->Evaluate(t).x, linear->Evaluate(t).x) << t;
  }
}

// Units differ between the fallbacks: without a scale channel the result is the unconverted 100,
// while a channel without keys gives the converted 1. An id with no kind gives 0.
TEST_F(AnimNodes, AnimationValuesFallBackToTheRawDefault) {
  CDB_animation* anim = Animation("a");
  EXPECT_EQ(anim->Evaluate(3, CAnimManager::kChannelScale).x, 100.0f);
  Channel(anim, "scale", {});
  EXPECT_EQ(anim->Evaluate(3, CAnimManager::kChannelScale).x, 1.0f);
  EXPECT_EQ(anim->Evaluate(3, 42).x, 0.0f);
}

// --- Application -------------------------------------------------------------------------------

TEST_F(AnimNodes, ApplySetsScaleAngleOffsetAndFlags) {
  CDraw2D ui(1.0f, 1.0f);
  ui.OnScreenSize(Vec2{1024.0f, 768.0f});  // UI scale 0.5
  CDB_animation* anim = Animation("a");
  anim->SetString("blend", "add");
  // The key sits on the frame applied below, so x and y come out as exactly 0.5 and 2, one factor
  // for each axis.
  Channel(anim, "scale", {{10, Vec3{50, 200, 0}}});
  Channel(anim, "pos", {{4, Vec3{10, 20, 0}}});
  Channel(anim, "rotation", {{10, 90}});
  Vec2 position{100, 50};
  u32 flags = 0;
  // The position is changed in place. Its key at frame 4 has passed, so 10, 20 is held, halved by
  // the UI scale to 5, 10 and added to 100, 50.
  anim->Apply(Draw(), 10, position, flags, 1.0f);
  EXPECT_EQ(flags, u32(kTileScalePair | kTileRotated));
  EXPECT_EQ(Draw().m_vScalePair.x, 0.5f);
  EXPECT_EQ(Draw().m_vScalePair.y, 2.0f);
  EXPECT_FLOAT_EQ(Draw().m_fAngle, 1.57075f);
  EXPECT_EQ(position.x, 105.0f);
  EXPECT_EQ(position.y, 60.0f);
  EXPECT_EQ(Draw().m_iBlendMode, CDrawBase::FindBlendMode("add"));
  // The UI scale is not tied to the local object, which Apply is never handed. Doubling the screen
  // size brings it from 0.5 back to 1 for later tests.
  ui.OnScreenSize(Vec2{2048.0f, 1536.0f});
}

TEST_F(AnimNodes, ColourWordsFromTintAndAlpha) {
  struct SCase {
    const char* what;
    // Alpha comes first, then red, green and blue.
    Color4 tint;
    bool alphaChannel;
    // Alpha is the top byte, followed by blue, green and red, with red lowest. Fractions are cut
    // off: 0.5 * 255 is 127.5 and becomes 0x7f, and 0.25 * 255 becomes 0x3f. The tint is clamped
    // before the channel multiplies it: alpha 2 becomes 1, and 1 * 0.5 gives 0x7f, where clamping
    // last would give 0xff.
    u32 expected;
  };
  const SCase cases[] = {
      {"white tint, alpha channel at 50", {1, 1, 1, 1}, true, 0x7fffffffu},
      {"half tint alpha, no alpha channel", {0.5f, 1, 1, 1}, false, 0x7fffffffu},
      {"half tint alpha, alpha channel at 50", {0.5f, 1, 1, 1}, true, 0x3fffffffu},
      {"red, green and blue bytes", {1, 1, 0.5f, 0}, true, 0x7f007fffu},
      {"a tint out of range is clamped", {2, -1, 1, 3}, true, 0x7fffff00u},
  };
  for (const SCase& c : cases) {
    CDB_animation* anim = Animation(c.what);
    anim->SetColor4("color", c.tint);
    // A scale channel so that the colour word is written without an alpha channel too.
    Channel(anim, "scale", {{1, 100}});
    // Two equal keys hold 50 at frame 5. A single key at frame 0 would give the default of full
    // alpha.
    if (c.alphaChannel) Channel(anim, "alpha", {{0, 50}, {10, 50}});
    Vec2 position;
    u32 flags = 0;
    // A recognisable colour shows whether Apply wrote the word or left it alone.
    Draw().m_uColor0 = 0x12345678u;
    anim->Apply(Draw(), 5, position, flags, 1.0f);
    EXPECT_EQ(Draw().m_uColor0, c.expected) << c.what;
  }

  // Without channels the caller's colour stays; the blend mode is still set.
  CDB_animation* bare = Animation("bare");
  bare->SetString("blend", "sub");
  Vec2 position;
  u32 flags = 0;
  Draw().m_uColor0 = 0x12345678u;
  bare->Apply(Draw(), 0, position, flags, 0.5f);
  EXPECT_EQ(Draw().m_uColor0, 0x12345678u);
  EXPECT_EQ(Draw().m_iBlendMode, CDrawBase::FindBlendMode("sub"));
  EXPECT_EQ(flags, 0u);
}

}  // namespace
}  // namespace vost::test
