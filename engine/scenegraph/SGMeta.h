#pragma once

// Markers: spatial objects that carry data for other parts of the system.
// CSGMeta ("SGME") means what its property block says; CSGMetaRef ("SGMR")
// names a definition (m_strRef), which the world turns into a locator.
//
// Stored forms after the spatial part (SGSpatial.h): CSGMeta, in files of
// version 0x10023 or below, its property block (later files keep it in the
// common part); CSGMetaRef its name as a string. Neither fails on its own
// data once the spatial part is read. Owns only its fields; main thread
// only.

#include "foundation/String.h"
#include "scenegraph/SGSpatial.h"

namespace vost {

class CSGMeta : public CSGSpatial {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  TSmartPtr<CSGObject> CreateInstance() const override;
};

class CSGMetaRef : public CSGSpatial {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The spatial part, then the name.
  void CopyFrom(const CSGObject& source, bool deep) override;

  /// The definition this marker stands for.
  String m_strRef;
};

/// A spatial node with a text ("TXT3"): the string, then u32 text flags.
/// Draws nothing itself; its own reads never fail it.
class CSGText : public CSGSpatial {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  void CopyFrom(const CSGObject& source, bool deep) override;

  String m_strText;
  u32 m_uiTextFlags = 0;
};

}  // namespace vost
