#pragma once

// CGameCharacter ("game_char", "gmCH"): the one class behind every
// character of a floor, the player and every creature or faction member
// alike. Whether touch input or an AI steers it depends only on its
// definition and on whether its game world holds it as the local player. It
// carries everything a character is: its animation puppet, its two
// collision nodes, health, shield and their regeneration, afflictions and
// status effects, weapons, equipment and items, its own flow-script runner
// with script hooks, sounds and effects, noise sources for the AI's
// hearing, loot and score values, and its AI controller.
//
// A world makes it empty by its kind name from the "worldobject" registry,
// sets it up from its definition, hands it its spawn locator, updates it
// every frame while it is active, and calls OnDestroy when it removes it.
// Its operations are spread over files by subject: the object itself
// (GameCharacter.cpp), drawing and culling (CharacterDraw.cpp,
// CharacterCull.cpp), queries (CharacterQueries.cpp), script commands
// (CharacterScript.cpp), the instance's end (CharacterInstance.cpp), the
// carried weapons, equipment and items (CharacterGear.cpp,
// CharacterSlots.cpp), pickups and
// interaction (CharacterPickup.cpp) and health, shield and status effects
// (CharacterHealth.cpp). Set-up, the spawn instance, messages and the
// update join with their own files. How it moves, aims, takes cover, sees
// and stands in the level is its motion (m_Motion, CCharacterMotion).
//
// Ownership: the character owns its puppet, shield visual, shader
// environments, AI controller, floating messages and effect instances
// (counted), and its two collision nodes, which only OnDestroy (or a set-up
// that fails after making them) ends; the destructor never does. Node
// references (samples, effects, hooks) are counted; the touch candidates,
// zones, checkpoint and spawned creatures are weak. Members that may hold
// objects of several classes (the effect instances, the touched item and
// object) are held through their common base. Carried
// objects are owned by the character, hidden and on the world's inactive
// list; removing one from a list by index removes it from the world too.
// Destruction releases the members in a fixed order (the AI first, the
// carried gear last); the noise sources leave their list, and weak
// references read null. Main thread only.

#include "characters/CharacterMotion.h"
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
class CDBGameLoadout;
class CLocString;
class WMsg_Damage;
class CASInstanceEnv;
class CMetaData;
class IRandom;
class CDBGameLocator;
class CDBGameWeaponDef;
class CDBGameTrigger;
struct CDBCommandCall;
class CDBManager;
class CFactoryContext;
class CGamePuppet;
class CGameWorld;
class CGameCharacter;
class IGameServices;
struct SGridHit;
class CPhysicsNode;
class CPlateTile;
struct SAttachmentGuard;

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

/// What a hit takes from a character, as ComputeDamage works it out.
struct SDamageResult {
  /// Points off the shield; never below 0.
  float m_fShieldPart = 0.0f;
  /// Points off health; negative for a heal.
  float m_fHealthPart = 0.0f;
  /// Impact surface for the sender's effect; kNoSurface for none.
  u32 m_uSurface = kNoSurface;
  u8 m_bShowNumber = 0;

  static constexpr u32 kNoSurface = 255;
  static constexpr u32 kSurfaceMetal = 2;
};

class CGameCharacter : public CWorldActor {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  // The motion reads and moves the rest of the character through its link.
  friend class CCharacterMotion;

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
  static constexpr u32 kAfflictionCount = 13;
  static constexpr u32 kStatusCount = 7;
  /// The status effect the combo special "damage_boost" starts: the
  /// character's hits do double damage.
  static constexpr u32 kStatusInvisible = 1;
  static constexpr u32 kStatusSpeedBoost = 3;
  static constexpr u32 kStatusDamageBoost = 4;
  /// The combo special "heat_nullifier": its weapons do not heat up.
  static constexpr u32 kStatusHeatNullifier = 5;
  /// After a respawn, for kRespawnCloakTime: cloaked and unharmed.
  static constexpr u32 kStatusRespawnCloak = 6;
  static constexpr float kRespawnCloakTime = 7.0f;
  /// Below this a health, shield or duration counts as nothing.
  static constexpr float kEpsilon = 0.0001f;
  /// Footstep surfaces ("dirt", "wood", "metal", "stone", "water") and
  /// motion states ("idle", "subidle", "submerge", "submove", "emerge").
  static constexpr u32 kStepFxCount = 5;
  static constexpr u32 kMotionFxCount = 5;
  /// Burning, electrified, frozen.
  static constexpr u32 kAfflictFxCount = 3;
  /// Scene layers 0, 1, 2 and 24.
  static constexpr u32 kLayerMask = 0x1000007;
  /// The glow pulses by 10 degrees a second, in the character's radians.
  static constexpr float kThreatPulseSpeed = 3.1415f * 10.0f / 180.0f;

  /// The afflictions that keep a character from shooting: 1, 4, 5, 7, 8, 9
  /// and 11.
  static constexpr u32 kIncapacitatingAfflictions = 0xBB2;
  /// Affliction 2: the character sees everyone as an enemy and shows as
  /// "Insane".
  static constexpr u32 kAfflictionInsane = 2;
  /// Motion effect slots played by diving and coming up.
  static constexpr u32 kMotionSubmerge = 2;
  static constexpr u32 kMotionEmerge = 4;

  /// Every field at its construction value, the layer mask 0x1000007.
  CGameCharacter();
  /// Releases the members: the AI first, the carried gear last.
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

  // --- Drawing, culling, touches and contacts (CharacterDraw.cpp, CharacterCull.cpp) ---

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

  /// The character's share of one pass, with its first shader block current
  /// throughout: nothing while dormant, without a context, or once a dead
  /// body has faded.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  /// The shadow pass: puppet and held items, unless the character is a faded
  /// body or still undiscovered.
  void CullPlain(CSGCamera* camera, CSGCullContext* context);
  /// The x-ray pass of a live character: its silhouette in the second shader
  /// block under the next draw number.
  void CullSilhouette(CSGCamera* camera, CSGCullContext* context);
  /// The highlight pass, into the context's current block when that is an
  /// instance block; leaves the context's alpha at 1 and its tint white.
  void CullHighlight(CSGCamera* camera, CSGCullContext* context);
  /// The character draws through its puppet's scene: nothing here.
  void Render() override {}
  /// 0, touching nothing, while dormant; else the base's.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;
  /// Nothing while dormant; else the pending push, the shield and held items
  /// placed, and a live AI character's bounds widened to its view range.
  void PreRender() override;
  Color4 GetGlowColor() const { return m_cGlowColor; }
  /// Whether this character's faction is hostile to `other`'s; false for
  /// null or outside a game world.
  bool IsHostileTo(const CGameCharacter* other) const;
  /// Touches and contacts are the motion's (CharacterMotion.cpp).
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

  // --- The spawn instance (CharacterInstance.cpp) -----------------------------------

  /// Place, start values, scripts and hooks, AI, bounty and counters from
  /// the locator; a null locator reads as an empty one at the identity.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// Puts the character at `transform` at once: no velocity, no pending
  /// push, both collision nodes reinserted, facing its third row.
  void SetTransform(const Matrix43& transform);
  /// Frees the grid cell it holds, ends the puppet and the collision nodes,
  /// empties the carried lists and leaves the world's counters.
  void OnDestroy() override;
  /// Runs hook `hook` through the character's scripts; nothing when the
  /// script set has none.
  void RunHook(EHook hook);

  // --- Script commands (CharacterCommands.cpp, verbs CharacterVerbs.cpp) ------------

  /// A console line addressed to the character ("signal", its name, a verb
  /// in any letter case, up to two arguments): 1 when the verb was carried
  /// out or is unknown, 0 when it was rejected, for fewer than three tokens,
  /// and by rule for some verbs ("action" but "interact").
  virtual i32 OnScriptCommand(const CDBCommandCall& call);
  /// Puts the character at the cell of the locator named `name`, facing its
  /// look-at cell (or +x), and gives the transform it took; false when the
  /// name is no locator.
  bool PlaceAtLocator(const String& name, Matrix43& transform);
  /// A scripted order of `mode` on the object spawned at the named locator
  /// (follow and shoot fall back to the locator, follow then to a path of
  /// that name); 0 without AI, for an empty name or no target.
  i32 OrderAtTarget(i32 mode, const String& name, const String& priority);
  /// Affliction `kind` for `seconds` (clamped to 0..9000), unless protected;
  /// restarts the effect of burning and electrified.
  void AfflictFromScript(i32 kind, float seconds);

  // --- Script queries (CharacterScript.cpp) -----------------------------------------

  /// A flow-script query, its name in part 1; 0 for an unknown one.
  virtual i32 OnScriptQuery(const TArray<String>& parts);
  /// A flow script's assignment to a value of the character: nothing.
  virtual void SetScriptValue(const TArray<String>& /*parts*/, const String& /*value*/) {}

  // --- Queries (CharacterQueries.cpp) -----------------------------------------------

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
  /// True without a puppet, else the puppet's dead flag.
  bool IsDead() const;
  /// The aiming flag is set and the puppet is not reloading.
  bool IsAiming() const;
  /// Set for the local player once the floor's exit is reached; the chase
  /// camera stops following while it is set.
  void SetExitReached(bool reached) { m_bExitReached = reached ? 1 : 0; }
  bool IsExitReached() const { return m_bExitReached != 0; }
  /// Whether status effect `kind` (0 to 6) runs: its timer is above 0.
  /// False for other kinds. The timer is read only when its bit in
  /// m_uStatuses is set.
  bool HasStatusEffect(u32 kind) const {
    return kind < kStatusCount && (m_uStatuses >> kind & 1u) && m_afStatusTimers[kind] > 0.0f;
  }

  // --- Side, faction and relations (GameCharacter.cpp) -------------------------------

  /// The side row of the world transform.
  const Vec3& GetRight() const {
    const CSGSpatialBlock* spatial = GetSpatialBlock();
    return spatial ? spatial->m_World.m_Transform[0] : kNowhere;
  }
  /// The motion's, read on every AI question.
  const Vec3& GetVelocity() const { return m_Motion.m_vVelocity; }
  const Vec3& GetFacing() const { return m_Motion.m_vFacing; }
  bool IsMoving() const { return m_Motion.IsMoving(); }
  i32 GetFaction() const { return m_iFaction; }
  /// Joins faction `faction`; the world's sight grid keeps it for the looks.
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
  /// Whether this character may hurt `other`.
  bool CanDamage(const CGameCharacter* other) const;
  /// Any of the afflictions 1, 4, 5, 7, 8, 9 or 11 runs.
  bool IsIncapacitated() const { return (m_uAfflictions & kIncapacitatingAfflictions) != 0; }
  SCharacterModifiers* GetModifiers() { return &m_Modifiers; }
  /// The four base values of the record from the definition: "max_health"
  /// (100), "health_regen" (0), "max_shield" (50), "shield_regen" (1).
  void ReadBaseStats(SCharacterModifiers& record) const;
  /// Hides the collision nodes of `object`, when it is a character, from ray
  /// casts until the guard is popped; guards nest.
  static void PushAttachmentFlag(SAttachmentGuard& guard, CWorldObject* object);
  static void PopAttachmentFlag(SAttachmentGuard& guard);

  // --- Carried objects (CharacterGear.cpp) -----------------------------------------

  /// Gives a weapon made from `definition` (nothing with `skipIfCarried`
  /// when one of that definition is carried) and shows its icon and name.
  void GiveWeapon(const CDBNodePtr& definition, bool skipIfCarried);
  void GiveEquipment(const CDBNodePtr& definition);
  /// Makes an item, sets its drop-on-death flag and picks it up.
  void GiveItem(const CDBNodePtr& definition, bool dropOnDeath);
  const TArray<TSmartPtr<CGameWeapon>>& GetWeapons() const { return m_aWeapons; }
  const TArray<TSmartPtr<CGameEquipment>>& GetEquipment() const { return m_aEquipment; }
  const TArray<TSmartPtr<CGameItem>>& GetItems() const { return m_aItems; }
  /// Erase the entry and remove its object from the world; nothing for a
  /// bad index. The current weapon index stays as it was.
  void RemoveWeaponAt(i32 index);
  void RemoveEquipmentAt(i32 index);
  void RemoveItemAt(i32 index);
  /// Null while the current index names no weapon.
  CGameWeapon* GetCurrentWeapon() const;
  CDBGameWeaponDef* GetCurrentWeaponDef() const;
  /// False for a bad index or while dying; true for the current index;
  /// else SelectWeapon.
  bool CanSelectWeapon(i32 index);
  /// One ammunition pickup times `factor` for every weapon; whether any
  /// gained.
  bool AddAmmo(float factor);
  /// Reloads the current weapon when the puppet is free and the magazine
  /// holds fewer rounds than are left and than it takes.
  void StartReload();
  bool IsReloading() const;

  // --- Weapon slots and gear (CharacterSlots.cpp) ----------------------------------

  /// Makes the weapon at `index` current and tells the puppet how to hold
  /// it; false for a bad index.
  bool SelectWeapon(i32 index);
  /// Switches between the first two weapons.
  void SwapWeapon();
  void EquipWeaponWithDef(const CDBNodePtr& definition, bool give);
  void GiveWeaponByName(const String& name);
  /// Replaces the group's weapon of rank `n` by one of `definition`, in its
  /// slot.
  void ReplaceWeapon(const CDBNodePtr& definition, const CDBNodePtr& group, i32 n, bool select);
  void AddWeapon(CGameWeapon* weapon);
  bool AddEquipment(CWorldObject* object);
  /// Takes the object out of the carried lists (first occurrence, order
  /// kept); nothing else changes.
  void RemoveCarried(const CWorldObject* object);
  void RemoveEquipmentOfGroup(const CDBNodePtr& group, i32 n);
  bool HasWeaponWithDef(const CDBNodePtr& definition) const;
  bool HasItemWithDef(const CDBNodePtr& definition) const;
  u32 CountItemsWithDef(const CDBNodePtr& definition) const;
  bool HasAnyWithDef(const CDBNodePtr& definition) const;
  /// Puts a carried item back in the world at the character's feet.
  void DropItemAt(i32 index);
  void DropItemsWithDef(const CDBNodePtr& definition, bool firstOnly);
  void DropWeaponAt(i32 index, const Vec3& position);
  /// Removes carried items of the definition from the world.
  void DiscardGear(const CDBNodePtr& definition, bool firstOnly);

  // --- Pickups and interaction (CharacterPickup.cpp) -------------------------------

  /// The action button: the touched item's pickup, else the interaction.
  void Use();
  void PickUpTarget();
  void OnInteract();
  /// Weapons join the weapons; kept items are carried; consumables act.
  void PickUp(CGameItem* item);
  /// The floor's credit unit times `value`, whole; always true.
  bool AddCredits(bool silent, float value);
  /// Upgrades the current weapon, or the other of the first two.
  bool UpgradeWeapon(bool silent);

  // --- Health, shield and status effects (CharacterHealth.cpp) ---------------------

  float GetHealth() const { return m_fHealth; }
  float GetMaxHealth() const { return m_fMaxHealth; }
  float GetShield() const { return m_fShield; }
  float GetMaxShield() const { return m_fMaxShield; }
  /// `fraction` of the maximum health, at once or over `duration` seconds;
  /// whether health was missing.
  bool Heal(bool silent, float fraction, float duration);
  bool AddShield(float amount);
  /// The respawn refill.
  void FullRestore();
  /// False for kinds outside 0 to 12; from m_uAfflictions.
  bool IsAfflicted(u32 kind) const { return kind < kAfflictionCount && (m_uAfflictions >> kind & 1u); }
  /// Whether any affliction runs, from m_uAfflictions.
  bool IsAnyAfflicted() const { return m_uAfflictions != 0; }
  /// m_uAfflictions' bit for `kind` (below kAfflictionCount) made its
  /// timer's again; every write of a timer is followed by it.
  void NoteAffliction(u32 kind) {
    const u16 bit = static_cast<u16>(1u << kind);
    const bool was = m_uAfflictions != 0;
    m_uAfflictions = m_afAfflictionTimers[kind] > 0.0f ? m_uAfflictions | bit : m_uAfflictions & ~bit;
    if ((m_uAfflictions != 0) != was) NoteSightFacts();
  }
  /// NoteAffliction of every kind.
  void NoteAfflictions() {
    for (u32 kind = 0; kind < kAfflictionCount; ++kind) NoteAffliction(kind);
  }
  /// Affliction `kind`'s timer written, and noted.
  void SetAfflictionTimer(u32 kind, float seconds) {
    m_afAfflictionTimers[kind] = seconds;
    NoteAffliction(kind);
  }
  /// m_uStatuses' bit for `kind` (below kStatusCount) made its timer's
  /// again: set unless the timer is 0 or below. Every write of a status
  /// timer is followed by it.
  void NoteStatus(u32 kind) {
    const u8 bit = static_cast<u8>(1u << kind);
    m_uStatuses = m_afStatusTimers[kind] <= 0.0f ? m_uStatuses & ~bit : m_uStatuses | bit;
  }
  /// NoteStatus of every kind.
  void NoteStatuses() {
    for (u32 kind = 0; kind < kStatusCount; ++kind) NoteStatus(kind);
  }
  /// Status `kind`'s timer written, and noted.
  void SetStatusTimer(u32 kind, float seconds) {
    m_afStatusTimers[kind] = seconds;
    NoteStatus(kind);
  }
  /// Starts or lengthens status effect `kind`; a negative duration ends it.
  bool SetStatusEffect(u32 kind, float duration);
  void ClearStatusEffect(u32 kind);
  /// Timer times rate: 1 at the start, 0 at the end; 0 for other kinds.
  float GetStatusEffectFraction(u32 kind) const;
  /// "+" and the amount rounded up, with a burst of heart icons.
  void ShowHealNumber(float amount);
  /// Hands the text on to the character's floating messages, when it has
  /// them; nothing otherwise.
  void ShowFloatingMessage(const StringW& text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                           CPlateTile* iconAfter, float scale, float lifetime);

  // --- The tick (CharacterUpdate.cpp) ------------------------------------------------

  /// Fade check, activity, timers and scripts, then (awake) movement, body,
  /// feedback, collision switch, AI, messages, held gear, loot delay,
  /// spawner and magnet.
  void Update(float dt) override;
  /// 0 to 1: how present the character is (submerge, cloak, dead fade).
  float GetTimerFraction() const;
  /// Decides whether the character sleeps this tick.
  void UpdateActivity(float dt, SCharacterTick& tick);
  /// Cloak, heal over time, shield and health regeneration, status effects,
  /// afflictions and the puppet's speed factor.
  void UpdateTimers(float dt, SCharacterTick& tick);
  /// Affliction `kind` ran out: its follow-up affliction or effect release.
  void OnAfflictionEnd(i32 kind);

  // --- Feedback (CharacterFeedback.cpp) ---------------------------------------------

  /// Threat glow, hit flash, dead fade, looping sounds and effects, shield
  /// feed, footsteps, alert colour and the body-cover sound.
  void UpdateFeedback(float dt, const SCharacterTick& tick);
  /// m_uMotionFxBound and m_bIdleSoundSet made again from the motion slots
  /// and the idle sound; whoever binds a slot or sets the sound up calls it.
  void NoteFxBound();

  // --- Item magnet and loot (CharacterLoot.cpp) -------------------------------------

  /// The local player pulls items within 3 units towards itself.
  void AttractItems();
  /// Drops the carried drop-on-death items, or else draws from the "loot"
  /// table.
  void DropLoot();

  // --- Damage and death (CharacterDamage.cpp, CharacterDeath.cpp) ---------------------

  /// Damage and noise for a living character, then the base's handling;
  /// a character without a puppet, or a dead one, drops every message.
  void OnMessage(CWorldMsg* message) override;
  /// What the hit would take from shield and health, the surface it struck
  /// and whether a number shows; changes nothing. The sender asks too.
  SDamageResult ComputeDamage(const WMsg_Damage& message) const;
  /// Ten times the message's damage flung from the character.
  void ShowDamageNumber(const SDamageResult& result, const WMsg_Damage& message);
  /// Takes the parts, runs the hooks, tells the shield, the AI and the combo
  /// meter, afflicts, and reacts or dies.
  void ApplyDamage(const SDamageResult& result, const WMsg_Damage& message);
  /// Tells the run's observer of a hit on or by the local player.
  void ReportHurt(const SDamageResult& result, const WMsg_Damage& message) const;
  /// Flash, hit reaction and hit sound of a hit the character survives.
  void ReactToHit();
  /// Death sound, loot, "OnDeath", the fall, the kill count and the death
  /// effect; once.
  void Die(bool gib);
  /// ShowFloatingMessage of a localised text.
  void ShowFloatingText(CLocString text, const Color4& colour, bool stack, CPlateTile* iconBefore,
                        CPlateTile* iconAfter, float scale, float lifetime);

  // --- Afflictions and set-up operations (CharacterAfflictions.cpp, CharacterLoadout.cpp)

  /// Affliction `kind` started, caused by the object of world id `source`:
  /// tells the AI, adds the stun of insanity and stuns, and plays the
  /// burning, frozen and electrified effects.
  void OnAffliction(i32 kind, u32 source);
  /// Slowdown for `seconds` unless protected; the amount is kept always.
  void ApplySlowdown(float amount, float seconds);
  /// Perks, hat, the four weapon slots, gadgets and perk item, the first
  /// weapon, then the figures again.
  void ApplyLoadout(const CDBGameLoadout& loadout);
  /// A puppet from the character definition the node's "def" names, in place
  /// of the current one; false, changing nothing, when there is none.
  bool ApplyOutfitModel(const CDBNodePtr& node);
  /// The puppet's nest-spawn animations; nothing without a puppet.
  void PlaySpawnedFromNest();
  void PlaySpawnedSomething();
  void SetSlabPlaced(bool placed) { m_bSlabPlaced = placed ? 1 : 0; }
  bool IsSlabPlaced() const { return m_bSlabPlaced != 0; }
  /// Dead for more than 2.5 s.
  bool IsDeadLongEnough() const;
  /// Where a dying body falls from `position`: the first free of the eight
  /// ground directions from a random start; (1, 0, 0) when all are blocked.
  Vec3 PickFallDirection(const Vec3& position);
  /// Gives the node when it is an equipment definition; nothing otherwise.
  void EquipGear(const CDBNodePtr& node);

  // --- Fields, in their order ---------------------------------------------------------
  // First what an awake character's tick reads every time (its steps, its
  // AI's questions about it, its held gear), together after the world
  // object's own fields: a guard's tick then touches a few lines of the
  // character rather than one or two for each step.

 private:
  /// GetGameWorld's answer, kept with the world it was made for.
  mutable const CWorld* m_pGameWorldOf = nullptr;
  mutable CGameWorld* m_pGameWorld = nullptr;
  /// That world's local player, when there is the world.
  mutable const TWeakPtr<CGameCharacter>* m_pLocalPlayerOf = nullptr;
  /// GetSpatialBlock's answer, kept with the scene node it was found for.
  mutable const CSGObject* m_pSpatialOf = nullptr;
  mutable const CSGSpatialBlock* m_pSpatialBlock = nullptr;

 public:
  TSmartPtr<CGamePuppet> m_pPuppet;
  TSmartPtr<CAIController> m_pAI;
  TSmartPtr<UIFloatingMessages> m_pFloatingMessages;
  TArray<TSmartPtr<CGameWeapon>> m_aWeapons;
  TArray<TSmartPtr<CGameEquipment>> m_aEquipment;
  TWeakPtr<CWorldObject> m_pTouchItem;
  TWeakPtr<CWorldObject> m_pTouchObject;
  CPhysicsNode* m_pHitNode = nullptr;
  CPhysicsNode* m_pBodyNode = nullptr;
  TSmartPtr<CShieldVisual> m_pShieldVisual;
  TSmartPtr<CASInstanceEnv> m_pShaderEnv;
  /// The tint last written and the block it went to: the block's only
  /// writer leaves its line alone while the tint stays.
  const CASInstanceEnv* m_pTintBlock = nullptr;
  Color4 m_cTintWritten;
  Color4 m_cHitFlash{1, 1, 1, 1};
  Color4 m_cAlertColor{0, 0, 0, 0};
  Color4 m_cAlertColorTarget{0, 0, 0, 0};
  i32 m_iCurrentWeapon = -1;

 private:
  /// Written by SetFaction alone: the sight grid keeps a copy.
  i32 m_iFaction = 0;

 public:
  /// A bit per running affliction timer (1 << kind), beside the faction: an
  /// AI's own tick reads both, and the thirteen timers lie on lines of their
  /// own. NoteAffliction writes it, telling the sight grid when it turns
  /// from none to some or back.
  u16 m_uAfflictions = 0;
  static_assert(kAfflictionCount <= 16, "a bit per affliction");
  /// A bit per status timer that may run (not 0 or below): the tick counts
  /// down only those, and HasStatusEffect reads only their timers.
  u8 m_uStatuses = 0;
  static_assert(kStatusCount <= 8, "a bit per status");
  u8 m_bDormant = 0;
  CCharacterMotion m_Motion{*this};
  /// Where the world's sight grid sorted the character: the sort's number
  /// and the character's entry in it (ai/SightGrid.h).
  u32 m_uSightSort = 0;
  u32 m_uSightEntry = 0;
  float m_fKeepActiveTime = 0.0f;
  float m_fPlayerFactor = 0.0f;
  float m_fHealth = 0.0f;
  float m_fMaxHealth = 0.0f;
  float m_fHealthRegen = 0.0f;
  float m_fShield = 0.0f;
  float m_fMaxShield = 0.0f;
  float m_fShieldRegen = 0.0f;
  float m_fShieldDelayTimer = 0.0f;
  float m_fCloak = 0.0f;
  float m_fCloakShown = 0.0f;
  float m_fHealTime = 0.0f;
  float m_fDeadFade = 0.0f;
  float m_fHitFlashTime = 0.0f;
  float m_fThreatGlow = 0.0f;
  float m_fThreatLevel = 0.0f;
  float m_fThreatHealth = 0.0f;
  float m_fThreatPhase = 0.0f;
  float m_fThreatPulseSpeed = kThreatPulseSpeed;
  u8 m_bThreatGlow = 0;
  u8 m_bKindD = 0;
  /// A bit for each motion slot the feedback ticks: set when the slot is
  /// bound or played, cleared when its tick finds it idle.
  u8 m_uMotionFxTicked = (1u << kMotionFxCount) - 1u;
  /// A bit for each motion slot that is bound (its m_bUsed), and whether
  /// the idle sound was set up: the feedback leaves the others' lines
  /// unread. NoteFxBound makes both from the slots and the sound.
  u8 m_uMotionFxBound = 0;
  u8 m_bIdleSoundSet = 0;
  // The scripts' runner, the spawner and the modifiers are read each tick
  // at their running list, their switch and their movement figures.
  CScriptManager m_Scripts;
  CCreatureSpawner m_Spawner;
  SCharacterModifiers m_Modifiers;

  // What the tick reads only at times (a hit, a death, a step, a dive, a
  // pickup) and what it never reads.
  /// Placed by the slab loader.
  u8 m_bSlabPlaced = 0;
  TArray<TSmartPtr<CGameItem>> m_aItems;
  CDBNodePtr m_aHookScripts[kHookCount];
  float m_fShieldDelay = 0.0f;
  float m_fShieldMaxPierce = 1.0f;
  u32 m_uDeathCount = 0;
  u8 m_bImmortal = 0;
  u8 m_bNoDamage = 0;
  i32 m_iBounty = -1;
  CNoiseSource m_NoiseLeftFoot;
  CNoiseSource m_NoiseRightFoot;
  TWeakPtr<CDBGameLocator> m_pCheckpoint;
  float m_fComboValue = 0.0f;
  i32 m_iScoreValue = 0;
  float m_afAfflictionTimers[kAfflictionCount] = {};
  float m_afStatusTimers[kStatusCount] = {};
  float m_afStatusRates[kStatusCount] = {};
  i32 m_iLootDropCount = 0;
  float m_fLootDropDelay = 0.0f;
  u8 m_bInDrawRange = 0;
  u8 m_bDiscovered = 0;
  float m_fDrawFade = 0.0f;
  u8 m_bLimitedHud = 0;
  u8 m_bDeadFade = 0;
  float m_fDeadTime = 0.0f;
  TSmartPtr<CASInstanceEnv> m_pShaderEnv2;
  SCharacterFx m_aStepFx[kStepFxCount];
  SCharacterFx m_aMotionFx[kMotionFxCount];
  u8 m_bWasCrouched = 0;
  CDBNodePtr m_BodyCoverSample;
  CDBNodePtr m_InteractFailSample;
  CDBNodePtr m_InteractOkSample;
  CDBNodePtr m_DeathFx;
  CDBNodePtr m_BurnFx;
  CDBNodePtr m_ElectrifyFx;
  CDBNodePtr m_FreezeFx;
  CDBNodePtr m_HitSound;
  CDBNodePtr m_DeathSound;
  CSoundHandle m_IdleSound;
  u32 m_uMaterial = 0;
  TSmartPtr<CRefObject> m_pAfflictFx[kAfflictFxCount];
  float m_fSlowdown = 0.0f;
  u8 m_bBigDude = 0;
  float m_fHighlightShown = 1.0f;
  Color4 m_cGlowColor{0, 0, 0, 0};
  float m_fHealRate = 0.0f;
  float m_fHealShown = 0.0f;
  float m_fHealPopupTime = 0.0f;
  u8 m_uHealFlags = 1;
  u8 m_bExitReached = 0;

 private:
  /// GetGameWorld's type test, kept with the world it was made for.
  CGameWorld* CastGameWorld() const;
  /// Finds the scene node's spatial block again and keeps it.
  const CSGSpatialBlock* FindSpatialBlock() const;
  /// A position for a character without a scene node.
  static constexpr Vec3 kNowhere{};

  // The tick's parts (CharacterUpdate.cpp, CharacterFeedback.cpp).
  void UpdateHeldGear(float dt);
  void UpdateHealOverTime(float dt);
  /// The puppet's playback speed before its clamp.
  float GetSpeedFactor() const;
  bool IsImmuneToAfflictions() const;
  /// Lengthens affliction `kind` to `duration` unless immune; tells the AI
  /// when it starts.
  void StartFollowUpAffliction(i32 kind, float duration);
  void UpdateThreatGlow(float dt);
  void UpdateFootsteps();
  /// The motion slots' ticks, the idle ones left out while time goes forward.
  void TickMotionFx(float dt);
  /// Plays motion slot `slot` once at `position`, and ticks it from then on.
  void PlayMotionFx(u32 slot, const Vec3& position);
  /// The step sound or effect of the surface under `point`.
  void PlayStep(CGameWorld& world, const Vec3& point, const Vec3& along, float volume);
  void UpdateAlertColour(float dt);
  void UpdateBodyCover(bool dead);
  /// The current weapon and the other of the first two are both at upgrade
  /// level 1 or more.
  bool HasFullyUpgradedWeapons() const;
  /// One draw from the loot table.
  void RollLoot(const CMetaData& loot, IRandom& random);
  /// Whether an item was made from `def` at the body and launched.
  bool SpawnLoot(CDBNodePtr& def);

  /// The body and hit sizes and the flags read with them.
  void ReadSizes();
  /// The body capsule and the hit cylinder, placed and in the collision
  /// world; EndBodies ends both.
  bool MakeBodies();
  void EndBodies();
  /// "weapon", "weapon2", "gear0" and "gear1".
  void GiveStartingGear(const CDBNodePtr& root);
  /// The effect slots, sounds and body material of the "fx" node.
  void BindEffects(const CDBNodePtr& root);
  /// Steps of the instance that need the definition's database.
  void ApplyScripts(const CWorldLocator& locator);
  /// A new object of `definition` from the world at the identity, or null.
  TSmartPtr<CWorldObject> Spawn(const CDBNodePtr& definition);
  /// Owner, hidden, on the world's inactive list.
  void TakeCarried(CGameItem* object);
  /// The other of the first two weapon slots (1 when the current is 0, else
  /// 0), or null.
  CGameWeapon* GetOtherSlotWeapon() const;
  /// Opens the tutorial page at `path`, when it exists.
  void OpenTutorial(const char* path) const;

  // Script queries (CharacterScript.cpp).
  /// The answer to a query word beginning with "Is"; 0 for an unknown one.
  i32 AnswerIsQuery(const String& word) const;

  // Damage (CharacterDamage.cpp).
  /// Starts or lengthens the hit's affliction unless protected.
  void AfflictFrom(const WMsg_Damage& message);
  // Death (CharacterDeath.cpp).
  /// On the scene's "slimeEmitter", else a little above `position`.
  void PlayDeathEffect(const Vec3& position);
  // Afflictions (CharacterAfflictions.cpp).
  /// A new effect of `definition` in affliction effect slot `slot`, on the
  /// character, caused by `instigator` (null: the character), started.
  void PlayAfflictionFx(u32 slot, const CDBNodePtr& definition, CWorldObject* instigator);
};

}  // namespace vost
