#include "sound/SoundSourceList.h"

#include "foundation/Assert.h"
#include "sound/SoundSource.h"

namespace vost {

CSoundListNode::~CSoundListNode() {
  // A listed source is counted by its list (through its neighbours' links or
  // the list's ends), so its last count cannot go while it is listed.
  VOST_ASSERT(!m_pOwnerList);
  m_spNext.Reset();
  m_spPrevious.Reset();
}

CSoundSourceList::~CSoundSourceList() { Clear(); }

void CSoundSourceList::Append(CSoundSource* source) {
  if (!source) return;
  // Keeps the source alive while it moves between lists.
  const TSmartPtr<CSoundSource> hold(source);
  if (source->m_pOwnerList) source->m_pOwnerList->Remove(source);
  source->m_pOwnerList = this;
  source->m_spPrevious = m_spLast;
  if (m_spLast) m_spLast->m_spNext = source;
  m_spLast = source;
  if (!m_spFirst) m_spFirst = source;
  ++m_iCount;
}

bool CSoundSourceList::Remove(CSoundSource* source) {
  if (!source || source->m_pOwnerList != this) return false;
  // The links below may hold the last counts of the source and its
  // neighbours: keep all three until the list is whole again.
  const TSmartPtr<CSoundSource> hold(source);
  const TSmartPtr<CSoundSource> newer = source->m_spNext;
  const TSmartPtr<CSoundSource> older = source->m_spPrevious;
  if (newer) {
    newer->m_spPrevious = older;
  } else {
    m_spLast = older;
  }
  if (older) {
    older->m_spNext = newer;
  } else {
    m_spFirst = newer;
  }
  --m_iCount;
  source->m_pOwnerList = nullptr;
  source->m_spNext.Reset();
  source->m_spPrevious.Reset();
  return true;
}

void CSoundSourceList::Clear() {
  while (m_spLast) Remove(m_spLast.Get());
}

bool CSoundSourceList::Contains(const CSoundSource* source) const { return source && source->m_pOwnerList == this; }

}  // namespace vost
