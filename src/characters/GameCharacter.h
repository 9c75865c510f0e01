#pragma once

// CGameCharacter ("game_char", "gmCH"): the one class behind every
// character of a floor, the player and every creature or faction member
// alike. Whether touch input or an AI steers it depends only on its
// definition and on whether its game world holds it as the local player.
//
// The character itself is its identity (definition, name, faction, the
// local-player test), its animation puppet and two collision nodes, its
// update order (activity, timers and scripts, then for an awake character
// movement, body, feedback, AI, messages, held gear, loot and spawner) and
// its link to the game world, cached beside the world it was found for:
// set-up and spawn instance in CharacterSetup.cpp, the object and its
// queries in GameCharacter.cpp, the tick in CharacterUpdate.cpp. The rest is
// in components it owns by value, each made with a link back and with the
// siblings it works with: the vitals (health, shield, afflictions, status
// effects, damage and death), the gear (carried weapons, equipment and
// items, pickups, loot), the motion (movement, aim, cover, sight, zones and
// contacts) and the look (drawing, culling and feedback); its script verbs
// and queries are CCharacterVerbs. Everyone else reaches the components,
// the puppet and the AI through GetGear, GetMotion, GetVitals, GetLook,
// GetPuppet and GetAI, and uses them through their operations.
//
// A world makes it empty by its kind name from the "worldobject" registry,
// sets it up from its definition, hands it its spawn locator, updates it
// every frame while it is active, and calls OnDestroy when it removes it.
// Ownership: the character owns its puppet, shield visual, AI controller,
// floating messages and effect instances (counted), its look's shader
// blocks and effect slots, and its two collision nodes, which only
// OnDestroy (or a set-up that fails after making them) ends; the destructor
// never does. Node references (samples, effects, hooks) are counted; the
// touch candidates, zones, checkpoint and spawned creatures are weak.
// Members that may hold objects of several classes (the effect instances,
// the touched item and object) are held through their common base. Carried
// objects are owned by the character, hidden and on the world's inactive
// list; removing one from a list by index removes it from the world too.
// Destruction releases the members in a fixed order (the AI first, the
// carried gear last); the noise sources leave their list, and weak
// references read null. Main thread only.

#include "characters/CharacterGear.h"
#include "characters/CharacterLook.h"
#include "characters/CharacterMotion.h"
#include "characters/CharacterVerbs.h"
#include "characters/CharacterVitals.h"
#include "characters/Noise.h"
#include "characters/ShieldVisual.h"
#include "characters/UIFloatingMessages.h"
#include "database/DBNodePtr.h"
#include "effects/ShotRequest.h"
#include "flow/ScriptManager.h"
#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GridFaces.h"
#include "gameworld/WorldGrid.h"
#include "items/CharacterModifiers.h"
#include "items/GameEquipment.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "objects/CreatureSpawner.h"
#include "scenegraph/SGSpatialBlock.h"
#include "sound/SoundHandle.h"
#include "world/WorldActor.h"

namespace vost {

class CAIController;
class CLocString;
class CDBGameLocator;
struct CDBCommandCall;
class CDBManager;
class CFactoryContext;
class CGamePuppet;
class CGameWorld;
class IGameServices;
class CPhysicsNode;
class CPlateTile;
struct SAttachmentGuard;

/// What one tick of a character may do, built afresh by every Update and
/// handed to its steps.
struct SCharacterTick {
  bool m_bDead = false;
  /// The character sleeps this tick.
  bool m_bInactive = false;
  /// The hit and body nodes take part in queries.
  bool m_bCollidable = true;
  /// The puppet may be moved.
  bool m_bMobile = true;
  /// The character may fire, pick up and stand up.
  bool m_bAble = true;
};

class CGameCharacter : public CWorldActor {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The script hooks taken from the spawning instance, in their order.
  enum EHook : u32 {
    kHookOnDamage,
    kHookOnHealth75,
    kHookOnHealth50,
    kHookOnHealth25,
    kHookOnDeath,
    kHookOnShield75,
    kHookOnShield50,
    kHookOnShield25,
    kHookOnShield0,
    kHookOnShoot,
    kHookOnCrouch,
    kHookCount
  };
  static constexpr u32 kAfflictionCount = CCharacterVitals::kAfflictionCount;
  static constexpr u32 kStatusCount = CCharacterVitals::kStatusCount;
  static constexpr u32 kStatusInvisible = CCharacterVitals::kStatusInvisible;
  static constexpr u32 kStatusSpeedBoost = 3;
  /// The status effect the combo special "damage_boost" starts: the
  /// character's hits do double damage.
  static constexpr u32 kStatusDamageBoost = 4;
  /// The combo special "heat_nullifier": its weapons do not heat up.
  static constexpr u32 kStatusHeatNullifier = CCharacterVitals::kStatusHeatNullifier;
  static constexpr u32 kStatusRespawnCloak = CCharacterVitals::kStatusRespawnCloak;
  static constexpr float kRespawnCloakTime = CCharacterVitals::kRespawnCloakTime;
  static constexpr float kEpsilon = CCharacterVitals::kEpsilon;
  static constexpr u32 kAfflictFxCount = CCharacterVitals::kAfflictFxCount;
  /// Scene layers 0, 1, 2 and 24.
  static constexpr u32 kLayerMask = 0x1000007;

  /// The afflictions that keep a character from shooting: 1, 4, 5, 7, 8, 9
  /// and 11.
  static constexpr u32 kIncapacitatingAfflictions = 0xBB2;
  /// Affliction 2: the character sees everyone as an enemy and shows as
  /// "Insane".
  static constexpr u32 kAfflictionInsane = 2;

  /// Every field at its construction value, the layer mask 0x1000007; no
  /// puppet, AI or collision node until InitFromDef.
  CGameCharacter();
  /// Releases the members: the AI first, the carried gear last. Ends no
  /// collision node: OnDestroy does, before the world lets the character go.
  ~CGameCharacter() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  // --- The object (GameCharacter.cpp) ---------------------------------------------

  /// Whether this character is its game world's local player. Most steps of
  /// a tick ask, so the world's player pointer is found with its world.
  bool IsPlayer() const { return GetGameWorld() && m_pLocalPlayerOf->Get() == this; }
  /// The world when it is a game world, else null. The answer is kept
  /// beside the world it was worked out for: every look and most steps of a
  /// tick ask it, and the type test walks the world's type records.
  CGameWorld* GetGameWorld() const { return m_pWorld == m_pGameWorldOf ? m_pGameWorld : CastGameWorld(); }
  /// The application's services as the game world holds them; null outside
  /// a game world and in a world made without them.
  IGameServices* GetServices() const;
  /// The database of those services; null without them.
  CDBManager* GetWorldDatabase() const;
  /// The resource factory of those services; null without them.
  CFactoryContext* GetFactoryContext() const;

  // --- Its parts ----------------------------------------------------------------------
  // The components live as long as the character; the puppet and the AI may
  // be null (before set-up, after OnDestroy, a character without an AI).

  CCharacterGear& GetGear() { return m_Gear; }
  const CCharacterGear& GetGear() const { return m_Gear; }
  CCharacterMotion& GetMotion() { return m_Motion; }
  const CCharacterMotion& GetMotion() const { return m_Motion; }
  CCharacterVitals& GetVitals() { return m_Vitals; }
  const CCharacterVitals& GetVitals() const { return m_Vitals; }
  CCharacterLook& GetLook() { return m_Look; }
  const CCharacterLook& GetLook() const { return m_Look; }
  CGamePuppet* GetPuppet() const { return m_pPuppet.Get(); }
  CAIController* GetAI() const { return m_pAI.Get(); }
  /// A character built by hand, not from its definition, is given its
  /// puppet and AI here (null for none); the old ones are released.
  void SetPuppet(const TSmartPtr<CGamePuppet>& puppet);
  void SetAI(const TSmartPtr<CAIController>& ai);

  // --- Drawing (CCharacterLook), touches and contacts (CCharacterMotion) -----------

  void Cull(CSGCamera* camera, CSGCullContext* context) override { m_Look.Cull(camera, context); }
  /// The character draws through its puppet's scene: nothing here.
  void Render() override {}
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override {
    return m_Look.UpdateTransformFrom(camera, parent, flags);
  }
  void PreRender() override { m_Look.PreRender(); }
  /// Whether this character's faction is hostile to `other`'s; false for
  /// null or outside a game world.
  bool IsHostileTo(const CGameCharacter* other) const;
  void OnTouch(CWorldObject* other) override { m_Motion.OnTouch(other); }
  void OnContact(const SWorldContact& contact) override { m_Motion.OnContact(contact); }

  // --- Set-up from the definition (CharacterSetup.cpp) ------------------------------

  /// Builds the puppet, the collision nodes, the shield visual and the AI
  /// from the definition, gives the starting gear and binds the effects and
  /// sounds. False, with both collision nodes ended, when the puppet, its
  /// scene or a needed shield visual cannot be made.
  bool InitFromDef() override;
  /// Health and shield figures from the definition; a creature's maximum
  /// health grows with the floor's difficulty. Starts both at their start
  /// values, unclamped.
  void ReadStats();

  // --- The spawn instance (CharacterSetup.cpp) -----------------------------------

  /// Place, start values, scripts and hooks, AI, bounty and counters from
  /// the locator; a null locator reads as an empty one at the identity.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// Puts the character at `transform` at once: no velocity, no pending
  /// push, both collision nodes reinserted, facing its third row.
  void SetTransform(const Matrix43& transform);
  /// Frees the grid cell it holds, ends the puppet and the collision nodes,
  /// empties the carried lists and leaves the world's counters.
  void OnDestroy() override;
  /// Runs the script the spawn instance set for `hook` through the
  /// character's scripts; nothing when it set none, or for a `hook` at or
  /// past kHookCount.
  void RunHook(EHook hook);

  // --- Script commands and queries (CCharacterVerbs) --------------------------------

  /// A console line addressed to the character ("signal", its name, a verb
  /// in any letter case, up to two arguments): 1 when the verb was carried
  /// out or is unknown, 0 when it was rejected, for fewer than three tokens,
  /// and by rule for some verbs ("action" but "interact").
  virtual i32 OnScriptCommand(const CDBCommandCall& call) { return CCharacterVerbs::Run(*this, call); }
  /// A flow-script query, its name in part 1; 0 for an unknown one.
  virtual i32 OnScriptQuery(const TArray<String>& parts) { return CCharacterVerbs::Query(*this, parts); }
  /// A flow script's assignment to a value of the character: nothing.
  virtual void SetScriptValue(const TArray<String>& /*parts*/, const String& /*value*/) {}

  // --- Queries (GameCharacter.cpp) -----------------------------------------------

  /// The scene node's spatial block (GetSpatial's answer), kept beside the
  /// node it was found for: every step of a tick asks where the character
  /// stands, and the node's own lines then stay unread.
  const CSGSpatialBlock* GetSpatialBlock() const {
    return GetSceneNode() == m_pSpatialOf ? m_pSpatialBlock : FindSpatialBlock();
  }
  /// The position and forward rows of the world transform; zero without a
  /// scene node.
  const Vec3& GetPosition() const {
    const CSGSpatialBlock* spatial = GetSpatialBlock();
    return spatial ? spatial->m_World.m_Transform[3] : kNowhere;
  }
  const Vec3& GetForward() const {
    const CSGSpatialBlock* spatial = GetSpatialBlock();
    return spatial ? spatial->m_World.m_Transform[2] : kNowhere;
  }
  /// True without a puppet (before set-up, after OnDestroy), else the
  /// puppet's dead flag.
  bool IsDead() const;
  /// The aiming flag is set and the puppet is not reloading.
  bool IsAiming() const;
  /// Set for the local player once the floor's exit is reached; the chase
  /// camera stops following while it is set.
  void SetExitReached(bool reached) { m_bExitReached = reached ? 1 : 0; }
  bool IsExitReached() const { return m_bExitReached != 0; }
  bool HasStatusEffect(u32 kind) const { return m_Vitals.HasStatusEffect(kind); }
  bool IsAfflicted(u32 kind) const { return m_Vitals.IsAfflicted(kind); }
  float GetHealth() const { return m_Vitals.GetHealth(); }

  // --- Side, faction and relations (GameCharacter.cpp) -------------------------------

  const Vec3& GetRight() const {
    const CSGSpatialBlock* spatial = GetSpatialBlock();
    return spatial ? spatial->m_World.m_Transform[0] : kNowhere;
  }
  const Vec3& GetVelocity() const { return m_Motion.m_vVelocity; }
  const Vec3& GetFacing() const { return m_Motion.m_vFacing; }
  bool IsMoving() const { return m_Motion.IsMoving(); }
  i32 GetFaction() const { return m_iFaction; }
  void SetFaction(i32 faction) {
    m_iFaction = faction;
    NoteSightFacts();
  }
  /// The faction or whether any affliction runs changed: the world's sight
  /// grid reads them again (CSightGrid::NoteFacts).
  void NoteSightFacts() const;
  /// The faction shown to a viewer of `viewerFaction`: insanity, then the
  /// disguises.
  i32 GetApparentFaction(i32 viewerFaction) const;
  /// Relation code toward `other` (1 for none); `level` is the awareness.
  i32 GetRelationTo(const CGameCharacter* other, float* level) const;
  /// Whether a hit by this character may hurt `other`: false for null; with
  /// an AI, whether the AI holds `other` hostile; without one, whether the
  /// faction table makes them hostile.
  bool CanDamage(const CGameCharacter* other) const;
  /// Any of the afflictions 1, 4, 5, 7, 8, 9 or 11 runs.
  bool IsIncapacitated() const { return (m_Vitals.m_uAfflictions & kIncapacitatingAfflictions) != 0; }
  SCharacterModifiers* GetModifiers() { return &m_Modifiers; }
  /// The four base values of the record from the definition: "max_health"
  /// (100), "health_regen" (0), "max_shield" (50), "shield_regen" (1).
  void ReadBaseStats(SCharacterModifiers& record) const;
  /// Hides the collision nodes of `object`, when it is a character, from ray
  /// casts until the guard is popped; guards nest.
  static void PushAttachmentFlag(SAttachmentGuard& guard, CWorldObject* object);
  static void PopAttachmentFlag(SAttachmentGuard& guard);

  // --- Floating messages (GameCharacter.cpp) -------------------------------------

  /// "+" and the amount rounded up, with a burst of heart icons.
  void ShowHealNumber(float amount);
  void ShowFloatingMessage(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                           CPlateTile* iconAfter, float scale, float lifetime);
  void ShowFloatingText(CLocString text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                        CPlateTile* iconAfter, float scale, float lifetime);

  // --- The tick (CharacterUpdate.cpp) ------------------------------------------------

  /// Fade check, activity, timers and scripts, then (awake) movement, body,
  /// feedback, collision switch, AI, messages, held gear, loot delay,
  /// spawner and magnet.
  void Update(float dt) override;
  /// 0 to 1: how present the character is (submerge, cloak, dead fade).
  float GetTimerFraction() const;
  void UpdateActivity(float dt, SCharacterTick& tick);
  /// Cloak, the vitals' timers and the puppet's speed factor.
  void UpdateTimers(float dt, SCharacterTick& tick);

  // --- Messages (GameCharacter.cpp) ---------------------------------------------------

  /// Damage and noise for a living character, then the base's handling;
  /// a character without a puppet, or a dead one, drops every message.
  void OnMessage(CWorldMsg* message) override;

  // --- Set-up operations (CharacterSetup.cpp) -----------------------------------------
  /// A puppet from the character definition the node's "def" names, in place
  /// of the current one; false, changing nothing, when there is none.
  bool ApplyOutfitModel(const CDBNodePtr& node);
  void PlaySpawnedFromNest();
  void PlaySpawnedSomething();
  void SetSlabPlaced(bool placed) { m_bSlabPlaced = placed ? 1 : 0; }
  bool IsSlabPlaced() const { return m_bSlabPlaced != 0; }

  // --- Fields, in their order ---------------------------------------------------------
  // First what an awake character's tick reads every time, its components'
  // hot fields at their heads: a guard's tick touches a few lines of it.

 private:
  /// GetGameWorld's answer, kept with the world it was made for.
  mutable const CWorld* m_pGameWorldOf = nullptr;
  mutable CGameWorld* m_pGameWorld = nullptr;
  /// That world's local player, when there is the world.
  mutable const TWeakPtr<CGameCharacter>* m_pLocalPlayerOf = nullptr;
  /// GetSpatialBlock's answer, kept with the scene node it was found for.
  mutable const CSGObject* m_pSpatialOf = nullptr;
  mutable const CSGSpatialBlock* m_pSpatialBlock = nullptr;

  TSmartPtr<CGamePuppet> m_pPuppet;
  TSmartPtr<CAIController> m_pAI;

 public:
  TSmartPtr<UIFloatingMessages> m_pFloatingMessages;

 private:
  /// The carried gear and the touched item and object; the current weapon
  /// index is hot with them.
  CCharacterGear m_Gear{*this, m_Vitals};

 public:
  CPhysicsNode* m_pHitNode = nullptr;
  CPhysicsNode* m_pBodyNode = nullptr;
  TSmartPtr<CShieldVisual> m_pShieldVisual;

 private:
  /// Drawing and feedback; its hot fields first.
  CCharacterLook m_Look{*this, m_Gear, m_Motion, m_Vitals};
  /// Written by SetFaction alone: the sight grid keeps a copy.
  i32 m_iFaction = 0;
  /// Its affliction bits beside the faction: an AI's own tick reads both.
  CCharacterVitals m_Vitals{*this, m_Gear, m_Motion, m_Look};

 public:
  u8 m_bDormant = 0;

 private:
  CCharacterMotion m_Motion{*this, m_Gear, m_Vitals, m_Look};

 public:
  /// Where the world's sight grid sorted the character: the sort's number
  /// and the character's entry in it (ai/SightGrid.h).
  u32 m_uSightSort = 0;
  u32 m_uSightEntry = 0;
  float m_fKeepActiveTime = 0.0f;
  float m_fPlayerFactor = 0.0f;
  float m_fCloak = 0.0f;
  float m_fCloakShown = 0.0f;
  u8 m_bKindD = 0;
  // The scripts' runner, the spawner and the modifiers are read each tick
  // at their running list, their switch and their movement figures.
  CScriptManager m_Scripts;
  CCreatureSpawner m_Spawner;
  SCharacterModifiers m_Modifiers;

  // What the tick reads only at times (a hit, a death, a step, a dive, a
  // pickup) and what it never reads.
  u8 m_bSlabPlaced = 0;
  CDBNodePtr m_aHookScripts[kHookCount];
  i32 m_iBounty = -1;
  CNoiseSource m_NoiseLeftFoot;
  CNoiseSource m_NoiseRightFoot;
  TWeakPtr<CDBGameLocator> m_pCheckpoint;
  float m_fComboValue = 0.0f;
  i32 m_iScoreValue = 0;
  u8 m_bLimitedHud = 0;
  CDBNodePtr m_InteractFailSample;
  CDBNodePtr m_InteractOkSample;
  CDBNodePtr m_DeathFx;
  CDBNodePtr m_BurnFx;
  CDBNodePtr m_ElectrifyFx;
  CDBNodePtr m_FreezeFx;
  CDBNodePtr m_HitSound;
  CDBNodePtr m_DeathSound;
  u32 m_uMaterial = 0;
  u8 m_bBigDude = 0;
  u8 m_bExitReached = 0;

 private:
  CGameWorld* CastGameWorld() const;
  const CSGSpatialBlock* FindSpatialBlock() const;
  static constexpr Vec3 kNowhere{};

  // The tick's parts (CharacterUpdate.cpp).
  /// The puppet's playback speed before its clamp.
  float GetSpeedFactor() const;

  /// The body and hit sizes and the flags read with them.
  void ReadSizes();
  /// The body capsule and the hit cylinder, placed and in the collision
  /// world; EndBodies ends both.
  bool MakeBodies();
  void EndBodies();
  /// The effect slots, sounds and body material of the "fx" node.
  void BindEffects(const CDBNodePtr& root);
  void ApplyScripts(const CWorldLocator& locator);
};

}  // namespace vost
