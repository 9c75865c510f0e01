/*
 * Defines the nodes that hold a player's progress: the profile itself, its overall statistics, and
 * one entry for each chapter and floor played. The constructors bind parameter names to members,
 * so the progress functions can work on plain fields while the database sees named values.
 * Allocate returns a node at its defaults, which means no progress at all.
 * RegisterProfileNodeClasses hands the four class records to the database.
 */
#include "progress/ProfileNodes.h"

#include "analytics/SocialNodes.h"
#include "database/DBManager.h"

#include <new>

namespace vost {

// Tags in reading order: "grCS" is the bytes 67 72 43 53.
VOST_DEFINE_RTTI(CDB_chapter_stats, "CDB_chapter_stats", CDBGreaterNode);
// The last argument is the kind name. The statistics lookups in Profile.cpp pass it to
// FindOrCreateChild when they add a missing entry, so they follow a change made here.
VOST_DEFINE_CLASS_RECORD(CDB_chapter_stats, "grCS", "gr_ChapterStats");
VOST_DEFINE_RTTI(CDB_floor_stats, "CDB_floor_stats", CDBGreaterNode);
VOST_DEFINE_CLASS_RECORD(CDB_floor_stats, "grFS", "gr_FloorStats");
VOST_DEFINE_RTTI(CDB_profile_stats, "CDB_profile_stats", CDBGreaterNode);
VOST_DEFINE_CLASS_RECORD(CDB_profile_stats, "sgPZ", "sg_ProfileStats");
VOST_DEFINE_RTTI(CDB_profile, "CDB_profile", CDBGreaterNode);
VOST_DEFINE_CLASS_RECORD(CDB_profile, "sgPX", "sg_ProfileDef");

CDB_chapter_stats::CDB_chapter_stats() {
  SetBool("completed", false, &m_bCompleted);
  SetI32("best_score", 0, &m_iBestScore);
  SetI32("total_score", 0, &m_iTotalScore);
  SetI32("floors_completed", 0, &m_iFloorsCompleted);
  // The profile's statistics have a parameter of the same name: this one adds up a single chapter,
  // that one the whole profile.
  SetI32("rating_total", 0, &m_iRatingTotal);
}

TSmartPtr<CDBNode> CDB_chapter_stats::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDB_chapter_stats());
}

CDB_floor_stats::CDB_floor_stats() {
  SetI32("best_score", 0, &m_iBestScore);
  // 0 stands for no rating yet; StatsNode::GetPositiveValue reports values from 1 up.
  SetI32("best_rating", 0, &m_iBestRating);
  SetBool("started", false, &m_bStarted);
}

TSmartPtr<CDBNode> CDB_floor_stats::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDB_floor_stats());
}

CDB_profile_stats::CDB_profile_stats() {
  SetI32("gorran_kills", 0, &m_iGorranKills);
  SetI32("credits", 0, &m_iCredits);
  SetI32("best_score", 0, &m_iBestScore);
  SetI32("missions_complete", 0, &m_iMissionsComplete);
  SetI32("shafts_complete", 0, &m_iShaftsComplete);
  SetI32("objectives_complete", 0, &m_iObjectivesComplete);
  SetI32("credit_pickups", 0, &m_iCreditPickups);
  SetI32("weapon_pickups", 0, &m_iWeaponPickups);
  // Not counters but the front end's selection, kept as indices from 0, so new statistics point at
  // the first floor of the first chapter.
  SetI32("selected_floor", 0, &m_iSelectedFloor);
  SetI32("selected_chapter", 0, &m_iSelectedChapter);
  SetI32("rating_total", 0, &m_iRatingTotal);
}

TSmartPtr<CDBNode> CDB_profile_stats::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDB_profile_stats());
}

// The home list and the active challenge are members without a parameter, so they cannot be
// reached by name as these four can.
CDB_profile::CDB_profile() {
  SetString("display_name", "", &m_sDisplayName);
  SetString("active_loadout", "", &m_sActiveLoadout);
  SetString("active_home", kDefaultHome, &m_sActiveHome);
  SetI32("active_home_index", 0, &m_iActiveHomeIndex);
}

CDB_profile::~CDB_profile() {
  // Both references are let go here in a fixed order, the home list first, while the profile's
  // other members still exist.
  m_spHomeList.Reset();
  m_ActiveChallenge.Reset();
}

TSmartPtr<CDBNode> CDB_profile::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDB_profile()); }

void RegisterProfileNodeClasses(CDBManager& database) {
  database.RegisterClass(&CDB_profile::ms_ClassRecord);
  database.RegisterClass(&CDB_profile_stats::ms_ClassRecord);
  database.RegisterClass(&CDB_chapter_stats::ms_ClassRecord);
  database.RegisterClass(&CDB_floor_stats::ms_ClassRecord);
}

}  // namespace vost
