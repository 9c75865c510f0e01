/*
 * Turns social nodes into strings and places them, with photos, plates and icons, inside a row
 * button's rectangle. A row drawer starts in BeginRow, which checks the node's kind and paints the
 * selection bar. It then draws its button, cuts the width into columns and writes the texts, most
 * of which the Social*Texts functions have built. Font, alignment and colour are state of the
 * shared drawer and stay set after a call, so the order of the calls matters and a helper that
 * changes the colour obliges the next step to set it again.
 */
#include "frontend/UISocialDraw.h"

#include "analytics/SocialNodes.h"
#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/LocValues.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIButton.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "render/Texture.h"
#include "social/PhotoCache.h"

#include <algorithm>
#include <string>

namespace vost {

namespace UIDraw {

namespace {

// Values of a challenge's m_iType. A type that is neither of these gets no icon, no score box and
// no chapter line, but its name and side label are still written.
constexpr u32 kChallengeScore = 1;
constexpr u32 kChallengeAchievement = 2;
// Values of a challenge's m_iState. They only choose the side label here; another state leaves the
// label empty and Write then skips it.
constexpr i32 kStatePending = 1;
constexpr i32 kStateCompleted = 2;
constexpr i32 kStateDeclined = 3;

/// The selection while the keys select, the press otherwise.
float Highlight(const SUIDrawContext& context, const UIButton& button) {
  // Only one of the two values is read, so a press does not show while the selection fade is above
  // zero.
  return SelectionFade(context) > 0.0f ? button.m_fSelection : button.m_fPress;
}

// The size stops at zero, so a box 10 wide inset by 8 comes out 0 wide and not -6. The corner
// still moves by the full inset.
Rect Inset(const Rect& r, float dx, float dy) {
  return {r.x + dx, r.y + dy, std::max(r.width - 2.0f * dx, 0.0f), std::max(r.height - 2.0f * dy, 0.0f)};
}

/// Columns of `area` ending at the cumulative `splits` of its width.
TArray<Rect> Columns(const Rect& area, std::initializer_list<float> splits) {
  // Each split is the right edge of its column, so the splits must ascend or a width turns
  // negative. For an area 1000 wide, {0.12, 0.3, 0.78, 1.0} gives columns at 0, 120, 300 and 780
  // with widths 120, 180, 480 and 220.
  TArray<Rect> out;
  float from = 0.0f;
  for (float to : splits) {
    out.Append(Rect{area.x + from * area.width, area.y, (to - from) * area.width, area.height});
    from = to;
  }
  return out;
}

// Takes the finished text out of the builder. Do this before the builder's next Start; that is how
// one builder serves several texts in a row.
StringW Built(const CTextBuilder& text) { return StringW(text.GetText()); }

// Draws in whatever colour is set at the time. An empty text returns before the font and alignment
// are touched, so a caller can't count on Write having set them.
void Write(CDraw2D& draw, const StringW& text, i32 font, i32 align, float x, float y, float width) {
  if (text.IsEmpty()) return;
  draw.SetFont(font);
  draw.m_iAlign = align;
  draw.GetTextBuilder().Start(text.GetCStr()).WriteFitted(x, y, width, 0);
}

/// The common start; the row's node of kind T, or null, drawing nothing,
/// when the node is gone or of another kind.
template <typename T>
const T* BeginRow(SUIDrawContext& context, const SSocialRowView& row) {
  if (!context.m_pDraw || !row.m_pButton) return nullptr;
  const T* node = KindCast<T>(row.m_Node.GetNode());
  if (!node) return nullptr;
  // The bar goes first so that the row's button is painted over it and only its rim shows. It can
  // leave its own faded colour behind, hence the reset to plain white right after.
  SelectionBar(context, row.m_pButton->m_Rect, row.m_pButton->m_fSelection);
  context.m_pDraw->m_uColor0 = PackWhite(context.m_fAlpha);
  return node;
}

/// The row's long button in `state`; its long part and side button.
TArray<Rect> LongRow(SUIDrawContext& context, const SSocialRowView& row, i32 state) {
  return DrawLongButton(*context.m_pDraw, row.m_pButton->m_Rect, state, context.m_fAlpha,
                        Highlight(context, *row.m_pButton));
}

/// "ui_hud_score" over the score, in the box inset 20 s by 10 s.
void ScoreBox(CDraw2D& draw, const Rect& box, const StringW& score) {
  // Right-aligned text is anchored at its right edge, so both texts use r.x + r.width. The label
  // hangs from the top of the box and the score stands on its bottom.
  const Rect r = Inset(box, U(20.0f), U(10.0f));
  Write(draw, Localised("ui_hud_score"), 4, kAlignRight, r.x + r.width, r.y, r.width);
  Write(draw, score, 8, kAlignRight | kAlignBottom, r.x + r.width, r.y + r.height, r.width);
}

/// The side button's label at the centre of the side area inset 4 s.
void SideLabel(CDraw2D& draw, const Rect& side, const StringW& label, i32 font, float narrower) {
  // `narrower` reduces only the width the text must fit in; the centre stays where it was.
  const Rect r = Inset(side, U(4.0f), U(4.0f));
  Write(draw, label, font, kAlignCentre, r.x + 0.5f * r.width, r.y + 0.5f * r.height, r.width - narrower);
}

// Without services the challenges count as offered, so a friend's row then keeps its side button.
bool ChallengesOffered(const SUIContext& context) {
  return !context.m_pServices || context.m_pServices->CanChallenge();
}

}  // namespace

void SocialPhoto(CDraw2D& draw, const Rect& rect, const StringW& playerId, float alpha, CPhotoCache* cache) {
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(alpha);
  // The disc's radius follows the width alone: a rect 100 wide, with 8 s equal to 8 pixels, leaves
  // 84 and a radius of 42. The rect should therefore be at least as high as it is wide.
  const Rect inner = Inset(rect, U(8.0f), U(8.0f));
  const Vec2 centre{inner.x + 0.5f * inner.width, inner.y + 0.5f * inner.height};
  if (!cache) cache = CPhotoCache::Get();
  CTexture* photo = cache ? cache->GetPhoto(playerId) : nullptr;
  // A missing photo, or a missing cache, ends here with the default picture, which is drawn
  // without the frame.
  if (!photo) {
    draw.DrawTile(centre, Image(EUIImage::ICON_PROFILEDEFAULT), 0, 0);
    return;
  }
  draw.DrawTexturedCircle(photo, 0, centre.x, centre.y, 0.5f * inner.width,
                          0.5f * static_cast<float>(photo->GetWidth()));
  draw.DrawTile(centre, Image(EUIImage::FRAME_PROFILEIMG), 0, 0);
}

void SelectionBar(SUIDrawContext& context, const Rect& rect, float selection) {
  CDraw2D& draw = *context.m_pDraw;
  // Three factors multiply: an opacity of 1, a gamepad fade of 0.5 and a selection of 0.5 give a
  // bar at 0.25. The alignment is cleared before the early return, so it is 0 afterwards whether
  // or not a bar was drawn.
  const float f = SelectionFade(context) * selection;
  draw.m_iAlign = 0;
  if (f <= 0.0f) return;
  draw.m_uColor0 = PackWhite(context.m_fAlpha * f);
  CPlateTile* edge = Image(EUIImage::FRAME_SELEDGE);
  // The bar sticks out 20 s on both sides, hence 40 s more width. One edge tile serves both ends,
  // mirrored for the right one.
  draw.DrawBarUIScaled(Vec2{rect.x - U(20.0f), rect.y - U(20.0f) + U(3.0f)}, edge, Image(EUIImage::FRAME_SELSTRAIGHT),
                       edge, 0, 0, kTileMirrorX, rect.width + U(40.0f));
}

// --- The rows' texts ------------------------------------------------------------------------

SSocialRowTexts SocialScoreTexts(IGameServices* services, const CDBLeaderboardScore& score) {
  SSocialRowTexts out;
  CTextBuilder text;
  out.m_sRank = Built(text.Start("#").AppendUInt(score.m_uRank));
  // The name table is keyed by the narrow ID, each unit cut to 8 bits.
  std::string narrow;
  // The null test covers a string without a buffer. A unit such as 0x0141 becomes 0x41, so IDs
  // that differ only in their high bytes share one key.
  for (const char16_t* c = score.m_sPlayerId.GetCStr(); c && *c; ++c) narrow += static_cast<char>(*c & 0xFF);
  const String id(narrow.c_str());
  CPlatform* platform = services ? services->GetPlatform() : nullptr;
  CLeaderboards* network = platform ? platform->GetLeaderboards() : nullptr;
  // A missing platform or network and an unknown ID all end in the same placeholder. The texts are
  // built again at every draw, so a name that arrives later replaces it without further work.
  if (!network || !network->GetWideString(id, out.m_sName)) out.m_sName = StringW(u"...");
  text.Start(Localised("ui_floor").GetCStr()).Append(" ");
  // Zero stands for a score without a context and must be caught before decoding, or it would be
  // shown as a real floor. Decoded floors count from 0, so floor 4 is written as 5.
  if (score.m_uUserData == 0) {
    text.Append("?");
  } else {
    text.AppendUInt(GetScoreContextFloor(static_cast<u32>(score.m_uUserData)) + 1);
  }
  out.m_sLine = Built(text);
  // Only the low half of the score survives the casts: 4294967301 is written as 5.
  out.m_sScore = Built(text.Start().AppendNumberW(static_cast<i32>(static_cast<u32>(score.m_iScore)), 0));
  return out;
}

SSocialRowTexts SocialFriendTexts(const CDBFriend& node) {
  SSocialRowTexts out;
  i64 score = 0;
  u32 rank = 0;
  String board;
  // This one answer decides the rank, the score and the side label, and `rank` and `score` are
  // used only when it is true. UIFriendItem::Activate makes the same test, so the label matches
  // what a tap does; change both together.
  const bool hasScore = GetScoreContextInfo(node, score, rank, board);
  CTextBuilder text;
  text.Start("#");
  out.m_sRank = Built(hasScore ? text.AppendUInt(rank) : text.Append("---"));
  out.m_sName = node.m_sDisplayName;
  out.m_sScore = hasScore ? Built(text.Start().AppendNumberFlags(score, 0)) : StringW(u"---");
  out.m_sSide = Localised(hasScore ? "ui_ch_challenge" : "ui_ch_invite");
  return out;
}

SSocialRowTexts SocialChallengeTexts(IGameServices* services, const CDBChallenge& challenge) {
  SSocialRowTexts out;
  out.m_sName = challenge.m_sDisplayName;
  if (challenge.m_iType == kChallengeScore) {
    CTextBuilder text;
    out.m_sScore = Built(text.Start().AppendNumberFlags(challenge.m_iScore, 0));
    // The chapter may be unknown to this game. Its name is then left empty and the line starts at
    // the comma.
    const TSmartPtr<CDB_chapter_def> chapter = GetChapterDef(MakeChapterName(challenge.m_uStageContext));
    const u32 floor = GetScoreContextFloor(static_cast<u32>(challenge.m_uStageContext));
    // Set this before "ui_lb_floor" is looked up, since the line is meant to carry this row's
    // floor. The value is shared by name, so each row sets it again just before use.
    LocValues::SetInt(services, "floor", static_cast<i32>(floor) + 1);
    text.Start(chapter ? chapter->GetDisplayName().GetCStr() : u"");
    text.Append(", ").AppendW(Localised("ui_lb_floor").GetCStr());
    out.m_sLine = Built(text);
  }
  switch (challenge.m_iState) {
    case kStatePending:
      out.m_sSide = Localised("ui_ch_respond");
      break;
    case kStateCompleted:
      out.m_sSide = Localised("ui_ch_completed");
      break;
    case kStateDeclined:
      out.m_sSide = Localised("ui_ch_declined");
      break;
    default:
      break;
  }
  return out;
}

// --- The rows -------------------------------------------------------------------------------

void SocialScoreRow(SUIDrawContext& context, const SSocialRowView& row) {
  const auto* score = BeginRow<CDBLeaderboardScore>(context, row);
  if (!score) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = row.m_pButton->m_Rect;
  const float a = context.m_fAlpha;
  // The tint marks the player's own row and colours only the plate; SocialPhoto sets its own white
  // and the texts get theirs below.
  draw.m_uColor0 =
      score->m_bLocalPlayer && context.m_pSetup ? PackColor(context.m_pSetup->RGB_LBTINT, a) : PackWhite(a);
  DrawLongButtonGray(draw, r);
  SocialPhoto(draw, Rect{r.x, r.y, 0.08f * r.width, r.height}, score->m_sPlayerId, a);
  draw.m_uColor0 = PackWhite(a);
  const SSocialRowTexts texts = SocialScoreTexts(context.m_pServices, *score);
  // With a row 1000 wide and s at 1, the photo takes 0 to 80, the rank 100 to 280 and the name
  // starts at 292. The rank's 180 s limit keeps a long number off the name.
  const float left = r.x + 0.1f * r.width;
  Write(draw, texts.m_sRank, 8, kAlignCentreY, left, r.y + 0.5f * r.height, U(180.0f));
  Write(draw, texts.m_sName, 9, kAlignCentreY, left + U(192.0f), r.y + U(38.0f), 0.65f * r.width);
  Write(draw, texts.m_sLine, 4, 0, left + U(192.0f), r.y + U(73.0f), r.width);
  Write(draw, Localised("ui_hud_score"), 4, kAlignRight, r.x + r.width - U(24.0f), r.y + U(10.0f), r.width);
  Write(draw, texts.m_sScore, 9, kAlignRight | kAlignBottom, r.x + r.width - U(24.0f), r.y + r.height - U(6.0f),
        r.width);
}

void SocialFriendRow(SUIDrawContext& context, const SSocialRowView& row) {
  const auto* node = BeginRow<CDBFriend>(context, row);
  if (!node) return;
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const bool offered = ChallengesOffered(context);
  // When challenges are not offered the button is drawn in state 1, and its side area takes the
  // score in place of a label. The box chosen below must follow the same flag.
  const TArray<Rect> areas = LongRow(context, row, offered ? 0 : 1);
  const TArray<Rect> col = Columns(areas[0], {0.12f, 0.3f, 0.78f, 1.0f});
  SocialPhoto(draw, col[0], node->m_sPlayerId, a);
  draw.m_uColor0 = PackWhite(a);
  const SSocialRowTexts texts = SocialFriendTexts(*node);
  Write(draw, texts.m_sRank, 6, 0, col[1].x + U(8.0f), col[1].y + U(8.0f), col[1].width - U(16.0f));
  Write(draw, texts.m_sName, 7, 0, col[2].x + U(4.0f), col[2].y + U(4.0f), col[2].width - U(8.0f));
  Rect box = col[3];
  if (!offered) {
    box = areas[1];
    box.width = std::max(box.width - U(20.0f), 0.0f);
  }
  ScoreBox(draw, box, texts.m_sScore);
  if (offered) SideLabel(draw, areas[1], texts.m_sSide, 8, 0.0f);
}

void SocialChooseFriendRow(SUIDrawContext& context, const SSocialRowView& row) {
  const auto* node = BeginRow<CDBFriend>(context, row);
  if (!node) return;
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const TArray<Rect> areas = LongRow(context, row, 0);
  const TArray<Rect> col = Columns(areas[0], {0.11f, 0.78f, 1.0f});
  SocialPhoto(draw, col[0], node->m_sPlayerId, a);
  draw.m_uColor0 = PackWhite(a);
  const Rect name = Inset(col[1], U(20.0f), U(10.0f));
  Write(draw, node->m_sDisplayName, 7, 0, name.x, name.y, col[1].width - U(40.0f));
  SideLabel(draw, areas[1], Localised("ui_ch_send_challenge"), 6, 0.0f);
}

void SocialChallengeRow(SUIDrawContext& context, const SSocialRowView& row) {
  const auto* challenge = BeginRow<CDBChallenge>(context, row);
  if (!challenge) return;
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  const TArray<Rect> areas = LongRow(context, row, 0);
  const TArray<Rect> col = Columns(areas[0], {0.12f, 0.78f, 1.0f});
  // Stays null for an unknown type, and the icon's column is then left blank.
  CPlateTile* icon = nullptr;
  if (challenge->m_iType == kChallengeScore) icon = Image(EUIImage::ICON_CHALLENGE_FLOOR);
  if (challenge->m_iType == kChallengeAchievement) icon = Image(EUIImage::ICON_CHALLENGE_ACHIEVEMENT);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(a);
  if (icon) draw.DrawTile(Vec2{col[0].x + 0.5f * col[0].width, col[0].y + 0.5f * col[0].height}, icon, 0, 0);
  const SSocialRowTexts texts = SocialChallengeTexts(context.m_pServices, *challenge);
  const Rect name = Inset(col[1], U(10.0f), U(10.0f));
  Write(draw, texts.m_sName, 7, 0, name.x, name.y, col[1].width - U(20.0f));
  // Tests the same type as SocialChallengeTexts, which fills the score and the chapter line for
  // score challenges only. Without the test other rows would show a score heading with nothing
  // under it.
  if (challenge->m_iType == kChallengeScore) {
    ScoreBox(draw, col[2], texts.m_sScore);
    Write(draw, texts.m_sLine, 3, kAlignBottom, name.x, name.y + name.height, name.width);
  }
  SideLabel(draw, areas[1], texts.m_sSide, 8, U(20.0f));
}

void SocialIconButton(SUIDrawContext& context, const UIButton& button, const char* label, u32 action) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = button.m_Rect;
  // The button's own visibility multiplies the screen's opacity, and the prompt below fades with
  // both.
  const float b = context.m_fAlpha * button.m_fVisibility;
  const float scale = 1.0f + 0.1f * Highlight(context, button);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(b);
  if (label && *label) {
    const float iw = draw.GetTileSize(button.m_pIcon).x;
    draw.DrawTileScaled(scale, Vec2{r.x + 0.5f * iw, r.y + 0.5f * r.height}, button.m_pIcon, 0, 0);
    // With s at 1, a button 300 wide and an icon of 80, the label starts at 90 and has 300 - 90 -
    // 10 = 200 to fit in. A button 100 wide leaves 0, so the icon stands alone.
    const float tx = r.x + iw + U(10.0f);
    const float room = r.x + r.width - tx - U(10.0f);
    if (room > 10.0f) Write(draw, Localised(label), 7, kAlignCentreY, tx, r.y + 0.5f * r.height, room);
  } else {
    draw.DrawTileScaled(scale, Vec2{r.x + 0.5f * r.width, r.y + 0.5f * r.height}, button.m_pIcon, 0, 0);
  }
  const float fade = GamepadFade(context);
  // Action 0 means no prompt and is tested before the bindings are searched. An action without a
  // binding gives null and draws nothing either.
  CPlateTile* prompt = action != 0 && context.m_pSetup && context.m_pSetup->m_pInput
                           ? context.m_pSetup->m_pInput->FindBinding(action)
                           : nullptr;
  if (prompt && fade > 0.0f) {
    draw.m_uColor0 = PackWhite(b * fade);
    draw.DrawTile(Vec2{r.x + 0.5f * r.width, r.y}, prompt, 0, 0);
  }
}

}  // namespace UIDraw

}  // namespace vost
