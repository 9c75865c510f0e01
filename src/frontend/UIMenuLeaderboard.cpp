/*
 * Draws a leaderboard preview inside a button's rectangle: a titled panel, then the local player's
 * row followed by friends, or a message when there are no friend nodes. Draw gathers its data
 * sources afresh for each call, or takes them from the caller in the second overload. Friend
 * records are filtered out of a database node, turned into texts by RowTexts and drawn in node
 * order without sorting by score. Nothing is kept between draws, so changed scores and newly
 * available photos show up by themselves.
 */
#include "frontend/UIMenuLeaderboard.h"

#include "analytics/SocialNodes.h"
#include "database/DBNode.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIButton.h"
#include "frontend/UIContext.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UISetup.h"
#include "online/LeaderboardRecords.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "render/Texture.h"
#include "social/PhotoCache.h"
#include "social/Social.h"

#include <algorithm>
#include <limits>
#include <new>

namespace vost {

namespace {

// Font indices of the drawer's set. A row is two lines, the rank and the
// score over the name, in a sixth of the panel: the figures take the
// caption font and the name the medium title, so the lines keep apart.
constexpr i32 kFontFigures = 6;
constexpr i32 kFontName = 8;
constexpr i32 kFontMessage = 8;

// The local player's row: a sand tint.
constexpr u32 kOwnRowTint = 0x0073AFAA;

Rect Inset(const Rect& r, float d) {
  return Rect{r.x + d, r.y + d, std::max(0.0f, r.width - 2.0f * d), std::max(0.0f, r.height - 2.0f * d)};
}

// Caps instead of wrapping: 3000000000 becomes 2147483647, not a negative rank.
i32 ToI32(u32 v) { return static_cast<i32>(std::min<u32>(v, std::numeric_limits<i32>::max())); }

}  // namespace

UIMenuLeaderboard::SSources UIMenuLeaderboard::GetSources(IGameServices* services) {
  SSources sources;
  // With no services or no social object m_Friends stays empty, and Draw then shows the message.
  if (CSocial* social = services ? services->GetSocial() : nullptr) sources.m_Friends = social->GetFriendsNode();
  CPlatform* platform = services ? services->GetPlatform() : nullptr;
  sources.m_pNetwork = platform ? platform->GetLeaderboards() : nullptr;
  sources.m_pPhotos = CPhotoCache::Get();
  return sources;
}

Rect UIMenuLeaderboard::ListRect(const Rect& b) {
  // Leaves 40 units for the title and a margin of 10: a panel 300 by 500 units gives a list 280 by
  // 440, starting 50 down and ending 10 above the bottom.
  return Rect{b.x + U(10.0f), b.y + U(40.0f) + U(10.0f), std::max(0.0f, b.width - 2.0f * U(10.0f)),
              std::max(0.0f, b.height - U(40.0f) - 2.0f * U(10.0f))};
}

void UIMenuLeaderboard::Draw(SUIDrawContext& context, const UIButton& button) {
  Draw(context, button, GetSources(context.m_pServices));
}

void UIMenuLeaderboard::Draw(SUIDrawContext& context, const UIButton& button, const SSources& sources) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const float a = context.m_fAlpha;
  UIMainMenu::DrawFramedPanel(context, button.m_Rect, Image(EUIImage::MENU_LEADERBOARD), "ui_leaderboards", false,
                              UIMainMenu::Highlight(button, context), a, true);
  const Rect list = ListRect(button.m_Rect);
  draw.SetFont(kFontMessage);
  draw.m_uColor0 = PackWhite(a);
  draw.m_iAlign = kAlignCentre;
  // This counts child nodes of any kind. If none of them is a CDBFriend, the local player's row is
  // drawn alone; with no children at all, even that row gives way to the message.
  if (sources.m_Friends && sources.m_Friends->GetChildCount() > 0) {
    DrawFriendRows(context, list, CollectFriends(sources.m_Friends), sources, a);
    return;
  }
  CLocString text("ui_no_friends_found");
  draw.GetTextBuilder()
      .Start(text.c_str())
      .WriteWrapped(list.x + 0.5f * list.width, list.y + 0.5f * list.height, list.width, 0);
}

TArray<CDBFriend*> UIMenuLeaderboard::CollectFriends(const CDBNodePtr& node) {
  TArray<CDBFriend*> out;
  if (!node) return out;
  for (u32 i = 0; i < node->GetChildCount(); ++i) {
    // Children of other kinds are skipped. The array holds plain pointers, so it may be used only
    // while the node keeps its children; in Draw the sources hold the node meanwhile.
    if (auto* record = KindCast<CDBFriend>(node->GetChild(i))) out.Append(record);
  }
  return out;
}

void UIMenuLeaderboard::DrawFriendRows(SUIDrawContext& context, const Rect& list, const TArray<CDBFriend*>& friends,
                                       const SSources& sources, float alpha) {
  const u32 n = friends.GetCount();
  // The row height depends on the slot count, not on the number of friends, so a short list leaves
  // the lower part of the panel empty.
  const float rowHeight = list.height / static_cast<float>(kRowSlots);
  // Used to find the last row, which gets no separator. With six slots and 5 friends, the last
  // friend has i + 1 = 5 and goes without; with 2 friends both keep theirs.
  const u32 rows = n + 1 > kRowSlots ? n + 1 : kRowSlots;
  const auto row = [&](u32 i) {
    return Rect{list.x, list.y + static_cast<float>(i) * rowHeight, list.width, rowHeight};
  };

  // A player the game network does not know shows an empty row, still
  // marked as his own.
  TSmartPtr<CDBFriend> self(new (std::nothrow) CDBFriend());
  // If the record cannot be allocated, the friends' rows are left out as well.
  if (!self) return;
  CLeaderboardUser user;
  if (sources.m_pNetwork && sources.m_pNetwork->UpdateLocalUser(user)) {
    self->m_sDisplayName = user.m_wstrDisplayName;
    self->m_sPlayerId = user.m_wstrID;
    user.GetScore(self->m_iBestScore, self->m_uRank, self->m_uUserData);
  }
  // The player's own row comes first whatever his rank, so friend i goes into row i + 1.
  DrawFriendRow(context, row(0), *self, true, true, sources.m_pPhotos, alpha);

  for (u32 i = 0; i < n && i < kMaxFriends; ++i) {
    DrawFriendRow(context, row(i + 1), *friends[i], i + 1 < rows - 1, false, sources.m_pPhotos, alpha);
  }
}

UIMenuLeaderboard::SRowTexts UIMenuLeaderboard::RowTexts(const CDBFriend& record) {
  SRowTexts texts;
  i64 score = 0;
  u32 rank = 0;
  String board;
  const bool scored = GetScoreContextInfo(record, score, rank, board);
  CTextBuilder text;
  // The text becomes a StringW before the same builder is started again for the score. A rank of 0
  // means unranked and leaves the string empty, so DrawFriendRow skips it; 12 gives "#12".
  if (rank != 0) texts.m_sRank = StringW(text.Start(u"#").AppendNumberW(ToI32(rank), 0).GetText());
  texts.m_sName = record.m_sDisplayName;
  texts.m_sScore = scored ? StringW(text.Start().AppendNumberFlags(score, 0).GetText()) : StringW(u"---");
  return texts;
}

void UIMenuLeaderboard::DrawFriendRow(SUIDrawContext& context, const Rect& r, const CDBFriend& record, bool separator,
                                      bool highlight, CPhotoCache* photos, float alpha) {
  CDraw2D& draw = *context.m_pDraw;
  const float side = std::max(0.0f, r.height - 2.0f * U(8.0f));
  const Rect photo{r.x + U(8.0f), r.y + U(8.0f), side, side};
  if (highlight) {
    draw.m_iAlign = 0;
    // The tint's top byte is zero, so the alpha can simply be merged in with an or.
    draw.m_uColor0 = MakeDrawColor(alpha, 0.0f, 0.0f, 0.0f) | kOwnRowTint;
    // The bar is drawn before the avatar and texts so that it lies behind them. It is 4 units
    // shorter than its inset asks, which keeps it off the separator: in a row 100 high it spans 6
    // to 90.
    const Rect bar{r.x + U(6.0f), r.y + U(6.0f), std::max(0.0f, r.width - 2.0f * U(6.0f)),
                   std::max(0.0f, r.height - 2.0f * U(6.0f)) - U(4.0f)};
    draw.DrawTile(bar, Image(EUIImage::POPUP_BUTTON), 0, 0);
  }
  DrawAvatar(draw, photo, record.m_sPlayerId, photos, alpha);

  draw.m_uColor0 = PackWhite(alpha);
  const SRowTexts texts = RowTexts(record);
  // The avatar is inset by another 8 units inside its square, so its picture ends 10 units before
  // the text.
  const float tx = r.x + side + U(10.0f);
  const float ty = r.y + U(20.0f);
  // For a row 400 by 100 units, side is 84 and tw is 260, so the scores end 46 units before the
  // row's right edge.
  const float tw = std::max(0.0f, r.width - side - 2.0f * U(10.0f)) - U(36.0f);
  const float th = std::max(0.0f, r.height - 2.0f * U(20.0f));
  CTextBuilder& text = draw.GetTextBuilder();
  if (!texts.m_sRank.IsEmpty()) {
    draw.SetFont(kFontFigures);
    draw.m_iAlign = 0;
    // Rank and score share the upper line, so the rank is cut at 40 percent of the width to leave
    // room for the score. The name has the lower line to itself and is fitted to the full width.
    text.Start(texts.m_sRank.GetCStr()).WriteTruncated(tx, ty, 0.4f * tw, u'.', 0);
  }
  draw.SetFont(kFontName);
  draw.m_iAlign = kAlignBottom;
  text.Start(texts.m_sName.GetCStr()).WriteFitted(tx, ty + th, tw, 0);
  draw.SetFont(kFontFigures);
  draw.m_iAlign = kAlignRight;
  text.Start(texts.m_sScore.GetCStr()).Write(tx + tw, ty, 0);

  draw.m_iAlign = 0;
  if (!separator) return;
  CPlateTile* line = Image(EUIImage::FADING_LINE);
  // The line's own height is used, so its lower edge lies exactly on the row's bottom.
  const float fh = draw.GetTileSize(line).y;
  draw.m_uColor0 = PackWhite(alpha);
  draw.DrawTile(Rect{r.x + U(6.0f), r.y + r.height - fh, r.width - U(12.0f), fh}, line, 0, 0);
}

void UIMenuLeaderboard::DrawAvatar(CDraw2D& draw, const Rect& square, const StringW& playerId, CPhotoCache* photos,
                                   float alpha) {
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(alpha);
  const Rect inner = Inset(square, U(8.0f));
  // Without a cache or a photo the default icon is drawn. The cache is asked again at each draw,
  // so a photo appears once it is available.
  CTexture* photo = photos ? photos->GetPhoto(playerId) : nullptr;
  if (photo) {
    // The part of the texture in use, in texels: a texture 256 wide with a UV width of 0.5 gives
    // 128, and so a source radius of 64.
    const float used = static_cast<float>(photo->GetWidth()) * photo->GetUVRect().width;
    draw.DrawTexturedCircle(photo, 0, inner.x + 0.5f * inner.width, inner.y + 0.5f * inner.height, 0.5f * inner.width,
                            0.5f * used);
    // Drawn after the photo so that the frame covers the circle's edge.
    draw.DrawTileFitted(inner, Image(EUIImage::FRAME_PROFILEIMG), 0);
  } else {
    draw.DrawTileFitted(inner, Image(EUIImage::ICON_PROFILEDEFAULT), 0);
  }
  draw.m_fUniformScale = 1.0f;
}

}  // namespace vost
