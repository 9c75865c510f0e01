// The weapon meshes, built of lit boxes (Boxman.h's BoxNode) lying along +z
// from the hand, small beside the boxman's arms: dark gunmetal with a
// coloured part each, so the held weapon reads in the player's hands. The
// tracer gives light, so it is drawn unlit; the muzzle flash is a flare
// added to what lies behind it, so that only its texture's shape shows.

#include "Weapons.h"

#include "Boxman.h"
#include "LitMesh.h"

#include "render/RenderTypes.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGNode.h"

#include <cstring>
#include <new>
#include <string>

namespace sgbuild {

using namespace vost;

namespace {

/// Colours, red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
constexpr u32 kGunmetal = 0xFF4C4844u;
constexpr u32 kGrip = 0xFF242628u;
constexpr u32 kBarrel = 0xFF70706Cu;
constexpr u32 kWood = 0xFF285A8Cu;
constexpr u32 kFuelRed = 0xFF2830C8u;
constexpr u32 kBladeSteel = 0xFFD8D0C8u;
constexpr u32 kBone = 0xFFB8D8E8u;
constexpr u32 kGrenadeGreen = 0xFF38603Cu;
constexpr u32 kFlash = 0xFFB0F0FFu;
constexpr u32 kTracer = 0xFFFFFFFFu;

/// The flare's picture (drawn by slab_textures.py): the muzzle at its top
/// edge, the flame running down it.
const char* const kFlashTexture = "textures/muzzle_flash.png";
/// The flare reaches this far beyond the muzzle and this far to each side.
constexpr float kFlashLength = 0.35f;
constexpr float kFlashHalfWidth = 0.12f;
/// Blend word 3: the texture's colour times its alpha, added.
constexpr u32 kBlendAddByAlpha = 3;

struct SBox {
  Vec3 m_vAt;
  Vec3 m_vHalf;
  u32 m_uColour;
};

/// Two quads crossed along +z from the origin, one flat and one upright, so
/// the flare reads from above and from the side; each drawn from both
/// sides, added without writing depth. Null when memory runs out.
TSmartPtr<CPolyMesh> FlareMesh() {
  constexpr u32 kVertices = 8, kIndices = 12;
  constexpr u32 kFormat = kVertexPosition3Float | kVertexNormalFloat | kVertexUV0Float;
  TSmartPtr<CPolyMesh> mesh(new (std::nothrow) CPolyMesh());
  if (!mesh || !mesh->CreateStreams(1, 1) ||
      !mesh->GetVertexStream(0)->Create(kFormat, kVertices, kPrimitiveTriangles, 0) ||
      !mesh->GetIndexStream(0)->Create(kDataUInt16, kIndices, kPrimitiveTriangles, 0)) {
    return TSmartPtr<CPolyMesh>();
  }
  CVertexStream* stream = mesh->GetVertexStream(0);
  u8* v = static_cast<u8*>(stream->Lock(0, kVertices));
  u16* i = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, kIndices));
  if (!v || !i) return TSmartPtr<CPolyMesh>();
  // Per quad: its normal and the axis its width runs along.
  const Vec3 quads[2][2] = {{{0, 1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 1, 0}}};
  u16 first = 0;
  for (const auto& quad : quads) {
    const Vec3 side = quad[1] * kFlashHalfWidth;
    const Vec3 corners[4] = {-side, side, side + Vec3{0, 0, kFlashLength}, Vec3{0, 0, kFlashLength} - side};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (u32 k = 0; k < 4; ++k) {
      std::memcpy(v + stream->GetAttributeOffset(0), &corners[k], sizeof(Vec3));
      std::memcpy(v + stream->GetAttributeOffset(1), &quad[0], sizeof(Vec3));
      std::memcpy(v + stream->GetAttributeOffset(3), &uvs[k], sizeof(Vec2));
      v += stream->m_uStride;
    }
    for (u16 k : {0, 1, 2, 0, 2, 3}) *i++ = static_cast<u16>(first + k);
    first = static_cast<u16>(first + 4);
  }
  stream->Unlock();
  mesh->GetIndexStream(0)->Unlock();
  mesh->m_spMaterials = new (std::nothrow) CRenderMaterialArray();
  if (!mesh->m_spMaterials || !mesh->m_spMaterials->Resize(1)) return TSmartPtr<CPolyMesh>();
  CRenderMaterial* material = mesh->m_spMaterials->GetEntry(0);
  material->m_uFlags |= kMaterialUseColor | kMaterialTransparent | kMaterialTwoSided | kMaterialNoDepthWrite;
  material->m_uColor = kFlash;
  material->m_eBlendMode = kBlendAddByAlpha;
  material->m_spTexture = new (std::nothrow) CNamedTexture(kFlashTexture);
  if (!material->m_spTexture) return TSmartPtr<CPolyMesh>();
  material->m_aspTextures[0] = material->m_spTexture;
  mesh->SetPartCount(1);
  mesh->GetPart(0).m_uIndexCount = kIndices;
  mesh->m_Sphere.m_vCentre = Vec3{0, 0, kFlashLength * 0.5f};
  mesh->m_Sphere.m_fRadius = Vec3{kFlashHalfWidth, 0, kFlashLength * 0.5f}.Length();
  return mesh;
}

/// A root named `name` over the boxes; a firearm (`barrel` above 0) adds
/// "muzzle" at z = barrel and the flare "flash" from it.
template <unsigned N>
TSmartPtr<CSGObject> Weapon(const char* name, const SBox (&boxes)[N], float barrel, float height) {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString(name);
  for (unsigned i = 0; i < N; ++i) {
    const std::string part = std::string(name) + "_" + std::to_string(i);
    root->AddChild(BoxNode(part.c_str(), boxes[i].m_vAt, boxes[i].m_vHalf, boxes[i].m_uColour).Get());
  }
  if (barrel > 0.0f) {
    root->AddChild(PointNode("muzzle", Vec3{0, height, barrel}).Get());
    root->AddChild(MeshNode("flash", Vec3{0, height, barrel}, FlareMesh()).Get());
  }
  return TSmartPtr<CSGObject>(root.Get());
}

/// A grip and a short slide.
TSmartPtr<CSGObject> Pistol() {
  const SBox boxes[] = {{{0, -0.06f, 0}, {0.02f, 0.06f, 0.03f}, kGrip},
                        {{0, 0.02f, 0.06f}, {0.025f, 0.03f, 0.1f}, kGunmetal}};
  return Weapon("weapon_pistol", boxes, 0.16f, 0.02f);
}

/// A stock, a body and a thick barrel.
TSmartPtr<CSGObject> Shotgun() {
  const SBox boxes[] = {{{0, -0.02f, -0.15f}, {0.03f, 0.05f, 0.12f}, kWood},
                        {{0, 0.02f, 0.08f}, {0.035f, 0.04f, 0.12f}, kGunmetal},
                        {{0, 0.03f, 0.35f}, {0.03f, 0.03f, 0.16f}, kBarrel}};
  return Weapon("weapon_shotgun", boxes, 0.51f, 0.03f);
}

/// A stock, a body with a magazine and a long barrel.
TSmartPtr<CSGObject> Rifle() {
  const SBox boxes[] = {{{0, -0.02f, -0.15f}, {0.03f, 0.05f, 0.12f}, kGrip},
                        {{0, 0.02f, 0.08f}, {0.035f, 0.045f, 0.14f}, kGunmetal},
                        {{0, -0.07f, 0.1f}, {0.02f, 0.06f, 0.03f}, kGrip},
                        {{0, 0.03f, 0.4f}, {0.015f, 0.015f, 0.18f}, kBarrel}};
  return Weapon("weapon_rifle", boxes, 0.58f, 0.03f);
}

/// A tank under a wide nozzle.
TSmartPtr<CSGObject> Flamethrower() {
  const SBox boxes[] = {{{0, -0.05f, 0.0f}, {0.08f, 0.08f, 0.15f}, kFuelRed},
                        {{0, 0.05f, 0.25f}, {0.04f, 0.04f, 0.15f}, kBarrel}};
  return Weapon("weapon_flamethrower", boxes, 0.4f, 0.05f);
}

/// A handle and a long flat blade.
TSmartPtr<CSGObject> Blade() {
  const SBox boxes[] = {{{0, 0, 0}, {0.02f, 0.02f, 0.06f}, kGrip}, {{0, 0, 0.35f}, {0.005f, 0.04f, 0.3f}, kBladeSteel}};
  return Weapon("weapon_blade", boxes, 0.0f, 0.0f);
}

/// Three short hooks side by side: a creature's claws.
TSmartPtr<CSGObject> Claws() {
  const SBox boxes[] = {{{-0.04f, 0, 0.08f}, {0.01f, 0.015f, 0.08f}, kBone},
                        {{0, 0, 0.1f}, {0.01f, 0.015f, 0.1f}, kBone},
                        {{0.04f, 0, 0.08f}, {0.01f, 0.015f, 0.08f}, kBone}};
  return Weapon("weapon_claws", boxes, 0.0f, 0.0f);
}

/// A body with a pin on top.
TSmartPtr<CSGObject> Grenade() {
  const SBox boxes[] = {{{0, 0, 0}, {0.05f, 0.06f, 0.05f}, kGrenadeGreen},
                        {{0, 0.08f, 0}, {0.015f, 0.02f, 0.015f}, kBarrel}};
  return Weapon("weapon_grenade", boxes, 0.0f, 0.0f);
}

/// One unit long along +z, thin and unlit; the projectile stretches it.
TSmartPtr<CSGObject> Tracer() {
  TSmartPtr<CSGNode> root(new CSGNode());
  root->SetNameFromCString("weapon_tracer");
  root->AddChild(GlowBoxNode("weapon_tracer_0", Vec3{0, 0, 0.5f}, Vec3{0.01f, 0.01f, 0.5f}, kTracer).Get());
  return TSmartPtr<CSGObject>(root.Get());
}

const SItemMesh kWeaponMeshes[] = {
    {"weapon_pistol.sg", Pistol}, {"weapon_shotgun.sg", Shotgun},
    {"weapon_rifle.sg", Rifle},   {"weapon_flamethrower.sg", Flamethrower},
    {"weapon_blade.sg", Blade},   {"weapon_grenade.sg", Grenade},
    {"weapon_tracer.sg", Tracer}, {"weapon_claws.sg", Claws},
};

}  // namespace

const SItemMesh* GetWeaponMeshes(unsigned& count) {
  count = sizeof kWeaponMeshes / sizeof kWeaponMeshes[0];
  return kWeaponMeshes;
}

}  // namespace sgbuild
