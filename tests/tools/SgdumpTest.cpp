// sgdump over the data folder the project's tools build: every resource file
// in its archives (scenes, meshes, animations, collisions: every entry that
// starts with the resource file tag) is printed, and the objects printed are
// the objects the engine's reader makes of the same bytes.

#include "../foundation/ExternalTool.h"
#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "files/Archive.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "files/StdFile.h"
#include "foundation/Log.h"
#include "foundation/Stream.h"
#include "kinds/EngineDBKinds.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "scenegraph/AnimationData.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGUtil.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vost {
namespace {

using Bytes = std::vector<unsigned char>;
using test::RunTool;
using test::ScratchDir;

/// Keeps the archive listing's lines.
class CListing : public ILog {
 public:
  // The text is appended as it comes, with no separator added, so the line breaks ReadArchive
  // splits on must be in the formatted text itself. One call keeps at most 1023 characters;
  // vsnprintf cuts off the rest.
  void Write(const char* format, va_list args) override {
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    m_Text += line;
  }
  std::string m_Text;
};

/// Every entry of the archive at `path`, by name, read through the engine's
/// archive reader.
std::map<std::string, Bytes> ReadArchive(const std::filesystem::path& path) {
  std::map<std::string, Bytes> entries;
  FILE* handle = std::fopen(path.c_str(), "rb");
  EXPECT_NE(handle, nullptr) << path;
  // The EXPECT above only records the failure. An ASSERT cannot be used in a function that returns
  // a value, so the early return keeps the null handle from going further.
  if (!handle) return entries;
  TSmartPtr<IFile> file(new CStdFile(handle, true, false));
  TSmartPtr<CArchive> archive(new CArchive(path.filename().c_str()));
  CListing listing;
  // This call comes before the names are parsed: the listing it fills is the only source of entry
  // names here.
  EXPECT_TRUE(archive->ReadIndex(file.Get(), &listing)) << path;
  std::istringstream lines(listing.m_Text);
  for (std::string line; std::getline(lines, line);) {
    // "File: <name>", padded, then " Offset: ...".
    const size_t end = line.find(" Offset: ");
    if (line.rfind("File: ", 0) != 0 || end == std::string::npos) continue;
    // "File: " is 6 characters long. With "File: a.mesh   Offset: 0" the marker is found at 14,
    // the substring is "a.mesh  ", and the erase below cuts it to "a.mesh". For a name of blanks
    // only, npos + 1 wraps to 0 and the name becomes empty.
    std::string name = line.substr(6, end - 6);
    name.erase(name.find_last_not_of(' ') + 1);
    TSmartPtr<IFile> entry = archive->OpenEntry(name.c_str(), false);
    EXPECT_TRUE(entry) << name;
    if (!entry) continue;
    Bytes bytes(entry->GetSize());
    // An empty entry counts as read without touching its stream. A failed read is reported, yet
    // the entry stays in the map.
    EXPECT_TRUE(bytes.empty() || entry->GetStream()->ReadAll(bytes.data(), u32(bytes.size()))) << name;
    entries[name] = std::move(bytes);
  }
  return entries;
}

// The tag is compared lowest byte first, whatever the byte order of the host: a tag of 0x04030201
// would match the bytes 01 02 03 04. The size test stands first so that a shorter entry is never
// indexed.
bool IsResourceFile(const Bytes& bytes) {
  const u32 tag = CFactoryContext::kFileTag;
  return bytes.size() >= 4 && bytes[0] == u8(tag) && bytes[1] == u8(tag >> 8) && bytes[2] == u8(tag >> 16) &&
         bytes[3] == u8(tag >> 24);
}

/// Lines of sgdump's output that print an object: "[Class]" after the
/// indentation.
size_t CountObjectLines(const std::string& out) {
  size_t count = 0;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(' ');
    // A blank line gives npos and must not be indexed. Detail lines, such as the "track" line
    // under an animation, start with another character and are not counted.
    if (first != std::string::npos && line[first] == '[') ++count;
  }
  return count;
}

void RegisterBaseTextureClass(CObjectRegistry& registry) { registry.Insert(&CTexture::ms_ClassRecord); }

class SgdumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineDBKinds();
    RegisterEngineFactoryHolders();
    CFactoryHolders::SetTextureClassRegistrar(&RegisterBaseTextureClass);
    CRenderDevice::Set(&m_Device);
    // The context is created once the kinds, holders and device are in place, and TearDown deletes
    // it before it takes the device and holders away.
    m_pFactory = new CFactoryContext();
  }
  void TearDown() override {
    delete m_pFactory;
    CRenderDevice::Set(nullptr);
    CFactoryHolders::Clear();
  }

  /// The objects the engine's reader makes of `bytes`: every object of a
  /// scene tree, else the one root; 0 when nothing is read.
  size_t EngineObjectCount(Bytes& bytes) {
    CStream stream(bytes.data(), u32(bytes.size()), false);
    TSmartPtr<CSerializable> root(CObjectStream::ReadRoot(&m_pFactory->m_Registry, &stream));
    if (!root) return 0;
    CSGObject* tree = KindCast<CSGObject>(root.Get());
    // A root that is no scene object, such as a mesh or an animation, is one object, matching the
    // single bracketed line sgdump prints for it.
    if (!tree) return 1;
    size_t count = 0;
    // ForEach gets a lambda without captures, so the counter travels through the user pointer.
    SG::ForEach(
        tree, [](CSGObject*, void* user) { ++*static_cast<size_t*>(user); }, &count);
    return count;
  }

  CRenderDevice m_Device;
  CFactoryContext* m_pFactory = nullptr;
};

TEST_F(SgdumpTest, PrintsEveryObjectOfEveryResourceFileInTheDataFolder) {
  ScratchDir scratch;
  std::map<std::string, std::string> printed;
  for (const auto& archive : std::filesystem::directory_iterator(VOST_GAMEDATA)) {
    if (archive.path().extension() != ".bar") continue;
    for (auto& [name, bytes] : ReadArchive(archive.path())) {
      if (!IsResourceFile(bytes)) continue;
      SCOPED_TRACE(name);
      // The count of results so far names the scratch file, since entry names such as
      // "meshes/cube.mesh" contain a folder.
      const std::string path = scratch.Write(std::to_string(printed.size()) + ".res", bytes);
      const std::string out = RunTool("'" + std::string(VOST_SGDUMP) + "' '" + path + "'");  // exit 0
      const size_t expected = EngineObjectCount(bytes);
      // Without this check, an entry that both sides fail to read would pass as 0 == 0.
      EXPECT_GT(expected, 0u);
      EXPECT_EQ(CountObjectLines(out), expected) << out;
      printed[name] = out;
    }
  }

  // The three scenes, the meshes and the animation the data build writes.
  for (const char* name : {"sample_level.sg", "sample_door.sg", "sample_character.sg", "meshes/cube.mesh",
                           "meshes/floor.mesh", "anims/slide.anim"}) {
    EXPECT_EQ(printed.count(name), 1u) << name;
  }
  // A fixed number as well: the loop only shows that the tool and the engine agree, not that the
  // scene is complete.
  EXPECT_EQ(CountObjectLines(printed["sample_level.sg"]), 15u);
  // Children are indented two spaces deeper than their parent, so this text also pins 'floor'
  // directly beneath 'room'.
  EXPECT_NE(printed["sample_level.sg"].find("  [CSGGrid2Culler](  ) 'room'\n    [CSGPolyShape](  ) 'floor'\n"),
            std::string::npos)
      << printed["sample_level.sg"];
  EXPECT_NE(printed["sample_door.sg"].find("[CSGAnimation]( D) 'door'\n"), std::string::npos);
  EXPECT_NE(printed["sample_character.sg"].find("      [CSGPolyShape]( D) 'arm_mesh'\n"), std::string::npos);
  // The whole output is compared. 24 vertices are 6 faces of 4 corners each, and 36 indices are 6
  // faces of 2 triangles with 3 corners each.
  EXPECT_EQ(printed["meshes/cube.mesh"],
            "[CPolyMesh] vertex streams 1 (24 vertices), index streams 1 (36 indices), parts 1, materials 1\n");
  EXPECT_EQ(printed["meshes/floor.mesh"],
            "[CPolyMesh] vertex streams 1 (4 vertices), index streams 1 (6 indices), parts 1, materials 1\n");
  EXPECT_EQ(printed["anims/slide.anim"],
            "[CAnimationData] rate 10.00, first frame 0, frames 5, tracks 1\n"
            "  track 'POSITION' type 3, flags 0x1, targets 1\n");
}

TEST_F(SgdumpTest, AFileWithoutAnObjectFails) {
  ScratchDir scratch;
  const std::string path = scratch.Write("junk.sg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e'});
  // RunProgram hands back the exit status, which is what this test is about: 1 for a file that
  // yields no object, 2 for a call without a path.
  const test::ProgramRun junk = test::RunProgram("'" + std::string(VOST_SGDUMP) + "' '" + path + "'");
  EXPECT_EQ(junk.status, 1) << junk;
  const test::ProgramRun usage = test::RunProgram("'" + std::string(VOST_SGDUMP) + "'");
  EXPECT_EQ(usage.status, 2) << "usage" << usage;
}

}  // namespace
}  // namespace vost
