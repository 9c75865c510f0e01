#pragma once

// TLinkedList: the engine's intrusive doubly linked list. An item derives from
// TLinkedListNode, which carries its owning list and its two neighbours, so an
// item is in at most one list at a time and linking or unlinking never
// allocates. Destroying an item unlinks it; a list holds no references and
// owns nothing, so destroying a list only forgets its items (their links are
// cleared).
//
// Not locked: one thread at a time.

#include "foundation/Assert.h"
#include "foundation/Types.h"

namespace vost {

class TLinkedListBase;

class TLinkedListNode {
 public:
  TLinkedListNode() = default;
  TLinkedListNode(const TLinkedListNode&) = delete;
  TLinkedListNode& operator=(const TLinkedListNode&) = delete;
  /// Unlinks the item from its list.
  virtual ~TLinkedListNode();

  TLinkedListBase* GetList() const { return m_pList; }
  TLinkedListNode* GetPrevNode() const { return m_pPrev; }
  TLinkedListNode* GetNextNode() const { return m_pNext; }

 private:
  friend class TLinkedListBase;
  TLinkedListBase* m_pList = nullptr;
  TLinkedListNode* m_pPrev = nullptr;
  TLinkedListNode* m_pNext = nullptr;
};

/// The untyped list: {count, first, last}.
class TLinkedListBase {
 public:
  TLinkedListBase() = default;
  TLinkedListBase(const TLinkedListBase&) = delete;
  TLinkedListBase& operator=(const TLinkedListBase&) = delete;
  ~TLinkedListBase() { Clear(); }

  u32 GetCount() const { return m_uCount; }
  bool IsEmpty() const { return m_uCount == 0; }

  /// Links `node` at the end; a node in another list (or this one) is
  /// unlinked from there first.
  void PushBackNode(TLinkedListNode* node) { InsertNodeAfter(node, m_pLast); }
  /// Links `node` at the front, unlinking it first as PushBackNode does.
  void PushFrontNode(TLinkedListNode* node) { InsertNodeAfter(node, nullptr); }
  /// Unlinks `node` when it is in this list; otherwise does nothing.
  void RemoveNode(TLinkedListNode* node) {
    if (!node || node->m_pList != this) return;
    (node->m_pPrev ? node->m_pPrev->m_pNext : m_pFirst) = node->m_pNext;
    (node->m_pNext ? node->m_pNext->m_pPrev : m_pLast) = node->m_pPrev;
    node->m_pList = nullptr;
    node->m_pPrev = nullptr;
    node->m_pNext = nullptr;
    --m_uCount;
  }
  /// Unlinks every item.
  void Clear() {
    while (m_pFirst) RemoveNode(m_pFirst);
  }

 protected:
  TLinkedListNode* GetFirstNode() const { return m_pFirst; }
  TLinkedListNode* GetLastNode() const { return m_pLast; }

 private:
  /// After `previous` (a node of this list), or at the front for null.
  void InsertNodeAfter(TLinkedListNode* node, TLinkedListNode* previous) {
    VOST_ASSERT(node && node != previous);
    if (!node || node == previous) return;
    if (node->m_pList) node->m_pList->RemoveNode(node);
    TLinkedListNode* next = previous ? previous->m_pNext : m_pFirst;
    node->m_pList = this;
    node->m_pPrev = previous;
    node->m_pNext = next;
    (previous ? previous->m_pNext : m_pFirst) = node;
    (next ? next->m_pPrev : m_pLast) = node;
    ++m_uCount;
  }

  u32 m_uCount = 0;
  TLinkedListNode* m_pFirst = nullptr;
  TLinkedListNode* m_pLast = nullptr;
};

inline TLinkedListNode::~TLinkedListNode() {
  if (m_pList) m_pList->RemoveNode(this);
}

/// A list of T, where T derives from TLinkedListNode.
template <typename T>
class TLinkedList : public TLinkedListBase {
 public:
  T* GetFirst() const { return static_cast<T*>(GetFirstNode()); }
  T* GetLast() const { return static_cast<T*>(GetLastNode()); }
  /// The item after `item` in its list, or null.
  static T* GetNext(const T* item) { return static_cast<T*>(item->GetNextNode()); }

  void PushBack(T* item) { PushBackNode(item); }
  void PushFront(T* item) { PushFrontNode(item); }
  void Remove(T* item) { RemoveNode(item); }
  bool Contains(const T* item) const { return item && item->GetList() == this; }
};

}  // namespace vost
