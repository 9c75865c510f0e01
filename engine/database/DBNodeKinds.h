#pragma once

// The two engine node kinds that differ from a plain node only in how a merge
// treats their parameters: CDBGreaterNode ("node_greater") lets an incoming
// value replace a present one only when it is greater, CDBLesserNode
// ("node_lesser") only when it is lesser. Values of kinds without an order
// are never replaced. Children merge as for a plain node, each under its own
// kind's rule. The game's statistics nodes derive from CDBGreaterNode.
//
// Same record, ownership and thread rules as CDBNode.

#include "database/DBNode.h"

namespace vost {

class CDBGreaterNode : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;
  u32 Merge(CDBNode* other) override { return MergeWithRule(other, kRuleKeepGreater); }
};

class CDBLesserNode : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;
  u32 Merge(CDBNode* other) override { return MergeWithRule(other, kRuleKeepLesser); }
};

}  // namespace vost
