#pragma once

// CGamePuppet: a character's animated body. Built from the character's
// definition, it owns its own copy of the definition's animation-node
// "scene" (with the clips of its "anim_set"), the bones the character reads
// ("head", "L_foot", "R_foot", "LookAt", owned by the scene) and its own
// copy of the definition's "blend_tree" node (a CDBFXPuppet_BlendTreeInputs)
// whose child "ROOT" is the blend tree that plays the scene's clips.
//
// The character, its AI and its weapons ask for things (move, aim, stand or
// crouch, reload, fire, act, get hit, die, submerge) through the control
// operations; once per frame Update smooths every request, turns the body
// and the legs, decides when the standing body steps towards its aim, plays
// idle variations, writes the channels of the inputs node, advances the
// tree and the clips and moves the scene along the ground. The scene's
// heading and position are the puppet's output. Angles are degrees, with
// 6.283 radians to a turn; "wrap" is one correction step into -180..180.
//
// Random draws go through the platform's random source. Made empty (count
// 0) by its character, which holds it counted, built once, destroyed with
// the character; a puppet whose Build failed is neither updated nor drawn.
// Build loads the definition's resources; Update allocates nothing. Main
// thread only.

#include "characters/Atan2Memo.h"
#include "characters/SinCosMemo.h"
#include "database/DBNodePtr.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDBBlendTreeNode;
class CDBFXPuppet_BlendTreeInputs;
class CFactoryContext;
class CGameCharacter;
class CSGAnimation;
class CSGCamera;
class CSGCullContext;
class CSGObject;
struct CSGSpatialBlock;
class CTexture;

class alignas(64) CGamePuppet : public CRefObject {
 public:
  /// The weapon kind of the charged melee weapon.
  static constexpr i32 kWeaponChargedMelee = 6;
  /// PlayHitReaction's direction codes; any other plays the left one.
  enum EHitDirection : i32 { kHitLeft = 0, kHitRight = 1, kHitBack = 2, kHitFront = 3 };
  /// GetFootstep's bits.
  static constexpr u32 kFootLeft = 1;
  static constexpr u32 kFootRight = 2;

  /// The defaults; the idle timer starts at -2 minus a draw in [0, 5).
  CGamePuppet();
  ~CGamePuppet() override;
  CGamePuppet(const CGamePuppet&) = delete;
  CGamePuppet& operator=(const CGamePuppet&) = delete;

  // --- Building and drawing (GamePuppet.cpp) --------------------------------------

  /// Builds the puppet from the character definition; false when the
  /// definition has no animation-node "scene", one of the four bones is
  /// missing or has no transform, there is no "blend_tree" link or child,
  /// the blend-tree node is no "puppet_input" or has no blend-tree "ROOT".
  /// What was stored before a failure stays, and GetBuildFault says what
  /// was missing. The definition's resources load through `factory` first
  /// (none without).
  bool Build(const CDBNodePtr& definition, CFactoryContext* factory);
  /// Why the last Build failed, naming the node or bone it missed (input
  /// bytes escaped); empty after one that succeeded.
  const String& GetBuildFault() const { return m_sBuildFault; }
  /// A copy, with its whole subtree, of the definition's resource at `url`
  /// when it is an animation node; null otherwise.
  static TSmartPtr<CSGAnimation> CloneScene(const CDBNodePtr& definition, const char* url);
  /// Culls the scene with the definition's texture as the context's first
  /// reskin texture meanwhile; nothing without a context.
  void Cull(CSGCamera* camera, CSGCullContext* context);

  CSGAnimation* GetScene() const { return m_pScene.Get(); }
  CSGObject* GetHeadBone() const { return m_pHead; }
  /// The head bone's spatial block when the bone keeps it as its own
  /// member; null otherwise (the bone's GetSpatial answers then).
  const CSGSpatialBlock* GetHeadBlock() const { return m_pHeadBlock; }
  CSGObject* GetLeftFootBone() const { return m_pLeftFoot; }
  CSGObject* GetRightFootBone() const { return m_pRightFoot; }
  CSGObject* GetLookAtBone() const { return m_pLookAt; }
  bool IsMobile() const { return m_bMobile; }
  bool IsDead() const { return m_bDead; }
  /// Counts every write that may change whether a character lives or is
  /// still there: a puppet dying or coming back, a character's puppet set or
  /// dropped, a character destroyed. An answer made of characters' lives (an
  /// AI's count of its living allies) holds while the count stays. Whoever
  /// writes m_bDead or a character's m_pPuppet calls NoteLifeWrite.
  static u32 GetLifeWrites() { return s_uLifeWrites; }
  static void NoteLifeWrite() { ++s_uLifeWrites; }
  bool IsKnockedOut() const { return m_bKnockedOut; }
  void ClearKnockedOut() { m_bKnockedOut = false; }
  float GetSpeed() const { return m_fSpeed; }
  /// The aim vector in world space.
  const Vec3* GetAimTarget() const { return &m_vAim; }
  CDBFXPuppet_BlendTreeInputs* GetInputs() const { return m_pInputs; }
  CDBBlendTreeNode* GetBlendTree() const { return m_pBlendTree.Get(); }

  // --- Control (PuppetControl.cpp) ---------------------------------------------------
  // "Stops" below: the playing action and idle variation are stopped first.

  /// Stops; the movement wanted: `direction` (any length) and `amount`,
  /// clamped to 0..1.
  void SetMoveInput(const Vec3& direction, float amount);
  void ClearMoveInput() { m_fSpeedTarget = 0.0f; }
  /// Stops; aims along `direction` (the aim yaw target keeps its value for a
  /// direction without a ground component).
  void SetAimDir(const Vec3& direction);
  /// When aiming: stops, and the aim goes back to straight ahead. Inline
  /// tests, as the character's tick asks both every time.
  void StopAiming() {
    if (m_fAimingTarget != 0.0f) StopAimingNow();
  }
  /// An aim was asked for (SetAimDir) and not stopped since; the aim itself
  /// may still be coming up.
  bool IsAimWanted() const { return m_fAimingTarget > 0.0f; }
  /// When not already wanted: stops, and the stance goes towards upright.
  void Stand() {
    if (m_fStanceTarget != 1.0f) StandNow();
  }
  /// When not already wanted: stops, and the stance goes towards crouched.
  void Crouch();
  /// Stops and crouches; the place and direction change nothing else.
  void CrouchAt(const Vec3& position, const Vec3& direction);
  void ClearCover() { m_fCoverTarget = 0.0f; }
  /// Stops; the aim turn rate becomes `aimTurnRate` (0..1); a new kind
  /// zeroes the channels "weapon", "heavy", "grenade" and "melee".
  void SetWeaponKind(i32 kind, float aimTurnRate);
  /// Stops; reloads for `time` seconds.
  void StartReload(float time);
  /// Stops; true starts "fire".
  void SetFiring(bool firing);
  /// Stops; starts "interact".
  void PlayInteract();
  /// Stops; starts the hit reaction from EHitDirection `direction`.
  void PlayHitReaction(i32 direction);
  /// Plays the tree's input `name` as the action; false when that action
  /// plays already (also when neither exists) or the tree has no such input.
  bool PlayAction(const char* name);
  /// Stops the action and the idle variation.
  void StopActions();
  /// Stops; every input back to rest; starts "SPAWNED_FROM_NEST".
  void PlaySpawnedFromNest();
  /// Stops; every input back to rest; starts "SPAWNED_SOMETHING".
  void PlaySpawnedSomething();
  /// Stops; starts "die" and the puppet is dead: upright, still, aim and
  /// legs straight ahead.
  void Die();
  /// Writes the death channels (the fall's yaw, whether it gibs, a random
  /// kill yaw), then Die.
  void DieFalling(const Vec3& fallDirection, bool gib);
  /// Without an action playing: alive again, "die" at rest. With one: only
  /// the action's input goes to rest, and the puppet stays dead.
  void Revive();
  /// The character whose sight point this body's stance and death decide,
  /// told of their changes (CGameCharacter::NoteSightPoint). Not held: the
  /// character holds its puppet alone.
  void SetSightOwner(const CGameCharacter* owner) { m_pSightOwner = owner; }
  void Submerge();
  /// Only when submerged: emerging starts.
  void Emerge();
  /// The scene's local transform becomes `transform`.
  void SetTransform(const Matrix43& transform);
  void SetFaceDir(const Vec3& direction);
  void ClearFaceDir() { m_bFaceDir = false; }
  /// The character's hook before it draws the puppet: nothing to do.
  void OnDraw() {}

  bool IsDying() const;
  bool IsReloading() const { return m_fReloadTime > 0.0f; }
  /// Interacting or reloading.
  bool IsBusy() const;
  /// The tree's "sig_hideweapon" is above 0.1.
  bool IsWeaponHidden() const;
  /// The wanted stance is crouched, and with `targetOnly` clear the current
  /// one too.
  bool IsCrouched(bool targetOnly) const {
    if (targetOnly) return m_fStanceTarget < 0.1f;
    return m_fStance < 0.1f && m_fStanceTarget < 0.1f;
  }
  /// The current stance is upright, and with `currentOnly` clear the wanted
  /// one too.
  bool IsUpright(bool currentOnly) const;
  /// The feet (kFootLeft, kFootRight) that touched down in the last update.
  u32 GetFootstep() const { return m_uFeetDown & ~m_uFeetDownPrev; }
  /// How far the aim is from its target, plus 900 while not fully aiming.
  float GetAimError() const { return (m_fAimYaw - m_fAimYawTarget) + 900.0f * (1.0f - m_fAiming); }
  bool AlwaysFalse() const { return false; }

  // --- The frame (PuppetUpdate.cpp) ---------------------------------------------------

  /// One frame of `dt` seconds.
  void Update(float dt);

  // --- Fields, in their order ----------------------------------------------------------
  // Written directly: the charge by the weapons, the speed scale by the
  // character every update. First, from the object's start (a puppet starts
  // a cache line), what an awake tick reads: its own update, the
  // character's and the AI's questions and requests. After them what only
  // a build, a charge, a facing, a draw or a death reads.

  bool m_bCharging = false;
  bool m_bAimYawWrap = false;
  bool m_bDead = false;
  bool m_bKnockedOut = false;
  bool m_bMobile = false;
  bool m_bFaceDir = false;
  /// The aim yaw at which the standing body turns.
  float m_fAimRotLBThreshold = 0.0f;
  TSmartPtr<CSGAnimation> m_pScene;
  TSmartPtr<CDBBlendTreeNode> m_pBlendTree;
  /// The puppet's copy of the blend-tree node (m_pBlendTreeDef), typed and
  /// not counted.
  CDBFXPuppet_BlendTreeInputs* m_pInputs = nullptr;
  /// The feet's and the head's blocks, kept at Build: a scene node's block
  /// is its own member, so that the tick reads a foot's height or where the
  /// eyes are without the node.
  CSGSpatialBlock* m_pLeftFootBlock = nullptr;
  CSGSpatialBlock* m_pRightFootBlock = nullptr;
  CSGSpatialBlock* m_pHeadBlock = nullptr;
  CSGObject* m_pLookAt = nullptr;
  CSGObject* m_pHead = nullptr;
  u32 m_uFeetDown = 0;
  u32 m_uFeetDownPrev = 0;
  /// Indices of the tree's inputs; -1 when it lacks one.
  i32 m_iInputDie = -1;
  i32 m_iInputInteract = -1;
  /// The named action and the idle variation that play; -1 when none.
  i32 m_iActionInput = -1;
  i32 m_iIdleInput = -1;
  /// A step turn of the body: degrees left and degrees per second.
  float m_fTurnRemaining = 0.0f;
  float m_fTurnRate = 0.1f;
  /// -1..1 for "rotate_lower", and what it decays towards (always 0).
  float m_fTurnSignal = 0.0f;
  float m_fTurnSignalTarget = 0.0f;
  /// How fast the aim yaw follows its target, 0..1.
  float m_fAimTurnRate = 1.0f;
  /// Relative to the body's heading.
  float m_fAimYaw = 0.0f;
  float m_fAimPitch = 0.0f;
  float m_fAimYawTarget = 0.0f;
  float m_fAimPitchTarget = 0.0f;
  /// 1 while aiming is wanted; the current weight follows it.
  float m_fAimingTarget = 0.0f;
  float m_fAiming = 0.0f;
  /// The legs' yaw relative to the body's heading, and that of the movement
  /// wanted.
  float m_fMoveYaw = 0.0f;
  float m_fMoveYawTarget = 0.0f;
  float m_fSpeed = 0.0f;
  float m_fSpeedTarget = 0.0f;
  /// 0.5 walking, 1 running.
  float m_fGait = 0.0f;
  float m_fSpeedScale = 1.0f;
  float m_fMovementSpeed = 0.0f;
  /// Ground speeds of the crouching, walking and running cycles.
  float m_fCrouchAnimVel = 0.0f;
  float m_fWalkAnimVel = 0.0f;
  float m_fRunAnimVel = 0.0f;
  /// 0 crouched to 1 upright.
  float m_fStance = 1.0f;
  float m_fStanceTarget = 1.0f;
  float m_fCover = 1.0f;
  float m_fCoverTarget = 1.0f;
  float m_fReloadTime = 0.0f;
  float m_fReload = 0.0f;
  float m_fIdleTimer = 0.0f;
  /// The look-around motion: phase 0..1 and its velocity -1..1.
  float m_fLookPhase = 0.0f;
  float m_fLookVel = 1.0f;
  /// Since the death animation reached its full weight.
  float m_fDeathTime = 0.0f;
  float m_fSubmerged = 0.0f;
  float m_fEmergeTime = 1.0f;
  /// Scales the scene's rotation rows.
  float m_fScale = 1.0f;
  Vec3 m_vAim{0, 0, 1};
  Vec3 m_vAimDirTarget{0, 0, 1};
  Vec3 m_vAimDirFlat{0, 0, 1};
  Vec3 m_vMoveDirWanted;
  Vec3 m_vMoveDirFlat{0, 0, 1};
  /// The atan2 of the body's heading, kept from the tick before, and the
  /// last of the aim's and the movement's relative yaws: one memo for both,
  /// as a moving character aims where it goes, and SetAimDir, the aim and
  /// the movement of a tick then ask it one question.
  CAtan2Memo m_HeadingAtan;
  CAtan2Memo m_YawAtan;
  /// The sine and cosine of the heading the body was last set to, and of
  /// the legs' yaw the scene last walked along.
  CSinCosMemo m_HeadingSinCos;
  CSinCosMemo m_LegsSinCos;

  static inline u32 s_uLifeWrites = 0;
  /// 0, 0.25, 0.5, 0.75 or 1.
  float m_fCharge = 1.0f;
  i32 m_iWeaponKind = 0;
  Vec3 m_vFaceDir{1, 0, 0};
  CSGObject* m_pLeftFoot = nullptr;
  CSGObject* m_pRightFoot = nullptr;
  TSmartPtr<CTexture> m_pTexture;
  i32 m_iMotionTrack = -1;
  CDBNodePtr m_pDef;
  CDBNodePtr m_pBlendTreeDef;
  i32 m_iInputFire = -1;
  i32 m_iInputDamageLeft = -1;
  i32 m_iInputDamageRight = -1;
  i32 m_iInputDamageBack = -1;
  i32 m_iInputDamageForward = -1;
  i32 m_iSignalAiming = -1;
  i32 m_iSignalHideWeapon = -1;
  i32 m_iInputMelee = -1;
  i32 m_iInputTaskKeyboard = -1;
  i32 m_iInputIdleA = -1;
  i32 m_iInputIdleB = -1;
  i32 m_iInputIdleC = -1;
  i32 m_iInputSpawnedFromNest = -1;
  i32 m_iInputSpawnedSomething = -1;

 private:
  /// The stance target or death changed: the sight owner is told.
  void NoteStance() const;
  /// StopAiming and Stand past their tests.
  void StopAimingNow();
  void StandNow();
  /// Starts input `index` with the weight, duration (-1 unlimited) and fade
  /// speed; nothing for -1.
  void StartInput(i32 index, float weight, float duration, float speed);
  /// Stops the action and the idle variation: each input's weight goes to
  /// 0, its current value stays.
  void StopActionAndIdle();
  /// Back to rest, then `input` with speed `speed`.
  void PlaySpawn(i32 input, float speed);
  /// The yaw of ground direction `direction` relative to the scene's rows:
  /// `flat` becomes its normalised ground part (kept for a direction without
  /// one) and the yaw is that of `flat`. `memo`, when given, keeps the
  /// atan2 of the call before at that place.
  float RelativeYaw(const Vec3& direction, Vec3& flat, CAtan2Memo* memo = nullptr) const;

  /// `bone`'s block when it is the bone's own member (a scene node's), which
  /// stays where it is while the bone lives; null for any other.
  static CSGSpatialBlock* OwnBlock(CSGObject* bone);
  /// Sets GetBuildFault to `format` with the escaped `name`; false.
  bool FailBuild(const char* format, const String& name);

  // The steps of Update.
  void UpdateTimers(float dt);
  void UpdateFeet();
  void UpdateAim();
  /// The movement; `speed` and `rootFactor` are the current speed and the
  /// root-motion factor.
  void UpdateMovement(float dt, float& speed, float& rootFactor);
  void UpdateHeading(float dt, float speed);
  void WriteChannels();
  void UpdateIdle();
  /// The gait and the "move" and "move_speed" channels; the ground speed.
  float UpdateLocomotion(float speed);
  bool IsBusyForIdle() const;

  String m_sBuildFault;
  const CGameCharacter* m_pSightOwner = nullptr;
};

}  // namespace vost
