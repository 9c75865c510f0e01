#include "scenegraph/SGNodeLayout.h"

#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGSpatial.h"

#include <cstring>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vost {

namespace {

/// A child's local sphere carried through its local matrix into `local`;
/// out of the rebuild's loop, which a skeleton's bones without spheres
/// pass straight through.
[[gnu::noinline]] void MergeChild(CBoundSphere& local, const CBoundVolume& child) {
  local.Merge(CBoundSphere(child.m_Transform.TransformPoint(child.m_Sphere.m_vCentre), child.m_Sphere.m_fRadius));
}

template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// SameBits of two matrices in three compares of 16 bytes.
bool SameBits(const Matrix43& a, const Matrix43& b) {
  static_assert(sizeof(Matrix43) == 48, "twelve floats, no padding");
#if defined(__SSE2__)
  const auto* p = reinterpret_cast<const __m128i*>(&a);
  const auto* q = reinterpret_cast<const __m128i*>(&b);
  const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(p), _mm_loadu_si128(q)),
                                                   _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), _mm_loadu_si128(q + 1))),
                                     _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), _mm_loadu_si128(q + 2)));
  return _mm_movemask_epi8(same) == 0xFFFF;
#else
  return std::memcmp(&a, &b, sizeof(Matrix43)) == 0;
#endif
}

/// The identity matrix's axes: its first nine floats.
alignas(16) constexpr float kIdentityAxes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

/// Whether the first nine floats of `m` are the identity's bits.
bool HasPlainAxes(const float* m) {
#if defined(__SSE2__)
  const auto* p = reinterpret_cast<const __m128i*>(m);
  const auto* q = reinterpret_cast<const __m128i*>(kIdentityAxes);
  const __m128i same = _mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(p), _mm_load_si128(q)),
                                     _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), _mm_load_si128(q + 1)));
  return _mm_movemask_epi8(same) == 0xFFFF && std::memcmp(m + 8, kIdentityAxes + 8, sizeof(float)) == 0;
#else
  return std::memcmp(m, kIdentityAxes, sizeof(kIdentityAxes)) == 0;
#endif
}

/// HasPlainAxes of `m`, and its translation the three floats at `held`,
/// which has a float before it: one compare of the last row through the
/// ninth float (the 1 of the axes).
bool HasPlainAxesAndTranslation(const float* m, const float* held) {
#if defined(__SSE2__)
  const auto* p = reinterpret_cast<const __m128i*>(m);
  const auto* q = reinterpret_cast<const __m128i*>(kIdentityAxes);
  const __m128 last = _mm_move_ss(_mm_loadu_ps(held - 1), _mm_set_ss(1.0f));
  const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(p), _mm_load_si128(q)),
                                                   _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), _mm_load_si128(q + 1))),
                                     _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), _mm_castps_si128(last)));
  return _mm_movemask_epi8(same) == 0xFFFF;
#else
  return HasPlainAxes(m) && std::memcmp(m + 9, held, 3 * sizeof(float)) == 0;
#endif
}

}  // namespace

inline CSGNode* CSGNodeLayout::SEntry::Node() const {
  return m_eKind == kNode ? static_cast<CSGNode*>(m_pObject) : nullptr;
}

inline CSGSpatialBlock& CSGNodeLayout::SEntry::Block() const {
  return *reinterpret_cast<CSGSpatialBlock*>(reinterpret_cast<char*>(m_pObject) + m_uBlock);
}

CSGNodeLayout::CSGNodeLayout() = default;
CSGNodeLayout::~CSGNodeLayout() = default;

bool CSGNodeLayout::IsCurrent(const CSGNode& root) const {
  if (!m_bBuilt) return false;
  // No group's stamp moved: the root's line is left unread.
  const u64 any = CSGGroup::GetAnyShapeStamp();
  if (any == m_uAnyStamp) return true;
  if (root.GetShapeStamp() != m_uStamp) return false;
  m_uAnyStamp = any;
  return true;
}

void CSGNodeLayout::Build(CSGNode& root) {
  m_aEntries.SetCount(0);
  m_aSlots.SetCount(0);
  m_bBuilt = true;
  m_uStamp = root.GetShapeStamp();
  m_uAnyStamp = CSGGroup::GetAnyShapeStamp();
  m_uRootChildren = root.GetChildCount();
  m_bUsable = root.m_iActiveChild == -1;
  for (u32 j = 0; m_bUsable && j < m_uRootChildren; ++j) {
    if (CSGObject* child = root.GetChildObject(j)) m_bUsable = Add(root, child, -1, j);
  }
  m_bRootKnown = false;
  m_bHeld = false;
  m_bRootSphereHeld = false;
  m_bRepeated = false;
  if (!m_bUsable || !m_aPasses.SetCount(m_aEntries.GetCount()) ||
      !m_aHeld.SetCount(m_aEntries.GetCount() * kHeldMaxFloats + 1) || !PlanAnimate(root)) {
    m_bUsable = false;
    m_aEntries.SetCount(0);
    m_aSlots.SetCount(0);
    m_aSteps.SetCount(0);
    m_uInlineMeshes = 0;
    return;
  }
  m_bShapesOnly = true;
  for (const SEntry& entry : m_aEntries) {
    if (entry.m_eKind == kOther) m_bShapesOnly = false;
  }
}

bool CSGNodeLayout::Add(CSGNode& root, CSGObject* object, i32 parent, u32 slot) {
  const u32 index = m_aEntries.GetCount();
  if (index >= kMaxEntries) return false;
  SEntry* entry = m_aEntries.AppendNew();
  SSlot* place = m_aSlots.AppendNew();
  if (!entry || !place) return false;
  entry->m_pObject = object;
  entry->m_iParent = static_cast<i16>(parent);
  place->m_uSlot = slot;
  // A kind of its own may do anything in its walks: only the plain node's
  // steps are taken apart here.
  CSGNode* node = typeid(*object) == typeid(CSGNode) ? static_cast<CSGNode*>(object) : nullptr;
  if (typeid(*object) == typeid(CSGPolyShape)) {
    entry->m_eKind = kShape;
    if (!SetBlock(*entry, static_cast<CSGPolyShape*>(object)->m_Spatial)) return false;
  }
  if (node && node->m_iActiveChild == -1) {
    // A change below a node reaches the root's stamp only through the
    // parent links.
    const CSGGroup* expected = parent < 0 ? &root : m_aEntries[static_cast<u32>(parent)].Node();
    if (node->GetParentGroup() != expected) return false;
    entry->m_eKind = kNode;
    if (!SetBlock(*entry, node->m_Spatial)) return false;
    place->m_uChildren = node->GetChildCount();
    for (u32 j = 0; j < node->GetChildCount(); ++j) {
      CSGObject* child = node->GetChildObject(j);
      if (child && !Add(root, child, static_cast<i32>(index), j)) return false;
    }
  }
  m_aEntries[index].m_uEnd = static_cast<u16>(m_aEntries.GetCount());
  return true;
}

bool CSGNodeLayout::SetBlock(SEntry& entry, const CSGSpatialBlock& block) {
  const auto offset = reinterpret_cast<const char*>(&block) - reinterpret_cast<const char*>(entry.m_pObject);
  if (offset <= 0 || offset > 0xFFFF) return false;
  entry.m_uBlock = static_cast<u16>(offset);
  return true;
}

const CBoundVolume& CSGNodeLayout::ParentWorld(const CSGNode& root, i32 parent) const {
  return parent < 0 ? root.m_Spatial.m_World : m_aEntries[static_cast<u32>(parent)].Block().m_World;
}

// --- Animation ------------------------------------------------------------------------

bool CSGNodeLayout::PlanAnimate(const CSGNode& root) {
  m_aSteps.SetCount(0);
  m_uInlineMeshes = 0;
  const u32 count = m_aEntries.GetCount();
  for (u32 i = 0; i < count; ++i) {
    const SEntry& entry = m_aEntries[i];
    SStep step;
    step.m_uEntry = static_cast<u16>(i);
    if (entry.m_eKind == kNode) {
      // A plain node's own step is its controller's; its children follow
      // it in the array.
      if (!entry.Node()->m_spAnimation) continue;
      step.m_eStep = kStepController;
    } else if (entry.m_eKind == kShape) {
      const CSGPolyShape& shape = *static_cast<const CSGPolyShape*>(entry.m_pObject);
      // A write to a shape whose parent link leads elsewhere (as after a
      // copy over it) reaches no stamp here: it is read every tick.
      const CSGGroup* parent = entry.m_iParent < 0 ? &root : m_aEntries[static_cast<u32>(entry.m_iParent)].Node();
      if (shape.m_spAnimation || shape.GetParentGroup() != parent) {
        step.m_eStep = kStepOther;
      } else if (shape.m_uiFlags & CSGPolyShape::kFlagFade) {
        step.m_eStep = kStepShape;
      } else if (shape.m_spMesh) {
        step.m_eStep = kStepMesh;
        step.m_spMesh = shape.m_spMesh;
      } else {
        continue;
      }
    }
    if (!m_aSteps.Append(step)) return false;
  }
  const u32 steps = m_aSteps.GetCount();
  bool meshes = steps <= kInlineMeshes;
  for (u32 s = 0; meshes && s < steps; ++s) meshes = m_aSteps[s].m_eStep == kStepMesh;
  m_uInlineMeshes = meshes ? static_cast<u8>(steps) : 0;
  for (u32 s = 0; s < m_uInlineMeshes; ++s) {
    m_apMeshes[s] = m_aSteps[s].m_spMesh.Get();
    m_auMeshEntries[s] = m_aSteps[s].m_uEntry;
  }
  return true;
}

void CSGNodeLayout::AnimateMesh(CPolyMesh& mesh, u32 entry, float dt) {
  // CSGPolyShape::Animate without a controller or a fade: the mesh's step,
  // and a skinned mesh's stale palette on the shape.
  if (mesh.m_aBones.GetCount() > 0) {
    static_cast<CSGPolyShape*>(m_aEntries[entry].m_pObject)->CSGPolyShape::Animate(dt);
  } else {
    mesh.Update(dt);
  }
}

void CSGNodeLayout::Animate(CSGNode& root, float dt) {
  // A mesh's step runs no code that could change the tree.
  if (m_uInlineMeshes != 0) {
    for (u32 s = 0; s < m_uInlineMeshes; ++s) AnimateMesh(*m_apMeshes[s], m_auMeshEntries[s], dt);
    return;
  }
  for (u32 s = 0; s < m_aSteps.GetCount(); ++s) {
    const SStep& step = m_aSteps[s];
    if (step.m_eStep == kStepMesh) {
      AnimateMesh(*step.m_spMesh, step.m_uEntry, dt);
      continue;
    }
    const u32 index = step.m_uEntry;
    CSGObject* object = m_aEntries[index].m_pObject;
    if (step.m_eStep == kStepShape) {
      // A poly shape's own step without a controller runs no code that
      // could change the tree.
      static_cast<CSGPolyShape*>(object)->CSGPolyShape::Animate(dt);
      continue;
    }
    const bool node = step.m_eStep == kStepController;
    if (node) {
      TickAnimation(static_cast<CSGNode*>(object)->m_spAnimation, dt);
    } else {
      object->Animate(dt);
    }
    if (!IsCurrent(root)) {
      FinishAnimate(root, index, node, dt);
      return;
    }
  }
}

void CSGNodeLayout::FinishAnimate(CSGNode& root, u32 index, bool withChildren, float dt) {
  if (withChildren) {
    CSGGroup& group = *m_aEntries[index].Node();
    group.CSGGroup::Animate(dt);
  }
  // Each group's loop on the way up goes on after the child it was in, up
  // to the length it started with, as the recursive walk's loops would.
  for (u32 at = index;;) {
    const SEntry& entry = m_aEntries[at];
    const bool top = entry.m_iParent < 0;
    const u32 parent = static_cast<u32>(entry.m_iParent);
    const CSGGroup& group = top ? static_cast<const CSGGroup&>(root) : *m_aEntries[parent].Node();
    const u32 length = top ? m_uRootChildren : m_aSlots[parent].m_uChildren;
    for (u32 j = m_aSlots[at].m_uSlot + 1; j < length && j < group.GetChildCount(); ++j) {
      if (CSGObject* child = group.GetChildObject(j)) child->Animate(dt);
    }
    if (top) return;
    at = parent;
  }
}

// --- Transforms ------------------------------------------------------------------------

void CSGNodeLayout::RebuildBound(u32 index) {
  // CSGNode::RebuildBound over the entries of the node's children, which
  // are its child list without the null entries, in its order.
  const SEntry& entry = m_aEntries[index];
  CBoundSphere& local = entry.Node()->m_Spatial.m_Local.m_Sphere;
  local.Reset();
  for (u32 c = index + 1; c < entry.m_uEnd; c = m_aEntries[c].m_uEnd) {
    const SEntry& child = m_aEntries[c];
    const CSGSpatialBlock* block = child.m_eKind != kOther ? &child.Block() : child.m_pObject->GetSpatial();
    if (!block || child.m_pObject->IsHidden()) continue;
    const CBoundVolume& childLocal = block->m_Local;
    if (!childLocal.m_Sphere.IsEmpty()) MergeChild(local, childLocal);
  }
}

// --- The held walk ------------------------------------------------------------------

u32 CSGNodeLayout::UpdateTransforms(CSGNode& root, CSGCamera* camera, u32 flags) {
  const CBoundVolume& rootWorld = root.m_Spatial.m_World;
  const bool rootSame =
      m_bRootKnown && m_bRootIdentity == rootWorld.m_bIdentity && SameBits(m_RootWorld, rootWorld.m_Transform);
  const u64 hiddenStamp = CSGObject::GetHiddenStamp();
  m_bPoseRepeated = m_bHeld && flags == m_uHeldFlags && RepeatPose(root, hiddenStamp != m_uShownStamp);
  if (m_bPoseRepeated) m_uShownStamp = hiddenStamp;
  m_bRepeated = m_bPoseRepeated && rootSame;
  u32 total = m_uHeldTotal;
  if (!m_bPoseRepeated) {
    total = Walk(root, camera, flags);
    m_bHeld = false;
    m_bRootSphereHeld = false;
    Hold(flags, total);
  }
  m_RootWorld = rootWorld.m_Transform;
  m_bRootIdentity = rootWorld.m_bIdentity;
  m_bRootKnown = true;
  return total;
}

void CSGNodeLayout::RebuildRootBound(CSGNode& root) {
  if (m_bPoseRepeated && m_bRootSphereHeld) {
    root.m_Spatial.m_Local.m_Sphere = m_RootSphere;
    return;
  }
  root.RebuildBound();
  // The root's rebuild reads its children as the held walk left them.
  if (m_bHeld) {
    m_RootSphere = root.m_Spatial.m_Local.m_Sphere;
    m_bRootSphereHeld = true;
  }
}

void CSGNodeLayout::Hold(u32 flags, u32 total) {
  // Every entry forced and visited, each composing from its parent alone
  // and deferring its world sphere: the walk is a function of the bits
  // held below.
  const u32 needed = CSGObject::kUpdateForce | CSGObject::kUpdateBelowNode;
  if (!m_bShapesOnly || (flags & needed) != needed) return;
  const u64 hiddenStamp = CSGObject::GetHiddenStamp();
  const u32 count = m_aEntries.GetCount();
  float* held = m_aHeld.GetData() + 1;
  bool plainAxes = count <= kKeptMaxEntries;
  for (u32 i = 0; i < count; ++i) {
    SEntry& entry = m_aEntries[i];
    const CSGSpatialBlock& block = entry.Block();
    if (entry.m_pObject->IsHidden() || block.m_uiBillboard != 0) return;
    const auto* local = reinterpret_cast<const float*>(&block.m_Local.m_Transform);
    u8 bits = block.m_Local.m_bIdentity ? kHeldIdentity : 0;
    if (HasPlainAxes(local)) {
      bits |= kHeldPlainAxes;
      std::memcpy(held, local + 9, 3 * sizeof(float));
      held += 3;
    } else {
      std::memcpy(held, local, sizeof(Matrix43));
      held += 12;
    }
    if (!SameBits(block.m_Local.m_Sphere, CBoundSphere())) {
      bits |= kHeldSphere;
      std::memcpy(held, &block.m_Local.m_Sphere, sizeof(CBoundSphere));
      held += 4;
    }
    entry.m_uHeld = bits;
    plainAxes = plainAxes && (bits & (kHeldIdentity | kHeldPlainAxes)) == kHeldPlainAxes;
  }
  m_bHeldPlainAxes = plainAxes;
  m_uHeldFlags = flags;
  m_uShownStamp = hiddenStamp;
  m_uHeldTotal = total;
  m_bHeld = true;
}

void CSGNodeLayout::RepeatEntry(const SEntry& entry, CSGSpatialBlock& block, const float* sphere) {
  block.m_bDirty = 0;
  block.DeferWorldSphere();
  if (entry.m_eKind == kNode) {
    block.m_Local.m_Sphere = sphere ? CBoundSphere({sphere[0], sphere[1], sphere[2]}, sphere[3]) : CBoundSphere();
  } else {
    // CSGPolyShape::UpdateTransformFrom, forced.
    CSGPolyShape& shape = *static_cast<CSGPolyShape*>(entry.m_pObject);
    shape.m_uiFlags = (shape.m_uiFlags & ~CSGPolyShape::kFlagUnmoved) | CSGPolyShape::kFlagSlotStale;
  }
}

bool CSGNodeLayout::RepeatPose(const CSGNode& root, bool readHidden) {
  const CBoundVolume& world = root.m_Spatial.m_World;
  if (readHidden || !m_bHeldPlainAxes || world.m_bIdentity) {
    return readHidden ? ComposeHeld<true, kKeptNone>(root, world.m_Transform)
                      : ComposeHeld<false, kKeptNone>(root, world.m_Transform);
  }
  // A root whose own axes are kept most ticks; now and then one with a
  // minus zero, whose children's are.
  const Matrix43 below = PlainAxesBelow(world.m_Transform);
  if (SameAxes(below, world.m_Transform)) return ComposeHeld<false, kKeptAll>(root, world.m_Transform);
  if (SameAxes(PlainAxesBelow(below), below)) return ComposeHeld<false, kKeptBelowRoot>(root, below);
  return ComposeHeld<false, kKeptNone>(root, world.m_Transform);
}

template <bool readHidden, CSGNodeLayout::EKept kept>
bool CSGNodeLayout::ComposeHeld(const CSGNode& root, const Matrix43& keptFrom) {
  // The forced walk of a held layout, entry by entry: every node and shape
  // composed from its parent without a camera (none is a billboard), its
  // world sphere deferred (every one is below a node), each node's bound
  // the one its rebuild made from the same local spheres and matrices.
  // Composes read no bound, and the bounds read no world, so one pass does
  // what the walk's two passes do. A root that stayed gives each entry the
  // world it has, unless something else wrote it since: composing again
  // costs fewer lines than holding the worlds to compare.
  //
  // Each entry is checked as it comes, in the same pass: an entry that no
  // longer shows the held bits leaves the rest to the walk, which takes
  // every step of the entries before it again from the same inputs (their
  // composes give the same bits, their bounds are rebuilt).
  //
  // The entries' array and each entry are read into locals: the byte stores
  // of a compose could alias them, and would have them read again.
  const SEntry* entries = m_aEntries.GetData();
  const SEntry* const end = entries + m_aEntries.GetCount();
  // The held floats start one in: the check of a translation reads the
  // float before it.
  const float* held = m_aHeld.GetData() + 1;
  // With kept axes no world is flagged the identity (none is below a root
  // so flagged, and no local is), every world below the root's children
  // (or below the root) has the kept axes, and each entry's children
  // compose from the translation row its compose left here: the root's
  // first, then each entry's, at its index + 1.
  constexpr bool keptAxes = kept != kKeptNone;
  const SKeptAxes axes = LoadKeptAxes(keptFrom);
  SKeptRow rows[keptAxes ? kKeptMaxEntries + 1 : 1];
  SKeptRow* row = rows;
  if (keptAxes) *row++ = LoadKeptTranslation(root.m_Spatial.m_World.m_Transform);
  const SKeptRow* const entryRows = rows + 1;
  for (const SEntry* at = entries; at != end; ++at) {
    const SEntry entry = *at;
    CSGSpatialBlock& block = entry.Block();
    if ((readHidden && entry.m_pObject->IsHidden()) || block.m_uiBillboard != 0) return false;
    const u8 bits = entry.m_uHeld;
    if (block.m_Local.m_bIdentity != (!keptAxes && (bits & kHeldIdentity) != 0)) return false;
    const auto* local = reinterpret_cast<const float*>(&block.m_Local.m_Transform);
    const bool plainAxes = keptAxes || (bits & kHeldPlainAxes) != 0;
    if (plainAxes) {
      if (!HasPlainAxesAndTranslation(local, held)) return false;
      held += 3;
    } else {
      if (std::memcmp(local, held, sizeof(Matrix43)) != 0) return false;
      held += 12;
    }
    const float* sphere = nullptr;
    if (bits & kHeldSphere) {
      sphere = held;
      held += 4;
    }
    // A node's sphere is its rebuild's answer; a shape's is its input.
    if (entry.m_eKind != kNode && (sphere ? std::memcmp(&block.m_Local.m_Sphere, sphere, sizeof(CBoundSphere)) != 0
                                          : !SameBits(block.m_Local.m_Sphere, CBoundSphere()))) {
      return false;
    }
    const i32 parent = entry.m_iParent;
    if (kept == kKeptBelowRoot && parent < 0) {
      block.ComposeWorldPlainAxes(root.m_Spatial.m_World);
      *row++ = LoadKeptTranslation(block.m_World.m_Transform);
    } else if (keptAxes) {
      // CSGSpatialBlock::ComposeWorldPlainAxes, the parent's axes known.
      block.m_World.m_bIdentity = false;
      *row++ = ComposeKeptRows(axes, entryRows[parent], block.m_Local.m_Transform, block.m_World.m_Transform);
    } else {
      const CBoundVolume& world = parent < 0 ? root.m_Spatial.m_World : entries[parent].Block().m_World;
      if (plainAxes) {
        block.ComposeWorldPlainAxes(world);
      } else {
        block.ComposeWorld(world, nullptr);
      }
    }
    RepeatEntry(entry, block, sphere);
  }
  return true;
}

u32 CSGNodeLayout::Walk(CSGNode& root, CSGCamera* camera, u32 flags) {
  const u32 count = m_aEntries.GetCount();
  u32 total = 0;
  // Down the array: each node's steps before its children (CSGNode's
  // UpdateTransformFrom up to the children's call), other objects whole.
  for (u32 i = 0; i < count;) {
    const SEntry& entry = m_aEntries[i];
    const i32 parent = entry.m_iParent;
    const u32 inFlags = parent < 0 ? flags : m_aPasses[static_cast<u32>(parent)].m_uChildFlags;
    const CBoundVolume& world = ParentWorld(root, parent);
    SPass& pass = m_aPasses[i];
    if (!entry.Node()) {
      pass.m_bVisited = 0;
      (parent < 0 ? total : m_aPasses[static_cast<u32>(parent)].m_uResult) |=
          entry.m_pObject->UpdateTransformFrom(camera, world, inFlags);
      i = entry.m_uEnd;
      continue;
    }
    CSGNode& node = *entry.Node();
    if (!(inFlags & CSGObject::kUpdateHidden) && node.IsHidden() && !world.IsIdentity()) {
      if (inFlags & CSGObject::kUpdateClearVisible) node.m_uiFlags &= ~CSGObject::kFlagVisible;
      for (u32 j = i; j < entry.m_uEnd; ++j) m_aPasses[j].m_bVisited = 0;
      i = entry.m_uEnd;
      continue;
    }
    const u32 own = (inFlags & CSGObject::kUpdateForce) | (CSGSpatial::IsFacing(node, node.m_Spatial) ? 1 : 0);
    u32 childFlags = inFlags;
    const bool recompute = node.m_Spatial.m_bDirty || own;
    if (recompute) {
      if (node.m_Spatial.m_uiBillboard == CSGSpatialBlock::kBillboardFacing) {
        node.ComposeWorldFrom(camera, world);
      } else {
        node.m_Spatial.ComposeWorld(world, nullptr);
      }
      childFlags |= CSGObject::kUpdateForce;
    }
    pass.m_uChildFlags = childFlags | CSGObject::kUpdateBelowNode;
    pass.m_uFlags = inFlags;
    pass.m_uResult = 0;
    pass.m_uOwn = static_cast<u8>(own);
    pass.m_bRecomputed = recompute ? 1 : 0;
    pass.m_bVisited = 1;
    ++i;
  }
  // Up the array: each node's steps after its children, once its whole
  // subtree is done.
  for (u32 i = count; i-- > 0;) {
    const SPass& pass = m_aPasses[i];
    if (!pass.m_bVisited) continue;
    const SEntry& entry = m_aEntries[i];
    CSGNode& node = *entry.Node();
    const bool rebuild = (pass.m_uResult & 1) || pass.m_uOwn;
    if (rebuild) RebuildBound(i);
    if (rebuild || pass.m_bRecomputed) {
      if (pass.m_uFlags & CSGObject::kUpdateBelowNode) {
        node.m_Spatial.DeferWorldSphere();
      } else {
        node.m_Spatial.UpdateWorldSphere();
      }
    }
    const u32 result = pass.m_uResult | pass.m_uOwn;
    if (entry.m_iParent < 0) {
      total |= result;
    } else {
      m_aPasses[static_cast<u32>(entry.m_iParent)].m_uResult |= result;
    }
  }
  return total;
}

}  // namespace vost
