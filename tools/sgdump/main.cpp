// sgdump: prints the object tree of a scene-graph resource file, one object a
// line, as the scene graph's debug print writes it.
//
//   sgdump [-s] [-m] FILE
//
// -s adds the local and world translations and the local bound of every
// spatial object, -m a line for each property entry. The file is read with a
// resource factory that knows the scene graph's kinds; records of kinds it
// does not know are skipped. Exit status: 0 printed, 1 the file could not be
// read or its root is no scene-graph object, 2 usage.

#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"
#include "scenegraph/SGHolders.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGUtil.h"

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

  RegisterSceneGraphFactoryHolders();
  CFactoryContext factory;
  CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
  TSmartPtr<CSerializable> root(CObjectStream::ReadRoot(&factory.m_Registry, &stream));
  CSGObject* tree = KindCast<CSGObject>(root.Get());
  if (!tree) {
    std::fprintf(stderr, "sgdump: %s holds no readable scene-graph object\n", path);
    return 1;
  }
  CDumpLog log;
  SG::DebugPrint(tree, &log, spatial, properties, 0);
  return 0;
}
