// The sample level's scene graphs, built in code with the engine's own
// classes: the room and the door that sgbuild writes (README.md), and that
// the fuzz seed generator writes as scene-file seeds.

#include "SampleLevel.h"

#include "ClipBuilder.h"
#include "CollisionBuilder.h"

#include "render/RenderTypes.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCollision.h"
#include "scenegraph/SGLight.h"
#include "scenegraph/SGMeta.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"
#include "world/SGGrid2Culler.h"

#include <cmath>
#include <vector>

namespace sgbuild {

using namespace vost;

namespace {

/// The room: 20 x 20 units around the origin, walls 4 high.
constexpr float kHalf = 10.0f;
constexpr float kHeight = 4.0f;
/// Layer masks: floor in the main pass, walls and door too, the lamp only
/// in the light-map pass, the blob shadow only in the shadow pass.
constexpr u32 kFloorLayer = 0x1;
constexpr u32 kWallLayer = 0x8;
constexpr u32 kLampLayer = 0x4;
constexpr u32 kShadowLayer = 0x2;

Matrix43 At(const Vec3& position) {
  Matrix43 m = kMatrix43Identity;
  m.Translation() = position;
  return m;
}

template <typename T>
TSmartPtr<T> Named(const char* name, const Vec3& position = {}) {
  TSmartPtr<T> object(new T());
  object->SetNameFromCString(name);
  object->m_Spatial.SetLocalTransform(At(position));
  return object;
}

/// A quad mesh of two triangles through corners a, b, c, d.
TSmartPtr<CPolyMesh> QuadMesh(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  if (!mesh->CreateStreams(1, 1) ||
      !mesh->GetVertexStream(0)->Create(kVertexPosition3Float, 4, kPrimitiveTriangles, 0) ||
      !mesh->GetIndexStream(0)->Create(kDataUInt16, 6, kPrimitiveTriangles, 0)) {
    return TSmartPtr<CPolyMesh>();
  }
  if (float* v = static_cast<float*>(mesh->GetVertexStream(0)->Lock(0, 4))) {
    for (const Vec3& p : {a, b, c, d}) {
      *v++ = p.x;
      *v++ = p.y;
      *v++ = p.z;
    }
    mesh->GetVertexStream(0)->Unlock();
  }
  if (u16* i = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, 6))) {
    for (u16 index : {0, 1, 2, 0, 2, 3}) *i++ = index;
    mesh->GetIndexStream(0)->Unlock();
  }
  mesh->m_spMaterials = new CRenderMaterialArray();
  mesh->m_spMaterials->Resize(1);
  mesh->SetPartCount(1);
  mesh->GetPart(0).m_uIndexCount = 6;
  const Vec3 centre = (a + c) * 0.5f;
  mesh->m_Sphere.m_vCentre = centre;
  mesh->m_Sphere.m_fRadius = Distance(centre, a);
  return mesh;
}

TSmartPtr<CSGPolyShape> Shape(const char* name, u32 layer, const TSmartPtr<CPolyMesh>& mesh) {
  TSmartPtr<CSGPolyShape> shape = Named<CSGPolyShape>(name);
  shape->m_spMesh = mesh;
  shape->m_uiLayerMask = layer;
  shape->m_Spatial.m_Local.m_Sphere = mesh->m_Sphere;
  return shape;
}

/// The room's collision: floor, four walls and a ramp in one corner.
std::vector<STriangle> RoomTriangles() {
  const float h = kHalf;
  const Vec3 f[4] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  std::vector<STriangle> t = {{{f[0], f[1], f[2]}}, {{f[0], f[2], f[3]}}};
  // Each wall faces into the room.
  for (int w = 0; w < 4; ++w) {
    const Vec3 a = f[w];
    const Vec3 b = f[(w + 1) % 4];
    const Vec3 up{0, kHeight, 0};
    t.push_back({{a, a + up, b + up}});
    t.push_back({{a, b + up, b}});
  }
  t.push_back({{{6, 0, -9}, {6, 1, -6}, {9, 1, -6}}});
  t.push_back({{{6, 0, -9}, {9, 1, -6}, {9, 0, -9}}});
  return t;
}

}  // namespace

TSmartPtr<CSGObject> BuildRoom() {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("sample_level");

  TSmartPtr<CSGGrid2Culler> grid(new CSGGrid2Culler());
  grid->SetNameFromCString("room");
  grid->m_vBoundsMin = {-kHalf, 0, -kHalf};
  grid->m_vBoundsMax = {kHalf, kHeight, kHalf};
  grid->m_vOrigin = {-kHalf, 0, -kHalf};
  grid->m_uColumns = 2;
  grid->m_uRows = 2;
  grid->m_fScaleX = grid->m_fScaleZ = 0.1f;
  grid->m_aCells.SetCount(4);
  for (u32 i = 0; i < 4; ++i) {
    SGridCell& cell = grid->m_aCells[i];
    cell.m_uFlags = CSGGrid2Culler::kCellBoxValid;
    const float x = -kHalf + 10.0f * static_cast<float>(i % 2);
    const float z = -kHalf + 10.0f * static_cast<float>(i / 2);
    cell.m_vBoxMin = {x, 0, z};
    cell.m_vBoxMax = {x + 10, kHeight, z + 10};
  }
  const float h = kHalf;
  grid->AddChild(Shape("floor", kFloorLayer, QuadMesh({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h})).Get());
  const Vec3 corners[4] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
  const char* walls[4] = {"wall_west", "wall_north", "wall_east", "wall_south"};
  for (int w = 0; w < 4; ++w) {
    const Vec3 a = corners[w];
    const Vec3 b = corners[(w + 1) % 4];
    const Vec3 up{0, kHeight, 0};
    grid->AddChild(Shape(walls[w], kWallLayer, QuadMesh(a, a + up, b + up, b)).Get());
  }
  grid->AddChild(Shape("lamp", kLampLayer, QuadMesh({-1, 3.9f, -1}, {-1, 3.9f, 1}, {1, 3.9f, 1}, {1, 3.9f, -1})).Get());
  grid->AddChild(
      Shape("blob_shadow", kShadowLayer, QuadMesh({1, 0.01f, 1}, {1, 0.01f, 3}, {3, 0.01f, 3}, {3, 0.01f, 1})).Get());

  struct SMarker {
    const char* name;
    const char* ref;
    Vec3 position;
  } markers[] = {{"door_marker", "door", {0, 0, 9}},
                 {"ball_marker", "ball", {2, 6, 2}},
                 {"trigger_marker", "trigger", {2, 2.5f, 2}}};
  for (const SMarker& m : markers) {
    TSmartPtr<CSGMetaRef> marker = Named<CSGMetaRef>(m.name, m.position);
    marker->m_strRef = m.ref;
    grid->AddChild(marker.Get());
  }
  TSmartPtr<CSGLight> light = Named<CSGLight>("sun", {0, 20, 0});
  light->m_uiType = 1;
  grid->AddChild(light.Get());
  TSmartPtr<CSGCamera> camera = Named<CSGCamera>("overview");
  camera->LookAt({0, 25, -12}, {0, 0, 0});
  grid->AddChild(camera.Get());
  root->AddChild(grid.Get());

  TSmartPtr<CSGCollision> collision(new CSGCollision());
  collision->SetNameFromCString("collision");
  collision->m_spCollision =
      sgbuild::BuildStaticCollision(RoomTriangles(), {5, 5, 5}, {-kHalf, -1, -kHalf}, {kHalf, kHeight + 1, kHalf});
  if (!collision->m_spCollision) return TSmartPtr<CSGObject>();
  root->AddChild(collision.Get());
  return TSmartPtr<CSGObject>(root.Get());
}

/// A clip of ten keys at rate 10 moving "panel" from x = `from` to `to`.
TSmartPtr<CSGObject> BuildDoor() {
  TSmartPtr<CSGAnimation> door(new CSGAnimation());
  door->SetNameFromCString("door");
  TSmartPtr<CSGNode> panel = Named<CSGNode>("panel");
  panel->AddChild(Shape("door_mesh", kWallLayer, QuadMesh({-1, 0, 0}, {-1, 3, 0}, {1, 3, 0}, {1, 0, 0})).Get());
  TSmartPtr<CSGSpatial> collision = Named<CSGSpatial>("Door_Collision");
  collision->SetI32("vost_eCollisionType", 1);
  collision->SetBool("vost_bTestObjects", true);
  // The box's centre is stored as the local sphere's.
  collision->m_Spatial.m_Local.m_Sphere = {{0, 1.5f, 0}, 1.81f};
  collision->m_Spatial.m_Box.m_vMin = {0, 1.5f, 0};
  collision->m_Spatial.m_Box.m_vMax = {1, 1.5f, 0.1f};
  panel->AddChild(collision.Get());
  door->AddChild(panel.Get());
  AddSlideClip(*door, "open", "panel", {0, 0, 0}, {2, 0, 0})->AddEvent("door_open", nullptr, 0.5f);
  AddSlideClip(*door, "close", "panel", {2, 0, 0}, {0, 0, 0});
  return TSmartPtr<CSGObject>(door.Get());
}

/// The character's two bones, hips above the ground and an arm at the hips'
/// right side.
constexpr Vec3 kHipsRest{0, 1, 0};
constexpr Vec3 kArmRest{0.5f, 0.5f, 0};

/// A clip of `frames` keys at rate 10 moving "hips" and "arm": key k of each
/// bone is its rest position plus `offset(bone, phase)`, phase running from 0
/// at the first key to 1 at the last.
template <typename Offset>
CSGAnimClip* CharacterClip(CSGAnimation& owner, const char* name, u32 frames, u32 mode, Offset offset) {
  const char* const bones[] = {"hips", "arm"};
  return AddPositionClip(owner, name, bones, frames, 10.0f, mode, [&](u32 bone, u32 k) {
    const float phase = static_cast<float>(k) / static_cast<float>(frames - 1);
    return (bone == 0 ? kHipsRest : kArmRest) + offset(bone, phase);
  });
}

/// The sample character: an animation node over two bones, each drawn as a
/// quad, with the clips "idle" (the hips bob), "walk" (the hips bob harder
/// and the arm swings) and "fire" (the arm thrusts forward once). The two
/// loops end on their first key.
TSmartPtr<CSGObject> BuildCharacter() {
  TSmartPtr<CSGAnimation> character(new CSGAnimation());
  character->SetNameFromCString("character");
  TSmartPtr<CSGNode> hips = Named<CSGNode>("hips", kHipsRest);
  hips->AddChild(
      Shape("body_mesh", kWallLayer, QuadMesh({-0.3f, -0.5f, 0}, {-0.3f, 0.5f, 0}, {0.3f, 0.5f, 0}, {0.3f, -0.5f, 0}))
          .Get());
  TSmartPtr<CSGNode> arm = Named<CSGNode>("arm", kArmRest);
  arm->AddChild(
      Shape("arm_mesh", kWallLayer, QuadMesh({0, -0.4f, 0}, {0, 0.1f, 0}, {0.15f, 0.1f, 0}, {0.15f, -0.4f, 0})).Get());
  hips->AddChild(arm.Get());
  character->AddChild(hips.Get());
  constexpr float kTurn = 6.2831853f;
  CharacterClip(*character, "idle", 10, ANIMCLIP_LOOP, [&](u32 bone, float phase) {
    return bone == 0 ? Vec3{0, 0.05f * std::sin(kTurn * phase), 0} : Vec3{};
  });
  CharacterClip(*character, "walk", 10, ANIMCLIP_LOOP, [&](u32 bone, float phase) {
    return bone == 0 ? Vec3{0, 0.1f * std::fabs(std::sin(kTurn * phase)), 0}
                     : Vec3{0, 0, 0.3f * std::sin(kTurn * phase)};
  });
  CharacterClip(*character, "fire", 4, ANIMCLIP_ONCE, [&](u32 bone, float phase) {
    return bone == 1 && phase > 0.0f && phase < 1.0f ? Vec3{0, 0.2f, 0.6f} : Vec3{};
  });
  return TSmartPtr<CSGObject>(character.Get());
}

}  // namespace sgbuild
