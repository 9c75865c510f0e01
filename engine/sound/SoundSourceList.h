#pragma once

// CSoundSourceList: the sound manager's intrusive, counted, doubly linked
// list of sound sources (its active list and its retiring list). Each source
// carries its links in its CSoundListNode part: the list that holds it, a
// counted link to its newer neighbour and a counted link to its older one.
// The list counts its first (oldest) and last (newest) source.
//
// A source is in at most one list: appending it elsewhere takes it out of its
// list first. A source that leaves its list and is held by nobody else is
// destroyed. Walks go from the newest source to the oldest and take the older
// neighbour before handling a source, since handling may move it to another
// list.
//
// Allocates nothing. Main thread only. Destroying a list removes every
// source; a listed source is counted by its list and so outlives its place.
//
// Internal to the sound library: the sound manager's lists, and the links each
// source carries for them.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CSoundSource;
class CSoundSourceList;

class CSoundListNode : public CRefObject {
 public:
  CSoundListNode() = default;
  CSoundListNode(const CSoundListNode&) = delete;
  CSoundListNode& operator=(const CSoundListNode&) = delete;

  /// The list that holds the source, or null.
  CSoundSourceList* GetOwnerList() const { return m_pOwnerList; }
  /// The newer and the older neighbour in that list, or null.
  CSoundSource* GetNext() const { return m_spNext.Get(); }
  CSoundSource* GetPrevious() const { return m_spPrevious.Get(); }

 protected:
  /// Drops both links.
  ~CSoundListNode() override;

 private:
  friend class CSoundSourceList;

  CSoundSourceList* m_pOwnerList = nullptr;
  TSmartPtr<CSoundSource> m_spNext;
  TSmartPtr<CSoundSource> m_spPrevious;
};

class CSoundSourceList {
 public:
  CSoundSourceList() = default;
  CSoundSourceList(const CSoundSourceList&) = delete;
  CSoundSourceList& operator=(const CSoundSourceList&) = delete;
  /// Removes every source (Clear).
  ~CSoundSourceList();

  /// Makes `source` the newest, taking it out of the list it was in.
  void Append(CSoundSource* source);
  /// Takes `source` out; false, changing nothing, when it is null or not in
  /// this list.
  bool Remove(CSoundSource* source);
  /// Removes every source, newest first.
  void Clear();

  bool Contains(const CSoundSource* source) const;
  i32 GetCount() const { return m_iCount; }
  bool IsEmpty() const { return m_iCount == 0; }
  CSoundSource* GetLast() const { return m_spLast.Get(); }
  CSoundSource* GetFirst() const { return m_spFirst.Get(); }

 private:
  i32 m_iCount = 0;
  TSmartPtr<CSoundSource> m_spLast;
  TSmartPtr<CSoundSource> m_spFirst;
};

}  // namespace vost
