// The curve view's rows drawn over a plate with a flat tile: the fill in the
// channel kind's colour at half alpha, the outline, the sampled graph and
// the cursor, which stops at the right edge past the last frame.

#include "DrawTestSupport.h"
#include "PlateTestSupport.h"
#include "database/DBManager.h"
#include "draw2d/AnimManager.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/UIAtlas.h"

namespace vost::test {
namespace {

class AnimCurveView : public PlateFixture {
 protected:
  void SetUp() override {
    PlateFixture::SetUp();
    CRenderDevice::Set(m_spDevice.get());
    WriteTexture("ui/ui.png");
    SRawPlate plate;
    // The flat tile is the plate's own; a drawer needs a tile in the map too.
    plate.tiles = {{0, 0, 0x1999, 0x1999, 0, "flatbox"}, {0x8000, 0x8000, 0x147b, 0x147b, 0, "spark"}};
    Write("ui/ui.plate", plate);
    m_spPlate = new CDrawPlate();
    ASSERT_TRUE(m_spPlate->ReadPlateFile(m_pContext, String("ui/ui.plate"), String("ui/ui.png"), 0));
    // No "MM_HERO" in this plate: keys draw no marker.
    UIAtlas_Load(m_spShared.Get());
    m_spDraw = new CDrawBase(256, true, 1.0f, 1.0f);
    m_spDraw->Init(nullptr, m_spShared.Get(), false);
    m_spManager = CAnimManager::Create();
    CAnimManager::SetCurrent(m_spManager.Get());
    RegisterAnimNodes(m_Database);
  }
  void TearDown() override {
    CAnimManager::Release(m_spManager);
    UIAtlas_Clear();
    m_spDraw.Reset();
    m_spPlate.Reset();
    CRenderDevice::Set(nullptr);
    PlateFixture::TearDown();
  }

  /// An animation with one channel of kind `kind` and the keys (frame, value).
  CDB_animation* OneChannel(const char* kind, std::initializer_list<std::pair<i32, float>> keys) {
    const CDBNodePtr anim = m_Database.GetRoot().FindOrCreateChild("ui_anim", kind);
    const CDBNodePtr channel = anim.FindOrCreateChild("anim_channel", "c");
    channel->SetString("channel", kind);
    i32 n = 0;
    for (const auto& [frame, value] : keys) {
      const CDBNodePtr key = channel.FindOrCreateChild("keyframe", ("k" + std::to_string(n++)).c_str());
      key->SetI32("frame", frame);
      key->SetVec3("value", {value, value, value});
    }
    return KindCast<CDB_animation>(anim.GetNode());
  }

  std::vector<Quad> Quads(CDB_animation* anim, const Rect& rect, i32 frame) {
    m_spDevice->m_aDraws.clear();
    Draw_Begin(m_spDraw.Get());
    anim->DebugDraw(*m_spDraw, rect, frame);
    Draw_End(m_spDraw.Get(), 0);
    return m_spDevice->AllQuads();
  }

  std::unique_ptr<CDrawRecordingDevice> m_spDevice = std::make_unique<CDrawRecordingDevice>();
  TSmartPtr<CDrawPlate> m_spPlate;
  TSmartPtr<CDrawBase> m_spDraw;
  TSmartPtr<CAnimManager> m_spManager;
  CDBManager m_Database;
};

TEST_F(AnimCurveView, AnUnknownKindDrawsAsAlphaWithOneGraph) {
  CDB_animation* anim = OneChannel("wobble", {{0, 0}, {10, 100}});
  const std::vector<Quad> q = Quads(anim, Rect{0, 0, 100, 20}, 5);
  // Fill, four outline sides, the graph's segments, the cursor.
  ASSERT_GE(q.size(), 7u);
  EXPECT_EQ(Bounds(q[0]), (Rect{0, 0, 100, 20}));
  EXPECT_EQ(q[0][0].color, 0x7f1ea01eu) << "the Alpha kind's colour at half alpha";
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(q[i][0].color, 0xff000000u) << i;
  size_t graph = 0;
  for (size_t i = 5; i + 1 < q.size(); ++i) {
    EXPECT_EQ(q[i][0].color, 0xff0000ffu) << i;
    ++graph;
  }
  // Ten samples of a straight rise: one line per step (the one graph of a
  // one-number kind; a second would double them).
  EXPECT_EQ(graph, 9u);
  const Rect cursor = Bounds(q.back());
  EXPECT_EQ(cursor, (Rect{48, 0, 4, 20}));
  EXPECT_EQ(q.back()[0].color, 0xff007fffu) << "the key markers' colour stays";
}

TEST_F(AnimCurveView, TheCursorStopsAtTheLastFrame) {
  CDB_animation* anim = OneChannel("alpha", {{0, 0}, {10, 100}});
  const std::vector<Quad> q = Quads(anim, Rect{0, 0, 100, 20}, 50);
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(Bounds(q.back()), (Rect{98, 0, 4, 20}));

  // Last frame 0: only the title, which needs a font this drawer lacks.
  EXPECT_TRUE(Quads(OneChannel("scale", {{0, 50}}), Rect{0, 0, 100, 20}, 3).empty());
}

}  // namespace
}  // namespace vost::test
