#pragma once

// CSGLight: a light's parameters in the scene ("SGLI"). The cullers list the
// lights whose type is not 0; nothing else in the scene graph reads the
// other fields, which are stored, copied and written back unchanged.
//
// Stored form after the spatial part (SGSpatial.h), 73 bytes:
//   u32 type, u32 second word, three colours (a, r, g, b as 16.16 words),
//   fixed first real, u8 flag (non-zero reads as 1), fixed second real,
//   fixed third real, u32 last word.
// The read fails at the first value that is not there. Main thread only.

#include "foundation/Color.h"
#include "foundation/Types.h"
#include "scenegraph/SGSpatial.h"

namespace vost {

class CSGLight : public CSGSpatial {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The spatial part, then every field by value.
  void CopyFrom(const CSGObject& source, bool deep) override;

  /// 0: no culler lists the light.
  u32 m_uiType = 0;
  u32 m_uiSecondWord = 0;
  /// Opaque black, then opaque white twice.
  Color4 m_FirstColour{1, 0, 0, 0};
  Color4 m_SecondColour{1, 1, 1, 1};
  Color4 m_ThirdColour{1, 1, 1, 1};
  float m_fFirstReal = 1.0f;
  u8 m_bFlag = 0;
  float m_fSecondReal = 1.0f;
  float m_fThirdReal = 100.0f;
  u32 m_uiLastWord = 0;
};

}  // namespace vost
