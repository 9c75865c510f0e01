#pragma once

// The social pages' drawing routines: one row drawer per kind of social
// node (a board's score, a friend, a friend to challenge, a received
// challenge), the player photo they share and the social page's toolbar
// buttons. Stateless: a row is drawn from its button (place, press,
// selection), its node, the context's opacity and the game network's photo
// and name caches.
//
// What a row writes is decided apart from where it goes: the Social*Texts
// functions answer a row's texts, which the drawers then place. Names and
// display texts from the game network are plain texts, never formats.
//
// Every row drawer starts alike: the highlight (selection in gamepad mode,
// press otherwise), nothing at all when the row's node is gone, the
// selection bar in gamepad mode, then the row's long button.
//
// Main thread only, inside a frame's draw; the face of the social pages.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBChallenge;
class CDBFriend;
class CDBLeaderboardScore;
class CDraw2D;
class CPhotoCache;
class IGameServices;
struct SUIDrawContext;
struct UIButton;

/// A row of a social list as its drawer sees it: the button and the row's
/// node (null once the node is gone).
struct SSocialRowView {
  const UIButton* m_pButton = nullptr;
  CDBNodePtr m_Node;
};

/// The texts of one row; an empty one is not drawn.
struct SSocialRowTexts {
  StringW m_sRank;
  StringW m_sName;
  /// The floor line of a score, the chapter line of a challenge.
  StringW m_sLine;
  StringW m_sScore;
  /// The side button's label.
  StringW m_sSide;
};

namespace UIDraw {

/// A row drawer: (context, row).
using SocialRowDrawer = void (*)(SUIDrawContext& context, const SSocialRowView& row);

/// The player's photo in `rect` shrunk by 8 s, a disc in a frame; the
/// default picture while the cache has none (the cache then asks for it).
/// Without a cache, the application's.
void SocialPhoto(CDraw2D& draw, const Rect& rect, const StringW& playerId, float alpha, CPhotoCache* cache = nullptr);
/// The gamepad selection bar over `rect` at `alpha` x fade x selection.
void SelectionBar(SUIDrawContext& context, const Rect& rect, float selection);

void SocialScoreRow(SUIDrawContext& context, const SSocialRowView& row);
void SocialFriendRow(SUIDrawContext& context, const SSocialRowView& row);
void SocialChooseFriendRow(SUIDrawContext& context, const SSocialRowView& row);
void SocialChallengeRow(SUIDrawContext& context, const SSocialRowView& row);
/// A toolbar button: its icon, growing a tenth when highlighted, with the
/// localised `label` beside it when there is room (the icon alone for an
/// empty key), and the prompt of `action` in gamepad mode (none for 0).
void SocialIconButton(SUIDrawContext& context, const UIButton& button, const char* label, u32 action = 0);

/// "#" and the rank; the name the game network's name table holds for the
/// narrow "playerid" ("..." for none); the localised "ui_floor", a space and
/// the floor from 1 ("?" for no context); the low 32 bits of the score. The
/// name table is the game network's of `services`' platform ("..." without).
SSocialRowTexts SocialScoreTexts(IGameServices* services, const CDBLeaderboardScore& score);
/// "#" and the rank, or "#---" without a best score; the display name; the
/// score or "---"; "ui_ch_challenge", or "ui_ch_invite" without a score.
SSocialRowTexts SocialFriendTexts(const CDBFriend& node);
/// The issuer's name; for a score challenge (type 1) the chapter's name,
/// ", " and "ui_lb_floor" with "floor" set, and the score; the state's
/// label ("ui_ch_respond", "ui_ch_completed", "ui_ch_declined", else none).
/// "floor" is set in `services`' text values.
SSocialRowTexts SocialChallengeTexts(IGameServices* services, const CDBChallenge& challenge);

}  // namespace UIDraw

}  // namespace vost
