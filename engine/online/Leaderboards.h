#pragma once

// CLeaderboards: the engine's game-network service (boards and scores, the
// local player, friends, achievements, challenges). Game code talks only to
// this class; a platform back end derives from it and overrides what it
// supports.
//
// This base is the service of a platform without a game network: the player
// counts as logged in but is never online, every request answers false and
// nothing is ever raised. The board registry, the events and the score rules
// join it with the game-network back end.
//
// No allocation beyond the two user-name texts. Main thread only.

#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CLeaderboards : public IObject {
  VOST_DECLARE_RTTI()
 public:
  CLeaderboards();

  /// Appended to a text key by the localiser; the suffixed text is used when
  /// the locale table has it.
  virtual String GetTextKeySuffix() { return String(); }
  /// Per fixed step, from the platform's frame.
  virtual void Update(float step);
  /// `boardName` may be null (every board).
  virtual bool ShowLeaderboardUI(const char* boardName);
  virtual bool ShowAchievementsUI() { return false; }
  virtual bool IsLoggedIn() { return true; }
  virtual bool SignIn(const String& name, const String& password);
  virtual bool SignOut() { return false; }
  /// Asked before any online action.
  virtual bool IsOnline() { return false; }
  virtual const String& GetUserName() { return m_sUserName; }
  virtual const StringW& GetUserNameW() { return m_sUserNameW; }
  virtual StringW GetPlayerID() { return StringW(); }
  /// Whether requests of the kinds in `kindMask` are outstanding.
  virtual bool IsBusy(i32 kindMask);
  /// Whether the platform's game network can be used at all.
  virtual bool IsAvailable() { return false; }
  virtual bool IsAuthenticated() { return false; }

 private:
  String m_sUserName;
  StringW m_sUserNameW;
};

}  // namespace vost
