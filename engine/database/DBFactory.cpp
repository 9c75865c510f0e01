#include "database/DBFactory.h"

#include "database/DBManager.h"
#include "database/DBNodePtr.h"
#include "foundation/Assert.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBFactory, "CDBFactory", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBFactory, "DBFA", "dbfactory");

CDBFactory::CDBFactory() : m_Registry(0, 0, 0) {}

void CDBFactory::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

TSmartPtr<CDBNode> CDBFactory::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFactory()); }

void CDBFactory::Assign(const CDBNode* other) {
  CDBNode::Assign(other);
  if (const CDBFactory* factory = KindCast<CDBFactory>(other)) m_Registry = factory->m_Registry;
}

CObjectRegistry* CDBFactory::GetRegistry(CDBManager& database, const char* name) {
  VOST_ASSERT(name);
  // Looked up by name first: content may declare a kind named "factory",
  // and a new node of that kind on every call would hand out a new, empty
  // registry each time.
  const CDBNodePtr folder = database.GetRoot().FindOrCreateChild("node", kFolderName);
  CDBNode* folderNode = folder.GetNode();
  if (!folderNode) return nullptr;

  // Children by name only: ".." names no factory here, and the database's
  // root is never taken for one.
  while (CDBNode* present = folderNode->FindChildByName(name)) {
    if (CDBFactory* factory = KindCast<CDBFactory>(present)) return &factory->m_Registry;
    // Something else holds the name: it makes way, under a name that is
    // free, so that the factory's name is found again only by the factory.
    const CDBNodePtr intruder(present);
    if (!intruder.Rename(kInvalidName)) intruder.SetUniqueName(String(kInvalidName), false);
  }

  TSmartPtr<CDBFactory> factory(new (std::nothrow) CDBFactory());
  if (!factory) return nullptr;
  factory->SetDatabase(&database);
  factory->SetName(name);
  folderNode->AttachChild(CDBNodePtr(factory));
  return &factory->m_Registry;
}

}  // namespace vost
