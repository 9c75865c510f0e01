/*
 * Answers photo and score queries from memory at once and lets two network events fill the gaps
 * later. Requests and score entries come from fixed pools: each is either on a free list or
 * reachable through its map, and mapped photo requests are also linked by recency for eviction. A
 * started load marks its entry pending, and the matching event, found by player ID or score key,
 * clears the mark. Events for keys no longer mapped are ignored.
 */
#include "social/PhotoCache.h"

#include "draw2d/DrawBase.h"
#include "files/FactoryContext.h"
#include "online/Leaderboards.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "services/GameServices.h"

namespace vost {

namespace {

constexpr const char* kPhotoTextureName = "lb_userphoto";

CTextureManager* Textures() {
  IGameServices* services = IGameServices::Get();
  CFactoryContext* factory = services ? services->GetFactoryContext() : nullptr;
  return factory ? KindCast<CTextureManager>(factory->m_pTextureManager) : nullptr;
}

}  // namespace

CPhotoRequest::CPhotoRequest() = default;
CPhotoRequest::~CPhotoRequest() = default;

CPhotoCache* CPhotoCache::Get() {
  IGameServices* services = IGameServices::Get();
  return services ? services->GetPhotoCache() : nullptr;
}

CPhotoCache::CPhotoCache(CLeaderboards* service) : m_pService(service) {
  for (CPhotoRequest& request : m_aRequests) m_aFreeRequests.Append(&request);
  for (SBestScoreEntry& entry : m_aScores) m_aFreeScores.Append(&entry);
  m_PhotoListener.Bind(this, &CPhotoCache::OnUserPhoto);
  m_ScoreListener.Bind(this, &CPhotoCache::OnBestScoreLoaded);
  if (!service) return;
  if (!service->GetUserPhotoEvent().IsConnected(m_PhotoListener)) service->GetUserPhotoEvent().Connect(m_PhotoListener);
  if (!service->GetBestScoreLoadedEvent().IsConnected(m_ScoreListener))
    service->GetBestScoreLoadedEvent().Connect(m_ScoreListener);
}

CPhotoCache::~CPhotoCache() = default;

// --- Photos ------------------------------------------------------------------------------

void CPhotoCache::DrawPhoto(const StringW& playerId, i32 x, i32 y, i32 width, i32 height, CDrawBase& drawer) {
  if (CTexture* texture = GetPhoto(playerId)) {
    const Rect rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                    static_cast<float>(height)};
    drawer.DrawTextureRect(rect, texture, 0);
  }
}

CTexture* CPhotoCache::GetPhoto(const StringW& playerId) {
  CPhotoRequest* request = nullptr;
  if (!m_Photos.Find(playerId, request)) {
    TakeRequest(playerId);
    return nullptr;
  }
  if (request->m_spTexture) {
    // Only an ask answered with a texture moves a request to the front; asks without one leave it
    // to age towards eviction.
    Unlink(request);
    LinkAtHead(request);
    return request->m_spTexture.Get();
  }
  if (request->m_bPending) return nullptr;
  // TakeRequest counted the first ask as 1, so asks 2 to 10 stop here and the eleventh finds 10
  // and goes on. After a load attempt the count starts at 0, so ten asks stop before the next try.
  if (request->m_iRetry++ < kRetryCalls) return nullptr;
  request->m_iRetry = 0;
  // Pending only when the service took the load; otherwise no event would come to clear the mark
  // and the player would not be retried.
  request->m_bPending = m_pService && m_pService->LoadPhoto(playerId);
  return nullptr;
}

CPhotoRequest* CPhotoCache::TakeRequest(const StringW& playerId) {
  // Eviction must come before the ID is overwritten below, as it removes the map entry by the
  // request's old ID.
  if (m_aFreeRequests.IsEmpty()) EvictLeastRecent();
  if (m_aFreeRequests.IsEmpty()) return nullptr;
  CPhotoRequest* request = m_aFreeRequests[m_aFreeRequests.GetCount() - 1];
  m_aFreeRequests.RemoveAt(m_aFreeRequests.GetCount() - 1);
  // Drops the previous player's picture, which eviction left in place; otherwise GetPhoto would
  // return it for the new player.
  request->m_spTexture.Reset();
  request->m_sPlayerId = playerId;
  request->m_iRetry = 1;
  request->m_bPending = false;
  if (!m_Photos.Insert(playerId, request)) {
    m_aFreeRequests.Append(request);
    return nullptr;
  }
  LinkAtHead(request);
  return request;
}

void CPhotoCache::EvictLeastRecent() {
  CPhotoRequest* request = m_pTail;
  if (!request) return;
  m_Photos.Remove(request->m_sPlayerId, request);
  Unlink(request);
  // Its texture and ID stay until the request is taken again.
  m_aFreeRequests.Append(request);
}

// The request must not be linked already, as its old neighbours are not repaired here; GetPhoto
// therefore calls Unlink first. In an empty list it becomes both head and tail.
void CPhotoCache::LinkAtHead(CPhotoRequest* request) {
  request->m_pPrev = nullptr;
  request->m_pNext = m_pHead;
  if (m_pHead) m_pHead->m_pPrev = request;
  m_pHead = request;
  if (!m_pTail) m_pTail = request;
  request->m_bLinked = true;
  ++m_uiListCount;
}

void CPhotoCache::Unlink(CPhotoRequest* request) {
  if (!request->m_bLinked) return;
  (request->m_pPrev ? request->m_pPrev->m_pNext : m_pHead) = request->m_pNext;
  (request->m_pNext ? request->m_pNext->m_pPrev : m_pTail) = request->m_pPrev;
  request->m_pPrev = nullptr;
  request->m_pNext = nullptr;
  request->m_bLinked = false;
  --m_uiListCount;
}

void CPhotoCache::OnUserPhoto(const Event_LeaderboardUserPhoto& event, CContext*) {
  CPhotoRequest* request = nullptr;
  if (!m_Photos.Find(event.m_sPlayerID, request)) return;
  request->m_bPending = false;
  if (!event.m_spImage) return;
  CTextureManager* textures = Textures();
  request->m_spTexture = textures ? textures->CreateTextureFromImage(event.m_spImage.Get(), String(kPhotoTextureName),
                                                                     event.m_TexRect, kTextureFlags)
                                  : TSmartPtr<CTexture>();
}

// --- Best scores -------------------------------------------------------------------------

String CPhotoCache::MakeScoreKey(i32 scope, const String& board) {
  // Scope 1 and board "chapter_1" give "Wchapter_1". The request and its event both build their
  // key here, which is how the answer finds the waiting entry.
  String key(scope == 0 ? "A" : scope == 1 ? "W" : "D");
  key += board;
  return key;
}

bool CPhotoCache::GetBestScore(const String& board, const String& boardText, i32 scope, i64& score) {
  const SBestScoreEntry* entry = FindBestScores(board, boardText, scope);
  if (!entry) return false;
  score = entry->m_iScore;
  return true;
}

bool CPhotoCache::GetOwnBestScore(const String& board, const String& boardText, i32 scope, i64& score) {
  const SBestScoreEntry* entry = FindBestScores(board, boardText, scope);
  // A known board whose own score is -1 fails here, though GetBestScore succeeds on the same
  // entry.
  if (!entry || entry->m_iOwnScore < 0) return false;
  score = entry->m_iOwnScore;
  return true;
}

const SBestScoreEntry* CPhotoCache::FindBestScores(const String& board, const String& boardText, i32 scope) {
  const String key = MakeScoreKey(scope, board);
  SBestScoreEntry* entry = nullptr;
  if (m_Scores.Find(key, entry)) return entry->m_bPending ? nullptr : entry;
  if (m_aFreeScores.IsEmpty()) return nullptr;
  entry = m_aFreeScores[m_aFreeScores.GetCount() - 1];
  // Inserted before it leaves the free list, so a refused insert loses no entry.
  if (!m_Scores.Insert(key, entry)) return nullptr;
  m_aFreeScores.RemoveAt(m_aFreeScores.GetCount() - 1);
  // A reused entry still holds its former board's scores; the pending mark hides them until the
  // event writes new ones.
  entry->m_bPending = true;
  if (m_pService) {
    SLeaderboardDesc desc;
    desc.m_sName = board;
    desc.m_sText = boardText;
    m_pService->GetBestScore(desc, scope);
  }
  return nullptr;
}

void CPhotoCache::OnBestScoreLoaded(const Event_BestScoreLoaded& event, CContext*) {
  const String key = MakeScoreKey(event.m_iTimeScope, event.m_sLeaderboard);
  SBestScoreEntry* entry = nullptr;
  if (!m_Scores.Find(key, entry)) return;
  if (event.m_iError == 0 && event.m_iValue >= 0) {
    entry->m_iScore = event.m_iValue;
    entry->m_iOwnScore = event.m_iLocalValue;
    entry->m_bPending = false;
    return;
  }
  DropScore(key, entry);
}

void CPhotoCache::DropScore(const String& key, SBestScoreEntry* entry) {
  while (m_Scores.Remove(key, entry)) {
  }
  m_aFreeScores.Append(entry);
}

void CPhotoCache::ClearBestScores() {
  // Entries go back to the pool before the map is emptied, as only the map tells which ones are in
  // use.
  for (auto& link : m_Scores) m_aFreeScores.Append(link.m_value);
  m_Scores.Clear();
}

}  // namespace vost
