/*
 * Finds or makes the audio data for a file name. Load tries the cache first, then picks a codec by
 * extension, has it read the file, and hands the resulting block to an object from the caller's
 * factory. The codec's fields carry the format, rate and flags from one step to the next, so they
 * must be used before that codec loads again.
 */
#include "audio/AudioCodecRegistry.h"

#include "audio/AudioCodecPSN.h"
#include "foundation/ChunkReader.h"
#include "foundation/Memory.h"

#include <cstring>
#include <new>

namespace vost {

CAudioCodecRegistry::CAudioCodecRegistry(IFileSystem* files) : m_pFiles(files) {
  // If the allocation fails, AddCodec ignores the null and later loads report that no codec reads
  // the extension.
  AddCodec(String("psn"), new (std::nothrow) CAudioCodecPSN());
}

void CAudioCodecRegistry::AddCodec(const String& extension, CAudioCodec* codec) {
  if (codec) m_Codecs.Add(extension, TSmartPtr<CAudioCodec>(codec));
}

bool CAudioCodecRegistry::FindCodec(const String& extension, TSmartPtr<CAudioCodec>& codec) const {
  return m_Codecs.Find(extension, codec);
}

bool CAudioCodecRegistry::FindCached(const String& name, TWeakPtr<CAudioData>& data) const {
  return m_Cache.Find(name, data);
}

void CAudioCodecRegistry::AddCached(const String& name, const TWeakPtr<CAudioData>& data) { m_Cache.Add(name, data); }

void CAudioCodecRegistry::RemoveCached(const String& name, bool all) {
  TWeakPtr<CAudioData> entry;
  while (m_Cache.Find(name, entry)) {
    m_Cache.Remove(name, entry);
    if (!all) return;
  }
}

TSmartPtr<CAudioData> CAudioCodecRegistry::Load(const char* name, FAudioDataFactory factory, bool decode, String* why) {
  const auto fail = [why](const char* reason) -> TSmartPtr<CAudioData> {
    if (why) *why = reason;
    return nullptr;
  };
  if (!factory || !name) return fail("there is no file system or name");
  const String key(name);
  TWeakPtr<CAudioData> cached;
  if (FindCached(key, cached)) {
    // A hit returns the data in the form it was first loaded; `factory` and `decode` have no
    // effect on it.
    if (CAudioData* alive = cached.Get()) return alive;
    // The data has died and only its weak entry is left; it goes before a fresh one is added under
    // the same name.
    RemoveCached(key, true);
  }

  if (key.GetLength() < 3) return fail("no codec reads its extension");
  String extension = key.Mid(key.GetLength() - 3, 3);
  extension.ToLower();
  TSmartPtr<CAudioCodec> codec;
  if (!FindCodec(extension, codec)) return fail("no codec reads its extension");
  if (!m_pFiles) return fail("there is no file system");

  TSmartPtr<IFile> file = m_pFiles->Open(name, false);
  if (!file) return fail("the file cannot be opened");
  CChunkReader reader;
  reader.Begin(file->GetStream(), true);
  void* block = codec->Load(reader, decode);
  if (!block) return fail(*codec->m_pszRefusal ? codec->m_pszRefusal : "its codec refused it");

  // Until SetData answers true the block belongs to this function, so each exit before that must
  // free it.
  TSmartPtr<CAudioData> data = factory();
  if (!data) {
    Free(block);
    return fail("out of memory");
  }
  u32 format = (codec->m_uFlags & CAudioCodec::kFlagCompressed) ? kAudioFormatADPCM : kAudioFormatMono16;
  // Relies on the enum values: 0 | 1 is stereo PCM, 2 | 1 is two-channel ADPCM.
  if (codec->m_uChannels == 2) format |= 1;
  // A kind of data that does not take the block leaves it with us.
  if (!data->SetData(codec->m_uChannels, block, codec->m_uSize, codec->m_uRate, format)) {
    Free(block);
    return fail("the audio device does not take its kind of data");
  }
  // The count is per channel, so 44100 samples at 22050 Hz last 2 seconds, mono or stereo.
  data->m_fDuration = static_cast<float>(codec->m_uSampleCount) / static_cast<float>(codec->m_uRate);
  data->m_bLoop = (codec->m_uFlags & CAudioCodec::kFlagLoop) != 0;
  data->m_sName = key;
  AddCached(key, TWeakPtr<CAudioData>(data.Get()));
  return data;
}

}  // namespace vost
