// Seeds of the targets that read what a level is made of: scene files (the
// sample level and door of sgbuild, a portal culler, a bare tree, a static
// collision), material arrays of the three kinds, stored textures that the
// texture manager loads, font definitions and world messages from peers.
// Each is made with the engine's own writer of that input.

#include "CollisionBuilder.h"
#include "SampleLevel.h"
#include "Seeds.h"
#include "common/NetRoom.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/ChunkWriter.h"
#include "foundation/FourCC.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "kinds/EngineDBKinds.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"
#include "shaders/AppRenderMaterialArray.h"
#include "world/SGPortalCuller.h"
#include "world/SGProjector.h"
#include "world/WorldMsg.h"

#include <string>
#include <vector>

namespace vost::fuzz {

namespace {

using Bytes = std::vector<u8>;

// The bytes are copied out, so the result stays valid after the local stream of the caller is
// gone.
Bytes Contents(const CMemoryStream& stream) { return Bytes(stream.GetData(), stream.GetData() + stream.GetLength()); }

/// `object` as a resource file at `version`.
Bytes ResourceFile(CFactoryContext& context, const CSerializable& object, u32 version = CFactoryContext::kVersion) {
  CMemoryStream out;
  CChunkWriter writer;
  writer.SetRegistry(&context.m_Registry);
  // Begin puts the tag and `version` at the head of the file, so it has to come before the object.
  // Passing an older version is how the callers get a file for the reader's older paths.
  writer.Begin(&out, CFactoryContext::kFileTag, version);
  CObjectStream::WriteObject(&context.m_Registry, &object, writer);
  return Contents(out);
}

/// A resource file holding one stored texture: flags, then the file name.
Bytes TextureFile(u32 flags, const char* name) {
  // The body goes to a stream of its own first, because the record's length stands in front of it
  // and is known only once the flags and the name are written.
  CMemoryStream body;
  CChunkWriter bodyWriter;
  bodyWriter.Attach(&body);
  bodyWriter.WriteU32(flags);
  bodyWriter.WriteString(String(name));
  CMemoryStream out;
  CChunkWriter writer;
  writer.Begin(&out, CFactoryContext::kFileTag, CFactoryContext::kVersion);
  // The record is the tag, the body's length in bytes, then the body; the length counts neither
  // itself nor the tag.
  writer.WriteU32(FourCC("TEXT"));
  writer.WriteU32(body.GetLength());
  writer.Write(body.GetData(), body.GetLength());
  return Contents(out);
}

/// A stored texture named `name`, read back through `context`.
TSmartPtr<CTexture> Texture(CFactoryContext& context, const char* name) {
  // The stream reads straight from `file`, so the bytes must outlive it. ReadRoot looks kinds up
  // in the context's registry, which is why MakeSceneSeeds inserts the CTexture class record
  // before anything calls this.
  Bytes file = TextureFile(kTextureLinear, name);
  CStream stream(file.data(), static_cast<u32>(file.size()), false);
  TSmartPtr<CSerializable> object(CObjectStream::ReadRoot(&context.m_Registry, &stream));
  return TSmartPtr<CTexture>(KindCast<CTexture>(object.Get()));
}

TSmartPtr<CSGSpatial> Spatial(const char* name, const Vec3& position, float radius) {
  TSmartPtr<CSGSpatial> spatial(new CSGSpatial());
  spatial->SetNameFromCString(name);
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = position;
  spatial->m_Spatial.SetLocalTransform(transform);
  // Only the radius is set; the sphere's centre stays as the constructor left it.
  spatial->m_Spatial.m_Local.m_Sphere.m_fRadius = radius;
  return spatial;
}

/// Two rooms along Z (z 0 to 10 and 10 to 20) joined by a 2 x 2 door, with
/// an object in each room.
TSmartPtr<CSGPortalCuller> PortalRooms() {
  TSmartPtr<CSGPortalCuller> culler(new CSGPortalCuller());
  culler->SetNameFromCString("rooms");
  auto sector = [&](float z0, float z1) {
    SPortalRecord& record = *culler->m_aRecords.AppendNew();
    // Taken before the planes are appended, so it is the index of this room's own first plane: 0
    // for the first room and 6 for the second.
    record.m_uFirstPlane = static_cast<u16>(culler->m_aPlanes.GetCount());
    record.m_uPlaneCount = 6;
    // The normals point inwards, and a point p is inside where n·p + d >= 0 for all six planes.
    // For the room from 10 to 20 the last two give z - 10 >= 0 and 20 - z >= 0; x and y run from
    // -5 to 5.
    const CSGPortalCuller::SPlane planes[6] = {{{1, 0, 0}, 5},  {{-1, 0, 0}, 5},  {{0, 1, 0}, 5},
                                               {{0, -1, 0}, 5}, {{0, 0, 1}, -z0}, {{0, 0, -1}, z1}};
    for (const CSGPortalCuller::SPlane& plane : planes) culler->m_aPlanes.Append(plane);
  };
  sector(0, 10);
  // The records end up as 0 the first room, 1 the door, 2 the second room, and the link table
  // below relies on that order. The reference is last used before sector() appends another record
  // to the same array.
  SPortalRecord& door = *culler->m_aRecords.AppendNew();
  door.m_uFlags = CSGPortalCuller::kPortal;
  // The door lies in z = 10, the plane both rooms share.
  culler->m_aQuads.Append(SPortalQuad{{{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}}});
  sector(10, 20);
  // A room links to the door's record, and the door links to both rooms. The second number in the
  // rows for the rooms is padding that `counts` keeps out.
  const u16 links[3][2] = {{1, 0}, {0, 2}, {1, 0}};
  const u16 counts[3] = {1, 2, 1};
  for (u32 i = 0; i < 3; ++i) {
    // The links are packed into one array, 1, 0, 2, 1, so the first links of the three records are
    // 0, 1 and 3.
    culler->m_aRecords[i].m_uFirstLink = static_cast<u16>(culler->m_auLinks.GetCount());
    culler->m_aRecords[i].m_uLinkCount = counts[i];
    for (u16 k = 0; k < counts[i]; ++k) culler->m_auLinks.Append(links[i][k]);
  }
  // This object is in the first room, to the side of the door, whose opening ends at x = 1. The
  // next one is in the second room, straight behind the opening.
  culler->AddChild(Spatial("near", {3, 0, 8}, 0.5f).Get());
  culler->AddChild(Spatial("through", {0, 0, 15}, 0.5f).Get());
  return culler;
}

TSmartPtr<CSGGroup> Tree() {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("root");
  root->SetI32("hp", 5);
  // The middle node gets no name, so the file also has an unnamed node between two named ones.
  TSmartPtr<CSGNode> node(new CSGNode());
  TSmartPtr<CSGSpatial> leaf = Spatial("a", {1, 2, 3}, 1.5f);
  leaf->m_uiLayerMask = 2;
  leaf->SetHidden(true);
  node->AddChild(leaf.Get());
  root->AddChild(node.Get());
  return root;
}

/// A ground-anchored drop shadow 2 above the floor, and a plain light-map
/// projector, both with a texture.
TSmartPtr<CSGGroup> Projectors(CFactoryContext& context) {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("shadows");
  // The mode also picks the name and the place: the nonzero one becomes "blob" at z = 1, and 0
  // becomes "lightmap" at z = -3.
  for (const u32 mode : {CSGProjector::kGroundAnchored, 0u}) {
    TSmartPtr<CSGProjector> projector(new CSGProjector());
    projector->SetNameFromCString(mode ? "blob" : "lightmap");
    projector->SetProjectionMode(mode);
    projector->m_spTextures[0] = Texture(context, "textures/shadow.png");
    // Only the upper corner is set; the lower one keeps its constructed value.
    projector->m_Spatial.m_Box.m_vMax = {1.5f, 1, 1.5f};
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = {1, 2, mode ? 1.0f : -3.0f};
    projector->m_Spatial.SetLocalTransform(transform);
    root->AddChild(projector.Get());
  }
  return root;
}

void MakeSceneFileSeeds(CFactoryContext& context) {
  // The temporary smart pointer lives until the whole statement ends, so the tree stays alive
  // while ResourceFile writes it.
  SaveSeed("SceneFile", "sample-level", ResourceFile(context, *sgbuild::BuildRoom()));
  SaveSeed("SceneFile", "sample-door", ResourceFile(context, *sgbuild::BuildDoor()));
  SaveSeed("SceneFile", "portal-rooms", ResourceFile(context, *PortalRooms()));
  SaveSeed("SceneFile", "tree", ResourceFile(context, *Tree()));
  SaveSeed("SceneFile", "projectors", ResourceFile(context, *Projectors(context)));
  // A ground triangle and a wall, in cells of 2 units.
  const std::vector<sgbuild::STriangle> triangles = {{{{0, 0, 0}, {0, 0, 4}, {4, 0, 0}}},
                                                     {{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}}};
  // The box from -1 to 5 is 6 units a side, three cells of 2, and leaves a margin of 1 around the
  // triangles, which start at 0 and reach 4 at most.
  TSmartPtr<CStaticCollision> collision = sgbuild::BuildStaticCollision(triangles, {2, 2, 2}, {-1, -1, -1}, {5, 5, 5});
  // When the builder returns no collision, this seed is left out.
  if (collision) SaveSeed("SceneFile", "collision", ResourceFile(context, *collision));
}

// Sets just the fields that the three kinds of entry share; callers add those of the derived kinds
// afterwards. Colour and blend mode are the same for every entry, even where the flags lack
// kMaterialUseColor.
void FillEntry(CRenderMaterial& entry, const TSmartPtr<CTexture>& texture, u16 flags) {
  entry.m_spTexture = texture;
  entry.m_uFlags = flags;
  entry.m_uColor = 0x80FF4020;
  entry.m_eBlendMode = 1;
}

void MakeMaterialSeeds(CFactoryContext& context) {
  const TSmartPtr<CTexture> texture = Texture(context, "textures/wall.png");
  CRenderMaterialArray current;
  // Resize comes first, as the entries filled below have to exist.
  current.Resize(2);
  FillEntry(*current.GetEntry(0), texture, kMaterialUseColor | kMaterialTransparent | kMaterialLate);
  // An entry without a texture: nullptr turns into an empty smart pointer.
  FillEntry(*current.GetEntry(1), nullptr, kMaterialTwoSided);
  current.GetEntry(1)->m_uContextTexture = 3;
  current.GetEntry(1)->m_Params.m_aValues.Append(7);
  SaveSeed("MaterialArray", "current", ResourceFile(context, current));

  CLegacyMaterialArray legacy;
  legacy.Resize(1);
  FillEntry(*legacy.GetEntry(0), texture, kMaterialScrollUV | kMaterialBend);
  // GetEntry gives the base type, so this cast holds only as long as a CLegacyMaterialArray makes
  // its entries as CLegacyMaterial. The casts for the game's array below depend on the same rule.
  static_cast<CLegacyMaterial*>(legacy.GetEntry(0))->m_vUVSpeed = {0.5f, -0.25f};
  SaveSeed("MaterialArray", "legacy", ResourceFile(context, legacy));
  // The same array again, with the version one below kPassMaskVersion, so the two files lie on
  // either side of that change.
  SaveSeed("MaterialArray", "legacy-old", ResourceFile(context, legacy, CLegacyMaterialArray::kPassMaskVersion - 1));

  CAppRenderMaterialArray game;
  game.Resize(2);
  FillEntry(*game.GetEntry(0), texture, kMaterialScrollUV);
  FillEntry(*game.GetEntry(1), texture, kMaterialScrollUV);
  // This entry scrolls with its step interval untouched, while the next one sets an interval of
  // 0.5.
  static_cast<CAppRenderMaterial*>(game.GetEntry(0))->m_vUVSpeed = {0.1f, 0};
  auto* stepped = static_cast<CAppRenderMaterial*>(game.GetEntry(1));
  stepped->m_vUVSpeed = {0.25f, 0.25f};
  stepped->m_fStepInterval = 0.5f;
  SaveSeed("MaterialArray", "game", ResourceFile(context, game));
  SaveSeed("MaterialArray", "game-before-steps",
           ResourceFile(context, game, CAppRenderMaterialArray::kStepVersion - 1));
}

Bytes Prefixed(u8 first, const Bytes& rest) {
  // The braces matter: they make a vector holding the one byte `first`, where parentheses would
  // make `first` zero bytes.
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The mode byte is the device's capabilities: 0 none (everything compressed
// is converted), 1 PVRTC, 2 ETC1 only.
void MakeTextureSeeds() {
  // These seeds hold only flags and a file name, no pixels; the image itself has to be found under
  // that name when the seed is read.
  SaveSeed("TextureChunk", "search-path", Prefixed(0, TextureFile(kTextureLinear, "art/rgba.pvr")));
  SaveSeed("TextureChunk", "pad-odd", Prefixed(0, TextureFile(kTexturePowerOfTwo | kTexturePad, "textures/odd.tga")));
  SaveSeed("TextureChunk", "scale-odd", Prefixed(1, TextureFile(kTexturePowerOfTwo, "odd.tga")));
  // This seed and the next differ only in the mode byte, so the same file is converted in one and
  // kept compressed in the other.
  SaveSeed("TextureChunk", "pvrtc-converted", Prefixed(0, TextureFile(0, "textures/pvrtc.pvr")));
  SaveSeed("TextureChunk", "pvrtc-kept", Prefixed(1, TextureFile(0, "textures/pvrtc.pvr")));
  SaveSeed("TextureChunk", "etc-variant", Prefixed(2, TextureFile(0, "textures/rgba.pvr")));
  SaveSeed("TextureChunk", "parent-folder", Prefixed(0, TextureFile(kTextureClampU, "dxt.dds")));
  SaveSeed("TextureChunk", "save-device", Prefixed(0, TextureFile(kTextureSecondFileSystem, "saved.tga")));
}

// "small" falls back to "cjk" and "cjk" back to "small", so following the fallbacks meets a cycle.
// "missing" names a face that is not meant to exist.
const char kFontDefs[] = R"(game
{
	fonts
	{
		small
		{
			string Fontdef = "aldrich_small"
			int Spacing = 1
			real ScaleTo = 18
			int WrapSpaceChange = -4
			int MaxDigitWidthChange = 2
			string fallback = "cjk"
		}
		title
		{
			string Fontdef = "aldrich_small"
			bool Uppercase = true
			real Scaling = 2.5
			real SpacingChange = 0.5
			int FixedWidth = 12
		}
		caps
		{
			string Fontdef = "aldrich_small"
			bool Smallcaps = true
			real SmallcapsScale = 0.7
			int SmallcapsOffsetY = -2
			real ChangeOffsetY = 1.5
			bool DebugFont = true
		}
		cjk
		{
			string Fontdef = "arial_RUSSIA"
			string fallback = "small"
		}
		missing
		{
			string Fontdef = "no_such_face"
		}
	}
}
)";

// The 1 taken off drops the terminating zero. This needs kFontDefs to be an array, since sizeof a
// pointer would give the wrong length.
void MakeFontSeeds() { SaveSeed("FontDefs", "game-fonts", Bytes(kFontDefs, kFontDefs + sizeof kFontDefs - 1)); }

/// One record of the world-message target: the sending player, the count,
/// the bytes the world's dispatch sends.
void AppendRecord(Bytes& out, u8 player, CObjectRegistry* registry, const CWorldMsg& message) {
  CMemoryStream stream(1024);
  CChunkWriter writer;
  writer.Attach(&stream);
  CObjectStream::WriteObject(registry, &message, writer);
  // The record is ended before its length is taken, so the count covers everything the writer puts
  // out.
  writer.End();
  const u32 count = stream.GetLength();
  out.push_back(player);
  // The count is 16 bits, low byte first: 300 bytes would be stored as 0x2C, 0x01. A message must
  // therefore stay below 65536 bytes.
  out.push_back(static_cast<u8>(count));
  out.push_back(static_cast<u8>(count >> 8));
  out.insert(out.end(), stream.GetData(), stream.GetData() + count);
}

void MakeWorldMessageSeeds() {
  CDBManager database;
  RegisterWorldMessages(&database);
  // The registry comes from `database`, which has to outlive every AppendRecord call below.
  CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldmsg");

  WMsg_Stream stream(CWorldMsg::kSend | CWorldMsg::kDeliver);
  // The bits from 16 up hold the sending player, counted from 1, while the record's player byte
  // counts from 0: 0x020001 is player 2, whose byte is 1.
  stream.SetSender(0x020001);
  stream.SetTarget(0x000001);
  // The payload is a bare sequence of values, so a reader has to take them in this same order.
  stream.GetWriter().WriteU32(42);
  stream.GetWriter().WriteString(String("hello"));
  stream.GetWriter().WriteVec3({1, 2, 3});
  WMsg_Spawn spawn;
  spawn.SetSender(0x000001);
  spawn.SetTarget(0x030001);
  spawn.GetInstance().m_strName = "renamed";
  spawn.GetInstance().m_Transform.Translation() = {4, 5, 6};
  spawn.GetInstance().m_uiInstanceFlags = 3;
  // The base message, with a sender and a target but nothing added.
  CWorldMsg plain;
  plain.SetSender(0x030001);
  plain.SetTarget(0x020001);

  Bytes owned;
  AppendRecord(owned, 1, registry, stream);
  AppendRecord(owned, 0, registry, spawn);
  AppendRecord(owned, 2, registry, plain);
  SaveSeed("WorldMessage", "owned-senders", owned);
  // Player 3 claims player 2's object, and a host-only message goes out.
  Bytes spoofed;
  AppendRecord(spoofed, 2, registry, stream);
  WMsg_Stream hostOnly(CWorldMsg::kSend | CWorldMsg::kDeliver | CWorldMsg::kScopeHost);
  // The sender does match player byte 2 here, so only the host scope sets this record apart.
  hostOnly.SetSender(0x030001);
  hostOnly.SetTarget(0x020001);
  AppendRecord(spoofed, 2, registry, hostOnly);
  SaveSeed("WorldMessage", "spoofed-and-scoped", spoofed);
}

}  // namespace

void MakeSceneSeeds() {
  RegisterEngineFactoryHolders();
  // The base device keeps vertex and index data in memory, all a writer needs.
  CRenderDevice device;
  CRenderDevice::Set(&device);
  {
    // The inner block destroys the context, and what it holds, before the device is unset.
    CFactoryContext context;
    context.m_Registry.Insert(&CTexture::ms_ClassRecord);
    CAppRenderMaterialArray::Register(context);
    MakeSceneFileSeeds(context);
    MakeMaterialSeeds(context);
  }
  // The device is a local, so the global pointer to it is cleared before this function returns.
  // The seeds that follow are made without a device.
  CRenderDevice::Set(nullptr);
  MakeTextureSeeds();
  MakeFontSeeds();
  MakeWorldMessageSeeds();
}

}  // namespace vost::fuzz
