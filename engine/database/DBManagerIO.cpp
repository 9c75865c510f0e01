// CDBManager: nodes to and from object files on open streams.

#include "database/DBManager.h"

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

bool CDBManager::WriteNode(IStream* stream, const CDBNodePtr& node) {
  const CDBNode* root = node.GetNode();
  if (!root || !stream) return false;
  return CObjectStream::WriteRoot(&m_Registry, root, stream);
}

}  // namespace vost
