// CAppSave: finding, reading and applying the slot files.

#include "saves/AppSave.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileSystem.h"
#include "files/ReplaceFile.h"
#include "foundation/Base64.h"
#include "foundation/ChunkReader.h"
#include "foundation/Digest.h"
#include "foundation/MessageText.h"
#include "foundation/ZStream.h"
#include "platform/Platform.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

u64 RevisionOf(const CSaveDocument& document) {
  return document.m_spNode ? document.m_spNode->GetUI64("revision", 0) : 0;
}

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// `name` (lower case), or the merge's removal form "~" + `name`, in any case.
/// Compared as the merge finds children (CDBNode::FindChildByName): as C text,
/// up to the first zero, so that bytes a stored name holds after a zero do not
/// hide it here and then match there.
bool IsChildName(const String& childName, const char* name) {
  const char* text = childName.GetCStr();
  if (*text == '~') ++text;
  for (; *text && Folded(*text) == *name; ++text, ++name) {
  }
  return *text == 0 && *name == 0;
}

/// Takes every child out of `node` through which a merge could change the
/// child `name` of "/savegame".
void DropChild(CDBNode& node, const char* name) {
  for (u32 i = node.ChildCount(); i-- > 0;) {
    if (IsChildName(node.ChildAt(i)->GetName(), name)) node.RemoveChildAt(i);
  }
}

}  // namespace

bool CAppSave::FindSaveFiles(u32 steps, TArray<String>& names) {
  CVersion version = GetClientVersion();
  for (u32 i = 0; i < steps && version.Decrement(); ++i) {
  }
  names.Clear();
  CFileSystem* device = GetSaveDevice();
  for (u32 examined = 1; device; ++examined) {
    for (u32 slot = 0; slot < 2; ++slot) {
      const String name = MakeSlotFileName(version, slot);
      // Whatever has the name, whether it opens or not: a slot that does not
      // open is named and kept, never taken for a missing one.
      if (device->DeviceHasEntry(name.GetCStr())) names.Append(name);
    }
    if (!names.IsEmpty()) return true;
    if (examined == kSearchDepth || !version.Decrement()) break;
  }
  names.Append(String(kLegacyFileName));
  return false;
}

TSmartPtr<CSaveDocument> CAppSave::LoadAttempt(u32 steps, bool* fellBack, TArray<String>& named) {
  TArray<String> names;
  *fellBack = !FindSaveFiles(steps, names);
  CFileSystem* device = GetSaveDevice();
  const TSmartPtr<CSaveDocument> documents[2] = {new (std::nothrow) CSaveDocument("SaveDataA"),
                                                 new (std::nothrow) CSaveDocument("SaveDataB")};
  if (!documents[0] || !documents[1]) return TSmartPtr<CSaveDocument>();
  bool loaded[2] = {false, false};
  for (u32 i = 0; i < 2 && i < names.GetCount(); ++i) {
    TSmartPtr<IFile> file = device ? device->Open(names[i].GetCStr(), false) : TSmartPtr<IFile>();
    if (!file && device && device->DeviceHasEntry(names[i].GetCStr())) {
      // What it holds may be a good save that this run cannot read (another
      // user's file, say): no copy of it can be made, so no save of this run
      // goes over it either.
      const String why = String("refused: it cannot be read (") + device->DeviceWhyUnreadable(names[i].GetCStr()) +
                         "); no save of this run goes over it";
      NameSlotOnce(named, names[i], why.GetCStr());
      KeepSlot(names[i], 0);
      continue;
    }
    const u32 result = LoadFile(file.Get(), true, true, *documents[i]);
    loaded[i] = result == kResultOk;
    if (loaded[i]) m_uiHighestRevisionRead = std::max(m_uiHighestRevisionRead, RevisionOf(*documents[i]));
    // The older single file is only ever a guess: its absence says nothing.
    const bool guessed = *fellBack && result == kResultNoFile;
    if (!loaded[i] && !guessed) {
      NameSlotOnce(named, names[i], documents[i]->m_pszRefusal);
      MarkRefused(names[i]);
    }
    if (loaded[i] && !IsClientVersionAccepted(documents[i].Get())) {
      NameSlotOnce(named, names[i], "it is passed over: a newer client version wrote it");
      // This device's own may hold what this client cannot keep: no save of
      // this run goes over it. Another device's is saved over, once kept
      // aside.
      if (documents[i]->m_bDigestValid) {
        KeepSlot(names[i], RevisionOf(*documents[i]));
      } else {
        MarkRefused(names[i]);
      }
    }
  }

  // The newer first; on equal revisions the first listed (".bin").
  u32 firstIndex = 0;
  TSmartPtr<CSaveDocument> first;
  TSmartPtr<CSaveDocument> second;
  if (loaded[0] && loaded[1]) {
    firstIndex = RevisionOf(*documents[1]) > RevisionOf(*documents[0]) ? 1 : 0;
    first = documents[firstIndex];
    second = documents[1 - firstIndex];
  } else if (loaded[0] || loaded[1]) {
    firstIndex = loaded[0] ? 0 : 1;
    first = documents[firstIndex];
  }
  u32 chosen = firstIndex;
  TSmartPtr<CSaveDocument> result;
  if (IsClientVersionAccepted(first.Get())) {
    result = first;
  } else if (IsClientVersionAccepted(second.Get())) {
    result = second;
    chosen = 1 - firstIndex;
  }
  if (!result) return result;
  if (!result->m_bDigestValid) {
    NameSlotOnce(named, names[chosen], "its digest does not match this device: its protected values are dropped");
  }
  // Saves move between devices, so an unverified document is applied; but
  // what came from it never goes over a verified copy in the other slot,
  // which would then be lost from both: the run's saves go over the slot
  // they came from.
  const u32 other = 1 - chosen;
  if (!result->m_bDigestValid && loaded[other] && documents[other]->m_bDigestValid && other < names.GetCount()) {
    NameSlotOnce(named, names[other], "it is kept as it is for this run: the save applied beside it did not verify");
    KeepSlot(names[other], RevisionOf(*documents[other]));
  }
  return result;
}

u32 CAppSave::FindSlot(const String& name) {
  for (u32 slot = 0; slot < 2; ++slot) {
    if (name == MakeSlotFileName(GetClientVersion(), slot)) return slot;
  }
  return kNoSlot;
}

void CAppSave::KeepSlot(const String& name, u64 revision) {
  const u32 slot = FindSlot(name);
  if (slot == kNoSlot) return;
  m_uKeptSlots |= 1u << slot;
  m_auKeptRevision[slot] = revision;
}

void CAppSave::MarkRefused(const String& name) {
  // Saves write only this client version's slots: an older version's file
  // stays as it is.
  const u32 slot = FindSlot(name);
  if (slot != kNoSlot) m_uRefusedSlots |= 1u << slot;
}

void CAppSave::NameSlotOnce(TArray<String>& named, const String& name, const char* why) {
  for (const String& done : named) {
    if (done == name) return;
  }
  named.Append(name);
  String text;
  text.Format("the save slot '%s': %s", MessageText(name.GetCStr()).GetCStr(), why ? why : "refused");
  Report(text);
}

void CAppSave::Report(const String& text) {
  if (CPlatform* platform = CPlatform::GetInstance()) platform->Log((String("game: ") + text).GetCStr());
}

void CAppSave::RemoveStaleTempSlots() {
  CFileSystem* device = GetSaveDevice();
  if (!device) return;
  u32 removed = 0;
  // The slots' own, and those of the copies of refused slots (KeepFileAside).
  for (const char* pattern : {"gorran*.bin", "gorran*.bam", "gorran*.refused"}) {
    removed += RemoveStaleTempFiles(*device, pattern);
  }
  if (removed == 0) return;
  String text;
  text.Format("%u temporary save file%s left by a run that ended while saving %s removed", removed,
              removed == 1 ? "" : "s", removed == 1 ? "was" : "were");
  Report(text);
}

u32 CAppSave::LoadLocal() {
  RemoveStaleTempSlots();
  m_spLocal.Reset();
  m_uKeptSlots = 0;
  m_uRefusedSlots = 0;
  // A slot examined by several attempts is named once.
  TArray<String> named;
  for (u32 attempt = 0; attempt < kSearchDepth; ++attempt) {
    bool fellBack = false;
    m_spLocal = LoadAttempt(attempt, &fellBack, named);
    if (m_spLocal) return kResultOk;
    // Each further attempt starts one version lower, so a version whose
    // files were refused is passed over once the start is below it.
    if (fellBack) break;
  }
  return kResultNoFile;
}

u32 CAppSave::LoadFile(IFile* file, bool verify, bool compressed, CSaveDocument& document) {
  document.m_pszRefusal = "refused: it cannot be opened as a file";
  if (!file) return kResultNoFile;
  const u32 size = file->GetSize();
  document.m_pszRefusal = "refused: its size is not 1 to 40959 bytes";
  if (size < 1 || size >= GetMaxSize()) return kResultBadData;
  CMemoryStream bytes(size, false);
  document.m_pszRefusal = "refused: it cannot be read whole";
  if (!bytes.ReadFrom(file->GetStream()) || bytes.GetLength() != size) return kResultBadData;
  return ParseFile(bytes, verify, compressed, document);
}

u32 CAppSave::ParseFile(CStream& stream, bool verify, bool compressed, CSaveDocument& document) {
  document.m_bDigestValid = false;
  document.m_pszRefusal = nullptr;
  const auto refuse = [&document](u32 result, const char* why) {
    document.m_pszRefusal = why;
    return result;
  };
  CMemoryStream extracted;
  CStream* source = &stream;
  if (verify) {
    extracted.Reset(stream.GetLength(), true, 64);
    if (!ReadSignedFile(extracted, stream, m_Key, &document.m_bDigestValid)) {
      return refuse(kResultBadData, "refused: its digest frame is malformed");
    }
    source = &extracted;
  }
  CZStream zip(nullptr, false, 0, 0);
  IStream* payload = source;
  if (compressed) {
    if (!zip.Open(source, false, 0, 0)) return refuse(kResultBadData, "refused: its data does not decompress");
    payload = &zip;
  }
  CChunkReader reader;
  reader.Begin(payload, false);
  if (reader.GetTag() != m_uiMagic || !IsVersionSupported(reader.GetVersion(), m_uiVersion)) {
    return refuse(kResultBadVersion, "refused: its tag or version is not a save's");
  }
  const bool read = document.Read(reader, m_pDBManager) && !reader.HasFailed();
  reader.End();
  // The node ends where its own format says, which may be before a cut: the
  // rest of the data must still be there, its checksum whole and its size
  // the one the header claims, or what was cut off would be lost unsaid.
  const bool whole = !read || !compressed || zip.ReadToEnd();
  if (!read || !whole) {
    document.m_spNode.Reset();
    document.m_bLoaded = false;
  }
  if (!read) {
    return refuse(kResultBadData,
                  document.m_pszRefusal ? document.m_pszRefusal : "refused: its data does not decode into a save");
  }
  return whole ? kResultOk : refuse(kResultBadData, "refused: its compressed data is cut short or damaged");
}

bool CAppSave::ReadSignedFile(CMemoryStream& out, CStream& in, const CByteBuffer& key, bool* valid) {
  const u32 start = out.Tell();
  u32 digestSize = 0;
  u8 digest[kDigestSize];
  u32 n = 0;
  // The digest is always 32 bytes, whatever its length word says.
  if (!in.ReadAll(&digestSize, 4) || !in.ReadAll(digest, kDigestSize) || !in.ReadAll(&n, 4)) return false;
  const u32 at = in.Tell();
  if (at >= in.GetLength() || n != in.GetLength() - at) return false;
  const u8* data = in.GetData() + at;
  if (valid) *valid = VerifyDigest(data, n, digest, static_cast<i32>(digestSize), key);
  const bool copied = out.WriteAll(data, n);
  in.Seek(static_cast<i32>(in.GetLength()), CStream::kSeekStart);
  out.Seek(static_cast<i32>(start), CStream::kSeekStart);
  return copied;
}

bool CAppSave::IsClientVersionAccepted(const CSaveDocument* document) const {
  if (!document || !document->m_spNode) return false;
  return document->m_spNode->GetUI32("client_version", 0) <= GetClientVersion().ToInt();
}

bool CAppSave::ApplyDocument(CSaveDocument& document) {
  CDBNode* node = document.m_spNode.GetNode();
  if (!node) return false;
  if (!document.m_bDigestValid) DropChild(*node, "protected");
  // The merge moves children and shares values: it takes a copy, so that the
  // document stays as it was read and later changes to "/savegame" (this
  // device's name and model, just below) do not reach it.
  const TSmartPtr<CDBNode> copy = node->Clone();
  const CDBNodePtr target = GetSaveNode();
  if (!copy || !target || target.GetNode()->Merge(copy.Get()) == CDBNode::kMergeFailed) return false;
  m_uiRevision = node->GetUI64("revision", 0);
  WriteDeviceInfo(target);
  return true;
}

bool CAppSave::ApplyLocalAndCloud() {
  CSaveDocument* local = m_spLocal && m_spLocal->m_spNode ? m_spLocal.Get() : nullptr;
  CSaveDocument* cloud = m_spCloud && m_spCloud->m_spNode ? m_spCloud.Get() : nullptr;
  // This device keeps its own settings whenever it has a save of its own.
  if (local && cloud) DropChild(*cloud->m_spNode.GetNode(), "settings");
  // The higher revision is merged last, so its values win and its revision
  // is the one the next save counts on from; on equal revisions the cloud
  // copy goes last.
  const bool cloudFirst = local && cloud && RevisionOf(*cloud) < RevisionOf(*local);
  CSaveDocument* order[2] = {cloudFirst ? cloud : local, cloudFirst ? local : cloud};
  bool applied = false;
  for (CSaveDocument* document : order) {
    if (!document || !ApplyDocument(*document)) continue;
    applied = true;
    if (document == cloud) ReportCloudDevice(*document);
  }
  return applied;
}

u32 CAppSave::Resolve() {
  // A copy from a newer client may hold what this client cannot keep; it is
  // not taken, and not overwritten by this older client either.
  if (m_spCloud && m_spCloud->m_spNode &&
      m_spCloud->m_spNode->GetUI32("client_version", 0) > GetClientVersion().ToInt()) {
    Report(String("the cloud copy is not taken: a newer client version wrote it"));
    m_bCloudWrite = false;
    m_spCloud.Reset();
  }
  if (m_spCloud && m_spCloud->m_spNode) {
    m_uiHighestRevisionRead = std::max(m_uiHighestRevisionRead, RevisionOf(*m_spCloud));
  }
  const bool applied = ApplyLocalAndCloud();
  if (!applied) Report(String("no save was found or taken: the profile starts fresh"));
  // The first save goes to ".bin" unless it is kept; then the slots
  // alternate, except that a kept slot is passed over for the run.
  m_uiSlot = IsSlotKept(0) ? 1 : 0;
  if (m_uKeptSlots == kBothSlots) ReportBothKept();
  // Saving is enabled whether or not anything was found: a first run saves
  // over nothing.
  m_bLoaded = true;
  return 1;
}

StringW CAppSave::ReadDeviceName(const CSaveDocument& document) {
  if (!document.m_spNode) return StringW();
  const String& text = document.m_spNode->GetString("device_name", String::GetEmpty());
  if (text.IsEmpty()) return StringW();
  u8 bytes[kMaxDeviceNameBytes];
  const i32 n = Base64::Decode(text, bytes, kMaxDeviceNameBytes);
  if (n < 2) return StringW();
  char16_t units[kMaxDeviceNameBytes / 2];
  for (size_t i = 0; i < size_t(n) / 2; ++i) units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return StringW(units, n / 2);
}

}  // namespace vost
