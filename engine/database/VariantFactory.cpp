/*
 * Fills an object registry from two constant tables that hold the addresses of the variant
 * classes' static records. The larger set builds on the smaller one, so a caller needs just one of
 * the two calls. Nothing is created or owned here: the registry receives pointers to records that
 * live as long as the program.
 */
#include "database/VariantFactory.h"

#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"

namespace vost {

void CVariantFactory::RegisterBasicTypes(CObjectRegistry& registry) {
  static const CClassRecord* const kBasic[] = {
      &CVariantUI64::ms_ClassRecord,     &CVariantI64::ms_ClassRecord,      &CVariantUI32::ms_ClassRecord,
      &CVariantI32::ms_ClassRecord,      &CVariantUI16::ms_ClassRecord,     &CVariantI16::ms_ClassRecord,
      &CVariantUI8::ms_ClassRecord,      &CVariantI8::ms_ClassRecord,       &CVariantBool::ms_ClassRecord,
      &CVariantReal::ms_ClassRecord,     &CVariantVec3::ms_ClassRecord,     &CVariantVec2::ms_ClassRecord,
      &CVariantMatrix43::ms_ClassRecord, &CVariantMatrix33::ms_ClassRecord, &CVariantColor4::ms_ClassRecord,
      &CVariantRect::ms_ClassRecord,     &CVariantString::ms_ClassRecord,   &CVariantStringW::ms_ClassRecord,
      &CVArrayI32::ms_ClassRecord,       &CVArrayUI32::ms_ClassRecord,      &CVArrayReal::ms_ClassRecord,
      &CVArrayVec3::ms_ClassRecord,      &CVArrayString::ms_ClassRecord,    &CVArrayStringW::ms_ClassRecord,
  };
  for (const CClassRecord* record : kBasic) registry.Insert(record);
}

void CVariantFactory::RegisterAllTypes(CObjectRegistry& registry) {
  // The 24 shared kinds go in first, then the ten below, which makes 34 in all.
  RegisterBasicTypes(registry);
  // A kind listed here reaches only registries filled by this function; one that databases need as
  // well belongs in kBasic.
  static const CClassRecord* const kResourceOnly[] = {
      &CVariantFixed::ms_ClassRecord,     &CVariantVec3x::ms_ClassRecord,     &CVariantVec2x::ms_ClassRecord,
      &CVariantMatrix43x::ms_ClassRecord, &CVariantMatrix33x::ms_ClassRecord, &CVariantR32::ms_ClassRecord,
      &CVariantVec3f::ms_ClassRecord,     &CVariantVec2f::ms_ClassRecord,     &CVariantMatrix43f::ms_ClassRecord,
      &CVariantMatrix33f::ms_ClassRecord,
  };
  for (const CClassRecord* record : kResourceOnly) registry.Insert(record);
}

}  // namespace vost
