#pragma once

// CObjective: one task of a floor or mission, read from a child of the
// world's "objectives" node, whose name is the objective's name. It starts
// hidden; acquiring it (SetHidden false) and completing it (SetCompleted
// true) each send the local player the optional checkpoint signal and run
// the optional script of the node ("cp_acquire"/"ev_acquire",
// "cp_completed"/"ev_completed"); a completion also raises the objective
// statistic and tells the world's tracker, except for "reach_exit", which
// belongs to the exit elevator. An objective with a kill count completes
// itself in the update after the floor's tier-class-1 kills reach it. Its
// target is the instance named by "waypoint": a locator, or a trigger.
//
// CObjectiveList: the world's objectives, one per child of the "objectives"
// node in child order, with the mission timer ("timed", the elapsed time,
// the console's pause and the par times) and the pause menu's "pause_type".
// Find answers a placeholder objective, kept apart from the list, for names
// no objective carries, so callers never get null.
//
// Both are counted objects without a type record of their own; the list is
// embedded in the world, the objectives are held counted by the list. They
// point at the world without counting it. Allocates the objectives and the
// placeholder. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CDBGameLocator;
class CGameCharacter;
class IDBGameInstance;
class CGameObject;
class CGameWorld;

class CObjective : public CRefObject {
 public:
  /// Verb keys of GetVerbTextId.
  static constexpr const char* kVerbDestroy = "ui_objv_destroy";
  static constexpr const char* kVerbInteract = "ui_objv_interact";
  static constexpr const char* kVerbEnter = "ui_objv_enter";
  static constexpr const char* kVerbEliminate = "ui_objv_eliminate";
  /// The objective whose completion sends the exit elevator away.
  static constexpr const char* kReachExit = "reach_exit";

  /// Keeps the world and the node and reads the flags, the kill count, the
  /// display key (that of the chapter's last floor there) and the target;
  /// false, keeping nothing else, for a null world or node.
  bool Read(CGameWorld* world, const CDBNodePtr& node);
  /// Acquiring (false) signals the checkpoint and runs the script of
  /// acquiring, once per change.
  void SetHidden(bool hidden);
  /// Completing (true) signals, runs the script of completing and counts
  /// the completion, once per change. The placeholder only takes the flag.
  void SetCompleted(bool completed);
  /// The on-screen time and the kill count; nothing while hidden, failed or
  /// completed, or without a world.
  void Update(float dt);
  void SetOnScreen(bool onScreen) { m_bOnScreen = onScreen; }
  /// The localised display text, followed by a space and the progress text
  /// when there is one; rebuilt on every call.
  const StringW& GetText();
  /// The object the target locator spawned, when it lives and is of that
  /// class; else null.
  CGameObject* GetTargetObject() const;
  CGameCharacter* GetTargetCharacter() const;
  /// The instance the waypoint names: the locator, else the area; null
  /// when it names none (or it is gone).
  IDBGameInstance* GetTargetInstance() const;
  /// What to do to the target: destroy, interact, eliminate or enter.
  const char* GetVerbTextId() const;
  /// The node's name; empty for the placeholder.
  String GetName() const;

  CGameWorld* m_pWorld = nullptr;
  CDBNodePtr m_Node;
  String m_sDisplay;
  /// "(n/count)" for an objective with a kill count, once it has updated.
  StringW m_sProgress;
  StringW m_sText;
  /// The locator the waypoint names; null for any other instance.
  TWeakPtr<CDBGameLocator> m_Target;
  /// The instance the waypoint names when it is no locator: a trigger, the
  /// area an "enter" objective asks the player onto.
  TWeakPtr<IDBGameInstance> m_TargetArea;
  /// Tier-class-1 kills needed; 0 or less: none.
  i32 m_iKillCount = 0;
  bool m_bHidden = true;
  bool m_bCompleted = false;
  bool m_bFailed = false;
  /// Set by the HUD's marker every frame while the target is in view.
  bool m_bOnScreen = false;
  /// Grows by twice the frame time while on screen; 0 off screen.
  float m_fOnScreenTime = 0;

 private:
  /// The checkpoint signal of `checkpointKey` and the script of `scriptKey`
  /// for the local player, when the node names them.
  void SignalAndRun(const char* checkpointKey, const char* scriptKey);
};

class CObjectiveList : public CRefObject {
 public:
  static constexpr float kDefaultParTime0 = 300.0f;
  static constexpr float kDefaultParTime1 = 600.0f;

  /// Drops the objectives, then reads the node and one objective per child;
  /// false with an empty list for a null world. The elapsed time restarts
  /// at 0; the pause and the placeholder stay.
  bool Read(CGameWorld* world, const CDBNodePtr& node);
  /// Releases the objectives, the placeholder and the node.
  void Clear();
  /// Counts the mission time while timed, not paused and the local player
  /// lives; then every objective updates.
  void Update(float dt);
  /// The first objective whose name matches, letter case aside; else the
  /// placeholder (made on first need). Never null, except out of memory.
  CObjective* Find(const char* name);

  bool IsTimed() const { return m_bTimed; }
  float GetElapsedTime() const { return m_fElapsedTime; }
  u32 GetCount() const { return m_aObjectives.GetCount(); }
  CObjective* GetAt(u32 index) const { return index < GetCount() ? m_aObjectives[index].Get() : nullptr; }

  CDBNodePtr m_ObjectivesNode;
  String m_sDisplay;
  TArray<TSmartPtr<CObjective>> m_aObjectives;
  /// Words for the pause menu ("no_local", "no_world", "no_options",
  /// "no_back", "fadeout", "disable").
  String m_sPauseType;
  /// The console's "mission_timer pause".
  bool m_bPaused = false;
  bool m_bTimed = false;
  /// Seconds.
  float m_fElapsedTime = 0;
  float m_fParTime0 = kDefaultParTime0;
  float m_fParTime1 = kDefaultParTime1;
  CGameWorld* m_pWorld = nullptr;
  TSmartPtr<CObjective> m_spPlaceholder;
};

}  // namespace vost
