// Fuzz target: a scene-graph, mesh or collision file through the resource
// factory with every kind the scene graph and the world register (meshes,
// material arrays, poly shapes, markers, lights, text, curves, collision
// holders, controllers, animations, the grid and portal cullers, the
// projector, the static collision and the triangle array) and the stored
// texture.
//
// Input: the whole file. The base render device holds the streams. What is
// read is culled and drawn (every mesh below a poly shape submits its parts
// or draw lists, animation ticks once, a culler gathers from two cameras, a
// ground-anchored projector builds its shadow from a 20 x 20 floor in the
// cull context's collision world), a static collision read is queried
// through a collision world of its own, then it is written and read again:
// the same class must come back. Nothing allocated may be kept once the
// objects are gone.

#include "CollisionBuilder.h"
#include "common/FuzzCheck.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/WeakPtr.h"
#include "kinds/EngineDBKinds.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGObject.h"
#include "world/CollisionWorld.h"
#include "world/StaticCollision.h"

#include <cstdint>
#include <memory>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

TSmartPtr<CSGCamera> MakeCamera(const Vec3& eye, const Vec3& target) {
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFar(1000.0f);
  camera->LookAtUp(eye, target, {0, 1, 0});
  camera->UpdateTransform(nullptr, 0);
  camera->UpdateFrustum();
  return camera;
}

/// Casts and volume queries through a collision world that holds it.
void Query(CStaticCollision* collision) {
  TSmartPtr<CCollisionWorld> world(new CCollisionWorld());
  if (!world->SetStaticCollision(collision)) return;
  const Vec3 points[] = {{0, 0, 0}, {5, 1, 5}, {-40, 3, 12}, {1000, -1000, 1000}};
  for (const Vec3& from : points) {
    for (const Vec3& to : points) {
      world->SegmentCast(from, to, true, true);
      SDirectionalCast cast;
      cast.m_vFrom = from;
      cast.m_vTo = to;
      cast.m_bGroupA = cast.m_bGroupB = 1;
      world->DirectionalCast(cast);
    }
    world->VolumeQuery(from, true, true, false, CCollisionWorld::kQueryExact, true, false, 4.0f);
  }
  world->Clear();
}

/// The ground projectors find: two triangles over [-10, 10] in x and z.
CCollisionWorld& Ground() {
  static CCollisionWorld* world = [] {
    auto* made = new CCollisionWorld();
    const std::vector<sgbuild::STriangle> floor = {{{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}}},
                                                   {{{-10, 0, -10}, {10, 0, 10}, {10, 0, -10}}}};
    Check(made->SetStaticCollision(sgbuild::BuildStaticCollision(floor, {5, 5, 5}, {-10, -1, -10}, {10, 5, 10}).Get()));
    return made;
  }();
  return *world;
}

void Exercise(CSerializable* object) {
  CSGCullContext context;
  context.m_pCollisionWorld = &Ground();
  if (CSGCuller* culler = KindCast<CSGCuller>(object)) {
    for (const TSmartPtr<CSGCamera>& camera : {MakeCamera({0, 1, -20}, {0, 0, 0}), MakeCamera({3, 0, 19}, {3, 0, 8})}) {
      culler->GatherVisible(camera.Get(), &context);
    }
  }
  if (CStaticCollision* collision = KindCast<CStaticCollision>(object)) Query(collision);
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
    RegisterEngineFactoryHolders();
    Ground();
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
