#pragma once

// CSGSpatial: a scene-graph leaf with a transform ("SGSP"): the transform
// block of SGSpatialBlock.h and an optional animation controller that it
// ticks from Animate. Cameras, lights, markers, text and mesh instances
// derive from it; CSGNode is the group with the same block.
//
// Stored form after the common part (SGObject.h), shared with CSGNode; reals
// are 16.16 fixed words:
//   local sphere radius, local sphere centre (3), box half extents (3)
//   local matrix: right, up, forward, translation (12)
//   u8 billboard mode                          (version 0x10028 and later)
//   the animation controller, one tagged object ("#RES" for none)
// A read object is dirty, so the first update computes its world transform.
// The controller is read and written through the resource factory of the
// stream's registry; without one the read fails. A record of any class but a
// controller leaves the object without one.
//
// Ownership: the object holds its controller by counted reference; a copy
// gets none. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "scenegraph/Animation.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost {

class CChunkReader;
class CChunkWriter;

class CSGSpatial : public CSGObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kBillboardVersion = 0x10028;

  CSGSpatial() = default;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The base part, then the block by value; the controller is not copied.
  void CopyFrom(const CSGObject& source, bool deep) override;
  /// Ticks the controller.
  void Animate(float dt) override;
  /// Radius 0 while hidden; else the local sphere with its centre taken
  /// through the local matrix.
  CBoundSphere GetBound() override;
  /// Updates a dirty object first; on the layer and not hidden, the object
  /// is visible unless its world sphere lies outside `camera`'s frustum (or
  /// there is no camera to test it against). Always-inside objects skip the
  /// test.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  /// Brings a dirty, shown object's world transform up to date.
  void Render() override;
  const CSGSpatialBlock* GetSpatial() const override { return &m_Spatial; }
  CSGSpatialBlock* GetSpatial() override { return &m_Spatial; }
  const TSmartPtr<CAnimation>* GetAnimationRef() const override { return &m_spAnimation; }
  TSmartPtr<CAnimation>* GetAnimationRef() override { return &m_spAnimation; }
  /// Skips hidden objects (unless asked for them); recomputes the world
  /// transform when dirty, forced or a visible billboard. Returns the force
  /// bit, or 1 for a visible billboard.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;

 protected:
  /// UpdateTransformFrom's steps; with `deferSphere` a recomputed world
  /// sphere is left to GetWorldSphere.
  u32 UpdateSpatial(CSGCamera* camera, const CBoundVolume& parent, u32 flags, bool deferSphere);

 public:
  /// The spatial part of the stored form into `block` and `animation`, then
  /// the controller is attached to `owner`.
  static bool ReadSpatialPart(CChunkReader& reader, CSGObject& owner, CSGSpatialBlock& block,
                              TSmartPtr<CAnimation>& animation);
  static bool WriteSpatialPart(CChunkWriter& writer, const CSGSpatialBlock& block,
                               const TSmartPtr<CAnimation>& animation);
  /// Whether the object recomputes itself every update: visible with a
  /// billboard mode.
  static bool IsFacing(const CSGObject& object, const CSGSpatialBlock& block) {
    return object.IsVisible() && block.m_uiBillboard != 0;
  }

  CSGSpatialBlock m_Spatial;
  TSmartPtr<CAnimation> m_spAnimation;
};

/// The controller reference's stored form: one tagged object read through
/// the resource factory that the reader's registry belongs to. A controller
/// is kept; anything else (nothing, "#RES", another class) leaves the
/// reference null. False only when the registry has no factory.
bool ReadAnimationRef(TSmartPtr<CAnimation>& reference, CChunkReader& reader);
/// Writes the referenced controller, or "#RES" for none, through the
/// writer's factory; false without one or when the writer fails.
bool WriteAnimationRef(const TSmartPtr<CAnimation>& reference, CChunkWriter& writer);
/// Attaches the controller (when there is one) to `object`.
void BindAnimation(const TSmartPtr<CAnimation>& reference, CSGObject* object);
/// Advances the controller (when there is one) by `dt` seconds.
void TickAnimation(const TSmartPtr<CAnimation>& reference, float dt);

}  // namespace vost
