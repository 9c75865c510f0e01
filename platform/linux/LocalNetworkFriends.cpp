// The local game network's friends (the list, its scores on one board, the
// local player's row) and player photos.

#include "online/Leaderboards.h"
#include "platform/linux/LocalGameNetwork.h"
#include "platform/linux/PlatformConversions.h"
#include "render/Image.h"
#include "render/PixelFormat.h"

#include <algorithm>

namespace vost {

namespace {

/// Bit of CLeaderboardUser::m_Flags that marks the local player's row.
constexpr u32 kFlagLocal = CLeaderboardUser::kFlagDetailsRead;
/// A friend-score request reads the first this many scores.
constexpr size_t kFriendScoreRange = 100;

/// FNV-1a, 32 bits, over the bytes of `text`.
u32 Fnv1a(const String& text) {
  u32 hash = 2166136261u;
  for (i32 i = 0; i < text.GetLength(); ++i) {
    // The cast keeps a byte above 127 from being sign-extended where char is signed, which would
    // flip the upper 24 bits of the hash as well.
    hash ^= static_cast<u8>(text[i]);
    // Unsigned multiplication wraps modulo 2^32, as the hash requires.
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

CLeaderboardUser CLocalGameNetwork::MakeLeaderboardUserFromPlayer(const SNetworkPlayer& player, bool isFriend,
                                                                  bool isLocal) {
  CLeaderboardUser user;
  user.SetFlag(CLeaderboardUser::kFlagValid, true);
  user.SetFlag(CLeaderboardUser::kFlagSignedIn, false);
  user.SetID(ToWide(player.m_sID));
  user.SetDisplayName(ToWide(player.m_sDisplayName));
  user.SetAlias(ToWide(player.m_sAlias));
  user.SetFlag(CLeaderboardUser::kFlagFriend, isFriend);
  // DeliverFriendScores finds the local player's row by this flag, not by its ID, which may be
  // empty.
  user.SetFlag(kFlagLocal, isLocal);
  return user;
}

bool CLocalGameNetwork::CompareFriendScores(const CLeaderboardUser& a, const CLeaderboardUser& b) {
  // Must stay a strict comparison, as std::stable_sort requires: for 50 and 50 it is false both
  // ways, so neither comes first.
  return a.m_score.score > b.m_score.score;
}

// --- The friend list -----------------------------------------------------------------

bool CLocalGameNetwork::loadFriends(const String& board) {
  // The load under way answers this call too, with the board it was started for; `board` is not
  // recorded.
  if (bFriendsListIsLoading) return true;
  if (!m_pLocalPlayer) return false;
  strLastLeaderboardUsedWhenUpdatingFriends = board;
  bFriendsListIsLoading = true;
  // From here until the completion, getNumFriends gives 0 and getFriend null, so no one reads the
  // list while it is rebuilt.
  bFriendsListLoaded = false;
  CountRequest(ENetworkOperation::kFriends);
  const std::optional<i32> error = Failure(ENetworkOperation::kFriends);
  const bool queued = Queue([this, board, error] {
    m_FriendList.m_iError = ConvertGKError(error);
    handleReceivedFriendPlayers(error ? nullptr : &m_Fixture.GetFriends(), board);
  });
  // Otherwise later calls would answer true for a load that never finishes.
  if (!queued) bFriendsListIsLoading = false;
  return queued;
}

void CLocalGameNetwork::handleReceivedFriendPlayers(const std::vector<SNetworkPlayer>* players, const String& board) {
  TArray<CLeaderboardUser>& friends = m_FriendList.m_aFriends;
  const u32 count = players ? static_cast<u32>(players->size()) : 0;
  friends.Clear();
  // One more than the friends, for the local player's row, which goes in first.
  friends.Reserve(count + 1);
  // A player signed out meanwhile still has a row, without an ID.
  static const SNetworkPlayer kNobody;
  friends.Append(MakeLeaderboardUserFromPlayer(m_pLocalPlayer ? *m_pLocalPlayer : kNobody, false, true));
  for (u32 i = 0; i < count; ++i) friends.Append(MakeLeaderboardUserFromPlayer((*players)[i], true, false));

  // Without a board no scores are wanted, and the load ends after this one delivery; with one, a
  // second completion follows.
  if (board.IsEmpty()) {
    bFriendsListIsLoading = false;
    bFriendsListLoaded = true;
    pLeaderboards->RaiseFriendsListLoaded(m_FriendList);
    return;
  }
  std::unordered_map<std::string, u32> lookup;
  // Records each row's index before sorting: the local player at 0, then friends A and B at 1 and
  // 2. The keys also choose whose scores are requested, so the player's own is included.
  for (u32 i = 0; i < friends.GetCount(); ++i) lookup[friends[i].m_strID.GetCStr()] = i;
  CountRequest(ENetworkOperation::kFriendScores);
  const std::optional<i32> error = Failure(ENetworkOperation::kFriendScores);
  pLeaderboards->BeginRequest(CLeaderboards::kRequestList);
  // The map is moved in, and the lambda is mutable so that DeliverFriendScores can change it and
  // move it on into dictFriendsLUT.
  const bool queued =
      Queue([this, board, error, lookup = std::move(lookup)]() mutable { DeliverFriendScores(board, error, lookup); });
  if (!queued) {
    pLeaderboards->EndRequest(CLeaderboards::kRequestList);
    bFriendsListIsLoading = false;
  }
}

void CLocalGameNetwork::DeliverFriendScores(const String& board, std::optional<i32> error,
                                            std::unordered_map<std::string, u32>& lookup) {
  pLeaderboards->EndRequest(CLeaderboards::kRequestList);
  TArray<CLeaderboardUser>& friends = m_FriendList.m_aFriends;
  if (!error) {
    const auto requested = [&lookup](const String& id) { return lookup.count(id.GetCStr()) != 0; };
    // Ranks count only the requested players, one best score each, not everyone on the board.
    std::vector<SScoreRow> rows = RankScores(board, kScopeAllTime, requested, true);
    // With 150 scored players, those ranked 101 to 150 get no score from this load.
    if (rows.size() > kFriendScoreRange) rows.resize(kFriendScoreRange);
    for (const SScoreRow& row : rows) {
      const SNetworkScore& score = *row.m_pScore;
      const auto entry = lookup.find(score.m_sPlayerID.GetCStr());
      if (entry == lookup.end() || entry->second >= friends.GetCount()) continue;
      CLeaderboardUser& record = friends[entry->second];
      // The ID is compared again, so an index that no longer fits the list cannot give one
      // player's score to another.
      if (record.m_strID == score.m_sPlayerID) record.SetScore(score.m_iValue, row.m_uiRank, score.m_uiContext);
    }
  }
  // Runs after a failed score request too, so m_localUser is renewed either way. Only one row has
  // the flag, and stopping there avoids going on with indexes RemoveAt has shifted.
  for (u32 i = 0; i < friends.GetCount(); ++i) {
    if (!friends[i].HasFlag(kFlagLocal)) continue;
    m_localUser = friends[i];
    friends.RemoveAt(i);
    break;
  }
  // Equal scores keep the order the fixture gave: A 30, B 50, C 50 becomes B, C, A.
  if (friends.GetCount() >= 2) std::stable_sort(friends.begin(), friends.end(), CompareFriendScores);
  // Removing the local row and sorting have moved the friends, so their indexes are written again
  // before the map is published.
  for (u32 i = 0; i < friends.GetCount(); ++i) lookup[friends[i].m_strID.GetCStr()] = i;
  dictFriendsLUT = std::move(lookup);
  // Set before the event is raised, so a listener can already read the new list through getFriend.
  bFriendsListLoaded = true;
  m_FriendList.m_iError = ConvertGKError(error);
  pLeaderboards->RaiseFriendsListLoaded(m_FriendList);
  bFriendsListIsLoading = false;
}

u32 CLocalGameNetwork::getNumFriends() const { return bFriendsListLoaded ? m_FriendList.m_aFriends.GetCount() : 0; }

CLeaderboardUser* CLocalGameNetwork::getFriend(u32 index) {
  if (!bFriendsListLoaded || index >= m_FriendList.m_aFriends.GetCount()) return nullptr;
  return &m_FriendList.m_aFriends[index];
}

// --- Photos -----------------------------------------------------------------------------

void CLocalGameNetwork::loadPhotoForPlayerID(const String& playerID) {
  // Tests and marks in one call: the first caller gets false and starts the load, later ones
  // return here until DeliverPhoto clears the mark.
  if (isLoadingPhotoForPlayer(playerID, true)) return;
  CountRequest(ENetworkOperation::kPhoto);
  if (!Queue([this, playerID] { DeliverPhoto(playerID); })) setPhotoLoadingStatus(false, playerID);
}

void CLocalGameNetwork::DeliverPhoto(const String& playerID) {
  // Cleared before the event, so a listener may ask for the same photo again.
  setPhotoLoadingStatus(false, playerID);
  Event_LeaderboardUserPhoto event;
  event.m_sPlayerID = ToWide(playerID);
  // A player the lookup does not find gets the event with no error and no
  // image, so the listener stops waiting.
  if (IsKnownPlayer(playerID)) {
    // Read at delivery, unlike the friend and challenge failures, which are fixed when requested.
    const std::optional<i32> error = Failure(ENetworkOperation::kPhoto);
    event.m_iError = ConvertGKError(error);
    const std::vector<String>& photos = m_Fixture.GetPhotos();
    // A known player without a listed photo gets neither an error nor an image.
    if (!error && std::find(photos.begin(), photos.end(), playerID) != photos.end()) {
      event.m_spImage = MakePhoto(playerID);
    }
  }
  pLeaderboards->RaiseUserPhoto(event);
}

bool CLocalGameNetwork::isLoadingPhotoForPlayer(const String& playerID, bool setIfNot) {
  const std::string key = playerID.GetCStr();
  // Uses find because operator[] would insert an entry for each player merely asked about.
  const auto entry = dictIsLoadingPhoto.find(key);
  const bool loading = entry != dictIsLoadingPhoto.end() && entry->second;
  if (!loading && setIfNot) dictIsLoadingPhoto[key] = true;
  return loading;
}

void CLocalGameNetwork::setPhotoLoadingStatus(bool loading, const String& playerID) {
  if (loading) {
    dictIsLoadingPhoto[playerID.GetCStr()] = true;
  } else {
    dictIsLoadingPhoto.erase(playerID.GetCStr());
  }
}

TSmartPtr<CImage> CLocalGameNetwork::MakePhoto(const String& playerID) {
  TSmartPtr<CImage> image(new (std::nothrow) CImage(String(Platform::kThumbnailName)));
  // A failed allocation or Reset gives a null pointer, not an exception.
  if (!image || !image->Reset(kPhotoSide, kPhotoSide, PixelFormat::RGBA8888)) return {};
  const u32 hash = Fnv1a(playerID);
  // The hash's low three bytes become red, green and blue: 0x00112233 gives 0x33, 0x22, 0x11. The
  // top byte is unused.
  const u8 colour[3] = {static_cast<u8>(hash), static_cast<u8>(hash >> 8), static_cast<u8>(hash >> 16)};
  // The disc's radius is 5/16 of the side; distances are doubled so that
  // pixel centres stay whole numbers.
  constexpr i32 kSide = static_cast<i32>(kPhotoSide);
  // For a side of 64 this is 40, twice the radius of 20, to match the doubled distances.
  constexpr i32 kDiameter = kSide * 5 / 8;
  // The pointer runs through the rows without a break, so the pixels must be packed at 4 bytes
  // each with no row padding.
  u8* pixel = image->GetPixels();
  for (i32 y = 0; y < kSide; ++y) {
    for (i32 x = 0; x < kSide; ++x, pixel += 4) {
      const i32 dx = 2 * x + 1 - kSide;
      const i32 dy = 2 * y + 1 - kSide;
      // On row 32 dy is 1: x = 51 gives 39 * 39 + 1 = 1522, within 1600, while x = 52 gives 41 *
      // 41 + 1 = 1682, outside.
      const bool inDisc = dx * dx + dy * dy <= kDiameter * kDiameter;
      // Moves each channel half the way to 255, so it cannot overflow: 100 becomes 177 and 255
      // stays.
      for (u32 c = 0; c < 3; ++c) pixel[c] = inDisc ? static_cast<u8>(colour[c] + (255 - colour[c]) / 2) : colour[c];
      pixel[3] = 255;
    }
  }
  return image;
}

}  // namespace vost
