#pragma once

// CVariant: a small counted object that holds one typed value and knows how to
// copy, compare, print, read and write it. Every database parameter and every
// property-bag entry is a variant. The value-holding layer is TVariant<T>
// (VariantValue.h), the 28 scalar kinds are in VariantKinds.h and the six array
// kinds in VariantArray.h; the kinds are registered with an object registry by
// tag and kind name (database/VariantFactory.h).
//
// A variant accepts another only when the other's value type is its own (the
// other's type record descends from the value template's record): there is no
// conversion between value types here. The base itself holds nothing and
// answers as an empty value: equal to everything, ordered before nothing,
// printing the empty text.
//
// A kind never changes; a copy is Clone (a new default variant of the same
// kind) followed by Assign. Counted like every CRefObject; one thread at a time.

#include "foundation/Memory.h"
#include "foundation/Serializable.h"
#include "foundation/String.h"

namespace vost {

class CVariant : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  // A database holds one value object per parameter: slots of their exact
  // size spare the C library's header and rounding.
  VOST_OBJECT_SLOTS()

  /// Relations of Compare.
  static constexpr u32 kRelationAny = 0;
  static constexpr u32 kRelationLess = 1;
  static constexpr u32 kRelationGreater = 2;

  /// A new default-constructed variant of the same kind, counted once. The
  /// value is not copied. Null for the base.
  virtual TSmartPtr<CVariant> Clone() const;
  /// Copies `other`'s value when it is accepted; otherwise (also for null)
  /// does nothing.
  virtual void Assign(const CVariant* other);
  /// Assign, telling whether it copied.
  virtual bool TryAssign(const CVariant* other);
  /// Exact equality with an accepted `other`; false for null or not accepted.
  virtual bool Equals(const CVariant* other) const;
  /// For ordered kinds: this value sorts before `other`'s. False otherwise.
  virtual bool Less(const CVariant* other) const;
  virtual bool IsOrdered() const;
  /// The merge test: kRelationAny is always true; kRelationLess and
  /// kRelationGreater hold only for unequal values of an ordered kind.
  virtual bool Compare(const CVariant* other, u32 relation) const;
  virtual String ToString() const;
  virtual StringW ToStringW() const;
  /// True only for the narrow string kind.
  virtual bool IsString() const;
  /// True only for the bool kind.
  virtual bool IsBool() const;
  /// The numeric kinds' value; 0 for the others.
  virtual float AsFloat() const;
  virtual i32 AsInt() const;
};

}  // namespace vost
