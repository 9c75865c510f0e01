#pragma once

// The records that carry game-network data between a back end and the game:
// the board descriptor, the registered board with its queue of scores not
// yet confirmed, one score, one player, one challenge, and one page of a
// board.
//
// Plain values: copying copies every field (a score's attached data only
// when its flag says it has some). They allocate through their strings,
// arrays and streams. Main thread only.

#include "foundation/Array.h"
#include "foundation/MemoryStream.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// A board as the game network knows it.
struct SLeaderboardDesc {
  i32 m_iNumber = 0;
  /// The board's identifier on the game network.
  String m_sName;
  String m_sText;
};

/// One score. Two scores are equal when their player texts and integer
/// values are.
struct SLeaderboardScore {
  // Flag bits.
  static constexpr u32 kFlagLocalPlayer = 1u << 0;
  /// The real value is the score, not the integer one.
  static constexpr u32 kFlagReal = 1u << 1;
  static constexpr u32 kFlagDisplayName = 1u << 2;
  static constexpr u32 kFlagAttachedData = 1u << 4;
  static constexpr u32 kFlagFromPage = 1u << 5;
  static constexpr u32 kFlagScoreSet = 1u << 6;

  SLeaderboardScore() = default;
  SLeaderboardScore(const SLeaderboardScore& other) { *this = other; }
  SLeaderboardScore& operator=(const SLeaderboardScore& other);

  bool operator==(const SLeaderboardScore& other) const {
    return m_iValue == other.m_iValue && m_sPlayer == other.m_sPlayer;
  }
  bool IsReal() const { return (m_uiFlags & kFlagReal) != 0; }

  /// Player ID, UTF-8.
  String m_sPlayer;
  u32 m_uiRank = 0;
  i64 m_iValue = 0;
  float m_fRealValue = 0.0f;
  u32 m_uiFlags = 0;
  /// The context word posted with the score.
  u64 m_uiContext = 0;
  /// The board's score format, for entries read from a page.
  u32 m_uiFormat = 0;
  String m_sDisplayName;
  /// Meaningful only with kFlagAttachedData.
  CMemoryStream m_Data;
};

/// A registered board and its queue: the scores PostScore accepted that the
/// network has not confirmed yet. Owned by the service.
class CLeaderboardInfo {
 public:
  static constexpr u32 kNoRank = 0xFFFFFFFFu;
  /// Boards of this format keep no queue and announce no posted score.
  static constexpr i32 kFormatUnqueued = 6;

  CLeaderboardInfo(const SLeaderboardDesc& desc, i32 format, i32 second)
      : m_Desc(desc), m_iFormat(format), m_iSecond(second) {}

  const SLeaderboardDesc& GetDesc() const { return m_Desc; }
  i32 GetFormat() const { return m_iFormat; }
  i32 GetSecondValue() const { return m_iSecond; }
  /// kNoRank until a completed report gave one.
  u32 GetLastRank() const { return m_uiLastRank; }
  void SetLastRank(u32 rank) { m_uiLastRank = rank; }

  /// An integer score beats the queue when it is greater than every queued
  /// value; a real score (lower is better) when no queued real value is
  /// smaller. True for an empty queue.
  bool ScoreBeatsQueue(const SLeaderboardScore& score) const;
  /// Drops the queued scores that `score` beats: integers that are smaller,
  /// real values that are greater. True when something was dropped.
  bool RemoveWorseScores(const SLeaderboardScore& score);
  /// False when the queue cannot grow.
  bool AppendScore(const SLeaderboardScore& score) { return m_aQueue.Append(score) != nullptr; }
  /// Drops the first queued score equal to `score`; false when none is.
  bool RemoveScore(const SLeaderboardScore& score);
  /// Copies out the queued score with the greatest integer value, the later
  /// of equals; false, with `out` untouched, for an empty queue.
  bool GetBestScore(SLeaderboardScore& out) const;
  void ClearScores() { m_aQueue.Clear(); }
  const TArray<SLeaderboardScore>& GetQueue() const { return m_aQueue; }

 private:
  SLeaderboardDesc m_Desc;
  i32 m_iFormat;
  i32 m_iSecond;
  TArray<SLeaderboardScore> m_aQueue;
  u32 m_uiLastRank = kNoRank;
};

/// A player's score in the compact form a player record keeps.
struct sScoreDataLite {
  i64 score = 0;
  u64 userData = 0;
  u32 rank = 0;
};

/// A player: the local one, a friend or a board entry. Answers the root type
/// record.
class CLeaderboardUser : public IObject {
 public:
  // Bit numbers of m_Flags.
  static constexpr u32 kFlagValid = 0;
  static constexpr u32 kFlagFriend = 2;
  static constexpr u32 kFlagSignedIn = 3;
  static constexpr u32 kFlagUnderAge = 4;
  static constexpr u32 kFlagAliasSet = 6;
  static constexpr u32 kFlagScoreSet = 7;
  static constexpr u32 kFlagDetailsRead = 8;

  bool HasFlag(u32 bit) const { return (m_Flags >> bit & 1u) != 0; }
  void SetFlag(u32 bit, bool on) { m_Flags = on ? m_Flags | 1u << bit : m_Flags & ~(1u << bit); }

  /// Sets the wide ID and its UTF-8 form.
  void SetID(const StringW& id);
  void SetDisplayName(const StringW& name);
  /// Also marks the alias as set, even an empty one.
  void SetAlias(const StringW& alias);
  /// Also marks the score as set.
  void SetScore(i64 score, u32 rank, u64 userData);
  void GetScore(i64& score, u32& rank, u64& userData) const;
  i64 GetScoreValue() const { return m_score.score; }

  String m_strID;
  String m_strAlias;
  String m_strDisplayName;
  String m_strPassword;
  String m_strEmail;
  String m_strAvatarURL;
  u64 m_uiGamerScore = 0;
  u64 m_UID = 0;
  StringW m_wstrXUID;
  StringW m_wstrMotto;
  StringW m_wstrDisplayName;
  StringW m_wstrID;
  StringW m_wstrAlias;
  sScoreDataLite m_score;
  /// Bits numbered by the kFlag constants.
  u32 m_Flags = 0;
};

/// One challenge between players.
struct VOSTChallenge {
  static constexpr i32 kTypeOther = 0;
  static constexpr i32 kTypeScore = 1;
  static constexpr i32 kTypeAchievement = 2;
  static constexpr i32 kStateCompleted = 2;

  i32 m_iType = kTypeOther;
  /// As the platform gives it: 1, 2 (completed) or 3; 0 otherwise.
  i32 m_iState = 0;
  StringW m_sText;
  StringW m_sIssuerDisplayName;
  StringW m_sIssuerAlias;
  StringW m_sIssuerID;
  StringW m_sReceiverID;
  StringW m_sIssueDate;
  /// Filled for completed challenges.
  StringW m_sCompletionDate;
  /// Achievement challenges.
  StringW m_sAchievementID;
  /// Score challenges: the score's context and value.
  u64 m_uiContext = 0;
  i64 m_iValue = 0;
};

/// One page of a board, as a back end read it.
struct SLeaderboardPage {
  // Time scopes; any other value means today.
  static constexpr u32 kScopeAllTime = 0;
  static constexpr u32 kScopeWeek = 1;
  // Filters; any other value means friends only.
  static constexpr u32 kFilterAllPlayers = 1;

  /// Append an entry. The player ID and display name are UTF-8 (null for
  /// none); `flags` are added to the ones the entry gets here.
  bool AddScore(i64 value, u32 rank, const char* player, const char* displayName, u32 flags, u32 format, u64 context);
  bool AddRealScore(float value, u32 rank, const char* player, const char* displayName, u32 flags, u32 format,
                    u64 context);
  /// Fill the page's entry of the signed-in player the same way.
  void SetLocalScore(i64 value, u32 rank, const char* player, const char* displayName, u32 flags, u32 format,
                     u64 context);
  void SetLocalRealScore(float value, u32 rank, const char* player, const char* displayName, u32 flags, u32 format,
                         u64 context);

  u8 m_uiFlagA = 0;
  u8 m_uiFlagB = 0;
  u32 m_uiPageSize = 0;
  /// Rank of the first entry.
  u32 m_uiStart = 0;
  u32 m_uiTimeScope = kScopeAllTime;
  u32 m_uiFilter = kFilterAllPlayers;
  TArray<SLeaderboardScore> m_aScores;
  SLeaderboardScore m_LocalScore;
};

}  // namespace vost
