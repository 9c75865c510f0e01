/*
 * Defines the type and class records of the two ordered-merge kinds and gives each its own
 * Allocate, without which CDBNode::Clone would answer null for them.
 */
#include "database/DBNodeKinds.h"

namespace vost {

VOST_DEFINE_RTTI(CDBGreaterNode, "CDBGreaterNode", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBGreaterNode, "DBNG", "node_greater");

VOST_DEFINE_RTTI(CDBLesserNode, "CDBLesserNode", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBLesserNode, "DBNL", "node_lesser");

TSmartPtr<CDBNode> CDBGreaterNode::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGreaterNode()); }

TSmartPtr<CDBNode> CDBLesserNode::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBLesserNode()); }

}  // namespace vost
