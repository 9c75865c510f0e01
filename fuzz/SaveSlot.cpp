// Fuzz target: a save slot file read by the game's save object.
//
// Input: one mode byte, then the file. The save object (CAppSave) works on a
// fresh database, keyed as on a device, with the platform of
// common/FuzzPlatform.h (client version 1.2.3). Mode bits:
// - 0: the file carries the signed frame (digest length, digest, size) and
//   the digest is checked; without it the bytes are the payload itself;
// - 1: the payload is compressed ("QvZP" and zlib data);
// - 2: with bit 0, the target frames the rest of the input itself and signs
//   it with the device's key, so the digest matches and the fuzzer spends its
//   time on what lies behind the frame;
// - 3: the file is read through LoadFile (as a slot file is) rather than
//   ParseFile.
// A document read is applied to "/savegame" as start-up does. Beyond not
// crashing, it checks that:
// - a document whose digest did not match brings no "protected" child;
// - "/savegame" as applied writes a payload that reads back;
// - nothing allocated is kept once the database is gone.

#include "common/FuzzCheck.h"
#include "common/FuzzPlatform.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "foundation/ChunkWriter.h"
#include "foundation/File.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "saves/AppSave.h"

#include <cstdint>
#include <cstdlib>

using namespace vost;
using vost::fuzz::Check;
using vost::fuzz::CMemoryFile;

namespace {

/// Reads the file as the mode says; the result code of LoadFile/ParseFile.
u32 ReadDocument(CAppSave& save, const u8* data, u32 size, u8 mode, CSaveDocument& document) {
  const bool verify = (mode & 1) != 0;
  const bool compressed = (mode & 2) != 0;
  CMemoryStream framed;
  if (verify && (mode & 4)) {
    const CStream body(const_cast<u8*>(data), size, false);
    if (!CAppSave::WriteSignedFile(framed, body, save.GetIntegrityKey())) return CAppSave::kResultBadData;
    data = framed.GetData();
    size = framed.GetLength();
  }
  if (mode & 8) {
    TSmartPtr<IFile> file(new CMemoryFile(data, size));
    return save.LoadFile(file.Get(), verify, compressed, document);
  }
  CStream stream(const_cast<u8*>(data), size, false);
  return save.ParseFile(stream, verify, compressed, document);
}

/// "/savegame" written as a save payload reads back as a document.
void CheckPayload(CAppSave& save) {
  CMemoryStream payload;
  CChunkWriter writer;
  Check(writer.Begin(&payload, CAppSave::kTag, CAppSave::kVersion));
  const u32 body = save.WriteBody(writer, 0);
  writer.End();
  if (body != CAppSave::kResultOk) return;
  TSmartPtr<CSaveDocument> again(new CSaveDocument("Again"));
  CStream stream(payload.GetData(), payload.GetLength(), false);
  Check(save.ParseFile(stream, false, false, *again) == CAppSave::kResultOk);
}

void Run(const u8* data, u32 size, u8 mode) {
  CDBManager database;
  TSmartPtr<CAppSave> save(new CAppSave(&database));
  save->SetIntegrityKey(String(fuzz::kDeviceKeyText));
  TSmartPtr<CSaveDocument> document(new CSaveDocument("SaveDataA"));
  if (ReadDocument(*save, data, size, mode, *document) != CAppSave::kResultOk) return;
  Check(document->m_spNode.IsValid() && document->m_bLoaded);
  if (!(mode & 1)) Check(!document->m_bDigestValid);

  (void)save->IsClientVersionAccepted(document.Get());
  (void)CAppSave::ReadDeviceName(*document);
  if (!save->ApplyDocument(*document)) return;
  const CDBNodePtr saved = database.GetRoot().ResolveChild("savegame");
  Check(saved.IsValid());
  if (!document->m_bDigestValid) Check(saved.GetNode()->FindChildByName("protected") == nullptr);
  CheckPayload(*save);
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
