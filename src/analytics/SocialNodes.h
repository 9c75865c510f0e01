#pragma once

// The social data nodes: what the game network tells about challenges, kept
// in the database so that the pages show it like any other data: the
// challenge (CDBChallenge, "lb_challenge"), a score to beat on one floor of
// one chapter, which the profile holds weakly while it is played
// (Profile::SetActiveChallenge) and the stage start reads
// (StartChallengeGame).
//
// The score context of a challenge is a packed 64-bit value: bits 16 to 23
// the chapter number, bits 24 to 31 the floor, bits 32 to 63 the level seed.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;

class CDBChallenge : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "displayname", "issued_by", "type", "state", "id", "date_issued",
  /// "score", "stage_context", in this order, bound to the fields.
  CDBChallenge();
  TSmartPtr<CDBNode> Allocate() const override;

  /// The issuer's display name.
  StringW m_sDisplayName;
  /// 1 a score challenge, 2 an achievement challenge.
  i32 m_iType = 0;
  /// As the game network reports it.
  i32 m_iState = 0;
  i64 m_iId = 0;
  /// The score to beat.
  i64 m_iScore = 0;
  /// The packed score context of the challenged score.
  u64 m_uStageContext = 0;
  /// The issuer's player ID.
  StringW m_sIssuedBy;
  StringW m_sDateIssued;
};

/// Hands the records of the social node kinds to `database`'s registry, in
/// their fixed order.
void RegisterLeaderboardNodes(CDBManager& database);

}  // namespace vost
