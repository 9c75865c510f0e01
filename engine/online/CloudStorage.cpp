/*
 * Refuses every file request without firing an event, so a caller that gets false has no answer to
 * wait for.
 */
#include "online/CloudStorage.h"

#include <cstdint>

namespace vost {

bool CCloudStorage::Write(const String&, u32, CStream&) { return false; }

bool CCloudStorage::Read(const String&, u32) { return false; }

bool CCloudStorage::Delete(const String&, u32) { return false; }

bool CCloudStorage::QueryFile(const String&, u32, u64) { return false; }

void CCloudStorage::SetSyncInfo(const String&, const StringW&) {}

void CCloudStorage::IncBusy(const char*) {
  // At the ceiling the call changes nothing, because signed overflow is undefined.
  if (m_iBusyCount < INT32_MAX) ++m_iBusyCount;
}

void CCloudStorage::DecBusy(const char*) {
  if (m_iBusyCount > 0) --m_iBusyCount;
}

}  // namespace vost
