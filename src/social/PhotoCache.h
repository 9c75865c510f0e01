#pragma once

// CPhotoCache: the game network's player photos as textures, and the best
// score of each board per time scope, for pages that redraw every frame and
// may ask as often as they like without flooding the network.
//
// Photos: a new player ID gets a request and no load yet; the eleventh ask
// while it has no photo and none is pending asks the service
// (CLeaderboards::LoadPhoto), and so does every eleventh after a load that
// was not started or brought no photo. A photo event with an image makes
// the request's texture ("lb_userphoto", flags 0x1803). The cache holds 100
// requests: a new ID past that evicts the one least recently answered with
// a texture or created; an evicted request keeps its texture until it is
// taken again, so at most 100 textures live.
//
// Best scores: keyed by the scope's letter ("A" all time, "W" week, "D"
// any other) and the board name, each the board's top score and the local
// player's own, which come in one event; the first ask requests them and
// later asks answer false until their event came. A failed event (an error
// or a negative top score) drops the key so the next ask requests again. At
// most 30 keys: past that every new key answers false without a request.
//
// The application makes it on first use (Get) and keeps it in its context,
// which destroys it before the texture manager. Its listeners join the
// platform's game-network service when it is made. Everything is allocated
// at construction except the map entries past 256 and the textures. Main
// thread only.

#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Map.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/LeaderboardEvents.h"

namespace vost {

class CDrawBase;
class CLeaderboards;
class CTexture;

/// One player's photo: its place in the recency list, its texture and its
/// retry count.
class CPhotoRequest {
 public:
  CPhotoRequest();
  ~CPhotoRequest();
  CPhotoRequest(const CPhotoRequest&) = delete;
  CPhotoRequest& operator=(const CPhotoRequest&) = delete;

  CPhotoRequest* m_pPrev = nullptr;
  CPhotoRequest* m_pNext = nullptr;
  bool m_bLinked = false;
  /// Null until a photo came.
  TSmartPtr<CTexture> m_spTexture;
  StringW m_sPlayerId;
  /// GetPhoto calls while no photo is loaded and none is pending.
  i32 m_iRetry = 0;
  /// A load was asked for and its event has not come.
  bool m_bPending = false;
};

/// One board's best scores in one scope: known, or pending while their
/// request is out.
struct SBestScoreEntry {
  i64 m_iScore = 0;
  /// The local player's own; -1 when he has none.
  i64 m_iOwnScore = -1;
  bool m_bPending = false;
};

class CPhotoCache {
 public:
  static constexpr u32 kPhotoCapacity = 100;
  static constexpr u32 kScoreCapacity = 30;
  /// GetPhoto calls answered null before a load is asked for.
  static constexpr i32 kRetryCalls = 10;
  /// What CreateTextureFromImage is given: round up to powers of two, with
  /// the UV rectangle adjusted.
  static constexpr u32 kTextureFlags = 0x1803;

  /// The application's cache, made on first call; null without an
  /// application.
  static CPhotoCache* Get();

  /// Every request and score entry made, all free; the listeners joined to
  /// `service` (none without one).
  explicit CPhotoCache(CLeaderboards* service);
  virtual ~CPhotoCache();
  CPhotoCache(const CPhotoCache&) = delete;
  CPhotoCache& operator=(const CPhotoCache&) = delete;

  /// GetPhoto, and when a texture comes back, draws it over the rectangle.
  virtual void DrawPhoto(const StringW& playerId, i32 x, i32 y, i32 width, i32 height, CDrawBase& drawer);
  /// The player's photo; null while there is none. Never blocks.
  virtual CTexture* GetPhoto(const StringW& playerId);
  /// True with the board's best score for `scope` when it is known; false
  /// while it is not (the first ask requests it).
  virtual bool GetBestScore(const String& board, const String& boardText, i32 scope, i64& score);
  /// True with the local player's own best on the board for `scope` when it
  /// is known; false while it is not, or when he has none there. Shares the
  /// board's entry, and its request, with GetBestScore.
  virtual bool GetOwnBestScore(const String& board, const String& boardText, i32 scope, i64& score);
  /// Forgets every best score.
  virtual void ClearBestScores();

  void OnUserPhoto(const Event_LeaderboardUserPhoto& event, CContext* context);
  void OnBestScoreLoaded(const Event_BestScoreLoaded& event, CContext* context);

  /// The scope's letter and the board's name.
  static String MakeScoreKey(i32 scope, const String& board);
  /// The least recently used request; null when none is cached.
  const CPhotoRequest* GetLeastRecent() const { return m_pTail; }
  const CPhotoRequest* GetMostRecent() const { return m_pHead; }
  u32 GetPhotoCount() const { return m_Photos.GetCount(); }
  u32 GetScoreCount() const { return m_Scores.GetCount(); }

 private:
  CPhotoRequest* TakeRequest(const StringW& playerId);
  void EvictLeastRecent();
  void LinkAtHead(CPhotoRequest* request);
  void Unlink(CPhotoRequest* request);
  void DropScore(const String& key, SBestScoreEntry* entry);
  /// The known entry of the board and scope; null while it is pending, and
  /// when it is new, after asking for it.
  const SBestScoreEntry* FindBestScores(const String& board, const String& boardText, i32 scope);

  CLeaderboards* m_pService;
  CPhotoRequest m_aRequests[kPhotoCapacity];
  TArray<CPhotoRequest*> m_aFreeRequests;
  SBestScoreEntry m_aScores[kScoreCapacity];
  TArray<SBestScoreEntry*> m_aFreeScores;
  TMap<StringW, CPhotoRequest*, TStdHash<8, StringW>> m_Photos;
  TMap<String, SBestScoreEntry*, TStdHash<8, String>> m_Scores;
  /// Most recently used first.
  CPhotoRequest* m_pHead = nullptr;
  CPhotoRequest* m_pTail = nullptr;
  u32 m_uiListCount = 0;
  TEventListener<Event_LeaderboardUserPhoto> m_PhotoListener;
  TEventListener<Event_BestScoreLoaded> m_ScoreListener;
};

}  // namespace vost
