#pragma once

// UISocial: the front end's social screen. A row of list pages the player
// swipes through, one in view at a time: the friends, a board per chapter
// and the received challenges (when the application offers challenges).
// Around them a backdrop, the back button, two side arrows, a dot per page,
// the refresh and sort buttons (for the page in view) and a button that
// jumps to the challenges.
//
// The carousel moves a page at a time in a third of a second, easing in and
// out; every trigger (a flick of more than 10 pixels, an arrow, the left and
// right keys, the challenges button or key) waits until it is at rest. The
// page at rest in view is focused, which makes the challenges and chapter
// pages ask the social manager for their data each time they arrive. While
// the manager waits for the game network the screen is dimmed under a
// spinner; input still works.
//
// Shown, it takes every tap and key; fading, it swallows them; hidden, it
// passes them on. Counted; the front-end root holds it. It owns its pages
// (the page list holds them weakly, they hold it weakly). Main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIPageList.h"

namespace vost {

class CDB_chapter_def;
class CScreenBlur;
class IScreenServices;
class UIChallengeList;
class UIFriendList;
class UILeaderboardList;
class UISocialList;

class UISocial : public UIGameSubClass {
 public:
  static constexpr u32 kActionBack = 6;
  static constexpr u32 kActionLeft = 7;
  static constexpr u32 kActionRight = 8;
  static constexpr u32 kActionChallenges = 18;
  /// Move speed: a move lasts 1/3 s.
  static constexpr float kMoveRate = 3.0f;
  /// Fade rate per second.
  static constexpr float kFadeRate = 4.0f;
  /// A flick moves only beyond this many pixels.
  static constexpr float kFlickDistance = 10.0f;

  /// A new page over `services`, which outlive it (null without memory).
  static TSmartPtr<UISocial> Create(IScreenServices& services);
  explicit UISocial(IScreenServices& services);
  ~UISocial() override;

  /// A board page for `chapter`, titled by its "display_name" key.
  void AddChapterPage(CDB_chapter_def* chapter);

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  void Reset(const Event_PlatformD* event) override;
  void Show(bool show) override { m_bShown = show; }
  bool OnBack(SUIInputContext& context) override;
  virtual void ShowImmediately(bool show);

  bool IsShown() const override { return m_bShown; }
  float GetAlpha() const { return m_fAlpha; }
  float GetPosition() const { return m_fPosition; }
  float GetMoveTimer() const { return m_fMoveTimer; }
  bool IsAtRest() const;
  /// The page nearest m_fPosition.
  i32 GetCurrentIndex() const;
  u32 GetPageCount() const { return m_Pages.GetCount(); }
  UISocialList* GetPage(u32 index) const;
  i32 GetChallengesIndex() const { return m_iChallengesIndex; }
  /// The six buttons: back, challenges, left, right, refresh, sort.
  UIButton& GetBackButton() { return m_BackButton; }
  UIButton& GetChallengesButton() { return m_ChallengesButton; }
  UIButton& GetLeftButton() { return m_LeftButton; }
  UIButton& GetRightButton() { return m_RightButton; }
  UIButton& GetRefreshButton() { return m_RefreshButton; }
  UIButton& GetSortButton() { return m_SortButton; }
  /// Places the buttons in the drawer's viewport and gives them their atlas
  /// images, as every draw does.
  void Layout(CDraw2D& draw);

 private:
  /// Starts a move to `index` when at rest; whether it started.
  bool MoveTo(i32 index);

  IScreenServices& m_Services;
  bool m_bShown = false;
  float m_fAlpha = 0.0f;
  UIButton m_BackButton;
  UIButton m_ChallengesButton;
  UIButton m_LeftButton;
  UIButton m_RightButton;
  UIButton m_RefreshButton;
  UIButton m_SortButton;
  float m_fSpinnerPhase = 0.0f;
  TSmartPtr<CScreenBlur> m_pBackdrop;
  TArray<TSmartPtr<UILeaderboardList>> m_aChapterPages;
  TSmartPtr<UIFriendList> m_pFriendsPage;
  TSmartPtr<UIChallengeList> m_pChallengesPage;
  UIPageList m_Pages;
  float m_fFrom = 0.0f;
  float m_fTo = 0.0f;
  float m_fMoveTimer = 0.0f;
  float m_fPosition = 0.0f;
  i32 m_iChallengesIndex = -1;
};

}  // namespace vost
