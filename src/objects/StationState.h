#pragma once

// CStationState: the open/close behaviour the three stations share (the
// ammunition cache, the loot chest and the medical station), held by their
// common base CGameStation (objects/GameStation.h). It binds the station to
// an animation node of the level ("anim_obj" names it; "#auto#" takes the
// nearest and writes its name back), keeps the requested and the open
// state, and makes a pending change, with the node's "anim_open" or
// "anim_close" clip and the matching effect, in the first update in which
// no clip of the node plays. A station that counts down closes itself once
// its countdown has run out while it is open and no clip plays. What
// opening gives is the station's own.
//
// Belongs to its station and lives as long as it; holds the effects and
// the key item by count, the user weakly (the animation node is the
// station's weak reference). Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;
class CGameObject;
class CPlateTile;
class CWorldLocator;

class CStationState {
 public:
  /// Frame that the animation node clamps to a clip's last frame.
  static constexpr float kLastFrame = 1000.0f;

  explicit CStationState(CGameObject& owner) : m_Owner(owner) {}
  CStationState(const CStationState&) = delete;
  CStationState& operator=(const CStationState&) = delete;

  /// "open_fx" and "close_fx" of the station's definition.
  void ReadDef();
  /// After the station's placement: binds the animation node, poses it
  /// closed and takes the instance's effects and "key_name".
  void Bind(const CWorldLocator& instance);
  /// Remembers `user` (null clears it) and asks for `open`; false, changing
  /// nothing, when the definition has no database.
  bool Request(CGameCharacter* user, bool open);
  /// After the station's own update: nothing while a clip plays; with
  /// `countdown`, the open station's countdown; then a pending change.
  void Update(float dt, bool countdown);
  /// "open" and "close" (letter case aside) ask without a user.
  void OnScriptCommand(const TArray<String>& words);
  /// Whether the query is "IsOpen" (letter case aside); `answer` is then
  /// the open state.
  bool AnswerQuery(const TArray<String>& words, bool& answer) const;
  /// "LIGHTBLOB" while closed; none while open.
  CPlateTile* GetIcon() const;

  // --- Fields -------------------------------------------------------------------------

  bool m_bRequestedOpen = false;
  bool m_bOpen = false;
  i32 m_iOpenClip = -1;
  i32 m_iCloseClip = -1;
  float m_fCooldown = 5.0f;
  /// Left before the open station closes itself.
  float m_fCountdown = 0.0f;
  CDBNodePtr m_OpenFx;
  CDBNodePtr m_CloseFx;
  TWeakPtr<CGameCharacter> m_User;
  /// The instance's "key_name": kept, required by nothing.
  CDBNodePtr m_KeyItem;

 private:
  CGameObject& m_Owner;
};

}  // namespace vost
