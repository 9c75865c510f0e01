/*
 * Sets up the parameters of the menu transition kinds and makes each kind known to a database.
 * Constructors declare the parameters with their defaults, Allocate makes a fresh node of the same
 * kind, and RegisterKind hands over the class record that carries the kind's tag and name.
 */
#include "ui/DBMenuTransition.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Tags in reading order: "bmtB" is the bytes 62 6D 74 42, "bmaI" 62 6D 61 49.
VOST_DEFINE_RTTI(CDBMenuTransitionAnimBase, "CDBMenuTransitionAnimBase", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBMenuTransitionAnimBase, "bmtB", "db_transition_base");
VOST_DEFINE_RTTI(CDBTransitionPOS_X, "CDBTransitionPOS_X", CDBMenuTransitionAnimBase);
VOST_DEFINE_CLASS_RECORD(CDBTransitionPOS_X, "bmtX", "trans_PosX");
VOST_DEFINE_RTTI(CDBTransitionPOS_Y, "CDBTransitionPOS_Y", CDBMenuTransitionAnimBase);
VOST_DEFINE_CLASS_RECORD(CDBTransitionPOS_Y, "bmtY", "trans_PosY");
VOST_DEFINE_RTTI(CDBTransitionANGLE, "CDBTransitionANGLE", CDBMenuTransitionAnimBase);
VOST_DEFINE_CLASS_RECORD(CDBTransitionANGLE, "bmtA", "trans_Angle");
VOST_DEFINE_RTTI(CDBTransitionALPHA, "CDBTransitionALPHA", CDBMenuTransitionAnimBase);
VOST_DEFINE_CLASS_RECORD(CDBTransitionALPHA, "bmtF", "trans_Alpha");
VOST_DEFINE_RTTI(CDBMenuNodeTransition, "CDBMenuNodeTransition", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBMenuNodeTransition, "bmaN", "NODE_transition");
VOST_DEFINE_RTTI(CDBMenuItemTransition, "CDBMenuItemTransition", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBMenuItemTransition, "bmaI", "ITEM_transition");

namespace {

template <typename T>
TSmartPtr<CDBNode> AllocateNode() {
  // When memory runs out this gives a null pointer instead of throwing, so the caller has to test
  // the result.
  return TSmartPtr<CDBNode>(new (std::nothrow) T());
}

}  // namespace

// --- The base and its channels -----------------------------------------------------------

CDBMenuTransitionAnimBase::CDBMenuTransitionAnimBase() {
  // Each call names a parameter, gives its default and binds it to a member; the defaults match
  // the member initialisers in the header.
  SetReal("a", 0.0f, &m_fA);
  SetReal("b", 1.0f, &m_fB);
  SetReal("t1", 0.0f, &m_fT1);
  SetReal("t2", 1.0f, &m_fT2);
  SetI32("interpolation", 0, &m_iInterpolation);
  SetBool("adjust", false, &m_bAdjust);
}

// Delegating to the default constructor first puts "channel" after the shared parameters.
CDBMenuTransitionAnimBase::CDBMenuTransitionAnimBase(i32 channel) : CDBMenuTransitionAnimBase() {
  // No member is bound here, so the value has to be read through the parameter.
  SetI32("channel", channel);
}

TSmartPtr<CDBNode> CDBMenuTransitionAnimBase::Allocate() const { return AllocateNode<CDBMenuTransitionAnimBase>(); }
// Each channel kind needs its own override: the inherited one would make a plain base node, which
// has no "channel" parameter.
TSmartPtr<CDBNode> CDBTransitionPOS_X::Allocate() const { return AllocateNode<CDBTransitionPOS_X>(); }
TSmartPtr<CDBNode> CDBTransitionPOS_Y::Allocate() const { return AllocateNode<CDBTransitionPOS_Y>(); }
TSmartPtr<CDBNode> CDBTransitionANGLE::Allocate() const { return AllocateNode<CDBTransitionANGLE>(); }
TSmartPtr<CDBNode> CDBTransitionALPHA::Allocate() const { return AllocateNode<CDBTransitionALPHA>(); }

void CDBMenuTransitionAnimBase::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }
// ms_ClassRecord here is this class's own. Without its own RegisterKind, a call through the
// derived class would compile but register the base's record instead.
void CDBTransitionPOS_X::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }
void CDBTransitionPOS_Y::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }
void CDBTransitionANGLE::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }
void CDBTransitionALPHA::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

// --- The owners ------------------------------------------------------------------------

CDBMenuNodeTransition::CDBMenuNodeTransition() { SetString("node", "", &m_sNode); }
TSmartPtr<CDBNode> CDBMenuNodeTransition::Allocate() const { return AllocateNode<CDBMenuNodeTransition>(); }
void CDBMenuNodeTransition::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBMenuItemTransition::CDBMenuItemTransition() { SetString("item", "", &m_sItem); }
TSmartPtr<CDBNode> CDBMenuItemTransition::Allocate() const { return AllocateNode<CDBMenuItemTransition>(); }
void CDBMenuItemTransition::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

// A kind added to this file needs its own call here, or this function leaves it unregistered.
void RegisterMenuTransitionKinds(CDBManager& database) {
  CDBMenuTransitionAnimBase::RegisterKind(database);
  CDBTransitionPOS_X::RegisterKind(database);
  CDBTransitionPOS_Y::RegisterKind(database);
  CDBTransitionANGLE::RegisterKind(database);
  CDBTransitionALPHA::RegisterKind(database);
  CDBMenuNodeTransition::RegisterKind(database);
  CDBMenuItemTransition::RegisterKind(database);
}

}  // namespace vost
