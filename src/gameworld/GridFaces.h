#pragma once

// The faces of the world grid's cells and the ring their lists live in. Used
// by the grid (WorldGrid.h) and read by the ray casts and the collision world.
//
// SGridFace: one axis-aligned rectangle of a cell's surface (36 bytes).
// Orientation: 0 faces +x, 1 faces -x, 2 faces +y, 3 faces -y, 4 faces +z,
// 5 faces -z. Half extent a runs along z for x faces and along x for y and z
// faces; b runs along y for x and z faces and along z for y faces. Flags: the
// low four bits are the kind (1 level geometry, 2 an occupant's top or side,
// 4 a piece of a +z edge wall, 8 a piece of a +x edge wall); 0x10 | 0x40 mark
// vertical faces, 0x20 a floor at height 0, 0x80 a ledge toward a drop.
//
// SGridFaceList: a list as the ring holds it, a header slot followed by its
// faces in the next slots. A list handed to a caller stays readable until the
// grid's next face query, which may evict, grow or move any list.
//
// CGridFaceRing: a fixed ring of kSlots face-sized slots (kBytes bytes,
// allocated once at construction and never grown), cut into blocks that tile
// it: each block is a header slot and its face slots, owned by one list
// pointer (a cell's face list or the grid's scratch list) or by nothing. New
// blocks start at the ring's head and take the space after it; growing a
// block absorbs the blocks behind it. Whatever block is taken or absorbed
// clears its owner's pointer, so that owner builds its list again when next
// asked: old lists are simply overwritten. A list never wraps at the ring's
// end: one that must grow there moves to the ring's start. Main thread only,
// one query at a time; the owners' pointers must stay where they are while
// they own a block (cells live in chunks that never move).

#include "foundation/Types.h"
#include "foundation/Vector.h"

#include <cstring>

namespace vost {

struct SGridFace {
  /// Flag bits.
  static constexpr u32 kKindLevel = 0x1;
  static constexpr u32 kKindOccupant = 0x2;
  static constexpr u32 kKindEdgeZ = 0x4;
  static constexpr u32 kKindEdgeX = 0x8;
  static constexpr u32 kVertical = 0x50;
  static constexpr u32 kFloorAtZero = 0x20;
  static constexpr u32 kLedge = 0x80;

  /// Orientations.
  enum EOrientation : u32 { kFacesPlusX, kFacesMinusX, kFacesUp, kFacesDown, kFacesPlusZ, kFacesMinusZ };

  /// The outward normal of a face of `orientation`; +x for any value outside
  /// the six, so a damaged face still answers a unit vector.
  static Vec3 Normal(u32 orientation) {
    switch (orientation) {
      case kFacesMinusX:
        return {-1, 0, 0};
      case kFacesUp:
        return {0, 1, 0};
      case kFacesDown:
        return {0, -1, 0};
      case kFacesPlusZ:
        return {0, 0, 1};
      case kFacesMinusZ:
        return {0, 0, -1};
      default:
        return {1, 0, 0};
    }
  }

  Vec3 m_vCentre;
  float m_fHalfA = 0;
  float m_fHalfB = 0;
  u32 m_uOrientation = 0;
  u32 m_uCellKey = 0;
  u32 m_uFlags = 0;
  u32 m_uSurface = 0;

  bool operator==(const SGridFace&) const = default;
};

static_assert(sizeof(SGridFace) == 36, "nine four-byte fields");

class CGridFaceRing;

/// The header slot of a face list; its faces follow it in the ring.
struct SGridFaceList {
  u32 GetCount() const { return m_uCount; }
  /// Face `index`, below GetCount.
  const SGridFace& GetFace(u32 index) const;

  /// Slots of the block, this header included.
  u32 m_uSlots;
  u32 m_uCount;

 private:
  friend class CGridFaceRing;
  SGridFaceList** GetOwner() const {
    SGridFaceList** owner;
    std::memcpy(&owner, m_abOwner, sizeof(owner));
    return owner;
  }
  void SetOwner(SGridFaceList** owner) { std::memcpy(m_abOwner, &owner, sizeof(owner)); }

  // The owner's address kept as bytes: the header shares its slot with a
  // face, whose four-byte alignment the slot keeps.
  unsigned char m_abOwner[sizeof(void*)];
};

/// One slot of the ring: a list's header or a face.
union UGridFaceSlot {
  UGridFaceSlot() : m_Header() {}
  SGridFaceList m_Header;
  SGridFace m_Face;
};

static_assert(sizeof(UGridFaceSlot) == sizeof(SGridFace), "a header takes one face slot");

inline const SGridFace& SGridFaceList::GetFace(u32 index) const {
  return (reinterpret_cast<const UGridFaceSlot*>(this) + 1 + index)->m_Face;
}

class CGridFaceRing {
 public:
  static constexpr u32 kSlots = 10000;
  static constexpr u32 kBytes = kSlots * sizeof(UGridFaceSlot);

  /// Allocates the ring as one free block; without memory the ring holds no
  /// list and every Take fails.
  CGridFaceRing();
  /// Frees the ring without touching the owners: clear it first while they
  /// still exist.
  ~CGridFaceRing();
  CGridFaceRing(const CGridFaceRing&) = delete;
  CGridFaceRing& operator=(const CGridFaceRing&) = delete;

  bool IsValid() const { return m_pSlots != nullptr; }
  /// kBytes, or 0 without storage.
  u32 GetBytes() const { return m_pSlots ? kBytes : 0; }
  /// How many lists the ring took from their owners so far (by taking or
  /// absorbing their blocks), for the benchmarks.
  u64 GetEvictions() const { return m_uEvictions; }
  /// The block at the ring's head, where the next list starts.
  const SGridFaceList* GetHead() const { return m_pSlots ? &m_pSlots[m_uHead].m_Header : nullptr; }

  /// Gives `*owner` a new, empty list at the ring's head, releasing the one it
  /// had. False, with `*owner` null, without storage.
  bool Take(SGridFaceList** owner);
  /// The owner lets go of its list (it stays in the ring, owned by nothing)
  /// and `*owner` becomes null.
  void Release(SGridFaceList** owner);
  /// Appends `face` to `*owner`'s list, absorbing the blocks behind it when
  /// it is full; the list may move, and `*owner` follows it. A list that
  /// spans the whole ring overwrites its first face instead. Nothing when
  /// `*owner` is null.
  void Append(SGridFaceList** owner, const SGridFace& face);
  /// Clears every owner's pointer and makes the ring one free block.
  void Clear();

 private:
  SGridFaceList& Header(u32 index) { return m_pSlots[index].m_Header; }
  u32 IndexOf(const SGridFaceList* list) const {
    return static_cast<u32>(reinterpret_cast<const UGridFaceSlot*>(list) - m_pSlots);
  }
  void SetBlock(u32 index, u32 slots, SGridFaceList** owner);
  /// The block after the one at `index`, wrapping to the ring's start.
  u32 NextBlock(u32 index);
  /// Clears the owner of the block at `index`.
  void Evict(u32 index);
  /// Merges the block at `next` (the one right behind `index`) into it.
  void Absorb(u32 index, u32 next);
  /// Moves the full block at `index`, which ends at the ring's end, to the
  /// ring's start with room for one more face; answers its new index (0).
  u32 MoveToStart(u32 index);

  UGridFaceSlot* m_pSlots = nullptr;
  u32 m_uHead = 0;
  u64 m_uEvictions = 0;
};

}  // namespace vost
