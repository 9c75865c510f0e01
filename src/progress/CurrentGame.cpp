/*
 * Keeps the chapter, stage and floor being played as parameters of one database node, and finds
 * the definitions they name. Chapters and stages are recorded by name, so each getter looks the
 * definition up afresh. The selected chapter and floor and the active challenge belong to the
 * active profile instead. The look-ups that return definitions go through a fallback, so the
 * setters test a name with IsStage or IsChapter, which do without it, before they record it.
 */
#include "progress/CurrentGame.h"

#include "analytics/AnalyticsReporter.h"
#include "analytics/SocialNodes.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "progress/ContentRange.h"
#include "progress/Profile.h"
#include "progress/ProgressData.h"
#include "services/GameServices.h"

#include <algorithm>
#include <limits>

namespace vost {

namespace {

constexpr const char* kCurrentGamePath = "/game.current";
constexpr const char* kChaptersPath = "/game.chapters";
constexpr const char* kStagesPath = "/game.stages";
constexpr const char* kUIPath = "/game.ui";
/// The social manager's board nodes.
constexpr const char* kSocialBoardsPath = "/game.social.lb";
constexpr const char* kTempName = "temp";
constexpr const char* kChallengeFlag = "is_challenge";
constexpr const char* kChapterPrefix = "chapter_";

// The first letter alone decides, so any stage whose name starts with B loses its trailing digits
// in GetStageBaseName.
bool IsHomeStageName(const String& name) { return !name.IsEmpty() && (name[0] == 'B' || name[0] == 'b'); }

/// The child `name` of `list` (letter case ignored; ".." is a name like any
/// other here), or null.
CDBNodePtr FindListChild(const CDBNodePtr& list, const String& name) {
  CDBNode* node = list.GetNode();
  return node ? CDBNodePtr(node->FindChildByName(name.GetCStr())) : CDBNodePtr();
}

CDBNodePtr GetUINode() { return ProgressData::GetNode(kUIPath); }

}  // namespace

// --- The current game --------------------------------------------------------------------

CDBNodePtr GetCurrentGameNode() { return ProgressData::GetNode(kCurrentGamePath); }

CDBNodePtr GetCurrentGameTempNode() { return GetCurrentGameNode().ResolveChild(kTempName); }

void ResetCurrentGame() {
  const CDBNodePtr current = GetCurrentGameNode();
  if (!current) return;
  current->SetI32("difficulty", 0);
  // The loadout comes from the stage on record, so a new stage has to be set before the reset.
  // Chapter, stage and floor themselves are kept.
  const TSmartPtr<CDB_stage_def> stage = GetCurrentStageDef();
  current->SetString("loadout", stage ? stage->m_sDebugLoadout.GetCStr() : "");
  GetCurrentGameTempNode().RemoveChildren(nullptr);
}

TSmartPtr<CDB_stage_def> GetCurrentStageDef() {
  const String stage = CDBNode::GetStringByURL(GetCurrentGameNode(), CDBURL("stage"), String::GetEmpty());
  // The record may carry a number that the list of definitions does not: "base3" is looked up as
  // "base".
  return GetStageDef(GetStageBaseName(stage));
}

bool SetCurrentStage(const String& name) {
  // An unknown name leaves the record as it was. The test uses the base name, so a numbered home
  // stage passes.
  if (!IsStage(name)) return false;
  String recorded = name;
  // The profile decides which home stage is recorded, so the stored name can differ from `name`.
  if (IsHomeStageName(name)) recorded = Profile::GetHomeStageName(GetActiveProfile().Get(), name);
  CDBNode::SetStringByURL(GetCurrentGameNode(), CDBURL("stage"), recorded);
  return true;
}

TSmartPtr<CDB_chapter_def> GetCurrentChapter() {
  return GetChapterDef(CDBNode::GetStringByURL(GetCurrentGameNode(), CDBURL("chapter"), String::GetEmpty()));
}

bool SetCurrentChapter(const String& name) {
  if (!IsChapter(name)) return false;
  CDBNode::SetStringByURL(GetCurrentGameNode(), CDBURL("chapter"), name);
  return true;
}

i32 GetCurrentFloor() { return CDBNode::GetIntByURL(GetCurrentGameNode(), CDBURL("floor"), 0); }

SFloorEvent GetCurrentFloorEvent() {
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  SFloorEvent floor;
  floor.m_iChapter = chapter ? GetChapterIndex(chapter->GetName()) : -1;
  floor.m_iFloor = GetCurrentFloor();
  return floor;
}

// Stores any number; IsFloorOfChapter is the test for whether a chapter has that floor.
void SetCurrentFloor(i32 floor) { CDBNode::SetI32ByURL(GetCurrentGameNode(), CDBURL("floor"), floor); }

bool IsFloorOfChapter(const CDB_chapter_def* chapter, i32 floor) {
  // Floors count from 0: a chapter of five stages has floors 0 to 4.
  return chapter && floor >= 0 && floor < chapter->GetStageCount();
}

// Shown floors count from 1. The largest i32 is returned unchanged, because adding 1 to it would
// overflow.
i32 FloorNumberShown(i32 floor) { return floor < std::numeric_limits<i32>::max() ? floor + 1 : floor; }

// --- Chapters ----------------------------------------------------------------------------

CDBNodePtr GetChaptersNode() { return ProgressData::GetNode(kChaptersPath); }

TSmartPtr<CDB_chapter_def> GetChapterDef(const String& name) {
  return ProgressData::AsOrFallback<CDB_chapter_def>(FindListChild(GetChaptersNode(), name));
}

TSmartPtr<CDB_chapter_def> GetChapterDefByIndex(u32 index) {
  return ProgressData::AsOrFallback<CDB_chapter_def>(GetChaptersNode().GetChild(index));
}

// The statistics store the selected chapter as this position, so reordering the chapter list
// changes what a saved selection means.
i32 GetChapterIndex(const String& name) {
  const CDBNodePtr chapters = GetChaptersNode();
  u32 index = 0;
  if (!CDBNodePtr::IndexOfChild(chapters, FindListChild(chapters, name), index)) return -1;
  return static_cast<i32>(index);
}

bool IsChapter(const String& name) {
  // Uses As and not AsOrFallback, so that a fallback definition cannot make an unknown name pass
  // for a chapter.
  return ProgressData::As<CDB_chapter_def>(FindListChild(GetChaptersNode(), name)).Get() != nullptr;
}

TSmartPtr<CDB_chapter_def> GetSelectedChapterDef() {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  // -1 (no chapter) reads as an index past every list: the default.
  return GetChapterDefByIndex(stats ? static_cast<u32>(stats->m_iSelectedChapter) : 0);
}

bool SetSelectedChapter(const String& name) {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  const i32 index = GetChapterIndex(name);
  // A name not in the list gives -1, which is stored like any other index. The result tells
  // whether the selection changed, not whether the chapter exists.
  if (!stats || stats->m_iSelectedChapter == index) return false;
  stats->m_iSelectedChapter = index;
  return true;
}

i32 GetSelectedFloor() {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  if (!stats) return 0;
  // A console line or a script may have stored any number here: it is held
  // to the selected chapter's floors as a loaded save's is, and named once.
  const TSmartPtr<CDB_chapter_def> chapter = GetSelectedChapterDef();
  // No chapter, or one without stages, gives 0, which keeps the range valid for the clamp. With
  // five stages the last floor is 4, so a stored 7 becomes 4.
  const i32 last = std::max(chapter ? chapter->GetStageCount() - 1 : 0, 0);
  bool reported = false;
  // Writing the clamped value back is what limits the log to one line: the next call finds it in
  // range, although `reported` starts anew each time.
  stats->m_iSelectedFloor = ClampContentValue(*stats, "selected_floor", stats->m_iSelectedFloor, 0, last, reported);
  return stats->m_iSelectedFloor;
}

i32 GetChapterTotalScore(const CDB_chapter_def* chapter) {
  return Profile::GetChapterTotalScore(GetActiveProfile().Get(), chapter);
}

bool GetChapterLocalRank(const CDB_chapter_def* chapter, i32& rank, i64& score) {
  // What the social manager's board node of the chapter holds: the pages
  // read so far tell it; a board never read has neither value.
  const CDBNodePtr boards = ProgressData::GetNode(kSocialBoardsPath);
  const CDBNodePtr board = chapter ? boards.ResolveChild(chapter->GetName().GetCStr()) : CDBNodePtr();
  rank = board ? board->GetInt(kLocalRankParam, 0) : 0;
  score = board ? board->GetI64(kLocalScoreParam, 0) : 0;
  // A rank of 0 stands for none. Both outputs are written even when the result is false.
  return rank != 0;
}

// --- Stages ------------------------------------------------------------------------------

TSmartPtr<CDB_stage_def> GetStageDef(const String& name) {
  return ProgressData::AsOrFallback<CDB_stage_def>(FindListChild(ProgressData::GetNode(kStagesPath), name));
}

bool IsStage(const String& name) {
  const CDBNodePtr stage = FindListChild(ProgressData::GetNode(kStagesPath), GetStageBaseName(name));
  return ProgressData::As<CDB_stage_def>(stage).Get() != nullptr;
}

String GetStageBaseName(const String& name) {
  if (!IsHomeStageName(name)) return name;
  // Only digits at the end go: "base12" gives "base" and "b2x3" gives "b2x". The leading letter
  // stops the loop, so the result is never empty.
  i32 length = name.GetLength();
  while (length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9') --length;
  return name.Mid(0, length);
}

// --- Challenges --------------------------------------------------------------------------

void SetChallengeGame(bool challenge) { CDBNode::SetBoolByURL(GetUINode(), CDBURL(kChallengeFlag), challenge); }

bool IsChallengeGame() {
  // The flag can outlast the challenge it was set for, so an active challenge is required as well.
  return CDBNode::GetBoolByURL(GetUINode(), CDBURL(kChallengeFlag), false) && GetActiveChallenge() != nullptr;
}

void SetChallenge(CDBChallenge* challenge, bool isChallenge) {
  Profile::SetActiveChallenge(GetActiveProfile().Get(), challenge);
  SetChallengeGame(isChallenge);
}

CDBChallenge* GetActiveChallenge() { return Profile::GetActiveChallenge(GetActiveProfile().Get()); }

bool StartChallengeGame() {
  const CDBChallenge* challenge = GetActiveChallenge();
  if (!challenge) return false;
  // Bits 16 to 23 hold the chapter's number and bits 24 to 31 the number handed to StartStage:
  // 0x02030000 gives chapter 3 and 2.
  const u64 context = challenge->m_uStageContext;
  String chapter(kChapterPrefix);
  chapter.AppendInt(static_cast<i64>((context >> 16) & 0xFF), false);
  // The definition's counted pointer is a temporary that lives until StartStage returns.
  if (IGameServices* app = IGameServices::Get())
    app->StartStage(GetChapterDef(chapter).Get(), static_cast<u32>((context >> 24) & 0xFF));
  // True says that there was an active challenge; without the services nothing has been started.
  return true;
}

}  // namespace vost
