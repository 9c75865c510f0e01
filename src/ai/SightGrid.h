#pragma once

// CSightGrid: the characters of a game world's active list, sorted by where
// they stand, so that an AI's look visits the characters near it instead of
// every character of the floor. The world holds one and drops its buckets at
// the start of every tick; the first look of the tick sorts them again.
//
// A look must see what a walk of the active list would see, in the same
// order, or a seeded floor plays differently. So:
//  - the buckets are sorted again before a look whenever the active list
//    changed (CWorld::GetActiveListChanges), and answers keep the list's
//    order;
//  - a character's place is checked whenever its world transform is
//    composed (NoteMoved): once it is more than kSlack from where it was
//    sorted on either ground axis, the buckets are sorted again before the
//    next look. A look gathers the square kSlack wider than its range, so
//    every character within the range is in it.
// A look's own test reads each candidate's sight point (its place, raised
// by its hit height, which its stance and death decide): the grid keeps the
// points of the sorted characters and tests them four at a time, so that a
// look reads only the characters it sees. A kept point is read again at the
// sort and whenever it may change: the world transform composed (NoteMoved)
// and the puppet's stance or death set, its body or hit heights taken
// (CGameCharacter::NoteSightPoint).
// A look takes a friend seen for a casualty when it is dead, a read of the
// friend's puppet: the grid keeps each one's death, read at the sort and
// again, for every character, whenever a life was written since
// (CGamePuppet::GetLifeWrites: every death, revival and puppet set or
// dropped counts).
// A look asks every friend in view for its report (what its AI fights), a
// read of that AI's memory; the grid keeps, per character, whether its AI
// may hold a threat at all: read at the sort, set again whenever an AI
// takes a threat (a threat record only ever goes from an AI by its release).
// A look tells friend from foe by each one's faction, and a friend for a
// casualty also when any affliction runs: the grid keeps both, read at the
// sort and again whenever the character's faction is set or its
// afflictions turn from none to some or back (NoteFacts), so that a look
// reads no line of a friend it met before.
// Main thread only.

#include "ai/GroundBuckets.h"
#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CGameCharacter;
class CGameWorld;
class CSightBound;

/// A seen character's entry when the grid gave it none.
inline constexpr u32 kNoSightEntry = ~0u;

/// A character a look sees: the squared distance and the cosine to the view
/// of its sight point, its faction, whether its AI may hold a threat record
/// (0 only when it surely holds none), whether it is dead
/// (CGameCharacter::IsDead), whether any affliction runs
/// (CCharacterVitals::IsAnyAfflicted) and its entry in the grid's numbering
/// (CSightGrid::GetNumbering), or kNoSightEntry.
struct SSeenCharacter {
  CGameCharacter* m_pCharacter;
  float m_fDistanceSq;
  float m_fDot;
  i32 m_iFaction;
  u8 m_bMayReport;
  u8 m_bDead;
  u8 m_bAfflicted;
  u32 m_uEntry;
};

class CSightGrid {
 public:
  /// A bucket's side, units: about a third of a guard's shortest view range.
  static constexpr float kBucketSide = 4.0f;
  /// How far, units on either ground axis, a character may move from its
  /// sorted place before the buckets are sorted again.
  static constexpr float kSlack = 0.5f;

  CSightGrid() : m_Buckets(kBucketSide) {}

  /// The next look sorts the characters again (the world's tick calls it).
  void Invalidate() { m_bSorted = false; }
  /// `character`'s world transform was composed, or its sight point may have
  /// changed otherwise: the buckets go stale when it left its sorted place by
  /// more than kSlack, and its kept sight point is read again.
  void NoteMoved(const CGameCharacter& character);
  /// Sets `out` to the characters of `world`'s active list whose ground
  /// place is at most `range` from `centre`'s on each axis, possibly a few
  /// more, in the list's order. `out` is the caller's, so that a look inside
  /// a look keeps its own.
  void FindNear(CGameWorld& world, const Vec3& centre, float range, TArray<CGameCharacter*>& out);
  /// FindNear from `view`'s eyes and range, less the characters whose sorted
  /// place `view` shows out of sight (its slack must be kSlack): every
  /// character the look's own test would take is still in the answer.
  void FindInView(CGameWorld& world, const CSightBound& view, TArray<CGameCharacter*>& out);
  /// Sets `out` to the characters a look from `eyes` along `viewDir` sees
  /// (SeesSightPoint of each one's sight point with `viewCos` and `view`'s
  /// range), in the active list's order; `view` is the look's bound (its
  /// slack kSlack), which leaves out the buckets out of sight.
  void FindSeen(CGameWorld& world, const CSightBound& view, const Vec3& eyes, const Vec3& viewDir, float viewCos,
                TArray<SSeenCharacter>& out);
  /// `character`'s AI took a threat record: its report must be asked again.
  void NoteThreat(const CGameCharacter& character);
  /// `character`'s faction was set or its afflictions turned from none to
  /// some or back: its kept facts are read again.
  void NoteFacts(const CGameCharacter& character);
  /// The grid's array for a look's answer (FindSeen's `out`), lent to one
  /// look at a time, or null while lent: every guard's look writes its answer
  /// into memory the cache holds instead of into the guard's own array, which
  /// the floor's other guards' ticks have pushed out since its last look.
  TArray<SSeenCharacter>* LendSeen() {
    if (m_bSeenLent) return nullptr;
    m_bSeenLent = true;
    return &m_aLentSeen;
  }
  void ReturnSeen() { m_bSeenLent = false; }

  /// How often the characters were sorted; for tests and benchmarks.
  u32 GetSortCount() const { return m_uSorts; }
  /// The numbering of the sorted characters that SSeenCharacter::m_uEntry
  /// follows, 0 when there is none. The sort numbers the characters in the
  /// active list's order, so a numbering holds, a character keeping its
  /// entry, for as long as the list stays as it is; no two numberings of any
  /// grid share a value.
  u32 GetNumbering() const { return m_uNumbering; }

 private:
  void Sort(CGameWorld& world);
  /// `character`'s entry when this sort holds it, else kNoSightEntry.
  u32 EntryOf(const CGameCharacter& character) const;
  /// Keeps `point` as the sight point of `entry`'s character.
  void KeepSightPoint(u32 entry, const Vec3& point);
  /// Reads every sorted character's death again.
  void ReadDeaths();
  /// FindNear with the buckets' finer test `keep` and narrower `box`
  /// (CGroundBuckets::GatherIf).
  template <typename Keep, typename Box>
  void Find(CGameWorld& world, float x, float z, float range, const Keep& keep, const Box& box,
            TArray<CGameCharacter*>& out);

  CGroundBuckets m_Buckets;
  /// The characters in the active list's order, and their places then.
  TArray<CGameCharacter*> m_aCharacters;
  TArray<float> m_aX;
  TArray<float> m_aZ;
  TArray<u32> m_aFound;
  /// What a look reads of each character beside its sight point: its
  /// faction and whether any affliction runs (NoteFacts); 0 for m_bMayReport
  /// when its AI held no threat record at the sort and has taken none since
  /// (NoteThreat); IsDead as it was when the puppets' life writes were
  /// m_uLifeWrites.
  struct SFacts {
    i32 m_iFaction;
    u8 m_bMayReport;
    u8 m_bDead;
    u8 m_bAfflicted;
  };
  TArray<SFacts> m_aFacts;
  u32 m_uLifeWrites = 0;
  /// In the buckets' slot order (CGroundBuckets::SlotOf), each one's sight
  /// point, and a gather's squared distance and cosine of it; kLanes - 1
  /// entries longer than the slots.
  TArray<float> m_aSightX;
  TArray<float> m_aSightY;
  TArray<float> m_aSightZ;
  TArray<float> m_aSeenDistanceSq;
  TArray<float> m_aSeenDot;
  /// LendSeen's array, and whether a look holds it.
  TArray<SSeenCharacter> m_aLentSeen;
  bool m_bSeenLent = false;
  /// The world's active-list change count when the characters were sorted.
  u32 m_uListChanges = 0;
  u32 m_uSorts = 0;
  u32 m_uNumbering = 0;
  bool m_bSorted = false;
};

}  // namespace vost
