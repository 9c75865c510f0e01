// Writes the fuzz targets' seed corpora with the engine's own writers:
//   fuzz_make_seeds <corpus folder>
// Each target's seeds go to <corpus folder>/<target>/seed-<what>; files of
// other names (inputs that fuzzing found) are left alone. The output depends
// only on this program and on zlib's level-1 output.

#include "ArchivePacker.h"
#include "Seeds.h"
#include "common/FuzzPlatform.h"
#include "common/NetRoom.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "database/VariantFactory.h"
#include "files/CollisionResource.h"
#include "files/FactoryContext.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Variant.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantValue.h"
#include "foundation/ZStream.h"
#include "render/DDSLoader.h"
#include "render/IndexStream.h"
#include "render/PVRLoader.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/TGALoader.h"
#include "render/Texture.h"
#include "render/VertexStream.h"
#include "saves/AppSave.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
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

// --- Database files and text ---------------------------------------------------------

/// Every statement form of database text, in one source that needs no file.
const char* const kTextTour = R"(// A tour of the database text.
#import "kinds.hxx"
#import "/game|level.qvb"
template weapon_def = "WPDF"
{
	int damage = 1
	real rate = 1.0
	string label = "none"
}
game
{
	int lives = 3
	uint flags = 0x10
	int64 big = -9000000000
	uint64 huge = 18446744073709551615
	real speed = 2.5
	float ratio = 50%
	bool on = true
	string title = "Say \"hi\"\tnow"
	stringw wide = "w"
	vec3 pos = 1, 2, 3
	vec2 size (4, 5)
	rect box = 0 0 10 20
	rgb tint = 0.5 0.25 1
	argb shade = 0.5, 1, 0, 0
	byte_rgb paint = 255, 128, 0
	byte_argb ghost = 128 255 255 255
	int tagged = 4 $(editor)
	"first"
	"second"
	set lives += 2; set speed -= 0.5
	/* a comment that
	   spans lines */
	# note game_seen
	~gone
}
node_lesser /game.limits { int cap = 9 }
node_greater /game.best { int score = 4 }
set /game.limits.cap -= 1
weapons
{
	weapon_def pistol = 10, 2.5
	weapon_def rifle = 30
	weapon_def pistol += 1
	node plain = 5
}
<weapons.pistol> pistol_copy = 20
armory
{
	</weapons.rifle>
	set rifle.damage = 31
	rifle { int ammo = 12 }
}
@ifdef game.on
	shown
	@ifndef game.on
		hidden
	@endif
@endif
//@ text data //@
}
)";

/// Runs database text through a parser of `database`, as the game's own.
void Parse(CDBManager& database, const char* text) {
  CDBParser parser(&database);
  CStream stream(const_cast<char*>(text), static_cast<u32>(std::strlen(text)), false);
  parser.ParseStream(&stream, 0, String("tour.hxx"));
}

/// Keeps what is logged.
class CTextLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    m_Text += buffer;
  }
  std::string m_Text;
};

Bytes Prefixed(u8 first, const std::string& text) { return Prefixed(first, Bytes(text.begin(), text.end())); }

/// The record tag of the first record tagged `from` becomes `to`.
void PatchTag(Bytes& bytes, u32 from, u32 to) {
  const u8 pattern[4] = {u8(from), u8(from >> 8), u8(from >> 16), u8(from >> 24)};
  const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
  if (at == bytes.end()) return;
  for (int i = 0; i < 4; ++i) at[i] = u8(to >> (8 * i));
}

void MakeDatabaseSeeds() {
  CDBManager database;
  Parse(database, kTextTour);
  const CDBNodePtr root = database.GetRoot();

  // A compiled file cannot carry a template: one is made here by giving the
  // template's record (the first "WPDF" one; its instances follow) the
  // template tag, with its serial, so that reading it makes the kind again.
  if (CDBNode* tmpl = root.GetNode()->FindChildByName("weapon_def")) tmpl->SetString("serial_id", "WPDF");
  CMemoryStream tree;
  database.WriteNode(&tree, root);
  Bytes withTemplate = Contents(tree);
  PatchTag(withTemplate, FourCC("WPDF"), FourCC("DBTE"));
  // Mode bit 0: outside input; bit 1: export with URLs; bit 2 unused here.
  Save("DatabaseFile", "tree", Prefixed(0x00, withTemplate));
  Save("DatabaseFile", "tree-outside", Prefixed(0x03, withTemplate));

  // Every record versioned, after the marker.
  CMemoryStream versioned;
  CChunkWriter writer;
  writer.SetRegistry(&database.GetRegistry());
  writer.Begin(&versioned, CDBManager::kFileTag, CDBManager::kFileVersion);
  writer.WriteU32(CObjectStream::kVersionMarker);
  writer.WriteU32(0);
  writer.SetVersioned();
  CObjectStream::WriteObject(&database.GetRegistry(), root.ResolveChild("game").GetNode(), writer);
  Save("DatabaseFile", "versioned-game", Prefixed(0x01, Contents(versioned)));

  // The text seeds. Mode bit 0: console mode; bit 1: echo; bit 2: fed as
  // console lines; bit 3: the export names nodes by URL.
  Save("TextParser", "tour", Prefixed(0x00, std::string(kTextTour)));
  Save("TextParser", "tour-echo", Prefixed(0x0A, std::string(kTextTour)));
  CTextLog exported;
  database.ExportText(root, &exported, true, false);
  Save("TextParser", "export", Prefixed(0x00, exported.m_Text));
  const std::string console = "set game.lives = 1\nnote \"x\"\n//@line one\nline two//@ show\nint v = 2\n{\n";
  Save("TextParser", "console", Prefixed(0x01, console));
  Save("TextParser", "console-lines", Prefixed(0x05, console));
}

// --- Saves ------------------------------------------------------------------------------

CDBNodePtr AddChild(const CDBNodePtr& parent, const char* name) {
  CDBNodePtr child(new CDBNode());
  child.GetNode()->SetName(name);
  parent.GetNode()->AttachChild(child);
  return child;
}

/// The save payload (tag, version, "/savegame") of a database whose
/// "/savegame" holds settings, a profile and a "protected" child, with
/// "client_version" `clientVersion` (0: the platform's).
Bytes SavePayload(u32 clientVersion) {
  CDBManager database;
  const CDBNodePtr saved = AddChild(database.GetRoot(), "savegame");
  AddChild(saved, "settings")->SetReal("music_volume", 0.5f);
  AddChild(saved, "protected")->SetI32("gems", 500);
  const CDBNodePtr profile = AddChild(saved, "profile");
  profile->SetString("name", "Ada");
  profile->SetUI32("chapter", 4);
  AddChild(profile, "inventory")->SetI32("potions", 3);
  TSmartPtr<CAppSave> save(new CAppSave(&database));
  CMemoryStream payload;
  CChunkWriter writer;
  writer.Begin(&payload, CAppSave::kTag, CAppSave::kVersion);
  if (clientVersion == 0) {
    save->WriteBody(writer, 0);
  } else {
    saved->SetUI32("client_version", clientVersion);
    database.WriteNode(&payload, saved);
  }
  writer.End();
  return Contents(payload);
}

Bytes Signed(const Bytes& data, const char* keyText) {
  TSmartPtr<CAppSave> save(new CAppSave(nullptr));
  save->SetIntegrityKey(String(keyText));
  CMemoryStream out;
  const CStream body(const_cast<u8*>(data.data()), static_cast<u32>(data.size()), false);
  CAppSave::WriteSignedFile(out, body, save->GetIntegrityKey());
  return Contents(out);
}

void MakeSaveSeeds() {
  const Bytes payload = SavePayload(0);
  const Bytes compressed = Compress(payload);
  // Mode bits: 0 framed and verified, 1 compressed, 2 framed and signed by
  // the target, 3 read through LoadFile.
  Save("SaveSlot", "slot", Prefixed(0x0B, Signed(compressed, fuzz::kDeviceKeyText)));
  Save("SaveSlot", "slot-other-device", Prefixed(0x03, Signed(compressed, "another device")));
  Save("SaveSlot", "compressed-signed-here", Prefixed(0x07, compressed));
  Save("SaveSlot", "payload", Prefixed(0x00, payload));
  // Mode bit 0: "/savegame" holds this device's data; bit 1: a failed read.
  Save("CloudCopy", "copy", Prefixed(0x00, payload));
  Save("CloudCopy", "copy-over-local", Prefixed(0x01, payload));
  Save("CloudCopy", "copy-newer-client", Prefixed(0x01, SavePayload(124)));
  Save("CloudCopy", "copy-failed-read", Prefixed(0x02, payload));
}

// --- Network packets --------------------------------------------------------------------

/// Everything `player`'s device sent since its log was last cleared, in order.
Bytes SentBy(fuzz::SNetPlayer& player) {
  Bytes bytes;
  for (const CLoopbackNetDevice::SSend& send : player.m_Device.GetSendLog()) {
    bytes.insert(bytes.end(), send.m_aBytes.begin(), send.m_aBytes.end());
  }
  player.m_Device.ClearSendLog();
  return bytes;
}

void MakeNetSeeds() {
  fuzz::SNetRoom room;
  CNetManager& host = room.m_Host.m_Manager;
  CNetManager& second = room.m_Second.m_Manager;
  host.WriteRoomInfo()->SetString("map", "harbour");
  host.WritePlayerInfo()->SetString("class", "medic");
  AddChild(second.WritePlayerInfo(), "gear")->SetI32("level", 3);
  room.m_Network.Pump();
  for (fuzz::SNetPlayer* player : room.m_aPlayers) player->m_Device.ClearSendLog();

  // Mode bits 0-1: the receiver (host, 2, 3); 2-3: the sender (1, 2, 3,
  // none); 4-6: the piece size (1, 2, 7, 12, 13, 512, 4108, whole); 7: the
  // room locked first.
  host.SyncRoomState(true, false, room.m_Second.m_Device.GetPlayerId());
  Save("NetPacket", "host-to-player", Prefixed(0x71, SentBy(room.m_Host)));

  second.RequestClockSync();
  second.SyncRoomState(true, true, 0);
  const u8 move[6] = {1, 0, 2, 0, 3, 0};
  room.m_Second.m_Mailbox.Send(move, sizeof move);
  const Bytes fromPlayer = SentBy(room.m_Second);
  Save("NetPacket", "player-to-host", Prefixed(0x44, fromPlayer));
  Save("NetPacket", "player-to-locked-host", Prefixed(0xC4, fromPlayer));
  Save("NetPacket", "player-to-player", Prefixed(0x56, fromPlayer));

  const u8 words[8] = {0x10, 0, 0, 0, 0x20, 0, 0, 0};
  for (const u32 id : {FourCC("cloc"), FourCC("clof"), FourCC("clrs"), FourCC("keal"), FourCC("lock"), FourCC("unlo"),
                       FourCC("what")}) {
    host.SendRaw(SNetMailboxKey{kNetTagManager, id}, words, sizeof words);
  }
  host.SendPayload(64);
  Save("NetPacket", "host-messages-bytewise", Prefixed(0x02, SentBy(room.m_Host)));
}

// An image of the format with every byte counting up from `start`, and mips
// down to 1 x 1 when asked.
TSmartPtr<CImage> CountingImage(u32 width, u32 height, u32 format, bool mips, u8 start) {
  TSmartPtr<CImage> image = new CImage(width, height, format, String("seed"));
  for (u32 i = 0; i < image->GetDataSize(); ++i) image->GetPixels()[i] = u8(start + i);
  while (mips && (width > 1 || height > 1)) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    image->AddMip(CountingImage(width, height, format, false, u8(start + width)));
  }
  return image;
}

Bytes Written(IImageLoader& loader, const TSmartPtr<CImage>& image) {
  CMemoryStream out;
  loader.Save(&out, image);
  return Contents(out);
}

// The loader is the mode byte's low bits: 0 PVR, 1 TGA, 2 DDS. PNG and JPEG
// have no writer here: their inputs are copies of the image tests' fixtures
// (fixture-* files).
void MakeImageSeeds() {
  CPVRLoader pvr;
  CTGALoader tga;
  CDDSLoader dds;
  Save("ImageFile", "pvr-rgba-mips", Prefixed(0, Written(pvr, CountingImage(8, 4, PixelFormat::RGBA8888, true, 0))));
  Save("ImageFile", "pvr-pvrtc4", Prefixed(0, Written(pvr, CountingImage(8, 8, PixelFormat::PVRTC4, false, 9))));
  Save("ImageFile", "pvr-dxt1-mips", Prefixed(0, Written(pvr, CountingImage(8, 8, PixelFormat::DXT1, true, 3))));
  Save("ImageFile", "tga-rgb", Prefixed(1, Written(tga, CountingImage(5, 3, PixelFormat::RGB888, false, 0))));
  Save("ImageFile", "tga-la", Prefixed(1, Written(tga, CountingImage(3, 2, PixelFormat::LA88, false, 7))));
  Save("ImageFile", "dds-dxt5", Prefixed(2, Written(dds, CountingImage(8, 8, PixelFormat::DXT5, false, 1))));
  Save("ImageFile", "dds-rgb565", Prefixed(2, Written(dds, CountingImage(6, 2, PixelFormat::RGB565, false, 5))));
}

/// Little-endian bytes of `value`, `count` of them.
void PutLE(Bytes& out, u32 value, u32 count) {
  for (u32 i = 0; i < count; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
}

/// A sound file: "PSND", size, header length, the header block (flag word,
/// rate, `fields`) and `data`; prefixed with the target's mode byte.
Bytes SoundFile(u8 mode, u16 flags, u16 rate, const Bytes& fields, const Bytes& data) {
  Bytes header;
  PutLE(header, flags, 2);
  PutLE(header, rate, 2);
  header.insert(header.end(), fields.begin(), fields.end());
  Bytes out = {mode, 'P', 'S', 'N', 'D'};
  PutLE(out, static_cast<u32>(2 + header.size() + data.size()), 4);
  PutLE(out, static_cast<u32>(header.size()), 2);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

/// A plate file of `version` with the given tiles {u, v, du, dv, flags,
/// name}; prefixed with the target's mode byte.
struct SPlateTileSeed {
  u32 u, v, du, dv, flags;
  const char* name;
};

Bytes PlateFile(u8 mode, u32 version, u32 options3, const std::vector<SPlateTileSeed>& tiles) {
  Bytes out = {mode, 0x54, 0x4C, 0x50, 0x42};  // 'BPLT', the top byte first
  PutLE(out, version, 4);
  PutLE(out, 256, 4);
  PutLE(out, 128, 4);
  for (u32 option : {0u, 1u, options3, 1u}) PutLE(out, option, 4);
  if (version >= 4) PutLE(out, 1, 4);
  PutLE(out, static_cast<u32>(tiles.size()), 4);
  PutLE(out, 0, 4);
  for (const SPlateTileSeed& t : tiles) {
    for (u32 word : {t.u, t.v, t.du, t.dv}) PutLE(out, word, 4);
    PutLE(out, 0, 4);
    PutLE(out, t.flags, 4);
    const size_t n = std::strlen(t.name);
    PutLE(out, static_cast<u32>(n ? n + 1 : 0), 2);
    out.insert(out.end(), t.name, t.name + n);
    if (n) out.push_back(0);
  }
  return out;
}

void MakePlateSeeds() {
  // Mode bit 0: an atlas; bit 1: the high-resolution files; bit 2: the load
  // flag.
  const std::vector<SPlateTileSeed> tiles = {{0, 0, 0x4000, 0x2000, 0, "a"},
                                             {0x4000, 0, 0x8000, 0x8000, 0x4000, "icon"},
                                             {0x8000, 0x8000, 0x800, 0x800, 0, "flatbox"},
                                             {0, 0x8000, 0x1000, 0x1000, 0, "ICON"},
                                             {0, 0, 0, 0, 0, ""}};
  Save("PlateFile", "v4-shared", PlateFile(0x00, 4, 1, tiles));
  Save("PlateFile", "v4-atlas-load-flag", PlateFile(0x05, 4, 0, tiles));
  Save("PlateFile", "v3-high-res", PlateFile(0x02, 3, 1, tiles));
  Bytes cut = PlateFile(0x00, 4, 1, tiles);
  cut.resize(cut.size() - 3);
  Save("PlateFile", "v4-cut-in-last-name", cut);
}

void MakeSoundSeeds() {
  // Mode bit 0: decode at load; 1: two output channels; 2-3: the pitch (1,
  // 0.5, 1.5, 2); 4: the output rate (22050, 44100).
  Bytes data(1500);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 37 + 11);
  Save("SoundFile", "adpcm-defaults", SoundFile(0x00, 0, 22050, {}, data));
  Save("SoundFile", "adpcm-decoded-odd-count",
       SoundFile(0x01, 0x0100, 11025, {31, 0, 0, 0}, Bytes(data.begin(), data.begin() + 64)));
  Save("SoundFile", "adpcm-looping-fast", SoundFile(0x0C, 0x0018, 22050, {4, 0, 0, 0, 60, 0, 0, 0, 1}, data));
  Save("SoundFile", "pcm16-mono", SoundFile(0x12, 0x0002, 8000, {16}, data));
  Save("SoundFile", "pcm16-stereo-to-mono", SoundFile(0x04, 0x0003, 44100, {2, 16}, data));
  // Every optional field, and a header block past the 48 bytes read.
  Bytes fields = {1, 4, 0, 1, 0, 0, 0, 0, 0xE8, 3, 0, 0, 1, 128, 1, 1, 0xE8, 3, 0, 0, 128, 0, 0xFF, 0xFF, 0x80};
  fields.resize(fields.size() + 40, 0);
  Save("SoundFile", "every-field-long-header", SoundFile(0x08, 0x0FFF, 22050, fields, data));
}

void Put(Bytes& out, const void* data, size_t n) {
  const u8* bytes = static_cast<const u8*>(data);
  out.insert(out.end(), bytes, bytes + n);
}

// A stream record's header as stored.
Bytes StreamHeader(u32 formatOrType, u32 count, u16 primitive, u16 usage) {
  Bytes out;
  Put(out, &formatOrType, 4);
  Put(out, &count, 4);
  Put(out, &primitive, 2);
  Put(out, &usage, 2);
  return out;
}

void MakeStreamSeeds() {
  CRenderDevice device;
  CRenderDevice::Set(&device);
  {
    // The particles' format and a triangle's indices, as the engine writes them.
    CVertexStream vertices;
    vertices.Create(kVertexPosition3Float | kVertexNormalFloat | kVertexColor | kVertexUV0Float, 3, kPrimitiveTriangles,
                    kUsageStatic);
    auto* v = static_cast<float*>(vertices.Lock(0, 3));
    for (u32 i = 0; i < 3 * 9; ++i) v[i] = static_cast<float>(i) * 0.5f;
    vertices.Unlock();
    CIndexStream indices;
    indices.Create(kDataUInt16, 3, kPrimitiveTriangles, 6);
    auto* n = static_cast<u16*>(indices.Lock(0, 3));
    n[0] = 0, n[1] = 1, n[2] = 2;
    indices.Unlock();
    CMemoryStream out;
    CChunkWriter writer;
    writer.Attach(&out);
    vertices.Write(writer);
    indices.Write(writer);
    Save("MeshStreams", "float-streams", Contents(out));
  }

  // Fixed-point position, normal and both UV sets (converted but the
  // second), with usage bits that do not survive; 8-bit indices.
  Bytes fixed = StreamHeader(kVertexPosition3Fixed | kVertexNormalFixed | kVertexUV0Fixed | kVertexUV1Fixed, 2,
                             kPrimitiveLines, 7);
  for (i32 word = 0; word < 2 * 10; ++word) {
    const i32 w = (word - 5) * 40000;
    Put(fixed, &w, 4);
  }
  const Bytes bytes = StreamHeader(kDataUInt8, 4, kPrimitiveLineStrip, 1);
  fixed.insert(fixed.end(), bytes.begin(), bytes.end());
  for (u8 i = 0; i < 4; ++i) fixed.push_back(i);
  Save("MeshStreams", "fixed-point", fixed);

  // A vertex count past the limit, and an index type without a size.
  Bytes refused = StreamHeader(0x3, 300001, 1, 0);
  const Bytes sizeless = StreamHeader(9, 100, 5, 0);
  refused.insert(refused.end(), sizeless.begin(), sizeless.end());
  Save("MeshStreams", "refused-count", refused);
  CRenderDevice::Set(nullptr);
}

void MakeResourceSeeds() {
  CFactoryContext context;
  context.m_Registry.Insert(&CTexture::ms_ClassRecord);
  // A texture read back from an old stream gets the mip-filter flag.
  for (const u32 version : {CFactoryContext::kVersion, 0x10011u}) {
    CMemoryStream out;
    CChunkWriter writer;
    writer.SetRegistry(&context.m_Registry);
    writer.Begin(&out, CFactoryContext::kFileTag, version);
    CMemoryStream body;
    CChunkWriter bodyWriter;
    bodyWriter.Attach(&body);
    bodyWriter.WriteU32(0x5);
    bodyWriter.WriteString(String("textures/a.png"));
    writer.WriteU32(FourCC("TEXT"));
    writer.WriteU32(body.GetLength());
    writer.Write(body.GetData(), body.GetLength());
    Save("ResourceFile", version == CFactoryContext::kVersion ? "texture" : "texture-old", Contents(out));
  }
  CMemoryStream collision;
  CCollisionResource core;
  CObjectStream::WriteRoot(&context.m_Registry, &core, &collision);
  Save("ResourceFile", "collision", Contents(collision));
  // A null reference: "#RES", skipped by its size.
  CMemoryStream null;
  CChunkWriter writer;
  writer.SetRegistry(&context.m_Registry);
  writer.Begin(&null, CFactoryContext::kFileTag, CFactoryContext::kVersion);
  context.WriteObject(nullptr, writer);
  Save("ResourceFile", "null", Contents(null));
}

}  // namespace

void fuzz::SaveSeed(const char* target, const std::string& what, const std::vector<u8>& bytes) {
  Save(target, what, bytes);
}

const char* fuzz::TextTourSeed() { return kTextTour; }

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
  fuzz::CFuzzPlatform::Get();
  MakeDatabaseSeeds();
  MakeSaveSeeds();
  MakeNetSeeds();
  MakeSoundSeeds();
  MakePlateSeeds();
  MakeStreamSeeds();
  MakeImageSeeds();
  MakeResourceSeeds();
  fuzz::MakeReaderSeeds();
  fuzz::MakeSceneSeeds();
  fuzz::MakeBusSeeds();
  return 0;
}
