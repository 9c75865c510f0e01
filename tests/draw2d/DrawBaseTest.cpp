// The drawer's frame, batches, render modes, screen set-up and colours,
// through a device that records what reaches its back end.

#include "DrawTestSupport.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/GlyphFont.h"

#include <cmath>

namespace vost::test {
namespace {

// --- Screen set-up ----------------------------------------------------------------------------

class CSizeDrawer : public CDrawBase {
 public:
  using CDrawBase::CDrawBase;
  // Only notes the size, so a test can count the calls and see what was passed.
  void OnScreenSize(const Vec2& size) override { m_aSizes.push_back(size); }
  std::vector<Vec2> m_aSizes;
};

TEST_F(DrawFixture, SetScreenSizeTakesOnlyTheSizeAndResetsThePixelScale) {
  // Starts with a pixel scale of 2 by 3, so that the reset to 1 by 1 can be seen.
  TSmartPtr<CSizeDrawer> draw = new CSizeDrawer(16, true, 2.0f, 3.0f);
  draw->SetScreenSize(Rect{10, 10, 300, 200}, true);
  // The position (10, 10) is dropped; only the width and height count.
  EXPECT_EQ(draw->m_rcScreen, (SDrawIntRect{0, 0, 300, 200}));
  EXPECT_EQ(draw->m_rcView, (Rect{0, 0, 300, 200}));
  // The full-screen rectangle is one unit larger each way than the view, and clipping starts out
  // equal to it.
  EXPECT_EQ(draw->m_rcFullScreen, (SDrawIntRect{0, 0, 301, 201}));
  EXPECT_EQ(draw->m_rcClip, draw->m_rcFullScreen);
  EXPECT_EQ(draw->m_vPixelScale, (Vec2{1, 1}));
  ASSERT_EQ(draw->m_aSizes.size(), 1u);
  EXPECT_EQ(draw->m_aSizes[0], (Vec2{300, 200}));
}

TEST_F(DrawFixture, TheDeviceSizeIsDividedByThePixelScale) {
  // Set before Init(), which reads the device size: 2048 / 2 = 1024 and 1536 / 2 = 768.
  Device().m_uWidth = 2048;
  Device().m_uHeight = 1536;
  TSmartPtr<CSizeDrawer> draw = new CSizeDrawer(16, true, 2.0f, 2.0f);
  draw->Init(nullptr, m_spTiles.Get(), true);
  EXPECT_EQ(draw->m_rcView, (Rect{0, 0, 1024, 768}));
  ASSERT_EQ(draw->m_aSizes.size(), 1u);
  EXPECT_EQ(draw->m_aSizes[0], (Vec2{1024, 768}));
}

/// Where the drawer's view and projection put a point of drawing units.
Vec2 ToClip(const CDrawBase& draw, float x, float y) {
  Mat44 vp;
  // The point is a row vector (x, y, 0, 1), so the view comes first in the product. With z at 0
  // the third matrix row drops out of the sums below, and the division by w gives clip
  // coordinates.
  Mat44::Multiply(vp, Mat44::FromMatrix43(draw.m_View), draw.m_Projection);
  const float cx = x * vp.m[0][0] + y * vp.m[1][0] + vp.m[3][0];
  const float cy = x * vp.m[0][1] + y * vp.m[1][1] + vp.m[3][1];
  const float w = x * vp.m[0][3] + y * vp.m[1][3] + vp.m[3][3];
  return {cx / w, cy / w};
}

TEST_F(DrawFixture, TheMatricesMapTheDrawingAreaOntoClipSpace) {
  for (const bool yDown : {true, false}) {
    TSmartPtr<CDrawBase> draw = new CDrawBase(16, yDown, 1.0f, 1.0f);
    draw->SetScreenSize(Rect{0, 0, 300, 200}, false);
    // With y down the drawing origin is the top left, at clip y = +1; with y up it is the bottom
    // left, at -1.
    const float top = yDown ? 1.0f : -1.0f;
    const Vec2 origin = ToClip(*draw, 0, 0);
    const Vec2 corner = ToClip(*draw, 300, 200);
    EXPECT_NEAR(origin.x, -1.0f, 1e-6f);
    EXPECT_NEAR(origin.y, top, 1e-6f);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, -top, 1e-6f);
  }
}

// --- Batches ----------------------------------------------------------------------------------

TEST_F(DrawFixture, ABatchIsRecordedWithTheDrawersStateAndPlayedAtTheEnd) {
  TSmartPtr<CTexture> texture = new CTexture();
  Begin();
  Draw().DrawTextureUV(Rect{0, 0, 10, 10}, Rect{0, 0, 1, 1}, texture.Get(), 0);
  Draw().DrawTextureUV(Rect{20, 0, 10, 10}, Rect{0, 0, 1, 1}, texture.Get(), 0);
  // Quads only collect in the buffer; nothing reaches the device before the bracket closes.
  EXPECT_TRUE(Device().m_aDraws.empty());
  End();
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  const SRecordedDraw& draw = Device().m_aDraws[0];
  EXPECT_EQ(draw.m_uFirst, 0u);
  // Two quads with the same texture share one batch, at six indices each.
  EXPECT_EQ(draw.m_uCount, 12u);
  EXPECT_EQ(draw.m_uPrimitive, 5u);
  EXPECT_EQ(draw.m_uFlags, 0x10e0u);
  EXPECT_EQ(draw.m_uBlendWord, 1u);
  // Vertex colours, not the record's colour.
  EXPECT_EQ(draw.m_uColorMode, 0u);
  EXPECT_EQ(draw.m_pTexture, texture.Get());
  EXPECT_TRUE(draw.m_aScissor.empty());
  EXPECT_EQ(Device().m_uMatrixSets, 1u);
  EXPECT_FALSE(Draw().m_bDrawing);
  // The vertex buffer belongs to the bracket, and the pointer is cleared when it closes.
  EXPECT_EQ(Draw().m_pVertices, nullptr);
}

TEST_F(DrawFixture, DrawEndWithBitZeroKeepsTheDevicesMatrices) {
  Begin();
  Draw().DrawTile(Rect{0, 0, 10, 10}, m_pPlain, 0, 0);
  // Bit 0 leaves the device's matrices as the caller set them; the batch is still played.
  End(1);
  EXPECT_EQ(Device().m_aDraws.size(), 1u);
  EXPECT_EQ(Device().m_uMatrixSets, 0u);
}

TEST_F(DrawFixture, FlushesWithoutNewQuadsRecordEmptyBatchesThatAreSkipped) {
  Begin();
  // Before the first quad a flush records nothing at all.
  Draw().Flush();
  EXPECT_EQ(Draw().m_aDrawCalls.GetCount(), 0u);
  Draw().DrawTile(Rect{0, 0, 10, 10}, m_pPlain, 0, 0);
  Draw().Flush();
  // No quad came since the last flush, so this one records a batch with no indices. End() passes
  // over it, which leaves one draw from two records.
  Draw().Flush();
  ASSERT_EQ(Draw().m_aDrawCalls.GetCount(), 2u);
  EXPECT_EQ(Draw().m_aDrawCalls[1].m_uIndexCount, 0u);
  End();
  EXPECT_EQ(Device().m_aDraws.size(), 1u);
}

TEST_F(DrawFixture, ATextureChangeClosesTheBatch) {
  TSmartPtr<CTexture> a = new CTexture(), b = new CTexture();
  Begin();
  Draw().DrawTextureRect(Rect{0, 0, 10, 10}, a.Get(), 0);
  Draw().DrawTextureRect(Rect{0, 0, 10, 10}, b.Get(), 0);
  Draw().DrawTextureRect(Rect{0, 0, 10, 10}, b.Get(), 0);
  End();
  ASSERT_EQ(Device().m_aDraws.size(), 2u);
  EXPECT_EQ(Device().m_aDraws[0].m_pTexture, a.Get());
  EXPECT_EQ(Device().m_aDraws[1].m_pTexture, b.Get());
  // The second batch starts after the six indices of the first quad and covers both quads that use
  // the second texture.
  EXPECT_EQ(Device().m_aDraws[1].m_uFirst, 6u);
  EXPECT_EQ(Device().m_aDraws[1].m_uCount, 12u);
}

TEST_F(DrawFixture, TheQuadPastTheCapacityDrawsTheBufferAndStartsAgainWithTheSameTexture) {
  TSmartPtr<CTexture> texture = new CTexture();
  Begin();
  // Exactly fills the fixture's buffer of 2048 quads, which does not draw it yet.
  for (u32 i = 0; i < 2048; ++i) Draw().DrawTextureUV(Rect{0, 0, 1, 1}, Rect{}, texture.Get(), 0);
  EXPECT_TRUE(Device().m_aDraws.empty());
  // The quad past the end plays the full buffer in the middle of the bracket and then becomes the
  // first quad of the emptied one, so it is not lost.
  Draw().DrawTextureUV(Rect{5, 6, 1, 1}, Rect{}, texture.Get(), 0);
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  EXPECT_EQ(Device().m_aDraws[0].m_uCount, 2048u * 6);
  EXPECT_EQ(Draw().m_uQuadCount, 1u);
  // The texture has to survive the restart, or the quads that follow would be drawn without it.
  EXPECT_EQ(Draw().m_spTexture.Get(), texture.Get());
  End();
  ASSERT_EQ(Device().m_aDraws.size(), 2u);
  const SRecordedDraw& rest = Device().m_aDraws[1];
  EXPECT_EQ(rest.m_uFirst, 0u);
  EXPECT_EQ(rest.m_uCount, 6u);
  EXPECT_EQ(rest.m_pTexture, texture.Get());
  EXPECT_EQ(rest.m_aQuads[0][0].x, 5.0f);
}

TEST_F(DrawFixture, TheCapacityStaysWithinTheSixteenBitIndexFields) {
  TSmartPtr<CDrawBase> draw = new CDrawBase(20000, true, 1.0f, 1.0f);
  // Six indices per quad must stay within 65535: 65535 / 6 gives 10922 whole quads, hence 65532
  // indices and 4 * 10922 = 43688 vertices.
  EXPECT_EQ(draw->m_uQuadCapacity, 10922u);
  EXPECT_EQ(draw->m_uIndexCapacity, 65532u);
  EXPECT_EQ(draw->m_uVertexCapacity, 43688u);
}

TEST_F(DrawFixture, WithoutRestartingQuadsPastTheCapacityAreDropped) {
  MakeDrawer(4);
  // Set after MakeDrawer(), because the flag belongs to the new drawer.
  Draw().m_bRestartAllowed = false;
  Begin();
  for (u32 i = 0; i < 6; ++i) Draw().DrawTile(Rect{float(i), 0, 1, 1}, m_pPlain, 0, 0);
  End();
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  ASSERT_EQ(Device().m_aDraws[0].m_aQuads.size(), 4u);
  // Quads 0 to 3 are kept and the last two are dropped, so the last x is 3; a restart would have
  // kept later ones.
  EXPECT_EQ(Device().m_aDraws[0].m_aQuads[3][0].x, 3.0f);
}

TEST_F(DrawFixture, WithoutTilesNothingDrawsButTheBracketIsRecorded) {
  TSmartPtr<CTileMap> empty = new CTileMap(true);
  Draw().Init(nullptr, empty.Get(), false);
  EXPECT_FALSE(Draw().CanDraw());
  // Called here rather than through Begin(), so that the recorded call site names this file, as
  // the last check expects.
  Draw_Begin(m_spDraw.Get());
  EXPECT_TRUE(Draw().m_bDrawing);
  // The nesting is counted even when nothing can be drawn, so each begin still needs its end.
  EXPECT_EQ(Draw().m_iNesting, 1);
  EXPECT_EQ(Draw().DrawTile(Rect{0, 0, 10, 10}, m_pPlain, 0, 0), 0.0f);
  End();
  EXPECT_EQ(Draw().m_iNesting, 0);
  EXPECT_TRUE(Device().m_aDraws.empty());
  EXPECT_NE(std::string(Draw().m_sBeginSite.GetCStr()).find("DrawBaseTest.cpp("), std::string::npos);
}

// --- Render modes -----------------------------------------------------------------------------

TEST_F(DrawFixture, BlendCodesBecomeRenderBlendWords) {
  // Codes outside the table, here 6 and -1, fall back to word 1, the same as code 0.
  const std::pair<i32, u32> table[] = {{0, 1}, {1, 3}, {2, 8}, {3, 1}, {4, 9}, {5, 5}, {6, 1}, {-1, 1}};
  for (const auto& [code, word] : table) EXPECT_EQ(CDrawBase::GetBlendWord(code), word) << code;
}

TEST_F(DrawFixture, AnUnchangedRenderModeKeepsTheBatchAndAChangedOneClosesIt) {
  Begin();
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  // Setting the values already in force must not close the batch, so the first two quads stay
  // together.
  Draw().SetRenderMode(0, 0);
  Draw().SetRenderParam(0);
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  Draw().SetRenderMode(1, 0);
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  End();
  ASSERT_EQ(Device().m_aDraws.size(), 2u);
  EXPECT_EQ(Device().m_aDraws[0].m_aQuads.size(), 2u);
  EXPECT_EQ(Device().m_aDraws[1].m_uBlendWord, 3u);
}

TEST_F(DrawFixture, BlendNamesIgnoreCaseAndAnUnknownNameSelectsNormal) {
  // Starts from values other than zero, so that the reset of the shader type below is a real
  // change.
  Draw().SetRenderMode(1, 7);
  Draw().SetBlendModeByName(String("MUL"));
  EXPECT_EQ(Draw().m_iBlendMode, 4);
  EXPECT_EQ(Draw().m_iShaderType, 0);
  Draw().SetBlendModeByName(String("sub"));
  // This name ends in the same blend word as normal drawing.
  EXPECT_EQ(CDrawBase::GetBlendWord(Draw().m_iBlendMode), 1u);
  // Set again, so that the zeros below come from the unknown name and not from the earlier calls.
  Draw().SetRenderMode(1, 7);
  Draw().SetBlendModeByName(String("no such mode"));
  EXPECT_EQ(Draw().m_iBlendMode, 0);
  EXPECT_EQ(Draw().m_iShaderType, 0);
}

TEST_F(DrawFixture, ShaderValuesGoToTheParameterNodeThatEveryBatchCarries) {
  CDBNodePtr node(new CDBNode());
  // No parameter node is set yet, so this value has nowhere to go; the node checked below never
  // receives (1, 2).
  Draw().SetShaderValue("mmap_origin", Vec2{1, 2});
  Draw().SetShaderParam(node);
  Begin();
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  // A new value does not close the batch. The record refers to the node and not to a copy of its
  // values, so both quads are played with the node as it stands at the end, (3, 4).
  Draw().SetShaderValue("mmap_origin", Vec2{3, 4});
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  End();
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  EXPECT_EQ(Device().m_aDraws[0].m_pParams, node.Get());
  EXPECT_EQ(CDBNode::GetVec2ByURL(node, CDBURL("mmap_origin"), Vec2{}), (Vec2{3, 4}));
}

// --- Clip rectangle ---------------------------------------------------------------------------

TEST_F(DrawFixture, SetClipRectFlushesOnceAndTheBatchIsScissored) {
  Begin();
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  // A changed rectangle flushes the quad drawn without clipping; the equal one after it does
  // nothing. The scissor to expect has x = 10, cut from 10.7, and y = 480 - (20 + 50) = 410
  // counted from the bottom.
  Draw().SetClipRect(Rect{10.7f, 20, 100, 50});
  Draw().SetClipRect(Rect{10.7f, 20, 100, 50});
  EXPECT_EQ(Draw().m_aDrawCalls.GetCount(), 1u);
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  // Also closes the batch, so the last quad is drawn without a scissor.
  Draw().ResetClipRect();
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  End();
  ASSERT_EQ(Device().m_aDraws.size(), 3u);
  EXPECT_TRUE(Device().m_aDraws[0].m_aScissor.empty());
  // Whole pixels from the top left, turned to the bottom-left origin.
  EXPECT_EQ(Device().m_aDraws[1].m_aScissor, (std::vector<i32>{10, 480 - 70, 100, 50}));
  EXPECT_TRUE(Device().m_aDraws[2].m_aScissor.empty());
}

TEST_F(DrawFixture, AClipRectEqualToTheFullScreenAfterAResetLeavesClippingOff) {
  Draw().ResetClipRect();
  const SDrawIntRect full = Draw().m_rcFullScreen;
  // Compared with the full-screen rectangle, which is one unit larger than the view; a rectangle
  // of the view's size would not be equal to it.
  Draw().SetClipRect(Rect{0, 0, float(full.w), float(full.h)});
  EXPECT_FALSE(Draw().m_bClip);
}

// --- Vertices and colours ---------------------------------------------------------------------

void ShiftVertex(float* x, float* y, float* /*u*/, float* /*v*/, u32* color, void* data) {
  *x += *static_cast<float*>(data);
  *y += 1.0f;
  *color = 0x11223344u;
}

TEST_F(DrawFixture, TheVertexCallbackChangesWhatIsWrittenUntilTheBracketEnds) {
  float shift = 100.0f;
  Begin();
  // Written before the callback is set, so it keeps its own place and colour: the callback acts as
  // vertices are written, not when the batch is played.
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  Draw().SetVertexCallback(&ShiftVertex, &shift);
  Draw().DrawTile(Rect{0, 0, 1, 1}, m_pPlain, 0, 0);
  End();
  // The bracket's end drops the callback, so its pointer to a local variable is not used later.
  EXPECT_EQ(Draw().m_pfnVertexCallback, nullptr);
  const std::vector<Quad> quads = Device().AllQuads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0][2].x, 1.0f);
  EXPECT_EQ(quads[0][2].color, 0xffffffffu);
  // Vertex 2 is the corner at (1, 1); a shift of 100 in x and 1 in y puts it at (101, 2).
  EXPECT_EQ(quads[1][2].x, 101.0f);
  EXPECT_EQ(quads[1][2].y, 2.0f);
  EXPECT_EQ(quads[1][2].color, 0x11223344u);
}

TEST_F(DrawFixture, AddVertexWritesNothingOutsideTheBracketOrPastTheBuffer) {
  MakeDrawer(1);
  // Outside the bracket there is no buffer to write to, so the vertex is ignored.
  Draw().AddVertex(0, 1, 2, 3, 4);
  EXPECT_EQ(Draw().m_uVertexCount, 0u);
  Begin();
  for (int i = 0; i < 6; ++i) Draw().AddVertex(0, 1, 2, 3, 4);
  // Room for one quad means four vertices; the fifth and sixth are dropped.
  EXPECT_EQ(Draw().m_uVertexCount, 4u);
  End();
}

TEST_F(DrawFixture, ASecondShadowPushOverwritesTheFirst) {
  Draw().m_uColor0 = 0x80112233u;
  Draw().m_uColor1 = 0x40445566u;
  Draw().PushShadowColor();
  // The shadow colour keeps the top byte, the alpha, and sets the other three to ff.
  EXPECT_EQ(Draw().m_uColor0, 0x80ffffffu);
  EXPECT_EQ(Draw().m_uColor1, 0x40ffffffu);
  // There is one saved pair, not a stack. This push saves the colours the first one already
  // changed, so the pop brings back 0x80ffffff and 0x80112233 is lost. Pushes must not be nested.
  Draw().PushShadowColor();
  Draw().PopColor();
  EXPECT_EQ(Draw().m_uColor0, 0x80ffffffu);
  EXPECT_EQ(Draw().m_uColor1, 0x40ffffffu);
}

TEST(DrawColor, FractionsClampAndTruncate) {
  // 1.5 is clamped to ff and -0.2 to 00, while 0.5 * 255 = 127.5 is cut to 7f rather than rounded
  // up.
  EXPECT_EQ(MakeDrawColor(1.5f, -0.2f, 0.5f, 1.0f), 0xffff7f00u);
  // NaN fails ordinary comparisons, so it needs a defined result of its own: 0.
  EXPECT_EQ(DrawColorByte(std::nanf("")), 0u);
  EXPECT_EQ(LerpDrawColor(0x00000000u, 0xffffffffu, 0.0f), 0u);
  // A fraction of 1 must give the second colour exactly, with no loss from truncation.
  EXPECT_EQ(LerpDrawColor(0x12345678u, 0x9abcdef0u, 1.0f), 0x9abcdef0u);
  EXPECT_EQ(LerpDrawColor(0x00000000u, 0xff00ff00u, 0.5f), 0x7f007f00u);
}

// --- Fonts ------------------------------------------------------------------------------------

class DrawFonts : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    m_spFonts = new CFontRegistry();
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
      // Three separate fonts of the same built-in kind, so the tests must tell them apart by
      // pointer and not by looks.
      CGlyphFont* font = CreateGlyphFont(String("debug_font"), m_spTiles.Get());
      ASSERT_NE(font, nullptr);
      m_apFonts.push_back(font);
      // The last argument marks Beta as the default font, which SetDefaultFont() picks later.
      ASSERT_GE(m_spFonts->AddFont(String(name), font, 0, std::string(name) == "Beta" ? 1 : 0), 0);
    }
    // Initialised again, now with the font set.
    Draw().Init(m_spFonts.Get(), m_spTiles.Get(), false);
  }
  TSmartPtr<CFontRegistry> m_spFonts;
  std::vector<CGlyphFont*> m_apFonts;
};

TEST_F(DrawFonts, SelectionByIndexAndNameKeepsTheFontOnAMiss) {
  EXPECT_EQ(Draw().GetCurrentFont(), nullptr);
  Draw().SetFont(2);
  EXPECT_EQ(Draw().GetCurrentFont(), m_apFonts[2]);
  // One index below the range and one past the end: both leave font 2 selected.
  Draw().SetFont(-1);
  Draw().SetFont(3);
  EXPECT_EQ(Draw().GetCurrentFont(), m_apFonts[2]);
  Draw().SetFontByName("ALPHA");
  EXPECT_EQ(Draw().GetCurrentFont(), m_apFonts[0]);
  Draw().SetFontByName("Delta");
  EXPECT_EQ(Draw().GetCurrentFont(), m_apFonts[0]);
  EXPECT_EQ(Draw().GetFontIndex("gamma"), 2u);
  // An unknown name gives 0, which is also Alpha's index, so the result alone does not tell a miss
  // from a hit.
  EXPECT_EQ(Draw().GetFontIndex("Delta"), 0u);
  Draw().SetDefaultFont();
  EXPECT_EQ(Draw().GetCurrentFont(), m_apFonts[1]);
}

TEST_F(DrawFonts, AnInvalidatedSetDropsTheFontAtTheNextBegin) {
  Draw().SetFont(1);
  Draw().InvalidateFontSet();
  // Invalidation only marks the set; the font stays usable until the next bracket opens, after
  // which the caller has to select one again.
  EXPECT_EQ(Draw().GetCurrentFont(), m_apFonts[1]);
  Begin();
  EXPECT_EQ(Draw().GetCurrentFont(), nullptr);
  End();
}

// Refuses the shared set and allows scaling, which together make the drawer build a set of its own
// when a font is selected.
class CScalingDrawer : public CDrawBase {
 public:
  using CDrawBase::CDrawBase;
  bool UseGlobalFontSet() override { return false; }
  bool CanScaleFontSet() override { return true; }
};

TEST_F(DrawFonts, AScalingDrawerBuildsItsOwnSetOnceAndDropsItOnInvalidation) {
  TSmartPtr<CScalingDrawer> draw = new CScalingDrawer(16, true, 1.0f, 1.0f);
  draw->Init(m_spFonts.Get(), m_spTiles.Get(), false);
  draw->SetFont(0);
  CFontRegistry* scaled = draw->m_spScaledFontSet.Get();
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->GetFontCount(), 3u);
  // The scaled set keeps the order of the original, so the same index selects the matching font.
  EXPECT_EQ(draw->GetCurrentFont(), scaled->GetFont(0));
  EXPECT_NE(draw->GetCurrentFont(), m_apFonts[0]);
  draw->SetFont(1);
  // The second selection uses the set already built; building one per call would invalidate fonts
  // handed out before.
  EXPECT_EQ(draw->m_spScaledFontSet.Get(), scaled);
  draw->InvalidateFontSet();
  Draw_Begin(draw.Get());
  // Opening the bracket releases the scaled set, so the plain pointer taken above must not be
  // followed from here on.
  EXPECT_EQ(draw->m_spScaledFontSet.Get(), nullptr);
  Draw_End(draw.Get(), 0);
}

}  // namespace
}  // namespace vost::test
