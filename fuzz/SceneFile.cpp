// Fuzz target: a scene-graph or mesh file through the resource factory with
// every kind the scene graph registers (meshes, material arrays, poly shapes,
// markers, lights, text, curves, collision holders, controllers) and the
// stored texture.
//
// Input: the whole file. The base render device holds the streams. What is
// read is culled and drawn (every mesh below a poly shape submits its parts
// or draw lists, animation ticks once), then written and read again: the
// same class must come back. Nothing allocated may be kept once the objects
// are gone.

#include "common/FuzzCheck.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/WeakPtr.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGHolders.h"
#include "scenegraph/SGObject.h"

#include <cstdint>
#include <memory>

using namespace vost;
using vost::fuzz::Check;

namespace {

void Exercise(CSerializable* object) {
  CSGCullContext context;
  if (CPolyMesh* mesh = KindCast<CPolyMesh>(object)) {
    mesh->Update(0.1f);
    mesh->Render(nullptr, kMatrix43Identity, &context);
  }
  if (CSGObject* node = KindCast<CSGObject>(object)) {
    node->Animate(0.1f);
    node->UpdateTransformRoot(nullptr, CSGObject::kUpdateForce);
    node->Cull(nullptr, &context);
    node->Cull(nullptr, nullptr);
    node->Render();
  }
  CRenderDevice::Get()->FlushAll();
}

void CheckRewrite(CFactoryContext& context, const CSerializable* object) {
  CMemoryStream written;
  if (!CObjectStream::WriteRoot(&context.m_Registry, object, &written)) return;
  written.Seek(0, IStream::kSeekStart);
  TSmartPtr<CSerializable> again(CObjectStream::ReadRoot(&context.m_Registry, &written));
  Check(again.Get() != nullptr);
  Check(again->GetClassRecord() == object->GetClassRecord());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // Once: the holders, and the weak-reference proxy pool that bone bindings
  // and draw records make on first use and keep.
  static const bool prepared = [] {
    RegisterSceneGraphFactoryHolders();
    CSGObject probe;
    TWeakPtr<CSGObject> weak(&probe);
    return true;
  }();
  (void)prepared;
  const i64 blocks = GetLiveBlockCount();
  {
    auto device = std::make_unique<CRenderDevice>();
    CRenderDevice::Set(device.get());
    CFactoryContext context;
    context.m_Registry.Insert(&CTexture::ms_ClassRecord);
    CStream stream(const_cast<u8*>(data), static_cast<u32>(size), false);
    TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&context.m_Registry, &stream));
    Check(stream.Tell() <= stream.GetLength());
    if (object) {
      Exercise(object.Get());
      CheckRewrite(context, object.Get());
    }
    object = nullptr;
    CRenderDevice::Set(nullptr);
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
