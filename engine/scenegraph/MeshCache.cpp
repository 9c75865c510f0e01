/*
 * Divides vertex stream 0 into equal slots, hands them out from a free list, and fills them with
 * transformed copies of other meshes' vertices. SetupSlots must come first, because it builds the
 * free list and sets the slot size that CopySlot uses to find a slot's vertices. For drawing,
 * slots name runs in a range table, and AddSlot links these into per-material lists between
 * ResetDrawLists and DrawLists.
 */
#include "scenegraph/MeshCache.h"

#include "foundation/Fixed.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CMeshCache, "CMeshCache", CPolyMesh);

namespace {

/// The low byte of a format with fixed positions and fixed normals only.
constexpr u32 kFixedPositionNormal = 0x10;

// Only the low four bits count, and values 1 to 3 are not fixed. kFixedPositionNormal has 0 there,
// so it passes as well.
bool HasFixedPositions(u32 format) {
  const u32 position = format & 0xF;
  return position == 0 || position >= 4;
}

/// A 16.16 product, shifted back on its own as the fixed-point path does.
i32 FixedMul(i32 a, i32 b) { return static_cast<i32>((static_cast<i64>(a) * b) >> 16); }

// The matrix is four rows of three, with the translation in m[9] to m[11]. The inputs are copied
// first because v is overwritten in place.
void TransformFixed(i32* v, const i32 m[12], bool translate) {
  const i32 x = v[0], y = v[1], z = v[2];
  for (int c = 0; c < 3; ++c) {
    // Shifting each product before adding matters in the last bit: two raw products of 0x8000 give
    // 0 this way, but 1 if added first.
    v[c] = FixedMul(x, m[c]) + FixedMul(y, m[3 + c]) + FixedMul(z, m[6 + c]) + (translate ? m[9 + c] : 0);
  }
}

}  // namespace

CMeshCache::~CMeshCache() { Clear(); }

void CMeshCache::Clear() {
  m_aSlots.Clear();
  m_aRanges.Clear();
  m_aLists.Clear();
  m_uFreeSlot = kNoSlot;
  CPolyMesh::Clear();
}

bool CMeshCache::SetupSlots(u32 slotCount, u32 verticesPerSlot) {
  m_aSlots.Clear();
  // Set before the allocation, so after a failure AllocSlot has nothing to offer.
  m_uFreeSlot = kNoSlot;
  if (!m_aSlots.SetCount(slotCount)) return false;
  for (u32 i = 0; i < slotCount; ++i) {
    m_aSlots[i].m_uState = kSlotFree;
    // Chains the slots in rising order: three slots link 0 to 1 to 2 to kNoSlot, and slot 0 is
    // handed out first.
    m_aSlots[i].m_uNextFree = i + 1 < slotCount ? i + 1 : kNoSlot;
  }
  m_uFreeSlot = slotCount ? 0 : kNoSlot;
  m_uVerticesPerSlot = verticesPerSlot;
  return true;
}

u32 CMeshCache::AllocSlot() {
  const u32 slot = m_uFreeSlot;
  // Also catches the end of the list, where the head is kNoSlot.
  if (slot >= m_aSlots.GetCount()) return kNoSlot;
  m_uFreeSlot = m_aSlots[slot].m_uNextFree;
  m_aSlots[slot].m_uState = 0;
  m_aSlots[slot].m_uNextFree = kNoSlot;
  return slot;
}

void CMeshCache::FreeSlot(u32 slot) {
  // A slot freed twice would link to itself and be handed out twice.
  if (slot >= m_aSlots.GetCount() || m_aSlots[slot].m_uState == kSlotFree) return;
  // The old head is saved in the slot before the head moves, or the rest of the list would be
  // lost. The last slot freed is the next one handed out.
  m_aSlots[slot].m_uNextFree = m_uFreeSlot;
  m_aSlots[slot].m_uState = kSlotFree;
  m_uFreeSlot = slot;
}

void CMeshCache::CopySlot(u32 slot, const CPolyMesh& source, const Matrix43& transform) {
  CVertexStream* to = GetVertexStream(0);
  CVertexStream* from = source.GetVertexStream(0);
  const u32 count = m_uVerticesPerSlot;
  if (!to || !from || slot >= m_aSlots.GetCount() || count == 0) return;
  // Vertices are copied as raw bytes with one stride, so both formats must match and the source
  // must fill a whole slot.
  if (to->m_uFormat != from->m_uFormat || from->m_uCount < count) return;
  // The slot must end inside the stream: slot 2 of 100 vertices needs 300.
  if (static_cast<u64>(slot + 1) * count > to->m_uCount) return;

  const void* src = from->Lock(0, count);
  if (!src) return;
  u8* dst = static_cast<u8*>(to->Lock(slot * count, count));
  if (!dst) {
    // The source is already locked here and must be released on this exit too.
    from->Unlock();
    return;
  }
  const u32 stride = to->m_uStride;
  std::memcpy(dst, src, static_cast<size_t>(count) * stride);

  const u32 format = to->m_uFormat;
  const bool normals = (format & 0xFF) == kFixedPositionNormal;
  if (normals || HasFixedPositions(format)) {
    i32 m[12];
    for (int r = 0; r < 4; ++r) {
      const Vec3& row = transform.rows[r];
      m[r * 3] = FloatToFixed(row.x);
      m[r * 3 + 1] = FloatToFixed(row.y);
      m[r * 3 + 2] = FloatToFixed(row.z);
    }
    const u32 normalAt = CVertexStream::GetFormatAttributeOffset(format, 1);
    for (u32 i = 0; i < count; ++i) {
      u8* vertex = dst + static_cast<size_t>(i) * stride;
      i32 words[3];
      // Going through a local array avoids assuming that the vertex bytes are aligned for i32.
      std::memcpy(words, vertex, sizeof words);
      TransformFixed(words, m, true);
      std::memcpy(vertex, words, sizeof words);
      if (!normals) continue;
      std::memcpy(words, vertex + normalAt, sizeof words);
      // Normals are directions, so they take the matrix rows without the translation.
      TransformFixed(words, m, false);
      std::memcpy(vertex + normalAt, words, sizeof words);
    }
  }
  to->Unlock();
  from->Unlock();
}

void CMeshCache::ResetDrawLists() {
  m_bUpdated = 0;
  const u32 materials = m_spMaterials ? m_spMaterials->GetCount() : 0;
  if (m_aLists.GetCount() < materials) m_aLists.SetCount(materials);
  for (SCullRange*& head : m_aLists) head = nullptr;
  for (SCullRange& range : m_aRanges) {
    range.m_pNext = nullptr;
    range.m_bListed = 0;
  }
}

void CMeshCache::AddSlot(u32 index) {
  if (index >= m_aSlots.GetCount()) return;
  const SCacheSlot& slot = m_aSlots[index];
  if ((slot.m_uState & 1) || slot.m_uRangeCount == 0) return;
  // A slot whose run leaves the table is dropped whole, not cut short. The 64-bit sum keeps a
  // large first range from wrapping past the test.
  if (static_cast<u64>(slot.m_uFirstRange) + slot.m_uRangeCount > m_aRanges.GetCount()) return;
  for (u32 i = 0; i < slot.m_uRangeCount; ++i) {
    SCullRange& range = m_aRanges[slot.m_uFirstRange + i];
    const u32 material = range.m_Part.m_uMaterial;
    if (material < m_aLists.GetCount()) CullRanges::Add(m_aLists[material], range, false);
  }
}

void CMeshCache::DrawLists(CSGCamera* /*camera*/, const Matrix43& world, CSGCullContext* context) {
  DrawRangeLists(m_aLists, world, context, true);
}

}  // namespace vost
