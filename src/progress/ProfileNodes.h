#pragma once

// The four node kinds that hold the player's progress under "/savegame":
// the profile (CDB_profile, "sg_ProfileDef"), its statistics
// (CDB_profile_stats, "sg_ProfileStats"), one statistics node per chapter
// (CDB_chapter_stats, "gr_ChapterStats") and one per floor of a chapter
// (CDB_floor_stats, "gr_FloorStats"). Used by the whole game through the
// progress functions (progress/Profile.h).
//
// All four are greater nodes (CDBGreaterNode): a merge lets a parameter take
// the other node's value only when it is greater, so counters, best scores
// and ratings never fall when two copies of a profile meet. The profile has
// its own merge (Profile.cpp), which takes the other's active home only when
// it is further on and recounts the rating totals from the floors.
//
// Each constructor declares its parameters in a fixed order, each bound to a
// member that starts at the default; the nodes are stored in the generic
// node format and add no field of their own. The profile also keeps two
// run-time members that are never stored: its home list (found or made on
// first use) and a weak reference to the active challenge.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNodeKinds.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CDBChallenge;
class CDBManager;

/// One chapter's statistics, named after the chapter definition's node.
class CDB_chapter_stats : public CDBGreaterNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "completed", "best_score", "total_score", "floors_completed",
  /// "rating_total", in this order.
  CDB_chapter_stats();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Stored; nothing in the progress changes it.
  bool m_bCompleted = false;
  /// The best single-floor score of the chapter.
  i32 m_iBestScore = 0;
  /// The best sum of the floors' best scores.
  i32 m_iTotalScore = 0;
  /// Floors completed in order: floor f is open while f <= this.
  i32 m_iFloorsCompleted = 0;
  /// The sum of the floors' best ratings.
  i32 m_iRatingTotal = 0;
};

/// One floor's statistics, named "<chapter>_<floor>".
class CDB_floor_stats : public CDBGreaterNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "best_score", "best_rating", "started", in this order.
  CDB_floor_stats();
  TSmartPtr<CDBNode> Allocate() const override;

  i32 m_iBestScore = 0;
  /// 0 to 3 stars.
  i32 m_iBestRating = 0;
  /// The floor was started at least once.
  bool m_bStarted = false;
};

/// The profile's counters, its child "statistics".
class CDB_profile_stats : public CDBGreaterNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "gorran_kills", "credits", "best_score", "missions_complete",
  /// "shafts_complete", "objectives_complete", "credit_pickups",
  /// "weapon_pickups", "selected_floor", "selected_chapter",
  /// "rating_total", in this order.
  CDB_profile_stats();
  TSmartPtr<CDBNode> Allocate() const override;

  i32 m_iGorranKills = 0;
  i32 m_iCredits = 0;
  /// The best chapter total reached.
  i32 m_iBestScore = 0;
  /// Floors completed for the first time.
  i32 m_iMissionsComplete = 0;
  /// Chapters whose last floor was completed for the first time.
  i32 m_iShaftsComplete = 0;
  i32 m_iObjectivesComplete = 0;
  i32 m_iCreditPickups = 0;
  i32 m_iWeaponPickups = 0;
  /// The front end's selection.
  i32 m_iSelectedFloor = 0;
  i32 m_iSelectedChapter = 0;
  /// The sum of the chapters' "rating_total".
  i32 m_iRatingTotal = 0;
};

/// One profile, a child of "/savegame".
class CDB_profile : public CDBGreaterNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr const char* kDefaultHome = "Gorran_TestLevel_A";

  /// "display_name", "active_loadout", "active_home", "active_home_index",
  /// in this order.
  CDB_profile();
  /// Lets go of the home list and the challenge before the node part.
  ~CDB_profile() override;
  TSmartPtr<CDBNode> Allocate() const override;
  /// Null: 2. A profile further on (greater "active_home_index") gives its
  /// active home, its index and its active loadout; no other parameter is
  /// merged. The children merge by their own kinds; then every chapter of
  /// "/game.chapters" gets its "rating_total" recounted from its floors'
  /// best ratings and its "total_score" raised to the sum of their best
  /// scores, and the statistics' "rating_total" becomes the chapters' sum.
  /// The result is the children's merge's.
  u32 Merge(CDBNode* other) override;

  String m_sDisplayName;
  /// Empty stands for "default".
  String m_sActiveLoadout;
  String m_sActiveHome;
  /// The home advances only to a greater index.
  i32 m_iActiveHomeIndex = 0;

  /// The "home_list" child once asked for (Profile::GetHomeList).
  CDBNodePtr m_spHomeList;
  /// The challenge being played, while it lives.
  TWeakPtr<CDBChallenge> m_ActiveChallenge;
};

/// Hands the four records to `database`'s registry: the profile, its
/// statistics, the chapter and the floor statistics, in this order.
void RegisterProfileNodeClasses(CDBManager& database);

}  // namespace vost
