#pragma once

// The static description of what can be played: chapters (CDB_chapter_def,
// "chapter_def", the children of "/game.chapters" in chapter order), stages
// (CDB_stage_def, "sg_StageDef", the children of "/game.stages": hand-made
// missions and home stages) and the named loadout titles (CDB_loadout,
// "sg_Loadout"). Read by the progress functions (progress/CurrentGame.h),
// the front end and the loading screens.
//
// A chapter is a shaft of "stage_count" floors; floor f is generated from
// the seed "base_level_seed" + f. Chapter nodes are named "chapter_" and the
// chapter number. Each constructor declares its parameters in a fixed order,
// each bound to a member that starts at the default.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;
class CSGGroup;

class CDB_chapter_def : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr i32 kDefaultStageCount = 20;
  /// The most floors a chapter has: the profile keeps the statistics of
  /// every floor of every chapter, and the save that holds them must stay
  /// below its size limit (tests/game/progress).
  static constexpr i32 kMaxStageCount = 100;

  /// "display_name", "description", "difficulty", "stage_count" (20),
  /// "base_level_seed", "required_rating", "difficulty_icon",
  /// "android_leaderboard_id", in this order.
  CDB_chapter_def();
  TSmartPtr<CDBNode> Allocate() const override;

  /// The localised texts of "display_name" and "description", as they read
  /// now.
  StringW GetDisplayName() const;
  StringW GetDescription() const;
  const String& GetLeaderboardId() const { return m_sLeaderboardId; }
  /// Loads the resources of the chapter's subtree with the application's
  /// resource factory; then the object of the child "model" when it is a
  /// scene-graph group. Null when the loading fails or there is no group.
  TSmartPtr<CSGGroup> GetModel() const;
  /// "stage_count" held to 1..kMaxStageCount (ContentRange.h).
  i32 GetStageCount() const;

  String m_sDisplayName;
  String m_sDescription;
  i32 m_iDifficulty = 0;
  /// Floors 0 to stage_count - 1.
  i32 m_iStageCount = kDefaultStageCount;
  i32 m_iBaseLevelSeed = 0;
  /// The rating total the previous chapter must reach to open this one.
  i32 m_iRequiredRating = 0;
  String m_sDifficultyIcon;
  String m_sLeaderboardId;

 private:
  mutable bool m_bStageCountReported = false;
};

class CDB_stage_def : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr i32 kRewardCount = 4;

  /// "display_name", "description", "pos", "map_show", "map_hide",
  /// "debug_loadout", "intro", "outro", "loading", "is_mission" (true),
  /// "evidence_req", "lock", "lock_count", "unlock0" to "unlock2",
  /// "next_home_index", "next_home", then "reward1_grade" (-1),
  /// "reward1_url" ... "reward4_url", in this order.
  CDB_stage_def();
  TSmartPtr<CDBNode> Allocate() const override;

  String m_sDisplayName;
  String m_sDescription;
  String m_sPos;
  String m_sMapShow;
  String m_sMapHide;
  /// The loadout a run of this stage is given.
  String m_sDebugLoadout;
  String m_sIntro;
  String m_sOutro;
  String m_sLoading;
  bool m_bIsMission = true;
  i32 m_iEvidenceReq = 0;
  String m_sLock;
  i32 m_iLockCount = 0;
  String m_asUnlock[3];
  /// The home that a completed mission makes available, and its index in
  /// the home list.
  i32 m_iNextHomeIndex = 0;
  String m_sNextHome;
  i32 m_aiRewardGrade[kRewardCount] = {-1, -1, -1, -1};
  String m_asRewardUrl[kRewardCount];
};

class CDB_loadout : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "display_name", "outfit".
  CDB_loadout();
  TSmartPtr<CDBNode> Allocate() const override;

  String m_sDisplayName;
  String m_sOutfit;
};

/// Hands the chapter, stage and loadout records to `database`'s registry,
/// in this order.
void RegisterGameDefNodes(CDBManager& database);

}  // namespace vost
