#pragma once

// CAudioCodecRegistry: turns a sound file's name into audio data. It picks a
// codec by the name's three-letter extension (lowered), opens the file
// through the file system it was given (the device's own files first, then
// the mounted archives), lets the codec read it, has the caller's factory
// make the audio data object and remembers the result by name in a cache of
// weak references: data lives only as long as samples (and through them
// voices) hold it, and a later load of the same name, compared without regard
// to letter case and with "\\" equal to "/", shares the live copy.
//
// One codec is registered at construction: CAudioCodecPSN under "psn".
//
// Allocation: the two maps' stores, the codec, and per load the sample block
// and the data object. The file system is not owned. Main thread only.

#include "audio/AudioCodec.h"
#include "audio/AudioData.h"
#include "foundation/FileSystem.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CAudioCodecRegistry {
 public:
  /// Makes a new, empty audio data object (count 0), or null.
  using FAudioDataFactory = CAudioData* (*)();

  explicit CAudioCodecRegistry(IFileSystem* files);
  CAudioCodecRegistry(const CAudioCodecRegistry&) = delete;
  CAudioCodecRegistry& operator=(const CAudioCodecRegistry&) = delete;

  /// The audio data of the file `name`: the cached copy while one lives,
  /// else freshly loaded (see the class comment). Null without a factory or
  /// file system, for a name shorter than three characters or with an
  /// extension no codec reads, a file that is not there, a codec failure or
  /// a failed allocation; nothing is cached then. `decode` asks the codec
  /// for PCM instead of compressed data. `why`, when given, then says which
  /// (for a codec's refusal, the field it refused).
  TSmartPtr<CAudioData> Load(const char* name, FAudioDataFactory factory, bool decode, String* why = nullptr);

  void AddCodec(const String& extension, CAudioCodec* codec);
  bool FindCodec(const String& extension, TSmartPtr<CAudioCodec>& codec) const;
  bool FindCached(const String& name, TWeakPtr<CAudioData>& data) const;
  void AddCached(const String& name, const TWeakPtr<CAudioData>& data);
  /// Removes the newest entry of `name`, or every one with `all`.
  void RemoveCached(const String& name, bool all);
  u32 GetCachedCount() const { return m_Cache.GetCount(); }

 private:
  /// Weak references are equal when they share their proxy.
  struct SWeakCompare {
    static bool Equal(const TWeakPtr<CAudioData>& a, const TWeakPtr<CAudioData>& b) {
      return a.GetProxy() == b.GetProxy();
    }
  };
  using CacheMap =
      TMap<String, TWeakPtr<CAudioData>, TStdHashString<7>, TStdAllocator<256, 64>, TPathCompare<String>, SWeakCompare>;
  using CodecMap = TMap<String, TSmartPtr<CAudioCodec>, TStdHash<8, String>, TStdAllocator<256, 64>>;

  IFileSystem* m_pFiles;
  CacheMap m_Cache;
  CodecMap m_Codecs;
};

}  // namespace vost
