/*
 * Loads, stores and draws a mesh built from streams, materials, parts and bones. Read takes the
 * sections in their stored order and stops at the first that fails, and Write puts them out in the
 * same order. Both drawing paths fill one record and reuse it: the per-draw fields are set once,
 * then the material array refills the material state, then the streams are chosen and the range is
 * submitted. That order matters, because the material step starts the record's flags afresh. Both
 * paths end by putting the device back to the identity world matrix.
 */
#include "scenegraph/PolyMesh.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/RenderCall.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "scenegraph/CullRange.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGStream.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CPolyMesh, "CPolyMesh", CSerializable);
VOST_DEFINE_CLASS_RECORD(CPolyMesh, "MESH", nullptr);

using namespace sgstream;

namespace {

/// The fewest bytes a stored bone takes: value, an empty name, the matrix.
constexpr u32 kMinBoneBytes = 4 + 2 + 48;

}  // namespace

// Inside a destructor the virtual call reaches CPolyMesh::Clear and no override, so a derived
// class has to release its own records in its own destructor.
CPolyMesh::~CPolyMesh() { Clear(); }

// --- Streams and parts --------------------------------------------------------

void CPolyMesh::DestroyStreams() {
  delete[] m_pVertexStreams;
  delete[] m_pIndexStreams;
  m_pVertexStreams = nullptr;
  m_pIndexStreams = nullptr;
  // The counts fall to zero together with the pointers, because GetVertexStream and SelectStreams
  // test only the count before they index.
  m_uVertexStreamCount = 0;
  m_uIndexStreamCount = 0;
}

// The old streams go first, so a failure leaves the mesh with no streams rather than with its
// previous ones.
bool CPolyMesh::CreateStreams(u32 vertexStreams, u32 indexStreams) {
  DestroyStreams();
  // The handles clear themselves when constructed.
  CVertexStream* vertices = vertexStreams ? new (std::nothrow) CVertexStream[vertexStreams] : nullptr;
  CIndexStream* indices = indexStreams ? new (std::nothrow) CIndexStream[indexStreams] : nullptr;
  // A count of zero leaves its pointer null on purpose, so null means failure only when streams
  // were asked for. If one array fails the other is freed here, since the members do not own it
  // yet.
  if ((vertexStreams && !vertices) || (indexStreams && !indices)) {
    delete[] vertices;
    delete[] indices;
    return false;
  }
  m_pVertexStreams = vertices;
  m_pIndexStreams = indices;
  m_uVertexStreamCount = vertexStreams;
  m_uIndexStreamCount = indexStreams;
  return true;
}

// Clearing first gives default parts instead of kept ones. ReadPartRecord depends on this, as it
// leaves the words an older version lacks at their default of 0.
bool CPolyMesh::SetPartCount(u32 count) {
  m_aParts.Clear();
  return m_aParts.SetCount(count);
}

// The bounds and the update flag stay as they are, like the bones.
void CPolyMesh::Clear() {
  m_spMaterials = nullptr;
  DestroyStreams();
  // The part records go with their count: nothing may index freed parts.
  m_aParts.Clear();
}

// --- Stored form --------------------------------------------------------------------

bool CPolyMesh::Read(CChunkReader& reader) {
  if (!reader.ReadReal(m_Sphere.m_fRadius) || !reader.ReadVec3(m_Sphere.m_vCentre) || !reader.ReadVec3(m_Box.m_vMax)) {
    return false;
  }
  // The box centre is not stored but taken from the sphere. A centre of (1, 2, 3) with half
  // extents (4, 4, 4) describes a box from (-3, -2, -1) to (5, 6, 7).
  m_Box.m_vMin = m_Sphere.m_vCentre;
  // A failure does not undo the sections already read; the mesh keeps them until it is cleared or
  // read again.
  return ReadStreams(reader) && ReadMaterials(reader) && ReadParts(reader) && ReadBones(reader);
}

bool CPolyMesh::ReadStreams(CChunkReader& reader) {
  u32 vertexCount = 1;
  u32 indexCount = 1;
  if (reader.GetVersion() >= kStreamCountVersion) {
    if (!reader.ReadU32(vertexCount) || !reader.ReadU32(indexCount)) return false;
  }
  // Checked before CreateStreams, so a damaged count cannot ask for a huge allocation.
  if (vertexCount > kMaxStreams || indexCount > kMaxStreams) return false;
  if (!CreateStreams(vertexCount, indexCount)) return false;
  for (u32 i = 0; i < vertexCount; ++i) {
    if (!m_pVertexStreams[i].Read(reader, 0, 0)) return false;
  }
  for (u32 i = 0; i < indexCount; ++i) {
    if (!m_pIndexStreams[i].Read(reader, 0, 0)) return false;
  }
  return true;
}

bool CPolyMesh::ReadMaterials(CChunkReader& reader) {
  // The old inline body carries no tag to name its class, so the version alone selects the legacy
  // array. The mesh holds the array before it is read and keeps it even if the read fails.
  if (reader.GetVersion() < kTaggedMaterialsVersion) {
    TSmartPtr<CRenderMaterialArray> legacy(new (std::nothrow) CLegacyMaterialArray());
    if (!legacy) return false;
    m_spMaterials = legacy;
    return legacy->Read(reader);
  }
  return ReadObjectRef(reader, m_spMaterials);
}

// The version decides both the number of words and their width: six 16-bit words (12 bytes) at
// 0x10024, eight (16 bytes) at 0x10030 and eight 32-bit words (32 bytes) at 0x10043.
bool CPolyMesh::ReadPartRecord(CChunkReader& reader, SMeshPart& part, const PartWordOrder& order) {
  const u32 version = reader.GetVersion();
  const bool wide = version >= kWideWordsVersion;
  for (u32 SMeshPart::*word : order) {
    if (!ReadWord(reader, wide, part.*word)) return false;
  }
  // Stored vertex stream first, although the record holds the index stream
  // first.
  if (version >= kStreamCountVersion &&
      (!ReadWord(reader, wide, part.m_uVertexStream) || !ReadWord(reader, wide, part.m_uIndexStream))) {
    return false;
  }
  return version < kRangeVersion ||
         (ReadWord(reader, wide, part.m_uRangeLow) && ReadWord(reader, wide, part.m_uRangeHigh));
}

bool CPolyMesh::ReadParts(CChunkReader& reader) {
  static constexpr PartWordOrder kOrder = {&SMeshPart::m_uPrimitive, &SMeshPart::m_uMaterial, &SMeshPart::m_uIndexCount,
                                           &SMeshPart::m_uFirstIndex};
  u32 count = 0;
  if (!reader.ReadU32(count) || count > kMaxParts || !SetPartCount(count)) return false;
  for (SMeshPart& part : m_aParts) {
    if (!ReadPartRecord(reader, part, kOrder)) return false;
  }
  return true;
}

bool CPolyMesh::ReadBones(CChunkReader& reader) {
  if (reader.GetVersion() < kBonesVersion) return true;
  u32 count = 0;
  // Dividing the bytes left avoids the overflow that multiplying the count could cause. With 540
  // bytes left, at most 540 / 54 = 10 bones pass.
  if (!reader.ReadU32(count) || count > BytesLeft(reader) / kMinBoneBytes) return false;
  m_aBones.Clear();
  if (!m_aBones.Reserve(count)) return false;
  for (u32 i = 0; i < count; ++i) {
    SMeshBone bone;
    if (!reader.ReadU32(bone.m_uValue) || !reader.ReadString(bone.m_strName) || !reader.ReadMatrix43(bone.m_Offset)) {
      return false;
    }
    m_aBones.Append(bone);
  }
  return true;
}

bool CPolyMesh::Write(CChunkWriter& writer) const {
  if (!writer.WriteReal(m_Sphere.m_fRadius) || !writer.WriteVec3(m_Sphere.m_vCentre) ||
      !writer.WriteVec3(m_Box.m_vMax)) {
    return false;
  }
  if (!writer.WriteU32(m_uVertexStreamCount) || !writer.WriteU32(m_uIndexStreamCount)) return false;
  for (u32 i = 0; i < m_uVertexStreamCount; ++i) {
    if (!m_pVertexStreams[i].Write(writer)) return false;
  }
  for (u32 i = 0; i < m_uIndexStreamCount; ++i) {
    if (!m_pIndexStreams[i].Write(writer)) return false;
  }
  if (!WriteObjectRef(writer, m_spMaterials.Get())) return false;
  if (!writer.WriteU32(m_aParts.GetCount())) return false;
  for (const SMeshPart& part : m_aParts) {
    // The vertex stream comes before the index stream, as ReadPartRecord expects. SMeshPart
    // declares them the other way round, so the struct cannot be written as one block.
    const u32 words[8] = {part.m_uPrimitive,    part.m_uMaterial,    part.m_uIndexCount, part.m_uFirstIndex,
                          part.m_uVertexStream, part.m_uIndexStream, part.m_uRangeLow,   part.m_uRangeHigh};
    if (!writer.Write(words, sizeof words)) return false;
  }
  if (writer.GetVersion() < kBonesVersion) return true;
  if (!writer.WriteU32(m_aBones.GetCount())) return false;
  for (const SMeshBone& bone : m_aBones) {
    if (!writer.WriteU32(bone.m_uValue) || !writer.WriteString(bone.m_strName) ||
        !writer.WriteMatrix43(bone.m_Offset)) {
      return false;
    }
  }
  return true;
}

// --- Drawing ------------------------------------------------------------------------

void CPolyMesh::Update(float dt) {
  // Several shapes may share the mesh and each may call this in a frame. Without the flag, two
  // shapes would advance the materials by twice `dt`.
  if (m_bUpdated) return;
  m_bUpdated = 1;
  if (m_spMaterials) m_spMaterials->Update(dt);
}

void CPolyMesh::PrepareRecord(CRenderCall& record, const Matrix43& world, const CSGCullContext* context) {
  record.m_pWorld = &world;
  if (!context) return;
  record.m_pOwner = context->m_pSubmitting;
  record.m_wpContextObject = context->m_SubmitRef;
  record.m_fFactor = context->m_fDistanceScale;
}

bool CPolyMesh::SelectStreams(CRenderCall& record, u32 vertex, u32 index) const {
  if (vertex >= m_uVertexStreamCount) return false;
  record.m_pVertexStream = &m_pVertexStreams[vertex];
  // The range test has to come first, as it guards the access to the stream.
  const bool indexed = index < m_uIndexStreamCount && m_pIndexStreams[index].m_uCount > 0;
  record.m_pIndexStream = indexed ? &m_pIndexStreams[index] : nullptr;
  return true;
}

void CPolyMesh::Render(CSGCamera* /*camera*/, const Matrix43& world, CSGCullContext* context) {
  if (!m_spMaterials) return;
  // Cleared before the device is looked up, so the next Update advances the materials even if
  // nothing could be submitted.
  m_bUpdated = 0;
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return;

  CRenderCall record;
  PrepareRecord(record, world, context);
  device->SetModelMatrixFrom(record);
  const CRenderMaterialArray& materials = *m_spMaterials;
  for (const SMeshPart& part : m_aParts) {
    // The vertex stream is tested here, which is why the result of SelectStreams can be ignored
    // below.
    if (part.m_uIndexCount == 0 || part.m_uVertexStream >= m_uVertexStreamCount) continue;
    const CRenderMaterial* entry = materials.GetEntry(part.m_uMaterial);
    if (!entry || !materials.SetupRecord(record, *entry, context)) continue;
    // Flags are added only after SetupRecord, which starts the flag word from zero and would erase
    // them.
    if (entry->m_uFlags & kMaterialRecordMark) record.m_uFlags |= kRecordMaterialMark;
    SelectStreams(record, part.m_uVertexStream, part.m_uIndexStream);
    if (context && context->m_bOverride) {
      // The override block is the record's UV transform.
      record.m_uFlags |= RCF_UVANIM;
      // This replaces whatever UV transform the material set. A block of 0.5, 0, 2, 2 gives offset
      // (0.5, 0) and scale (2, 2).
      record.m_vUVOffset = Vec2{context->m_afOverride[0], context->m_afOverride[1]};
      record.m_vUVScale = Vec2{context->m_afOverride[2], context->m_afOverride[3]};
    }
    device->Submit(record, part.m_uFirstIndex, part.m_uIndexCount, part.m_uPrimitive, RQ_FROM_FLAGS);
  }
  device->SetWorldIdentity();
}

void CPolyMesh::DrawRangeLists(const TArray<SCullRange*>& lists, const Matrix43& world, CSGCullContext* context,
                               bool firstStreams) {
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return;
  CRenderCall record;
  PrepareRecord(record, world, context);
  device->SetModelMatrixFrom(record);
  if (m_spMaterials) {
    const CRenderMaterialArray& materials = *m_spMaterials;
    // The position in `lists` is the material number, so one record setup serves a whole chain of
    // ranges.
    for (u32 m = 0; m < lists.GetCount(); ++m) {
      const CRenderMaterial* entry = materials.GetEntry(m);
      if (!lists[m] || !entry || !materials.SetupRecord(record, *entry, context)) continue;
      record.m_uFlags |= kRecordMergedRange;
      for (const SCullRange* range = lists[m]; range; range = range->m_pNext) {
        const SMeshPart& part = range->m_Part;
        // A missing vertex stream skips this range only; the rest of the chain still draws.
        if (!SelectStreams(record, firstStreams ? 0 : part.m_uVertexStream, firstStreams ? 0 : part.m_uIndexStream)) {
          continue;
        }
        // The part supplies only the stream numbers. The indices come from the merged range, which
        // may cover more than the part itself.
        device->Submit(record, range->m_uMergedFirst, range->m_uMergedCount, kPrimitiveFromStream, RQ_FROM_FLAGS);
      }
    }
  }
  device->SetWorldIdentity();
}

}  // namespace vost
