#pragma once

// UIRating: the rating screen's three stars, which show the floor's rating.
// The stage score tracker tells it of each star earned (Fill) and lost
// (MarkLost); the in-game screens reset it and show the pending losses.
//
// It keeps the three star records and the stack of pending losses. A star
// shows its state through the clips registered for its scene; a star
// without clips shows nothing of a state change, as for any star without an
// animation. The pending losses are kept all the same, in their order.
//
// One for the application: the end of start-up makes it (Create) and the
// application context keeps it (CApp::GetRatingScreen). Counted; allocates
// the stack as it grows. Main thread only.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CDraw2D;

class UIRating : public CRefObject {
 public:
  static constexpr u32 kStarCount = 3;
  /// The star states a change may ask for.
  enum EStarState : u32 { kInactive = 0, kActive = 1, kFilled = 2, kLost = 3 };

  /// One star.
  struct SStar {
    /// The clips registered for the star's scene, in the order of the
    /// states; none without a scene.
    u32 m_uEventCount = 0;
    /// Where and how full the last draw showed it.
    Rect m_Cell;
    float m_fFill = 0.0f;
  };

  /// A new screen; null when memory runs out.
  static TSmartPtr<UIRating> Create();

  /// Every star back to the active state; the pending losses stay.
  virtual void Reset();
  /// Shows star `index` filled; nothing for an index of 3 or more.
  virtual void Fill(u32 index);
  /// Pushes `index` on the pending losses unless it is there; with `now`
  /// the most recent pending loss is shown at once.
  virtual void MarkLost(u32 index, bool now);
  /// Shows the most recent pending loss, when there is one.
  virtual void LoseLast();
  /// Draws the stars over the 2D work so far, each in its cell of `area`
  /// (by default a strip a quarter of the view wide, 40 units below its
  /// top), star i filled to `fills[i]` (the caller reads them from the
  /// stage score tracker, CStageStats::GetStarFills, which sits above this
  /// folder). A 2D block that is open is closed first and opened again
  /// afterwards.
  virtual void Draw(CDraw2D* draw, const float (&fills)[kStarCount], const Rect* area);

  /// The three cells of `area`, or of the default strip when it is null.
  static TArray<Rect> GetStarCells(const CDraw2D& draw, const Rect* area);

  const SStar& GetStar(u32 index) const { return m_aStars[index]; }
  u32 GetPendingLossCount() const { return m_aPendingLosses.GetCount(); }
  /// The pending loss `depth` below the top of the stack; 3 past the bottom.
  u32 GetPendingLoss(u32 depth) const;

 protected:
  UIRating() = default;

 private:
  /// Whether a clip was started: none while the star has no clips.
  bool SetStarState(SStar& star, u32 state);
  /// Pops the top pending loss and shows it.
  void PopLoss();

  SStar m_aStars[kStarCount];
  TArray<u32> m_aPendingLosses;
};

}  // namespace vost
