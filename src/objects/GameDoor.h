#pragma once

// CGameDoor ("game_objdoor", "gmDO"): a door of a level, spawned from a
// CDBGameDoorDef. It draws nothing itself: when it is placed it binds to
// the nearest animation node of the loaded slabs and plays that node's
// "anim_open" and "anim_close" clips. While closed its footprint blocks
// the grid; opening frees the doorway (after "timed" seconds). It may be
// locked, may need a key item, relocks after a key holder passed, starts an
// effect and runs "OnOpen_<name>" / "OnClose_<name>" with every change, and
// tells the local player why it stays shut. A change asked for while a
// clip plays waits for the clip's end. CGameBridge is a door that moves a
// floor instead.
//
// Holds its effects, hooks and key item by count, the bound animation node
// and the last user weakly. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/WeakPtr.h"
#include "objects/GameObject.h"

namespace vost {

class CDBManager;

class CGameDoor : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Clip frame that the animation node clamps to a clip's last frame.
  static constexpr float kLastFrame = 1000.0f;

  CGameDoor() = default;
  ~CGameDoor() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  // --- World object operations ------------------------------------------------------

  /// The object's set-up, then "open_fx", "close_fx" and "timed".
  bool InitFromDef() override;
  void OnDestroy() override;
  /// Placement, binding to the nearest slab animation node, locks, the
  /// start state, effects, key item and hooks.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// The free countdown, then a pending change once no clip plays.
  void Update(float dt) override;

  // --- Object operations --------------------------------------------------------------

  /// "lock", "unlock", "open", "close", "key NAME", "hide", "show" (letter
  /// case aside), then the object's verbs.
  bool OnScriptCommand(const TArray<String>& words) override;
  /// "IsOpen" and "IsLocked" (letter case aside), else the object's.
  bool OnScriptQuery(const TArray<String>& words) override;
  /// Close when open, else Open; then takes the consumed item from the
  /// user. False when the request is rejected.
  bool Interact(CGameCharacter* user) override;
  void TurnOn(CGameCharacter* user) override;
  /// Close by the last user.
  void TurnOff() override;
  bool IsStateOn() const override { return m_bOpen; }
  CPlateTile* GetWorldIcon() const override { return nullptr; }
  CPlateTile* GetHudIcon() const override;

  // --- Own operations -----------------------------------------------------------------

  /// With a user and a key item: whether the user carries the key; else
  /// whether the door is unlocked. Never for a character its AI drives.
  bool CanUnlock(const CGameCharacter* user) const;
  /// Whether the door rejects `user` (null: a script). Admitting a locked
  /// door's key holder unlocks it until the next request; rejecting a
  /// character runs its "OnDoorLocked" script and tells the local player.
  bool CheckLock(CGameCharacter* user);
  /// The requests: false when rejected; the change follows in Update.
  bool Open(CGameCharacter* user);
  bool Close(CGameCharacter* user);
  /// The direction along the door leaf: the first row of its world
  /// rotation.
  Vec3 GetAxis() const;

  // --- Fields, in their order ---------------------------------------------------------

  bool m_bRemoteControl = false;
  bool m_bLocked = false;
  /// A key holder unlocked the door; the next lock check locks it again.
  bool m_bRelockPending = false;
  bool m_bLockOnOpen = false;
  bool m_bLockOnClose = false;
  CDBNodePtr m_KeyItem;
  /// The state asked for, and the state put into effect (clip, effect and
  /// footprint), which every query answers.
  bool m_bRequestedOpen = false;
  bool m_bOpen = false;
  i32 m_iOpenClip = -1;
  i32 m_iCloseClip = -1;
  float m_fTimed = 0.0f;
  /// Left before an opening door frees its doorway.
  float m_fFreeCountdown = 0.0f;
  CDBNodePtr m_OpenFx;
  CDBNodePtr m_CloseFx;
  CDBNodePtr m_OpenHook;
  CDBNodePtr m_CloseHook;
  String m_sKeyRequiredText;
  String m_sRemoteAccessText;
  TWeakPtr<CGameCharacter> m_LastUser;

 protected:
  /// Requested open becomes `open` when `user` passes the lock check.
  bool Request(CGameCharacter* user, bool open);
  /// Clip, effect and footprint of the change to `open`.
  void MakeChange(bool open);
  /// The text key, localised, shown above the local player.
  void Tell(CGameCharacter* user, const char* key, const CDBNodePtr& item, const Color4& colour) const;
};

}  // namespace vost
