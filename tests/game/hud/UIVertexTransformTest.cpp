// The vertex transform on the real UI drawer over the recording device.

#include "../frontend/UIDrawSupport.h"
#include "hud/UIVertexTransform.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Draws through a transform and then without it in the same recorded pass, so each check also
// proves that detaching restores plain drawing.
class UIVertexTransformTest : public UIDrawFixture {
 protected:
  /// The first corner of a flat 1 x 1 rectangle drawn at (5, 8).
  SDrawVertex Corner(UIVertexTransform* transform) {
    // The first quad is the one under test; the second must come out at (5, 8) whether or not a
    // transform was given.
    const std::vector<Quad> quads = Quads([&] {
      if (transform) transform->Attach(&Draw());
      Draw().DrawFlatTile(0xFFFFFFFFu, 0xFFFFFFFFu, 5.0f, 8.0f, 1.0f, 1.0f);
      if (transform) transform->Attach(nullptr);
      Draw().DrawFlatTile(0xFFFFFFFFu, 0xFFFFFFFFu, 5.0f, 8.0f, 1.0f, 1.0f);
    });
    EXPECT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads.back()[0].x, 5.0f) << "drawn as given once detached";
    EXPECT_EQ(quads.back()[0].y, 8.0f);
    return quads.front()[0];
  }
};

TEST_F(UIVertexTransformTest, ScalesAndOffsetsEveryVertexWhileAttached) {
  ASSERT_NE(m_pFlat, nullptr);
  UIVertexTransform transform;
  transform.m_vScale = Vec2{2.0f, 0.5f};
  transform.m_vOffset = Vec2{10.0f, 20.0f};
  const SDrawVertex corner = Corner(&transform);
  // Scale first, then offset: 5 x 2 + 10 = 20 and 8 x 0.5 + 20 = 24. The other order would give 30
  // and 14.
  EXPECT_EQ(corner.x, 20.0f);
  EXPECT_EQ(corner.y, 24.0f);
  EXPECT_EQ(Corner(nullptr).x, 5.0f);
}

TEST_F(UIVertexTransformTest, ADrawerThatIsGoneIsLeftAlone) {
  UIVertexTransform transform;
  {
    TSmartPtr<CDraw2D> other(new CDraw2D(16, true, 1.0f, 1.0f));
    // Moves from one drawer to the other and back, so the transform is on `other` when that is
    // destroyed at the end of the block.
    transform.Attach(other.Get());
    transform.Attach(&Draw());
    transform.Attach(other.Get());
  }
  // The transform's reference doesn't keep the drawer alive and reads null once it is gone, so the
  // detach below has nothing to touch.
  EXPECT_EQ(transform.m_Draw.Get(), nullptr);
  transform.Attach(nullptr);
  // The shared drawer, attached for a while above, must still complete a pass.
  Begin();
  End();
}

}  // namespace
}  // namespace vost::test
