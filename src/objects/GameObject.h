#pragma once

// CGameObject ("game_obj", "gmOB"): the world object behind every
// interactive thing of a floor, spawned from a CDBGameObjectDef: the plain
// breakable or usable prop and the base of doors, bridges, alarms, caches,
// chests, stations, ships, nests and slabs. It draws its own copy of the
// definition's mesh (with optional "intact" and "broken" parts, a hit flash
// and the focus highlight), writes its footprint into the world grid, stays
// on the world's update list only while something about it needs updating,
// offers itself to the player, breaks, counts down and repairs, and answers
// the flow scripts' verbs and queries (GameObjectBreak.cpp).
//
// Footprint: non-ground objects write the cells' object height and type and
// own the cells; ground objects write the ground layer. Written at placement
// and state changes only.
//
// Owns its interaction sphere (destroyed with the object), counts its parts
// and effect instances, holds its instigator and animation node weakly and
// the icons as plain pointers (tiles of the shared plate, which outlive
// play). Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/ClassRecord.h"
#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "world/WorldObject.h"

namespace vost {

class CDBGameFX;
class CDBGameObjectDef;
class CDBManager;
class CGameCharacter;
class CGameWorld;
class CPhysicsNode;
class IGameServices;
class CPlateTile;
class CSGAnimation;

class CGameObject : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Objects that need updating only while seen leave the list after this
  /// long without being drawn (seconds).
  static constexpr float kIdleLimit = 0.25f;
  /// The hit flash fades by this per second.
  static constexpr float kFlashFade = 15.0f;
  /// A touch keeps an auto-interaction object on this long (seconds).
  static constexpr float kTouchHold = 0.2f;
  /// Candidates lie within this squared horizontal distance of the player.
  static constexpr float kCandidateRange2 = 400.0f;
  /// The locator flag bit that stands a non-ground object on its cell's
  /// ground.
  static constexpr u32 kInstanceOnGround = 0x1;
  /// The cull context's pass bits: colour, two depth-like passes, and the
  /// report-only pass.
  static constexpr u32 kPassColour = 0x1;
  static constexpr u32 kPassOther = 0x6;
  static constexpr u32 kPassReport = 0x1000000;
  /// The highlight of the focus object.
  static constexpr Color4 kHighlight{1.0f, 0.09803922f, 0.95918369f, 0.90196079f};

  CGameObject();
  ~CGameObject() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  // --- World object operations ------------------------------------------------------

  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  bool InitFromDef() override;
  void OnDestroy() override;
  /// Damage (GameObjectBreak.cpp); every other message to the base.
  void OnMessage(CWorldMsg* message) override;
  void ApplyInstance(const CWorldLocator* instance) override;
  /// An auto-interaction object is turned on by a living character.
  void OnTouch(CWorldObject* other) override;
  void Update(float dt) override;

  // --- Own operations, in their order (kinds override some) -------------------------

  virtual bool IsAutoInteract() const { return m_bAutoInteract; }
  virtual bool OnScriptCommand(const TArray<String>& words);
  virtual bool OnScriptQuery(const TArray<String>& words);
  /// A flow script's assignment to a value of the object: nothing.
  virtual void SetScriptValue(const TArray<String>& /*names*/, const String& /*value*/) {}
  /// The use by `user` (null: by a script): item check, hooks, break on
  /// interact; false while disabled or when the item is missing.
  virtual bool Interact(CGameCharacter* user);
  virtual void TurnOn(CGameCharacter* user);
  virtual void TurnOff();
  /// Orders a break: at once with `now` or without a countdown, else starts
  /// the countdown (a running one only takes the new instigator).
  virtual void Break(bool now, CWorldObject* instigator);
  virtual void Repair();
  virtual bool IsStateOn() const { return !m_bBroken; }
  virtual bool IsBreakable() const;
  /// Not disabled, "interact_radius" above 0 and not used by touch.
  virtual bool CanBeUsed() const;
  virtual CPlateTile* GetWorldIcon() const { return PickIcon(m_pWorldIcon); }
  virtual CPlateTile* GetHudIcon() const { return PickIcon(m_pHudIcon); }
  virtual void DoBreak();
  virtual void StampFootprint();
  virtual void ClearFootprint();

  // --- Plain operations -------------------------------------------------------------

  /// Moves the placed object: footprint off, transform, footprint on,
  /// centre and sphere follow.
  void Place(const Matrix43& transform);
  /// Writes every footprint cell with the surface type and height.
  void WriteFootprint(u8 type, float height);
  /// Takes the footprint out of the grid, leaving cells others own.
  void RemoveFootprint();
  /// A cell under a non-ground object changed its ground: snap at the next
  /// update or drawing.
  void RequestGroundSnap();
  void SnapToGround();

  const Vec3* GetCenter() const { return &m_vCenter; }
  Vec3 GetPosition() const;
  CGameWorld* GetGameWorld() const;
  /// The application's services as the game world holds them; null outside
  /// a game world and in a world made without them.
  IGameServices* GetServices() const;
  /// The definition's "interact_radius"; 0 while disabled or without one.
  float GetInteractRadius() const;
  CDBGameObjectDef* GetObjectDef() const { return m_pDef; }
  /// The stored footprint height of `height` units: clamped at -128, 127 or
  /// more stores 32512, else truncated 1/256 units.
  static i16 EncodeHeight(float height);
  /// The packed cell of a point, as the grid keys it.
  static u32 PackCell(const Vec3& point);
  /// The item definition under "game", "item" by name; empty for none.
  CDBNodePtr FindItemDef(const String& name) const;
  /// The node's local transform; the identity without a spatial part.
  Matrix43 GetLocalTransform() const;

  // --- Fields, in their order ---------------------------------------------------------

  CPhysicsNode* m_pInteractSphere = nullptr;
  CDBGameObjectDef* m_pDef = nullptr;
  float m_fIdleTime = 0.0f;
  TWeakPtr<CSGAnimation> m_Animation;
  TWeakPtr<CWorldObject> m_Instigator;
  Vec3 m_vCenter;
  TSmartPtr<CSGObject> m_spIntact;
  TSmartPtr<CSGObject> m_spBroken;
  bool m_bPlaced = false;
  float m_fHealth = 0.0f;
  bool m_bBroken = false;
  bool m_bGround = false;
  u32 m_uOriginCell = ~0u;
  bool m_bSnapPending = false;
  bool m_bFootprintWritten = false;
  bool m_bDisabled = false;
  bool m_bAutoInteract = false;
  float m_fTouchRelease = 0.0f;
  bool m_bBreakOnInteract = false;
  float m_fBreakCountdown = 0.0f;
  float m_fCountdownLeft = -1.0f;
  float m_fRepairLeft = -1.0f;
  CDBNodePtr m_BreakFx;
  CDBNodePtr m_CountdownFx;
  CDBNodePtr m_BreakHook;
  CDBNodePtr m_AfterBreakFx;
  CDBNodePtr m_InteractHook;
  CDBNodePtr m_ConsumedItem;
  CDBNodePtr m_ObjectFx;
  TSmartPtr<CDBGameFX> m_spObjectFxInstance;
  CDBNodePtr m_PermanentFx;
  TSmartPtr<CDBGameFX> m_spPermanentFxInstance;
  CPlateTile* m_pWorldIcon = nullptr;
  CPlateTile* m_pHudIcon = nullptr;
  Color4 m_HitColor;
  float m_fHitFlash = 0.0f;

  /// Footprint writes so far (for the tests of the idle frames).
  u32 m_uFootprintWrites = 0;
  /// On the update list because it was drawn while it needed updating only
  /// while seen. Such an object leaves the list after kIdleLimit without
  /// being drawn so, also once the reason (a hit flash) has gone: an object
  /// that has faded would otherwise stay on the list for good.
  bool m_bJoinedBySight = false;

 protected:
  /// Needs updating while seen: "target", a live animation node,
  /// "active_vis" or a visible flash.
  bool NeedsUpdateWhileSeen() const;
  /// Needs updating always: a pending repair, "active" or a radius.
  bool NeedsUpdateAlways() const;
  /// Joins the update list unless it is on it.
  void Activate();
  void Deactivate();
  /// The icon rules, with the object's own icon last.
  CPlateTile* PickIcon(CPlateTile* own) const;
  /// Plays an effect once at centre + rotated offset.
  void PlayAt(const CDBNodePtr& fx, const Vec3& offset, CWorldObject* owner, const float* factors);
  /// The countdown's step and its digits.
  void RunCountdown(float dt);
  /// Walks the footprint's cells from the placement point.
  template <typename F>
  void ForEachCell(const Matrix43& transform, F&& visit) const;
  CDBNodePtr ResolveFx(const String& text) const;
  /// The floor difficulty's object scale; 1 without one.
  float GetObjectScale() const;
  /// Starts a looping effect at the centre.
  TSmartPtr<CDBGameFX> StartLoop(const CDBNodePtr& fx);
};

}  // namespace vost
