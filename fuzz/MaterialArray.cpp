// Fuzz target: a material array file ("RMAR", "LMAR" or the game's "GaRM")
// through the resource factory, its entries' textures as stored textures.
//
// Input: the whole file. What is read is updated as a frame would (a short
// step, a long one, a backwards one), every entry sets up a draw record
// against a cull context, then the array is written and read again: the same
// class with the same entry count must come back. Nothing allocated may be
// kept once the objects are gone.

#include "common/FuzzCheck.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/WeakPtr.h"
#include "render/RenderCall.h"
#include "render/Texture.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGHolders.h"
#include "scenegraph/SGObject.h"
#include "shaders/AppRenderMaterialArray.h"

#include <cstdint>

using namespace vost;
using vost::fuzz::Check;

namespace {

void Exercise(CRenderMaterialArray& materials) {
  for (const float dt : {0.016f, 2.5f, -1.0f, 1e9f}) materials.Update(dt);
  CSGCullContext context;
  for (u32 i = 0; i < materials.GetCount(); ++i) {
    CRenderMaterial* entry = materials.GetEntry(i);
    Check(entry != nullptr);
    CRenderCall record;
    materials.SetupRecord(record, *entry, &context);
    materials.SetupRecord(record, *entry, nullptr);
  }
}

void CheckRewrite(CFactoryContext& context, const CRenderMaterialArray& materials) {
  CMemoryStream written;
  if (!CObjectStream::WriteRoot(&context.m_Registry, &materials, &written)) return;
  written.Seek(0, IStream::kSeekStart);
  TSmartPtr<CSerializable> again(CObjectStream::ReadRoot(&context.m_Registry, &written));
  const CRenderMaterialArray* back = KindCast<CRenderMaterialArray>(again.Get());
  Check(back != nullptr);
  Check(back->GetClassRecord() == materials.GetClassRecord());
  Check(back->GetCount() == materials.GetCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // Once: the holders (every scene-graph kind can hold an array), and the
  // weak-reference proxy pool that some of those kinds make on first use and
  // keep.
  static const bool prepared = [] {
    RegisterSceneGraphFactoryHolders();
    CSGObject probe;
    TWeakPtr<CSGObject> weak(&probe);
    return true;
  }();
  (void)prepared;
  const i64 blocks = GetLiveBlockCount();
  {
    CFactoryContext context;
    context.m_Registry.Insert(&CTexture::ms_ClassRecord);
    CAppRenderMaterialArray::Register(context);
    CStream stream(const_cast<u8*>(data), static_cast<u32>(size), false);
    TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&context.m_Registry, &stream));
    Check(stream.Tell() <= stream.GetLength());
    if (CRenderMaterialArray* materials = KindCast<CRenderMaterialArray>(object.Get())) {
      Exercise(*materials);
      CheckRewrite(context, *materials);
    }
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
