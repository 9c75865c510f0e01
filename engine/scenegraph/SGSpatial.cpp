/*
 * Supplies the transform, stored form and frustum visibility that spatial kinds build on. Reading
 * leaves the block dirty; its world transform is composed in UpdateSpatial, which a tree update
 * reaches through UpdateTransformFrom, and which Cull and Render ask for through
 * UpdateTransformRoot when they find the block still dirty. Cull then tests the world sphere and
 * leaves its answer in the visible bit, which the next update reads to decide whether a billboard
 * must be composed again.
 */
#include "scenegraph/SGSpatial.h"

#include "files/FactoryContext.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/SGCamera.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGSpatial, "CSGSpatial", CSGObject);
VOST_DEFINE_CLASS_RECORD(CSGSpatial, "SGSP", nullptr);

// --- The controller reference -----------------------------------------------------

bool ReadAnimationRef(TSmartPtr<CAnimation>& reference, CChunkReader& reader) {
  CFactoryContext* context = CFactoryContext::FromReader(reader);
  if (!context) return false;
  // Counted at once, so that a record of another class goes with `object`.
  TSmartPtr<CSerializable> object(context->ReadObject(reader));
  reference = KindCast<CAnimation>(object.Get());
  return true;
}

bool WriteAnimationRef(const TSmartPtr<CAnimation>& reference, CChunkWriter& writer) {
  const CObjectRegistry* registry = writer.GetRegistry();
  // A missing registry, or a context that is no factory, fails the write before anything of the
  // reference is written.
  CFactoryContext* context = registry ? KindCast<CFactoryContext>(registry->GetContext()) : nullptr;
  return context && context->WriteObject(reference.Get(), writer);
}

void BindAnimation(const TSmartPtr<CAnimation>& reference, CSGObject* object) {
  if (reference) reference->Attach(object);
}

void TickAnimation(const TSmartPtr<CAnimation>& reference, float dt) {
  if (reference) reference->Update(dt);
}

// --- Stored form --------------------------------------------------------------------

bool CSGSpatial::ReadSpatialPart(CChunkReader& reader, CSGObject& owner, CSGSpatialBlock& block,
                                 TSmartPtr<CAnimation>& animation) {
  // A world sphere left for later comes from the local sphere read over.
  block.GetWorldSphere();
  if (!reader.ReadReal(block.m_Local.m_Sphere.m_fRadius)) return false;
  if (!reader.ReadVec3(block.m_Local.m_Sphere.m_vCentre)) return false;
  // The box keeps its centre in m_vMin and its half extents in m_vMax; the file has one centre for
  // sphere and box, so the sphere's is used for both.
  block.m_Box.m_vMin = block.m_Local.m_Sphere.m_vCentre;
  if (!reader.ReadVec3(block.m_Box.m_vMax)) return false;
  block.m_bDirty = 1;
  // The matrix that follows may be anything, so the block must not go on being marked as identity.
  block.m_Local.m_bIdentity = false;
  if (!reader.ReadMatrix43(block.m_Local.m_Transform)) return false;
  // Older files leave the block with the billboard mode it already had.
  if (reader.GetVersion() >= kBillboardVersion) {
    u8 billboard;
    if (!reader.Read(&billboard, 1)) return false;
    block.m_uiBillboard = billboard;
  }
  if (!ReadAnimationRef(animation, reader)) return false;
  BindAnimation(animation, &owner);
  return true;
}

bool CSGSpatial::WriteSpatialPart(CChunkWriter& writer, const CSGSpatialBlock& block,
                                  const TSmartPtr<CAnimation>& animation) {
  if (!writer.WriteReal(block.m_Local.m_Sphere.m_fRadius)) return false;
  if (!writer.WriteVec3(block.m_Local.m_Sphere.m_vCentre)) return false;
  if (!writer.WriteVec3(block.m_Box.m_vMax)) return false;
  if (!writer.WriteMatrix43(block.m_Local.m_Transform)) return false;
  // Stored as one byte: modes past 255 do not survive a file.
  const u8 billboard = static_cast<u8>(block.m_uiBillboard);
  if (!writer.Write(&billboard, 1)) return false;
  return WriteAnimationRef(animation, writer);
}

bool CSGSpatial::Read(CChunkReader& reader) {
  return CSGObject::Read(reader) && ReadSpatialPart(reader, *this, m_Spatial, m_spAnimation);
}

bool CSGSpatial::Write(CChunkWriter& writer) const {
  return CSGObject::Write(writer) && WriteSpatialPart(writer, m_Spatial, m_spAnimation);
}

// --- Tree operations ----------------------------------------------------------------

TSmartPtr<CSGObject> CSGSpatial::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGSpatial());
}

void CSGSpatial::CopyFrom(const CSGObject& source, bool deep) {
  CSGObject::CopyFrom(source, deep);
  // Asked through GetSpatial, so any source with a transform block will do, not only a CSGSpatial.
  if (const CSGSpatialBlock* block = source.GetSpatial()) {
    m_Spatial = *block;
    // The copy's sphere is the one the source would work out.
    m_Spatial.GetWorldSphere();
  }
}

void CSGSpatial::Animate(float dt) {
  TickAnimation(m_spAnimation, dt);
  CSGObject::Animate(dt);
}

CBoundSphere CSGSpatial::GetBound() {
  if (IsHidden()) return CBoundSphere();
  const CBoundSphere& local = m_Spatial.m_Local.m_Sphere;
  // With identity axes, a centre of (1, 0, 0) and a translation of (5, 0, 0) give (6, 0, 0); the
  // radius passes through unchanged.
  return CBoundSphere(m_Spatial.m_Local.m_Transform.TransformPoint(local.m_vCentre), local.m_fRadius);
}

void CSGSpatial::Cull(CSGCamera* camera, CSGCullContext* context) {
  // The frustum test below needs a current world sphere.
  if (m_Spatial.m_bDirty) UpdateTransformRoot(camera, kUpdateClearVisible);
  // An object off the context's layer leaves with its visible bit as it was before this cull.
  if (!IsOnLayer(context)) return;
  if (IsHidden()) {
    m_uiFlags &= ~kFlagVisible;
    return;
  }
  // Without a camera the test counts as failed, so only always-inside objects become visible.
  if (!(m_uiFlags & kFlagAlwaysInside) && !(camera && camera->TestSphere(m_Spatial.GetWorldSphere()))) {
    m_uiFlags &= ~kFlagVisible;
    return;
  }
  m_uiFlags |= kFlagVisible;
}

void CSGSpatial::Render() {
  if (IsHidden()) return;
  if (m_Spatial.m_bDirty) UpdateTransformRoot(nullptr, 0);
}

u32 CSGSpatial::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  return UpdateSpatial(camera, parent, flags, false);
}

u32 CSGSpatial::UpdateSpatial(CSGCamera* camera, const CBoundVolume& parent, u32 flags, bool deferSphere) {
  if (!(flags & kUpdateHidden) && IsHidden()) {
    if (flags & kUpdateClearVisible) m_uiFlags &= ~kFlagVisible;
    return 0;
  }
  const u32 facing = IsFacing(*this, m_Spatial) ? 1 : 0;
  if (m_Spatial.m_bDirty || (flags & kUpdateForce) || facing) {
    const SBillboardCamera eye = CSGCamera::GetBillboardCamera(camera);
    // Without a camera the block is given no eye to turn a billboard towards.
    m_Spatial.ComposeWorld(parent, camera ? &eye : nullptr);
    if (deferSphere) {
      m_Spatial.DeferWorldSphere();
    } else {
      m_Spatial.UpdateWorldSphere();
    }
  }
  // Both parts are bit 0: flags of 0x9 return 1 through the force bit, and flags of 0 return 1 for
  // a visible billboard.
  return (flags & kUpdateForce) | facing;
}

}  // namespace vost
