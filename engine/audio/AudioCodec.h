#pragma once

// CAudioCodec: reads one kind of sound file. Load hands back a newly
// allocated sample block (vost::Alloc; the caller owns it) and leaves what it
// learned about the sound in the codec's fields until the next load. One
// codec object serves every load of its kind through the codec registry.
//
// Counted; one thread at a time (the main thread loads).

#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CChunkReader;

class CAudioCodec : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// Bits of m_uFlags.
  static constexpr u8 kFlagLoop = 1;
  /// The block handed back is still IMA ADPCM.
  static constexpr u8 kFlagCompressed = 2;

  /// Reads the file at `reader` (positioned at the file's first byte) and
  /// answers its sample block, or null. `decode` asks for compressed data as
  /// 16-bit PCM.
  virtual void* Load(CChunkReader& reader, bool decode) = 0;

  /// Why the last Load answered null: a fixed text naming the field that
  /// was refused; "" after a Load that read the file.
  const char* m_pszRefusal = "";

  /// Samples per channel.
  u32 m_uSampleCount = 0;
  /// Bytes of the block handed back.
  u32 m_uSize = 0;
  u16 m_uRate = 0;
  u8 m_uChannels = 0;
  u8 m_uFlags = 0;
};

}  // namespace vost
