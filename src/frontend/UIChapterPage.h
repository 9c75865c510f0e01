#pragma once

// UIChapterPage: one chapter's page of the floor-select screen, drawn over
// the chapter's shaft in the 3D backdrop (UIWorld, its owner). A scrolling
// column of floor rows hangs from the shaft point, the screen position of
// the chapter's shaft that the owner updates every frame, so the column
// moves with the camera; a panel beside it describes the chapter (title,
// stars still needed, difficulty, score, stars earned, board standing),
// and arrows step to the neighbouring chapters.
//
// The first tap on an open floor selects it and records chapter and floor
// in the profile; a second tap on the selected floor goes back to the main
// menu (through the owner, which declines while its camera glides), from
// where the floor is started. The key and pad cursor selects without
// recording; confirm records.
//
// The floor list is built by the first draw after construction or Reset,
// from the chapter's "stage_count" held to 0..255; lock states and best
// scores are refreshed from the active profile every update. The chapter
// is held weakly: a page whose chapter node is gone works on the shared
// default chapter.
//
// Counted; the owner holds its pages and outlives them. Main thread only.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIScrollArea.h"

namespace vost {

class CDB_chapter_def;
class IGameServices;
class UIWorld;

class UIChapterPage : public UIGameSubClass {
 public:
  /// Fade change per second.
  static constexpr float kFadeRate = 4.0f;
  /// Selection animation change per second.
  static constexpr float kSelectionRate = 2.0f;
  /// Unlock flash decay per second.
  static constexpr float kFlashDecay = 1.5f;
  /// The most rows a chapter shows: the stage context keeps a floor in one
  /// byte.
  static constexpr i32 kMaxFloors = 255;
  /// Input actions of the bindings.
  static constexpr u32 kActionConfirm = 1;
  static constexpr u32 kActionBack = 6;
  static constexpr u32 kActionPreviousChapter = 7;
  static constexpr u32 kActionNextChapter = 8;
  static constexpr u32 kActionUp = 19;
  static constexpr u32 kActionDown = 20;

  /// One floor's row.
  struct FloorEntry {
    /// Selection animation, unlock flash, lock and best score from the
    /// active profile.
    void Update(float dt, const CDB_chapter_def* chapter);

    UIButton m_Button;
    i32 m_iFloor = 0;
    i32 m_iBestScore = 0;
    /// The chapter's chosen floor; at most one entry of a page.
    bool m_bSelected = false;
    float m_fSelection = 0.0f;
    float m_fUnlockFlash = 0.0f;
  };

  /// `owner` is not counted and outlives the page, as do `services` (the
  /// drawer the rows are laid out for, the social manager's boards, the
  /// text values).
  UIChapterPage(IGameServices& services, CDB_chapter_def* chapter, UIWorld* owner);
  ~UIChapterPage() override;

  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override { (void)event; }
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  /// Drops the floor list; the next draw builds it again.
  void Reset(const Event_PlatformD* event) override;
  /// Showing restores the profile's selection.
  void Show(bool show) override;
  bool OnBack(SUIInputContext& context) override;

  /// The panel, the chapter arrows and the back button, over the scene.
  void DrawOverlay(SUIDrawContext& context);
  void DrawPanel(SUIDrawContext& context, const Rect& panel);

  /// Highlight and selection from the profile when its chapter is this
  /// page's; false otherwise.
  bool RestoreSelection();
  /// Records the entry's floor in the profile; a second press on the
  /// selected floor returns to the main menu. False for a locked floor.
  bool PressFloor(SUIInputContext& context, FloorEntry& entry);
  bool HasPreviousChapter() const;
  bool HasNextChapter() const;
  /// Moves the key and pad cursor to the next open floor, wrapping.
  void StepCursor(SUIInputContext& context, bool forward);

  /// The rows from "stage_count" at their first places in `view`.
  void BuildFloorList(const Rect& view);
  void DrawRowsBackdrop(SUIDrawContext& context, const Rect& rows, const Rect& view);
  void DrawShaftColumn(SUIDrawContext& context, const Rect& column, const Rect& strip);
  /// Three header cells across `rect`, ending at 0.25, 0.75 and 1.0 of its
  /// width, 0.27 of its height.
  static void SplitHeaderColumns(const Rect& rect, Rect (&out)[3]);
  static void DrawFloorEntry(SUIDrawContext& context, const FloorEntry& entry, const CDB_chapter_def* chapter);
  /// The elevator door centred on `centre`, `open` and `lock` 0..1.
  static void DrawFloorDoor(SUIDrawContext& context, const Vec2& centre, float open, float lock, float alpha);

  /// The chapter, or the shared default one when its node is gone.
  TSmartPtr<CDB_chapter_def> GetChapter() const;
  /// Floors the list shows for `stageCount`.
  static i32 FloorCount(i32 stageCount);

  TArray<FloorEntry>& GetFloors() { return m_aFloors; }
  i32 GetHighlight() const { return m_iHighlight; }
  bool IsShown() const override { return m_bShown; }
  float GetFade() const { return m_fFade; }
  void SetFade(float fade) { m_fFade = fade; }
  UIScrollArea& GetListArea() { return m_ListArea; }
  i32 GetScrollTarget() const { return m_iScrollTarget; }
  const Vec2& GetShaftPoint() const { return m_vShaftPoint; }
  void SetShaftPoint(const Vec2& point) { m_vShaftPoint = point; }
  const Rect& GetPanelRect() const { return m_rPanel; }
  UIButton& GetPreviousButton() { return m_PreviousButton; }
  UIButton& GetNextButton() { return m_NextButton; }
  UIButton& GetBackButton() { return m_BackButton; }

 private:
  /// Clears every entry's selected flag and sets it on `index`.
  void SelectOnly(i32 index);
  /// The owner's ReturnToMainMenu with the context's operations.
  bool ReturnToMainMenu(SUIInputContext& context);
  bool StepChapter(i32 delta);

  IGameServices& m_Services;
  TArray<FloorEntry> m_aFloors;
  i32 m_iHighlight = -1;
  bool m_bShown = false;
  float m_fFade = 0.0f;
  UIScrollArea m_ListArea;
  i32 m_iScrollTarget = -1;
  TWeakPtr<CDB_chapter_def> m_Chapter;
  UIWorld* m_pOwner = nullptr;
  UIButton m_PreviousButton;
  UIButton m_NextButton;
  UIButton m_BackButton;
  Vec2 m_vShaftPoint;
  Rect m_rPanel;
};

}  // namespace vost
