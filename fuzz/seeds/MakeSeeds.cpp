// Writes the fuzz targets' seed corpora with the engine's own writers:
//   fuzz_make_seeds <corpus folder>
// Each target's seeds go to <corpus folder>/<target>/seed-<what>; files of
// other names (inputs that fuzzing found) are left alone. The output depends
// only on this program and on zlib's level-1 output.

#include "ArchivePacker.h"
#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "database/VariantFactory.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Variant.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantValue.h"
#include "foundation/ZStream.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vost;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<u8>;

fs::path g_Root;

void Save(const char* target, const std::string& what, const Bytes& bytes) {
  const fs::path folder = g_Root / target;
  fs::create_directories(folder);
  std::ofstream out(folder / ("seed-" + what), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Contents(const CMemoryStream& stream) { return Bytes(stream.GetData(), stream.GetData() + stream.GetLength()); }

Bytes Texty(size_t n) {
  static const char* const kWords[] = {"node ", "value = 12;\r\n", "template ", "{ ", "}; ", "colour ", "\t"};
  std::string text;
  for (u32 i = 0, state = 1; text.size() < n; ++i) {
    state = state * 1103515245u + 12345u;
    text += kWords[(state >> 16) % 7];
  }
  text.resize(n);
  return Bytes(text.begin(), text.end());
}

Bytes Compress(const Bytes& data) {
  CMemoryStream out;
  CZStream stream(&out, true, 0, 0);
  if (!data.empty()) stream.Write(data.data(), static_cast<u32>(data.size()));
  stream.Close();
  return Contents(out);
}

Bytes Prefixed(u8 first, const Bytes& rest) {
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void MakeZStreamSeeds() {
  const Bytes abc = Compress(Bytes{'a', 'b', 'c'});
  const Bytes text = Compress(Texty(20000));
  const Bytes empty = Compress(Bytes{});
  Bytes other = abc;
  other[1] = 'L';
  const Bytes bare(text.begin() + CZStream::kHeaderSize, text.end());
  // Mode bytes: bit 2 reads in pieces (bits 0-1 the size, bits 4-5 the size
  // after the rewind), bit 3 adds seeks, bit 7 sets a 3000-byte size limit;
  // without bit 2 ReadFrom loads it whole.
  Save("ZStreamRead", "abc-whole", Prefixed(0x00, abc));
  Save("ZStreamRead", "abc-pieces", Prefixed(0x04, abc));
  Save("ZStreamRead", "text-whole", Prefixed(0x00, text));
  Save("ZStreamRead", "text-pieces-seeks", Prefixed(0x2E, text));
  Save("ZStreamRead", "empty", Prefixed(0x00, empty));
  Save("ZStreamRead", "second-magic", Prefixed(0x1D, other));
  Save("ZStreamRead", "bare-whole", Prefixed(0x00, bare));
  Save("ZStreamRead", "bare-pieces-seeks", Prefixed(0xCF, bare));
}

/// One step of the chunk-value target: the operation byte, then its value.
class CValueScript {
 public:
  explicit CValueScript(bool header) {
    m_Stream.Write(header ? "\0" : "\1", 1);
    if (header)
      m_Writer.Begin(&m_Stream, FourCC("TEST"), 3);
    else
      m_Writer.Attach(&m_Stream);
  }
  CChunkWriter& Op(u8 op) {
    m_Writer.Write(&op, 1);
    return m_Writer;
  }
  Bytes Take() { return Contents(m_Stream); }

 private:
  CMemoryStream m_Stream;
  CChunkWriter m_Writer;
};

void MakeChunkSeeds() {
  CValueScript all(true);
  all.Op(0).WriteU32(0xDEADBEEF);
  all.Op(1).WriteReal(-2.5f);
  all.Op(2).WriteVec2(Vec2{1.0f, -1.0f});
  all.Op(3).WriteVec3(Vec3{1.5f, 2.5f, 3.5f});
  all.Op(4).WriteRect(Rect{0, 0, 640, 480});
  all.Op(5).WriteColor4(Color4{1, 0.5f, 0.25f, 0});
  Matrix33 m33{};
  Matrix43 m43{};
  for (int r = 0; r < 3; ++r)
    m33.rows[r] = m43.rows[r] = Vec3{r == 0 ? 1.f : 0.f, r == 1 ? 1.f : 0.f, r == 2 ? 1.f : 0.f};
  m43.rows[3] = Vec3{10, 20, 30};
  all.Op(6).WriteMatrix33(m33);
  all.Op(7).WriteMatrix43(m43);
  all.Op(8).WriteFixed(Fixed{0x18000});
  all.Op(9).WriteVec2x(ToFixed(Vec2{3, 4}));
  all.Op(10).WriteVec3x(ToFixed(Vec3{5, 6, 7}));
  all.Op(11).WriteMatrix33x(Matrix33x{});
  all.Op(12).WriteMatrix43x(Matrix43x{});
  all.Op(13).WriteString(String("player.health"));
  all.Op(14).WriteString(StringW(u"Stufe 3"));
  all.Op(15).WriteU32(4);
  all.Op(0).WriteU32(0);  // skipped over by the step before
  const u8 raw[5] = {1, 2, 3, 4, 5};
  all.Op(16 + 18 * 5).Write(raw, 5);  // a raw read of 5 bytes (operation byte 106)
  all.Op(17).Write(raw, 1);
  Save("ChunkValues", "every-value", all.Take());

  CValueScript strings(false);
  strings.Op(13).WriteString(String(""));
  strings.Op(14).WriteString(StringW(u""));
  strings.Op(13).WriteString(String(std::string(300, 'x').c_str()));
  strings.Op(14).WriteString(StringW(u"\u00e4\u00f6\u00fc"));
  Save("ChunkValues", "strings-headerless", strings.Take());

  // A value cut short: the matrix's last word is missing.
  CValueScript cut(true);
  cut.Op(7).WriteMatrix43(m43);
  Bytes bytes = cut.Take();
  bytes.resize(bytes.size() - 2);
  Save("ChunkValues", "cut-matrix", bytes);
}

constexpr u32 kDatabaseFileTag = 0xDA7ABA5E;
constexpr u32 kDatabaseVersion = 0x10000;

template <typename T>
void SetValue(CSerializable* object, const T& value) {
  if (auto* variant = KindCast<TVariant<T>>(object)) *variant->m_pValue = value;
}

template <typename T>
void SetElements(CSerializable* object, std::initializer_list<T> values) {
  if (auto* array = KindCast<TVariantArray<T>>(object)) {
    for (const T& value : values) array->m_pValue->Append(value);
  }
}

/// A value of every kind, so that each seed holds more than zero bytes.
void Fill(CSerializable* object) {
  SetValue<u64>(object, 0x0123456789ABCDEFull);
  SetValue<i64>(object, -5);
  SetValue<u32>(object, 4000000000u);
  SetValue<i32>(object, -123456);
  SetValue<u16>(object, 65535);
  SetValue<i16>(object, -300);
  SetValue<u8>(object, 200);
  SetValue<i8>(object, -100);
  SetValue<bool>(object, true);
  SetValue<float>(object, 1.25f);
  SetValue<Fixed>(object, Fixed{0x28000});
  SetValue<Vec2>(object, Vec2{-1, 2});
  SetValue<Vec3>(object, Vec3{1, 2, 3});
  SetValue<Vec2x>(object, ToFixed(Vec2{7, 8}));
  SetValue<Vec3x>(object, ToFixed(Vec3{7, 8, 9}));
  SetValue<Rect>(object, Rect{1, 2, 3, 4});
  SetValue<Color4>(object, Color4{1, 1, 0.5f, 0});
  SetValue<String>(object, String("hello"));
  SetValue<StringW>(object, StringW(u"wide"));
  SetElements<i32>(object, {1, -2, 3});
  SetElements<u32>(object, {7, 4294967295u});
  SetElements<float>(object, {0.5f, 2.0f});
  SetElements<Vec3>(object, {Vec3{1, 2, 3}});
  SetElements<String>(object, {String("ab"), String("c")});
  SetElements<StringW>(object, {StringW(u"ab"), StringW(u"")});
}

void MakeObjectSeeds() {
  CObjectRegistry registry(kDatabaseFileTag, kDatabaseVersion, kDatabaseVersion);
  CVariantFactory::RegisterAllTypes(registry);
  static const char* const kKinds[] = {
      "uint64",     "int64",        "uint",          "int",     "ushort",    "short",      "ubyte",
      "byte",       "bool",         "real",          "vec3",    "vec2",      "matrix43",   "matrix33",
      "argb",       "rect",         "string",        "stringw", "int_array", "uint_array", "real_array",
      "vec3_array", "string_array", "stringw_array", "fixed",   "vec3x",     "vec2x",      "matrix43x",
      "matrix33x",  "float",        "vec3f",         "vec2f",   "matrix43f", "matrix33f"};
  for (const char* kind : kKinds) {
    TSmartPtr<CSerializable> object = registry.CreateByName(kind);
    if (!object) {
      std::fprintf(stderr, "no kind %s\n", kind);
      continue;
    }
    Fill(object.Get());
    CMemoryStream out;
    CObjectStream::WriteRoot(&registry, object.Get(), &out);
    Save("ObjectFile", kind, Contents(out));
  }

  // The framing cases: the null object, the version marker, and an unknown
  // record skipped by its size in front of a known one.
  CMemoryStream framing;
  CChunkWriter writer;
  writer.SetRegistry(&registry);
  writer.Begin(&framing, kDatabaseFileTag, kDatabaseVersion);
  CObjectStream::WriteObject(&registry, nullptr, writer);
  Save("ObjectFile", "null-object", Contents(framing));

  CMemoryStream marked;
  writer.Begin(&marked, kDatabaseFileTag, kDatabaseVersion);
  writer.WriteU32(CObjectStream::kVersionMarker);
  writer.WriteU32(0);
  writer.SetVersioned();
  TSmartPtr<CSerializable> value = registry.CreateByName("int_array");
  Fill(value.Get());
  CObjectStream::WriteObject(&registry, value.Get(), writer);
  Save("ObjectFile", "versioned-array", Contents(marked));

  CMemoryStream unknown;
  writer.Begin(&unknown, kDatabaseFileTag, kDatabaseVersion);
  writer.WriteU32(FourCC("ZZZZ"));
  writer.WriteU32(12);
  for (u32 word : {1u, 2u, 3u}) writer.WriteU32(word);
  CObjectStream::WriteObject(&registry, value.Get(), writer);
  Save("ObjectFile", "unknown-then-array", Contents(unknown));
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void MakeArchiveSeeds() {
  const fs::path scratch = fs::temp_directory_path() / "vost_fuzz_seeds";
  fs::remove_all(scratch);
  const fs::path folder = scratch / "data";
  WriteFile(folder / "db/game.txt", Texty(3000));
  WriteFile(folder / "db/empty.txt", Bytes{});
  WriteFile(folder / "Sounds/click.raw", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  WriteFile(folder / "ui/layout.bin", Texty(700));
  for (bool compress : {false, true}) {
    tools::CArchivePacker packer;
    if (compress) packer.AddCompressPattern("*.txt");
    const fs::path archive = scratch / (compress ? "compressed.bar" : "plain.bar");
    if (!packer.Pack(folder.string(), archive.string())) {
      std::fprintf(stderr, "packing failed\n");
      continue;
    }
    Save("ArchiveIndex", compress ? "compressed" : "plain", ReadFile(archive));
  }
  fs::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  g_Root = argv[1];
  MakeZStreamSeeds();
  MakeChunkSeeds();
  MakeObjectSeeds();
  MakeArchiveSeeds();
  return 0;
}
