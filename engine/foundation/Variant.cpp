/*
 * Gives the base variant the answers of an empty value, which stand for any kind that does not
 * override them. No method here looks at the variant passed in.
 */
#include "foundation/Variant.h"

namespace vost {

VOST_DEFINE_RTTI(CVariant, "CVariant", CSerializable);
// Never handed to a registry: no file or kind name makes a bare variant.
VOST_DEFINE_CLASS_RECORD(CVariant, "VARI", nullptr);

TSmartPtr<CVariant> CVariant::Clone() const { return TSmartPtr<CVariant>(); }

void CVariant::Assign(const CVariant*) {}

// Reports success for null too: with no value to hold, there is nothing to refuse.
bool CVariant::TryAssign(const CVariant*) { return true; }

bool CVariant::Equals(const CVariant*) const { return true; }

bool CVariant::Less(const CVariant*) const { return false; }

bool CVariant::IsOrdered() const { return false; }

bool CVariant::Compare(const CVariant*, u32 relation) const { return relation == kRelationAny; }

String CVariant::ToString() const { return String(); }

StringW CVariant::ToStringW() const { return StringW(); }

bool CVariant::IsString() const { return false; }

bool CVariant::IsBool() const { return false; }

float CVariant::AsFloat() const { return 0.0f; }

i32 CVariant::AsInt() const { return 0; }

}  // namespace vost
