#include "files/ContentManager.h"

#include "foundation/ChunkWriter.h"
#include "foundation/FourCC.h"
#include "foundation/MemoryStream.h"

#include <new>

namespace vost {

namespace {
// 'CONT' in multi-character-constant order: stored as the bytes 54 4E 4F 43.
constexpr u32 kContentTag = FourCCMsbFirst("CONT");
}  // namespace

CContentManager::CContentManager(IFileSystem* documents) : m_pDocuments(documents) { m_Items.Reserve(256); }

CContentManager::~CContentManager() = default;

u32 CContentManager::GetProgress(float& progress) {
  progress = 1.0f;
  return 0;
}

bool CContentManager::GetContentInfo(u32 id, String& name, u8& flag) {
  if (!HasContent(id, name, flag)) return false;
  for (const TSmartPtr<CContentItem>& item : m_aItems) {
    if (item->m_uId == id) {
      name = item->m_sName;
      flag = item->m_uFlag;
      return true;
    }
  }
  return false;
}

bool CContentManager::IsAvailable(const String&) { return false; }

bool CContentManager::HasContent(u32, String&, u8&) { return false; }

CContentItem* CContentManager::AddItem(const String& name, u32 first, u32 second, u32 id, u8 flag) {
  TSmartPtr<CContentItem> item(new (std::nothrow) CContentItem());
  if (!item) return nullptr;
  item->m_sName = name;
  item->m_uFirst = first;
  item->m_uSecond = second;
  item->m_uId = id;
  item->m_uFlag = flag;
  if (!m_aItems.Append(item)) return nullptr;
  if (!m_Items.Add(name, item)) {
    m_aItems.RemoveAt(m_aItems.GetCount() - 1);
    return nullptr;
  }
  return item.Get();
}

bool CContentManager::Save() {
  if (!m_uChanged || !m_pDocuments) return false;
  CMemoryStream content(2048, true, 64);
  CChunkWriter writer;
  bool ok = writer.Begin(&content, kContentTag, kFileVersion) && writer.WriteU32(m_Items.GetCount());
  // The table's records go out in store order, which is what a reader of the
  // file would rebuild the table from.
  for (const auto& link : m_Items) {
    ok = ok && writer.WriteString(link.m_value->m_sName) && writer.WriteU32(link.m_value->m_uFirst) &&
         writer.WriteU32(link.m_value->m_uSecond);
  }
  writer.End();
  // Written whole or not at all: the registry on disk stays as it was when
  // anything fails.
  return ok && m_pDocuments->DeviceReplace(kFileName, content.GetData(), content.GetLength());
}

}  // namespace vost
