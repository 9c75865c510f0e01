// The slab scenes, built from the tile maps (Slabs.h). Heights come from the
// tiles in 1/256 unit; every face is a quad wound counter-clockwise seen
// from the side it faces.

#include "Slabs.h"

#include "Elevators.h"
#include "LitMesh.h"

#include "foundation/FourCC.h"
#include "render/RenderTypes.h"
#include "render/Texture.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace sgbuild {

using namespace vost;
using vost::tools::CTileMap;
using vost::tools::STile;

const char* const kSlabGroundTexture = "textures/slab_ground.png";
const char* const kSlabDeckTexture = "textures/slab_deck.png";
const char* const kSlabWallTexture = "textures/slab_wall.png";

namespace {

/// The main pass's colour layer and the shadow layer; the light layer.
constexpr u32 kSolidLayers = 0x1 | 0x2;
constexpr u32 kLightLayer = 0x4;
constexpr i32 kSize = CTileMap::kSize;
/// Each texture covers two by two cells.
constexpr float kTexelScale = 0.5f;
/// Edge walls are this thick, standing on the tile's side of its edge.
constexpr float kEdgeThickness = 0.1f;
/// The ambient light painted into the light map, red, green, blue: the open
/// floor's daylight and the dimmer, warmer rooms.
constexpr u8 kOutdoorLight[3] = {200, 200, 210};
constexpr u8 kIndoorLight[3] = {150, 140, 128};
/// The solid mass beyond a closed side: its top stands at the walls'
/// height, dimly lit.
constexpr float kOutsideTop = 3.0f;
constexpr u8 kOutsideLight[3] = {120, 120, 132};
/// The walls' tint (red in bits 0-7, green 8-15, blue 16-23, alpha 24-31).
constexpr u32 kWallColour = 0xFFD8E0E8;
/// The lift's deck: this thick, and at most this many tiles (a patch any
/// larger is no deck but the floor itself, and stays put).
constexpr float kDeckThickness = 0.3f;
constexpr u32 kMaxDeckTiles = 64;

constexpr u32 kFormat = kVertexPosition3Float | kVertexNormalFloat | kVertexColor | kVertexUV0Float | kVertexUV1Float;
constexpr u32 kLightFormat = kVertexPosition3Float | kVertexColor;

struct SVertex {
  Vec3 m_vPosition;
  Vec3 m_vNormal;
  u8 m_auColour[4];
  Vec2 m_vUV;
};

/// Quads gathered for one shape.
class CQuads {
 public:
  /// Corners a, b, c, d wound counter-clockwise seen along -normal; the
  /// texture coordinates follow the face's own plane.
  void Add(const Vec3 (&corners)[4], const Vec3& normal, const u8 (&colour)[4]) {
    const u16 first = static_cast<u16>(m_aVertices.size());
    for (const Vec3& p : corners) {
      SVertex vertex{p, normal, {colour[0], colour[1], colour[2], colour[3]}, UV(p, normal)};
      m_aVertices.push_back(vertex);
    }
    m_aIndices.insert(m_aIndices.end(), {first, static_cast<u16>(first + 1), static_cast<u16>(first + 2), first,
                                         static_cast<u16>(first + 2), static_cast<u16>(first + 3)});
  }

  /// A horizontal quad facing up over [x0, x1] x [z0, z1] at height y.
  void AddTop(float x0, float z0, float x1, float z1, float y, const u8 (&colour)[4]) {
    Add({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}}, Vec3{0, 1, 0}, colour);
  }

  /// A vertical quad from (x0, z0) to (x1, z1) between heights y0 and y1,
  /// facing `normal`.
  void AddSide(float x0, float z0, float x1, float z1, float y0, float y1, const Vec3& normal, const u8 (&colour)[4]) {
    if (y1 <= y0) return;
    Vec3 corners[4] = {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z1}, {x1, y0, z1}};
    // Wound counter-clockwise seen from the side the normal points to.
    if (Dot(Cross(corners[1] - corners[0], corners[2] - corners[0]), normal) < 0.0f) {
      std::swap(corners[0], corners[3]);
      std::swap(corners[1], corners[2]);
    }
    Add(corners, normal, colour);
  }

  /// A box over [x0, x1] x [z0, z1] from y0 to y1: its top and four sides.
  void AddBox(float x0, float z0, float x1, float z1, float y0, float y1, const u8 (&colour)[4]) {
    if (y1 <= y0) return;
    AddTop(x0, z0, x1, z1, y1, colour);
    AddSide(x0, z0, x1, z0, y0, y1, Vec3{0, 0, -1}, colour);
    AddSide(x0, z1, x1, z1, y0, y1, Vec3{0, 0, 1}, colour);
    AddSide(x0, z0, x0, z1, y0, y1, Vec3{-1, 0, 0}, colour);
    AddSide(x1, z0, x1, z1, y0, y1, Vec3{1, 0, 0}, colour);
  }

  bool IsEmpty() const { return m_aIndices.empty(); }

  /// The gathered quads as a one-part mesh of `format`; null when it does
  /// not fit 16-bit indices or memory runs out.
  TSmartPtr<CPolyMesh> MakeMesh(u32 format) const {
    const u32 count = static_cast<u32>(m_aVertices.size());
    const u32 indexCount = static_cast<u32>(m_aIndices.size());
    TSmartPtr<CPolyMesh> mesh(new (std::nothrow) CPolyMesh());
    if (!mesh || count == 0 || count > 0xFFFF || !mesh->CreateStreams(1, 1) ||
        !mesh->GetVertexStream(0)->Create(format, count, kPrimitiveTriangles, 0) ||
        !mesh->GetIndexStream(0)->Create(kDataUInt16, indexCount, kPrimitiveTriangles, 0)) {
      return TSmartPtr<CPolyMesh>();
    }
    CVertexStream* stream = mesh->GetVertexStream(0);
    u8* v = static_cast<u8*>(stream->Lock(0, count));
    if (!v) return TSmartPtr<CPolyMesh>();
    Vec3 low = m_aVertices[0].m_vPosition, high = low;
    for (const SVertex& vertex : m_aVertices) {
      Put(v, stream->GetAttributeOffset(0), vertex.m_vPosition);
      if (format & kVertexNormalFloat) Put(v, stream->GetAttributeOffset(1), vertex.m_vNormal);
      std::memcpy(v + stream->GetAttributeOffset(2), vertex.m_auColour, 4);
      if (format & kVertexUV0Float) Put(v, stream->GetAttributeOffset(3), vertex.m_vUV);
      if (format & kVertexUV1Float) Put(v, stream->GetAttributeOffset(4), vertex.m_vUV);
      v += stream->m_uStride;
      const Vec3& p = vertex.m_vPosition;
      low = Vec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = Vec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    stream->Unlock();
    u16* i = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, indexCount));
    if (!i) return TSmartPtr<CPolyMesh>();
    std::copy(m_aIndices.begin(), m_aIndices.end(), i);
    mesh->GetIndexStream(0)->Unlock();

    mesh->m_spMaterials = new (std::nothrow) CRenderMaterialArray();
    if (!mesh->m_spMaterials || !mesh->m_spMaterials->Resize(1)) return TSmartPtr<CPolyMesh>();
    mesh->SetPartCount(1);
    mesh->GetPart(0).m_uIndexCount = indexCount;
    mesh->m_Sphere.m_vCentre = (low + high) * 0.5f;
    mesh->m_Sphere.m_fRadius = (high - low).Length() * 0.5f;
    return mesh;
  }

 private:
  static Vec2 UV(const Vec3& p, const Vec3& normal) {
    // Floors take x and z; walls run along their face, v downwards.
    if (normal.y != 0.0f) return Vec2{p.x, p.z} * kTexelScale;
    const float along = normal.x != 0.0f ? p.z : p.x;
    return Vec2{along, -p.y} * kTexelScale;
  }

  template <typename T>
  static void Put(u8* vertex, u32 offset, const T& value) {
    std::memcpy(vertex + offset, &value, sizeof value);
  }

  std::vector<SVertex> m_aVertices;
  std::vector<u16> m_aIndices;
};

float Height(i16 value) { return static_cast<float>(value) / 256.0f; }

bool Inside(i32 i, i32 j) { return i >= 0 && j >= 0 && i < kSize && j < kSize; }

/// The top of what stands on the tile: its floor, raised by its occupant.
float Top(const STile& tile) { return Height(tile.floor) + Height(tile.occupant); }

bool IsIndoor(const STile& tile) { return (tile.flags & 1u) != 0; }

/// The tiles of the lift's deck: the patch of tiles like the one under the
/// elevator (the same floor height and surface, nothing standing on them,
/// no edge wall), joined side to side. Empty in a slab without an elevator
/// or when the patch is too large to be a deck.
class CDeck {
 public:
  CDeck() = default;
  CDeck(const CTileMap& tiles, i32 middle) {
    if (middle < 0 || middle >= CTileMap::kSize) return;
    const STile& like = tiles.At(middle, middle);
    const auto matches = [&](i32 i, i32 j) {
      const STile& tile = tiles.At(i, j);
      return tile.floor == like.floor && tile.surface == like.surface && tile.occupant <= 0 && tile.edgeX <= 0 &&
             tile.edgeZ <= 0;
    };
    if (!matches(middle, middle)) return;
    std::vector<std::pair<i32, i32>> open{{middle, middle}};
    m_abIn[middle][middle] = true;
    u32 count = 1;
    while (!open.empty()) {
      const auto [i, j] = open.back();
      open.pop_back();
      for (const auto& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const i32 ni = i + di, nj = j + dj;
        if (ni < 0 || nj < 0 || ni >= CTileMap::kSize || nj >= CTileMap::kSize || m_abIn[ni][nj] || !matches(ni, nj)) {
          continue;
        }
        m_abIn[ni][nj] = true;
        open.emplace_back(ni, nj);
        ++count;
      }
    }
    if (count > kMaxDeckTiles) {
      *this = CDeck();
      return;
    }
    m_bAny = true;
    m_fLevel = Height(like.floor);
  }
  bool Holds(i32 i, i32 j) const {
    return i >= 0 && j >= 0 && i < CTileMap::kSize && j < CTileMap::kSize && m_abIn[i][j];
  }
  bool IsEmpty() const { return !m_bAny; }
  /// The deck's floor height.
  float Level() const { return m_fLevel; }

 private:
  bool m_abIn[CTileMap::kSize][CTileMap::kSize] = {};
  bool m_bAny = false;
  float m_fLevel = 0.0f;
};

/// The four sides of tile (i, j): the neighbour's offset, the side's outward
/// normal, and its end points relative to the tile's centre.
struct SSide {
  i32 di, dj;
  Vec3 normal;
  float x0, z0, x1, z1;
};
constexpr SSide kSides[4] = {{0, -1, {0, 0, -1}, -0.5f, -0.5f, 0.5f, -0.5f},
                             {0, 1, {0, 0, 1}, -0.5f, 0.5f, 0.5f, 0.5f},
                             {-1, 0, {-1, 0, 0}, -0.5f, -0.5f, -0.5f, 0.5f},
                             {1, 0, {1, 0, 0}, 0.5f, -0.5f, 0.5f, 0.5f}};

/// The ground's vertex colour of `tile`.
void GroundColour(const STile& tile, u8 (&colour)[4]) {
  // A little shade per surface keeps the floor from reading as one sheet.
  const u8 shade = static_cast<u8>(255 - 12 * (tile.surface % 4));
  colour[0] = colour[1] = colour[2] = shade;
  colour[3] = static_cast<u8>(IsIndoor(tile) ? 255 : 0);
}

/// The tile's floor and its steps down to lower neighbours; nothing for a
/// deck tile, and no step down into the shaft, whose walls the deck's
/// neighbours get instead.
void AddTileGround(CQuads& ground, const CTileMap& tiles, const CDeck& deck, i32 i, i32 j) {
  const STile& tile = tiles.At(i, j);
  if (tile.occupant > 0 || deck.Holds(i, j)) return;
  u8 colour[4];
  GroundColour(tile, colour);
  const float x = static_cast<float>(i), z = static_cast<float>(j);
  const float y = Height(tile.floor);
  ground.AddTop(x - 0.5f, z - 0.5f, x + 0.5f, z + 0.5f, y, colour);
  for (const SSide& side : kSides) {
    if (!Inside(i + side.di, j + side.dj) || deck.Holds(i + side.di, j + side.dj)) continue;
    const float below = Height(tiles.At(i + side.di, j + side.dj).floor);
    ground.AddSide(x + side.x0, z + side.z0, x + side.x1, z + side.z1, below, y, side.normal, colour);
  }
}

/// The deck tile (i, j) in the platform's frame (the elevator's: the
/// slab's middle across, the floor level at 0): its top at the deck's
/// height and, where the shaft's wall is beside it, its edge down to the
/// platform's underside.
void AddDeckTile(CQuads& platform, const CTileMap& tiles, const CDeck& deck, i32 i, i32 j) {
  u8 colour[4];
  GroundColour(tiles.At(i, j), colour);
  const float x = static_cast<float>(i) - kElevatorMiddle, z = static_cast<float>(j) - kElevatorMiddle;
  const float top = deck.Level();
  platform.AddTop(x - 0.5f, z - 0.5f, x + 0.5f, z + 0.5f, top, colour);
  for (const SSide& side : kSides) {
    if (deck.Holds(i + side.di, j + side.dj)) continue;
    platform.AddSide(x + side.x0, z + side.z0, x + side.x1, z + side.z1, top - kDeckThickness, top, side.normal,
                     colour);
  }
}

/// The shaft's walls below the deck tile (i, j): from under the platform at
/// the bottom of the ride up to each outside neighbour's floor, facing into
/// the shaft.
void AddShaftWalls(CQuads& walls, const CTileMap& tiles, const CDeck& deck, i32 i, i32 j) {
  const u8 white[4] = {255, 255, 255, 255};
  const float x = static_cast<float>(i), z = static_cast<float>(j);
  const float bottom = deck.Level() - kElevatorShaft - kDeckThickness;
  for (const SSide& side : kSides) {
    if (deck.Holds(i + side.di, j + side.dj)) continue;
    const float top =
        Inside(i + side.di, j + side.dj) ? Height(tiles.At(i + side.di, j + side.dj).floor) : deck.Level();
    walls.AddSide(x + side.x0, z + side.z0, x + side.x1, z + side.z1, bottom, top, -side.normal, white);
  }
}

void AddTileWalls(CQuads& walls, const CTileMap& tiles, i32 i, i32 j) {
  const STile& tile = tiles.At(i, j);
  const u8 white[4] = {255, 255, 255, 255};
  const float x = static_cast<float>(i), z = static_cast<float>(j);
  const float floor = Height(tile.floor);
  if (tile.occupant > 0) {
    const float top = Top(tile);
    walls.AddTop(x - 0.5f, z - 0.5f, x + 0.5f, z + 0.5f, top, white);
    // Each side down to what its neighbour shows: the slab's border shows
    // its whole height.
    for (const SSide& side : kSides) {
      const bool inside = Inside(i + side.di, j + side.dj);
      const float below = inside ? std::max(floor, Top(tiles.At(i + side.di, j + side.dj))) : floor;
      walls.AddSide(x + side.x0, z + side.z0, x + side.x1, z + side.z1, below, top, side.normal, white);
    }
  }
  if (tile.edgeX > 0) {
    walls.AddBox(x + 0.5f - kEdgeThickness, z - 0.5f, x + 0.5f, z + 0.5f, floor, floor + Height(tile.edgeX), white);
  }
  if (tile.edgeZ > 0) {
    walls.AddBox(x - 0.5f, z + 0.5f - kEdgeThickness, x + 0.5f, z + 0.5f, floor, floor + Height(tile.edgeZ), white);
  }
}

void AddTileLight(CQuads& light, const CTileMap& tiles, i32 i, i32 j) {
  const STile& tile = tiles.At(i, j);
  const u8* rgb = IsIndoor(tile) ? kIndoorLight : kOutdoorLight;
  const u8 colour[4] = {rgb[0], rgb[1], rgb[2], 255};
  const float x = static_cast<float>(i), z = static_cast<float>(j);
  light.AddTop(x - 0.5f, z - 0.5f, x + 0.5f, z + 0.5f, Height(tile.floor), colour);
}

/// A shape named `name` over `quads`, drawn with `shader` and `layers`.
TSmartPtr<CSGPolyShape> Shape(const char* name, const CQuads& quads, u32 format, u32 shader, u32 layers) {
  TSmartPtr<CSGPolyShape> shape(new (std::nothrow) CSGPolyShape());
  if (!shape) return shape;
  shape->SetNameFromCString(name);
  shape->m_spMesh = quads.MakeMesh(format);
  if (!shape->m_spMesh) return TSmartPtr<CSGPolyShape>();
  CRenderMaterial* material = shape->m_spMesh->m_spMaterials->GetEntry(0);
  material->m_uShaderType = shader;
  shape->m_uiLayerMask = layers;
  shape->m_Spatial.m_Local.m_Sphere = shape->m_spMesh->m_Sphere;
  return shape;
}

/// A shape named `name` over `quads` with the ground's material: the
/// concrete blended into the metal deck by the vertex colour's alpha.
TSmartPtr<CSGPolyShape> GroundShape(const char* name, const CQuads& quads) {
  TSmartPtr<CSGPolyShape> shape = Shape(name, quads, kFormat, FourCC("aGRO"), kSolidLayers);
  if (!shape) return shape;
  CRenderMaterial* material = shape->m_spMesh->m_spMaterials->GetEntry(0);
  material->m_spTexture = new (std::nothrow) CNamedTexture(kSlabGroundTexture);
  material->m_aspTextures[0] = material->m_spTexture;
  material->m_aspTextures[1] = new (std::nothrow) CNamedTexture(kSlabDeckTexture);
  material->m_uFlags |= kMaterialExtraTextures;
  return shape;
}

/// The matte wall material over `shape`.
void MakeWallMaterial(CSGPolyShape& shape) {
  CRenderMaterial* material = shape.m_spMesh->m_spMaterials->GetEntry(0);
  material->m_spTexture = new (std::nothrow) CNamedTexture(kSlabWallTexture);
  material->m_aspTextures[0] = material->m_spTexture;
  material->m_uFlags |= kMaterialUseColor;
  material->m_uColor = kWallColour;
}

/// The light shape over `light`; its faces are drawn both ways, as the
/// light-map camera looks down through a mirrored view.
TSmartPtr<CSGPolyShape> LightShape(const CQuads& light) {
  TSmartPtr<CSGPolyShape> shape = Shape("light", light, kLightFormat, 0, kLightLayer);
  if (shape) shape->m_spMesh->m_spMaterials->GetEntry(0)->m_uFlags |= kMaterialTwoSided;
  return shape;
}

}  // namespace

TSmartPtr<CSGObject> BuildSlabOutside() {
  const float side = static_cast<float>(kSize);
  const u8 white[4] = {255, 255, 255, 255};
  const u8 dim[4] = {kOutsideLight[0], kOutsideLight[1], kOutsideLight[2], 255};
  CQuads top, light;
  top.AddTop(0.0f, 0.0f, side, side, kOutsideTop, white);
  light.AddTop(0.0f, 0.0f, side, side, kOutsideTop, dim);
  TSmartPtr<CSGNode> root(new (std::nothrow) CSGNode());
  TSmartPtr<CSGPolyShape> solid = Shape("walls", top, kFormat, FourCC("aMAT"), kSolidLayers);
  TSmartPtr<CSGPolyShape> lit = LightShape(light);
  if (!root || !solid || !lit) return TSmartPtr<CSGObject>();
  root->SetNameFromCString("slab_outside");
  MakeWallMaterial(*solid);
  root->AddChild(solid.Get());
  root->AddChild(lit.Get());
  return TSmartPtr<CSGObject>(root.Get());
}

TSmartPtr<CSGObject> BuildSlab(const std::string& name, const CTileMap& tiles) {
  const bool lift = name.find("entry") != std::string::npos || name.find("exit") != std::string::npos;
  const CDeck deck = lift ? CDeck(tiles, static_cast<i32>(kElevatorMiddle)) : CDeck();
  CQuads ground, walls, light, platform;
  for (i32 i = 0; i < kSize; ++i) {
    for (i32 j = 0; j < kSize; ++j) {
      AddTileGround(ground, tiles, deck, i, j);
      AddTileWalls(walls, tiles, i, j);
      AddTileLight(light, tiles, i, j);
      if (deck.Holds(i, j)) {
        AddDeckTile(platform, tiles, deck, i, j);
        AddShaftWalls(walls, tiles, deck, i, j);
      }
    }
  }
  TSmartPtr<CSGNode> root(new (std::nothrow) CSGNode());
  if (!root) return TSmartPtr<CSGObject>();
  root->SetNameFromCString(name.c_str());
  // The object's bounds, read from the root: the whole square, walls and all.
  const float middle = 0.5f * static_cast<float>(kSize - 1);
  root->m_Spatial.m_Local.m_Sphere = {Vec3{middle, 1.5f, middle}, 0.75f * static_cast<float>(kSize)};

  if (!ground.IsEmpty()) {
    TSmartPtr<CSGPolyShape> shape = GroundShape("ground", ground);
    if (!shape) return TSmartPtr<CSGObject>();
    root->AddChild(shape.Get());
  }
  if (!walls.IsEmpty()) {
    TSmartPtr<CSGPolyShape> shape = Shape("walls", walls, kFormat, FourCC("aMAT"), kSolidLayers);
    if (!shape) return TSmartPtr<CSGObject>();
    MakeWallMaterial(*shape);
    root->AddChild(shape.Get());
  }
  TSmartPtr<CSGPolyShape> lightShape = LightShape(light);
  if (!lightShape) return TSmartPtr<CSGObject>();
  root->AddChild(lightShape.Get());

  if (lift) {
    TSmartPtr<CSGPolyShape> deckShape;
    if (!platform.IsEmpty()) {
      deckShape = GroundShape("deck", platform);
      if (!deckShape) return TSmartPtr<CSGObject>();
    }
    if (!AddElevator(*root, TSmartPtr<CSGObject>(deckShape.Get()))) {
      return TSmartPtr<CSGObject>();
    }
  }
  return TSmartPtr<CSGObject>(root.Get());
}

}  // namespace sgbuild
