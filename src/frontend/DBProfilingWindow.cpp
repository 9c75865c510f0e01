/*
 * Defines a database node kind whose parameters are tied to member fields, with its class record,
 * and three window hooks with empty bodies.
 */
#include "frontend/DBProfilingWindow.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDB_profiling_window, "CDB_profiling_window", CDBNode);
// Stored in reading order: the bytes 76 6F 50 57.
VOST_DEFINE_CLASS_RECORD(CDB_profiling_window, "voPW", "profiling_window");

CDB_profiling_window::CDB_profiling_window() {
  SetString("title", "", &m_sTitle);
  SetBool("open", true, &m_bOpen);
  SetVec2("pos", Vec2{0.0f, 0.0f}, &m_vPos);
  SetBool("changed", false, &m_bChanged);
  SetBool("hidden", false, &m_bHidden);
}

TSmartPtr<CDBNode> CDB_profiling_window::Allocate() const {
  // A failed allocation of the node gives a null pointer instead of an exception.
  return TSmartPtr<CDBNode>(new (std::nothrow) CDB_profiling_window());
}

// Each database is handed the address of the same static record.
void CDB_profiling_window::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void DrawProfilingWindows(CDrawBase*, CGameWorld*) {}

void ProfilingWindowsOnTouch(const STouchEvent&) {}

void ProfilingWindowsOnEvent(const Event_Key&) {}

}  // namespace vost
