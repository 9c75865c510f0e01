/*
 * Keeps a database copy of what the game network delivers and sends the player's social actions
 * the other way. Requests return without data; the answers arrive later as events, whose handlers
 * write the nodes that the screens read. The service is looked up again for each operation, and
 * without one the operations do nothing or answer false or 0. Init builds the nodes before it
 * connects the listeners, because the handlers write through them. PostScores and OnScorePosted
 * share one flag, which turns a new best score into a single reload of the friends list.
 */
#include "social/Social.h"

#include "analytics/AnalyticsReporter.h"
#include "analytics/SocialNodes.h"
#include "online/LeaderboardReader.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "services/GameServices.h"
#include "services/RunObserver.h"
#include "social/ChapterBoards.h"
#include "social/PhotoCache.h"

#include <new>

namespace vost {

namespace {

/// The board whose rows outlive nothing: a new run starts it empty.
constexpr const char* kFirstChapterBoard = "chapter_1";
/// Invitations name this board with no score.
constexpr const char* kInviteBoard = "chapter_1";
/// The level-seed half of a friend-list challenge's context.
constexpr u32 kFriendListSeed = 1;
/// The floor of a score that belongs to no floor.
constexpr u32 kNoFloor = 0xFFFFFFFFu;

// Null without a platform or when the platform has no leaderboard service, so each caller tests
// the result before using it.
CLeaderboards* Service() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetLeaderboards() : nullptr;
}

CAnalyticsReporter* Analytics() {
  IGameServices* services = IGameServices::Get();
  return services ? services->GetAnalytics() : nullptr;
}

// Binds first, so the listener has its target before the source can call it. The connection test
// keeps a listener from being joined to the same source twice, which would run its handler twice
// per event.
template <typename E, typename T>
void Listen(TEventListener<E>& listener, TEventHandler<E>& source, T* target, void (T::*handler)(const E&, CContext*)) {
  listener.Bind(target, handler);
  if (!source.IsConnected(listener)) source.Connect(listener);
}

/// A score record as the game posts it: an integer value with a context.
SLeaderboardScore PostedScore(i64 value, u64 context) {
  SLeaderboardScore score;
  score.m_iValue = value;
  score.m_uiContext = context;
  // Marks the record as holding an integer: the real-number flag is cleared, the score-set flag is
  // raised and the other flags keep their defaults.
  score.m_uiFlags = (score.m_uiFlags & ~SLeaderboardScore::kFlagReal) | SLeaderboardScore::kFlagScoreSet;
  return score;
}

}  // namespace

// The constructor is protected, so this is the way in. A failed allocation and a failed Init both
// give a null pointer, and the half-built object is released here.
TSmartPtr<CSocial> CSocial::Create(const CDBNodePtr& parent) {
  TSmartPtr<CSocial> social(new (std::nothrow) CSocial());
  if (social && !social->Init(parent)) social.Reset();
  return social;
}

// Members are destroyed in reverse order of declaration. The listeners are declared after the node
// references, so they go first and no handler can run on a released node; keep that order in the
// class.
CSocial::~CSocial() = default;

bool CSocial::Init(const CDBNodePtr& parent) {
  m_pSocialNode = parent.GetOrAddChild(kSocialNodeName);
  m_pLeaderboardsNode = m_pSocialNode.GetOrAddChild(kSocialBoardsName);
  m_pFriendsNode = m_pSocialNode.GetOrAddChild(kSocialFriendsName);
  m_pFriendsLeaderboardNode = m_pSocialNode.GetOrAddChild(kSocialFriendsBoardName);
  m_pChallengesNode = m_pSocialNode.GetOrAddChild(kSocialChallengesName);
  // Both lists start empty and stay so until the first successful list event, so entries left in
  // the tree are not shown as current.
  m_pFriendsNode.RemoveChildren(nullptr);
  m_pChallengesNode.RemoveChildren(nullptr);
  // ResolveChild only looks the board up, so a missing one is not created just to be emptied. The
  // other boards keep their rows until a first page for them arrives.
  if (const CDBNodePtr first = m_pLeaderboardsNode.ResolveChild(kFirstChapterBoard)) first.RemoveChildren(nullptr);

  CLeaderboards* service = Service();
  // Still a success: the nodes exist, so screens can read empty lists on a platform without the
  // service.
  if (!service) return true;
  // A chapter's number is its position in the collected list, counted from 0: the third chapter is
  // registered with 2.
  const TArray<CDB_chapter_def*> chapters = CollectChapterDefs(GetChaptersNode());
  for (u32 i = 0; i < chapters.GetCount(); ++i)
    service->AddLeaderboard(MakeChapterBoard(*chapters[i], static_cast<i32>(i)), kChapterBoardFormat, 0);

  Listen(m_PageReadListener, service->GetPageReadEvent(), this, &CSocial::OnPageRead);
  Listen(m_FriendsListener, service->GetFriendsListLoadedEvent(), this, &CSocial::OnFriendsLoaded);
  Listen(m_ChallengesListener, service->GetChallengeListLoadedEvent(), this, &CSocial::OnChallengesLoaded);
  Listen(m_ChallengeNotificationListener, service->GetChallengeNotificationEvent(), this,
         &CSocial::OnChallengeNotification);
  Listen(m_ScorePostedListener, service->GetScorePostedEvent(), this, &CSocial::OnScorePosted);
  return true;
}

// --- Events ------------------------------------------------------------------------------

void CSocial::OnPageRead(const Event_LeaderboardPageRead& event, CContext*) {
  const CLeaderboardReader* reader = event.m_spReader.Get();
  if (event.m_iError != 0 || !reader) return;
  // The reader's board name picks the node, the same one GetLeaderboardNode gives the screens. It
  // is made here if nobody has asked for it yet.
  const CDBNodePtr board = GetLeaderboardNode(reader->GetDesc().m_sName);
  // A first page (one from rank 0) replaces the rows; later ones add to
  // them.
  if (reader->GetStart() == 0) board.RemoveChildren(nullptr);
  const SLeaderboardPage* page = reader->GetPage();
  // A rank or score of 0 counts as no entry for the player. The values from an earlier page then
  // stay in place instead of being overwritten with zeros.
  if (page && page->m_LocalScore.m_uiRank != 0 && page->m_LocalScore.m_iValue != 0 && board) {
    board->SetUI32(kLocalRankParam, page->m_LocalScore.m_uiRank);
    board->SetI64(kLocalScoreParam, page->m_LocalScore.m_iValue);
  }
  for (u32 i = 0, count = reader->GetCount(); i < count; ++i) {
    SLeaderboardScore entry;
    // A row the reader cannot give is skipped, so the node may gain fewer rows than GetCount
    // promises.
    if (reader->GetScore(i, entry)) AddLeaderboardScoreNode(board, entry);
  }
}

void CSocial::OnFriendsLoaded(const Event_FriendsListLoaded& event, CContext*) {
  // Tested before the clearing, so a failed load leaves the old list standing, while a successful
  // but empty one empties it.
  if (event.m_iError != 0) return;
  m_pFriendsNode.RemoveChildren(nullptr);
  for (const CLeaderboardUser& user : event.m_aFriends) AddFriendNode(m_pFriendsNode, user);
}

void CSocial::OnChallengesLoaded(const Event_ChallengeListLoaded& event, CContext*) {
  if (event.m_iError != 0) return;
  m_pChallengesNode.RemoveChildren(nullptr);
  for (const VOSTChallenge& challenge : event.m_aChallenges) AddChallengeNode(m_pChallengesNode, challenge);
}

// Connected by Init, but a notification changes nothing: the challenge nodes follow
// OnChallengesLoaded alone.
void CSocial::OnChallengeNotification(const Event_ChallengeNotification&, CContext*) {}

void CSocial::OnScorePosted(const Event_LeaderboardScorePosted&, CContext*) {
  // Whatever the report's outcome: the friends list then shows the new best
  // when it arrived.
  if (!m_bRefreshFriendsOnPost) return;
  // Lowered before the request, so when one PostScores call leads to several post events, only the
  // first of them reloads the list.
  m_bRefreshFriendsOnPost = false;
  RefreshFriends();
}

// --- Operations --------------------------------------------------------------------------

void CSocial::Update(float) {}

// True means only that the service took the request; the rows come through OnPageRead. The page
// starts at rank 0, so its arrival replaces the board's rows.
bool CSocial::RequestLeaderboard(const String& board, i32 filter) {
  CLeaderboards* service = Service();
  if (!service || !service->IsOnline()) return false;
  service->BeforeScoreRequest();
  return service->GetScoresByName(board.GetCStr(), SLeaderboardPage::kScopeAllTime, filter, 0, kPageSize);
}

// The 0 says nothing about success: it is also returned when there is no service to ask.
i32 CSocial::RefreshFriends() {
  if (CLeaderboards* service = Service()) service->LoadFriends(MakeFriendsBoard());
  return 0;
}

i32 CSocial::RefreshChallenges() {
  if (CLeaderboards* service = Service()) service->LoadChallenges();
  return 0;
}

// Const but not free of effects: asking for an unknown board adds an empty node for it to the
// tree.
CDBNodePtr CSocial::GetLeaderboardNode(const String& board) const {
  return m_pLeaderboardsNode.GetOrAddChild(board.GetCStr());
}

bool CSocial::InviteFriend(const CDBFriend& friendNode) {
  CLeaderboards* service = Service();
  if (!service || !service->ChallengeWithScore(friendNode.m_sPlayerId, String(kInviteBoard), 0, 0, StringW()))
    return false;
  // Reported only after the service accepted the invitation. Missing analytics does not turn the
  // result into false.
  if (CAnalyticsReporter* analytics = Analytics()) analytics->ReportInviteSent();
  return true;
}

bool CSocial::ChallengeFriend(const CDBFriend& friendNode, const String& board) {
  // The score comes from the profile's statistics and not from the board's node. Without
  // statistics the challenge still goes out, with a score of 0, and its context carries kNoFloor
  // because no single floor earned it.
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  const i64 score = stats ? stats->m_iBestScore : 0;
  return SendChallenge(friendNode, board, score, MakeScoreContext(kFriendListSeed, kNoFloor, board), "friend_list");
}

bool CSocial::ChallengeFriendWithScore(const CDBFriend& friendNode, const String& board, i64 score, u32 floor,
                                       u32 seed) {
  return SendChallenge(friendNode, board, score, MakeScoreContext(seed, floor, board), "floor_end");
}

// The common end of both challenge methods, which differ in score, context and the source named in
// the report. A refused challenge is not reported.
bool CSocial::SendChallenge(const CDBFriend& friendNode, const String& board, i64 score, u64 context,
                            const char* source) {
  CLeaderboards* service = Service();
  if (!service || !service->ChallengeWithScore(friendNode.m_sPlayerId, board, score, context, StringW())) return false;
  if (CAnalyticsReporter* analytics = Analytics()) analytics->ReportChallengeSent(String(source));
  return true;
}

bool CSocial::GetLocalRankAndScore(const String& board, u32& rank, i64& score) {
  const CDBNodePtr node = GetLeaderboardNode(board);
  // Both outputs are written even when the result is false. The rank was stored unsigned by
  // OnPageRead and is cast back here; 0 stands for no rank, which is why the result tests it and
  // not the score.
  rank = node ? static_cast<u32>(node->GetInt(kLocalRankParam, 0)) : 0;
  score = node ? node->GetI64(kLocalScoreParam, 0) : 0;
  return rank != 0;
}

bool CSocial::GetLocalRankAndScore(const CDB_chapter_def& chapter, u32& rank, i64& score) {
  return GetLocalRankAndScore(chapter.GetName(), rank, score);
}

bool CSocial::GetWeeklyBestScore(const CDB_chapter_def& chapter, i64& score) {
  CPhotoCache* cache = CPhotoCache::Get();
  // Without a cache the test stops early and `score` keeps the caller's value, so read it only
  // after true.
  return cache && cache->GetOwnBestScore(chapter.GetName(), chapter.GetLeaderboardId(),
                                         static_cast<i32>(SLeaderboardPage::kScopeWeek), score);
}

bool CSocial::GetAllTimeBestScore(const CDB_chapter_def& chapter, i64& score) {
  CPhotoCache* cache = CPhotoCache::Get();
  return cache && cache->GetOwnBestScore(chapter.GetName(), chapter.GetLeaderboardId(),
                                         static_cast<i32>(SLeaderboardPage::kScopeAllTime), score);
}

bool CSocial::PostScores(i64 floorScore, i64 chapterScore, const CDB_chapter_def& chapter, u32 floor, u32 seed) {
  CLeaderboards* service = Service();
  if (!service || !service->IsOnline()) return false;
  SLeaderboardDesc chapterBoard = MakeChapterBoard(chapter, 0);
  const SLeaderboardDesc floorBoard = MakeFloorBoard(chapter.GetName(), floor);
  // Both posts and both observer calls carry this one context, so the two boards' entries name the
  // same seed and floor.
  const u64 context = MakeScoreContext(seed, floor, chapter.GetName());
  CLeaderboardUser local;
  // Strictly greater: with 1200 known, 1500 raises the flag and 1200 does not. It is raised before
  // the posts, so that it is already set whenever their event arrives. A lower score leaves a flag
  // that is still waiting untouched.
  if (service->UpdateLocalUser(local) && local.GetScoreValue() < chapterScore) m_bRefreshFriendsOnPost = true;
  // The observer hears of both scores before they are posted, so its call does not mean that the
  // service accepted them.
  if (IRunObserver* observer = IRunObserver::Get()) {
    observer->OnScorePosted(chapterBoard.m_sName, chapterScore, context);
    observer->OnScorePosted(floorBoard.m_sName, floorScore, context);
  }
  // This answer is dropped, and the floor score is posted whatever it was.
  service->PostScore(chapterBoard, PostedScore(chapterScore, context));
  return service->PostScore(floorBoard, PostedScore(floorScore, context));
}

// Passes the list-request mask, so other kinds of work in the service do not count as loading.
bool CSocial::IsLoading() {
  CLeaderboards* service = Service();
  return service && service->IsBusy(CLeaderboards::kBusyListRequests);
}

bool CSocial::IsBusy() {
  CLeaderboards* service = Service();
  return service && service->IsBusy(0);
}

}  // namespace vost
