#include "draw2d/DrawPlate.h"

#include "app/EngineGameApp.h"
#include "database/DBPath.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "files/FactoryContext.h"
#include "files/FileSystem.h"
#include "foundation/Array.h"
#include "foundation/ChunkReader.h"
#include "foundation/MapPolicies.h"
#include "platform/Platform.h"
#include "render/TextureManager.h"

#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDrawPlate, "CDrawPlate", CSerializable);
VOST_DEFINE_RTTI(CTextureAtlas, "CTextureAtlas", CDrawPlate);

namespace {

/// Texture flags the plate's texture always has: clamped in u and v, full
/// colour.
constexpr u32 kBaseTextureFlags = kTextureClampU | kTextureClampV | kTextureFullColor;

struct SPlateHeader {
  u32 m_uVersion = 0;
  i32 m_iWidth = 0;
  i32 m_iHeight = 0;
  u32 m_auOptions[5] = {};
  u32 m_uTileCount = 0;
};

/// A tile read from the file, waiting for the whole file to succeed.
struct SReadTile {
  String m_sName;
  TSmartPtr<CPlateTile> m_spTile;
};

CFileSystem* GetFileDevice() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetFileDevice() : nullptr;
}

template <typename T>
bool ReadValue(CChunkReader& reader, T& value) {
  return reader.Read(&value, sizeof(T));
}

/// The header after the tag and version (which Begin read); null, or which
/// field is refused: cut short, too many tiles or option 4 zero.
const char* ReadHeader(CChunkReader& reader, SPlateHeader& header) {
  constexpr const char* kCut = "its header is cut short";
  header.m_uVersion = reader.GetVersion();
  if (!ReadValue(reader, header.m_iWidth) || !ReadValue(reader, header.m_iHeight)) return kCut;
  for (u32 i = 0; i < 4; ++i) {
    if (!ReadValue(reader, header.m_auOptions[i])) return kCut;
  }
  if (header.m_uVersion >= 4 && !ReadValue(reader, header.m_auOptions[4])) return kCut;
  u32 unused = 0;
  if (!ReadValue(reader, header.m_uTileCount) || !ReadValue(reader, unused)) return kCut;
  if (header.m_uTileCount > CDrawPlate::kMaxTiles) return "its tile count passes the most a plate holds";
  return header.m_auOptions[3] != 0 ? nullptr : "its header's fourth option is 0";
}

/// A 16.16 extent of `pixels` pixels, at `scale`, rounded to whole pixels:
/// the exact product first (64-bit), then single precision. False when the
/// result is no u16.
bool ToPixels(i32 extent, i32 pixels, float scale, u16& out) {
  const float product = static_cast<float>(static_cast<i64>(extent) * pixels);
  const float size = scale * product / 65536.0f + 0.5f;
  if (!(size >= 0.0f && size < 65536.0f)) return false;
  out = static_cast<u16>(static_cast<u32>(size));
  return true;
}

/// Null, or which field of the tile is refused.
const char* ReadTile(CChunkReader& reader, const SPlateHeader& header, float scale, CDrawPlate* plate, SReadTile& out) {
  i32 rect[4];
  u16 unused[2];
  u32 flags = 0;
  if (!reader.Read(rect, sizeof(rect)) || !reader.Read(unused, sizeof(unused)) || !ReadValue(reader, flags) ||
      !reader.ReadString(out.m_sName)) {
    return "is cut short";
  }
  CPlateTile* tile = new (std::nothrow) CPlateTile();
  if (!tile) return "finds no memory";
  out.m_spTile = tile;
  if (!ToPixels(rect[2], header.m_iWidth, scale, tile->m_uWidth) ||
      !ToPixels(rect[3], header.m_iHeight, scale, tile->m_uHeight)) {
    return "has a size of no 16-bit pixel count";
  }
  tile->m_fU = static_cast<float>(rect[0]) / 65536.0f;
  tile->m_fV = static_cast<float>(rect[1]) / 65536.0f;
  tile->m_fDU = static_cast<float>(rect[2]) / 65536.0f;
  tile->m_fDV = static_cast<float>(rect[3]) / 65536.0f;
  tile->m_fPixelWidth = static_cast<float>(tile->m_uWidth);
  tile->m_fPixelHeight = static_cast<float>(tile->m_uHeight);
  tile->m_uFlags = flags;
  tile->m_pPlate = plate;
  return nullptr;
}

}  // namespace

// --- CDrawPlate ---------------------------------------------------------------------

CDrawPlate::CDrawPlate() = default;

CDrawPlate::~CDrawPlate() = default;

bool CDrawPlate::Read(CChunkReader&) { return true; }

bool CDrawPlate::Write(CChunkWriter&) const { return true; }

CTileMap* CDrawPlate::GetTileMap() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetPlateRegistry() : nullptr;
}

u32 CDrawPlate::MakeTextureFlags(u32 option2, u32 option3, u32 option5, u32 flag) {
  u32 flags = kBaseTextureFlags;
  if (option3 == 0) flags |= kTextureIgnoreAlpha;
  if (option2 != 0) flags |= kTextureLinear;
  if (option5 != 0) flags |= kTextureMipFilter;
  if (flag & 1) flags |= kTextureLoadFlag;
  return flags;
}

String CDrawPlate::MakeHiResName(const String& path) {
  const String normal = Path_Normalize(path.GetCStr());
  return Path_GetFolder(normal, true) + String("2x_") + Path_GetFileName(normal, true);
}

bool CDrawPlate::ReadPlateFile(CFactoryContext* context, const String& path, const String& texture, u32 flag) {
  CFileSystem* files = GetFileDevice();
  if (!files) return false;

  // The plate and texture files, and the scale of their pixel sizes.
  String platePath = path;
  String texturePath = texture;
  float scale = 1.0f;
  CPlatform* platform = CPlatform::Get();
  if (platform->UseHighResAssets() && !std::strstr(path.GetCStr(), "font")) {
    const String hiResPlate = MakeHiResName(path);
    const String hiResTexture = MakeHiResName(texture);
    if (files->Exists(hiResPlate.GetCStr(), false) && files->Exists(hiResTexture.GetCStr(), false)) {
      platePath = hiResPlate;
      texturePath = hiResTexture;
      scale = 0.5f;
    }
  }
  m_sFileName = Path_GetFileName(Path_Normalize(platePath.GetCStr()), true);

  // A plate that is refused leaves its tiles out of every screen: one line
  // says which file and which field.
  const auto refuse = [&](const char* format, auto... args) {
    if (platform) {
      String why, line;
      // A reason without arguments is a plain text, never a format.
      if constexpr (sizeof...(args) == 0) {
        why = format;
      } else {
        why.Format(format, args...);
      }
      line.Format("plate: cannot read %s: %s", files->NameForMessage(platePath.GetCStr()).GetCStr(), why.GetCStr());
      platform->Log(line.GetCStr());
    }
    return false;
  };
  const TSmartPtr<IFile> file = files->Open(platePath.GetCStr(), false);
  if (!file || !file->GetStream()) return refuse("it cannot be opened");
  CChunkReader reader;
  reader.Begin(file->GetStream(), false);
  // Versions 0 to 2 have no option 4; they are refused as if it were zero.
  if (reader.GetTag() != kFileTag) return refuse("its tag is not a plate file's");
  if (reader.GetVersion() > kMaxVersion || reader.GetVersion() < kMinVersion) {
    return refuse("its version %u is not %u to %u", reader.GetVersion(), kMinVersion, kMaxVersion);
  }
  SPlateHeader header;
  if (const char* why = ReadHeader(reader, header)) return refuse("%s", why);
  CTileMap* map = GetTileMap();
  if (!map) return refuse("there is no tile map to fill");

  TArray<SReadTile> tiles;
  if (!tiles.Reserve(header.m_uTileCount)) return refuse("no memory for its %u tiles", header.m_uTileCount);
  TSmartPtr<CPlateTile> flatTile;
  for (u32 i = 0; i < header.m_uTileCount; ++i) {
    SReadTile read;
    if (const char* why = ReadTile(reader, header, scale, this, read)) {
      return refuse("tile %u of %u %s", i + 1, header.m_uTileCount, why);
    }
    if (TCaseBlindCompare<String>::Equal(read.m_sName, String(kFlatTileName))) {
      flatTile = read.m_spTile;
    } else if (!tiles.Append(read)) {
      return refuse("no memory for its %u tiles", header.m_uTileCount);
    }
  }
  reader.End();

  // The whole file is read: only now do its tiles become visible.
  if (flatTile) m_spFlatTile = flatTile;
  // Growing once for the plate; a store that cannot grow still takes what
  // fits, tile by tile, as without it.
  map->Reserve(map->GetTileCount() + tiles.GetCount());
  for (const SReadTile& read : tiles) map->AddTile(read.m_sName, read.m_spTile.Get());

  CTextureManager* textures = context ? KindCast<CTextureManager>(context->m_pTextureManager) : nullptr;
  if (textures && !texturePath.IsEmpty()) {
    m_spTexture = textures->CreateTexture(
        texturePath.GetCStr(),
        MakeTextureFlags(header.m_auOptions[1], header.m_auOptions[2], header.m_auOptions[4], flag));
  }
  m_iTextureWidth = header.m_iWidth;
  m_iTextureHeight = header.m_iHeight;
  map->AddPlate(this);
  return true;
}

// --- CTextureAtlas ------------------------------------------------------------------

CTextureAtlas::CTextureAtlas() : m_spTileMap(new (std::nothrow) CTileMap(false)) {}

CTextureAtlas::~CTextureAtlas() = default;

CTileMap* CTextureAtlas::GetTileMap() { return m_spTileMap.Get(); }

}  // namespace vost
