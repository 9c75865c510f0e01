// "boxman", built in code with the engine's own classes: the scene every
// character of the game animates its own copy of (the creatures' figure;
// the player's, Outfits.cpp, wears other colours and its armour), and the
// anim set whose clips the puppet plays on it (README.md).
//
// Positions are local to the animation node, whose origin is the point on
// the ground between the feet; the body faces +z and its left is +x. Clips
// run at 10 keys a second; a looping clip's last key repeats its first,
// except on "motion", which walks on and whose motion tracker carries it
// across the loop.
//
// The body's boxes are lit by the main pass ("aMAT", the matte shader) and
// each part takes its own colour, so a character reads as a figure from the
// chase camera above: a head, a torso, its sleeves and dark feet.

#include "Boxman.h"

#include "ClipBuilder.h"
#include "LitMesh.h"

#include "foundation/FourCC.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace sgbuild {

using namespace vost;

namespace {

/// Drawn in the main pass (layer 0) and the shadow pass (layer 1).
constexpr u32 kBodyLayers = 0x3;
/// A character's parts also in the x-ray pass (layer 24), where one hidden
/// behind the scenery shows its silhouette, and the highlight pass (layer
/// 25), which draws the focus outline and the cloak's shimmer: the world
/// culls the puppet in those passes, and a part off their layers gave
/// neither.
constexpr u32 kPuppetLayers = kBodyLayers | 0x1000000 | 0x2000000;
constexpr float kRate = 10.0f;
constexpr float kTurn = 6.2831853f;

/// The creatures' and the faction members' colours (red in bits 0-7, green
/// 8-15, blue 16-23, alpha 24-31): a red torso, sleeves a shade off it, a
/// head, feet darker than the torso.
constexpr SFigureLook kBoxmanLook{0xFF3246D2u, 0xFF232D96u, 0xFF96BEEBu, 0xFF553C37u};

/// The rest positions of the animated objects.
constexpr Vec3 kBodyRest{0, 1.0f, 0};
constexpr Vec3 kHeadRest{0, 0.55f, 0};
constexpr Vec3 kArmsRest{0, 0.15f, 0.2f};
constexpr Vec3 kLeftFootRest{0.15f, 0.05f, 0};
constexpr Vec3 kRightFootRest{-0.15f, 0.05f, 0};
/// A raised foot.
constexpr float kFootLift = 0.3f;
/// The torso's and a foot's half extents.
constexpr float kBodyHalfDepth = 0.15f;
constexpr float kBodyHalfWidth = 0.25f;
constexpr float kBodyHalfHeight = 0.35f;
constexpr Vec3 kFootHalf{0.08f, 0.05f, 0.15f};
/// A fall: the body tips over its feet onto the ground in this long, and
/// lies as thick as its half depth (falling forward or back) or half width
/// (to a side). The legs fold as it goes, so the feet lie against the
/// torso's lower end, turned with it, and the figure lies from the spot it
/// stood on along the fall: the torso's lower end this far on from it, so
/// the soles meet it. A cap on the head ends 1.26 on, within the ground the
/// death finds room for (CCharacterVitals::kFallenReach).
constexpr u32 kFallKeys = 8;
constexpr float kFallenHips = 0.1f;
/// The falls, "die_00" to "die_15", a sixteenth of a turn apart.
constexpr u32 kFallCount = 16;

/// The objects the clips move, in track-target order.
enum EBone : u32 { kMotion, kBody, kHead, kArms, kLeftFoot, kRightFoot, kBoneCount };
/// The objects a fall moves, in track-target order.
constexpr EBone kFallBones[] = {kBody, kLeftFoot, kRightFoot};
const char* const kBoneNames[kBoneCount] = {"motion", "body", "head", "arms", "L_foot", "R_foot"};
constexpr Vec3 kRest[kBoneCount] = {{}, kBodyRest, kHeadRest, kArmsRest, kLeftFootRest, kRightFootRest};

Matrix43 At(const Vec3& position) {
  Matrix43 m = kMatrix43Identity;
  m.Translation() = position;
  return m;
}

template <typename T>
TSmartPtr<T> Named(const char* name, const Vec3& position) {
  TSmartPtr<T> object(new T());
  object->SetNameFromCString(name);
  object->m_Spatial.SetLocalTransform(At(position));
  return object;
}

/// A node named `name` at `position` over a shape ("<name>_box") drawing
/// `mesh` on `layers`.
TSmartPtr<CSGNode> LayeredMeshNode(const char* name, const Vec3& position, TSmartPtr<CPolyMesh> mesh, u32 layers) {
  TSmartPtr<CSGNode> node = Named<CSGNode>(name, position);
  TSmartPtr<CSGPolyShape> shape = Named<CSGPolyShape>((std::string(name) + "_box").c_str(), Vec3{});
  shape->m_spMesh = mesh;
  shape->m_uiLayerMask = layers;
  if (shape->m_spMesh) shape->m_Spatial.m_Local.m_Sphere = shape->m_spMesh->m_Sphere;
  node->AddChild(shape.Get());
  return node;
}

}  // namespace

TSmartPtr<CSGNode> PartNode(const char* name, const Vec3& position, const Vec3& half, u32 colour) {
  return LayeredMeshNode(name, position, LitBoxMesh(half, colour, FourCC("aMAT"), nullptr), kPuppetLayers);
}

TSmartPtr<CSGNode> MeshNode(const char* name, const Vec3& position, TSmartPtr<CPolyMesh> mesh) {
  return LayeredMeshNode(name, position, mesh, kBodyLayers);
}

TSmartPtr<CSGNode> PointNode(const char* name, const Vec3& position) { return Named<CSGNode>(name, position); }

TSmartPtr<CSGNode> BoxNode(const char* name, const Vec3& position, const Vec3& half, u32 colour) {
  return MeshNode(name, position, LitBoxMesh(half, colour, FourCC("aMAT"), kPropTexture));
}

TSmartPtr<CSGNode> GlowBoxNode(const char* name, const Vec3& position, const Vec3& half, u32 colour) {
  return MeshNode(name, position, LitBoxMesh(half, colour, 0, nullptr));
}

namespace {

/// Where bone `bone` is at `phase` (0 at the first key, 1 at the last),
/// relative to its rest position.
using Offset = std::function<Vec3(u32 bone, float phase)>;

/// A clip of `keys` keys moving every bone, each key its rest position plus
/// the offset.
void AddClip(CSGAnimation& owner, const char* name, u32 keys, u32 mode, const Offset& offset) {
  AddPositionClip(owner, name, kBoneNames, keys, kRate, mode, [&](u32 bone, u32 k) {
    const float phase = static_cast<float>(k) / static_cast<float>(keys - 1);
    return kRest[bone] + offset(bone, phase);
  });
}

/// A foot's offset in a stride of `length` over one cycle: planted and
/// sliding back over the first half of its own cycle, lifted and swinging
/// forward over the second. `shift` puts the other foot half a cycle on.
Vec3 Stride(float phase, float shift, float length) {
  const float p = std::fmod(phase + shift, 1.0f);
  if (p < 0.5f) return Vec3{0, 0, length * (0.5f - 2.0f * p)};
  const float swing = 2.0f * (p - 0.5f);
  return Vec3{0, kFootLift * std::sin(swing * kTurn * 0.5f), length * (swing - 0.5f)};
}

/// The walking cycles: "motion" travels `travel` in the cycle, the feet take
/// strides of `stride`, the body bobs by `bob` at `height` above its rest.
Offset Cycle(float travel, float stride, float bob, float height) {
  return [=](u32 bone, float phase) {
    switch (bone) {
      case kMotion:
        return Vec3{0, 0, travel * phase};
      case kBody:
        return Vec3{0, height + bob * std::fabs(std::sin(phase * kTurn)), 0};
      case kLeftFoot:
        return Stride(phase, 0.0f, stride);
      case kRightFoot:
        return Stride(phase, 0.5f, stride);
      default:
        return Vec3{};
    }
  };
}

/// A pose held by a still clip: `bone` at `offset`, the body `height` off
/// its rest.
Offset Pose(u32 bone, const Vec3& offset, float height) {
  return [=](u32 b, float) { return b == bone ? offset : b == kBody ? Vec3{0, height, 0} : Vec3{}; };
}

/// A motion there and back: `bone` moves by `offset` at the middle of the
/// clip.
Offset Gesture(u32 bone, const Vec3& offset) {
  return [=](u32 b, float phase) { return b == bone ? offset * std::sin(phase * kTurn * 0.5f) : Vec3{}; };
}

/// Where `local`, a point in the turned frame `q`, lies.
Vec3 Turned(const Quat& q, const Vec3& local) {
  const Matrix33 axes = q.ToAxes();
  return axes.rows[0] * local.x + axes.rows[1] * local.y + axes.rows[2] * local.z;
}

/// Where `bone` (the body or a foot) is `phase` into a fall toward `toward`
/// (a unit ground direction in the figure's frame), quicker as it goes:
/// the body turns about the ground axis across the fall while its lower end
/// comes down to lie `lying` high just past the spot the figure stood on;
/// the feet turn with it and close up under that end as the legs fold.
SPoseKey Fallen(u32 bone, const Vec3& toward, float phase, float lying) {
  const float t = phase * phase;
  const float angle = kTurn * 0.25f * t;
  // Turning the up axis toward the fall: about up x toward.
  const Vec3 axis{toward.z, 0, -toward.x};
  const float s = std::sin(angle * 0.5f);
  const Quat turn{axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
  const Vec3 standing{0, kBodyRest.y - kBodyHalfHeight, 0};
  const Vec3 lain = toward * kFallenHips + Vec3{0, lying, 0};
  const Vec3 hips = standing + (lain - standing) * t;
  if (bone == kBody) return {hips + Turned(turn, Vec3{0, kBodyHalfHeight, 0}), turn};
  // A foot's place under the lower end: where it stands, then against it.
  const Vec3& rest = kRest[bone];
  const float drop = (rest.y - standing.y) + (standing.y - rest.y - kFootHalf.y) * t;
  return {hips + Turned(turn, Vec3{rest.x, drop, rest.z}), turn};
}

/// A fall of the body toward `toward`; it lies still on its last key.
void AddFall(CSGAnimation& owner, const char* name, const Vec3& toward, float lying) {
  const char* const bones[] = {kBoneNames[kFallBones[0]], kBoneNames[kFallBones[1]], kBoneNames[kFallBones[2]]};
  AddPoseClip(owner, name, bones, kFallKeys, kRate, ANIMCLIP_ONCE, [&](u32 target, u32 k) {
    const float p = static_cast<float>(k) / static_cast<float>(kFallKeys - 1);
    return Fallen(kFallBones[target], toward, p, lying);
  });
}

}  // namespace

TSmartPtr<CSGObject> BuildFigure(const char* name, const SFigureLook& look, std::span<const SFigurePiece> pieces) {
  TSmartPtr<CSGAnimation> figure(new CSGAnimation());
  figure->SetNameFromCString(name);
  figure->AddChild(Named<CSGNode>("motion", Vec3{}).Get());
  TSmartPtr<CSGNode> body =
      PartNode("body", kBodyRest, {kBodyHalfWidth, kBodyHalfHeight, kBodyHalfDepth}, look.m_uTorso);
  TSmartPtr<CSGNode> head = PartNode("head", kHeadRest, {0.15f, 0.15f, 0.15f}, look.m_uHead);
  // What the head looks at: a point in front of the eyes.
  head->AddChild(Named<CSGNode>("LookAt", Vec3{0, 0, 1}).Get());
  // Where the player's lamp hangs: just above the head.
  head->AddChild(Named<CSGNode>("Lamp", Vec3{0, 0.3f, 0}).Get());
  body->AddChild(head.Get());
  TSmartPtr<CSGNode> arms = PartNode("arms", kArmsRest, {0.3f, 0.07f, 0.2f}, look.m_uSleeves);
  // Where held equipment hangs: in front of the hands.
  arms->AddChild(Named<CSGNode>("weapon", Vec3{0.2f, 0, 0.25f}).Get());
  body->AddChild(arms.Get());
  figure->AddChild(body.Get());
  TSmartPtr<CSGNode> feet[] = {PartNode("L_foot", kLeftFootRest, kFootHalf, look.m_uFeet),
                               PartNode("R_foot", kRightFootRest, kFootHalf, look.m_uFeet)};
  for (const TSmartPtr<CSGNode>& foot : feet) figure->AddChild(foot.Get());
  for (const SFigurePiece& piece : pieces) {
    auto* on = static_cast<CSGNode*>(SG::FindByName(figure.Get(), piece.m_pOn));
    if (on) on->AddChild(PartNode(piece.m_pName, piece.m_vAt, piece.m_vHalf, piece.m_uColour).Get());
  }
  return TSmartPtr<CSGObject>(figure.Get());
}

TSmartPtr<CSGObject> BuildBoxman() { return BuildFigure("boxman", kBoxmanLook, {}); }

TSmartPtr<CSGObject> BuildSlimeCreature() {
  TSmartPtr<CSGObject> creature = BuildBoxman();
  creature->SetNameFromCString("slime_creature");
  // Where the death effect wells up: low on the body.
  auto* body = static_cast<CSGNode*>(SG::FindByName(creature.Get(), "body"));
  if (body) body->AddChild(PointNode("slimeEmitter", Vec3{0, -0.2f, 0.1f}).Get());
  return creature;
}

TSmartPtr<CSGObject> BuildBoxmanAnims() {
  TSmartPtr<CSGAnimation> set(new CSGAnimation());
  set->SetNameFromCString("boxman_anims");
  CSGAnimation& s = *set;
  AddClip(s, "idle", 21, ANIMCLIP_LOOP, [](u32 bone, float phase) {
    return bone == kBody ? Vec3{0, 0.02f * std::sin(phase * kTurn), 0} : Vec3{};
  });
  AddClip(s, "walk", 11, ANIMCLIP_LOOP, Cycle(1.5f, 0.5f, 0.05f, 0.0f));
  AddClip(s, "run", 11, ANIMCLIP_LOOP, Cycle(4.0f, 0.9f, 0.1f, -0.05f));
  AddClip(s, "crouch", 2, ANIMCLIP_LOOP, Pose(kArms, Vec3{}, -0.4f));
  AddClip(s, "crouch_walk", 11, ANIMCLIP_LOOP, Cycle(0.8f, 0.3f, 0.02f, -0.4f));
  AddClip(s, "aim", 2, ANIMCLIP_LOOP, Pose(kArms, Vec3{0, 0.1f, 0.2f}, 0.0f));
  AddClip(s, "fire", 4, ANIMCLIP_ONCE, Gesture(kArms, Vec3{0, 0.05f, -0.15f}));
  AddClip(s, "reload", 11, ANIMCLIP_ONCE, Gesture(kArms, Vec3{0, -0.3f, -0.1f}));
  AddClip(s, "interact", 11, ANIMCLIP_ONCE, Gesture(kArms, Vec3{0, 0.1f, 0.4f}));
  // The falls the puppet blends by the direction of its death, from the
  // body's back round by its left (+x), front and right: two neighbours
  // blend into a lying body with its feet on it only while they lie close.
  for (u32 k = 0; k < kFallCount; ++k) {
    const float yaw = kTurn * (static_cast<float>(k) / static_cast<float>(kFallCount) - 0.5f);
    const Vec3 toward{-std::sin(yaw), 0, std::cos(yaw)};
    // It rests on the edge the box's half extents give it across the fall.
    const float lying = kBodyHalfWidth * std::fabs(toward.x) + kBodyHalfDepth * std::fabs(toward.z);
    char name[8];
    std::snprintf(name, sizeof name, "die_%02u", static_cast<unsigned>(k));
    AddFall(s, name, toward, lying);
  }
  const struct {
    const char* name;
    Vec3 push;
  } hits[] = {{"hit_left", {-0.15f, 0, 0}},
              {"hit_right", {0.15f, 0, 0}},
              {"hit_back", {0, 0, 0.15f}},
              {"hit_front", {0, 0, -0.15f}}};
  for (const auto& hit : hits) AddClip(s, hit.name, 5, ANIMCLIP_ONCE, Gesture(kBody, hit.push));
  AddClip(s, "idle_a", 21, ANIMCLIP_ONCE, Gesture(kHead, Vec3{0.1f, 0, 0}));
  AddClip(s, "idle_b", 21, ANIMCLIP_ONCE, Gesture(kArms, Vec3{0, 0.3f, 0}));
  AddClip(s, "idle_c", 21, ANIMCLIP_ONCE, Gesture(kBody, Vec3{0, -0.2f, 0}));
  AddClip(s, "spawn_nest", 11, ANIMCLIP_ONCE, [](u32 bone, float phase) {
    return bone == kBody ? Vec3{0, -0.8f * (1.0f - phase), 0} : Vec3{};
  });
  AddClip(s, "spawn_other", 11, ANIMCLIP_ONCE, Gesture(kArms, Vec3{0, 0.4f, 0.2f}));
  return TSmartPtr<CSGObject>(set.Get());
}

}  // namespace sgbuild
