// The elevator screen's scenes. Each is a root over a camera at the origin
// looking down +z and an animation node two units in front of it; the
// clips hold their last key, so that a finished clip reads as done and the
// panels stay where it left them. The cameras of the doors and the
// transition see 1.7 units across and up at that distance (a field of view
// of 46 degrees; the camera's default of 90 would see 4, and the screen
// behind would show round the leaves): a leaf of 1 x 2 covers its half of
// the view, whatever the screen's shape, as the view is stretched onto it.

#include "LevelEnd.h"

#include "Boxman.h"
#include "ClipBuilder.h"
#include "LitMesh.h"

#include "render/RenderTypes.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"
#include "shaders/AppRenderMaterialArray.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace sgbuild {

using namespace vost;

namespace {

constexpr float kDistance = 2.0f;
/// The elevator screen's field of view, in degrees.
constexpr float kScreenFov = 46.0f;
/// Half a second at 10 keys a second.
constexpr u32 kKeys = 6;
/// Where a leaf or the cover waits out of view.
constexpr float kAside = 2.5f;
/// The leaves' dark steel under their panel texture (dark enough for the
/// page drawn over them), and the cover's flat dark wipe (red in bits 0-7,
/// green 8-15, blue 16-23, alpha 24-31).
constexpr u32 kLeafColour = 0xFF5E5650u;
constexpr u32 kCoverColour = 0xFF1C1A18u;
/// The rating star: five points of radius kStarOuter round notches of
/// kStarInner, kStarDepth thick. Its texture ("rating_star.png", drawn by
/// slab_textures.py) is slate on its left half and gold on its right; the
/// star spans a little under half of it, gold-side edge on its right, so
/// the widget's UV offset of fill / 2 turns the star gold from its left
/// edge to the fill's share of its width.
constexpr float kStarOuter = 0.45f;
constexpr float kStarInner = 0.19f;
constexpr float kStarDepth = 0.08f;
constexpr u32 kStarPoints = 5;
const char* const kStarTexture = "textures/rating_star.png";
/// The star's u at its left and right edge, a texel inside the slate half.
constexpr float kStarLeftU = 0.48f;
constexpr float kStarRightU = 0.02f;

TSmartPtr<CSGNode> Root(const char* name, TSmartPtr<CSGAnimation>& animation, float fov = 0.0f) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetNameFromCString("camera");
  camera->LookAt({0, 0, 0}, {0, 0, 1});
  if (fov > 0.0f) camera->SetFov(fov);
  root->AddChild(camera.Get());
  animation = new CSGAnimation();
  animation->SetNameFromCString("anim");
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{0, 0, kDistance};
  animation->m_Spatial.SetLocalTransform(at);
  animation->m_Spatial.m_Local.m_Sphere = {Vec3{}, kAside + 1.0f};
  root->AddChild(animation.Get());
  return root;
}

struct SStarVertex {
  Vec3 position, normal;
  Vec2 uv;
};

/// The texture's place for a point of the star: across from its left edge
/// to its right, down from its top.
Vec2 StarUV(const Vec3& p) {
  const float x = (p.x + kStarOuter) / (2.0f * kStarOuter);
  const float y = (kStarOuter - p.y) / (2.0f * kStarOuter);
  return Vec2{kStarLeftU + (kStarRightU - kStarLeftU) * x, 0.1f + 0.8f * y};
}

/// The star prism: a front face towards +z (where the widget's camera
/// looks from), a back face and the sides, wound counter-clockwise seen
/// from outside, under one entry of the game's material array that scrolls
/// its UVs (flag 0x80, speed 0: only the widget moves it).
TSmartPtr<CPolyMesh> StarMesh() {
  constexpr u32 kRim = kStarPoints * 2;
  const float kTurn = 6.2831853f;
  Vec3 rim[kRim];
  for (u32 k = 0; k < kRim; ++k) {
    const float angle = kTurn * 0.25f + kTurn * static_cast<float>(k) / static_cast<float>(kRim);
    const float radius = (k % 2 == 0) ? kStarOuter : kStarInner;
    rim[k] = Vec3{radius * std::cos(angle), radius * std::sin(angle), 0.0f};
  }
  std::vector<SStarVertex> vertices;
  std::vector<u16> indices;
  const auto add = [&](const Vec3& p, const Vec3& n) {
    vertices.push_back({p, n, StarUV(p)});
    return static_cast<u16>(vertices.size() - 1);
  };
  const Vec3 front{0, 0, 1}, back{0, 0, -1}, lift{0, 0, kStarDepth * 0.5f};
  for (const Vec3& normal : {front, back}) {
    const Vec3 offset = normal.z > 0 ? lift : Vec3{} - lift;
    const u16 centre = add(offset, normal);
    for (u32 k = 0; k < kRim; ++k) add(rim[k] + offset, normal);
    for (u32 k = 0; k < kRim; ++k) {
      const u16 a = static_cast<u16>(centre + 1 + k), b = static_cast<u16>(centre + 1 + (k + 1) % kRim);
      // The rim runs counter-clockwise seen from +z, so the back face
      // takes its corners the other way round.
      const bool forward = normal.z > 0;
      indices.insert(indices.end(), {centre, forward ? a : b, forward ? b : a});
    }
  }
  for (u32 k = 0; k < kRim; ++k) {
    const Vec3 a = rim[k], b = rim[(k + 1) % kRim];
    Vec3 normal{b.y - a.y, a.x - b.x, 0.0f};
    normal = normal * (1.0f / normal.Length());
    const u16 first = add(a - lift, normal);
    add(b - lift, normal);
    add(b + lift, normal);
    add(a + lift, normal);
    for (u16 i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<u16>(first + i));
  }
  constexpr u32 kLitFormat = kVertexPosition3Float | kVertexNormalFloat | kVertexUV0Float;
  const u32 vertexCount = static_cast<u32>(vertices.size()), indexCount = static_cast<u32>(indices.size());
  TSmartPtr<CPolyMesh> mesh(new (std::nothrow) CPolyMesh());
  if (!mesh || !mesh->CreateStreams(1, 1) ||
      !mesh->GetVertexStream(0)->Create(kLitFormat, vertexCount, kPrimitiveTriangles, 0) ||
      !mesh->GetIndexStream(0)->Create(kDataUInt16, indexCount, kPrimitiveTriangles, 0)) {
    return TSmartPtr<CPolyMesh>();
  }
  CVertexStream* stream = mesh->GetVertexStream(0);
  u8* v = static_cast<u8*>(stream->Lock(0, vertexCount));
  u16* i = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, indexCount));
  if (!v || !i) return TSmartPtr<CPolyMesh>();
  for (const SStarVertex& vertex : vertices) {
    std::memcpy(v + stream->GetAttributeOffset(0), &vertex.position, sizeof(Vec3));
    std::memcpy(v + stream->GetAttributeOffset(1), &vertex.normal, sizeof(Vec3));
    std::memcpy(v + stream->GetAttributeOffset(3), &vertex.uv, sizeof(Vec2));
    v += stream->m_uStride;
  }
  std::memcpy(i, indices.data(), indices.size() * sizeof(u16));
  stream->Unlock();
  mesh->GetIndexStream(0)->Unlock();
  mesh->m_spMaterials = new (std::nothrow) CAppRenderMaterialArray();
  if (!mesh->m_spMaterials || !mesh->m_spMaterials->Resize(1)) return TSmartPtr<CPolyMesh>();
  CRenderMaterial* material = mesh->m_spMaterials->GetEntry(0);
  material->m_uFlags |= kMaterialUseColor | kMaterialScrollUV;
  material->m_uColor = 0xFFFFFFFFu;
  material->m_spTexture = new (std::nothrow) CNamedTexture(kStarTexture);
  if (!material->m_spTexture) return TSmartPtr<CPolyMesh>();
  material->m_aspTextures[0] = material->m_spTexture;
  mesh->SetPartCount(1);
  mesh->GetPart(0).m_uIndexCount = indexCount;
  mesh->m_Sphere.m_vCentre = Vec3{};
  mesh->m_Sphere.m_fRadius = kStarOuter + kStarDepth;
  return mesh;
}

}  // namespace

TSmartPtr<CSGObject> BuildLevelEndDoors() {
  TSmartPtr<CSGAnimation> doors;
  TSmartPtr<CSGNode> root = Root("elevator_doors", doors, kScreenFov);
  doors->AddChild(BoxNode("door_left", {-kAside, 0, 0}, {0.5f, 1, 0.05f}, kLeafColour).Get());
  doors->AddChild(BoxNode("door_right", {kAside, 0, 0}, {0.5f, 1, 0.05f}, kLeafColour).Get());
  // Both leaves move in one clip: each key gives the left leaf, then the
  // right one.
  const char* const both[] = {"door_left", "door_right"};
  const auto slide = [](float from, float to) {
    return [=](u32 target, u32 key) {
      const float t = static_cast<float>(key) / static_cast<float>(kKeys - 1);
      const float x = from + (to - from) * t;
      return Vec3{target == 0 ? -x : x, 0, 0};
    };
  };
  AddPositionClip(*doors, "Elevator_Open", both, kKeys, 10.0f, ANIMCLIP_HOLD, slide(0.5f, kAside));
  AddPositionClip(*doors, "Elevator_Close", both, kKeys, 10.0f, ANIMCLIP_HOLD, slide(kAside, 0.5f));
  return TSmartPtr<CSGObject>(root.Get());
}

TSmartPtr<CSGObject> BuildLevelEndTransitions() {
  TSmartPtr<CSGAnimation> cover;
  TSmartPtr<CSGNode> root = Root("transitions", cover, kScreenFov);
  cover->AddChild(GlowBoxNode("cover", {0, kAside * 2.0f, 0}, {1.5f, 1.5f, 0.05f}, kCoverColour).Get());
  AddSlideClip(*cover, "TransIn", "cover", {0, kAside * 2.0f, 0}, {0, 0, 0}, kKeys, ANIMCLIP_HOLD);
  AddSlideClip(*cover, "TransOut", "cover", {0, 0, 0}, {0, -kAside * 2.0f, 0}, kKeys, ANIMCLIP_HOLD);
  return TSmartPtr<CSGObject>(root.Get());
}

TSmartPtr<CSGObject> BuildRatingStar() {
  TSmartPtr<CSGAnimation> star;
  TSmartPtr<CSGNode> root = Root("nuke", star);
  star->AddChild(MeshNode("star", {0, 0, 0}, StarMesh()).Get());
  // A spatial leaf the widget finds by name: the effects start just in
  // front of the star's face, so their particles are not hidden behind it.
  TSmartPtr<CSGSpatial> emitter(new CSGSpatial());
  emitter->SetNameFromCString("Emitter");
  Matrix43 front = kMatrix43Identity;
  front.Translation() = Vec3{0, 0, kStarDepth + 0.1f};
  emitter->m_Spatial.SetLocalTransform(front);
  star->AddChild(emitter.Get());
  // The states' clips, 0.2 to 0.5 s each: the loops rock the star in place,
  // the one-shot changes move it and end, so the widget runs on into the
  // clip that follows.
  struct SClip {
    const char* name;
    Vec3 from, to;
    u32 keys, mode;
  } const clips[] = {
      {"Anim_Inactive", {0, 0, 0.3f}, {0, 0, 0.3f}, 3, ANIMCLIP_LOOP},
      {"Anim_Active", {0, 0, 0}, {0, 0.02f, 0}, 4, ANIMCLIP_LOOP},
      {"Anim_Filled", {0, 0, -0.3f}, {0, 0, 0}, 5, ANIMCLIP_ONCE},
      {"Anim_Lost", {0, 0, 0}, {0, -0.3f, 0}, 5, ANIMCLIP_ONCE},
      {"Anim_FilledLoop", {0, 0, 0}, {0, 0.03f, 0}, 6, ANIMCLIP_LOOP},
      {"Anim_LostLoop", {0, -0.3f, 0}, {0, -0.32f, 0}, 4, ANIMCLIP_LOOP},
      {"Anim_LostFilled", {0, 0, 0}, {0, -0.3f, 0}, 6, ANIMCLIP_ONCE},
      {"Anim_LostActive", {0, 0, 0}, {0, -0.3f, 0}, 5, ANIMCLIP_ONCE},
      {"Anim_LostInactive", {0, 0, 0.3f}, {0, -0.3f, 0.3f}, 3, ANIMCLIP_ONCE},
  };
  for (const SClip& clip : clips) AddSlideClip(*star, clip.name, "star", clip.from, clip.to, clip.keys, clip.mode);
  return TSmartPtr<CSGObject>(root.Get());
}

}  // namespace sgbuild
