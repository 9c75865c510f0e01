// CAppSave: the cloud copy of the save.

#include "saves/AppSave.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "platform/Platform.h"

#include <new>

namespace vost {

namespace {

/// The child `name` of `parent`, made as a plain node when missing; null
/// when it cannot be made or `parent` is null.
CDBNode* ChildOf(CDBNode* parent, const char* name) {
  if (!parent) return nullptr;
  if (CDBNode* child = parent->FindChildByName(name)) return child;
  CDBNodePtr child(new (std::nothrow) CDBNode());
  if (!child) return nullptr;
  child.GetNode()->SetName(name);
  parent->AttachChild(child);
  return child.GetNode();
}

}  // namespace

CCloudStorage* CAppSave::GetCloudStorage() {
  CPlatform* platform = CPlatform::GetInstance();
  return platform ? platform->GetCloudStorage() : nullptr;
}

void CAppSave::Init() {
  CCloudStorage* cloud = GetCloudStorage();
  if (!cloud) return;
  // Connecting a listener twice is ignored.
  cloud->GetReadEvent().Connect(m_CloudReadListener);
  cloud->GetWriteEvent().Connect(m_CloudWriteListener);
}

u32 CAppSave::StartLoad() {
  LoadLocal();
  CCloudStorage* cloud = GetCloudStorage();
  if (!cloud || !cloud->IsAllowed()) return 0;
  return cloud->Read(String(kCloudFileName), 0) ? 1 : 0;
}

bool CAppSave::IsCloudBusy() const {
  CCloudStorage* cloud = GetCloudStorage();
  return cloud && cloud->IsBusy();
}

void CAppSave::OnCloudRead(const Event_CloudFileRead& event, CContext*) {
  if (event.m_iResult != 0 || !event.m_pData || event.m_uiSize >= GetMaxSize()) return;

  // A fresh "temp.cloud_tmp.save" node; nothing is read into it.
  CDBNode* root = m_pDBManager ? m_pDBManager->GetRootNode() : nullptr;
  if (CDBNode* holder = ChildOf(ChildOf(root, "temp"), "cloud_tmp")) {
    if (CDBNode* old = holder->FindChildByName("save")) holder->RemoveChild(CDBNodePtr(old));
    ChildOf(holder, "save");
  }

  // The event's bytes are freed once it has fired: the document is read
  // from a copy, and read completely here.
  m_spCloud = new (std::nothrow) CSaveDocument("Cloud");
  if (!m_spCloud) return;
  CMemoryStream bytes(event.m_uiSize, false);
  const bool copied = bytes.WriteAll(event.m_pData, event.m_uiSize) && bytes.Seek(0, CStream::kSeekStart);
  // No digest: the copy's "protected" child never applies.
  if (!copied || ParseFile(bytes, false, false, *m_spCloud) != kResultOk) {
    const char* why = copied ? m_spCloud->m_pszRefusal : nullptr;
    Report(String("the cloud copy is ") + (why ? why : "refused: it cannot be held"));
    m_spCloud.Reset();
  }
}

void CAppSave::OnCloudWrite(const Event_CloudFileWritten&, CContext*) {}

void CAppSave::ReportCloudDevice(const CSaveDocument& document) {
  CCloudStorage* cloud = GetCloudStorage();
  if (!cloud || !document.m_spNode) return;
  cloud->SetSyncInfo(document.m_spNode->GetString("device_model", String::GetEmpty()), ReadDeviceName(document));
}

void CAppSave::WriteCloudCopy(CMemoryStream& payload) {
  CCloudStorage* cloud = GetCloudStorage();
  if (!cloud || !m_bCloudWrite || !cloud->IsAllowed()) return;
  // The cloud read ignores a copy this large: writing it would replace the
  // last copy a new device could take over by one nothing ever reads.
  if (payload.GetLength() >= GetMaxSize()) return;
  // The result arrives as an event, which nothing waits for.
  cloud->Write(String(kCloudFileName), 0, payload);
}

}  // namespace vost
