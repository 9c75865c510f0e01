/*
 * Defines three kinds of database node that describe playable content: chapters, stages and
 * loadout titles. Each constructor ties named parameters to plain members, so code can reach a
 * value either by name or straight through the field. Allocate gives a new node of the same class
 * with all values at their defaults, and RegisterGameDefNodes hands the three class records to the
 * database. The chapter does more than hold data: it limits its floor count on reading, localises
 * its texts on request and loads its model.
 */
#include "progress/GameDefs.h"

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "files/LocString.h"
#include "progress/ContentRange.h"
#include "scenegraph/SGGroup.h"

#include <cstdio>
#include <new>

namespace vost {

// Tags in reading order: "sgCD" is the bytes 73 67 43 44.
VOST_DEFINE_RTTI(CDB_chapter_def, "CDB_chapter_def", CDBNode);
// This kind name has no "sg_" in front, unlike the two below.
VOST_DEFINE_CLASS_RECORD(CDB_chapter_def, "sgCD", "chapter_def");
VOST_DEFINE_RTTI(CDB_stage_def, "CDB_stage_def", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDB_stage_def, "sgMD", "sg_StageDef");
VOST_DEFINE_RTTI(CDB_loadout, "CDB_loadout", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDB_loadout, "sgLO", "sg_Loadout");

// --- Chapters ----------------------------------------------------------------------------

CDB_chapter_def::CDB_chapter_def() {
  SetString("display_name", "", &m_sDisplayName);
  SetString("description", "", &m_sDescription);
  SetI32("difficulty", 0, &m_iDifficulty);
  // A chapter that sets no "stage_count" has 20 floors, 0 to 19.
  SetI32("stage_count", kDefaultStageCount, &m_iStageCount);
  SetI32("base_level_seed", 0, &m_iBaseLevelSeed);
  SetI32("required_rating", 0, &m_iRequiredRating);
  SetString("difficulty_icon", "", &m_sDifficultyIcon);
  // The parameter name and the member name differ here; GetLeaderboardId returns this value.
  SetString("android_leaderboard_id", "", &m_sLeaderboardId);
}

// The nothrow form yields null when memory runs out, so the result can be an empty pointer. The
// same holds for the other Allocate methods.
TSmartPtr<CDBNode> CDB_chapter_def::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDB_chapter_def());
}

i32 CDB_chapter_def::GetStageCount() const {
  // The limit applies only to the returned value: 0 reads as 1 and 250 as 100, while m_iStageCount
  // keeps what was set. Code that needs a valid floor count must call this rather than read the
  // field. The flag is mutable so that a const getter can pass it on to be changed.
  return ClampContentValue(*this, "stage_count", m_iStageCount, 1, kMaxStageCount, m_bStageCountReported);
}

StringW CDB_chapter_def::GetDisplayName() const { return CLocString(m_sDisplayName).ToString(); }

StringW CDB_chapter_def::GetDescription() const { return CLocString(m_sDescription).ToString(); }

TSmartPtr<CSGGroup> CDB_chapter_def::GetModel() const {
  CEngineGameApp* app = CEngineGameApp::Get();
  // The walk holds the node through the reference, as any caller's would.
  const CDBNodePtr self(const_cast<CDB_chapter_def*>(this));
  // The application is tested first because the factory context comes from it. Loading has to come
  // before the next line, which asks the child for its loaded object.
  if (!app || !self.LoadResources(app->GetFactoryContext(), 0)) return TSmartPtr<CSGGroup>();
  return TSmartPtr<CSGGroup>(KindCast<CSGGroup>(self.ResolveChild("model").GetResource()));
}

// --- Stages ------------------------------------------------------------------------------

CDB_stage_def::CDB_stage_def() {
  SetString("display_name", "", &m_sDisplayName);
  SetString("description", "", &m_sDescription);
  SetString("pos", "", &m_sPos);
  SetString("map_show", "", &m_sMapShow);
  SetString("map_hide", "", &m_sMapHide);
  SetString("debug_loadout", "", &m_sDebugLoadout);
  SetString("intro", "", &m_sIntro);
  SetString("outro", "", &m_sOutro);
  SetString("loading", "", &m_sLoading);
  // A stage counts as a mission unless its definition says otherwise.
  SetBool("is_mission", true, &m_bIsMission);
  SetI32("evidence_req", 0, &m_iEvidenceReq);
  SetString("lock", "", &m_sLock);
  SetI32("lock_count", 0, &m_iLockCount);
  SetString("unlock0", "", &m_asUnlock[0]);
  SetString("unlock1", "", &m_asUnlock[1]);
  SetString("unlock2", "", &m_asUnlock[2]);
  SetI32("next_home_index", 0, &m_iNextHomeIndex);
  SetString("next_home", "", &m_sNextHome);
  // Parameter numbers start at 1 and array indices at 0, so index 0 backs "reward1_grade" and
  // index 3 backs "reward4_url". The longest name has 13 characters and fits the buffer. The
  // buffer is overwritten within each pass, so the pointer is good only for the call it is given
  // to.
  for (i32 i = 0; i < kRewardCount; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "reward%d_grade", i + 1);
    // The default is -1 rather than 0, the same as the member's initial value.
    SetI32(name, -1, &m_aiRewardGrade[i]);
    std::snprintf(name, sizeof name, "reward%d_url", i + 1);
    SetString(name, "", &m_asRewardUrl[i]);
  }
}

TSmartPtr<CDBNode> CDB_stage_def::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDB_stage_def()); }

// --- Loadout titles ----------------------------------------------------------------------

CDB_loadout::CDB_loadout() {
  SetString("display_name", "", &m_sDisplayName);
  SetString("outfit", "", &m_sOutfit);
}

TSmartPtr<CDBNode> CDB_loadout::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDB_loadout()); }

void RegisterGameDefNodes(CDBManager& database) {
  database.RegisterClass(&CDB_chapter_def::ms_ClassRecord);
  database.RegisterClass(&CDB_stage_def::ms_ClassRecord);
  database.RegisterClass(&CDB_loadout::ms_ClassRecord);
}

}  // namespace vost
