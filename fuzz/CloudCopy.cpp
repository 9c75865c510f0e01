// Fuzz target: the cloud copy of the save as it arrives and is resolved.
//
// Input: one mode byte, then the bytes the cloud storage hands over (the
// uncompressed payload: tag, version, the "savegame" node). The save object
// (CAppSave) works on a fresh database with the platform of
// common/FuzzPlatform.h (client version 1.2.3, so 123 is the highest
// "client_version" taken). With bit 0 of the mode, "/savegame" already holds
// this device's data, as after a local save was applied: a "protected" child
// and "settings". The bytes arrive through OnCloudRead (bit 1: as a failed
// read, which must be ignored) and start-up's Resolve applies them. Beyond not
// crashing, it checks that:
// - the cloud copy never reaches "protected": this device's stays exactly as
//   it was, and none appears where there was none;
// - a copy from a newer client is not applied and stops cloud writes;
// - nothing allocated is kept once the database is gone.

#include "common/FuzzCheck.h"
#include "common/FuzzPlatform.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "foundation/Memory.h"
#include "online/CloudStorage.h"
#include "saves/AppSave.h"

#include <cstdint>
#include <cstdlib>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr i32 kGems = 77;

CDBNodePtr AddChild(const CDBNodePtr& parent, const char* name) {
  CDBNodePtr child(new CDBNode());
  child.GetNode()->SetName(name);
  parent.GetNode()->AttachChild(child);
  return child;
}

/// "/savegame" as this device's last save left it.
void FillLocal(CDBManager& database) {
  const CDBNodePtr saved = AddChild(database.GetRoot(), "savegame");
  saved->SetUI64("revision", 5);
  AddChild(saved, "protected")->SetI32("gems", kGems);
  AddChild(saved, "settings")->SetBool("sound", true);
}

/// "protected" as FillLocal made it: one parameter, no children.
bool IsLocalProtected(const CDBNode* node) {
  return node && node->GetInt("gems", 0) == kGems && node->Count() == 1 && node->ChildCount() == 0;
}

void Run(const u8* data, u32 size, u8 mode) {
  CDBManager database;
  const bool local = (mode & 1) != 0;
  if (local) FillLocal(database);
  TSmartPtr<CAppSave> save(new CAppSave(&database));

  Event_CloudFileRead event;
  event.m_iResult = (mode & 2) ? Event_CloudFileRead::kOpenFailed : 0;
  event.m_pData = data;
  event.m_uiSize = size;
  save->OnCloudRead(event, nullptr);
  if (mode & 2) Check(save->GetCloudDocument() == nullptr);
  const CSaveDocument* cloud = save->GetCloudDocument();
  const bool newer = cloud && cloud->m_spNode && cloud->m_spNode->GetUI32("client_version", 0) > 123;
  if (cloud) Check(cloud->m_spNode.IsValid() && !cloud->m_bDigestValid);

  save->Resolve();
  Check(save->IsLoaded());
  if (newer) Check(save->GetCloudDocument() == nullptr && !save->IsCloudWriteEnabled());
  const CDBNodePtr saved = database.GetRoot().ResolveChild("savegame");
  const CDBNode* guarded = saved ? saved.GetNode()->FindChildByName("protected") : nullptr;
  Check(local ? IsLocalProtected(guarded) : guarded == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  fuzz::CFuzzPlatform::Get();
  const i64 blocks = GetLiveBlockCount();
  Run(data + 1, static_cast<u32>(size - 1), data[0]);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
