#include "analytics/SocialNodes.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 62 4C 42 43.
VOST_DEFINE_RTTI(CDBChallenge, "CDBChallenge", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBChallenge, "bLBC", "lb_challenge");

CDBChallenge::CDBChallenge() {
  SetStringW("displayname", u"", &m_sDisplayName);
  SetStringW("issued_by", u"", &m_sIssuedBy);
  SetI32("type", 0, &m_iType);
  SetI32("state", 0, &m_iState);
  SetI64("id", 0, &m_iId);
  SetStringW("date_issued", u"", &m_sDateIssued);
  SetI64("score", 0, &m_iScore);
  SetUI64("stage_context", 0, &m_uStageContext);
}

TSmartPtr<CDBNode> CDBChallenge::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBChallenge()); }

void RegisterLeaderboardNodes(CDBManager& database) { database.RegisterClass(&CDBChallenge::ms_ClassRecord); }

}  // namespace vost
