/*
 * Owns an ordered list of scene children and passes animation, bounds, transforms, rendering and
 * culling on to the selected ones. AddChild asks AcceptChild first and removal reports to
 * OnChildRemoved, which lets a subclass keep records of its own; reading and copying append
 * directly and skip that step. The methods that change the list raise stamps on the group and its
 * ancestors, so a remembered stamp tells whether a subtree has changed. Nested groups are read by
 * recursion, bounded by a depth counter that all groups share.
 */
#include "scenegraph/SGGroup.h"

#include "database/ObjectStream.h"
#include "foundation/Assert.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Runtime.h"
#include "scenegraph/SGCullContext.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGGroup, "CSGGroup", CSGObject);
VOST_DEFINE_CLASS_RECORD(CSGGroup, "SGGR", nullptr);

i32 CSGGroup::ms_iRecursionCounter = 0;
std::atomic<u64> CSGGroup::s_uAnyShapeStamp{0};

namespace {

bool NameMatches(const String& name, const char* text) {
  return EqualsFoldedAscii(name.GetCStr(), name.GetLength(), text, StrLen(text));
}

}  // namespace

CSGGroup::~CSGGroup() {
  // Goes from the last index down, so the remaining indices stay valid. During destruction
  // OnChildRemoved resolves to the group's own version, so a subclass must release its records in
  // its own destructor.
  for (u32 i = m_aChildren.GetCount(); i > 0; --i) RemoveChildAt(i - 1);
}

// --- Children ---------------------------------------------------------------------

bool CSGGroup::AddChild(CSGObject* child) {
  VOST_ASSERT(child);
  // Asked before any link changes, so a refused child keeps its present parent.
  if (!child || !AcceptChild(child)) return false;
  // The group the child leaves hears of it: its parent link no longer
  // leads there.
  if (CSGGroup* previous = child->GetParentGroup()) previous->NoteShapeChange();
  child->SetParent(this);
  NoteShapeChange();
  return m_aChildren.Append(TSmartPtr<CSGObject>(child)) != nullptr;
}

// Raises the shared stamp once and then every stamp from this group up to the root, so that a
// change deep down shows at each ancestor. Relaxed order is enough for a bare count that guards no
// other data.
void CSGGroup::NoteShapeChange() {
  s_uAnyShapeStamp.fetch_add(1, std::memory_order_relaxed);
  for (CSGGroup* group = this; group; group = group->GetParentGroup()) ++group->m_uShapeStamp;
}

void CSGGroup::RemoveChild(CSGObject* child) {
  VOST_ASSERT(child);
  if (!child) return;
  // Held across the removal so that OnChildRemoved still sees a live child.
  TSmartPtr<CSGObject> hold(child);
  NoteShapeChange();
  for (u32 i = 0; i < m_aChildren.GetCount(); ++i) {
    if (m_aChildren[i].Get() == child) {
      m_aChildren.RemoveAt(i);
      break;
    }
  }
  child->SetParent(nullptr);
  OnChildRemoved(child);
}

void CSGGroup::RemoveChildAt(u32 index) {
  VOST_ASSERT(index < m_aChildren.GetCount());
  if (index >= m_aChildren.GetCount()) return;
  TSmartPtr<CSGObject> hold = m_aChildren[index];
  NoteShapeChange();
  m_aChildren.RemoveAt(index);
  // An empty slot is removed without a callback.
  if (CSGObject* child = hold.Get()) {
    child->SetParent(nullptr);
    OnChildRemoved(child);
  }
}

// Looks at direct children only, ignoring ASCII case; the first match in list order wins.
CMetaData* CSGGroup::FindChild(const char* name) const {
  if (!name) return nullptr;
  for (const TSmartPtr<CSGObject>& child : m_aChildren) {
    if (child && NameMatches(child->m_strName, name)) return child.Get();
  }
  return nullptr;
}

// --- Tree operations ----------------------------------------------------------------

TSmartPtr<CSGObject> CSGGroup::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGGroup()); }

void CSGGroup::CopyFrom(const CSGObject& source, bool deep) {
  CSGObject::CopyFrom(source, deep);
  const CSGGroup* group = KindCast<CSGGroup>(&source);
  if (!group) return;
  m_iActiveChild = group->m_iActiveChild;
  NoteShapeChange();
  // Children are cloned whatever `deep` says and appended behind those already here. A child that
  // cannot be cloned is left out and the rest still follow.
  for (const TSmartPtr<CSGObject>& child : group->m_aChildren) {
    if (!child) continue;
    TSmartPtr<CSGObject> copy = child->Clone();
    if (!copy || !m_aChildren.Append(copy)) continue;
    copy->SetParent(this);
  }
}

void CSGGroup::Animate(float dt) {
  CSGObject::Animate(dt);
  ForEachSelected([dt](CSGObject* child) { child->Animate(dt); });
}

CBoundSphere CSGGroup::GetBound() {
  CBoundSphere bound;
  ForEachSelected([&bound](CSGObject* child) { bound.Merge(child->GetBound()); });
  return bound;
}

u32 CSGGroup::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  u32 result = CSGObject::UpdateTransformFrom(camera, parent, flags);
  // `parent` goes down unchanged, as the group puts no bound of its own in between. Result bits
  // are OR-ed, so a bit set by a single child reaches the caller.
  ForEachSelected([&](CSGObject* child) { result |= child->UpdateTransformFrom(camera, parent, flags); });
  return result;
}

void CSGGroup::Render() {
  ForEachSelected([](CSGObject* child) { child->Render(); });
}

void CSGGroup::Cull(CSGCamera* camera, CSGCullContext* context) {
  // Off the pass's layers the visible bit is left as it was, whereas a hidden group clears it.
  if (!IsOnLayer(context)) return;
  if (IsHidden()) {
    m_uiFlags &= ~kFlagVisible;
    return;
  }
  m_uiFlags |= kFlagVisible;
  if (context) {
    ForEachSelected([camera, context](CSGObject* child) { child->Cull(camera, context); });
    return;
  }
  // One default context for the whole call, shared by every child.
  CSGCullContext defaults;
  ForEachSelected([camera, &defaults](CSGObject* child) { child->Cull(camera, &defaults); });
}

void CSGGroup::CullFromRoot(CSGCamera* camera, CSGCullContext* context) {
  // Must come before Cull, which does not update transforms itself in a plain group.
  UpdateTransformRoot(camera, kUpdateClearVisible);
  if (context) {
    Cull(camera, context);
    return;
  }
  CSGCullContext defaults;
  Cull(camera, &defaults);
}

// --- Stored form --------------------------------------------------------------------

bool CSGGroup::Read(CChunkReader& reader) {
  if (!CSGObject::Read(reader)) return false;
  // Older streams lack this word, and the field then keeps its value. The casts carry negative
  // numbers through: -1 is stored as 4294967295 and comes back as -1.
  if (reader.GetVersion() >= kActiveChildVersion) {
    u32 active;
    if (!reader.ReadU32(active)) return false;
    m_iActiveChild = static_cast<i32>(active);
  }
  NoteShapeChange();
  u32 count;
  if (!reader.ReadU32(count)) return false;
  if (count > kMaxChildren) {
    reader.SetFailed("CSGGroup::Read", "nChildren > MAX_CHILDREN");
    return false;
  }
  // The counter holds how many group reads are already under way, 0 for the outermost, so overly
  // deep nesting fails here instead of using up the stack.
  if (ms_iRecursionCounter > kMaxRecursion) {
    reader.SetFailed("CSGGroup::Read", "ms_iRecursionCounter > SGGROUP_MAX_RECURSION");
    return false;
  }
  ++ms_iRecursionCounter;
  const bool read = ReadChildren(reader, count);
  // Lowered on success and failure alike; otherwise each failed read would take depth away from
  // later ones.
  --ms_iRecursionCounter;
  return read;
}

bool CSGGroup::ReadChildren(CChunkReader& reader, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    // Taken over at once: a child of another kind goes when `object` does.
    TSmartPtr<CSerializable> object(CObjectStream::ReadObject(reader.GetRegistry(), reader));
    if (CSGObject* child = KindCast<CSGObject>(object.Get())) {
      m_aChildren.Append(TSmartPtr<CSGObject>(child));
      continue;
    }
    // A group cut short keeps its children; only a loss before the last
    // child fails it.
    if (reader.IsEnd() || reader.HasFailed()) return i == count - 1;
  }
  return true;
}

bool CSGGroup::Write(CChunkWriter& writer) const {
  if (!CSGObject::Write(writer)) return false;
  // Tests the same version as Read; if the two differed, the reader would take the active child
  // for the count.
  if (writer.GetVersion() >= kActiveChildVersion && !writer.WriteU32(static_cast<u32>(m_iActiveChild))) return false;
  // Counts empty slots too, matching the loop below, which makes one WriteObject call per slot.
  if (!writer.WriteU32(m_aChildren.GetCount())) return false;
  for (const TSmartPtr<CSGObject>& child : m_aChildren) {
    if (!CObjectStream::WriteObject(writer.GetRegistry(), child.Get(), writer)) return false;
  }
  return true;
}

}  // namespace vost
