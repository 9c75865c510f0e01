#pragma once

// CGameCollisionWorld: the collision world of every game world. The level's
// walls and floors are not triangles of the engine's collision world but
// faces of the world grid; this world answers the engine's four queries with
// both: segment tests hit grid faces too, directional casts that admit
// static geometry take the nearer of an engine hit and a grid face (a face
// shown to the caller as an engine triangle), and volume queries for
// triangles add the grid faces around the point as triangles. It remembers
// what world object the last cast hit and, when a face decided it, the grid
// hit, and gathers the world objects within a radius.
//
// Grid faces become triangles in a pool of 1024 made at construction; the
// queries allocate nothing. Pool triangle 0 (the hit triangle of a cast the
// grid decided), the triangles a volume query added, the hit object and the
// grid hit stay valid only until the next query. Held by its game world (a
// counted reference) and destroyed with it; the world pointer is not
// counted. Main thread only; queries must not overlap.
//
// SAttachmentGuard: the record on a caller's stack with which a character's
// two collision nodes are hidden from ray casts for a while
// (CGameCharacter::PushAttachmentFlag and PopAttachmentFlag, which come with
// the character, fill and undo it through Hide and Restore).

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "gameworld/AppTriangleArray.h"
#include "gameworld/GridQuery.h"
#include "world/CollisionWorld.h"

namespace vost {

class CGameCharacter;
class CGameWorld;
class CPhysicsNode;
class CWorldObject;

struct SAttachmentGuard {
  /// Hides each node that is not hidden yet (node flag kFlagDisabled, which
  /// ray casts skip) and notes which it hid; null nodes are skipped.
  void Hide(CPhysicsNode* const nodes[2]);
  /// Shows again the nodes this guard hid. Nodes hidden before it stay
  /// hidden, so guards nest.
  void Restore(CPhysicsNode* const nodes[2]);

  /// The guarded character; null for any other object, and then the guard
  /// changes nothing.
  CGameCharacter* m_pCharacter = nullptr;
  /// Per node: this guard hid it.
  u8 m_abHidden[2] = {};
};

class CGameCollisionWorld : public CCollisionWorld {
 public:
  static constexpr u32 kPoolTriangles = 1024;

  /// The base, the pool of 1024 triangles (vertices at the origin, normal
  /// (0, 1, 0), no neighbours, value word -1, flags 8, identifier 0x80000000)
  /// and no hit.
  explicit CGameCollisionWorld(CGameWorld& world);
  ~CGameCollisionWorld() override;

  /// A grid wall on the segment answers true whatever the groups; otherwise
  /// the engine's test. False for a segment not longer than 0.0001.
  bool SegmentTest(const Vec3& from, const Vec3& to, bool groupA, bool groupB) override;
  /// This world's DirectionalCast along the segment (the groups as given, no
  /// nodes, node mask 1); on a hit the hit record holds its point, the hit
  /// triangle's normal, the fraction and the triangle.
  bool SegmentCast(const Vec3& from, const Vec3& to, bool groupA, bool groupB) override;
  /// The engine's cast; when either group is asked, also the grid, and a
  /// face nearer than the engine's hit wins: the cast then names pool
  /// triangle 0 (three of the face's corners, chosen by the sides of the face
  /// the hit lies on) and no node, and the grid hit is set. The hit object is
  /// the occupant of a face of an occupant, or the owner of the node hit.
  bool DirectionalCast(SDirectionalCast& cast) override;
  /// The engine's query; when either group is asked, the grid faces of the
  /// cells within the integer part of radius + 1 of the point's cell follow
  /// as two triangles each (ledge faces only with groupA), until 512 faces or
  /// a full result list, when it stops and answers true.
  bool VolumeQuery(const Vec3& centre, bool groupA, bool groupB, bool nodes, u32 mode, bool createCells,
                   bool recordCells, float radius) override;

  /// Appends to `out`, once each, the world objects owning the collision
  /// nodes within `radius` whose masks share a bit with `mask`, then the
  /// occupants of grid cells whose faces the sphere touches (the game uses
  /// mask 2).
  void CollectObjectsInRadius(const Vec3& centre, u32 mask, TArray<CWorldObject*>& out, float radius);

  /// What the last DirectionalCast hit (null when none, or only a static
  /// triangle), and its grid hit when a face decided it (else null).
  CWorldObject* GetHitObject() const { return m_pHitObject; }
  const SGridHit* GetGridHit() const { return m_pGridHit; }
  const CAppTriangleArray& GetPool() const { return m_Pool; }

 private:
  /// Pool triangle `index` made from `face`'s corner `corner` and the two
  /// corners beside it, the next and the one before.
  CAppTriangle& MakeTriangle(u32 index, const SGridFace& face, u32 corner);

  CAppTriangleArray m_Pool;
  CGameWorld* m_pWorld;
  CWorldObject* m_pHitObject = nullptr;
  const SGridHit* m_pGridHit = nullptr;
  SGridHit m_GridHit;
};

}  // namespace vost
