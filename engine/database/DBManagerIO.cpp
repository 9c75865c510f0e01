// CDBManager: nodes to and from object files on open streams, for the game's
// own files and for outside input.

#include "database/DBManager.h"

#include "database/DBTemplate.h"
#include "database/ObjectStream.h"

namespace vost {

TSmartPtr<CDBNode> CDBManager::ReadNode(IStream* stream) {
  if (!stream) return TSmartPtr<CDBNode>();
  // A root that is not a node is destroyed with `object`.
  TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&m_Registry, stream));
  return TSmartPtr<CDBNode>(KindCast<CDBNode>(object.Get()));
}

bool CDBManager::ReadInto(IStream* stream, const CDBNodePtr& target, bool copyName) {
  CDBNode* node = target.GetNode();
  if (!node) return false;
  TSmartPtr<CDBNode> read = ReadNode(stream);
  if (!read) return false;
  node->TakeOver(read.Get(), copyName);
  return true;
}

bool CDBManager::COutsideInputHook::Adopt(CSerializable* object) {
  if (!object) return true;
  // A template would become a kind, and a kind name from outside could shadow
  // one of the game's.
  if (KindCast<CDBTemplate>(object)) return false;
  if (CDBNode* node = KindCast<CDBNode>(object)) node->SetDatabase(&m_Database);
  return true;
}

bool CDBManager::COutsideInputHook::PassesOver(const CRTTI* type) const {
  // Templates are nodes too.
  return !IsTypeKindOf(type, &CDBNode::ms_RTTI);
}

TSmartPtr<CDBNode> CDBManager::ReadNodeUntrusted(IStream* stream, bool* cutShort) {
  if (cutShort) *cutShort = false;
  if (!stream) return TSmartPtr<CDBNode>();
  // The registry is this database's alone and a read runs to its end on this
  // thread, so its hook can be swapped for the read.
  IRegistryHook* const hook = m_Registry.GetPostLoadHook();
  m_Registry.SetPostLoadHook(&m_OutsideHook);
  bool cut = false;
  // A root that is not a node, or one cut short, is destroyed with `object`.
  TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&m_Registry, stream, nullptr, &cut));
  m_Registry.SetPostLoadHook(hook);
  if (cutShort) *cutShort = cut;
  return cut ? TSmartPtr<CDBNode>() : TSmartPtr<CDBNode>(KindCast<CDBNode>(object.Get()));
}

bool CDBManager::ReadIntoUntrusted(IStream* stream, const CDBNodePtr& target, bool copyName) {
  CDBNode* node = target.GetNode();
  if (!node) return false;
  TSmartPtr<CDBNode> read = ReadNodeUntrusted(stream);
  if (!read) return false;
  node->TakeOver(read.Get(), copyName);
  return true;
}

bool CDBManager::WriteNode(IStream* stream, const CDBNodePtr& node) {
  const CDBNode* root = node.GetNode();
  if (!root || !stream) return false;
  return CObjectStream::WriteRoot(&m_Registry, root, stream);
}

}  // namespace vost
