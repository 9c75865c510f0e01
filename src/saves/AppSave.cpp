// CAppSave: construction, the digest key, and writing the slot files.

#include "saves/AppSave.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileSystem.h"
#include "files/KeepAside.h"
#include "files/ReplaceFile.h"
#include "foundation/Base64.h"
#include "foundation/Digest.h"
#include "foundation/Memory.h"
#include "foundation/ZStream.h"
#include "platform/Platform.h"

#include <algorithm>
#include <new>
#include <vector>

namespace vost {

VOST_DEFINE_RTTI(CAppSave, "CAppSave", CSaveManagerBase);

CAppSave::CAppSave(CDBManager* database) : CSaveManagerBase(kLegacyFileName, kTag, kVersion), m_pDBManager(database) {
  m_CloudReadListener.Bind(this, &CAppSave::OnCloudRead);
  m_CloudWriteListener.Bind(this, &CAppSave::OnCloudWrite);
}

void CAppSave::SetIntegrityKey(const String& text, const SSaveKeyConstants& constants) {
  const u32 n = static_cast<u32>(text.GetLength());
  if (n == 0) return;
  const u8* bytes = reinterpret_cast<const u8*>(text.GetCStr());
  u8 hash = constants.m_uHashSeed;
  for (u32 i = 0; i < n; ++i) hash = static_cast<u8>(hash * 31 + bytes[i]);

  u8* key = static_cast<u8*>(Alloc(n));
  if (!key) return;
  for (u32 i = 0; i < n; ++i) {
    key[i] = static_cast<u8>(bytes[i] + constants.m_uAddend);
    if (i % 4 == 0) key[i] ^= hash;
  }
  m_Key.Assign(key, n);
  // The key is not left behind in freed memory; volatile keeps the stores.
  volatile u8* wipe = key;
  for (u32 i = 0; i < n; ++i) wipe[i] = static_cast<u8>(255 - i);
  Free(key);
}

CVersion CAppSave::GetClientVersion() {
  CPlatform* platform = CPlatform::GetInstance();
  return platform ? platform->GetVersion() : CVersion();
}

String CAppSave::MakeSlotFileName(const CVersion& version, u32 slot) {
  String name;
  name.Format(slot == 1 ? "gorran%s.bam" : "gorran%s.bin", version.ToString().GetCStr());
  return name;
}

CDBNodePtr CAppSave::GetSaveNode() const {
  CDBNode* root = m_pDBManager ? m_pDBManager->GetRootNode() : nullptr;
  if (!root) return CDBNodePtr();
  if (CDBNode* node = root->FindChildByName("savegame")) return CDBNodePtr(node);
  CDBNodePtr node(new (std::nothrow) CDBNode());
  if (!node) return node;
  node.GetNode()->SetName("savegame");
  root->AttachChild(node);
  return node;
}

void CAppSave::WriteDeviceName(const CDBNodePtr& node) {
  CPlatform* platform = CPlatform::GetInstance();
  if (!platform || !node) return;
  const StringW name = platform->GetDeviceName();
  if (name.IsEmpty()) return;
  std::vector<u8> bytes;
  bytes.reserve(static_cast<size_t>(name.GetLength()) * 2);
  for (i32 i = 0; i < name.GetLength(); ++i) {
    bytes.push_back(static_cast<u8>(name[i] & 0xFF));
    bytes.push_back(static_cast<u8>(name[i] >> 8));
  }
  const String text = Base64::Encode(bytes.data(), static_cast<i32>(bytes.size()));
  if (!text.IsEmpty()) node->SetString("device_name", text.GetCStr());
}

void CAppSave::WriteDeviceInfo(const CDBNodePtr& node) {
  if (!node) return;
  node->SetUI32("client_version", GetClientVersion().ToInt());
  if (CPlatform* platform = CPlatform::GetInstance()) {
    const String model = platform->GetMachineName();
    if (!model.IsEmpty()) node->SetString("device_model", model.GetCStr());
  }
  WriteDeviceName(node);
}

u32 CAppSave::WriteBody(CChunkWriter& writer, u32) {
  const CDBNodePtr node = GetSaveNode();
  if (!node) return kResultWriteFailed;
  node->SetUI64("revision", m_uiRevision);
  WriteDeviceInfo(node);
  // A node cut short would replace a good save with one no load accepts.
  return m_pDBManager->WriteNode(writer.GetStream(), node) ? kResultOk : kResultWriteFailed;
}

bool CAppSave::BuildPayload(CMemoryStream& payload, CMemoryStream& compressed, u32 arg, u32* bodyResult) {
  payload.Reset(GetMaxSize() - kFrameSize, true, 64);
  CChunkWriter writer;
  *bodyResult = writer.Begin(&payload, m_uiMagic, m_uiVersion) ? WriteBody(writer, arg) : kResultWriteFailed;
  writer.End();
  if (*bodyResult != kResultOk) return false;

  compressed.Reset(payload.GetLength() / 4, true, 64);
  CZStream zip(nullptr, true, 0, 0);
  if (!zip.Open(&compressed, true, 0, 0)) return false;
  const bool all = zip.WriteAll(payload.GetData(), payload.GetLength());
  return zip.Close() && all;
}

bool CAppSave::WriteSignedFile(IStream& out, const CStream& data, const CByteBuffer& key) {
  u8 digest[kDigestSize];
  u32 digestSize = kDigestSize;
  if (!ComputeDigest(data.GetData(), data.GetLength(), digest, &digestSize, key)) return false;
  const u32 length = data.GetLength();
  return out.WriteAll(&digestSize, 4) && out.WriteAll(digest, kDigestSize) && out.WriteAll(&length, 4) &&
         out.WriteAll(data.GetData(), length);
}

u32 CAppSave::Save(u32 arg) {
  if (!m_bLoaded) return kResultNotLoaded;
  // Resolve said so once.
  if (m_uKeptSlots == kBothSlots) return kResultWriteFailed;
  const u32 slot = m_uiSlot;
  if (!IsSlotKept(1 - slot)) m_uiSlot = 1 - slot;
  // Never below a revision read, or the older file would win the next
  // start-up.
  const u64 newest = std::max(m_uiRevision, m_uiHighestRevisionRead);
  if (newest == kTopRevision) return SaveAtTheTop(slot, arg);
  m_uiRevision = newest + 1;
  u32 result = WriteSlot(slot, arg, true);
  // A slot this save found it must not write is out of the alternation from
  // now on: the save goes to the other slot at once, or nowhere when that is
  // kept too, which another try would not change.
  if (!m_bSlotWritten && IsSlotKept(slot)) {
    if (IsSlotKept(1 - slot)) {
      ReportBothKept();
      m_bSavePending = false;
      return result;
    }
    result = WriteSlot(1 - slot, arg, true);
  }
  return RecordOutcome(result);
}

u32 CAppSave::SaveAtTheTop(u32 slot, u32 arg) {
  const u32 other = 1 - slot;
  if (IsSlotKept(other)) {
    // The kept slot is the only other file a start-up weighs against this
    // one, and it is never written: one above it is enough. At the top
    // itself the two tie, which only the ".bin" slot, first on a tie, can
    // be in: a copy applied from it beside a kept ".bam" of the same
    // revision. A kept copy of a newer client is passed over at start-up
    // whatever its revision.
    const u64 kept = m_auKeptRevision[other];
    m_uiRevision = kept < kTopRevision ? kept + 1 : kTopRevision;
    return RecordOutcome(WriteSlot(slot, arg, true));
  }
  // Both slots are numbered again from the bottom, the other first: until
  // this one holds revision 2, the file at the top is still what a start-up
  // takes, and a failure on the way leaves the top in place for the next
  // save to number again.
  m_uiRevision = 1;
  u32 result = WriteSlot(other, arg, false);
  if (m_bSlotWritten) {
    m_uiRevision = 2;
    result = WriteSlot(slot, arg, true);
  }
  if (m_bSlotWritten) {
    m_uiHighestRevisionRead = m_uiRevision;
    String text;
    text.Format("the save slots '%s' and '%s' reached the top revision and were numbered again from 1",
                MakeSlotFileName(GetClientVersion(), other).GetCStr(),
                MakeSlotFileName(GetClientVersion(), slot).GetCStr());
    Report(text);
  } else {
    m_uiRevision = kTopRevision;
  }
  return RecordOutcome(result);
}

u32 CAppSave::RecordOutcome(u32 result) {
  const bool wasPending = m_bSavePending;
  m_bSavePending = result != kResultOk && !m_bSlotWritten;
  // Whichever save it is that gets through, a retry's or an ordinary one.
  if (wasPending && !m_bSavePending) Report(String("the game is saved again"));
  return result;
}

u32 CAppSave::WriteSlot(u32 slot, u32 arg, bool toCloud) {
  m_bSlotWritten = false;
  const String name = MakeSlotFileName(GetClientVersion(), slot);
  const auto failed = [&name](u32 result, const char* why) {
    String text;
    text.Format("the save slot '%s' cannot be written: %s; it keeps what it held", name.GetCStr(), why);
    Report(text);
    return result;
  };
  CMemoryStream payload;
  CMemoryStream compressed;
  u32 bodyResult = kResultOk;
  if (!BuildPayload(payload, compressed, arg, &bodyResult)) {
    return failed(bodyResult != kResultOk ? bodyResult : kResultWriteFailed, "the save could not be made");
  }
  CMemoryStream file(kSignedHeaderSize + compressed.GetLength(), true, 64);
  if (!WriteSignedFile(file, compressed, m_Key)) return failed(kResultWriteFailed, "the save could not be signed");
  // The loader skips a file this large; the slot keeps the one it has.
  if (file.GetLength() >= GetMaxSize()) return failed(kResultWriteFailed, "the save is too large to load again");

  CFileSystem* device = GetSaveDevice();
  if (!device) return failed(kResultNoFile, "there is no save folder");
  if (IsSlotRefused(slot)) {
    switch (KeepRefusedAside(*device, slot, name)) {
      case EKeepAside::kKept:
      case EKeepAside::kNothing:
        break;
      case EKeepAside::kNamesTaken:
        // Not a full disk, and not mended by trying again in this run.
        m_uKeptSlots |= 1u << slot;
        m_auKeptRevision[slot] = 0;
        return failed(kResultWriteFailed,
                      "the refused file it holds cannot be kept aside, as every name tried for its copy is taken, "
                      "and no save of this run goes over it");
      default:
        return failed(kResultWriteFailed, "the refused file it holds cannot be kept aside");
    }
  }
  switch (ReplaceFile(*device, name, file.GetData(), file.GetLength())) {
    case EReplaceResult::kReplaced:
      m_bSlotWritten = true;
      // Only a save that reached the slot is copied to the cloud.
      if (toCloud) WriteCloudCopy(payload);
      return kResultOk;
    case EReplaceResult::kOpenFailed:
      return failed(kResultNoFile, "its temporary file cannot be made");
    case EReplaceResult::kSyncFailed:
      // The slot holds the save: trying again would change nothing.
      m_bSlotWritten = true;
      Report(String("the save slot '") + name + "' was written, but its folder could not be synced");
      return kResultWriteFailed;
    default:
      return failed(kResultWriteFailed, "writing it failed");
  }
}

EKeepAside CAppSave::KeepRefusedAside(CFileSystem& device, u32 slot, const String& name) {
  String kept;
  // No save is larger than a slot the loader takes: a larger file is refused
  // by its size alone, and moved aside rather than copied.
  const EKeepAside result = KeepFileAside(device, name, kRefusedMark, GetMaxSize() - 1, kept);
  if (result != EKeepAside::kKept && result != EKeepAside::kNothing) return result;
  // Once is enough: the copy holds what the slot held.
  m_uRefusedSlots &= ~(1u << slot);
  // A slot emptied or gone since the start-up held nothing to keep.
  if (kept.IsEmpty()) return result;
  String text;
  text.Format("the save slot '%s' was refused: what it held is kept as '%s'", name.GetCStr(), kept.GetCStr());
  Report(text);
  return result;
}

void CAppSave::ReportBothKept() {
  String text;
  text.Format("the save slots '%s' and '%s' are both kept as they are: this run saves nothing",
              MakeSlotFileName(GetClientVersion(), 0).GetCStr(), MakeSlotFileName(GetClientVersion(), 1).GetCStr());
  Report(text);
}

}  // namespace vost
