// Fuzz target: an object file read into a database registry.
//
// Input: the whole file. What CObjectStream::ReadRoot gives back is written
// out again and read once more: the second object must equal the first (for
// values), so a reader never builds what its own writer cannot store. Values
// are also printed, which walks their text forms. Nothing allocated may be
// kept once the objects are gone.

#include "common/FuzzCheck.h"
#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "database/VariantFactory.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/Variant.h"

#include <cstdint>
#include <cstdlib>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr u32 kDatabaseFileTag = 0xDA7ABA5E;
constexpr u32 kDatabaseVersion = 0x10000;

/// The kinds the registry knows: every value kind. Database nodes, whose
/// records nest others, are read in a real database by DatabaseFile.cpp.
void RegisterKinds(CObjectRegistry& registry) { CVariantFactory::RegisterAllTypes(registry); }

void Exercise(const CSerializable* object) {
  const CVariant* value = KindCast<CVariant>(object);
  if (!value) return;
  (void)value->ToString();
  (void)value->ToStringW();
}

void CheckRewrite(CObjectRegistry& registry, const CSerializable* object) {
  CMemoryStream written;
  if (!CObjectStream::WriteRoot(&registry, object, &written)) return;
  written.Seek(0, IStream::kSeekStart);
  TSmartPtr<CSerializable> again(CObjectStream::ReadRoot(&registry, &written));
  Check(again.Get() != nullptr);
  Check(again->GetClassRecord() == object->GetClassRecord());
  const CVariant* value = KindCast<CVariant>(object);
  if (value) Check(value->Equals(KindCast<CVariant>(again.Get())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const i64 blocks = GetLiveBlockCount();
  {
    CObjectRegistry registry(kDatabaseFileTag, kDatabaseVersion, kDatabaseVersion);
    RegisterKinds(registry);
    CStream stream(const_cast<u8*>(data), static_cast<u32>(size), false);
    TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&registry, &stream));
    Check(stream.Tell() <= stream.GetLength());
    if (object) {
      Exercise(object.Get());
      CheckRewrite(registry, object.Get());
    }
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
