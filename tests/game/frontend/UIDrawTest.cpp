// The shared draw routines through the real UI drawer into the recording
// device at UI scale 0.5: which images they draw where, mirrored how, in
// what colour, and the hit rectangles and sizes they answer. Each image of
// the fixture's map has its own UV column, which tells the quads apart.

#include "GlyphTextSupport.h"
#include "UIDrawSupport.h"
#include "files/LocString.h"
#include "frontend/UIButton.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "platform/InputDevice.h"
#include "ui/ValueSlider.h"

namespace vost::test {
namespace {

// Checks the drawing helpers by running them between the frame's begin and end and then reading
// back the recorded quads. Each test passes a lambda to Quads, which clears the recorder first, so
// the result holds that one drawing. Of then picks out one image's quads by its column in the
// texture, and Bounds, Mirror and the first corner's colour are compared with numbers worked out
// from the image sizes at half scale. The widgets reach the drawer and the colours through
// m_Context, so the base set-up has to make the drawer before the context is filled.
class UIDrawTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    // The colours differ from one another, so a vertex colour shows which setup entry a widget
    // used.
    m_Setup.RGB_WHITE = Color4{1, 1, 1, 1};
    m_Setup.RGB_BRIGHTBLUE = Color4{1, 0.2f, 0.6f, 1.0f};
    m_Setup.RGB_POPUPBUTTON_DESATURATED = Color4{1, 0.5f, 0.5f, 0.5f};
    m_Setup.RGB_BLACKBROWN = Color4{1, 0.1f, 0.05f, 0.0f};
    // The context holds plain pointers: the drawer was made by the base set-up just above, and the
    // setup is a member of this same fixture.
    m_Context.m_pDraw = &Draw2D();
    m_Context.m_pSetup = &m_Setup;
  }

  /// The quads of `tile` among `quads`, in order.
  static std::vector<Quad> Of(const std::vector<Quad>& quads, const CPlateTile* tile) {
    std::vector<Quad> out;
    for (const Quad& q : quads) {
      // The smallest u of the four corners is the tile's left edge even when the quad is mirrored
      // across, so mirrored quads are still found. The columns lie 0.02 apart, far more than the
      // 1e-6 tolerance. A null tile matches nothing and gives an empty list.
      float u = q[0].u;
      for (const SDrawVertex& v : q) u = std::min(u, v.u);
      if (tile && std::fabs(u - tile->m_fU) < 1e-6f) out.push_back(q);
    }
    return out;
  }
  /// The mirror flags a quad was drawn with: 1 across, 2 upside down.
  static u32 Mirror(const Quad& q) { return (q[0].u > q[1].u ? 1u : 0u) | (q[0].v > q[3].v ? 2u : 0u); }

  // Tests change this setup freely, since each test gets a new fixture; a pointer to a test's
  // local object must be taken out again before the test returns.
  UISetup m_Setup;
  SUIDrawContext m_Context;
};

TEST_F(UIDrawTest, LongButtonsAnswerTheirHitRectangles) {
  const Rect row{40, 60, 800, 55};
  TArray<Rect> hits;
  const auto quads = Quads([&] { hits = UIDraw::DrawLongButton(Draw2D(), row, 0, 1.0f, 0.5f); });
  ASSERT_EQ(hits.GetCount(), 2u);
  // The long image is 1200 x 110, which is 600 x 55 at half scale, and it starts at the row's left
  // edge.
  EXPECT_EQ(hits[0], (Rect{40, 60, 600, 55})) << "the long part";
  EXPECT_EQ(hits[1], (Rect{840 - 176, 60, 176, 55})) << "the side button";
  EXPECT_EQ(Of(quads, Tile(EUIImage::POPUP_BUTTON_SELECTED)).size(), 1u);
  ASSERT_EQ(Of(quads, Tile(EUIImage::POPUP_BUTTON)).size(), 1u);
  // The side button's image is 350 wide and ends at the row's right edge, 840, so it begins at
  // 490, under the long part. Its hit rectangle is just the last 176, from 664, which keeps the
  // two hit areas apart.
  EXPECT_EQ(Bounds(Of(quads, Tile(EUIImage::POPUP_BUTTON))[0]), (Rect{840 - 350, 60, 350, 55}));
  // The routine must leave the drawer with no alignment and plain white, or whatever is drawn next
  // would be shifted or tinted.
  EXPECT_EQ(Draw2D().m_iAlign, 0);
  EXPECT_EQ(Draw2D().m_uColor0, 0xFFFFFFFFu);
  const Vec2 size = UIDraw::GetLongButtonSize(Draw2D());
  // The size counts half of the side button's 350, because the other half lies under the long
  // part.
  EXPECT_EQ(size.x, 600 + 175);
  EXPECT_EQ(size.y, 55);

  // Without the long image the first rectangle is empty.
  TSmartPtr<CTileMap> lacking = new CTileMap(true);
  lacking->AddTile(String("POPUP_BUTTON"), Tile(EUIImage::POPUP_BUTTON));
  // Loading this map leaves the table with the one popup image, so the long image can no longer be
  // found.
  UIAtlas_Load(lacking.Get());
  hits = UIDraw::DrawLongButtonGray(Draw2D(), row);
  EXPECT_EQ(hits[0].width, 0.0f);
  EXPECT_EQ(hits[0].height, 0.0f);
  // The width keeps the side button's 175 with nothing added for the long part, while the height
  // comes out as 0 because it follows the long image.
  EXPECT_EQ(UIDraw::GetLongButtonGraySize(Draw2D()).x, 175.0f);
  EXPECT_EQ(UIDraw::GetLongButtonGraySize(Draw2D()).y, 0.0f);
}

TEST_F(UIDrawTest, TheCursorFrameSitsByTheAlignmentWordAndKeepsIt) {
  i32 after = 0;
  const auto quads = Quads([&] {
    Draw2D().m_iAlign = kAlignCentre;
    UIDraw::DrawCursorFrame(Draw2D(), Rect{500, 400, 200, 100}, true);
    // The word is read inside the lambda, straight after the call, so the value is what the
    // routine left and not something the frame's end did.
    after = Draw2D().m_iAlign;
  });
  EXPECT_EQ(after, kAlignCentre);
  const auto corners = Of(quads, Tile(EUIImage::FRAME_CURSOR_CORNER));
  ASSERT_EQ(corners.size(), 4u);
  // With centre alignment the rectangle's point is its middle: 500 - 200 / 2 = 400 across and 400
  // - 100 / 2 = 350 down. The corner image of 24 is 12 wide at half scale.
  EXPECT_EQ(Bounds(corners[0]).x, 400.0f);
  EXPECT_EQ(Bounds(corners[0]).y, 350.0f);
  EXPECT_EQ(Bounds(corners[0]).width, 12.0f);
  const auto slants = Of(quads, Tile(EUIImage::FRAME_CURSOR_SLANT));
  ASSERT_EQ(slants.size(), 2u);
  EXPECT_EQ(Mirror(slants[0]), 0u);
  EXPECT_EQ(Mirror(slants[1]), 1u);
  // The slant of 32 x 48 draws as 16 x 24. Its right edge is 1 inside the frame's left edge at
  // 400, and its top is 3 below the frame's top at 350.
  EXPECT_EQ(Bounds(slants[0]), (Rect{401 - 16, 353, 16, 24})) << "right-aligned on the top-left mark";
  // The same insets count from the opposite corner at 600, 450: the left edge is at 599 and the
  // bottom at 447.
  EXPECT_EQ(Bounds(slants[1]), (Rect{599, 447 - 24, 16, 24})) << "bottom-aligned on the bottom-right mark";
  // With the last argument false the frame is drawn without its slants.
  EXPECT_TRUE(Of(Quads([&] {
                   UIDraw::DrawCursorFrame(Draw2D(), Rect{0, 0, 200, 100}, false);
                 }),
                 Tile(EUIImage::FRAME_CURSOR_SLANT))
                  .empty());
}

TEST_F(UIDrawTest, BracketsGoOnTheFourCornersMirroredTowardEach) {
  Draw2D().m_iAlign = 0;
  const auto brackets = Of(Quads([&] {
                             UIDraw::DrawAnchored(Draw2D(), Rect{100, 100, 300, 200});
                           }),
                           Tile(EUIImage::BUTTON_BRACKET));
  ASSERT_EQ(brackets.size(), 4u);
  // The order is top left, bottom left, top right, bottom right. The unmirrored image fits the top
  // left, so the lower ones add 2 and the right ones add 1.
  const u32 mirrors[] = {0, 2, 1, 3};
  // Each bracket of 20 draws as 10 and stays inside the rectangle, so the right ones start at 400
  // - 10 = 390 and the lower ones at 300 - 10 = 290.
  const Rect places[] = {{100, 100, 10, 10}, {100, 290, 10, 10}, {390, 100, 10, 10}, {390, 290, 10, 10}};
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(Mirror(brackets[i]), mirrors[i]) << i;
    EXPECT_EQ(Bounds(brackets[i]), places[i]) << i;
  }
  EXPECT_EQ(Draw2D().m_iAlign, 0);
}

TEST_F(UIDrawTest, ScrollBarThumbs) {
  CValueSlider slider;
  slider.SetRange(-10, 0);
  const Rect track{1000, 100, 10, 600};
  EXPECT_TRUE(Quads([&] { UIDraw::ScrollBar(Draw2D(), track, slider, m_Setup, false, 1.0f); }).empty())
      << "a span of 10 draws nothing";

  // No flat tile in this map: read the thumb's length from the knob's place.
  slider.SetRange(-1200, 0);
  // The value -600 is halfway through the range of 1200, which puts the thumb halfway along its
  // free travel: 0.5 x 575 = 287.5.
  slider.SetTarget(0, true, -600);
  auto knob = Of(Quads([&] { UIDraw::ScrollBar(Draw2D(), track, slider, m_Setup, true, 1.0f); }),
                 Tile(EUIImage::MENU_COUNTERWEIGHT));
  ASSERT_EQ(knob.size(), 1u);
  // s = max(600 / 1200 x 50, 20) = 25; offset 0.5 x (600 - 25).
  const float centre = 100 + 287.5f + 0.5f + 12.0f;
  // The knob's middle is 0.5 plus half of the length less 1 past the thumb's start. For a length
  // of 25 that is 0.5 + 12.
  EXPECT_FLOAT_EQ(Bounds(knob[0]).y + Bounds(knob[0]).height * 0.5f, centre);
  // The track's middle is 1000 + 10 / 2 = 1005, and the knob sits 2 to the left of it.
  EXPECT_FLOAT_EQ(Bounds(knob[0]).x + Bounds(knob[0]).width * 0.5f, 1005 - 2);

  // Dragged 100 beyond its start: k = -0.5 halves the length above 10.
  CValueSlider pulled;
  // The range is first opened to 200 so that the value can be set to 100, then narrowed to end at
  // 0. Narrowing does not pull the value back, which leaves the slider 100 past its end as a drag
  // would.
  pulled.SetRange(-1200, 200);
  pulled.SetTarget(0, true, 100);
  pulled.SetRange(-1200, 0);
  // The thumb shortens only for a value outside the range, so the rest of the test has no meaning
  // unless the 100 was kept.
  ASSERT_EQ(pulled.GetValue(), 100.0f);
  knob = Of(Quads([&] { UIDraw::ScrollBar(Draw2D(), track, pulled, m_Setup, true, 1.0f); }),
            Tile(EUIImage::MENU_COUNTERWEIGHT));
  ASSERT_EQ(knob.size(), 1u);
  // s = 25 - 0.5 x 15 = 17.5, above 10u = 5; at the start: centre 0.5 + 8.25.
  EXPECT_FLOAT_EQ(Bounds(knob[0]).y + Bounds(knob[0]).height * 0.5f, 100 + 0.5f + 8.25f);
}

TEST_F(UIDrawTest, TheBackButtonSitsInTheCornerAndItsArrowShiftsWhenPressed) {
  // The middle of this rectangle is 46 both across (92 / 2) and down (5 + 82 / 2), which is where
  // the arrow is centred below.
  EXPECT_EQ(UIDraw::BackButtonRect(Draw2D()), (Rect{0, 5, 92, 82}));
  UIButton back;
  back.m_Rect = UIDraw::BackButtonRect(Draw2D());
  auto arrow = Of(Quads([&] { UIDraw::BackButton(m_Context, back); }), Tile(EUIImage::BUTTON_BACK));
  ASSERT_EQ(arrow.size(), 1u);
  // The arrow's 96 is 48 at half scale and 72 at 1.5 times that, so it reaches 36 to each side of
  // the middle.
  EXPECT_EQ(Bounds(arrow[0]), (Rect{46 - 36, 46 - 36, 72, 72})) << "1.5 times its size, centred";
  back.m_fPress = 1.0f;
  arrow = Of(Quads([&] { UIDraw::BackButton(m_Context, back); }), Tile(EUIImage::BUTTON_BACK));
  // A full press moves the arrow 8 to the left, from 10 to 2, while the button's own rectangle
  // stays as it was.
  EXPECT_EQ(Bounds(arrow[0]).x, 10.0f - 8.0f);
}

TEST_F(UIDrawTest, ButtonsSlideGlowAndTint) {
  UIButton button;
  button.m_Rect = {100, 100, 350, 55};
  button.m_fPress = 1.0f;
  auto quads = Quads([&] { UIDraw::Button(m_Context, button, StringW(u"x")); });
  const auto face = Of(quads, Tile(EUIImage::POPUP_BUTTON));
  ASSERT_EQ(face.size(), 1u);
  EXPECT_EQ(Bounds(face[0]), (Rect{110, 100, 350, 55})) << "a menu button slides 20u at full press";
  // At full press the face takes the bright blue of the setup at full opacity, while the overlay
  // and the glow stay white.
  EXPECT_EQ(face[0][0].color, PackColor(m_Setup.RGB_BRIGHTBLUE, 1.0f));
  const auto overlay = Of(quads, Tile(EUIImage::POPUP_BUTTON_SELECTED));
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0][0].color, 0xFFFFFFFFu);
  const auto glow = Of(quads, Tile(EUIImage::FRAME_SELECTION));
  ASSERT_EQ(glow.size(), 1u);
  EXPECT_EQ(glow[0][0].color, 0xFFFFFFFFu);
  // The top byte of a packed colour is its opacity. The loop accepts corners that are drawn fully
  // transparent as well as none at all.
  for (const Quad& q : Of(quads, Tile(EUIImage::DS_CORNER))) EXPECT_EQ(q[0].color >> 24, 0u) << "no panel frame";

  // The same button is drawn again as a fixed one in the tinted style, at rest, so the face's
  // colour now comes from the style and not from the press.
  button.m_bFixed = true;
  button.m_uStyle = UIButton::kStyleTinted;
  button.m_fPress = 0.0f;
  quads = Quads([&] { UIDraw::Button(m_Context, button, StringW(u"x")); });
  const auto tinted = Of(quads, Tile(EUIImage::POPUP_BUTTON));
  ASSERT_EQ(tinted.size(), 1u);
  EXPECT_EQ(Bounds(tinted[0]).x, 100.0f) << "a popup button never slides";
  EXPECT_EQ(tinted[0][0].color, PackColor(m_Setup.RGB_POPUPBUTTON_DESATURATED, 1.0f));
  EXPECT_TRUE(Of(quads, Tile(EUIImage::POPUP_BUTTON_SELECTED)).empty()) << "style 3 has no overlay";
  EXPECT_EQ(Of(quads, Tile(EUIImage::DS_CORNER)).size(), 4u) << "the panel frame";

  EXPECT_EQ(UIDraw::ButtonImage(1), Tile(EUIImage::POPUP_BUTTON_GRAY));
  EXPECT_EQ(UIDraw::ButtonImage(2), Tile(EUIImage::POPUP_BUTTON_RED));
  // A style without an image of its own falls back to the plain popup image, so a button always
  // has a face to draw.
  EXPECT_EQ(UIDraw::ButtonImage(7), Tile(EUIImage::POPUP_BUTTON));
}

TEST_F(UIDrawTest, AButtonShowsTheSelectionTheKeysMoveInTouchPlayUntilATouch) {
  CGameInput input;
  // The setup keeps a plain pointer to this local object, which is why it is set back to null at
  // the end: the setup outlives the test's body.
  m_Setup.m_pInput = &input;
  input.OnTouchInput();
  input.GetFadeState().m_fFade = 1.0f;
  UIButton button;
  button.m_Rect = {100, 100, 350, 55};
  // The selection is full while the press stays at 0, so a glow can come only from the selection
  // being shown.
  button.m_fSelection = 1.0f;
  // The button is drawn afresh on each call, so the count follows the input's state at that
  // moment.
  const auto glows = [&] {
    return Of(Quads([&] { UIDraw::Button(m_Context, button, StringW(u"x")); }), Tile(EUIImage::FRAME_SELECTION)).size();
  };
  EXPECT_EQ(glows(), 0u) << "touch play: the press counts, and none is held";
  // The desktop keyboard's keys carry touch play's source.
  input.OnKeyInput(Event_Key{kKeyDown, 0, CGameInput::kModeTouch});
  EXPECT_EQ(glows(), 0u) << "a key let go moves nothing";
  input.OnKeyInput(Event_Key{kKeyDown, Event_Key::kFlagDown, CGameInput::kModeTouch});
  EXPECT_EQ(glows(), 1u) << "a key pressed shows the selection";
  EXPECT_EQ(input.GetFadeState().m_uiMode, CGameInput::kModeTouch) << "still touch play";
  input.OnTouchInput();
  EXPECT_EQ(glows(), 0u) << "a touch hides it again";
  m_Setup.m_pInput = nullptr;
}

TEST_F(UIDrawTest, ALabelEndsAtFourFifthsOfItsButtonAndClearOfTheScreensEdge) {
  CGlyphText glyphs;
  // The glyph images are added to the fixture's own map through the callback, so the text is
  // recorded as quads that can be read back into strings.
  glyphs.Install(m_spTiles.Get(), Draw2D(),
                 [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  // Gives the right end of the label drawn on a button at this place. A count other than one is
  // reported without stopping, because a lambda that returns a value cannot use the ASSERT macros;
  // with no text the 0 makes the caller's comparison with the expected end fail.
  const auto labelEnd = [&](const Rect& rect) {
    UIButton button;
    button.m_Rect = rect;
    const std::vector<SDrawnText> texts =
        glyphs.Texts(Quads([&] { UIDraw::Button(m_Context, button, StringW(u"CONTINUE")); }));
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? 0.0f : texts[0].Right();
  };
  // The glyphs' own bearing puts the last one's box 1.5 past the point.
  EXPECT_NEAR(labelEnd(Rect{100, 100, 350, 55}), 100 + 0.82f * 350, 2.0f);
  // The corner column's button runs 100u past the right edge: at 0.82 of
  // its width the label still ends 13 inside it.
  const TArray<Rect> corner = UILayout::CornerButtonRow(Draw2D(), 1, Vec2{0.0f, 0.0f});
  ASSERT_EQ(corner.GetCount(), 1u);
  // The button must really run past the screen's edge, or the last check would hold without
  // showing anything.
  ASSERT_GT(corner[0].x + corner[0].width, 1024.0f);
  EXPECT_NEAR(labelEnd(corner[0]), corner[0].x + 0.82f * corner[0].width, 2.0f);
  EXPECT_LT(labelEnd(corner[0]), 1024.0f - 10.0f);
}

TEST_F(UIDrawTest, ButtonLabelsPreferTheGivenText) {
  UIButton button;
  button.m_sCaption = "no_such_caption";
  // A text that is not empty is used as it is, and the button's caption is not looked at.
  CTextBuilder& given = UIDraw::ButtonLabel(Draw2D(), button, StringW(u"Play"));
  EXPECT_EQ(StringW(given.GetText()), StringW(u"Play"));
  // The expected text comes from the same lookup, so the check holds whatever the lookup gives for
  // a name it does not know.
  CLocString caption(button.m_sCaption);
  CTextBuilder& own = UIDraw::ButtonLabel(Draw2D(), button, StringW());
  EXPECT_EQ(StringW(own.GetText()), StringW(caption.c_str()));
  // The label is built in the drawer's own text builder, so the returned reference keeps its text
  // only until the builder is used again.
  EXPECT_EQ(&own, &Draw2D().GetTextBuilder());
}

TEST_F(UIDrawTest, TheStoreButtonIsGreyAndLockedWithoutPayments) {
  const Rect place = UIDraw::StoreButtonRect(Draw2D());
  // The two images, 240 and 48 wide, are 120 and 24 at half scale. Together they make 144, placed
  // against the right edge at 880, and the height is 96 / 2 = 48.
  EXPECT_EQ(place, (Rect{1024 - 144, 5, 144, 48}));
  UIButton store;
  store.m_Rect = place;
  store.m_fPress = 1.0f;
  m_Context.m_fAlpha = 0.5f;
  const auto quads = Quads([&] { UIDraw::StoreButton(m_Context, store); });
  const auto end = Of(quads, Tile(EUIImage::BUTTON_STORE_END));
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(Bounds(end[0]).x, place.x) << "it does not move when pressed";
  // The context's opacity of 0.5 gives 127.5 of 255, cut down to 127, or 7F, in the top byte; the
  // three colour bytes come out the same.
  EXPECT_EQ(end[0][0].color, 0x7F7F7F7Fu);
  EXPECT_EQ(Of(quads, Tile(EUIImage::ICON_LOCK)).size(), 1u);
}

}  // namespace
}  // namespace vost::test
