/*
 * Fills, copies and compares the records that pass between a back end and the game. A page is
 * built entry by entry through one shared helper, which resets the entry and settles its flags
 * before the caller stores the value. A board's queue relies on its caller for the order of steps:
 * ask whether a score beats the queue, drop what it beats, then append it. In the first two of
 * these the new score's flag decides whether integer or real values are compared, and with that
 * whether higher or lower wins.
 */
#include "online/LeaderboardRecords.h"

namespace vost {

// --- SLeaderboardScore --------------------------------------------------------

SLeaderboardScore& SLeaderboardScore::operator=(const SLeaderboardScore& other) {
  // Self-assignment has to stop here, because the end of the function would rewind the stream.
  if (&other == this) return *this;
  m_sPlayer = other.m_sPlayer;
  m_uiRank = other.m_uiRank;
  m_iValue = other.m_iValue;
  m_fRealValue = other.m_fRealValue;
  m_uiFlags = other.m_uiFlags;
  m_uiContext = other.m_uiContext;
  m_uiFormat = other.m_uiFormat;
  m_sDisplayName = other.m_sDisplayName;
  // Out of memory the copy keeps no data rather than a part of it.
  if (!(m_uiFlags & kFlagAttachedData) || !m_Data.CopyFrom(other.m_Data)) m_Data.Clear();
  // The copy is read from its first byte, wherever the source's stream stood.
  m_Data.Seek(0, IStream::kSeekStart);
  return *this;
}

// --- CLeaderboardInfo ---------------------------------------------------------

bool CLeaderboardInfo::ScoreBeatsQueue(const SLeaderboardScore& score) const {
  for (const SLeaderboardScore& queued : m_aQueue) {
    // The new score's own flag picks the field compared for every queued entry. Ties differ: with
    // 100 queued an integer 100 is refused, while a real 12.5 passes a queued 12.5.
    if (score.IsReal() ? queued.m_fRealValue < score.m_fRealValue : queued.m_iValue >= score.m_iValue) return false;
  }
  return true;
}

bool CLeaderboardInfo::RemoveWorseScores(const SLeaderboardScore& score) {
  bool removed = false;
  // Going from the back keeps the indices still to visit valid after RemoveAt. For an empty queue
  // the test fails before the body runs.
  for (u32 i = m_aQueue.GetCount(); i-- > 0;) {
    const SLeaderboardScore& queued = m_aQueue[i];
    // Equal scores stay: with 50 and 80 queued, an integer 80 drops just the 50.
    if (score.IsReal() ? queued.m_fRealValue > score.m_fRealValue : queued.m_iValue < score.m_iValue) {
      m_aQueue.RemoveAt(i);
      removed = true;
    }
  }
  return removed;
}

bool CLeaderboardInfo::RemoveScore(const SLeaderboardScore& score) {
  for (u32 i = 0; i < m_aQueue.GetCount(); ++i) {
    if (m_aQueue[i] == score) {
      m_aQueue.RemoveAt(i);
      return true;
    }
  }
  return false;
}

bool CLeaderboardInfo::GetBestScore(SLeaderboardScore& out) const {
  const SLeaderboardScore* best = nullptr;
  for (const SLeaderboardScore& queued : m_aQueue) {
    // The first entry is taken whatever its value, so negative scores work. The >= lets a later
    // equal one win: 70, 90, 90 gives the third.
    if (!best || queued.m_iValue >= best->m_iValue) best = &queued;
  }
  if (!best) return false;
  out = *best;
  return true;
}

// --- CLeaderboardUser ---------------------------------------------------------

void CLeaderboardUser::SetID(const StringW& id) {
  // Both forms are written together so that they agree; code that writes the public members
  // directly has to keep them in step itself.
  m_wstrID = id;
  m_strID.AssignUtf8FromWide(id);
}

void CLeaderboardUser::SetDisplayName(const StringW& name) {
  m_wstrDisplayName = name;
  m_strDisplayName.AssignUtf8FromWide(name);
}

void CLeaderboardUser::SetAlias(const StringW& alias) {
  m_wstrAlias = alias;
  m_strAlias.AssignUtf8FromWide(alias);
  SetFlag(kFlagAliasSet, true);
}

void CLeaderboardUser::SetScore(i64 score, u32 rank, u64 userData) {
  // The initialiser follows the struct's order (score, userData, rank), not the parameters'.
  m_score = sScoreDataLite{score, userData, rank};
  SetFlag(kFlagScoreSet, true);
}

// Gives zeros before the first SetScore; kFlagScoreSet tells that apart from a score of 0.
void CLeaderboardUser::GetScore(i64& score, u32& rank, u64& userData) const {
  score = m_score.score;
  rank = m_score.rank;
  userData = m_score.userData;
}

// --- SLeaderboardPage ---------------------------------------------------------

namespace {

// The fields every form of entry shares; the caller sets the value.
void FillEntry(SLeaderboardScore& entry, u32 rank, const char* player, const char* displayName, u32 flags, u32 format,
               u64 context, bool real) {
  // Wipes what an earlier fill left behind, which matters for m_LocalScore, as it is filled again
  // in place.
  entry = SLeaderboardScore();
  entry.m_sPlayer = player;
  entry.m_uiRank = rank;
  entry.m_uiFormat = format;
  if (displayName && displayName[0]) {
    entry.m_sDisplayName = displayName;
    entry.m_uiFlags |= SLeaderboardScore::kFlagDisplayName;
  }
  entry.m_uiFlags |= flags;
  entry.m_uiContext = context;
  // Runs after the caller's flags are merged, so the form of the value wins over them. AddScore
  // with flags 3 (local player and real) and no display name ends with 65: local player and score
  // set.
  if (real) {
    entry.m_uiFlags |= SLeaderboardScore::kFlagReal;
  } else {
    entry.m_uiFlags &= ~SLeaderboardScore::kFlagReal;
  }
  entry.m_uiFlags |= SLeaderboardScore::kFlagScoreSet;
}

}  // namespace

bool SLeaderboardPage::AddScore(i64 value, u32 rank, const char* player, const char* displayName, u32 flags, u32 format,
                                u64 context) {
  SLeaderboardScore* entry = m_aScores.AppendNew();
  if (!entry) return false;
  // FillEntry resets the whole entry, so the value has to be stored after it.
  FillEntry(*entry, rank, player, displayName, flags, format, context, false);
  entry->m_iValue = value;
  return true;
}

bool SLeaderboardPage::AddRealScore(float value, u32 rank, const char* player, const char* displayName, u32 flags,
                                    u32 format, u64 context) {
  SLeaderboardScore* entry = m_aScores.AppendNew();
  if (!entry) return false;
  FillEntry(*entry, rank, player, displayName, flags, format, context, true);
  // m_iValue stays 0 here, so operator== between two real entries compares nothing but the
  // players.
  entry->m_fRealValue = value;
  return true;
}

void SLeaderboardPage::SetLocalScore(i64 value, u32 rank, const char* player, const char* displayName, u32 flags,
                                     u32 format, u64 context) {
  FillEntry(m_LocalScore, rank, player, displayName, flags, format, context, false);
  m_LocalScore.m_iValue = value;
}

void SLeaderboardPage::SetLocalRealScore(float value, u32 rank, const char* player, const char* displayName, u32 flags,
                                         u32 format, u64 context) {
  FillEntry(m_LocalScore, rank, player, displayName, flags, format, context, true);
  m_LocalScore.m_fRealValue = value;
}

}  // namespace vost
