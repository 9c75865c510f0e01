#pragma once

// CAnalyticsReporter: the one place that knows the names and parameters of
// the game's usage events. Each report builds an event name and its
// parameter list (in the order added) and hands both to the platform
// (CPlatform::LogAnalyticsEvent) in one call; what the analytics client does
// with them is the platform's business. The reports join this class with the
// screens and commands that make them; what a floor event says of the floor
// comes in a record its caller fills (SFloorEvent), so that the reporter
// needs nothing of the profile.
//
// No state of its own. The application makes one at its construction
// (Create) and deletes it at its end. Allocates the event's name and
// parameter list for the call only. Main thread only.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/EventParam.h"

namespace vost {

/// What the floor events say of the floor: the chapter's index (-1 for
/// none), the floor, and the weapons and the armour of the active loadout.
struct SFloorEvent {
  i32 m_iChapter = -1;
  i32 m_iFloor = 0;
  String m_sWeapon0;
  String m_sWeapon1;
  String m_sArmor;
};

class CAnalyticsReporter {
 public:
  static constexpr const char* kInviteSent = "INVITE_SENT";
  static constexpr const char* kChallengeSent = "CHALLENGE_SENT";
  static constexpr const char* kChallengeComplete = "CHALLENGE_COMPLETE";
  static constexpr const char* kWeaponPageShown = "WEAPON_PAGE_SHOWN";
  static constexpr const char* kWeaponBought = "WEAPON_BOUGHT";
  static constexpr const char* kArmorPageShown = "ARMOR_PAGE_SHOWN";
  static constexpr const char* kArmorBought = "ARMOR_BOUGHT";
  static constexpr const char* kIAPPageShown = "IAP_PAGE_SHOWN";
  static constexpr const char* kIAPItemPressed = "IAP_ITEM_PRESSED";
  static constexpr const char* kIAPBought = "IAP_BOUGHT";
  static constexpr const char* kAchievement = "ACHIEVEMENT";
  static constexpr const char* kShaftUnlocked = "SHAFT_UNLOCKED";
  static constexpr const char* kSocialPageShown = "SOCIAL_PAGE_SHOWN";
  static constexpr const char* kRateGameShown = "RATE_GAME_SHOWN";
  static constexpr const char* kLevelSelectShown = "LEVEL_SELECT_SHOWN";

  /// A new reporter; null when it cannot be made.
  static CAnalyticsReporter* Create();

  CAnalyticsReporter() = default;
  virtual ~CAnalyticsReporter() = default;
  CAnalyticsReporter(const CAnalyticsReporter&) = delete;
  CAnalyticsReporter& operator=(const CAnalyticsReporter&) = delete;

  // The reports, in the order of the table the analytics client was given.

  /// "FLOOR_START_<chapter>_<floor>" with "weapon0", "weapon1" and "armor"
  /// of the active loadout; the first start of the floor by the active
  /// profile (`firstStart`, whose caller marks the floor's statistics
  /// "started") also reports "PROGRESS_<chapter>_<floor>" with the same
  /// values.
  virtual void ReportFloorStart(const SFloorEvent& floor, bool firstStart);
  /// "FLOOR_COMPLETE_<chapter>_<floor>" with "rating": the floor's stars,
  /// `rating` (0 to 3) truncated toward zero.
  virtual void ReportFloorComplete(const SFloorEvent& floor, float rating);
  /// "FLOOR_DEATH_<chapter>_<floor>" with "action" and "dead": a floor left
  /// early.
  virtual void ReportFloorDeath(const SFloorEvent& floor, const String& action, i32 dead);
  /// "INVITE_SENT": the game network took a friend invitation.
  virtual void ReportInviteSent();
  /// "CHALLENGE_SENT" with "source": "friend_list" or "floor_end".
  virtual void ReportChallengeSent(const String& source);
  /// "CHALLENGE_COMPLETE": a challenge was met in play.
  virtual void ReportChallengeComplete();
  /// "WEAPON_PAGE_SHOWN".
  virtual void ReportWeaponPageShown();
  /// "WEAPON_BOUGHT" with "weapon": a weapon definition bought with credits.
  virtual void ReportWeaponBought(const String& weapon);
  /// "ARMOR_PAGE_SHOWN".
  virtual void ReportArmorPageShown();
  /// "ARMOR_BOUGHT" with "armor": any other equipment bought with credits.
  virtual void ReportArmorBought(const String& armor);
  /// "IAP_PAGE_SHOWN": the store page is shown.
  virtual void ReportIAPPageShown();
  /// "IAP_ITEM_PRESSED" with "item": the store item as the store page names
  /// it.
  virtual void ReportIAPItemPressed(const String& item);
  /// "IAP_BOUGHT" with "item": a purchase of credits completed.
  virtual void ReportIAPBought(const String& item);
  /// "ACHIEVEMENT" with "achievement": the network confirmed an award.
  virtual void ReportAchievement(const String& achievement);
  /// "SHAFT_UNLOCKED" with "shaft": the chapter index that became available.
  virtual void ReportShaftUnlocked(i32 shaft);
  /// "SOCIAL_PAGE_SHOWN".
  virtual void ReportSocialPageShown();
  /// "RATE_GAME_SHOWN" with "action": "Rate", "Not Now" or "Never".
  virtual void ReportRateGameShown(const String& action);
  /// "LEVEL_SELECT_SHOWN".
  virtual void ReportLevelSelectShown();

  /// Appends {key, value}.
  static void AddParam(TArray<CEventParam>& params, const char* key, const String& value);
  /// Appends {key, the value in decimal, "-" first when negative}.
  static void AddIntParam(TArray<CEventParam>& params, const char* key, i32 value);

 protected:
  /// Hands the event to the platform; nothing without one.
  static void Report(const String& name, const TArray<CEventParam>& params);
  /// An event without parameters: an empty list.
  static void Report(const char* name);
  /// An event with one text parameter.
  static void Report(const char* name, const char* key, const String& value);
};

}  // namespace vost
