#pragma once

// TLinkedList and TLinkedListNode: the engine's intrusive doubly linked list.
//
// An item derives from TLinkedListNode<T> and carries its own links {owning
// list, previous item, next item}, so linking and unlinking allocate nothing
// and an item can leave its list in constant time without knowing which list
// it is in. An item is in at most one list; appending it to another list
// first unlinks it from the one it is in. Unlinking fixes the list's ends and
// count and clears the item's links; an item's destructor unlinks it, and a
// list's destructor unlinks every item it still holds.
//
// Lists hold no references: the items belong to whoever made them and must
// leave (or outlive) the list before they are freed. Not locked.

#include "foundation/Types.h"

namespace vost {

template <typename T>
class TLinkedList;

template <typename T>
class TLinkedListNode {
 public:
  TLinkedListNode() = default;
  TLinkedListNode(const TLinkedListNode&) = delete;
  TLinkedListNode& operator=(const TLinkedListNode&) = delete;
  virtual ~TLinkedListNode() { Unlink(); }

  /// The list the item is in, or null.
  TLinkedList<T>* GetList() const { return m_pList; }
  T* GetPrev() const { return m_pPrev; }
  T* GetNext() const { return m_pNext; }

  /// Leaves the list the item is in; nothing when it is in none.
  void Unlink();

 private:
  friend class TLinkedList<T>;

  TLinkedList<T>* m_pList = nullptr;
  T* m_pPrev = nullptr;
  T* m_pNext = nullptr;
};

template <typename T>
class TLinkedList {
 public:
  TLinkedList() = default;
  TLinkedList(const TLinkedList&) = delete;
  TLinkedList& operator=(const TLinkedList&) = delete;
  ~TLinkedList() { UnlinkAll(); }

  u32 GetCount() const { return m_uCount; }
  bool IsEmpty() const { return m_uCount == 0; }
  T* GetFirst() const { return m_pFirst; }
  T* GetLast() const { return m_pLast; }

  /// Puts `item` at the end, taking it out of any list it is in first.
  void Append(T* item) {
    TLinkedListNode<T>* node = item;
    node->Unlink();
    node->m_pList = this;
    node->m_pPrev = m_pLast;
    node->m_pNext = nullptr;
    if (m_pLast) {
      static_cast<TLinkedListNode<T>*>(m_pLast)->m_pNext = item;
    } else {
      m_pFirst = item;
    }
    m_pLast = item;
    ++m_uCount;
  }

  /// Puts `item` at the front, taking it out of any list it is in first.
  void Prepend(T* item) {
    TLinkedListNode<T>* node = item;
    node->Unlink();
    node->m_pList = this;
    node->m_pPrev = nullptr;
    node->m_pNext = m_pFirst;
    if (m_pFirst) {
      static_cast<TLinkedListNode<T>*>(m_pFirst)->m_pPrev = item;
    } else {
      m_pLast = item;
    }
    m_pFirst = item;
    ++m_uCount;
  }

  /// Takes `item` out when it is in this list; any other item is left alone.
  void Remove(T* item) {
    if (static_cast<TLinkedListNode<T>*>(item)->m_pList == this) item->Unlink();
  }

  /// Unlinks every item, first to last.
  void UnlinkAll() {
    while (m_pFirst) static_cast<TLinkedListNode<T>*>(m_pFirst)->Unlink();
  }

 private:
  friend class TLinkedListNode<T>;

  u32 m_uCount = 0;
  T* m_pFirst = nullptr;
  T* m_pLast = nullptr;
};

template <typename T>
void TLinkedListNode<T>::Unlink() {
  TLinkedList<T>* list = m_pList;
  if (!list) return;
  if (m_pPrev) {
    static_cast<TLinkedListNode<T>*>(m_pPrev)->m_pNext = m_pNext;
  } else {
    list->m_pFirst = m_pNext;
  }
  if (m_pNext) {
    static_cast<TLinkedListNode<T>*>(m_pNext)->m_pPrev = m_pPrev;
  } else {
    list->m_pLast = m_pPrev;
  }
  --list->m_uCount;
  m_pList = nullptr;
  m_pPrev = nullptr;
  m_pNext = nullptr;
}

}  // namespace vost
