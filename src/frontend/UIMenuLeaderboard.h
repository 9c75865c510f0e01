#pragma once

// UIMenuLeaderboard: the main menu's left column, a framed panel that
// previews the player's friends' leaderboard: the local player's row on top,
// highlighted, then up to five friends in the order the social manager
// wrote them, each with rank, photo, name and best score. The whole panel
// is the main menu's leaderboard button.
//
// It only reads: the friends the social manager mirrored under "social"
// ("friends", whose "lb_friend" children are the rows; other children are
// skipped), the game network's answer about the local player and the photo
// cache, which asks for a missing photo by itself. Names and ranks from the
// game network are plain texts, never formats.
//
// Stateless: everything lives for one draw. Main thread only, inside a
// frame's draw.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBFriend;
class CDraw2D;
class CLeaderboards;
class CPhotoCache;
class IGameServices;
struct SUIDrawContext;
struct UIButton;

class UIMenuLeaderboard {
 public:
  /// Row slots the list always reserves, the local player's included.
  static constexpr u32 kRowSlots = 6;
  /// Friends shown at most.
  static constexpr u32 kMaxFriends = 5;

  /// Where the preview reads from; a null member reads nothing.
  struct SSources {
    CDBNodePtr m_Friends;
    CLeaderboards* m_pNetwork = nullptr;
    CPhotoCache* m_pPhotos = nullptr;
  };

  /// The friends of `services`' social manager, their platform's game
  /// network and the photo cache; no friends or network without services.
  static SSources GetSources(IGameServices* services);

  /// The whole panel over the button, at the context's alpha.
  static void Draw(SUIDrawContext& context, const UIButton& button);
  static void Draw(SUIDrawContext& context, const UIButton& button, const SSources& sources);
  /// The local player's row, then the friends' rows in `list`.
  static void DrawFriendRows(SUIDrawContext& context, const Rect& list, const TArray<CDBFriend*>& friends,
                             const SSources& sources, float alpha);
  static void DrawFriendRow(SUIDrawContext& context, const Rect& row, const CDBFriend& record, bool separator,
                            bool highlight, CPhotoCache* photos, float alpha);
  /// The player's photo as a disc in its frame in `square` inset by 8
  /// units; the default picture while there is none.
  static void DrawAvatar(CDraw2D& draw, const Rect& square, const StringW& playerId, CPhotoCache* photos, float alpha);
  /// The node's children that are friends, in child order.
  static TArray<CDBFriend*> CollectFriends(const CDBNodePtr& node);
  /// The list's rectangle inside the panel.
  static Rect ListRect(const Rect& panel);

  /// What a row writes: "#" and the rank (empty for rank 0), the name, and
  /// the best score or "---" without one.
  struct SRowTexts {
    StringW m_sRank;
    StringW m_sName;
    StringW m_sScore;
  };
  static SRowTexts RowTexts(const CDBFriend& record);
};

}  // namespace vost
