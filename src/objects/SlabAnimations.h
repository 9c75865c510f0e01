#pragma once

// Look-ups in the game world's list of slab animation nodes, which doors,
// bridges and stations bind to when they are placed, and the UI tile they
// show while they can be used.

#include "foundation/String.h"
#include "foundation/Vector.h"

namespace vost {

class CGameWorld;
class CPlateTile;
class CSGAnimation;

/// The live node whose world bounding-sphere centre lies nearest to
/// `point` (by squared distance; only a strictly smaller one replaces the
/// best, so the first of equally near ones wins); null for none. Brings
/// each node's transforms up to date first.
CSGAnimation* FindNearestSlabAnimation(CGameWorld& world, const Vec3& point);
/// The first live node whose name equals `name`, letter case aside.
CSGAnimation* FindSlabAnimationByName(CGameWorld& world, const String& name);
/// The tile of the plate registry of `world`'s application; null without
/// one.
CPlateTile* FindPlateTile(const CGameWorld* world, const char* name);

}  // namespace vost
