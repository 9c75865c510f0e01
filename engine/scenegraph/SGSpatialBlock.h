#pragma once

// CSGSpatialBlock: the transform block of the scene graph's spatial kinds
// (CSGSpatial and CSGNode, which hand it out through GetSpatial): a local
// transform relative to the parent, the world transform that the transform
// update keeps current, bounds in both spaces, a dirty byte and a billboard
// mode.
//
// Matrices hold rows right, up, forward and translation; points are row
// vectors (p' = p * R + t), so a world transform is the local one times the
// parent's. Whoever changes m_Local's matrix calls SetLocalTransform (or sets
// the dirty byte and clears the identity flag itself); the next update
// recomputes m_World. A plain value: allocates nothing, main thread only.
//
// The world sphere of a node below another node has no reader on the way
// down (the cullers read their own children's, the node bounds merge local
// spheres): the update leaves it stale, and GetWorldSphere works it out when
// asked, from the same inputs the update had. Whoever reads m_World.m_Sphere
// of an object it did not update itself asks through GetWorldSphere.
//
// A transform update and a bone write touch the world matrix and flag, the
// dirty byte and billboard word and the whole local volume: 128 bytes that
// lie in the block's last two lines, the block on a line of its own, so that
// composing a skeleton's node touches two lines instead of three or four.
// The box and the world sphere, which neither touches, come first. Every
// object holding a block takes its alignment, which new gives it; a class
// of slots from AllocObject (8 bytes) cannot hold one.

#include "foundation/Bounds.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"

#include <cstddef>

namespace vost {

struct alignas(64) CSGSpatialBlock {
  /// m_uiBillboard: the world orientation faces the camera. Any other value
  /// but 0 is re-evaluated every update like it, without facing.
  static constexpr u32 kBillboardFacing = 1;

  /// The local transform becomes `transform`: dirty, identity flag cleared.
  void SetLocalTransform(const Matrix43& transform) {
    m_Local.m_Transform = transform;
    m_Local.m_bIdentity = false;
    m_bDirty = 1;
  }
  const Vec3& GetWorldPosition() const { return m_World.m_Transform.Translation(); }

  /// Recomputes m_World's transform from the parent's world volume and
  /// m_Local. A facing billboard with a camera looks at the camera from its
  /// world position, and m_Local's axes are rewritten to match relative to
  /// the parent. Clears the dirty byte; the sphere is left alone. Inline:
  /// every bone of a skeleton comes through here every frame.
  void ComposeWorld(const CBoundVolume& parent, const SBillboardCamera* camera) {
    m_World.m_bIdentity = false;
    if (m_uiBillboard == kBillboardFacing && camera) {
      parent.Compose(m_Local, m_World, CBoundVolume::kModeBillboard, camera);
    } else {
      parent.Compose(m_Local, m_World);
    }
    m_bDirty = 0;
  }
  /// ComposeWorld without a camera for an m_Local whose axes are the
  /// identity's bits, as the caller has checked (CBoundVolume::
  /// ComposePlainAxes): a skeleton's bones placed by translation alone.
  void ComposeWorldPlainAxes(const CBoundVolume& parent) {
    m_World.m_bIdentity = false;
    parent.ComposePlainAxes(m_Local, m_World);
    m_bDirty = 0;
  }
  /// m_World's sphere: m_Local's centre through the world matrix (copied
  /// while the world is the identity), and m_Local's radius, which scale in
  /// the matrices does not change. Clears the stale byte.
  void UpdateWorldSphere();
  /// Leaves m_World's sphere to the next GetWorldSphere.
  void DeferWorldSphere() { m_bSphereStale = 1; }
  /// m_World's sphere, worked out first when the update left it stale.
  const CBoundSphere& GetWorldSphere() {
    if (m_bSphereStale) UpdateWorldSphere();
    return m_World.m_Sphere;
  }

  /// The box bound: m_vMin holds its centre (set equal to the local sphere's
  /// centre when read), m_vMax its half extents.
  CBoundBox m_Box;
  /// Places m_World's matrix at the start of the block's second line.
  u8 m_auLineGap[24] = {};
  /// World-space sphere, the world transform and its identity flag.
  CBoundVolume m_World;
  /// The local transform changed; the world transform is stale.
  u8 m_bDirty = 0;
  /// m_World's sphere waits for GetWorldSphere.
  u8 m_bSphereStale = 0;
  u32 m_uiBillboard = 0;
  /// Object-space sphere, the local transform and its identity flag.
  CBoundVolume m_Local;
};
static_assert(offsetof(CSGSpatialBlock, m_World) + offsetof(CBoundVolume, m_Transform) == 64 &&
                  sizeof(CSGSpatialBlock) == 192,
              "the world matrix through the local volume in the block's last two lines");

}  // namespace vost
