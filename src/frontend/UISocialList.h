#pragma once

// UISocialList: the scrolling list page of the social screens. It shows
// the children of one database node that the social manager keeps filled
// (scores of a board, friends, received challenges) as a column of row
// buttons under a title, with a scroll bar, selection by touch and by the
// up and down keys, and a centred message when the list is empty or the
// player is not signed in to the game network. A completed tap on a row, or
// the confirm key on the selected one, runs the row's action.
//
// Rows are rebuilt only when the data node's change counter moves (or after
// Reset): the children of the page's row kind, in child order; children of
// other kinds are skipped. An empty collection is repeated every draw until
// rows appear. The page takes input only while its owner holds it focused
// and its strip is not moving; a tap always answers false, so the owner goes
// on with its own buttons.
//
// A page class per list: UIChallengeList, UIFriendList, UILeaderboardList
// (one per chapter) and UIChooseFriendList, each with its row kind, its row
// drawer, its row action (UISocialListItem) and its style flags.
//
// Counted; the owner holds the page counted and the page holds the owner
// weakly. Rows hold their nodes weakly. Main thread only.

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "files/LocString.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIScrollArea.h"
#include "frontend/UISocialDraw.h"
#include "progress/GameDefs.h"

namespace vost {

class UISocialList;

/// A row's action; the base does nothing and answers false.
class UISocialListItem {
 public:
  virtual ~UISocialListItem() = default;
  /// Runs the action; true when it acted (the list then plays
  /// "MENU_action"). `context` carries the sound bank for a refusal.
  virtual bool Activate(UISocialList& list, SUIInputContext& context) {
    (void)list;
    (void)context;
    return false;
  }

  TWeakPtr<CDBNode> m_pNode;
};

/// One row: its button and its action (owned).
struct UISocialListRow {
  UISocialListRow() = default;
  ~UISocialListRow() { delete m_pItem; }
  UISocialListRow(const UISocialListRow&) = delete;
  UISocialListRow& operator=(const UISocialListRow&) = delete;

  UIButton m_Button;
  UISocialListItem* m_pItem = nullptr;
};

class UISocialList : public UIGameSubClass {
 public:
  /// Style bit: long buttons with a side button (else grey long buttons).
  static constexpr u32 kFlagLongButtons = 1;
  /// Style bit: a row action that succeeds hides the owner.
  static constexpr u32 kFlagHideOwner = 2;
  /// Input actions.
  static constexpr u32 kActionConfirm = 1;
  static constexpr u32 kActionUp = 19;
  static constexpr u32 kActionDown = 20;

  /// A list over `services` (which outlive it) showing the rows of `data`.
  UISocialList(IGameServices& services, UIGameSubClass* owner, const CDBNodePtr& data, UIDraw::SocialRowDrawer drawRow,
               u32 flags);
  ~UISocialList() override;

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  /// Always false.
  bool OnTap(SUIInputContext& context) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// The rows are rebuilt on the next draw.
  void Reset(const Event_PlatformD* event) override;
  void Show(bool show) override { m_bShown = show; }
  bool OnBack(SUIInputContext& context) override {
    (void)context;
    return true;
  }
  /// Becoming focused calls OnActivated first.
  void SetFocused(bool focused) override;
  bool IsFocused() const override { return m_bActive; }
  void SetStripPosition(const Vec2& offset, bool moving) override {
    m_vOffset = offset;
    m_bMoving = moving;
  }

  /// The centred message of an empty list.
  virtual void DrawOverlay(SUIDrawContext& context);
  virtual bool IsMoving() const { return m_bMoving; }
  virtual void OnActivated() {}

  void SetTitle(const String& key) { m_Title = CLocString(key); }
  const CLocString& GetTitle() const { return m_Title; }
  u32 GetRowCount() const { return m_aRows.GetCount(); }
  UISocialListRow& GetRow(u32 index) { return *m_aRows[index]; }
  i32 GetSelected() const { return m_iSelected; }
  void SetSelected(i32 row) { m_iSelected = row; }
  const UIScrollArea& GetScroll() const { return m_Scroll; }
  UIScrollArea& GetScroll() { return m_Scroll; }
  const CDBNodePtr& GetData() const { return m_pData; }
  u32 GetFlags() const { return m_uiFlags; }
  /// How often the rows were collected.
  u32 GetRebuildCount() const { return m_uiRebuilds; }
  IGameServices& GetServices() const { return m_Services; }

 protected:
  /// Whether `node` is of the page's row kind.
  virtual bool IsRowNode(CDBNode* node) const = 0;
  /// A new action for a row (null without memory).
  virtual UISocialListItem* MakeItem() const { return new (std::nothrow) UISocialListItem(); }
  /// Confirm on the selected row runs its action.
  virtual bool ConfirmActs() const { return true; }
  /// The page's message for a node without children; none for null.
  virtual const char* GetEmptyKey() const { return nullptr; }
  /// The signed-out message when the page is at rest, focused and empty.
  void DrawSignedOut(SUIDrawContext& context);
  void DrawMessage(SUIDrawContext& context, const String& key);
  bool IsInteractive() const { return m_bShown && m_bActive && !m_bMoving; }
  void SetData(const CDBNodePtr& data) { m_pData = data; }

 private:
  void Rebuild(CDraw2D& draw);
  void ClearRows();
  Vec2 GetCellSize(CDraw2D& draw) const;
  /// Runs row `index`'s action with its sound and the owner's hiding.
  void Activate(u32 index, SUIInputContext& context);

  IGameServices& m_Services;
  TArray<UISocialListRow*> m_aRows;
  i32 m_iSelected = -1;
  bool m_bShown = true;
  float m_fAlpha = 1.0f;
  UIScrollArea m_Scroll;
  CDBNodePtr m_pData;
  CLocString m_Title;
  u32 m_uiChangeCount = ~0u;
  i32 m_iScrollTo = -1;
  bool m_bActive = false;
  bool m_bMoving = false;
  UIDraw::SocialRowDrawer m_pfnDrawRow = nullptr;
  Vec2 m_vOffset;
  TWeakPtr<UIGameSubClass> m_pOwner;
  u32 m_uiFlags = 0;
  u32 m_uiRebuilds = 0;
};

/// Received challenges; a pending one is played.
class UIChallengeList : public UISocialList {
 public:
  UIChallengeList(IGameServices& services, UIGameSubClass* owner, u32 flags);
  bool HasSecondaryButton() const override { return true; }
  /// Asks for the challenges; false.
  bool OnPrimaryButton() override;
  /// Acknowledged; the rows keep the node's order.
  bool OnSecondaryButton() override { return true; }
  void OnActivated() override { OnPrimaryButton(); }

 protected:
  bool IsRowNode(CDBNode* node) const override;
  UISocialListItem* MakeItem() const override;
  const char* GetEmptyKey() const override { return "ui_no_challenges_found"; }
};

/// The friends; a friend is challenged, or invited without a score.
class UIFriendList : public UISocialList {
 public:
  UIFriendList(IGameServices& services, UIGameSubClass* owner, u32 flags);
  bool HasSecondaryButton() const override { return true; }
  /// Asks for the friends; false.
  bool OnPrimaryButton() override;
  bool OnSecondaryButton() override { return true; }

 protected:
  bool IsRowNode(CDBNode* node) const override;
  UISocialListItem* MakeItem() const override;
  const char* GetEmptyKey() const override { return "ui_no_friends_found"; }
};

/// One chapter's board; its rows have no action.
class UILeaderboardList : public UISocialList {
 public:
  UILeaderboardList(IGameServices& services, UIGameSubClass* owner, CDB_chapter_def* chapter, u32 flags);
  /// Asks for the board's first page; true while the chapter lives.
  bool OnPrimaryButton() override;
  void OnActivated() override { OnPrimaryButton(); }
  CDB_chapter_def* GetChapter() const { return m_pChapter.Get(); }

 protected:
  bool IsRowNode(CDBNode* node) const override;
  bool ConfirmActs() const override { return false; }
  const char* GetEmptyKey() const override { return "ui_no_scores_found"; }

 private:
  TWeakPtr<CDB_chapter_def> m_pChapter;
};

/// The friends to challenge with the floor just played.
class UIChooseFriendList : public UISocialList {
 public:
  UIChooseFriendList(IGameServices& services, UIGameSubClass* owner, const CDBNodePtr& friends);

 protected:
  bool IsRowNode(CDBNode* node) const override;
  UISocialListItem* MakeItem() const override;
};

/// Plays a pending challenge: its chapter and floor through "fe_startstage".
class UIChallengeItem : public UISocialListItem {
 public:
  bool Activate(UISocialList& list, SUIInputContext& context) override;
};

/// Challenges the friend on the board of its best score, or invites it.
class UIFriendItem : public UISocialListItem {
 public:
  bool Activate(UISocialList& list, SUIInputContext& context) override;
};

/// Challenges the friend with the floor just finished.
class UIChooseFriendItem : public UISocialListItem {
 public:
  bool Activate(UISocialList& list, SUIInputContext& context) override;
};

}  // namespace vost
