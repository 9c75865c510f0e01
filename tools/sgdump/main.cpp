// sgdump: prints what a resource file holds, as the engine reads it: the
// object tree of a scene-graph file, one object a line, as the scene graph's
// debug print writes it; or one line for a mesh, an animation or a collision
// with its counts (any other root: its class name).
//
//   sgdump [-s] [-m] FILE
//
// -s adds the local and world translations and the local bound of every
// spatial object, -m a line for each property entry. The file is read with a
// resource factory that knows every kind and holder the engine registers
// (its kind table), the base render device (buffers in system memory, no
// drawing) for the meshes' streams and the base texture class for their
// textures; records of kinds it does not know are skipped. Every object line
// starts with its class name in brackets, after two blanks per level.
// Exit status: 0 printed, 1 the file could not be read or holds no object,
// 2 usage.

#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"
#include "kinds/EngineDBKinds.h"
#include "render/IndexStream.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexStream.h"
#include "scenegraph/AnimationData.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGUtil.h"
#include "world/StaticCollision.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace vost;

/// Writes to stdout with the debug print's "\r\n" line ends turned into "\n".
class CDumpLog : public CStdoutLog {
 protected:
  void Put(const char* text, size_t length) override {
    for (size_t i = 0; i < length; ++i) {
      if (text[i] != '\r') std::fputc(text[i], stdout);
    }
  }
};

int Usage() {
  std::fprintf(stderr, "usage: sgdump [-s] [-m] FILE\n");
  return 2;
}

void RegisterBaseTextureClass(CObjectRegistry& registry) { registry.Insert(&CTexture::ms_ClassRecord); }

void PrintMesh(const CPolyMesh& mesh) {
  u32 vertices = 0;
  u32 indices = 0;
  for (u32 i = 0; i < mesh.GetVertexStreamCount(); ++i) vertices += mesh.GetVertexStream(i)->m_uCount;
  for (u32 i = 0; i < mesh.GetIndexStreamCount(); ++i) indices += mesh.GetIndexStream(i)->m_uCount;
  std::printf("[%s] vertex streams %u (%u vertices), index streams %u (%u indices), parts %u, materials %u\n",
              mesh.GetRTTI()->m_pszName, mesh.GetVertexStreamCount(), vertices, mesh.GetIndexStreamCount(), indices,
              mesh.GetPartCount(), mesh.m_spMaterials ? mesh.m_spMaterials->GetCount() : 0u);
}

void PrintAnimation(const CAnimationData& data) {
  std::printf("[%s] rate %.2f, first frame %u, frames %u, tracks %u\n", data.GetRTTI()->m_pszName, data.m_fRate,
              data.m_uFirstFrame, data.m_uFrameCount, data.m_aTracks.GetCount());
  for (const SAnimTrack& track : data.m_aTracks) {
    std::printf("  track '%s' type %u, flags 0x%x, targets %u\n", track.m_strName.GetCStr(), track.m_uType,
                track.m_uFlags, track.m_aTargets.GetCount());
  }
}

void PrintCollision(const CStaticCollision& collision) {
  std::printf("[%s] cells %u, indices %u, candidates %u\n", collision.GetRTTI()->m_pszName, collision.GetCellCount(),
              collision.GetIndexCount(), collision.GetCandidateCount());
}

void Print(CSerializable& root, bool spatial, bool properties) {
  if (CSGObject* tree = KindCast<CSGObject>(&root)) {
    CDumpLog log;
    SG::DebugPrint(tree, &log, spatial, properties, 0);
  } else if (const CPolyMesh* mesh = KindCast<CPolyMesh>(&root)) {
    PrintMesh(*mesh);
  } else if (const CAnimationData* data = KindCast<CAnimationData>(&root)) {
    PrintAnimation(*data);
  } else if (const CStaticCollision* collision = KindCast<CStaticCollision>(&root)) {
    PrintCollision(*collision);
  } else {
    std::printf("[%s]\n", root.GetRTTI()->m_pszName);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool spatial = false;
  bool properties = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-s") == 0) {
      spatial = true;
    } else if (std::strcmp(argv[i], "-m") == 0) {
      properties = true;
    } else if (argv[i][0] == '-' || path) {
      return Usage();
    } else {
      path = argv[i];
    }
  }
  if (!path) return Usage();

  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "sgdump: cannot open %s\n", path);
    return 1;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() > 0x7FFFFFFF) {
    std::fprintf(stderr, "sgdump: %s is too large\n", path);
    return 1;
  }

  RegisterEngineDBKinds();
  RegisterEngineFactoryHolders();
  CFactoryHolders::SetTextureClassRegistrar(&RegisterBaseTextureClass);
  CRenderDevice device;
  CRenderDevice::Set(&device);
  int status = 0;
  {
    CFactoryContext factory;
    CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
    TSmartPtr<CSerializable> root(CObjectStream::ReadRoot(&factory.m_Registry, &stream));
    if (root) {
      Print(*root, spatial, properties);
    } else {
      std::fprintf(stderr, "sgdump: %s holds no object the engine reads\n", path);
      status = 1;
    }
  }
  CRenderDevice::Set(nullptr);
  return status;
}
