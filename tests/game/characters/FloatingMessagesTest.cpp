// The floating texts over a character: rising and flying texts, stacking,
// the popup requests and their bound, and the colour the owner is marked in.

#include "UpdateFixtures.h"
#include "characters/UIFloatingMessages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

// Drives UIFloatingMessages directly and compares positions, colours and request counts with
// values worked out by hand. A text enters through AddAt, is moved and faded by Update, and is
// removed by the update that ends its life. It flies by the motion that was set when it was added,
// so SetMotion has to come before AddAt. Popup requests wait in a separate bounded queue until
// TakePopupRequests empties it. The owner's colour is asked for anew after each change to the
// character, its AI or the world's faction relations.
constexpr float kTick = 1.0f / 60.0f;

/// An AI that answers a fixed awareness of anyone.
class CAwareAI : public CScriptedAI {
 public:
  using CScriptedAI::CScriptedAI;
  // The weight goes out through the pointer, which may be null when only the state is wanted.
  i32 GetAwareness(CWorldObject*, float* level) override {
    if (level) *level = m_fLevel;
    return m_iState;
  }
  i32 m_iState = 0;
  float m_fLevel = 0.0f;
};

class FloatingMessagesTest : public UpdateFixture {
 protected:
  UIFloatingMessages& ListOf(CGameCharacter& c) { return *UIFloatingMessages::GetOrCreate(&c, nullptr); }
  // White text at scale 1, so that the cases differ only in place, lifetime and stacking.
  static void AddPlain(UIFloatingMessages& list, const Vec3& at, float lifetime, bool stack = false) {
    list.AddAt(at, u"text", Color4{1, 1, 1, 1}, stack, nullptr, nullptr, 1.0f, lifetime, 0.0f);
  }
};

TEST_F(FloatingMessagesTest, ARisingTextWaitsThenRisesTwoUnitsAsItFades) {
  CSetupCharacter& c = MakeAt({});
  UIFloatingMessages& list = ListOf(c);
  AddPlain(list, {0, 1, 0}, 5.0f);
  // The lifetime of 5 s is 300 ticks; stopping at 299 keeps the message there to be read.
  for (u32 tick = 1; tick < 300; ++tick) {
    list.Update(kTick);
    ASSERT_EQ(list.GetMessages().GetCount(), 1u) << tick;
    const UIFloatingMessages::SMessage& m = list.GetMessages()[0];
    // For the first 3 s the text neither moves nor fades.
    if (tick < 180) {
      ASSERT_EQ(m.m_vPosition.y, 1.0f) << tick;
      ASSERT_EQ(m.m_Color.a, 1.0f) << tick;
    }
    // In the last second alpha equals the seconds left: at tick 270 it is 30 / 60 = 0.5.
    if (tick >= 240) {
      ASSERT_NEAR(m.m_Color.a, (300 - tick) * kTick, 1e-4f) << tick;
    }
    if (tick == 299) {
      // Ticks 180 to 299 are 120 moving ticks, so the text ends two units up, at 3.
      EXPECT_NEAR(m.m_vPosition.y, 1.0f + 120 * kTick, 1e-4f);
    }
  }
  list.Update(kTick);
  EXPECT_EQ(list.GetMessages().GetCount(), 0u);
}

TEST_F(FloatingMessagesTest, AFlyingTextTakesFixedStepsAndFadesInShortFrames) {
  // The step count is dt * 60 rounded up, 0.04 * 60 = 2.4 giving 3, except that a frame shorter
  // than one step (0.01 * 60 = 0.6) moves nothing.
  const struct {
    float dt;
    u32 steps;
  } cases[] = {{0.05f, 3}, {0.04f, 3}, {0.03f, 2}, {0.02f, 2}, {0.01f, 0}};
  CSetupCharacter& c = MakeAt({});
  for (const auto& test : cases) {
    UIFloatingMessages list(&c);
    list.SetMotion(true, {6, 0, 0}, {0, 5, 0}, 0.9f);
    AddPlain(list, {}, 0.5f);
    Vec3 position, velocity{6, 0, 0};
    for (u32 i = 0; i < test.steps; ++i) {
      // The position moves before the velocity changes, so the first step covers the full 6 / 60 =
      // 0.1 and the second only 5.4 / 60 = 0.09. Swapping the two lines would damp the first step
      // too.
      position = position + velocity * kTick;
      velocity = velocity * 0.9f + Vec3{0, 5, 0} * kTick;
    }
    list.Update(test.dt);
    const UIFloatingMessages::SMessage& m = list.GetMessages()[0];
    EXPECT_NEAR(m.m_vPosition.x, position.x, 1e-6f) << test.dt;
    EXPECT_NEAR(m.m_vPosition.y, position.y, 1e-6f) << test.dt;
    // Fading follows the real frame time, not the steps: 0.04 s leaves 0.46 although three steps
    // cover 0.05 s.
    EXPECT_NEAR(m.m_Color.a, 0.5f - test.dt, 1e-6f) << test.dt;
  }
}

TEST_F(FloatingMessagesTest, StackedTextsStepUpAndFlyingOnesPushAlong) {
  CSetupCharacter& c = MakeAt({});
  UIFloatingMessages& list = ListOf(c);
  for (u32 i = 0; i < 3; ++i) AddPlain(list, {0, 1, 0}, 2.0f, true);
  // Each new stacked text lifts the older ones at its place by 0.45, so the oldest has been lifted
  // twice and the newest stays at 1.
  EXPECT_NEAR(list.GetMessages()[1].m_vPosition.y, 1.45f, 1e-6f);
  EXPECT_NEAR(list.GetMessages()[0].m_vPosition.y, 1.9f, 1e-6f);

  UIFloatingMessages flying(&c);
  flying.SetMotion(true, {4, 0, 0}, {}, 1.0f);
  AddPlain(flying, {0, 0, 0}, 1.0f);
  // The new motion holds for later texts only; message 0 keeps its speed of 4.
  flying.SetMotion(true, {0.5f, 0, 0}, {}, 1.0f);
  AddPlain(flying, {1, 0, 0}, 1.0f);
  AddPlain(flying, {0.5f, 0, 0}, 1.0f, true);
  EXPECT_NEAR(flying.GetMessages()[0].m_vPosition.x, 0.2f, 1e-6f) << "fast: along its flight";
  EXPECT_NEAR(flying.GetMessages()[1].m_vPosition.y, 0.25f, 1e-6f) << "slow: up";
}

TEST_F(FloatingMessagesTest, PopupRequestsAreBoundedAndTakenInOrder) {
  CSetupCharacter& c = MakeAt({3, 2, 1});
  UIFloatingMessages& list = ListOf(c);
  const struct {
    i32 count;
    u32 added;
  } cases[] = {{500, 200}, {0, 1}, {-3, 1}, {7, 7}};
  for (const auto& test : cases) {
    TArray<UIFloatingMessages::SPopupRequest> taken;
    list.AddPopupRequests(1, test.count);
    // Taking empties the queue, so each case starts with room for all 200 requests. Counts of zero
    // or less still add one.
    list.TakePopupRequests(taken);
    EXPECT_EQ(taken.GetCount(), test.added) << test.count;
    EXPECT_EQ(taken[0].m_vPosition, (Vec3{3, 1.5f, 1}));
  }

  list.AddPopupRequests(0, 150);
  list.AddPopupRequests(2, 150);
  list.AddPopupRequests(2, 1);
  TArray<UIFloatingMessages::SPopupRequest> taken;
  // A stale entry in the target array must neither survive there, which would make 201, nor end up
  // in the list's own queue.
  taken.Append({});
  list.TakePopupRequests(taken);
  ASSERT_EQ(taken.GetCount(), 200u) << "the list keeps no more than 200 pending";
  // Of the second 150 only 50 found room, so kind 0 fills indices 0 to 149 and kind 2 starts at
  // 150; the single request after them was dropped.
  EXPECT_EQ(taken[149].m_iKind, 0);
  EXPECT_EQ(taken[150].m_iKind, 2);
  EXPECT_EQ(list.GetPopupRequests().GetCount(), 0u);
  list.AddPopupRequests(1, 1);
  EXPECT_EQ(list.GetPopupRequests().GetCount(), 1u) << "an emptied list takes requests again";
}

TEST_F(FloatingMessagesTest, AGoneOwnerTakesNoTextsAndReadsWhite) {
  MakeAt({}, true);
  TSmartPtr<UIFloatingMessages> list;
  {
    TSmartPtr<CSetupCharacter> c(new CSetupCharacter(m_World.Get(), m_App.Node("/setup_tests.creature")));
    // The outer pointer keeps the list alive when the inner scope releases its owner.
    list = &ListOf(*c);
  }
  AddPlain(*list, {}, 1.0f);
  EXPECT_EQ(list->GetMessages().GetCount(), 0u);
  EXPECT_EQ(list->GetOwnerColour({}), (Color4{1, 1, 1, 1}));
}

TEST_F(FloatingMessagesTest, OwnerColourFollowsPlayerAfflictionRelationAndAwareness) {
  const Color4 player{1, 0.2f, 0.4f, 0.8f}, friendly{1, 0, 1, 0}, unfriendly{1, 1, 0, 0};
  const UIFloatingMessages::SOwnerPalette palette{player, friendly, unfriendly};
  CSetupCharacter& me = MakeAt({}, true);
  CSetupCharacter& other = MakeAt({3, 0, 0});
  // The factions must differ for the relation set in the loop to be one between two sides.
  other.SetFaction(me.GetFaction() + 1);
  CAwareAI* ai = new CAwareAI(&other);
  other.SetAI(ai);
  other.GetLook().m_cGlowColor = Color4{1, 0, 0, 0.5f};

  EXPECT_EQ(ListOf(me).GetOwnerColour(palette), player);
  me.GetMotion().m_bCrouched = 1;
  // Crouching turns the channels round and darkens them by a quarter: red takes the old blue,
  // green the old red and blue the old green, while alpha stays 1.
  EXPECT_EQ(ListOf(me).GetOwnerColour(palette), (Color4{1, 0.8f * 0.75f, 0.2f * 0.75f, 0.4f * 0.75f}));

  // Blends are scaled to unit length. In the first row half green and half red give (0.5, 0.5, 0),
  // which becomes (0.70711, 0.70711, 0). In the row {1, 2, 0.5} red meets the half-bright blue
  // glow as (0.5, 0, 0.25), which becomes (0.89443, 0, 0.44721).
  const struct {
    i32 relation, awareness;
    float weight;
    Color4 expected;
  } cases[] = {
      {0, 1, 0.5f, {1, 0.70711f, 0.70711f, 0}},
      {0, 0, 1.0f, friendly},
      {1, 0, 1.0f, unfriendly},
      {2, 0, 0.0f, unfriendly},
      {2, 2, 0.0f, {1, 0, 0, 1}},
      {2, 0, 1.0f, {1, 0, 0, 1}},
      {1, 2, 0.5f, {1, 0.89443f, 0, 0.44721f}},
      {0, 0, 7.0f, friendly},
  };
  for (const auto& test : cases) {
    m_World->SetFactionRelation(other.GetFaction(), me.GetFaction(), test.relation);
    ai->m_iState = test.awareness;
    ai->m_fLevel = test.weight;
    const Color4 got = ListOf(other).GetOwnerColour(palette);
    EXPECT_NEAR(got.a, test.expected.a, 1e-5f);
    EXPECT_NEAR(got.r, test.expected.r, 1e-5f) << test.relation << " " << test.awareness;
    EXPECT_NEAR(got.g, test.expected.g, 1e-5f) << test.relation << " " << test.awareness;
    EXPECT_NEAR(got.b, test.expected.b, 1e-5f) << test.relation << " " << test.awareness;
  }

  UIFloatingMessages black(&other);
  // A glow without any colour has length zero and cannot be scaled to unit length.
  other.GetLook().m_cGlowColor = Color4{1, 0, 0, 0};
  m_World->SetFactionRelation(other.GetFaction(), me.GetFaction(), 2);
  ai->m_iState = 2;
  EXPECT_EQ(black.GetOwnerColour(palette), (Color4{1, 1, 1, 1})) << "black normalises to white";

  // The affliction decides before relation and glow do, since the black glow would still give
  // white.
  other.GetVitals().SetAfflictionTimer(2, 1.0f);
  EXPECT_EQ(ListOf(other).GetOwnerColour(palette), unfriendly);

  m_World->m_LocalPlayer = nullptr;
  // The timer is cleared so that the affliction cannot decide the colour; without a local player
  // there is no relation to show.
  other.GetVitals().SetAfflictionTimer(2, 0.0f);
  EXPECT_EQ(ListOf(other).GetOwnerColour(palette), (Color4{1, 1, 1, 1}));
}

}  // namespace
}  // namespace vost::test
