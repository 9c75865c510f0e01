/*
 * Keeps what a leaderboard service raises, so that a test can check both the contents per source
 * and the sequence across sources. Building the bundle connects one recorder to each source it
 * names. From then on an arriving event passes the shared hook, then the recorder's own callback,
 * and is then copied into that recorder while its name joins the shared order. The recorders refer
 * to the bundle's order and hook instead of holding their own, so those two have to outlive them.
 */
#pragma once

// Records every event a game-network service raises: a copy of each event
// per source, and the order of all of them by name; a hook sees each event
// as it arrives.

#include "online/Leaderboards.h"

#include <functional>
#include <string>
#include <vector>

namespace vost::test {

/// Called with the name of each event as it arrives.
using EventHook = std::function<void(const std::string& name)>;

/// One source's events, in the order raised; each also names itself in the
/// shared order.
template <typename E>
class TEventRecord {
 public:
  // Binds the listener before connecting it, so no event can reach one without a target. The name
  // is kept as a pointer and must outlive the recorder, as a string literal does.
  TEventRecord(TEventHandler<E>& source, const char* name, std::vector<std::string>& order, EventHook& hook)
      : m_pszName(name), m_Order(order), m_Hook(hook) {
    m_Listener.Bind(this, &TEventRecord::On);
    source.Connect(m_Listener);
  }
  // The listener is bound to this object's address, and a copy would not be the object it calls.
  TEventRecord(const TEventRecord&) = delete;
  TEventRecord& operator=(const TEventRecord&) = delete;

  size_t size() const { return m_aEvents.size(); }
  // An index that was not recorded throws std::out_of_range, which fails the test instead of
  // reading past the end.
  const E& operator[](size_t i) const { return m_aEvents.at(i); }
  // Needs at least one recorded event; check size() first.
  const E& back() const { return m_aEvents.back(); }

  /// Called with each event before it is recorded.
  std::function<void(const E&)> m_OnEvent;

 private:
  // Both callbacks run before anything is stored, so during the second event size() still gives 1.
  // If a callback makes the service raise another event, that inner one is recorded first and
  // stands ahead of the outer one in the order.
  void On(const E& event, CContext*) {
    if (m_Hook) m_Hook(m_pszName);
    if (m_OnEvent) m_OnEvent(event);
    m_aEvents.push_back(event);
    m_Order.push_back(m_pszName);
  }

  const char* m_pszName;
  std::vector<std::string>& m_Order;
  // A reference, so a hook assigned after construction takes effect from the next event.
  EventHook& m_Hook;
  std::vector<E> m_aEvents;
  // Declared last and therefore destroyed first, while the vector that On fills still exists.
  TEventListener<E> m_Listener;
};

/// Every event source of the service.
struct SNetworkEvents {
  explicit SNetworkEvents(CLeaderboards& s)
      : scorePosted(s.GetScorePostedEvent(), "score posted", order, onEvent),
        pageRead(s.GetPageReadEvent(), "page read", order, onEvent),
        achievementsRead(s.GetAchievementsReadEvent(), "achievements read", order, onEvent),
        achievementAwarded(s.GetAchievementAwardedEvent(), "achievement awarded", order, onEvent),
        friendsLoaded(s.GetFriendsListLoadedEvent(), "friends loaded", order, onEvent),
        challengesLoaded(s.GetChallengeListLoadedEvent(), "challenges loaded", order, onEvent),
        challengeNotification(s.GetChallengeNotificationEvent(), "challenge notification", order, onEvent),
        photo(s.GetUserPhotoEvent(), "photo", order, onEvent),
        friendsFilter(s.GetFriendsFilterEvent(), "friends filter", order, onEvent),
        bestScore(s.GetBestScoreLoadedEvent(), "best score", order, onEvent),
        userLogin(s.GetUserLoginEvent(), "user login", order, onEvent),
        userLogout(s.GetUserLogoutEvent(), "user logout", order, onEvent),
        userRegistered(s.GetUserRegisteredEvent(), "user registered", order, onEvent),
        passwordReset(s.GetPasswordResetEvent(), "password reset", order, onEvent),
        blobDownloaded(s.GetBlobDownloadedEvent(), "blob downloaded", order, onEvent),
        profileRead(s.GetUserProfileReadEvent(), "profile read", order, onEvent),
        error(s.GetErrorEvent(), "error", order, onEvent),
        xuid(s.GetXUIDEvent(), "xuid", order, onEvent),
        deviceLogin(s.GetDeviceLoginEvent(), "device login", order, onEvent),
        competitions(s.GetCompetitionsEvent(), "competitions", order, onEvent) {}

  // This and onEvent stand before the recorders because members are built in declaration order and
  // destroyed in reverse: the references the recorders take stay valid for their whole life.
  std::vector<std::string> order;
  // Empty until a test assigns it, and On skips it while it is.
  EventHook onEvent;
  TEventRecord<Event_LeaderboardScorePosted> scorePosted;
  TEventRecord<Event_LeaderboardPageRead> pageRead;
  TEventRecord<Event_AchievementsRead> achievementsRead;
  TEventRecord<Event_AchievementAwarded> achievementAwarded;
  TEventRecord<Event_FriendsListLoaded> friendsLoaded;
  TEventRecord<Event_ChallengeListLoaded> challengesLoaded;
  TEventRecord<Event_ChallengeNotification> challengeNotification;
  TEventRecord<Event_LeaderboardUserPhoto> photo;
  TEventRecord<Event_LeaderboardFriendsFilter> friendsFilter;
  TEventRecord<Event_BestScoreLoaded> bestScore;
  TEventRecord<Event_LeaderboardUserLogin> userLogin;
  TEventRecord<Event_LeaderboardUserLogout> userLogout;
  TEventRecord<Event_LeaderboardUserRegistered> userRegistered;
  TEventRecord<Event_LeaderboardPasswordReset> passwordReset;
  TEventRecord<Event_BlobDownloaded> blobDownloaded;
  TEventRecord<Event_UserProfileRead> profileRead;
  TEventRecord<Event_LeaderboardError> error;
  TEventRecord<Event_XUID> xuid;
  TEventRecord<Event_LeaderboardDeviceLogin> deviceLogin;
  TEventRecord<Event_Competitions> competitions;
};

}  // namespace vost::test
