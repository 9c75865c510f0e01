#pragma once

// CDBTemplate: a database node that defines a node kind at run time. Database
// text declares one with a name and a four-character serial ("serial_id"),
// gives it parameters, and from then on the name is a kind: creating a node of
// it makes a CDBTemplateInstance that starts with copies of the template's
// parameters. The kind sits in the same class registry as the compiled kinds,
// so instances are made by kind name from text and by tag from object files.
//
// The kind record is embedded in the template. RegisterKind fills it (tag from
// the serial, kind name copied from the node's name at that moment, so a later
// rename leaves the kind alone) and inserts it. A template answers
// GetClassRecord with that record, so a registered template and its instances
// are stored under the serial tag (and read back as instances); an
// unregistered one has tag 0. Destroying a registered template removes its kind
// from the registry it was inserted into; a registry that goes first must tell
// its templates (ForgetKinds).
//
// CDBTemplateInstance: a node holding a counted reference to its template
// (keeping template and kind alive) and, from construction on, its own copies
// of the template's parameters. Neither children nor later changes of the
// template reach it.
//
// Allocates what CDBNode allocates, plus the kind name's text. Main thread
// only.

#include "database/DBNode.h"
#include "database/ObjectRegistry.h"
#include "foundation/String.h"

namespace vost {

class CDBManager;
class CDBTemplate;

/// A template's kind record: a class record that knows its template, which
/// its creators need to make instances.
struct SDBTemplateKind : CClassRecord {
  CDBTemplate* m_pTemplate;
};

class CDBTemplate : public CDBNode {
  VOST_DECLARE_RTTI()

 public:
  /// The record of templates themselves: "DBTE", "template".
  static CClassRecord ms_ClassRecord;
  /// The parameter that carries the serial until the kind is registered.
  static constexpr const char* kSerialParam = "serial_id";

  /// An unregistered template (tag 0, no kind name) with an empty "serial_id".
  CDBTemplate();
  /// Removes the kind from its registry when registered.
  ~CDBTemplate() override;

  /// Registers the record of templates with `database`.
  static void Register(CDBManager& database);

  /// Makes the template's name a kind of `registry`, under the tag spelt by
  /// the first four characters of "serial_id". False, leaving the template
  /// unregistered, when it is registered already, when the serial has fewer
  /// than four characters or its first four are zero bytes (tag 0, the mark
  /// of no kind), or when the registry has a class with that tag (the serial
  /// stays, for a later try). On success "serial_id" is removed.
  bool RegisterKind(CObjectRegistry& registry);
  bool IsRegistered() const { return m_pRegistry != nullptr; }
  /// The embedded kind record (tag 0 while unregistered).
  const SDBTemplateKind& GetKindRecord() const { return m_KindRecord; }

  /// Unregisters every template kind that `registry` holds, for a registry
  /// that is about to go away; the templates stay, unregistered.
  static void ForgetKinds(CObjectRegistry& registry);

  const CClassRecord* GetClassRecord() const override { return &m_KindRecord; }
  TSmartPtr<CDBNode> Allocate() const override;

 private:
  void ResetKind();

  SDBTemplateKind m_KindRecord;
  String m_strKindName;
  /// The registry the kind is inserted into, while it is.
  CObjectRegistry* m_pRegistry = nullptr;
};

class CDBTemplateInstance : public CDBNode {
  VOST_DECLARE_RTTI()

 public:
  /// An unnamed node with deep copies of `tmpl`'s parameters, holding `tmpl`
  /// (which may be null: then a plain empty node).
  explicit CDBTemplateInstance(CDBTemplate* tmpl);
  ~CDBTemplateInstance() override;

  CDBTemplate* GetTemplate() const { return m_spTemplate.Get(); }
  /// Instances alive in the process (main thread only, like the tree).
  static u32 GetLiveCount() { return ms_uLiveCount; }

  /// The template's kind record (the plain node's without a template).
  const CClassRecord* GetClassRecord() const override;
  /// A new instance of the same template.
  TSmartPtr<CDBNode> Allocate() const override;

 private:
  TSmartPtr<CDBTemplate> m_spTemplate;
  static u32 ms_uLiveCount;
};

}  // namespace vost
