#include "files/SaveManagerBase.h"

#include "files/FileSystem.h"
#include "files/ReplaceFile.h"
#include "foundation/Checksum.h"
#include "platform/Platform.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CSaveManagerBase, "vost::CSaveManagerBase", IObject);

CSaveManagerBase::CSaveManagerBase(const char* name, u32 magic, u32 version)
    : m_sName(name), m_uiMagic(magic), m_uiVersion(version) {}

CFileSystem* CSaveManagerBase::GetSaveDevice() {
  CPlatform* platform = CPlatform::GetInstance();
  return platform ? platform->GetSaveFileDevice() : nullptr;
}

u32 CSaveManagerBase::Delete() {
  if (CFileSystem* device = GetSaveDevice()) device->Remove(m_sName.GetCStr());
  return kResultOk;
}

u32 CSaveManagerBase::Save(u32 arg) {
  if (!m_bLoaded) return kResultNotLoaded;

  // The frame words go first and are filled in once the payload is known, so
  // the whole file is one block.
  CMemoryStream file(GetMaxSize(), true, 64);
  const u32 frame[2] = {0, 0};
  CChunkWriter writer;
  const bool started = file.WriteAll(frame, sizeof frame) && writer.Begin(&file, m_uiMagic, m_uiVersion);
  const u32 result = started ? WriteBody(writer, arg) : kResultWriteFailed;
  writer.End();
  // A file Load would refuse is not worth replacing a good one with.
  if (!started || file.GetLength() > GetMaxSize()) return kResultWriteFailed;

  u8* data = file.GetData();
  const u32 length = file.GetLength() - kFrameSize;
  const u32 crc = Crc32(data + kFrameSize, length);
  std::memcpy(data, &crc, 4);
  std::memcpy(data + 4, &length, 4);

  CFileSystem* device = GetSaveDevice();
  if (!device) return kResultWriteFailed;
  if (ReplaceFile(*device, m_sName, data, file.GetLength()) != EReplaceResult::kReplaced) return kResultWriteFailed;
  return result;
}

u32 CSaveManagerBase::Load(u32 arg) {
  m_bLoaded = true;
  CFileSystem* device = GetSaveDevice();
  TSmartPtr<IFile> file = device ? device->Open(m_sName.GetCStr(), false) : TSmartPtr<IFile>();
  if (!file) return kResultNoFile;
  const u32 size = file->GetSize();
  if (size < 1 || size > GetMaxSize()) return kResultNoFile;
  CMemoryStream bytes(size, false);
  if (!bytes.ReadFrom(file->GetStream()) || bytes.GetLength() != size) return kResultNoFile;
  return ReadPayload(bytes, arg);
}

u32 CSaveManagerBase::ReadPayload(CStream& file, u32 arg) {
  u8* data = file.GetData();
  const u32 size = file.GetLength();
  // Eight bytes or fewer cannot hold a frame and a payload: they are the
  // payload itself.
  const bool framed = size > kFrameSize;
  u32 length = size;
  if (framed) {
    u32 crc = 0;
    std::memcpy(&crc, data, 4);
    std::memcpy(&length, data + 4, 4);
    if (length > size - kFrameSize) return kResultBadData;
    if (Crc32(data + kFrameSize, length) != crc) return kResultBadData;
  }
  // Bytes after the payload are not the body's.
  CStream payload(framed ? data + kFrameSize : data, length, false);
  CChunkReader reader;
  reader.Begin(&payload, false);
  if (reader.GetTag() != m_uiMagic) return kResultBadVersion;
  if (!IsVersionSupported(reader.GetVersion(), m_uiVersion)) return kResultBadVersion;
  const u32 result = ReadBody(reader, arg, reader.GetVersion());
  reader.End();
  return result;
}

}  // namespace vost
