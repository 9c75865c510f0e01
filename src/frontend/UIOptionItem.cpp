/*
 * Draws one row of an options page and carries its value to and from the database. The row's
 * description, such as its range, icon and title, is read from m_node, while the value itself lies
 * behind m_link at the address in m_strParam and is read afresh on each draw. Draw picks a routine
 * by the row's kind. Button-like rows set their caption, icon and style on the item and hand it to
 * UIDraw::Button; the two sliders build on a shared base. Alignment, font and colour are state of
 * the drawer, so each routine sets what it needs before drawing.
 */
#include "frontend/UIOptionItem.h"

#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "files/LocaleManager.h"
#include "foundation/TextEncoding.h"
#include "frontend/RectMath.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIGauges.h"
#include "frontend/UIOptionsList.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "platform/Platform.h"

#include <algorithm>

namespace vost {

namespace {

// Font indices of the drawer's set.
constexpr i32 kFontCredited = 0;
constexpr i32 kFontVersion = 3;
constexpr i32 kFontCellLabel = 4;
constexpr i32 kFontCaption = 6;
constexpr i32 kFontText = 9;

constexpr struct {
  const char* m_pWord;
  EOptionKind m_eKind;
} kKinds[] = {{"text", OPTION_TEXT},
              {"credits", OPTION_CREDITS},
              {"enum_string", OPTION_ENUM_STRING},
              {"slider_unit", OPTION_SLIDER_UNIT},
              {"slider", OPTION_SLIDER},
              {"checkbox", OPTION_CHECKBOX},
              {"url", OPTION_URL},
              {"button", OPTION_BUTTON},
              {"version", OPTION_VERSION}};

/// The localised text of `key`, written fitted at `at` in the current font,
/// colour and alignment.
void WriteKeyFitted(CDraw2D& draw, const char* key, const Vec2& at, float width) {
  // Kept in a named local so that its characters outlive the whole chain of calls below.
  CLocString text(key);
  draw.GetTextBuilder().Start(text.c_str()).WriteFitted(at.x, at.y, width, 0);
}

}  // namespace

EOptionKind GetOptionKind(const String& type) {
  for (const auto& kind : kKinds) {
    if (type == kind.m_pWord) return kind.m_eKind;
  }
  // An unknown or empty word falls back to a checkbox instead of failing.
  return OPTION_CHECKBOX;
}

// Cuts `r` into `n` equal cells from left to right: a width of 300 in 3 steps gives cells at 0,
// 100 and 200 from its left edge. The result is empty when `n` is not positive or the memory
// cannot be reserved, so callers must check the count before indexing.
TArray<Rect> BuildSteps(const Rect& r, i32 n) {
  TArray<Rect> cells;
  if (n <= 0 || !cells.Reserve(static_cast<u32>(n))) return cells;
  const float width = r.width / static_cast<float>(n);
  Rect cell{r.x, r.y, width, r.height};
  for (i32 i = 0; i < n; ++i) {
    cells.Append(cell);
    cell.x += width;
  }
  return cells;
}

// Never returns null. Levels without a name give an empty string, which DrawSlider recognises by
// its first character.
const char* GetGraphicsLevelTextId(i32 level) {
  switch (level) {
    case 0:
      return "ui_gfx_low";
    case 1:
      return "ui_gfx_mid";
    case 2:
      return "ui_gfx_high";
    default:
      return "";
  }
}

// The upper limit bounds the work of a draw and lets DrawSlider narrow the 64-bit count without
// loss.
bool SOptionRange::HasCells() const { return count >= 1 && count <= UIOptionItem::kMaxSteps; }

// --- Values ----------------------------------------------------------------------------------

const String& UIOptionItem::GetString() const {
  // The result is returned by reference, so the fallback must be a string that outlives this call;
  // a temporary would dangle.
  return CDBNode::GetStringByURL(m_link, CDBURL(m_strParam), String::GetEmpty());
}

// The setters are const because they change the linked data and leave the item itself untouched.
void UIOptionItem::SetString(const String& value) const { CDBNode::SetStringByURL(m_link, CDBURL(m_strParam), value); }

float UIOptionItem::GetReal() const { return CDBNode::GetRealByURL(m_link, CDBURL(m_strParam), 0.0f); }

void UIOptionItem::SetReal(float value) const { CDBNode::SetRealByURL(m_link, CDBURL(m_strParam), value); }

bool UIOptionItem::GetBool() const { return CDBNode::GetBoolByURL(m_link, CDBURL(m_strParam), false); }

void UIOptionItem::SetBool(bool value) const { CDBNode::SetBoolByURL(m_link, CDBURL(m_strParam), value); }

i32 UIOptionItem::GetInt() const { return CDBNode::GetIntByURL(m_link, CDBURL(m_strParam), 0); }

void UIOptionItem::SetInt(i32 value) const { CDBNode::SetI32ByURL(m_link, CDBURL(m_strParam), value); }

SOptionRange UIOptionItem::GetRange() const {
  const i32 a = CDBNode::GetIntByURL(m_node, CDBURL("min"), 0);
  const i32 b = CDBNode::GetIntByURL(m_node, CDBURL("max"), 0);
  SOptionRange range;
  // The ends may be given in either order: a min of 2 and a max of 0 give lo 0, hi 2 and three
  // steps. With neither present both are 0, which makes one step.
  range.lo = std::min(a, b);
  range.hi = std::max(a, b);
  // Counted in 64 bits because the full 32-bit range has 4294967296 steps, too many for an i32.
  range.count = static_cast<i64>(range.hi) - static_cast<i64>(range.lo) + 1;
  return range;
}

// Clamps only what is shown; a stored value outside 0 to 1 stays as it is.
float UIOptionItem::GetUnitValue() const { return std::clamp(GetReal(), 0.0f, 1.0f); }

// --- Drawing ---------------------------------------------------------------------------------

void UIOptionItem::Draw(SUIDrawContext& context) {
  // The routines below use the drawer without testing it, so this check has to come first.
  if (!context.m_pDraw) return;
  // Reset on each draw, since DrawEnumString leaves the gray style on the item.
  m_uStyle = kStyleNormal;
  switch (m_eKind) {
    case OPTION_TEXT:
      DrawText(context);
      break;
    case OPTION_CREDITS:
      DrawCredits(context);
      break;
    case OPTION_ENUM_STRING:
      DrawEnumString(context);
      break;
    case OPTION_SLIDER_UNIT:
      DrawUnitSlider(context);
      break;
    case OPTION_SLIDER:
      DrawSlider(context);
      break;
    case OPTION_CHECKBOX:
      DrawCheckbox(context);
      break;
    case OPTION_URL:
      DrawUrl(context);
      break;
    case OPTION_BUTTON:
      m_uFlags |= kWideLayout;
      // The caption is chosen again on each draw, so it follows the player signing in or out while
      // the page is open.
      if (CDBNode::GetBoolByURL(m_node, CDBURL("is_signinout"), false)) {
        m_sCaption = UIOptionsList::IsSignedIn() ? "ui_sign_out" : "ui_sign_in";
      }
      UIDraw::Button(context, *this, StringW());
      break;
    case OPTION_VERSION:
      DrawVersion(context);
      break;
  }
}

void UIOptionItem::DrawText(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = kAlignCentre;
  draw.SetFont(kFontText);
  // Shown at full strength even while the page fades.
  draw.m_uColor0 = PackWhite(1.0f);
  // The caption goes in as an argument, not as the format, so a percent sign in it is printed as
  // it stands. It is not looked up as a key here.
  draw.DrawTextf(Centre(m_Rect), "%s", m_sCaption.GetCStr());
}

void UIOptionItem::DrawVersion(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  draw.SetFont(kFontVersion);
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  draw.m_iAlign = kAlignCentre;
  CPlatform* platform = CPlatform::Get();
  // Without a platform the number is empty and only the label is shown.
  const String version = platform ? platform->GetAppVersion() : String();
  draw.DrawTextf(Centre(m_Rect), "Version: %s", version.GetCStr());
}

void UIOptionItem::DrawEnumString(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const CLocaleManager* locale = CLocaleManager::Get();
  // The row's node carries the name of its language, so the row matching the current one is marked
  // and the others turn gray. Without a locale manager no row is current.
  const bool current = locale && locale->GetCurrentLanguageName() == m_node.GetName();
  const String& icon = CDBNode::GetStringByURL(m_node, CDBURL("icon"), String::GetEmpty());
  m_pIcon = icon.GetLength() > 0 ? draw.FindTile(icon.GetCStr()) : nullptr;
  m_sCaption = CDBNode::GetStringByURL(m_node, CDBURL("title"), String::GetEmpty());
  const StringW label = CDBNode::GetStringWByURL(m_node, CDBURL("desc"), StringW());
  m_bCurrent = current ? 1 : 0;
  m_uFlags |= kWideLayout;
  m_uStyle = current ? kStyleNormal : kStyleGray;
  UIDraw::Button(context, *this, label);
}

void UIOptionItem::DrawCheckbox(SUIDrawContext& context) {
  m_uFlags |= kWideLayout;
  // Picked from the stored value on each draw, so a toggle shows at the next one.
  m_pIcon = Image(GetBool() ? EUIImage::ICON_YES_ACCEPT : EUIImage::ICON_NO_EXIT);
  UIDraw::Button(context, *this, StringW());
}

void UIOptionItem::DrawUrl(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = m_Rect;
  const float m = U(20.0f);
  // The margin is taken from both sides, and a row narrower than two margins gets a width of zero,
  // not a negative one.
  const Rect inner{r.x + m, r.y, std::max(r.width - 2.0f * m, 0.0f), std::max(r.height, 0.0f)};
  const float a = context.m_fAlpha;
  draw.SetFont(kFontCaption);
  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_LIGHTGREEN, a);
  draw.m_iAlign = kAlignCentre;
  WriteKeyFitted(draw, m_sCaption.GetCStr(), Centre(inner), inner.width);
  draw.m_iAlign = 0;
  draw.DrawRect(Rect{inner.x, r.y + inner.height - U(4.0f), inner.width, U(4.0f)}, 0, 0);
  const float g = SelectionFade(context);
  if (g > 0.0f) {
    draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_LIGHTGREEN, g * m_fSelection * a);
    draw.m_iAlign = 0;
    // The frame stands 6 units outside the row on each side, hence the 12 added to width and
    // height.
    UIDraw::DrawCursorFrame(
        draw, Rect{inner.x - U(6.0f), r.y - U(6.0f), inner.width + U(12.0f), inner.height + U(12.0f)}, false);
  }
}

void UIOptionItem::DrawCredits(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = m_Rect;
  const float a = context.m_fAlpha;
  // The pen: x stays on the row's middle while y moves down past each thing drawn.
  Vec2 p{r.x + r.width * 0.5f, r.y};
  draw.m_iAlign = kAlignCentreX;
  draw.SetFont(kFontCaption);
  draw.m_uColor0 = PackWhite(a);
  CLocString heading("ui_credits_developed_by");
  draw.GetTextBuilder().Start(heading.c_str()).Write(p.x, p.y, 0);
  p.y += draw.GetFontHeight(0);
  CPlateTile* logo = Image(EUIImage::LOGO_QUARVEL);
  draw.DrawTile(p, logo, 0, 0);
  p.y += draw.GetTileSize(logo).y + U(20.0f);

  draw.SetFont(kFontCredited);
  // Measured after the font is set, because the height is that of the current font.
  const float step = draw.GetFontHeight(0) + U(5.0f);
  // Each parameter of this child is one credited line, drawn in the order it is stored.
  const CDBNodePtr credited = m_node.ResolveChild("credited");
  char16_t line[CTextBuilder::kCapacity];
  for (u32 i = 0; i < credited.GetParamCount(); ++i) {
    const String text = credited.GetParamTextAt(i, String::GetEmpty());
    // Cut to what one text builder holds; the rest of a longer line is lost.
    line[0] = 0;
    StrToWide(line, CTextBuilder::kCapacity, text.GetCStr(), -1);
    draw.GetTextBuilder().Start(line).Write(p.x, p.y, 0);
    p.y += step;
  }

  const float g = SelectionFade(context);
  if (g > 0.0f) {
    draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_LIGHTGREEN, g * m_fSelection * a);
    draw.m_iAlign = 0;
    // The frame starts 10 units above the row and its height is 50 less, so it ends 60 units above
    // the row's bottom.
    UIDraw::DrawCursorFrame(
        draw, Rect{r.x - U(10.0f), r.y - U(10.0f), r.width + U(20.0f), r.height + U(20.0f) - U(70.0f)}, false);
  }
}

// The bar is centred on a button image resting on the bottom of `r`, and its width comes from that
// image, not from `r`. With `r` at y 0 and 100 high, a button 40 high and a bar 10 high, yb is 60
// and the bar starts at 75.
Rect UIOptionItem::GetSliderBar(SUIDrawContext& context, const Rect& r) {
  CDraw2D& draw = *context.m_pDraw;
  const Vec2 button = draw.GetTileSize(Image(EUIImage::POPUP_BUTTON));
  const float yb = r.y + r.height - button.y;
  const float bh = draw.GetTileSize(Image(EUIImage::OPTIONS_BAR)).y;
  return {r.x + U(52.0f), yb + button.y * 0.5f - bh * 0.5f, std::max(button.x - U(104.0f), 0.0f), bh};
}

namespace {

/// The steps both sliders share: the selection glow, the caption `rise`
/// above the rectangle and the bar's dim groove; returns the bar.
Rect DrawSliderBase(SUIDrawContext& context, const UIOptionItem& item, float rise) {
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = item.m_Rect;
  const float a = context.m_fAlpha;
  const Vec2 button = draw.GetTileSize(Image(EUIImage::POPUP_BUTTON));
  // Must agree with the same sum in GetSliderBar, or the glow and the bar drift apart.
  const float yb = r.y + r.height - button.y;
  const float g = SelectionFade(context);
  if (g > 0.0f) {
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = PackWhite(g * a * item.m_fSelection);
    draw.DrawTile(Vec2{r.x + button.x * 0.5f, yb + button.y * 0.5f}, Image(EUIImage::FRAME_SELECTION), 0, 0);
  }
  draw.SetFont(kFontCaption);
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentreX;
  WriteKeyFitted(draw, item.m_sCaption.GetCStr(), Vec2{r.x + r.width * 0.5f, r.y - rise}, r.width);
  const Rect bar = UIOptionItem::GetSliderBar(context, r);
  draw.m_iAlign = 0;
  draw.m_uColor0 = PalettePacked(context, &UISetup::RGB_REDBAR, a);
  draw.DrawRect(bar, 0, 0);
  // The drawer is left with the groove's colour and alignment 0, so callers set their own colour
  // before drawing on the bar.
  return bar;
}

}  // namespace

void UIOptionItem::DrawUnitSlider(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const float v = GetUnitValue();
  const Rect bar = DrawSliderBase(context, *this, U(10.0f));
  draw.m_uColor0 = PackWhite(a);
  if (v > 0.0f) {
    // The full-size bar image is drawn and cut by the clip, so its art is not squeezed: at v =
    // 0.25 a bar 200 wide shows its first 50. The clip is lifted before the marker, which may
    // reach beyond that part.
    draw.SetClipRect(Rect{bar.x, bar.y, v * bar.width, bar.height});
    draw.m_iAlign = 0;
    draw.DrawTile(bar, Image(EUIImage::OPTIONS_BAR), 0, 0);
    draw.ResetClipRect();
  }
  CPlateTile* marker = Image(EUIImage::OPTIONS_SLIDER);
  const float x = bar.x + v * bar.width;
  draw.m_iAlign = kAlignCentre;
  draw.DrawTile(Vec2{x, bar.y + bar.height * 0.5f - U(15.0f)}, marker, 0, 0);
  draw.SetFont(kFontCaption);
  draw.m_iAlign = kAlignCentreX;
  // The figure is a percentage, placed at the marker's x and half its height above the bar's
  // middle, so it travels with the marker.
  draw.GetTextBuilder()
      .Start()
      .AppendInt(ToDisplayInt(v * 100.0f + 0.5f), false)
      .Write(x, bar.y + bar.height * 0.5f - draw.GetTileSize(marker).y * 0.5f, 0);
}

void UIOptionItem::DrawSlider(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const SOptionRange range = GetRange();
  // GetRange orders its ends, as std::clamp requires. The stored value is not corrected.
  const i32 v = std::clamp(GetInt(), range.lo, range.hi);
  const Rect bar = DrawSliderBase(context, *this, U(20.0f));
  // With too many steps the row still shows its caption and the empty groove drawn just before.
  if (!range.HasCells()) return;
  const TArray<Rect> cells = BuildSteps(bar, static_cast<i32>(range.count));
  // Catches a failed reservation in BuildSteps, which would leave the index below without a cell.
  if (cells.GetCount() != static_cast<u32>(range.count)) return;
  // The clamp keeps the index between 0 and count - 1: a value of 3 in a range from 1 to 3 marks
  // cell 2.
  const Rect& marked = cells[static_cast<u32>(static_cast<i64>(v) - range.lo)];
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = 0;
  draw.DrawTile(marked, Image(EUIImage::OPTIONS_BAR), 0, 0);
  draw.SetFont(kFontCellLabel);
  draw.m_iAlign = kAlignCentre;
  for (u32 i = 0; i < cells.GetCount(); ++i) {
    // Labels go by the cell's position, not its value, so a range from 1 to 3 still reads low,
    // mid, high. Cells after the third have no label.
    const char* key = GetGraphicsLevelTextId(static_cast<i32>(i));
    if (*key == 0) continue;
    WriteKeyFitted(draw, key, Centre(cells[i]), cells[i].width - U(10.0f));
  }
  draw.m_iAlign = kAlignCentre;
  // Drawn last so that the marker lies over the labels.
  draw.DrawTile(Vec2{marked.x + marked.width * 0.5f, marked.y + marked.height - U(2.0f)},
                Image(EUIImage::OPTIONS_SLIDER), 0, 0);
}

}  // namespace vost
