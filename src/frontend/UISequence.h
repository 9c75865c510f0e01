#pragma once

// UISequence: the in-game page that lets the player skip a cut-scene. While
// active, the first tap (or the confirm action) fades in a pulsing "tap to
// skip" label in the top-right corner; a touch that starts and ends on the
// label, or confirm while the label is steady, runs the world's script
// "OnEnd". It also relays the end of an animation clip it listens to
// ("OnAnimationEnd") and a clip's named events (the script of that name) to
// the world's scripts. Inactive, it draws and updates nothing and lets
// taps, keys and releases pass; back is always swallowed.
//
// Counted, held by the in-game root; the world weakly. Clips reach it as
// their listener (weakly). Main thread only.

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIGameSubClass.h"
#include "scenegraph/SGAnimClip.h"

namespace vost {

class CGameWorld;
class IGameServices;

class UISequence : public UIGameSubClass, public IAnimClipListener {
 public:
  enum ELabel : i32 { kFadingOut = -1, kSteady = 0, kFadingIn = 1 };
  static constexpr float kFadeInRate = 5.0f;
  static constexpr float kFadeOutRate = 1.5f;
  static constexpr float kShowTime = 4.0f;
  /// The pulse's period is this, not 2 pi.
  static constexpr float kTurn = 6.283f;
  static constexpr float kPulseRate = 7.0f;
  static constexpr const char* kSkipKey = "ui_tap_to_skip";
  static constexpr const char* kEndScript = "OnEnd";
  static constexpr const char* kAnimationEndScript = "OnAnimationEnd";

  /// A new inactive page over `services`, which outlive it; null without
  /// memory.
  static TSmartPtr<UISequence> Create(IGameServices& services);

  /// Active for a cut-scene on `world` (may be null); leaving it stops every
  /// sound. The label keeps its state.
  void Start(bool active, CGameWorld* world);
  bool IsActive() const { return m_bActive; }

  void OnAnimationEnd() override;
  /// Runs the world's script `name`.
  void OnAnimationEvent(const char* name) override;
  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override { (void)SwallowsRelease(event); }
  /// Whether the release is swallowed: while active.
  bool SwallowsRelease(const STouchEvent* event) const;
  bool OnAction(const Event_Key& event, SUIInputContext& context) override;
  bool OnBack(SUIInputContext& context) override;

  // A clip this page listens to.
  void OnClipFinished(CSGAnimClip* clip) override;
  void OnClipEvent(SAnimEvent* event) override;

  float GetLabelAlpha() const { return m_fAlpha; }
  i32 GetLabelState() const { return m_iState; }
  float GetCountdown() const { return m_fCountdown; }
  float GetPhase() const { return m_fPhase; }
  const Rect& GetLabelRect() const { return m_Label; }

 protected:
  explicit UISequence(IGameServices& services) : m_Services(services) {}

 private:
  /// The world's script `name`; nothing without a world or while inactive.
  void RunScript(const char* name);
  void ShowLabel();

  IGameServices& m_Services;
  TWeakPtr<CGameWorld> m_World;
  bool m_bActive = false;
  float m_fAlpha = 0.0f;
  Rect m_Label;
  float m_fPhase = 0.0f;
  float m_fPulseSpeed = 1.0f;
  float m_fCountdown = 0.0f;
  i32 m_iState = kSteady;
};

}  // namespace vost
