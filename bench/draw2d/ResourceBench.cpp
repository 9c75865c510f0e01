// Reading resource files (the scene-graph object files the resource factory
// reads) against copying the same bytes and converting every word of them
// from 16.16 fixed point to float, which is the least a reader of a
// fixed-point file does:
//  - a level of 5000 nodes: 100 rooms of 49 nodes each (spatial nodes, a
//    marker every seventh, a light every twenty-fifth) under one group;
//  - a static collision of 100,000 triangles: a terrain of 250 x 200 quads
//    with rolling heights, in cells of 5 units, built as the level tools
//    build it (tools/sgbuild);
//  - 200 meshes of 1000 vertices (fixed-point position, normal and UV, as
//    the exporter writes them) and 1800 triangles, each under a poly shape.
// Every file is written by the engine's own writers into memory and read
// from a memory view through the factory's registry, as LoadFile reads an
// open file. Freeing what a read made is not timed.
#include "BenchRatio.h"
#include "CollisionBuilder.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "kinds/EngineDBKinds.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGCollision.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGLight.h"
#include "scenegraph/SGMeta.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kRooms = 100;
constexpr u32 kNodesPerRoom = 49;
constexpr u32 kQuadsX = 250;
constexpr u32 kQuadsZ = 200;
constexpr u32 kMeshes = 200;
constexpr u32 kMeshVertices = 1000;
constexpr u32 kMeshTriangles = 1800;
/// Fixed-point position, normal (kind 1) and first UV set (kind 1): 32 bytes.
constexpr u32 kFixedFormat = kVertexPosition3Fixed | kVertexNormalFixed | kVertexUV0Fixed;

template <typename T>
TSmartPtr<T> Named(const char* name, const Vec3& position) {
  TSmartPtr<T> object(new T());
  object->SetNameFromCString(name);
  Matrix43 m = kMatrix43Identity;
  m.Translation() = position;
  object->m_Spatial.SetLocalTransform(m);
  return object;
}

TSmartPtr<CSGObject> BuildLevel() {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("level");
  char name[32];
  for (u32 r = 0; r < kRooms; ++r) {
    std::snprintf(name, sizeof name, "room_%03u", r);
    TSmartPtr<CSGNode> room = Named<CSGNode>(name, {float(r % 10) * 20, 0, float(r / 10) * 20});
    for (u32 i = 0; i < kNodesPerRoom; ++i) {
      const Vec3 at{float(i % 7) * 2.5f, float(i % 3), float(i / 7) * 2.5f};
      std::snprintf(name, sizeof name, "room_%03u_node_%02u", r, i);
      if (i % 25 == 24) {
        TSmartPtr<CSGLight> light = Named<CSGLight>(name, at);
        light->m_uiType = 1;
        room->AddChild(light.Get());
      } else if (i % 7 == 6) {
        TSmartPtr<CSGMetaRef> marker = Named<CSGMetaRef>(name, at);
        marker->m_strRef = "crate";
        room->AddChild(marker.Get());
      } else {
        room->AddChild(Named<CSGSpatial>(name, at).Get());
      }
    }
    root->AddChild(room.Get());
  }
  return TSmartPtr<CSGObject>(root.Get());
}

float Height(float x, float z) { return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f); }

TSmartPtr<CSGObject> BuildCollision() {
  std::vector<sgbuild::STriangle> triangles;
  triangles.reserve(size_t(kQuadsX) * kQuadsZ * 2);
  for (u32 z = 0; z < kQuadsZ; ++z) {
    for (u32 x = 0; x < kQuadsX; ++x) {
      Vec3 c[4];
      for (u32 k = 0; k < 4; ++k) {
        const float px = float(x + (k == 1 || k == 2)), pz = float(z + (k >= 2));
        c[k] = {px, Height(px, pz), pz};
      }
      triangles.push_back({{c[0], c[3], c[2]}});
      triangles.push_back({{c[0], c[2], c[1]}});
    }
  }
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("terrain");
  TSmartPtr<CSGCollision> collision(new CSGCollision());
  collision->SetNameFromCString("collision");
  collision->m_spCollision =
      sgbuild::BuildStaticCollision(triangles, {5, 5, 5}, {0, -4, 0}, {float(kQuadsX), 4, float(kQuadsZ)});
  if (!collision->m_spCollision) return {};
  root->AddChild(collision.Get());
  return TSmartPtr<CSGObject>(root.Get());
}

/// One mesh: a strip of rows of 25 vertices, fixed-point words throughout.
TSmartPtr<CPolyMesh> BuildMesh(u32 seed) {
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  if (!mesh->CreateStreams(1, 1) ||
      !mesh->GetVertexStream(0)->Create(kFixedFormat, kMeshVertices, kPrimitiveTriangles, 0) ||
      !mesh->GetIndexStream(0)->Create(kDataUInt16, kMeshTriangles * 3, kPrimitiveTriangles, 0)) {
    return {};
  }
  auto* v = static_cast<i32*>(mesh->GetVertexStream(0)->Lock(0, kMeshVertices));
  if (!v) return {};
  for (u32 i = 0; i < kMeshVertices; ++i) {
    const float x = float(i % 25), y = float((i * 7 + seed) % 13) * 0.1f, z = float(i / 25);
    for (float value : {x, y, z, 0.0f, 1.0f, 0.0f, x / 25.0f, z / 40.0f}) *v++ = i32(value * 65536.0f);
  }
  mesh->GetVertexStream(0)->Unlock();
  auto* index = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, kMeshTriangles * 3));
  if (!index) return {};
  for (u32 t = 0; t < kMeshTriangles; ++t) {
    const u32 quad = t / 2, row = quad / 24, column = quad % 24, a = row * 25 + column;
    const u16 corners[2][3] = {{u16(a), u16(a + 25), u16(a + 26)}, {u16(a), u16(a + 26), u16(a + 1)}};
    for (u16 corner : corners[t % 2]) *index++ = corner;
  }
  mesh->GetIndexStream(0)->Unlock();
  mesh->m_spMaterials = new CRenderMaterialArray();
  mesh->m_spMaterials->Resize(1);
  mesh->SetPartCount(1);
  mesh->GetPart(0).m_uIndexCount = kMeshTriangles * 3;
  mesh->m_Sphere.m_vCentre = {12, 0.6f, 20};
  mesh->m_Sphere.m_fRadius = 24;
  return mesh;
}

TSmartPtr<CSGObject> BuildMeshes() {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("props");
  char name[32];
  for (u32 m = 0; m < kMeshes; ++m) {
    std::snprintf(name, sizeof name, "prop_%03u", m);
    TSmartPtr<CSGPolyShape> shape = Named<CSGPolyShape>(name, {float(m) * 30, 0, 0});
    shape->m_spMesh = BuildMesh(m);
    if (!shape->m_spMesh) return {};
    shape->m_uiLayerMask = 1;
    shape->m_Spatial.m_Local.m_Sphere = shape->m_spMesh->m_Sphere;
    root->AddChild(shape.Get());
  }
  return TSmartPtr<CSGObject>(root.Get());
}

/// The factory, its registry filled with every scene-graph and world class,
/// over the base render device (which keeps buffers in memory), and the
/// three files it wrote.
struct SResources {
  SResources() {
    RegisterEngineFactoryHolders();
    CRenderDevice::Set(&device);
    factory = new CFactoryContext();
    files[0] = Write(BuildLevel());
    files[1] = Write(BuildCollision());
    files[2] = Write(BuildMeshes());
  }
  std::vector<u8> Write(const TSmartPtr<CSGObject>& object) {
    CMemoryStream stream(1 << 20);
    if (!object || !CObjectStream::WriteRoot(&factory->m_Registry, object.Get(), &stream)) return {};
    return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength());
  }
  // Kept for the life of the process: benchmarks run after one another.
  CRenderDevice device;
  CFactoryContext* factory = nullptr;
  std::vector<u8> files[3];
};

SResources& Resources() {
  static SResources* resources = new SResources();
  return *resources;
}

const char* const kFileNames[] = {"level", "collision", "meshes"};

}  // namespace

namespace {

void ReadFile(benchmark::State& state, u32 index) {
  SResources& resources = Resources();
  std::vector<u8>& file = resources.files[index];
  if (file.empty()) return state.SkipWithError("the file was not written");
  for (auto _ : state) {
    CStream stream(file.data(), u32(file.size()), false);
    TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&resources.factory->m_Registry, &stream));
    if (!object) return state.SkipWithError("the file did not read");
    state.PauseTiming();
    object.Reset();
    state.ResumeTiming();
  }
  state.SetLabel(kFileNames[index]);
  state.SetBytesProcessed(i64(state.iterations() * file.size()));
  state.counters["file_KiB"] = double(file.size()) / 1024.0;
}

void CopyAndConvert(benchmark::State& state, u32 index) {
  const std::vector<u8>& file = Resources().files[index];
  std::vector<float> out(file.size() / 4);
  std::vector<u8> copy(file.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), file.data(), file.size());
    for (size_t i = 0; i < out.size(); ++i) {
      i32 word;
      std::memcpy(&word, copy.data() + 4 * i, 4);
      out[i] = float(word) * (1.0f / 65536.0f);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(kFileNames[index]);
  state.SetBytesProcessed(i64(state.iterations() * file.size()));
}

}  // namespace

// Argument: 0 the level, 1 the collision, 2 the meshes.
static void BM_ReadResourceFile(benchmark::State& state) { ReadFile(state, u32(state.range(0))); }
BENCHMARK(BM_ReadResourceFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

static void BM_CopyAndConvertFixed(benchmark::State& state) { CopyAndConvert(state, u32(state.range(0))); }
BENCHMARK(BM_CopyAndConvertFixed)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The meshes' goal: at most twice the copy and conversion. The level and
// the collision make what their files describe (5000 named nodes with their
// bags; 100,000 triangles with their planes and edge normals), which no
// reader of these stored forms does near a copy: their ratios are printed
// without a goal, and their goals are times, 200 ns a node and 40 ns a
// triangle.
VOST_BENCH_RATIO(BM_ReadResourceFile / 0, BM_CopyAndConvertFixed, 0);
VOST_BENCH_RATIO(BM_ReadResourceFile / 1, BM_CopyAndConvertFixed, 0);
VOST_BENCH_RATIO(BM_ReadResourceFile / 2, BM_CopyAndConvertFixed, 0.5);
VOST_BENCH_TIME_GOAL(BM_ReadResourceFile / 0, 1e-3);
VOST_BENCH_TIME_GOAL(BM_ReadResourceFile / 1, 4e-3);

// The collision on its own, against the goal it can reach in its stored
// form (at most five times the copy and conversion): the same file and work
// as BM_ReadResourceFile/1.
static void BM_ReadStaticCollision(benchmark::State& state) { ReadFile(state, 1); }
BENCHMARK(BM_ReadStaticCollision)->Unit(benchmark::kMillisecond);

static void BM_CopyAndConvertStaticCollision(benchmark::State& state) { CopyAndConvert(state, 1); }
BENCHMARK(BM_CopyAndConvertStaticCollision)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_ReadStaticCollision, BM_CopyAndConvertStaticCollision, 0.2);
