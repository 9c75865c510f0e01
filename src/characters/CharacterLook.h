#pragma once

// CCharacterLook: how a character shows and sounds without changing the
// game. Its share of each render pass (the plain body, the x-ray silhouette,
// the main pass tinted by the threat glow, the highlight's outline and
// cloak shimmer), the preparation before the passes, and each awake tick's
// feedback: the threat glow, the hit flash's decay, the dead body's fade,
// the looping idle sound and motion effects, footsteps (noises for the AI,
// sounds or effects by surface), the alert colour and the body-cover sound.
//
// Owned by value by its character, made with the back link and the gear,
// motion and vitals it shows, and living as long as it; the character's
// world-actor overrides hand the passes to it. It owns its two shader
// blocks and its effect slots' sounds and instances; the character's
// destructor releases them in its fixed order. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Color.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "sound/SoundHandle.h"

namespace vost {

class CASInstanceEnv;
class CBoundVolume;
class CCharacterGear;
class CCharacterMotion;
class CCharacterVitals;
class CGameCharacter;
class CGameWorld;
class CSGCamera;
class CSGCullContext;
struct SCharacterTick;

/// One footstep or motion effect of a character: a sound when its handle
/// was set up, else an effect.
struct SCharacterFx {
  /// The definition has this entry.
  u8 m_bUsed = 0;
  CSoundHandle m_Sound;
  CDBNodePtr m_FxNode;
  /// Seconds the running effect instance has left.
  float m_fFxTime = 0.0f;
  TSmartPtr<CRefObject> m_pFxInstance;

  /// Nothing for an unused slot; its sound once at `position` when it has
  /// one, else its effect there along the owner's forward axis.
  void Play(CGameCharacter* owner, const Vec3& position) const;
  /// Keeps a looping slot going one more tick at `position`: a sound's hold
  /// is renewed; an effect is made once and lives 0.25 s past its last
  /// renewal.
  void KeepPlaying(CGameCharacter* owner, const Vec3& position);
  /// Whether the slot's tick (its held sound's update, else its effect's
  /// clock) changes nothing while time goes forward, until it is played.
  bool IsIdle() const { return !m_bUsed || (m_Sound.IsActive() ? m_Sound.IsIdle() : !m_pFxInstance); }
};

class CCharacterLook {
 public:
  /// Footstep surfaces ("dirt", "wood", "metal", "stone", "water") and
  /// motion states ("idle", "subidle", "submerge", "submove", "emerge").
  static constexpr u32 kStepFxCount = 5;
  static constexpr u32 kMotionFxCount = 5;
  /// Motion effect slots played by diving and coming up.
  static constexpr u32 kMotionSubmerge = 2;
  static constexpr u32 kMotionEmerge = 4;
  /// The glow pulses by 10 degrees a second, in the character's radians.
  static constexpr float kThreatPulseSpeed = 3.1415f * 10.0f / 180.0f;
  /// The passes a cull context's layer mask selects. The main pass is the
  /// colour bit the world's main mask (0x7cfffff9) carries, as for game
  /// objects; 0x4 is the light-map pass's, where a character draws nothing.
  static constexpr u32 kPassShadow = 0x2;
  static constexpr u32 kPassMain = 0x1;
  static constexpr u32 kPassXRay = 0x1000000;
  static constexpr u32 kPassHighlight = 0x2000000;
  /// Squared distance from the activity focus within which a character is
  /// discovered (45 units).
  static constexpr float kDiscoverRangeSq = 2025.0f;

  // Out of line: the shader blocks' class is known only there.
  /// Made by its character with the siblings its feedback reads: the gear
  /// (held objects placed before the passes), the motion (stance, submerge,
  /// sight point) and the vitals (health, shield, status timers).
  CCharacterLook(CGameCharacter& owner, CCharacterGear& gear, CCharacterMotion& motion, CCharacterVitals& vitals);
  ~CCharacterLook();
  CCharacterLook(const CCharacterLook&) = delete;
  CCharacterLook& operator=(const CCharacterLook&) = delete;

  /// The character's share of one pass, with its first shader block current
  /// throughout: nothing while dormant, without a context, or once a dead
  /// body has faded.
  void Cull(CSGCamera* camera, CSGCullContext* context);
  /// The shadow pass: puppet and held items, unless the character is a faded
  /// body or still undiscovered.
  void CullPlain(CSGCamera* camera, CSGCullContext* context);
  /// The x-ray pass of a live character: its silhouette in the second shader
  /// block under the next draw number.
  void CullSilhouette(CSGCamera* camera, CSGCullContext* context);
  /// The highlight pass, into the context's current block when that is an
  /// instance block; leaves the context's alpha at 1 and its tint white.
  void CullHighlight(CSGCamera* camera, CSGCullContext* context);
  /// 0, touching nothing, while dormant; else the world actor's.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags);
  /// Nothing while dormant; else the pending push, the shield and held items
  /// placed, and a live AI character's bounds widened to its view range.
  void PreRender();
  Color4 GetGlowColor() const { return m_cGlowColor; }

  /// Threat glow, hit flash, dead fade, looping sounds and effects, shield
  /// feed, footsteps, alert colour and the body-cover sound.
  void UpdateFeedback(float dt, const SCharacterTick& tick);
  /// m_uMotionFxBound and m_bIdleSoundSet made again from the motion slots
  /// and the idle sound; whoever binds a slot or sets the sound up calls it.
  void NoteFxBound();
  /// Plays motion slot `slot` once at `position`, and ticks it from then on.
  void PlayMotionFx(u32 slot, const Vec3& position);

 private:
  CGameCharacter& m_Owner;

  // --- Fields, in their order ---------------------------------------------------------
  // First what the tick's feedback and the passes read every time.

 public:
  TSmartPtr<CASInstanceEnv> m_pShaderEnv;
  /// The tint last written and the block it went to: the block's only
  /// writer leaves its line alone while the tint stays.
  const CASInstanceEnv* m_pTintBlock = nullptr;
  Color4 m_cTintWritten;
  Color4 m_cHitFlash{1, 1, 1, 1};
  Color4 m_cAlertColor{0, 0, 0, 0};
  Color4 m_cAlertColorTarget{0, 0, 0, 0};
  float m_fDeadFade = 0.0f;
  float m_fHitFlashTime = 0.0f;
  float m_fThreatGlow = 0.0f;
  float m_fThreatLevel = 0.0f;
  float m_fThreatHealth = 0.0f;
  float m_fThreatPhase = 0.0f;
  float m_fThreatPulseSpeed = kThreatPulseSpeed;
  u8 m_bThreatGlow = 0;
  /// A bit for each motion slot the feedback ticks: set when the slot is
  /// bound or played, cleared when its tick finds it idle.
  u8 m_uMotionFxTicked = (1u << kMotionFxCount) - 1u;
  /// A bit for each motion slot that is bound (its m_bUsed), and whether
  /// the idle sound was set up: the feedback leaves the others' lines
  /// unread. NoteFxBound makes both from the slots and the sound.
  u8 m_uMotionFxBound = 0;
  u8 m_bIdleSoundSet = 0;

  // What is read only at times (a death, a step, a stance change) or in
  // the passes of a character far away.
  u8 m_bInDrawRange = 0;
  u8 m_bDiscovered = 0;
  float m_fDrawFade = 0.0f;
  u8 m_bDeadFade = 0;
  TSmartPtr<CASInstanceEnv> m_pShaderEnv2;
  SCharacterFx m_aStepFx[kStepFxCount];
  SCharacterFx m_aMotionFx[kMotionFxCount];
  u8 m_bWasCrouched = 0;
  CDBNodePtr m_BodyCoverSample;
  CSoundHandle m_IdleSound;
  float m_fHighlightShown = 1.0f;
  Color4 m_cGlowColor{0, 0, 0, 0};

 private:
  void UpdateThreatGlow(float dt);
  void UpdateFootsteps();
  /// The motion slots' ticks, the idle ones left out while time goes forward.
  void TickMotionFx(float dt);
  /// The step sound or effect of the surface under `point`.
  void PlayStep(CGameWorld& world, const Vec3& point, const Vec3& along, float volume);
  void UpdateAlertColour(float dt);
  void UpdateBodyCover(bool dead);

  CCharacterGear& m_Gear;
  CCharacterMotion& m_Motion;
  CCharacterVitals& m_Vitals;
};

}  // namespace vost
