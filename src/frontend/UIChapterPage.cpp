/*
 * Shows one chapter as a scrolling column of floor rows beside a panel of its figures, and turns
 * taps and keys into a chosen floor or a step to a neighbouring chapter. Draw fills the row list
 * when it is empty and sets the row and panel rectangles that OnTap and DrawOverlay rely on, so it
 * has to run before them. Update moves the fades and reads locks and scores from the profile
 * again. Two marks run side by side: m_iHighlight is the cursor, an entry's m_bSelected the chosen
 * floor, and PressFloor writes the choice to the profile.
 */
#include "frontend/UIChapterPage.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/LocValues.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIEffect.h"
#include "frontend/UIGauges.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "frontend/UIWorld.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "progress/ProgressData.h"
#include "services/GameServices.h"
#include "social/Social.h"
#include "sound/UISoundBank.h"

#include <algorithm>

namespace vost {

namespace {

// Font indices of the drawer's set.
constexpr i32 kFontCaption = 3;
constexpr i32 kFontRowLabel = 4;
constexpr i32 kFontSubtitle = 6;
constexpr i32 kFontNotice = 10;
constexpr i32 kFontValue = 10;
constexpr i32 kFontNumber = 11;
constexpr i32 kFontTitle = 12;

// Alignment words of the drawer.
constexpr i32 kTopLeft = 0;
constexpr i32 kTopCentre = kAlignCentreX;
constexpr i32 kBottom = kAlignBottom;
constexpr i32 kBottomCentre = kAlignBottom | kAlignCentreX;
constexpr i32 kCentre = kAlignCentre;
constexpr i32 kLeftCentre = kAlignCentreY;
constexpr i32 kRightCentre = kAlignRight | kAlignCentreY;

// A locked floor's button, 0xBBGGRR.
constexpr u32 kLockedGrey = 0x5A5A5A;

// The mirrored tile option.
constexpr u32 kMirrorX = kTileMirrorX;

/// The selected row's play mark: its image's scale on top of the UI scale.
constexpr float kPlayMarkScale = 0.6f;
/// The least room, in reference units, between a row's text and the
/// rating tab or the play mark after it.
constexpr float kRowTextGap = 10.0f;

float PlayMarkWidth(CDraw2D& draw) { return kPlayMarkScale * draw.GetTileSize(Image(EUIImage::ICON_PLAY)).x; }

/// The button's grey from 0x7F at k 0 to white at k 1.
u32 ButtonGrey(float k, float alpha) {
  // The two ends are answered apart so that the cast below sees a k strictly between 0 and 1: a
  // negative value would not convert to an unsigned level, and one above 255 would spill into the
  // next channel in Grey. Halfway, k 0.5 gives about 191, or 0xBF.
  if (k <= 0.0f) return Grey(0x7F, alpha);
  if (k >= 1.0f) return Grey(0xFF, alpha);
  return Grey(static_cast<u32>(255.0f * (127.0f / 255.0f + k * (128.0f / 255.0f))), alpha);
}

/// `from` mixed toward `to` by t, exactly `to` from t 1 on.
u32 Toward(const Color4& from, const Color4& to, float t, float alpha) {
  if (t >= 1.0f) return PackColor(to, alpha);
  return PackBlend(from, to, t, alpha);
}

/// The difficulty tier, 1 to 4, and its text key.
i32 DifficultyTier(i32 difficulty, const char*& key) {
  // 5 already counts as medium, while 18 and 28 still belong to the tier below: 4 gives 1, 18
  // gives 2, 28 gives 3 and 29 gives 4. The number returned is also how many hazard icons
  // DrawPanel draws.
  if (difficulty < 5) {
    key = "diff_easy";
    return 1;
  }
  if (difficulty <= 18) {
    key = "diff_medium";
    return 2;
  }
  if (difficulty <= 28) {
    key = "diff_hard";
    return 3;
  }
  key = "diff_very_hard";
  return 4;
}

// The lookup's own answer is dropped: needed starts at 0, so a lookup that leaves it alone reads
// as a chapter without a star requirement. Draw and DrawPanel show the padlock and the requirement
// only above 0.
i32 NeededStars(const CDB_chapter_def* chapter) {
  i32 needed = 0;
  Profile::GetRatingNeeded(GetActiveProfile().Get(), chapter, needed);
  return needed;
}

}  // namespace

// --- Floor entries ---------------------------------------------------------------------------

void UIChapterPage::FloorEntry::Update(float dt, const CDB_chapter_def* chapter) {
  m_fSelection = Clamp01(m_fSelection + (m_bSelected ? kSelectionRate : -kSelectionRate) * dt);
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  // The old lock state is kept before the profile is asked again, because the flash marks the
  // change from locked to unlocked. It starts at 1 and begins to decay in this same update. A
  // floor already unlocked when the list was built shows no change and so no flash.
  const bool was = m_Button.m_bLocked;
  m_Button.m_bLocked = Profile::IsFloorLocked(profile.Get(), chapter, m_iFloor);
  if (!m_Button.m_bLocked && was && m_fUnlockFlash <= 0.0f) m_fUnlockFlash = 1.0f;
  if (m_fUnlockFlash > 0.0f) m_fUnlockFlash = Clamp01(m_fUnlockFlash - kFlashDecay * dt);
  m_iBestScore = Profile::GetFloorBestScore(profile.Get(), chapter, m_iFloor);
}

// --- Construction ----------------------------------------------------------------------------

UIChapterPage::UIChapterPage(IGameServices& services, CDB_chapter_def* chapter, UIWorld* owner)
    : m_Services(services), m_Chapter(chapter), m_pOwner(owner) {
  if (const CDraw2D* draw = services.GetDraw2D()) {
    m_vShaftPoint = Vec2{draw->m_rcView.x + draw->m_rcView.width * 0.5f, draw->m_rcView.y};
  }
}

UIChapterPage::~UIChapterPage() = default;

TSmartPtr<CDB_chapter_def> UIChapterPage::GetChapter() const {
  // When m_Chapter gives null, the progress data's fallback definition stands in. DrawPanel and
  // PressFloor use the result without a null test, so they depend on that fallback; BuildFloorList
  // and RestoreSelection test it.
  if (CDB_chapter_def* chapter = m_Chapter.Get()) return TSmartPtr<CDB_chapter_def>(chapter);
  return ProgressData::GetFallback<CDB_chapter_def>();
}

// A count from the database is held between 0 and kMaxFloors, so a negative one gives no rows.
// DrawPanel uses the same sum for the star maximum, which keeps it in step with the rows listed.
i32 UIChapterPage::FloorCount(i32 stageCount) { return std::clamp(stageCount, 0, kMaxFloors); }

// --- Layout and drawing ----------------------------------------------------------------------

void UIChapterPage::SplitHeaderColumns(const Rect& rect, Rect (&out)[3]) {
  // These are right edges as shares of the width, not widths. Each column begins where the last
  // one ended, so a view 1000 wide starting at 0 splits at 250 and 750.
  const float ends[3] = {0.25f, 0.75f, 1.0f};
  float x = rect.x;
  for (u32 i = 0; i < 3; ++i) {
    const float right = rect.x + ends[i] * rect.width;
    out[i] = Rect{x, rect.y, right - x, 0.27f * rect.height};
    x = right;
  }
}

void UIChapterPage::BuildFloorList(const Rect& view) {
  m_aFloors.Clear();
  const TSmartPtr<CDB_chapter_def> chapter = GetChapter();
  const i32 n = FloorCount(chapter ? chapter->m_iStageCount : 0);
  CDraw2D* draw = m_Services.GetDraw2D();
  const Vec2 size = draw ? draw->GetTileSize(Image(EUIImage::LEVEL_BTN)) : Vec2{};
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  for (i32 i = 0; i < n; ++i) {
    FloorEntry entry;
    entry.m_Button.m_sCaption = String("Floor");
    entry.m_iFloor = i;
    entry.m_iBestScore = Profile::GetFloorBestScore(profile.Get(), chapter.Get(), i);
    entry.m_Button.m_bLocked = Profile::IsFloorLocked(profile.Get(), chapter.Get(), i);
    entry.m_Button.m_Rect =
        Rect{view.x + view.width * 0.5f - size.x * 0.5f,
             view.y + 0.2f * view.height + static_cast<float>(i) * (size.y + 15.0f), size.x, size.y};
    m_aFloors.Append(entry);
  }
  // This has to follow the loop, since RestoreSelection clamps the stored floor to the rows
  // present. It answers false when another chapter is the selected one; the cursor then starts on
  // the first row and no row is marked here.
  if (!RestoreSelection()) m_iHighlight = n > 0 ? 0 : -1;
  m_ListArea.Init(false);
  if (draw) {
    m_PreviousButton.m_Rect = UILayout::LeftEdgeRect(*draw);
    m_NextButton.m_Rect = UILayout::RightEdgeRect(*draw);
    m_BackButton.m_Rect = UIDraw::BackButtonRect(*draw);
  }
  m_PreviousButton.m_pIcon = Image(EUIImage::ARROW_LARGE_SWIPE);
  m_NextButton.m_pIcon = Image(EUIImage::ARROW_LARGE_SWIPE);
  m_BackButton.m_pIcon = Image(EUIImage::BUTTON_BACK);
}

void UIChapterPage::Draw(SUIDrawContext& context) {
  const float a = m_fFade;
  if (a <= 0.0f || !context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const Rect v = draw.m_rcView;
  // The list is built on the first draw and again after Reset, when the tile sizes are at hand. A
  // chapter without floors leaves it empty, so the build is tried again on each draw.
  if (m_aFloors.IsEmpty()) BuildFloorList(v);
  context.m_fAlpha = a;

  const Vec2 button = draw.GetTileSize(Image(EUIImage::LEVEL_BTN));
  const float bw = button.x;
  const float bh = button.y;
  const float px = m_vShaftPoint.x;
  Rect header[3];
  SplitHeaderColumns(v, header);
  const float y1 = header[1].y + header[1].height + 30.0f;
  const Rect list{v.x + 0.25f * v.width, y1, 0.5f * v.width, v.height - y1};
  const Rect column{px - bw * 0.5f - U(20.0f), 0.0f, bw + U(40.0f), v.height};
  const Rect strip{px - bw * 0.5f + 0.155f * bw, 10.0f, U(90.0f), v.height};
  // The panel takes 80 percent of the room right of the rows and is centred in it. With e at 1200
  // and the view ending at 1920, r is 720, the width 576 and the left edge 1200 + 360 - 288 =
  // 1272.
  const float e = px + bw * 0.5f + U(45.0f);
  const float r = v.x + v.width - e;
  m_rPanel.width = 0.8f * r;
  m_rPanel.x = e + r * 0.5f - m_rPanel.width * 0.5f;
  m_rPanel.y = y1 + U(40.0f) + 10.0f;
  m_rPanel.height = 0.83f * (v.y + v.height - m_rPanel.y);

  m_ListArea.ResetContent();
  m_ListArea.SetRect(list);
  float top = 0.0f;
  float bottom = 0.0f;
  bool targetMet = false;
  float targetTop = 0.0f;
  bool marked = false;
  Vec2 marker;
  const i32 n = static_cast<i32>(m_aFloors.GetCount());
  for (i32 i = 0; i < n; ++i) {
    FloorEntry& entry = m_aFloors[static_cast<u32>(i)];
    // Rows start out counted from the top of the content: at UI scale 1 with a 100 high tile the
    // first lies at 50 and the next ones at 165 and 280.
    Rect row{px - bw * 0.5f, U(40.0f) + 10.0f + static_cast<float>(i) * (bh + 15.0f), bw, bh};
    // The scroll target's top is read before AddContent is given the row, while the button
    // rectangle, the backdrop's bounds and the glow's centre are read after it. Keep that order,
    // since the touch test and the drawing share the later rectangle.
    if (i == m_iScrollTarget) {
      targetMet = true;
      targetTop = row.y;
    }
    m_ListArea.AddContent(row);
    entry.m_Button.m_Rect = row;
    if (i == 0) top = row.y;
    if (i == n - 1) bottom = row.y + row.height;
    if (entry.m_bSelected) {
      marked = true;
      marker = Vec2{row.x + row.width * 0.5f, row.y + row.height * 0.5f};
    }
  }

  DrawRowsBackdrop(context, Rect{v.x, top, v.width, bottom - top}, v);
  DrawShaftColumn(context, column, strip);
  if (marked) {
    draw.m_uColor0 = PackColor(setup.RGB_LIGHTGREEN, Clamp01(0.8f * setup.m_fPulse));
    draw.m_iAlign = kCentre;
    draw.DrawTileScaled(4.0f, marker, Image(EUIImage::ADDITIVE_BLOB), 0, 0);
  }
  const TSmartPtr<CDB_chapter_def> chapter = GetChapter();
  for (const FloorEntry& entry : m_aFloors) DrawFloorEntry(context, entry, chapter.Get());
  UIDraw::ScrollBar(draw, Rect{px - bw * 0.5f - U(22.0f), y1, U(6.0f), v.height - y1}, m_ListArea.m_Slider, setup, true,
                    a);
  // The closed chapter's padlock, faint over the rows.
  if (NeededStars(chapter.Get()) > 0) {
    draw.m_uColor0 = PackWhite(Clamp01(0.1f * a));
    draw.m_iAlign = kCentre;
    const Rect lock{column.x + U(200.0f), y1 + U(200.0f), std::max(0.0f, column.width - U(400.0f)),
                    std::max(0.0f, v.height - y1 - U(400.0f))};
    draw.DrawTileFitted(lock, Image(EUIImage::ICON_LOCK), 0);
  }
  if (targetMet) {
    // The offset is half the view height less the row's top: a view 1080 high and a row at 395
    // give 145. Clearing the index makes this a single request, so later draws leave the slider
    // alone.
    m_ListArea.m_Slider.SetTarget(0, false, v.height * 0.5f - targetTop);
    m_iScrollTarget = -1;
  }
}

void UIChapterPage::DrawRowsBackdrop(SUIDrawContext& context, const Rect& rows, const Rect& view) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float a = context.m_fAlpha;
  const u32 clear = PackColor(setup.RGB_NEARBLACK, 0.0f);
  const u32 dark = PackColor(setup.RGB_NEARBLACK, Clamp01(0.7f * a));
  const u32 red = PackColor(setup.RGB_DARKRED, Clamp01(a));
  draw.m_iAlign = kTopLeft;
  const auto gradient = [&draw](const Rect& rect, u32 topColour, u32 bottomColour) {
    draw.m_uColor0 = topColour;
    draw.m_uColor1 = bottomColour;
    draw.DrawRect(rect, kTileGradientV, 0);
  };
  // The three bands meet in equal colours, so no edge shows between them. For rows from 0 to 1000
  // the darkening ends at 1000, the change to red runs to 1200 and plain red follows for a whole
  // view height.
  gradient(rows, clear, dark);
  gradient(Rect{rows.x, rows.y + rows.height, rows.width, 0.2f * rows.height}, dark, red);
  draw.m_uColor0 = red;
  draw.DrawRect(Rect{rows.x, rows.y + 1.2f * rows.height, rows.width, view.height}, 0, 0);
}

void UIChapterPage::DrawShaftColumn(SUIDrawContext& context, const Rect& column, const Rect& strip) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  draw.m_iAlign = kTopLeft;
  draw.m_uColor0 = PackWhite(a);
  CPlateTile* shaft = Image(EUIImage::LEVEL_SHAFT);
  const float step = draw.GetTileSize(shaft).y;
  Vec2 at{column.x - U(50.0f), 0.0f};
  for (i32 i = 0; i < 10; ++i) {
    draw.DrawTile(at, shaft, 0, 0);
    at.y += step;
  }
  draw.m_uColor0 = PackColor(context.m_pSetup->RGB_NEARBLACK, Clamp01(a));
  draw.DrawRect(strip, 0, 0);
}

void UIChapterPage::DrawFloorEntry(SUIDrawContext& context, const FloorEntry& entry, const CDB_chapter_def* chapter) {
  if (!context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const UIButton& button = entry.m_Button;
  const Rect& r = button.m_Rect;
  const float a = context.m_fAlpha;
  const bool locked = button.m_bLocked;
  const CGameInput* input = setup.m_pInput;
  const float g = input ? input->GetGamepadFade() : 0.0f;
  const bool keys = input && input->GetSelectionFade() > 0.0f;
  // While keys or a pad move the selection, the light follows the cursor through the button's
  // eased value. Otherwise the chosen row is fully lit and the others light up as they are
  // pressed.
  const float k = keys ? button.m_fSelection : (entry.m_bSelected ? 1.0f : button.m_fPress);
  const float f = entry.m_fUnlockFlash;
  CPlateTile* face = Image(EUIImage::LEVEL_BTN);
  CTextBuilder& text = draw.GetTextBuilder();

  // Snapping is off for the row's drawing and goes back on at the end, so whatever is drawn after
  // this row finds it on.
  draw.SetPixelSnap(false);
  draw.m_iAlign = kTopLeft;
  draw.DrawPanelFrame(r, a);
  draw.m_uColor0 = locked ? Grey(kLockedGrey & 0xFF, a) : ButtonGrey(k, a);
  draw.DrawTile(r, face, 0, 0);
  if (f > 0.0f) {
    draw.m_uColor0 = PackWhite(a * f);
    draw.DrawTile(r, face, 0, 0);
  }
  if (k > 0.0f) {
    draw.m_uColor0 = PackWhite(a);
    draw.DrawTile(r, face, 0, 0);
  }

  // Lock outranks highlight, and highlight outranks the unlock flash. Passing f to Toward starts
  // the flash at dark grey, the colour of locked text, and brings it back to grey as f falls.
  if (locked) {
    draw.m_uColor0 = PackColor(setup.RGB_DARKGRAY, a);
  } else if (k > 0.0f) {
    draw.m_uColor0 = Toward(setup.RGB_GRAY, setup.RGB_LIGHTGREEN, k, a);
  } else if (f > 0.0f) {
    draw.m_uColor0 = Toward(setup.RGB_GRAY, setup.RGB_DARKGRAY, f, a);
  } else {
    draw.m_uColor0 = PackColor(setup.RGB_GRAY, a);
  }
  draw.SetFont(kFontCaption);
  draw.m_iAlign = kBottomCentre;
  const Vec2 p{r.x + U(80.0f), r.y + U(56.0f)};
  text.Start(CLocString("ui_floor").c_str()).WriteFitted(p.x, p.y, U(100.0f), 0);
  draw.SetFont(kFontNumber);
  text.Start().AppendInt(entry.m_iFloor + 1, false).Write(p.x, p.y + U(80.0f), 0);

  const Vec2 play{r.x + 0.96f * r.width, r.y + 0.58f * r.height};
  const float open = CUIEffect_Deaccel().Curve(Clamp01(entry.m_fSelection));
  // A locked floor passes 1 and an unlocked one its flash, so the padlock fades away as f falls
  // and the open door can appear only once f is 0.
  DrawFloorDoor(context, Vec2{r.x + U(185.0f), r.y + U(86.0f)}, open, locked ? 1.0f : f, a);

  i32 rating = 0;
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  const TSmartPtr<CDB_floor_stats> stats = GetFloorStats(profile.Get(), chapter, entry.m_iFloor);
  if (!StatsNode::GetPositiveValue(stats.Get(), rating)) rating = 0;
  const Vec2 tab{r.x + r.width, r.y + U(20.0f)};
  UIDraw::RatingPlate(context, tab, rating, k > 0.0f, a);
  draw.SetPixelSnap(false);

  // In gamepad mode the row under the cursor shows the controller's confirm
  // button left of the play mark: the notice and the score end short of it
  // as they do of the tab and the mark.
  CPlateTile* confirm = !locked && g * k > 0.0f && input ? input->FindBinding(kActionConfirm) : nullptr;
  const Vec2 confirmAt{r.x + 0.88f * r.width, r.y + 0.58f * r.height};
  // Without a confirm image the limit lies far beyond the row, so the std::min calls below ignore
  // it: a row at 400 that is 600 wide gives 1600, while the row ends at 1000.
  const float confirmLeft =
      confirm ? confirmAt.x - 0.5f * draw.GetTileSize(confirm).x - U(kRowTextGap) : r.x + 2.0f * r.width;

  draw.m_iAlign = kBottom;
  if (locked || f > 0.0f) {
    // The notice's large letters would run under the rating tab at the
    // face's top right corner: it shrinks to end short of the tab.
    const Vec2 at{r.x + U(245.0f), r.y + U(122.0f)};
    const float room = std::min(UIDraw::RatingPlateRect(draw, tab).x - U(kRowTextGap), confirmLeft) - at.x;
    const float m = locked ? 1.0f : f;
    // Four times the flash keeps the notice solid until f falls to 0.25 and then fades it: f 0.125
    // gives half.
    const float alpha = Clamp01(a * m * 4.0f);
    if (m <= 0.0f) {
      draw.m_uColor0 = PackColor(setup.RGB_GRAY, alpha);
    } else {
      draw.m_uColor0 = Toward(setup.RGB_GRAY, setup.RGB_DARKGRAY, m, alpha);
    }
    draw.SetFont(kFontNotice);
    text.Start(CLocString(locked ? "ui_lvl_locked" : "ui_lvl_unlocked").c_str())
        .WriteFitted(at.x, at.y, std::max(room, 1.0f), 0);
  }
  if (!locked) {
    // The score comes in over the same last quarter in which the notice goes: at f 0.25 it is
    // still invisible, at 0.125 half visible and at 0 full.
    const float alpha = a * Clamp01(1.0f - 4.0f * f);
    draw.m_uColor0 =
        k > 0.0f ? Toward(setup.RGB_GRAY, setup.RGB_LIGHTGREEN, k, alpha) : PackColor(setup.RGB_GRAY, alpha);
    draw.SetFont(kFontCaption);
    draw.m_iAlign = kBottom;
    Vec2 q{r.x + U(245.0f), r.y + U(56.0f)};
    text.Start(CLocString("ui_hud_score").c_str()).Write(q.x, q.y, 0);
    q = Vec2{q.x + U(40.0f), q.y + U(80.0f)};
    draw.SetFont(kFontNumber);
    if (entry.m_iBestScore >= 1) {
      text.Start().AppendNumberW(entry.m_iBestScore, 0);
    } else {
      text.Start("-");
    }
    // A long score shrinks to end short of the play mark's place, whether
    // or not the row shows the mark, so that it keeps its size as the
    // selection moves.
    const float room = std::min(play.x - 0.5f * PlayMarkWidth(draw) - U(kRowTextGap), confirmLeft) - q.x;
    text.WriteFitted(q.x, q.y, std::max(room, 1.0f), 0);
  }
  if (entry.m_bSelected) {
    draw.m_iAlign = kCentre;
    draw.m_uColor0 = PackColor(setup.RGB_LIGHTGREEN, a);
    draw.DrawTileScaled(kPlayMarkScale, play, Image(EUIImage::ICON_PLAY), 0, 0);
  }
  if (confirm) {
    draw.m_iAlign = kCentre;
    draw.m_uColor0 = PackWhite(a * g * k);
    draw.DrawTile(confirmAt, confirm, 0, 0);
  }
  draw.SetPixelSnap(true);
}

void UIChapterPage::DrawFloorDoor(SUIDrawContext& context, const Vec2& centre, float open, float lock, float alpha) {
  CDraw2D& draw = *context.m_pDraw;
  CPlateTile* closed = Image(EUIImage::ELEVATOR_CLOSED);
  const Vec2 s = draw.GetTileSize(closed);
  draw.m_iAlign = kTopLeft;
  draw.m_uColor0 = PackWhite(alpha);
  draw.DrawTile(Rect{centre.x - s.x * 0.5f, centre.y - s.y * 0.5f, s.x, s.y}, closed, 0, 0);
  if (lock > 0.0f) {
    draw.m_uColor0 =
        context.m_pSetup ? PackColor(context.m_pSetup->RGB_DARKGRAY, lock * alpha) : PackWhite(lock * alpha);
    draw.m_iAlign = kCentre;
    draw.DrawTileScaled(0.37f, centre, Image(EUIImage::ICON_LOCK), 0, 0);
    // The lock ends the drawing here, so the open door is not painted over the padlock, however
    // far the row's selection has eased.
    return;
  }
  if (open <= 0.0f) return;
  CPlateTile* opened = Image(EUIImage::ELEVATOR_OPEN);
  const Vec2 s2 = draw.GetTileSize(opened);
  // The open image grows outward from the door's centre: if it is 100 wide and open is 0.25, it is
  // drawn 25 wide, from 12.5 left of the centre. It still has the white set for the closed door.
  const float w2 = s2.x * Clamp01(open);
  draw.DrawTile(Rect{centre.x - w2 * 0.5f, centre.y - s2.y * 0.5f + U(6.0f), w2, s2.y}, opened, 0, 0);
}

// --- Overlay ---------------------------------------------------------------------------------

void UIChapterPage::DrawOverlay(SUIDrawContext& context) {
  const float f = m_fFade;
  if (f <= 0.0f || !context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  // Hiding drops the overlay to alpha 0 at once, while the rows fade out with m_fFade. When shown
  // it also waits for the owner's glide: fade 1 with a glide of 0.5 gives 0.5, and without an
  // owner the fade counts alone.
  context.m_fAlpha = m_bShown ? f * (m_pOwner ? m_pOwner->GetGlideProgress() : 1.0f) : 0.0f;
  DrawPanel(context, m_rPanel);
  draw.m_uColor0 = PackColor(context.m_pSetup->RGB_LIGHTGREEN, context.m_fAlpha);
  if (HasPreviousChapter()) {
    const Rect& b = m_PreviousButton.m_Rect;
    draw.m_iAlign = kLeftCentre;
    draw.DrawTileScaled(0.7f, Vec2{b.x + U(20.0f), b.y + b.height * 0.5f}, m_PreviousButton.m_pIcon, 0, 0);
  }
  if (HasNextChapter()) {
    const Rect& b = m_NextButton.m_Rect;
    draw.m_iAlign = kRightCentre;
    draw.DrawTileScaled(0.7f, Vec2{b.x + b.width - U(20.0f), b.y + b.height * 0.5f}, m_NextButton.m_pIcon, kMirrorX, 0);
  }
  UIDraw::BackButton(context, m_BackButton);
}

void UIChapterPage::DrawPanel(SUIDrawContext& context, const Rect& panel) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float a = context.m_fAlpha;
  const TSmartPtr<CDB_chapter_def> chapter = GetChapter();
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  CTextBuilder& text = draw.GetTextBuilder();
  const float c = panel.x + panel.width * 0.5f;
  const float lx = c - U(30.0f);
  const float vx = c + U(30.0f);
  const float fit = panel.width - U(60.0f);
  const float y0 = panel.y - U(10.0f);
  const Rect box{panel.x, y0, panel.width, panel.height};

  draw.m_iAlign = kTopLeft;
  draw.DrawPanelFrame(box, 0.5f * a);
  draw.m_uColor0 = PackColor(setup.RGB_DARKBLUE, Clamp01(0.7f * a));
  UIDraw::DrawRoundBox(draw, box);

  const u32 white = PackWhite(a);
  draw.m_uColor0 = white;
  draw.SetFont(kFontTitle);
  draw.m_iAlign = kTopCentre;
  text.Start(chapter->GetDisplayName().c_str()).WriteFitted(c, y0 + U(70.0f), fit, 0);
  draw.SetFont(kFontSubtitle);
  draw.m_iAlign = kBottomCentre;
  text.Start(chapter->GetDescription().c_str()).WriteFitted(c, y0 + U(70.0f), fit, 0);

  float y = y0 + U(70.0f);
  const Rect separator{0.0f, 0.0f, 0.7f * panel.width, U(3.0f)};
  // The separator leaves the alignment at top centre and takes whatever colour is set, so the text
  // after it has to set its own alignment.
  const auto line = [&draw, &separator, c](float at) {
    draw.m_iAlign = kTopCentre;
    draw.DrawFlatRect(Vec2{c, at}, Vec2{separator.width, separator.height}, 0, 0);
  };
  const i32 needed = NeededStars(chapter.Get());
  // A star requirement takes 190 units and its own separator, its absence 100, so the separator
  // that follows lies 260 or 170 below y0 at UI scale 1.
  if (needed > 0) {
    y += U(90.0f);
    line(y);
    y += U(50.0f);
    LocValues::SetInt(&m_Services, "stars", needed);
    draw.m_iAlign = kCentre;
    text.Start(CLocString("ui_chdata_starsneeded").c_str()).WriteFitted(c, y, fit, 0);
    y += U(50.0f);
  } else {
    y += U(100.0f);
  }
  line(y);
  y += U(50.0f);

  const char* tierKey = nullptr;
  const i32 tier = DifficultyTier(chapter->m_iDifficulty, tierKey);
  draw.SetFont(kFontRowLabel);
  draw.m_uColor0 = white;
  draw.m_iAlign = kRightCentre;
  text.Start(CLocString("ui_chdata_difficulty").c_str()).Write(lx, y, 0);
  draw.m_iAlign = kLeftCentre;
  text.Start(CLocString(tierKey).c_str());
  const float tierWidth = text.Measure();
  text.Write(vx, y, 0);
  float x = vx + tierWidth + U(20.0f);
  CPlateTile* hazard = Image(EUIImage::ICON_BIOHAZARD);
  // The icons shrink to stay within the panel: four of them after "very
  // hard" are wider than its narrow form on a tablet.
  const float room = panel.x + panel.width - U(20.0f) - x;
  const float wide = static_cast<float>(tier) * draw.GetTileSize(hazard).x;
  // Four icons 60 wide need 240; with room for 180 the scale is 0.75. When they fit the scale is
  // 1, and when no room is left it is 0.
  const float scale = wide > room ? std::max(0.0f, room) / wide : 1.0f;
  for (i32 i = 0; i < tier; ++i) x += draw.DrawTileScaled(scale, Vec2{x, y - U(4.0f)}, hazard, 0, 0);

  y += U(50.0f);
  line(y);
  y += U(70.0f);
  draw.SetFont(kFontRowLabel);
  draw.m_iAlign = kRightCentre;
  text.Start(CLocString("ui_chdata_score").c_str()).Write(lx, y, 0);
  draw.SetFont(kFontValue);
  draw.m_iAlign = kLeftCentre;
  text.Start().AppendNumberW(Profile::GetChapterTotalScore(profile.Get(), chapter.Get()), 0).Write(vx, y, 0);

  y += U(70.0f);
  draw.SetFont(kFontRowLabel);
  draw.m_iAlign = kRightCentre;
  draw.m_uColor0 = PackColor(setup.RGB_LIGHTGREEN, Clamp01(a));
  draw.DrawTileScaled(0.5f, Vec2{lx, y - U(3.0f)}, Image(EUIImage::ICON_RATING), 0, 0);
  draw.SetFont(kFontValue);
  draw.m_iAlign = kLeftCentre;
  draw.m_uColor0 = white;
  const TSmartPtr<CDB_chapter_stats> stats = GetChapterStats(profile.Get(), chapter.Get());
  const i32 earned = stats ? stats->m_iRatingTotal : 0;
  text.Start()
      .AppendInt(earned, false)
      .Append("/")
      .AppendInt(FloorCount(chapter->m_iStageCount) * 3, false)
      .Write(vx, y, 0);

  CSocial* social = m_Services.GetSocial();
  y += U(70.0f);
  draw.SetFont(kFontRowLabel);
  draw.m_iAlign = kRightCentre;
  text.Start(CLocString("ui_chdata_lb").c_str()).Write(lx, y, 0);
  draw.SetFont(kFontValue);
  draw.m_iAlign = kLeftCentre;
  u32 rank = 0;
  i64 best = 0;
  // A rank of 0 counts as none even when the call succeeds, so a missing service, a failed call
  // and rank 0 show the same text.
  if (social && social->GetLocalRankAndScore(*chapter, rank, best) && rank != 0) {
    text.Start(CLocString("ui_rank_prefix").c_str()).AppendUInt(rank);
  } else {
    text.Start(CLocString("ui_rank_norank").c_str());
  }
  text.Write(vx, y, 0);

  y += U(50.0f);
  line(y);
  // The known flag tells a real score of 0, printed as a number, from no score, shown as the
  // no-rank text.
  const auto bestRow = [&](float at, const char* label, bool known, i64 score) {
    draw.SetFont(kFontRowLabel);
    draw.m_iAlign = kRightCentre;
    text.Start(CLocString(label).c_str()).Write(lx, at, 0);
    draw.SetFont(kFontValue);
    draw.m_iAlign = kLeftCentre;
    if (known) {
      text.Start().AppendNumberFlags(score, 0);
    } else {
      text.Start(CLocString("ui_rank_norank").c_str());
    }
    text.Write(vx, at, 0);
  };
  y += U(70.0f);
  i64 weekly = 0;
  const bool hasWeekly = social && social->GetWeeklyBestScore(*chapter, weekly);
  bestRow(y, "ui_chdata_weekly", hasWeekly, weekly);
  y += U(70.0f);
  i64 allTime = 0;
  const bool hasAllTime = social && social->GetAllTimeBestScore(*chapter, allTime);
  bestRow(y, "ui_chdata_alltime", hasAllTime, allTime);
}

// --- Update and input ------------------------------------------------------------------------

void UIChapterPage::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  if (m_bShown) {
    m_fFade = std::min(1.0f, m_fFade + kFadeRate * dt);
  } else {
    m_fFade -= kFadeRate * dt;
    if (m_fFade <= 0.0f) {
      m_fFade = 0.0f;
      // A page that has faded out stops here, so its rows keep the lock state last read. A floor
      // unlocked in the meantime starts its flash in the first update after the page is shown
      // again, unless the list was rebuilt.
      return;
    }
  }
  const i32 n = static_cast<i32>(m_aFloors.GetCount());
  for (i32 i = 0; i < n; ++i) {
    UIButton& button = m_aFloors[static_cast<u32>(i)].m_Button;
    button.m_bSelected = i == m_iHighlight;
    button.Update(context);
  }
  m_ListArea.Update(context);
  m_BackButton.Update(context);
  const TSmartPtr<CDB_chapter_def> chapter = GetChapter();
  for (FloorEntry& entry : m_aFloors) entry.Update(dt, chapter.Get());
}

bool UIChapterPage::OnTap(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_fFade < 1.0f) return true;
  m_ListArea.HandleInput(context);
  // The cursor is cleared and found again from the touch, so a tap outside the rows leaves none;
  // StepCursor then starts from an end of the list.
  m_iHighlight = -1;
  const i32 n = static_cast<i32>(m_aFloors.GetCount());
  for (i32 i = 0; i < n; ++i) {
    FloorEntry& entry = m_aFloors[static_cast<u32>(i)];
    if (!entry.m_Button.HitTest(context)) continue;
    m_iHighlight = i;
    if (entry.m_Button.m_bActivated && PressFloor(context, entry)) PlayUISound(context, "MENU_action");
    break;
  }
  if (m_BackButton.HitTest(context) && m_BackButton.m_bActivated) {
    if (ReturnToMainMenu(context)) PlayUISound(context, "MENU_back");
  } else if (m_PreviousButton.HitTest(context) && m_PreviousButton.m_bActivated) {
    // The arrow's rectangle reacts to touch even while no arrow is drawn, so the neighbour has to
    // be tested here as well.
    if (HasPreviousChapter() && StepChapter(-1)) PlayUISound(context, "MENU_action");
  } else if (m_NextButton.HitTest(context) && m_NextButton.m_bActivated) {
    if (HasNextChapter() && StepChapter(1)) PlayUISound(context, "MENU_action");
  }
  return true;
}

bool UIChapterPage::OnAction(const Event_Key& event, SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_fFade < 1.0f) return true;
  if (IsActionBound(context, kActionUp, event)) {
    StepCursor(context, false);
    return true;
  }
  if (IsActionBound(context, kActionDown, event)) {
    StepCursor(context, true);
    return true;
  }
  if (IsActionBound(context, kActionConfirm, event)) {
    if (m_iHighlight >= 0 && m_iHighlight < static_cast<i32>(m_aFloors.GetCount()) &&
        PressFloor(context, m_aFloors[static_cast<u32>(m_iHighlight)])) {
      PlayUISound(context, "MENU_action");
    }
    return true;
  }
  if (IsActionBound(context, kActionBack, event)) {
    if (ReturnToMainMenu(context)) PlayUISound(context, "MENU_back");
    return true;
  }
  if (IsActionBound(context, kActionPreviousChapter, event)) {
    if (HasPreviousChapter() && StepChapter(-1)) PlayUISound(context, "MENU_action");
    // Unlike the other handled actions, a chapter step answers false, whether or not the page
    // moved, so the caller sees the event as not taken.
    return false;
  }
  if (IsActionBound(context, kActionNextChapter, event)) {
    if (HasNextChapter() && StepChapter(1)) PlayUISound(context, "MENU_action");
  }
  return false;
}

bool UIChapterPage::OnBack(SUIInputContext& context) {
  if (!m_bShown) return false;
  if (m_fFade >= 1.0f && ReturnToMainMenu(context)) PlayUISound(context, "MENU_back");
  return true;
}

void UIChapterPage::StepCursor(SUIInputContext& context, bool forward) {
  const i32 n = static_cast<i32>(m_aFloors.GetCount());
  if (n == 0) return;
  // Both ends wrap, and a cursor of -1 works too: forward gives 0 and backward the last row.
  const auto next = [n, forward](i32 i) {
    if (forward) return i + 1 >= n ? 0 : i + 1;
    return i <= 0 ? n - 1 : i - 1;
  };
  i32 candidate = next(m_iHighlight);
  i32 stop = -1;
  // At most n rows are tried, so a list with no open floor ends with stop at -1 instead of
  // looping. With the cursor on 1 and index 2 locked, a step forward lands on 3 if that one is
  // open.
  for (i32 tried = 0; tried < n; ++tried) {
    const UIButton& button = m_aFloors[static_cast<u32>(candidate)].m_Button;
    if (button.m_bEnabled && !button.m_bLocked) {
      stop = candidate;
      break;
    }
    candidate = next(candidate);
  }
  if (stop < 0 || stop == m_iHighlight) return;
  m_iHighlight = stop;
  // The chosen mark moves along with the cursor, but the profile is not written yet. A confirm on
  // this row then takes PressFloor's branch for a row already chosen: it stores the floor and
  // returns to the menu.
  SelectOnly(stop);
  m_iScrollTarget = stop;
  PlayUISound(context, "MENU_action");
}

// Clearing the list makes the next Draw build it again with fresh tile sizes, edge button places
// and lock states.
void UIChapterPage::Reset(const Event_PlatformD*) { m_aFloors.Clear(); }

void UIChapterPage::Show(bool show) {
  m_bShown = show;
  if (show) RestoreSelection();
}

bool UIChapterPage::RestoreSelection() {
  const TSmartPtr<CDB_chapter_def> selected = GetSelectedChapterDef();
  const TSmartPtr<CDB_chapter_def> chapter = GetChapter();
  if (!selected || !chapter || selected->GetName() != chapter->GetName()) return false;
  const i32 n = static_cast<i32>(m_aFloors.GetCount());
  const i32 floor = GetSelectedFloor();
  // The cursor is clamped but the chosen mark is not: a stored floor of 12 in a list of 10 puts
  // the cursor on 9 and leaves the marks as they were. The answer is still true, as it reports on
  // the chapter alone.
  m_iHighlight = n > 0 ? std::clamp(floor, 0, n - 1) : -1;
  if (floor >= 0 && floor < n) SelectOnly(floor);
  return true;
}

bool UIChapterPage::PressFloor(SUIInputContext& context, FloorEntry& entry) {
  // Taps on locked rows are turned away by HitTest, which plays the sound itself, so this guards
  // the confirm key, whose cursor may start on a locked floor.
  if (entry.m_Button.m_bLocked) {
    PlayUISound(context, "MENU_locked");
    return false;
  }
  const TSmartPtr<CDB_chapter_def> chapter = GetChapter();
  SetSelectedChapter(chapter->GetName());
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  if (stats) stats->m_iSelectedFloor = entry.m_iFloor;
  SetChallengeGame(false);
  // The choice is stored before this test, so both presses write it. The first press on a row
  // marks it; a press on the marked row returns to the main menu.
  if (entry.m_bSelected) {
    ReturnToMainMenu(context);
    return true;
  }
  SelectOnly(entry.m_iFloor);
  return true;
}

void UIChapterPage::SelectOnly(i32 index) {
  const i32 n = static_cast<i32>(m_aFloors.GetCount());
  for (i32 i = 0; i < n; ++i) m_aFloors[static_cast<u32>(i)].m_bSelected = i == index;
}

bool UIChapterPage::HasPreviousChapter() const {
  u32 index = 0;
  return CDBNodePtr::IndexOfChild(GetChaptersNode(), CDBNodePtr(m_Chapter.Get()), index) && index > 0;
}

bool UIChapterPage::HasNextChapter() const {
  const CDBNodePtr chapters = GetChaptersNode();
  u32 index = 0;
  // The chapters node is dereferenced only after the lookup succeeded. Of five chapters, the one
  // at index 4 gives 5 < 5 and so has no next one.
  return CDBNodePtr::IndexOfChild(chapters, CDBNodePtr(m_Chapter.Get()), index) &&
         index + 1 < chapters->GetChildCount();
}

bool UIChapterPage::ReturnToMainMenu(SUIInputContext& context) {
  return m_pOwner && m_pOwner->ReturnToMainMenu(context.m_pOperations);
}

bool UIChapterPage::StepChapter(i32 delta) { return m_pOwner && m_pOwner->StepChapter(delta); }

}  // namespace vost
