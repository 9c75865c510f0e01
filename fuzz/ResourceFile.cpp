// Fuzz target: a resource file read through the resource factory's registry.
//
// Input: the whole file. The factory's registry holds the collision base
// ("CORE"), the stored texture ("TEXT", whose read needs the factory as the
// registry's context; no texture manager here, so no image file is opened)
// and every value kind. What is read is written again and read once more:
// the same class must come back, and a texture with the same flags and name.
// Nothing allocated may be kept once the objects are gone.

#include "common/FuzzCheck.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "render/Texture.h"

#include <cstdint>

using namespace vost;
using vost::fuzz::Check;

namespace {

void CheckRewrite(CFactoryContext& context, const CSerializable* object) {
  CMemoryStream written;
  if (!CObjectStream::WriteRoot(&context.m_Registry, object, &written)) return;
  written.Seek(0, IStream::kSeekStart);
  TSmartPtr<CSerializable> again(CObjectStream::ReadRoot(&context.m_Registry, &written));
  Check(again.Get() != nullptr);
  Check(again->GetClassRecord() == object->GetClassRecord());
  if (const CTexture* texture = KindCast<CTexture>(object)) {
    const CTexture* back = KindCast<CTexture>(again.Get());
    // Written at the newest version, so no flag is added on the way back.
    Check(back->GetFlags() == texture->GetFlags());
    Check(back->GetFileName() == texture->GetFileName());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const i64 blocks = GetLiveBlockCount();
  {
    CFactoryContext context;
    context.m_Registry.Insert(&CTexture::ms_ClassRecord);
    CStream stream(const_cast<u8*>(data), static_cast<u32>(size), false);
    TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&context.m_Registry, &stream));
    Check(stream.Tell() <= stream.GetLength());
    if (object) CheckRewrite(context, object.Get());
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
