#pragma once

// CPolyMesh: the shared, drawable geometry of the scene graph ("MESH"): vertex
// and index streams, a material array and a list of parts, each drawing a
// range of indices with one material. Poly shapes (SGPolyShape.h) place a
// mesh in the world and ask it to render with their world matrix; a mesh may
// also carry the bones a poly shape binds for skinning.
//
// Stored form (v is the stream version; reals are 16.16 fixed words):
//   sphere radius, sphere centre (3), box half extents (3)
//   u32 vertex stream count, u32 index stream count (0x10023 and later, at
//     most 1000 each; before, one of each)
//   the vertex stream records, then the index stream records
//   materials: before 0x10029 an inline "LMAR" body, from 0x10029 one tagged
//     record (anything but a material array leaves the mesh without one)
//   u32 part count (at most 50000), the parts: primitive, material, index
//     count, first index as u16 (before 0x10043) or u32; from 0x10023 the
//     vertex stream and then the index stream number; from 0x10025 range low
//     and range high (same width)
//   from 0x10045: u32 bone count (at most 1024), each bone u32 value, its
//     node's name and its offset matrix (12 fixed words)
// Write always produces the newest layout (bones only for a writer at
// 0x10045 or later) with every part word as u32.
//
// Ownership: the mesh owns its stream handles (whose buffers the render device
// made), its parts and bones, and holds the material array by counted
// reference; it is itself shared by counted reference among poly shapes.
// Draw records point into the mesh, which must outlive the frame's flush.
// Main thread only.

#include "foundation/Array.h"
#include "foundation/Bounds.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Serializable.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "render/IndexStream.h"
#include "render/VertexStream.h"
#include "scenegraph/RenderMaterialArray.h"

namespace vost {

class CRenderCall;
class CSGCamera;
class CSGCullContext;
struct SCullRange;

/// Draw-record flags the meshes set besides the renderer's own.
enum EMeshRecordFlags : u32 {
  /// Copied from a material's kMaterialRecordMark.
  kRecordMaterialMark = 0x40000000,
  /// The record draws merged ranges (linear-cull meshes and mesh caches).
  kRecordMergedRange = 0x80000000,
};

/// One part: an index range drawn with one material.
struct SMeshPart {
  /// A primitive kind (render/RenderTypes.h); 0 takes the stream's own.
  u32 m_uPrimitive = 0;
  u32 m_uMaterial = 0;
  /// 0 skips the part.
  u32 m_uIndexCount = 0;
  u32 m_uFirstIndex = 0;
  /// Out of range or empty: drawn without indices.
  u32 m_uIndexStream = 0;
  /// Out of range: the part is not drawn.
  u32 m_uVertexStream = 0;
  /// Bounds stored with the part; merging keeps their extremes, drawing
  /// ignores them.
  u32 m_uRangeLow = 0;
  u32 m_uRangeHigh = 0;
};

/// A skinning bone: the scene node named m_strName drives it; m_Offset maps
/// the bind pose into the bone's space.
struct SMeshBone {
  /// Stored with the bone; not read by the engine.
  u32 m_uValue = 0;
  String m_strName;
  Matrix43 m_Offset;
};

class CPolyMesh : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxStreams = 1000;
  static constexpr u32 kMaxParts = 50000;
  /// Stream versions that changed the stored form.
  static constexpr u32 kStreamCountVersion = 0x10023;
  static constexpr u32 kRangeVersion = 0x10025;
  static constexpr u32 kTaggedMaterialsVersion = 0x10029;
  static constexpr u32 kWideWordsVersion = 0x10043;
  static constexpr u32 kBonesVersion = 0x10045;

  CPolyMesh() = default;
  CPolyMesh(const CPolyMesh&) = delete;
  CPolyMesh& operator=(const CPolyMesh&) = delete;
  /// Clears the mesh (buffers released through the device).
  ~CPolyMesh() override;

  /// False on a count past its limit, a stream or inline material record
  /// that fails, or a bone list the stream cannot hold.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;

  /// Drops the material array, the streams and the parts; the bones stay.
  virtual void Clear();
  /// Once between two draws, advances the material array by `dt` seconds.
  virtual void Update(float dt);
  /// Submits every drawable part to the render device with `world` as the
  /// model matrix (which must outlive the flush). Nothing without a material
  /// array. `context` may be null.
  virtual void Render(CSGCamera* camera, const Matrix43& world, CSGCullContext* context);
  /// The poly shape's own render hook; nothing in every mesh kind.
  virtual void RenderDirect(const Matrix43* /*world*/) {}

  /// Creates `count` vertex and index stream handles (cleared), replacing
  /// the present ones. False when they cannot be allocated.
  bool CreateStreams(u32 vertexStreams, u32 indexStreams);
  /// Replaces the parts with `count` default parts; false on allocation
  /// failure.
  bool SetPartCount(u32 count);

  CVertexStream* GetVertexStream(u32 index) const {
    return index < m_uVertexStreamCount ? &m_pVertexStreams[index] : nullptr;
  }
  CIndexStream* GetIndexStream(u32 index) const {
    return index < m_uIndexStreamCount ? &m_pIndexStreams[index] : nullptr;
  }
  u32 GetVertexStreamCount() const { return m_uVertexStreamCount; }
  u32 GetIndexStreamCount() const { return m_uIndexStreamCount; }
  u32 GetPartCount() const { return m_aParts.GetCount(); }
  SMeshPart& GetPart(u32 index) { return m_aParts[index]; }
  const SMeshPart& GetPart(u32 index) const { return m_aParts[index]; }

  /// Axis-aligned bound: m_vMin the centre (the sphere's), m_vMax the half
  /// extents.
  CBoundBox m_Box;
  CBoundSphere m_Sphere;
  TArray<SMeshBone> m_aBones;
  TSmartPtr<CRenderMaterialArray> m_spMaterials;
  /// Set by the first Update after a draw, cleared by every draw.
  u8 m_bUpdated = 0;

 protected:
  /// A record with the mesh's per-draw fields: `world` as model matrix, and
  /// from the context the submitting object, its reference object and its
  /// distance scale.
  static void PrepareRecord(CRenderCall& record, const Matrix43& world, const CSGCullContext* context);
  /// Points the record at vertex stream `vertex` and at index stream
  /// `index` when that exists and holds indices (else none). False when the
  /// vertex stream does not exist.
  bool SelectStreams(CRenderCall& record, u32 vertex, u32 index) const;
  /// The order a stored record lists a part's first four words in (parts and
  /// cull ranges differ).
  using PartWordOrder = u32 SMeshPart::*const[4];
  /// Reads one stored part record in the words of the reader's version
  /// (16-bit before kWideWordsVersion): the four words in `order`, then from
  /// kStreamCountVersion the vertex and index stream (vertex first), then
  /// from kRangeVersion the range's low and high. False at the first short
  /// read.
  static bool ReadPartRecord(CChunkReader& reader, SMeshPart& part, const PartWordOrder& order);
  /// Draws per-material range lists (CullRange.h) with `world` as the model
  /// matrix: for each list whose material the array accepts, every range
  /// with an existing vertex stream, from its merged first index for its
  /// merged count, with the stream's primitive and the queue its flags
  /// choose. With `firstStreams` every range draws from stream pair 0.
  void DrawRangeLists(const TArray<SCullRange*>& lists, const Matrix43& world, CSGCullContext* context,
                      bool firstStreams);

 private:
  bool ReadStreams(CChunkReader& reader);
  bool ReadMaterials(CChunkReader& reader);
  bool ReadParts(CChunkReader& reader);
  bool ReadBones(CChunkReader& reader);
  void DestroyStreams();

  CVertexStream* m_pVertexStreams = nullptr;
  CIndexStream* m_pIndexStreams = nullptr;
  u32 m_uIndexStreamCount = 0;
  u32 m_uVertexStreamCount = 0;
  TArray<SMeshPart> m_aParts;
};

}  // namespace vost
