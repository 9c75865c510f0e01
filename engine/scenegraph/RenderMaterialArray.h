#pragma once

// CRenderMaterialArray: the materials of a mesh ("RMAR"). Each mesh part
// names an entry by index; SetupRecord turns the entry into a filled draw
// record (flags, colour, shader, textures, parameter block) for every
// submission, and Update advances whatever the entries animate once per
// frame. CLegacyMaterialArray ("LMAR") is the older form that old meshes hold
// inline; the game derives an array with timed UV scrolling ("GaRM").
//
// Stored form ("RMAR"; the game's array uses it too), gated by the stream
// version of the chunk header:
//   u32 count (1 to 512), u32 entry size (52 to 2048; written as the class's
//   entry size, not used further), then count entries:
//   texture (tagged record), u16 context texture, u16 flags, u32 colour,
//   3 x u32 values, fixed value0, u32 shader type, u32 blend mode,
//   u32 colour mode, fixed values[0] (read above 0x1002F, always written),
//   4 x fixed values[1..4], the property block (above 0x10037),
//   with flag 0x10: u32 n and n textures for list entries 1..n (entries past
//   7 are read and dropped; n is written as the last used entry),
//   from 0x10045: u32 options, u32 first, u32 second, u32 n, n x u32 values.
// Readers refuse counts that the bytes left cannot hold.
//
// Ownership: the array owns its entries (allocated by Resize) and is shared
// by counted reference among meshes. Records it fills point at its entries'
// textures and parameter blocks, which must outlive the draw. Main thread
// only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Serializable.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/RenderMaterial.h"

namespace vost {

class CRenderCall;
class ICullContext;

class CRenderMaterialArray : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxCount = 512;
  static constexpr u32 kMinEntrySize = 52;
  static constexpr u32 kMaxEntrySize = 2048;
  static constexpr u32 kEntrySize = 200;
  /// Stream versions that changed the entry.
  static constexpr u32 kFirstValueVersion = 0x10030;
  static constexpr u32 kPropertiesVersion = 0x10038;
  static constexpr u32 kParamsVersion = 0x10045;
  /// The scroll offsets wrap past this magnitude.
  static constexpr float kScrollWrap = 2.0f;

  CRenderMaterialArray() = default;
  ~CRenderMaterialArray() override;

  /// False for a count or entry size out of range, or at the first entry
  /// that fails; the entries read so far stay.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;

  /// Clear, then `count` default entries of the class's kind. False (and no
  /// entries) when they cannot be allocated.
  virtual bool Resize(u32 count);
  /// Destroys the entries; count 0.
  virtual void Clear();
  virtual bool ReadEntry(CChunkReader& reader, CRenderMaterial& entry);
  virtual bool WriteEntry(CChunkWriter& writer, const CRenderMaterial& entry) const;
  /// Advances an entry by `dt` seconds; nothing for this class.
  virtual void UpdateEntry(CRenderMaterial& /*entry*/, float /*dt*/) {}
  /// Fills `record` for drawing with `entry`: flags (reset first), colour,
  /// colour mode, the shader of the entry's type and the texture slots its
  /// semantics ask for (2 the primary texture, 3 to 10 the texture list, 1
  /// the context's texture at the entry's index), the options and the
  /// parameter block. False: skip the draw.
  virtual bool SetupRecord(CRenderCall& record, const CRenderMaterial& entry, const ICullContext* context) const;
  /// UpdateEntry for every entry.
  virtual void Update(float dt);
  /// The entry, or null for an index at or past the count.
  CRenderMaterial* GetEntry(u32 index) const {
    return index < m_aEntries.GetCount() ? m_aEntries[index].Get() : nullptr;
  }
  u32 GetCount() const { return m_aEntries.GetCount(); }
  /// The entry size of the class as written to streams.
  u32 GetEntrySize() const { return m_uEntrySize; }

  /// Wraps each component whose magnitude exceeds kScrollWrap with the
  /// floating remainder of division by it.
  static void WrapScroll(Vec2& offset);

 protected:
  /// A new default entry of the class's kind.
  virtual CRenderMaterial* NewEntry() const;
  virtual u32 GetClassEntrySize() const { return kEntrySize; }
  /// The count, the entry size and the entries.
  bool ReadList(CChunkReader& reader);
  bool WriteList(CChunkWriter& writer) const;
  /// `count` new entries (Resize), each read with ReadEntry.
  bool ReadMaterials(CChunkReader& reader, u32 count);
  /// Every entry, written with WriteEntry.
  bool WriteMaterials(CChunkWriter& writer) const;
  /// The fields of the current entry, without the class's own additions.
  static bool ReadCurrentEntry(CChunkReader& reader, CRenderMaterial& entry);
  static bool WriteCurrentEntry(CChunkWriter& writer, const CRenderMaterial& entry);
  /// What every entry form begins with: the texture reference, the context
  /// texture index, the flags (u16 each), the colour and the u32 values.
  static bool ReadEntryHead(CChunkReader& reader, CRenderMaterial& entry);
  static bool WriteEntryHead(CChunkWriter& writer, const CRenderMaterial& entry);
  /// The flags, colour and blend mode that every array fills alike.
  static void SetupFlagsAndColor(CRenderCall& record, const CRenderMaterial& entry, bool late);
  /// The options and the parameter block.
  static void SetupParams(CRenderCall& record, const CRenderMaterial& entry);
  /// Semantic 1 of the record's shader: the context's texture at the
  /// entry's index when a context is given and the index is at most 9.
  static void SetupContextTexture(CRenderCall& record, const CRenderMaterial& entry, const ICullContext* context);

  TArray<TSmartPtr<CRenderMaterial>> m_aEntries;
  u32 m_uEntrySize = kEntrySize;
};

/// The older inline form ("LMAR") with scrolling and bending UVs. Stored
/// form: u32 count, u32 entry size (written 232) and the entries as above,
/// then a second u32 count (1 to 512, as the first) and its entries, which replace the
/// first list. An entry: texture, u16 context texture, u16 flags, u32 colour,
/// 3 x u32 values, u32 shader type, u32 blend mode, 2 fixed UV speeds, 2
/// fixed bend amplitudes (0x10013 and later), u32 colour mode, u16 pass mask
/// (0x10018 and later).
class CLegacyMaterialArray : public CRenderMaterialArray {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kLegacyEntrySize = 232;
  static constexpr u32 kBendVersion = 0x10013;
  static constexpr u32 kPassMaskVersion = 0x10018;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  bool ReadEntry(CChunkReader& reader, CRenderMaterial& entry) override;
  bool WriteEntry(CChunkWriter& writer, const CRenderMaterial& entry) const override;
  /// Scrolls by the UV speed (flag 0x80), then wraps; flag 0x200 zeroes the
  /// bend.
  void UpdateEntry(CRenderMaterial& entry, float dt) override;
  /// False, filling nothing, when the render device's pass mask rejects the
  /// entry's; otherwise as the current array with no late queue, scrolling
  /// UVs (flag 0x80) and bending (flag 0x200), and the primary texture in
  /// slot 0 and every slot of semantic 2 (semantics 3 to 11 cleared).
  bool SetupRecord(CRenderCall& record, const CRenderMaterial& entry, const ICullContext* context) const override;

 protected:
  CRenderMaterial* NewEntry() const override;
  u32 GetClassEntrySize() const override { return kLegacyEntrySize; }
};

}  // namespace vost
