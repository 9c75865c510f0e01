#pragma once

// UIRating: the rating screen's three stars, which show the floor's rating.
// The stage score tracker tells it of each star earned (Fill) and lost
// (MarkLost) through its face below the running floor (IRatingStars,
// notices/RatingStars.h); the in-game screens reset it and show the pending
// losses.
//
// It keeps the three star records and the stack of pending losses. Each
// star is a private copy of the scene "nuke" of "/game.ui.rating" with its
// camera and animation node, its own particle manager and two effects
// played at the scene's "Emitter" ("/game.fx.env.frontend_rating_get" when
// it fills, "/game.fx.env.frontend_rating_lost" when it is lost), whose
// particles only that star draws; a state change plays the clip of that
// state (the nine clips of the registration table that the scene has, found
// by name), and a clip that ends runs on into the clip that follows it. A
// star without clips shows nothing of a state change; the pending losses
// are kept all the same, in their order.
//
// One for the application: the end of start-up makes it (Create) and the
// application context keeps it (CApp::GetRatingScreen). Counted; allocates
// the stack as it grows. Main thread only.

#include "database/DBNodePtr.h"
#include "effects/DBGameFXSequence.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "notices/RatingStars.h"
#include "particles/ParticleManager.h"
#include "platform/PlatformEvents.h"
#include "scenegraph/SGAnimClip.h"

#include <memory>

namespace vost {

class CDraw2D;
class CEngineGameApp;
class CSGAnimation;
class CSGCamera;
class CSGGroup;
class CSGObject;
class CUISoundBank;
class IGameServices;
class UIRating;

/// A clip a star's scene has: the clip that follows it when it ends and the
/// clip that shows a loss while it plays (empty for none).
struct UIRatingAnimEvent {
  String m_sName;
  i32 m_iClip = -1;
  String m_sNext;
  String m_sLost;
};

/// Told by a star's clips when one ends; the star's next clip starts at the
/// end of the widget's update.
class UIRatingClipListener : public CRefObject, public IAnimClipListener {
 public:
  UIRatingClipListener(UIRating* owner, u32 star) : m_pOwner(owner), m_uStar(star) {}
  void OnClipFinished(CSGAnimClip* clip) override;
  void OnClipEvent(SAnimEvent* event) override { (void)event; }

 private:
  UIRating* m_pOwner;
  u32 m_uStar;
};

/// An effect a star plays: a copy of an effect definition's sequence that
/// belongs to no effects container, updated by the widget into the star's
/// own particles. Without an instance it never plays.
class UIRatingFX {
 public:
  /// A copy of the "instance" sequence of `path` in `app`'s database at
  /// `position`, its emitters joining `particles`; none when the definition
  /// has no sequence.
  void Create(CEngineGameApp* app, const char* path, const Vec3& position, CParticleManager* particles);
  /// Starts the effect over; nothing without an instance.
  void Play();
  /// While active, moves the effect on by `dt`; it is inactive again once
  /// done.
  void Update(float dt);
  /// Drops the instance (before the particle manager its emitters use).
  void Release();

  CDBGameFX_Sequence* GetInstance() const { return m_spInstance.Get(); }
  bool IsActive() const { return m_bActive; }

 private:
  TSmartPtr<CDBGameFX_Sequence> m_spInstance;
  bool m_bActive = false;
};

class UIRating : public CRefObject, public IRatingStars {
 public:
  /// The star states a change may ask for.
  enum EStarState : u32 { kInactive = 0, kActive = 1, kFilled = 2, kLost = 3 };

  static constexpr const char* kPath = "/game.ui.rating";
  static constexpr const char* kLostFX = "/game.fx.env.frontend_rating_lost";
  static constexpr const char* kGainFX = "/game.fx.env.frontend_rating_get";
  /// The clips a star registers, in order: the first four are the states'.
  static constexpr u32 kEventCount = 9;

  /// One star.
  struct SStar {
    /// The star's own copy of the scene, its first camera and animation
    /// node (null without them).
    TSmartPtr<CSGGroup> m_spScene;
    TSmartPtr<CSGCamera> m_spCamera;
    CSGAnimation* m_pAnimation = nullptr;
    /// The registered clips, in table order.
    TArray<UIRatingAnimEvent> m_aEvents;
    TSmartPtr<UIRatingClipListener> m_spListener;
    CDBNodePtr m_EventsNode;
    /// The star's own particles (with the particle materials loaded) and
    /// the effects that feed them; null when memory ran out.
    std::unique_ptr<CParticleManager> m_pParticles;
    UIRatingFX m_LostFX;
    UIRatingFX m_GainFX;
    /// The clip to run on into at the end of the update; -1 for none.
    i32 m_iNextClip = -1;
    /// Where and how full the last draw showed it.
    Rect m_Cell;
    float m_fFill = 0.0f;
  };

  /// A new screen with its stars set up from "/game.ui.rating" of
  /// `services`' database (`services` outlive it); null when memory runs
  /// out.
  static TSmartPtr<UIRating> Create(IGameServices& services);
  ~UIRating() override;

  /// Advances every star's clips, particles and playing effects.
  virtual void Update(float dt);
  /// A test key: the characters 'a' to 'd' put the first star in state 0
  /// to 3; other codes do nothing.
  virtual void ApplyEventCode(const Event_Key& event);

  /// Every star back to the active state; the pending losses stay.
  void Reset() override;
  /// Shows star `index` filled; nothing for an index of 3 or more.
  void Fill(u32 index) override;
  /// Pushes `index` on the pending losses unless it is there; with `now`
  /// the most recent pending loss is shown at once.
  void MarkLost(u32 index, bool now) override;
  /// Shows the most recent pending loss, when there is one.
  void LoseLast() override;
  /// Draws the stars over the 2D work so far, each in its cell of `area`
  /// (by default a strip a quarter of the view wide, 40 units below its
  /// top), star i filled to `fills[i]` (the caller reads them from the
  /// stage score tracker, CStageStats::GetStarFills, which sits above this
  /// folder). A 2D block that is open is closed first and opened again
  /// afterwards.
  virtual void Draw(CDraw2D* draw, const float (&fills)[kStarCount], const Rect* area);

  /// Shows `fill` (clamped to 0..1) in the texture of every game material of
  /// `scene` that scrolls its UVs (flag 0x80): their offset becomes
  /// (fill / 2, 0), so the art shifts by up to half its width. Other
  /// materials keep theirs.
  static void ShowFill(CSGObject* scene, float fill);

  /// The three cells of `area`, or of the default strip when it is null.
  static TArray<Rect> GetStarCells(const CDraw2D& draw, const Rect* area);

  const SStar& GetStar(u32 index) const { return m_aStars[index]; }
  /// The name of the clip star `index` plays; empty for none.
  String GetPlayingClip(u32 index) const;
  u32 GetPendingLossCount() const { return m_aPendingLosses.GetCount(); }
  /// The pending loss `depth` below the top of the stack; 3 past the bottom.
  u32 GetPendingLoss(u32 depth) const;

 protected:
  /// Without services (a stand-in that overrides what it shows) no star is
  /// set up and no sound plays.
  explicit UIRating(IGameServices* services = nullptr);

 private:
  friend class UIRatingClipListener;

  /// The star's scene, camera, clips, listener, particles and effects.
  void InitStar(u32 index);
  /// The star's two effects, at its scene's "Emitter" (the origin without
  /// one).
  static void CreateStarFX(CEngineGameApp* app, SStar& star);
  /// Plays clip `clip` of the star alone; false when it has no such clip.
  static bool PlayOnly(SStar& star, const String& clip);
  /// Whether a clip was started: none while the star has no clips.
  bool SetStarState(SStar& star, u32 state);
  void DrawStar(SStar& star, const CDraw2D& draw);
  /// Pops the top pending loss and shows it.
  void PopLoss();
  CUISoundBank* Sounds() const;

  IGameServices* m_pServices = nullptr;
  SStar m_aStars[kStarCount];
  TArray<u32> m_aPendingLosses;
};

}  // namespace vost
