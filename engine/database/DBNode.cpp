// CDBNode: its record, the stored form and the child list.

#include "database/DBNode.h"

#include "database/DBTemplate.h"
#include "database/ObjectStream.h"
#include "foundation/Assert.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

#include <algorithm>

namespace vost {

VOST_DEFINE_RTTI(CDBNode, "CDBNode", CMetaData);
VOST_DEFINE_CLASS_RECORD(CDBNode, "DBNO", "node");

// The change counter fills the bag's 4 bytes after the counted header.
static_assert(sizeof(void*) != 8 || sizeof(CDBNode) == 120, "a node's layout leaves no gap");

i32 CDBNode::ms_iRecursionCounter = 0;
std::atomic<u32> CDBNode::ms_uLiveNodes{0};

namespace {

/// Equal up to and including the first zero, "A" to "Z" folded.
bool FoldedTextEquals(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = detail::FoldUnit(*a, true);
    if (x != detail::FoldUnit(*b, true)) return false;
    if (x == 0) return true;
  }
}

/// Counts one node read in progress for as long as it lives.
class CRecursionScope {
 public:
  CRecursionScope() { ++CDBNode::ms_iRecursionCounter; }
  ~CRecursionScope() { --CDBNode::ms_iRecursionCounter; }
  CRecursionScope(const CRecursionScope&) = delete;
  CRecursionScope& operator=(const CRecursionScope&) = delete;
};

}  // namespace

CDBNode::~CDBNode() {
  DropChildIndex();  // no lookup can come any more: the removals need not keep it
  while (ChildCount() > 0) RemoveChildAt(ChildCount() - 1);
  ms_uLiveNodes.store(ms_uLiveNodes.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

bool CDBNode::Read(CChunkReader& reader) {
  // Checked before anything is read: a parameter value may itself be a node,
  // whose read then nests inside this one.
  if (ms_iRecursionCounter > kMaxRecursion) {
    reader.SetFailed("CDBNode::Read", kTooDeep);
    return false;
  }
  CRecursionScope scope;

  u32 count = 0;
  bool named;
  if (!m_pParent || !m_pParent->m_pChildIndex) {
    // No index follows the name (a node being read has no parent yet): it is
    // read in place. A failed read leaves it empty, as a rename would.
    named = reader.ReadString(m_strName);
    if (!named) m_strName.Clear();
  } else {
    String name;
    named = reader.ReadString(name);
    Rename(name);
  }
  if (!named || !ReadEntries(reader, true) || !reader.ReadU32(count)) return false;
  if (count > kMaxChildren) {
    reader.SetFailed("CDBNode::Read", kTooManyChildren);
    return false;
  }
  if (!reader.GetRegistry()) return false;
  return ReadChildren(reader, count);
}

bool CDBNode::ReadChildren(CChunkReader& reader, u32 count) {
  CObjectRegistry* registry = reader.GetRegistry();
  for (u32 i = 0; i < count; ++i) {
    // Anything read that is not a node is destroyed with `object`.
    TSmartPtr<CSerializable> object(CObjectStream::ReadObject(registry, reader));
    if (CDBNode* child = KindCast<CDBNode>(object.Get())) {
      MakeRoomForChild(count - i);
      // Counted once more in place: an append of a counted copy counted it
      // up and down again and looked for it in the list's own storage.
      TSmartPtr<CDBNode>* slot = m_Children.AppendNew();
      if (!slot) return false;
      *slot = child;
      child->m_pParent = this;
      IndexAdded(ChildCount() - 1);
      continue;
    }
    // A child past the depth or child-count limit fails the whole read: the
    // rest of the file would otherwise be dropped without a word. A stream
    // cut off inside the last announced child still gives the children
    // before it; cut off earlier, the node is incomplete.
    if (reader.HasFailed()) return false;
    if (reader.IsEnd()) return i + 1 == count;
  }
  if (count > 0) Touch();
  // The list doubled as children came; what is left over is given back.
  m_Children.Trim();
  return true;
}

void CDBNode::MakeRoomForChild(u32 announced) {
  // The room doubles as children arrive, up to what is still announced: a
  // long list is not copied over and over (the list alone grows by 8), and a
  // count that the input does not back takes no room. Reserving the whole
  // count up front would let each of the nested reads in progress hold room
  // for 150000 children at once, whatever the input holds.
  const u32 room = m_Children.GetAllocated();
  if (ChildCount() < room) return;
  const u32 doubled = room < 8 ? 8 : room * 2;
  m_Children.Reserve(std::min(doubled, ChildCount() + announced));  // without it, Append grows by 8
}

bool CDBNode::Write(CChunkWriter& writer) const {
  if (!IsSerializable()) return false;
  // The same nesting limit as the read: a deeper tree would write as a file
  // whose deepest nodes (and everything after them) never load.
  if (ms_iRecursionCounter > kMaxRecursion) return false;
  CRecursionScope scope;
  if (!writer.WriteString(m_strName) || !WriteEntries(writer)) return false;
  u32 count = 0;
  for (const TSmartPtr<CDBNode>& child : m_Children) count += child->IsSerializable() ? 1 : 0;
  // A count no reader takes would turn a good write into a file whose node
  // (and, unless it is the last child, its parent) cannot be loaded.
  if (count > kMaxChildren || !writer.WriteU32(count)) return false;
  CObjectRegistry* registry = writer.GetRegistry();
  if (!registry) return false;
  for (const TSmartPtr<CDBNode>& child : m_Children) {
    if (child->IsSerializable() && !CObjectStream::WriteObject(registry, child.Get(), writer)) return false;
  }
  return true;
}

void CDBNode::SetDatabase(CDBManager* database) {
  if (m_pDatabase == database) return;  // its subtree is taken to have it too
  m_pDatabase = database;
  // Children read with the node were adopted before it: no call for them.
  for (const TSmartPtr<CDBNode>& child : m_Children) {
    if (child->m_pDatabase != database) child->SetDatabase(database);
  }
}

CDBNode* CDBNode::FindChildByName(const char* name) const {
  // Every engine string has character storage, so a null text (which would
  // match only a name without any) matches nothing.
  if (!name) return nullptr;
  if (m_pChildIndex || (ChildCount() >= kIndexFrom && BuildChildIndex())) return m_pChildIndex->Find(name);
  for (const TSmartPtr<CDBNode>& child : m_Children) {
    if (FoldedTextEquals(child->m_strName.GetCStr(), name)) return child.Get();
  }
  return nullptr;
}

bool CDBNode::IsSelfOrAncestor(const CDBNode* node) const {
  for (const CDBNode* at = this; at; at = at->m_pParent) {
    if (at == node) return true;
  }
  return false;
}

bool CDBNode::WouldHold(const CDBNode* node, TArray<const CDBNode*>& followed) const {
  if (IsSelfOrAncestor(node)) return true;
  if (const CDBTemplateInstance* instance = KindCast<CDBTemplateInstance>(node)) {
    const CDBNode* held = instance->GetTemplate();
    if (held && followed.Find(held) == TArray<const CDBNode*>::kNotFound) {
      followed.Append(held);
      if (WouldHold(held, followed)) return true;
    }
  }
  for (const TSmartPtr<CDBNode>& child : node->m_Children) {
    if (WouldHold(child.Get(), followed)) return true;
  }
  return false;
}

void CDBNode::Detach(CDBNode* child) {
  CDBNode* parent = child->m_pParent;
  const u32 index = parent->m_Children.Find(child);
  VOST_ASSERT(index != TArray<TSmartPtr<CDBNode>>::kNotFound);
  parent->m_Children.RemoveAt(index);
  parent->IndexRemoved(child, index);
  parent->Touch();
  child->m_pParent = nullptr;
}

bool CDBNode::Link(u32 index, const TSmartPtr<CDBNode>& child) {
  if (!m_Children.InsertAt(index, child)) return false;
  IndexAdded(index < ChildCount() ? index : ChildCount() - 1);
  Touch();
  child->m_pParent = this;
  child->SetDatabase(m_pDatabase);
  return true;
}

bool CDBNode::InsertNode(u32 index, CDBNode* child) {
  // Held here: the caller's reference may be one in the old parent's list.
  TSmartPtr<CDBNode> node(child);
  if (!node || node->m_pParent == this) return false;
  // Taking in this node or an ancestor would make the tree a cycle, and an
  // instance of this node (a template) or of an ancestor would keep its own
  // template alive: either would never be freed. The second needs an
  // instance somewhere, and only then is the child's subtree walked.
  if (IsSelfOrAncestor(node.Get())) return false;
  if (CDBTemplateInstance::GetLiveCount() > 0) {
    TArray<const CDBNode*> followed;
    if (WouldHold(node.Get(), followed)) return false;
  }
  if (node->m_pParent) Detach(node.Get());
  return Link(index, node);
}

void CDBNode::RemoveNode(CDBNode* child) {
  TSmartPtr<CDBNode> node(child);
  if (!node || node->m_pParent != this) return;
  Detach(node.Get());
}

void CDBNode::RemoveChildAt(u32 index) {
  VOST_ASSERT(index < ChildCount());
  if (index >= ChildCount()) return;
  TSmartPtr<CDBNode> node(m_Children[index]);
  m_Children.RemoveAt(index);
  IndexRemoved(node.Get(), index);
  Touch();
  node->m_pParent = nullptr;
}

// --- The name index -------------------------------------------------------------------

void CDBNode::SetName(const char* name) { Rename(name); }

template <typename Name>
void CDBNode::Rename(const Name& name) {
  CDBChildIndex* index = m_pParent ? m_pParent->m_pChildIndex : nullptr;
  if (!index) {
    m_strName = name;
    return;
  }
  // Out under the old name, in under the new one: the node keeps its place,
  // and the index finds the first bearer of either name by it. The slot of
  // the old name is found through the names of its bearers, this node's
  // among them, so it goes before the name changes.
  const TArray<TSmartPtr<CDBNode>, 0, 8, SSlotStorage>& siblings = m_pParent->m_Children;
  index->Remove(this, m_strName.GetCStr(), siblings.GetData(), siblings.GetCount(), 0);
  m_strName = name;
  if (!index->Add(this, siblings.GetData(), siblings.GetCount(), false)) m_pParent->DropChildIndex();
}

template void CDBNode::Rename<String>(const String& name);

bool CDBNode::BuildChildIndex() const {
  CDBChildIndex* index = new (std::nothrow) CDBChildIndex();
  if (!index) return false;
  if (!index->Build(m_Children.GetData(), ChildCount())) {
    delete index;
    return false;
  }
  m_pChildIndex = index;
  return true;
}

void CDBNode::DropChildIndex() const {
  delete m_pChildIndex;
  m_pChildIndex = nullptr;
}

void CDBNode::IndexAdded(u32 index) {
  if (!m_pChildIndex) return;
  const bool last = index + 1 == ChildCount();
  // Without room for the name the index would answer wrongly: it goes, and
  // the next lookup makes it anew.
  if (!m_pChildIndex->Add(m_Children[index].Get(), m_Children.GetData(), ChildCount(), last)) DropChildIndex();
}

void CDBNode::IndexRemoved(const CDBNode* child, u32 index) {
  if (!m_pChildIndex) return;
  m_pChildIndex->Remove(child, child->m_strName.GetCStr(), m_Children.GetData(), ChildCount(), index);
}

}  // namespace vost
