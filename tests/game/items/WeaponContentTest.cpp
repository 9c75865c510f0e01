// The game's weapon content as it ships: data/db/weapons.hxx with its effect
// sets, samples and emitters, the weapon meshes sgbuild writes, the English
// names of the weapon classes, and the flashlight and laser-smoke textures
// (what the engine's PVR writer makes of the images drawn here; run with
// VOST_UPDATE_CONTENT=1 to write them again).

#include "../characters/CharacterFixtures.h"
#include "foundation/MemoryStream.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "render/Image.h"
#include "render/PVRLoader.h"
#include "render/PixelFormat.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vost::test {
namespace {

const std::string kTextures = VOST_SOURCE_DIR "/data/archives/data/data/textures/";
constexpr u32 kSide = 64;

/// The flashlight's projected image: a round white spot, soft at its rim,
/// black outside.
TSmartPtr<CImage> Spotlight() {
  TSmartPtr<CImage> image(new CImage(kSide, kSide, PixelFormat::RGBA8888, String("projector_spotlight")));
  u8* pixels = image->GetPixels();
  for (u32 y = 0; y < kSide; ++y) {
    for (u32 x = 0; x < kSide; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / kSide * 2.0f - 1.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float v = r >= 0.95f ? 0.0f : (r <= 0.6f ? 1.0f : (0.95f - r) / 0.35f);
      const u8 level = static_cast<u8>(std::lround(v * 255.0f));
      u8* p = pixels + (y * kSide + x) * 4;
      p[0] = p[1] = p[2] = level;
      p[3] = 255;
    }
  }
  return image;
}

/// The beam's smoke: soft bands across, brightest in the middle row, faint
/// at the ends so the beam fades out.
TSmartPtr<CImage> LaserSmoke() {
  TSmartPtr<CImage> image(new CImage(kSide, kSide, PixelFormat::RGBA8888, String("Laser_smoke")));
  u8* pixels = image->GetPixels();
  for (u32 y = 0; y < kSide; ++y) {
    for (u32 x = 0; x < kSide; ++x) {
      const float across = std::sin(static_cast<float>(y) / kSide * 3.14159265f);
      const float band = 0.6f + 0.4f * std::sin(static_cast<float>(x + 3 * y) * 0.39269908f);
      const u8 level = static_cast<u8>(std::lround(255.0f * across * band));
      u8* p = pixels + (y * kSide + x) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = level;
    }
  }
  return image;
}

std::vector<u8> Saved(const TSmartPtr<CImage>& image) {
  CPVRLoader loader;
  CMemoryStream stream;
  if (!loader.Save(&stream, image)) return {};
  return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength());
}

std::vector<u8> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(WeaponTextures, TheFilesAreWhatTheWriterMakesAndReadBack) {
  const struct {
    const char* file;
    TSmartPtr<CImage> (*make)();
  } kTextures_[] = {{"projector_spotlight.pvr", Spotlight}, {"Laser_smoke.pvr", LaserSmoke}};
  for (const auto& t : kTextures_) {
    const std::string path = kTextures + t.file;
    const std::vector<u8> bytes = Saved(t.make());
    ASSERT_EQ(bytes.size(), 52u + kSide * kSide * 4) << t.file;
    if (std::getenv("VOST_UPDATE_CONTENT")) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(ReadFile(path), bytes) << path << " is not what the writer makes; VOST_UPDATE_CONTENT=1 rewrites it";
    EXPECT_EQ(bytes[16], 0x12u) << t.file;  // the legacy pixel type of RGBA8888

    CPVRLoader loader;
    CMemoryStream stream;
    stream.Write(bytes.data(), static_cast<u32>(bytes.size()));
    stream.Seek(0, IStream::kSeekStart);
    TSmartPtr<CImage> back = loader.Load(&stream, String(t.file));
    ASSERT_TRUE(back) << t.file;
    EXPECT_EQ(back->GetFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(std::vector<u8>(back->GetPixels(), back->GetPixels() + back->GetDataSize()),
              std::vector<u8>(bytes.begin() + 52, bytes.end()));
  }
  const TSmartPtr<CImage> spot = Spotlight();
  EXPECT_EQ(spot->GetPixels()[(32 * kSide + 32) * 4], 255u);  // the centre is lit
  EXPECT_EQ(spot->GetPixels()[0], 0u);                        // the corner is not
}

class WeaponContentTest : public PuppetFixture {
 protected:
  WeaponContentTest() {
    for (const char* name : {"weapons.hxx", "samples.hxx", "particles.hxx"})
      m_App.Load(VOST_SOURCE_DIR "/data/db", name);
  }
  CDBNodePtr Node(const char* path) { return m_App.Root().ResolveString(String(path)); }
  CDBGameWeaponDef* Weapon(const char* name) { return CDBGameWeaponDef::Find(String(name)); }

  TSmartPtr<CGameWorld> m_World{new CGameWorld()};
};

TEST_F(WeaponContentTest, TheWeaponsHoldTheirFigures) {
  CDBGameWeaponDef* pistol = Weapon("pistol");
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->m_fDamageMin, 25.0f);
  EXPECT_EQ(pistol->m_fDamageMin / 100.0f, 0.25f);
  ASSERT_NE(Weapon("shotgun"), nullptr);
  EXPECT_EQ(Weapon("shotgun")->m_iFireCount, 8);
  CDBGameWeaponDef* rifle = Weapon("rifle");
  ASSERT_NE(rifle, nullptr);
  EXPECT_EQ(rifle->m_fWindup, 0.5f);
  EXPECT_TRUE(rifle->m_bGamepadWindup);
  rifle->ReadFX();
  EXPECT_EQ(rifle->m_fWindupRadius, 4.0f);
  CDBGameWeaponDef* flamer = Weapon("flamethrower");
  ASSERT_NE(flamer, nullptr);
  EXPECT_STREQ(flamer->m_sWeaponType.GetCStr(), "flamethrower");
  EXPECT_GT(flamer->m_fHeatPerShot, 0.0f);
  EXPECT_GT(flamer->m_fOverheatDuration, 0.0f);
  EXPECT_GT(flamer->m_fHeatCoolingDuration, 0.0f);
  flamer->ReadFX();
  EXPECT_TRUE(flamer->m_OverheatFx.IsValid());
  ASSERT_NE(Weapon("blade"), nullptr);
  EXPECT_EQ(Weapon("blade")->m_fMeleeRadius, 1.5f);
  EXPECT_GT(Weapon("blade")->m_fMeleeChargeVel, 0.0f);
  CDBGameWeaponDef* frag = Weapon("frag");
  ASSERT_NE(frag, nullptr);
  EXPECT_TRUE(frag->m_bGrenade);
  EXPECT_EQ(frag->m_iMagazine, 1);
  EXPECT_FALSE(frag->GetString("fx_detonate", String()).IsEmpty());
}

TEST_F(WeaponContentTest, TheEffectSetResolves) {
  CDBGameWeaponDef* pistol = Weapon("pistol");
  ASSERT_NE(pistol, nullptr);
  pistol->ReadFX();
  for (const CDBNodePtr* sound : {&pistol->m_FireSound, &pistol->m_ReloadSound, &pistol->m_ReloadEndSound,
                                  &pistol->m_FireLoopSound, &pistol->m_FireLoopEndSound, &pistol->m_WindupSound}) {
    EXPECT_TRUE(sound->IsValid());
  }
  EXPECT_EQ(pistol->m_ClickSound, Node("/samples.click"));
  for (u32 surface : {0u, 2u, 77u}) EXPECT_TRUE(pistol->GetHitFX(surface).IsValid()) << surface;
  EXPECT_EQ(pistol->m_fMuzzleLightRadius, 4.0f);
  EXPECT_TRUE(CDBNode::GetLinkByURL(pistol->m_FxSet, CDBURL("muzzle.emitter"), CDBNodePtr()).IsValid());
  EXPECT_TRUE(pistol->m_ProjectileMesh.IsValid());

  // Every sample sets its volume: one without is silent.
  const CDBNodePtr samples = Node("/samples");
  for (u32 i = 0; i < samples.GetChildCount(); ++i) {
    EXPECT_TRUE(CDBNode::HasParamByURL(samples.GetChild(i), CDBURL("volume")))
        << samples.GetChild(i).GetName().GetCStr();
  }
}

TEST_F(WeaponContentTest, EveryWeaponSetsUpWithItsMuzzleAndFlash) {
  for (const char* name : {"pistol", "shotgun", "rifle", "flamethrower", "blade", "frag"}) {
    CDBGameWeaponDef* def = Weapon(name);
    ASSERT_NE(def, nullptr) << name;
    TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
    ASSERT_TRUE(weapon->Setup(CDBNodePtr(def), 1, m_World.Get())) << name;
    const bool firearm = def->m_fMeleeRadius <= 0.0f && !def->m_bGrenade;
    EXPECT_EQ(weapon->GetMuzzleNode() != nullptr, firearm) << name;
    EXPECT_EQ(weapon->GetFlashNode() != nullptr, firearm) << name;
    if (weapon->GetFlashNode()) {
      EXPECT_TRUE(weapon->GetFlashNode()->IsHidden()) << name;
    }
  }
}

TEST_F(WeaponContentTest, ThePreviewDrawsTheSharedMeshWhereItIsAsked) {
  CDBGameWeaponDef* def = Weapon("rifle");
  TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
  ASSERT_TRUE(weapon->Setup(CDBNodePtr(def), 1, m_World.Get()));  // loads the mesh
  CSGObject* mesh = def->GetMesh();
  ASSERT_NE(mesh, nullptr);
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{1, 2, 3};
  def->DrawAt(at, nullptr, nullptr);  // no culler: nothing
  EXPECT_NE(mesh->GetSpatial()->m_Local.m_Transform.Translation(), at.Translation());
  TSmartPtr<CSGCuller> culler(new CSGCuller());
  def->DrawAt(at, culler.Get(), nullptr);
  EXPECT_EQ(mesh->GetSpatial()->m_Local.m_Transform.Translation(), at.Translation());
}

TEST_F(WeaponContentTest, TheClassNamesAreInEnglish) {
  std::ifstream file(VOST_SOURCE_DIR "/data/locale/en.hxx");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (const char* name : {"pistol", "shotgun", "rifle", "flamethrower", "blade", "frag"}) {
    const String& key = Weapon(name)->m_sTypeDisplayName;
    EXPECT_NE(text.find("\"" + std::string(key.GetCStr()) + "\""), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace vost::test
