/*
 * Spreads a mesh instance's work over the passes of a frame: UpdateTransformFrom notes whether the
 * shape moved, Animate steps the fade and marks a skinned mesh's palette stale, and Cull settles
 * band, visibility and alpha before it calls Submit. The passes pass their findings on through
 * bits of m_uiFlags, so palette and vertex work waits until the shape is really submitted. Submit
 * tries the vertex cache first, and otherwise rebuilds a stale palette and renders the mesh
 * itself.
 */
#include "scenegraph/SGPolyShape.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGStream.h"
#include "scenegraph/SGUtil.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGPolyShape, "CSGPolyShape", CSGSpatial);
// Object versions 0 and 1: version 1 added the fade rate.
CClassRecord CSGPolyShape::ms_ClassRecord = {&TClassCreators<CSGPolyShape>::kTable, 0, 1, FourCC("SGPS"), nullptr, 0};

using namespace sgstream;

namespace {

/// Files before the distance scale kept distances 16 times longer.
constexpr float kOldDistanceScale = 0.0625f;

// Keeps a far band inside what a signed 16.16 word can hold, whose whole part ends at 32767: a
// band of 40000 is written as 32767.
float ClampBand(float band) {
  if (band >= CSGPolyShape::kBandLimit) return CSGPolyShape::kBandLimit;
  if (band < -CSGPolyShape::kBandLimit) return -CSGPolyShape::kBandLimit;
  return band;
}

}  // namespace

CSGPolyShape::~CSGPolyShape() {
  if (m_spMeshCache && m_iCacheSlot != -1) m_spMeshCache->FreeSlot(static_cast<u32>(m_iCacheSlot));
}

// --- Stored form -------------------------------------------------------------------

bool CSGPolyShape::Read(CChunkReader& reader) {
  if (!CSGSpatial::Read(reader)) return false;
  ReadObjectRef(reader, m_spMesh);
  reader.ReadReal(m_Colour.r);
  reader.ReadReal(m_Colour.g);
  reader.ReadReal(m_Colour.b);
  reader.ReadReal(m_Colour.a);
  reader.ReadReal(m_fBand0);
  reader.ReadReal(m_fBand1);
  reader.ReadReal(m_fBand2);
  reader.ReadReal(m_fBand3);
  reader.ReadReal(m_fFade);
  // Object version 0 has no rate word, so the default is set first and also replaces whatever rate
  // the shape had before.
  m_fFadeRate = 1.0f;
  if (reader.GetObjectVersion() >= 1) reader.ReadReal(m_fFadeRate);
  if (reader.GetVersion() >= kDistanceScaleVersion) {
    reader.ReadReal(m_fDistanceScale);
  } else {
    m_fDistanceScale = kOldDistanceScale;
    m_fBand1 *= 1.0f / 65536.0f;
    m_fBand2 *= 1.0f / 256.0f;
    m_fBand3 *= 1.0f / 256.0f;
  }
  TakeMeshBound();
  return true;
}

bool CSGPolyShape::Write(CChunkWriter& writer) const {
  return CSGSpatial::Write(writer) && WriteObjectRef(writer, m_spMesh.Get()) && writer.WriteReal(m_Colour.r) &&
         writer.WriteReal(m_Colour.g) && writer.WriteReal(m_Colour.b) && writer.WriteReal(m_Colour.a) &&
         writer.WriteReal(m_fBand0) && writer.WriteReal(m_fBand1) && writer.WriteReal(ClampBand(m_fBand2)) &&
         writer.WriteReal(ClampBand(m_fBand3)) && writer.WriteReal(m_fFade) && writer.WriteReal(m_fFadeRate) &&
         writer.WriteReal(m_fDistanceScale);
}

// --- Tree operations ------------------------------------------------------------------

TSmartPtr<CSGObject> CSGPolyShape::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGPolyShape());
}

void CSGPolyShape::CopyFrom(const CSGObject& source, bool deep) {
  CSGSpatial::CopyFrom(source, deep);
  const CSGPolyShape* shape = KindCast<CSGPolyShape>(&source);
  if (!shape) return;
  m_spMesh = shape->m_spMesh;
  m_Colour = shape->m_Colour;
  m_fFade = shape->m_fFade;
  m_fBand0 = shape->m_fBand0;
  m_fBand1 = shape->m_fBand1;
  m_fBand2 = shape->m_fBand2;
  m_fBand3 = shape->m_fBand3;
  m_fDistanceScale = shape->m_fDistanceScale;
  m_fFadeRate = shape->m_fFadeRate;
  // The old slot is returned before m_spMeshCache changes, since its number means something only
  // to the cache that allocated it; the copy takes a slot of its own when it is first submitted.
  if (m_spMeshCache && m_iCacheSlot != -1) m_spMeshCache->FreeSlot(static_cast<u32>(m_iCacheSlot));
  m_iCacheSlot = -1;
  m_spMeshCache = shape->m_spMeshCache;
}

void CSGPolyShape::TakeMeshBound() {
  // A world sphere left for later comes from the local sphere about to be
  // replaced.
  m_Spatial.GetWorldSphere();
  if (m_spMesh) {
    m_Spatial.m_Local.m_Sphere = m_spMesh->m_Sphere;
    m_Spatial.m_Box = m_spMesh->m_Box;
  } else {
    m_Spatial.m_Local.m_Sphere = CBoundSphere();
    m_Spatial.m_Box.Reset();
  }
}

CBoundSphere CSGPolyShape::GetBound() {
  TakeMeshBound();
  return CSGSpatial::GetBound();
}

void CSGPolyShape::Animate(float dt) {
  CSGSpatial::Animate(dt);
  if (m_spMesh) {
    if (m_spMesh->m_aBones.GetCount() > 0) m_uiFlags |= kFlagPaletteStale;
    m_spMesh->Update(dt);
  }
  if (!(m_uiFlags & kFlagFade)) return;
  // The in-band bit from the last cull picks the direction, and the clamp below takes off the
  // overshoot: a fade of 0.95 at rate 2 with dt 0.1 gives 1.15 and ends at 1.
  if ((m_uiFlags & kFlagInBand) && m_fFade < 1.0f) {
    m_fFade += m_fFadeRate * dt;
  } else if (!(m_uiFlags & kFlagInBand) && m_fFade > 0.0f) {
    m_fFade -= m_fFadeRate * dt;
  }
  m_fFade = m_fFade < 0.0f ? 0.0f : (m_fFade > 1.0f ? 1.0f : m_fFade);
}

u32 CSGPolyShape::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  // SubmitCached reads both bits. An unmoved shape keeps its stale bit as it is, because an
  // earlier move may still be waiting to be copied into the slot.
  if ((flags & kUpdateForce) || m_Spatial.m_bDirty) {
    m_uiFlags = (m_uiFlags & ~kFlagUnmoved) | kFlagSlotStale;
  } else {
    m_uiFlags |= kFlagUnmoved;
  }
  // A shape below a node (a character's boxes on its bones) moves every
  // frame, and only the cull reads its world sphere.
  return UpdateSpatial(camera, parent, flags, (flags & kUpdateBelowNode) != 0);
}

void CSGPolyShape::Render() {
  if (IsHidden()) return;
  CSGSpatial::Render();
  if (m_spMesh) m_spMesh->RenderDirect(&m_Spatial.m_World.m_Transform);
}

// --- Culling ---------------------------------------------------------------------------

void CSGPolyShape::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (!IsOnLayer(context)) return;
  // Shapes on no layer stay out of the passes that ask for the top bit.
  if (m_uiLayerMask == 0 && context && (context->m_uiLayerMask & 0x80000000u)) return;
  if (IsHidden()) return;
  CSGSpatial::Cull(camera, context);
  if (!m_spMesh) return;

  // Without a context there is no distance scale, so the bands, both fades and the shape's tint
  // are passed over and a default context carries the draw.
  if (!context) {
    if (!IsVisible()) return;
    CSGCullContext defaults;
    Submit(camera, &defaults);
    return;
  }

  const Vec3 eye = camera ? camera->m_Spatial.GetWorldPosition() : Vec3{};
  const Vec3& centre = m_Spatial.GetWorldSphere().m_vCentre;
  float alpha = 1.0f;
  if ((m_uiFlags & kFlagDistanceBands) && context->m_fDistanceScale > 0.0f) {
    const float scale = context->m_fDistanceScale * m_fDistanceScale;
    const Vec3 v = (centre - eye) * scale;
    const float d2 = Dot(v, v);
    // Between the inner and outer limits the bit keeps its value, which stops flicker at an edge.
    // With bands 4, 9, 100 and 144, a squared distance of 50 sets it, 120 leaves it as it was and
    // 150 clears it.
    if (m_fBand1 < d2 && d2 < m_fBand2) {
      m_uiFlags |= kFlagInBand;
    } else if (d2 < m_fBand0 || d2 > m_fBand3) {
      m_uiFlags &= ~kFlagInBand;
    }
    // A fading shape is judged by its fade and not by the bit, so it stays drawn out of band until
    // Animate has brought the fade down to 0.
    if (m_uiFlags & kFlagFade) {
      alpha = m_fFade;
      if (alpha <= 0.0f) return;
    } else if (!(m_uiFlags & kFlagInBand)) {
      return;
    }
  }
  // Tested after the bands so that a shape outside the frustum still has its band bit kept up to
  // date for Animate.
  if (!IsVisible()) return;

  if (m_uiFlags & kFlagFacingFade) {
    const Vec3 dir = Normalise(eye - centre);
    // With unit axes this is the cosine of the angle between the forward axis and the direction to
    // the eye: 1 head on, 0.5 at 60 degrees, and nothing is drawn from 90 degrees on.
    const float facing = Dot(dir, m_Spatial.m_World.m_Transform.rows[2]);
    if (facing <= 0.0f) return;
    alpha *= facing;
  }

  const Color4 tint = context->m_Tint;
  const float contextAlpha = context->m_fAlpha;
  // The caller's context is changed for this one submit and then put back; a context alpha of 0.5
  // and a shape alpha of 0.8 draw at 0.4.
  context->m_fAlpha *= alpha;
  context->m_Tint = {m_Colour.a * tint.a, m_Colour.r * tint.r, m_Colour.g * tint.g, m_Colour.b * tint.b};
  Submit(camera, context);
  context->m_Tint = tint;
  context->m_fAlpha = contextAlpha;
}

// --- Submission ----------------------------------------------------------------------------

bool CSGPolyShape::SubmitCached() {
  const bool unmoved = (m_uiFlags & kFlagUnmoved) != 0;
  m_uiFlags &= ~kFlagUnmoved;
  bool changed;
  if (m_iCacheSlot == -1) {
    const u32 slot = m_spMeshCache->AllocSlot();
    if (slot == CMeshCache::kNoSlot) return false;
    m_iCacheSlot = static_cast<i32>(slot);
    changed = true;
  } else {
    changed = (m_uiFlags & kFlagSlotStale) != 0;
  }
  if (!(m_uiFlags & kFlagCached) && !unmoved) return false;
  const u32 slot = static_cast<u32>(m_iCacheSlot);
  if (changed && m_spMesh) {
    m_spMeshCache->CopySlot(slot, *m_spMesh, m_Spatial.m_World.m_Transform);
    m_uiFlags &= ~kFlagSlotStale;
  }
  m_spMeshCache->AddSlot(slot);
  return true;
}

void CSGPolyShape::Submit(CSGCamera* camera, CSGCullContext* context) {
  if (m_spMeshCache && SubmitCached()) return;
  if (context) context->m_pSubmitting = this;
  if (m_uiFlags & kFlagPaletteStale) {
    m_uiFlags &= ~kFlagPaletteStale;
    if (m_spMesh && m_spMesh->m_aBones.GetCount() > 0) {
      // Bound at first need; a list left empty, as it is without a parent, is tried again at the
      // next rebuild.
      if (m_aBoneNodes.IsEmpty()) BindBones();
      RebuildPalette();
    }
  }
  if (m_spMesh) m_spMesh->Render(camera, m_Spatial.m_World.m_Transform, context);
  if (context) context->m_pSubmitting = nullptr;
}

void CSGPolyShape::BindBones() {
  CSGGroup* parent = GetParentGroup();
  if (!m_spMesh || m_spMesh->m_aBones.IsEmpty() || !parent) return;
  const TArray<SMeshBone>& bones = m_spMesh->m_aBones;
  m_aBoneNodes.Clear();
  if (!m_aBoneNodes.Reserve(bones.GetCount())) return;
  // One entry per bone, null ones included, because RebuildPalette pairs bindings with bones by
  // index.
  for (const SMeshBone& bone : bones) {
    m_aBoneNodes.Append(TWeakPtr<CSGObject>(SG::FindByName(parent, bone.m_strName.GetCStr())));
  }
}

void CSGPolyShape::RebuildPalette() {
  m_aPalette.Clear();
  if (!m_spMesh) return;
  const TArray<SMeshBone>& bones = m_spMesh->m_aBones;
  if (!m_aPalette.SetCount(bones.GetCount() * 3)) return;
  const Matrix43& shape = m_Spatial.m_World.m_Transform;
  const Vec3& position = shape.Translation();
  for (u32 i = 0; i < bones.GetCount(); ++i) {
    // Bone i owns rows 3i to 3i+2, so bone 2 fills rows 6 to 8.
    SPaletteRow* rows = &m_aPalette[i * 3];
    CSGObject* node = i < m_aBoneNodes.GetCount() ? m_aBoneNodes[i].Get() : nullptr;
    const CSGSpatialBlock* block = node ? node->GetSpatial() : nullptr;
    if (!block) {
      // No live node: the bone keeps the bind pose.
      for (u32 k = 0; k < 3; ++k) rows[k].m_af[k] = 1.0f;
      continue;
    }
    const Matrix43& offset = bones[i].m_Offset;
    const Matrix43& world = block->m_World.m_Transform;
    Matrix33 rotation = offset.GetAxes();
    rotation.MultiplyInPlace(world.GetAxes());
    const Vec3 translation = world.TransformPoint(offset.Translation());
    for (u32 k = 0; k < 3; ++k) {
      // Subtracting the shape's position and projecting onto its axes undoes its world transform
      // without a matrix inverse, which holds for perpendicular unit axes. Row k yields coordinate
      // k, with the translation in the last column.
      const Vec3& axis = shape.rows[k];
      rows[k].m_af[0] = Dot(rotation.rows[0], axis);
      rows[k].m_af[1] = Dot(rotation.rows[1], axis);
      rows[k].m_af[2] = Dot(rotation.rows[2], axis);
      rows[k].m_af[3] = Dot(translation - position, axis);
    }
  }
}

}  // namespace vost
