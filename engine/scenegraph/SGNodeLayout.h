#pragma once

// CSGNodeLayout: the subtree below a node laid out in one array in the order
// the tree-wide walks visit it, so that a skeleton's animation and transform
// update run as loops over the array instead of a virtual call and a child
// list per bone.
//
// Each plain node (of class CSGNode itself, every child taking part) has an
// entry followed by its subtree's entries; any other object has one entry
// and is handed its own subtree by its virtual calls. Walking the layout
// does what the recursive walk does, to the bit: the same steps of each
// object with the same inputs, in an order that differs only between steps
// that do not read each other's results (a node's bound rebuild and world
// sphere come after the whole subtree's transforms instead of after its own
// children's).
//
// The layout is current while the root's shape stamp (CSGGroup) is the one
// it was built at: any child added, removed, read or taken over below the
// root steps it through the parent links, which the layout checks when it is
// built (a plain node whose link does not lead to its parent, as after a
// read from a stream, makes the layout unusable and the walks recursive).
// Holds its objects by plain pointer, alive while the stamp holds. Main
// thread only.
//
// A character is forced through the whole walk every tick (its root is
// placed again), most ticks with the pose it had. A forced walk that finds
// every entry's local matrix and (for a shape) local sphere with the bits
// the walk before it read would merge the same bounds again: it composes
// each entry from its parent and puts back the bounds that walk made (local
// spheres live in the nodes' own spaces), checking each entry as it comes.
// What the check reads is held packed in walk order, a character's whole
// pose in about five lines; the worlds are composed again rather than held
// and compared, which would touch as many lines again.
// Only a layout of plain nodes and poly shapes, none hidden and none a
// billboard, is held so; while no object's hidden bit has been written
// since (CSGObject's hidden stamp) the check leaves the objects' flag words
// unread.
//
// The animation walk visits only the entries whose step does something,
// from a list made with the layout: a plain node without a controller and
// a poly shape without a controller, a fade or a mesh do nothing, and a
// shape with only a mesh steps the mesh, which the list holds, so that the
// walk reads neither object. What the list knows of an object (a
// controller, a shape's mesh and fade flag) is set when the object is made,
// read or copied: a read or a copy steps the stamp of the groups above it,
// and whoever sets one by hand on an object of a laid-out tree steps it too
// (CSGGroup::NoteShapeChange on its parent).

#include "foundation/Array.h"
#include "foundation/Bounds.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CSGCamera;
class CSGNode;
struct CSGSpatialBlock;
class CSGObject;
class CPolyMesh;

class CSGNodeLayout {
 public:
  CSGNodeLayout();
  ~CSGNodeLayout();
  CSGNodeLayout(const CSGNodeLayout&) = delete;
  CSGNodeLayout& operator=(const CSGNodeLayout&) = delete;

  /// The most entries a layout holds, its indices in 16 bits: a larger
  /// subtree is walked recursively.
  static constexpr u32 kMaxEntries = 0x7FFF;

  /// Built for `root`'s present shape and still the same.
  bool IsCurrent(const CSGNode& root) const;
  /// Lays out `root`'s subtree as it is now.
  void Build(CSGNode& root);
  /// Built and usable for flat walks: false when some plain node's parent
  /// link does not lead to its parent or the root selects one child.
  bool IsUsable() const { return m_bUsable; }
  u32 GetEntryCount() const { return m_aEntries.GetCount(); }
  /// How many entries the animation walk visits.
  u32 GetAnimateStepCount() const { return m_aSteps.GetCount(); }

  /// `root`'s CSGGroup::Animate: every object below ticked in the
  /// recursive walk's order. A tick that changes the shape below the root
  /// sends the rest of the walk through the live child lists, as the
  /// recursive walk would have gone on.
  void Animate(CSGNode& root, float dt);
  /// `root`'s CSGGroup::UpdateTransformFrom below its world volume with
  /// `flags`: the OR of the children's results.
  u32 UpdateTransforms(CSGNode& root, CSGCamera* camera, u32 flags);
  /// `root`'s CSGNode::RebuildBound after UpdateTransforms: the bound the
  /// last rebuild made when the walk repeated its walk before.
  void RebuildRootBound(CSGNode& root);
  /// Whether the last UpdateTransforms found the pose held under a root
  /// that stayed where it was: the walk before it repeated.
  bool Repeated() const { return m_bRepeated; }
  /// Whether it found the pose held: the bounds were put back, whether or
  /// not the root moved.
  bool PoseRepeated() const { return m_bPoseRepeated; }

 private:
  /// What the walks take apart of an entry's object.
  enum EKind : u8 {
    kOther,
    /// A plain node, its steps and children walked from the layout.
    kNode,
    /// A poly shape, its transform block read in place.
    kShape,
  };
  /// Every walk reads these in order: four to a line. What only a tick that
  /// changes the tree reads is in SSlot.
  struct SEntry {
    CSGObject* m_pObject = nullptr;
    /// The parent's entry, -1 for the root.
    i16 m_iParent = -1;
    /// The entry after the subtree.
    u16 m_uEnd = 0;
    /// Where the transform block of a plain node or a poly shape is in its
    /// object, in bytes: one add instead of a pointer or a test of the kind.
    u16 m_uBlock = 0;
    EKind m_eKind = kOther;
    /// What the held walk read of the local block (kHeld bits).
    u8 m_uHeld = 0;

    /// The object as a plain node; null for any other object.
    CSGNode* Node() const;
    /// The transform block of a plain node or a poly shape; an entry of
    /// another kind has none.
    CSGSpatialBlock& Block() const;
  };
  static_assert(sizeof(SEntry) == 16, "four entries to a line");
  /// Where an entry's object was in its parent's child list, and (for a
  /// plain node) the length of its own, when the layout was built.
  struct SSlot {
    u32 m_uSlot = 0;
    u32 m_uChildren = 0;
  };
  /// SEntry::m_uHeld: the local identity flag was set; the local matrix's
  /// axes (its first nine floats) were the identity's bits, and only its
  /// translation is held; the local sphere was not all zero bits, and is
  /// held.
  static constexpr u8 kHeldIdentity = 1;
  static constexpr u8 kHeldPlainAxes = 2;
  static constexpr u8 kHeldSphere = 4;
  /// The most floats an entry holds: a whole matrix and a sphere.
  static constexpr u32 kHeldMaxFloats = 16;
  /// The most entries ComposeHeld takes with kept axes, which holds each
  /// one's translation row on the stack.
  static constexpr u32 kKeptMaxEntries = 64;
  /// One update's state of an entry.
  struct SPass {
    u32 m_uChildFlags = 0;
    u32 m_uResult = 0;
    u32 m_uFlags = 0;
    u8 m_uOwn = 0;
    u8 m_bVisited = 0;
    u8 m_bRecomputed = 0;
  };

  /// What the animation walk does for an entry it visits.
  enum EStep : u8 {
    /// A poly shape with a mesh and without a controller or a fade: the
    /// mesh's step (the shape's whole step when the mesh has bones).
    kStepMesh,
    /// A poly shape without a controller that fades: its own step.
    kStepShape,
    /// A plain node's controller, then the check for a changed tree.
    kStepController,
    /// Any other object's virtual step, then the check: a shape with a
    /// controller or one whose parent link does not lead to its parent.
    kStepOther,
  };
  struct SStep {
    /// A mesh step's mesh, held so that the walk needs no read of its shape.
    TSmartPtr<CPolyMesh> m_spMesh;
    u16 m_uEntry = 0;
    EStep m_eStep = kStepOther;
  };

  bool Add(CSGNode& root, CSGObject* object, i32 parent, u32 slot);
  /// The animation walk's list; false when it cannot be held.
  bool PlanAnimate(const CSGNode& root);
  /// Records where `block` is in the entry's object; false when it is not
  /// within 64 KiB after the object's start.
  static bool SetBlock(SEntry& entry, const CSGSpatialBlock& block);
  /// A mesh step: the mesh's, or the shape's whole step for a skinned mesh.
  void AnimateMesh(CPolyMesh& mesh, u32 entry, float dt);
  /// The recursive walk's rest after entry `index` ticked (and, with
  /// `withChildren`, before its children).
  void FinishAnimate(CSGNode& root, u32 index, bool withChildren, float dt);
  const CBoundVolume& ParentWorld(const CSGNode& root, i32 parent) const;
  /// CSGNode::RebuildBound of the plain node at `index`.
  void RebuildBound(u32 index);
  /// The walk of UpdateTransforms, entry by entry.
  u32 Walk(CSGNode& root, CSGCamera* camera, u32 flags);
  /// The held walk's steps for `entry`, whose block is `block`, that are
  /// not its compose and merges: dirty byte cleared, world sphere deferred,
  /// a node's held bound (`sphere`'s four floats, or all zero bits when
  /// null) put back, a shape marked moved.
  static void RepeatEntry(const SEntry& entry, CSGSpatialBlock& block, const float* sphere);
  /// ComposeHeld, reading the objects' hidden bits when `readHidden`.
  bool RepeatPose(const CSGNode& root, bool readHidden);
  /// Which worlds ComposeHeld gives axes it knows: with kKeptAll, every
  /// entry was held with plain axes and without the identity flag, and the
  /// axes below the root are its own (SameAxes), so every world gets them;
  /// with kKeptBelowRoot, the axes below the root's children are theirs,
  /// and every world below those children gets them.
  enum EKept : u8 { kKeptNone, kKeptBelowRoot, kKeptAll };
  /// The walk with the pose held, while every entry still shows the local
  /// bits the held walk read (and, with `readHidden`, is still shown): each
  /// entry composed from its parent, then RepeatEntry. False at the first
  /// entry that does not, the entries before it walked so. `keptFrom` holds
  /// the kept axes, when `kept` says there are any.
  template <bool readHidden, EKept kept>
  bool ComposeHeld(const CSGNode& root, const Matrix43& keptFrom);
  /// Holds what the walk just taken left, when it may be repeated.
  void Hold(u32 flags, u32 total);

  TArray<SEntry> m_aEntries;
  TArray<SSlot> m_aSlots;
  TArray<SPass> m_aPasses;
  /// What a forced walk read of each entry, in walk order and packed: the
  /// local matrix's translation (a skeleton's bones and boxes are placed by
  /// translation over plain axes, which the check compares with the
  /// identity's) or, for other axes, the whole matrix; then the local
  /// sphere unless it was all zero bits (a point's, or a node's without a
  /// shape below): three floats for a character's point, seven for its
  /// bones and boxes. The first float is none of them: a translation's
  /// check reads the float before it.
  TArray<float> m_aHeld;
  /// The root's world volume at the last walk, for Repeated.
  Matrix43 m_RootWorld;
  CBoundSphere m_RootSphere;
  u32 m_uHeldFlags = 0;
  /// CSGObject's hidden stamp when every entry was last found shown: the
  /// same stamp spares the check the objects' flag words, a line each.
  u64 m_uShownStamp = 0;
  u32 m_uHeldTotal = 0;
  bool m_bRootIdentity = false;
  bool m_bRootKnown = false;
  /// Every entry but the plain nodes is a poly shape.
  bool m_bShapesOnly = false;
  bool m_bHeld = false;
  /// Every entry was held with plain axes and without the identity flag,
  /// and there are at most kKeptMaxEntries.
  bool m_bHeldPlainAxes = false;
  bool m_bRootSphereHeld = false;
  bool m_bRepeated = false;
  bool m_bPoseRepeated = false;
  u32 m_uRootChildren = 0;
  /// Beside the stamp, which the animation walk reads just before it.
  TArray<SStep> m_aSteps;
  u64 m_uStamp = 0;
  /// CSGGroup::GetAnyShapeStamp when the root's stamp was last seen equal
  /// to m_uStamp: while it holds, so does the root's.
  mutable u64 m_uAnyStamp = 0;
  bool m_bBuilt = false;
  bool m_bUsable = false;
  /// When every step is a mesh's and there are at most kInlineMeshes (a
  /// character's boxes), their meshes (held by m_aSteps) and entries here,
  /// on the lines the stamp check has just read: the walk reads no step.
  /// Else 0, and the walk reads m_aSteps.
  static constexpr u32 kInlineMeshes = 6;
  u8 m_uInlineMeshes = 0;
  u16 m_auMeshEntries[kInlineMeshes] = {};
  CPolyMesh* m_apMeshes[kInlineMeshes] = {};
};

}  // namespace vost
