#pragma once

// CGameNetworkFixture: what stands for the platform's game network on the
// desktop, read from a text file (the setting
// SLinuxSettings::m_sGameNetworkFixture): the players who may sign in, the
// friends in the order the network delivers them, the boards' scores with
// their ages, the achievements' percentages and descriptions, the challenges
// the player has received, the players that have photos, and the requests
// that fail with a network error code.
//
// The file: UTF-8 text, one record a line, fields separated by tabs, "#"
// starting a comment line, empty lines ignored:
//   player       id, display name, alias[, underage 0/1]
//   friend       id, display name, alias
//   score        board, player id, value (i64), context (u64), age in days (u32)
//   combine      board, member board: the board also keeps each score
//                reported to the member (a network's board of several)
//   achievement  name, percent (a finite real)
//   description  name, points (u32), hidden 0/1[, title, achieved text, unachieved text]
//   challenge    issuer id, board, value (i64), context (u64), state (i32), issue date
//   photo        player id
//   fail         operation (ENetworkOperation's names), network error code (i32)
// The first player is the one the network signs in.
//
// Reading is bounded, since the file is outside input: at most kMaxBytes and
// kMaxLines, fields of at most kMaxFieldBytes, valid UTF-8, numbers within
// their types, a known keyword with its field count, non-empty player IDs.
// The first line that breaks a rule stops the reading with
// "<file>:<line>: <what>", and nothing of the file is kept.
//
// A plain value; allocates its records as it reads. Any thread.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <array>
#include <optional>
#include <vector>

namespace vost {

/// The requests a fixture can make fail, by the name its "fail" lines use.
enum class ENetworkOperation : u32 {
  kSignIn,        // "signin"
  kFriends,       // "friends"
  kFriendScores,  // "friend_scores"
  kScores,        // "scores"
  kBest,          // "best"
  kPhoto,         // "photo"
  kAchievements,  // "achievements"
  kChallenges,    // "challenges"
  kReport,        // "report"
  kCount
};

struct SNetworkPlayer {
  String m_sID;
  String m_sDisplayName;
  String m_sAlias;
  bool m_bUnderage = false;
};

struct SNetworkScore {
  String m_sBoard;
  String m_sPlayerID;
  i64 m_iValue = 0;
  u64 m_uiContext = 0;
  u32 m_uiAgeDays = 0;
};

/// A board that keeps the scores reported to another, its member.
struct SNetworkCombine {
  String m_sBoard;
  String m_sMember;
};

struct SNetworkAchievement {
  String m_sName;
  double m_dPercent = 0.0;
};

struct SNetworkDescription {
  String m_sName;
  u32 m_uiPoints = 0;
  bool m_bHidden = false;
  String m_sTitle;
  String m_sAchievedText;
  String m_sUnachievedText;
};

struct SNetworkChallenge {
  String m_sIssuerID;
  String m_sBoard;
  i64 m_iValue = 0;
  u64 m_uiContext = 0;
  i32 m_iState = 0;
  String m_sIssueDate;
};

struct SFixtureReaders;

class CGameNetworkFixture {
 public:
  static constexpr u32 kMaxBytes = 256 * 1024;
  static constexpr u32 kMaxLines = 10000;
  static constexpr u32 kMaxFieldBytes = 255;

  /// Replaces the records by those of `size` bytes of `text`; `name` names
  /// the file in the error. False, with every record kept as it was and
  /// "<name>:<line>: <what>" in `error`, at the first line that breaks a rule.
  bool Read(const char* text, size_t size, const char* name, String& error);
  /// Read of the file at `path`; "<path>: cannot be read" when it cannot be
  /// opened.
  bool Load(const char* path, String& error);

  /// The failure's name in "fail" lines.
  static const char* GetOperationName(ENetworkOperation operation);
  /// The network error code of a scripted failure of `operation`; none when
  /// it succeeds. A later "fail" line of the same operation wins.
  std::optional<i32> GetFailure(ENetworkOperation operation) const;

  const std::vector<SNetworkPlayer>& GetPlayers() const { return m_aPlayers; }
  const std::vector<SNetworkPlayer>& GetFriends() const { return m_aFriends; }
  const std::vector<SNetworkScore>& GetScores() const { return m_aScores; }
  const std::vector<SNetworkCombine>& GetCombines() const { return m_aCombines; }
  const std::vector<SNetworkAchievement>& GetAchievements() const { return m_aAchievements; }
  const std::vector<SNetworkDescription>& GetDescriptions() const { return m_aDescriptions; }
  const std::vector<SNetworkChallenge>& GetChallenges() const { return m_aChallenges; }
  const std::vector<String>& GetPhotos() const { return m_aPhotos; }

 private:
  friend struct SFixtureReaders;

  std::vector<SNetworkPlayer> m_aPlayers;
  std::vector<SNetworkPlayer> m_aFriends;
  std::vector<SNetworkScore> m_aScores;
  std::vector<SNetworkCombine> m_aCombines;
  std::vector<SNetworkAchievement> m_aAchievements;
  std::vector<SNetworkDescription> m_aDescriptions;
  std::vector<SNetworkChallenge> m_aChallenges;
  std::vector<String> m_aPhotos;
  std::array<std::optional<i32>, static_cast<size_t>(ENetworkOperation::kCount)> m_aFailures{};
};

}  // namespace vost
