/*
 * Records objects made during a load as weak references, in the manager's current list when one is
 * set.
 */
#include "files/ResourceList.h"

#include "files/TextureManagerBase.h"

namespace vost {

void CResourceList::Add(CTextureManagerBase& manager, CRefObject* object) {
  if (CResourceList* list = manager.GetResourceList()) list->Append(object);
}

bool CResourceList::Append(CRefObject* object) {
  if (!object) return true;
  return m_aEntries.Append(TWeakPtr<CRefObject>(object)) != nullptr;
}

}  // namespace vost
