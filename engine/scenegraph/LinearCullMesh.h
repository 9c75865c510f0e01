#pragma once

// CLinearCullMesh: a poly mesh whose geometry is also cut into sections, one
// per culling cell of a culler ("LICM"). Each frame the culler empties the
// draw lists, adds the sections of the visible cells, and draws the lists:
// one draw per merged run of ranges of one material and stream pair.
// CWaterMesh ("WATM") is the same mesh under its own type, so that other code
// can tell water apart.
//
// Stored form after the poly mesh's (v the stream version):
//   u32 layer (0x10020 and later), u32 section count (at most 64000),
//   [u32 legacy count A], u32 range count (at most 64000),
//   [u32 legacy count B, u32 legacy count C]          (bracketed: before 0x10017)
//   sections: first range and range count (u16 before 0x10043, else u32),
//     each followed before 0x10017 by 36 bytes that are skipped
//   [A u16 values, skipped]
//   ranges: primitive, first index, index count, material, then vertex and
//     index stream (0x10023 and later), then range low and high (0x10025 and
//     later), all in the part words' width
//   [B records of 16 bytes, then C records of 48 bytes, skipped]
// A section must name ranges of the table; otherwise the read fails. A
// range may reach past what its streams hold: the device draws what is
// there.
//
// Ownership: the mesh owns its sections, ranges and list heads; the lists
// link its own ranges. Main thread only.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "scenegraph/CullRange.h"
#include "scenegraph/PolyMesh.h"

namespace vost {

struct SCullSection {
  u32 m_uRangeCount = 0;
  u32 m_uFirstRange = 0;
  /// Bit 0: skip the section. Every draw-list reset clears it.
  u32 m_uState = 0;
};

class CLinearCullMesh : public CPolyMesh {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxSections = 64000;
  static constexpr u32 kMaxRanges = 64000;
  static constexpr u32 kLayerVersion = 0x10020;
  static constexpr u32 kLegacyVersion = 0x10017;

  CLinearCullMesh() = default;
  ~CLinearCullMesh() override;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  /// Frees the sections, ranges and lists, then the poly mesh's part.
  void Clear() override;
  /// ResetDrawLists, every section, DrawLists.
  void Render(CSGCamera* camera, const Matrix43& world, CSGCullContext* context) override;

  /// A culler draws the mesh only when bit (layer & 31) of its pass mask is
  /// set.
  u32 GetLayer() const { return m_uLayer; }
  /// Empties every list (one per material) and clears the section states.
  void ResetDrawLists();
  /// Adds the ranges of section `section`; nothing for a section that is
  /// skipped, empty or past the count.
  void AddSection(u32 section);
  /// Draws every list whose material accepts the record, with `world` as the
  /// model matrix.
  void DrawLists(CSGCamera* camera, const Matrix43& world, CSGCullContext* context);

  u32 m_uLayer = 0;
  TArray<SCullSection> m_aSections;
  TArray<SCullRange> m_aRanges;
  /// One list head per material.
  TArray<SCullRange*> m_aLists;

 private:
  bool ReadCullData(CChunkReader& reader);
  bool ReadRanges(CChunkReader& reader);
};

class CWaterMesh : public CLinearCullMesh {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()
};

}  // namespace vost
