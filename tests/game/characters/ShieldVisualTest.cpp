// The energy shell: set-up from the test character's "shield" (sgbuild's
// sphere and two effects), marks, the pulse and flare-up, the light, the
// placement on the boxman and what drawing hands the shield shader.

#include "../gameworld/LevelTestSupport.h"
#include "CharacterFixtures.h"
#include "characters/ShieldVisual.h"
#include "database/DBURL.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "files/DBResource.h"
#include "gameworld/GameLight.h"
#include "render/Texture.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"
#include "shaders/ASInstanceEnv.h"

#include <cmath>

namespace vost::test {
namespace {

// These tests drive an energy shell through its life: Init reads a definition, Hit adds marks and
// may play an effect, Update ages the marks and moves pulse, visibility and light, and Render
// passes the result to a shader block. Marks, energy and visibility are state shared by all of
// these steps, so the order of calls in a test matters. SetTransform is the way back to the start,
// since it drops the marks and returns to the calm visibility. UpdatePlacement puts the mesh in
// the world, and hits are turned into the mesh's frame from there.
constexpr Color4 kWhite{1, 1, 1, 1};
// The components are alpha, red, green, blue, so {1, 0, 0, 1} is an opaque blue and {1, 1, 0, 0}
// an opaque red.
constexpr Color4 kBlue{1, 0, 0, 1};
constexpr Color4 kRed{1, 1, 0, 0};

// Compares each component with a small tolerance, because the vectors checked with it come out of
// normalising or rotating and need not match to the last bit.
void ExpectNear(const Vec3& actual, const Vec3& wanted) {
  EXPECT_NEAR(actual.x, wanted.x, 1e-5f);
  EXPECT_NEAR(actual.y, wanted.y, 1e-5f);
  EXPECT_NEAR(actual.z, wanted.z, 1e-5f);
}

class ShieldVisualTest : public PuppetFixture {
 protected:
  // The world is let go here, while the base class's m_App, on whose services it was built, still
  // exists.
  ~ShieldVisualTest() override { m_World.Reset(); }

  /// A copy of the boxman's "shield" named `name`, with `reals` set.
  CDBNodePtr Variant(const char* name, std::initializer_list<std::pair<const char*, float>> reals = {}) {
    CDBNodePtr node = m_App.Root().GetOrAddChild("shields").InstantiateFromURL("/characters.boxman.shield", name);
    for (const auto& [key, value] : reals) {
      CDBURL url(key);
      CDBNode::SetRealByURL(node, url, value);
    }
    return node;
  }
  void SetColour(const CDBNodePtr& node, const char* key, const Color4& colour) {
    CDBURL url(key);
    CDBNode::SetColor4ByURL(node, url, colour);
  }
  // A failed Init is recorded as a test failure, yet the shell is still returned. Cases that are
  // meant to fail therefore call Init themselves.
  TSmartPtr<CShieldVisual> Make(const CDBNodePtr& def) {
    TSmartPtr<CShieldVisual> shield(new CShieldVisual());
    EXPECT_TRUE(shield->Init(def, m_World.Get()));
    return shield;
  }
  // The defaults describe an ordinary hit: it strikes the +x side on its way towards -x and leaves
  // 50 points, so the shield is not emptied. A test names just the values it is about.
  static void Hit(CShieldVisual& shield, float damage, float shieldLeft = 50.0f, i32 type = 0,
                  const Vec3& at = {1, 0, 0}, const Vec3& travel = {-1, 0, 0}) {
    WMsg_Damage message;
    message.SetAmount(damage);
    message.SetDamageType(type);
    message.SetPosition(at);
    message.SetDirection(travel);
    shield.OnHit(message, shieldLeft);
  }
  // Looks for a running effect within 100 units of the origin. It tells that the effect was
  // started at some point and is still there, not which hit started it.
  bool Played(const char* effect) {
    return m_World->m_spEffects->FindNearest(m_App.Root().ResolveString(effect), Vec3{}, 100.0f) != nullptr;
  }

  TSmartPtr<CGameWorld> m_World{new CLevelTestWorld(m_App.m_Services)};
};

TEST_F(ShieldVisualTest, DefaultsClampsAndTheSpheresCopy) {
  TSmartPtr<CShieldVisual> shield = Make(Def("boxman").ResolveChild("shield"));
  ASSERT_TRUE(shield->m_pMesh);
  EXPECT_EQ(shield->m_pMesh->GetName(), String("shield_sphere"));
  EXPECT_EQ(shield->m_pMesh->m_uiLayerMask, CShieldVisual::kShieldPassLayer);
  EXPECT_EQ(shield->m_pMesh->m_spMesh->GetPart(0).m_uIndexCount, 240u);  // 80 triangles
  // Every character gets its own shell.
  TSmartPtr<CShieldVisual> other = Make(Def("boxman").ResolveChild("shield"));
  EXPECT_NE(other->m_pMesh.Get(), shield->m_pMesh.Get());
  EXPECT_EQ(shield->m_cColor, kWhite);
  EXPECT_EQ(shield->m_cColorCritical, kWhite);
  EXPECT_EQ(shield->m_cColorImpact, kWhite);
  EXPECT_EQ(shield->m_fCriticalEnergyLevel, 10.0f);
  EXPECT_EQ(shield->m_fDefaultVisibility, 0.0f);
  EXPECT_EQ(shield->m_fTimeVisibleAfterHit, 5.0f);
  EXPECT_EQ(shield->m_fEnergy, 100.0f);
  EXPECT_TRUE(shield->m_HitFx.IsValid());
  EXPECT_TRUE(shield->m_GoneFx.IsValid());

  // The three values are kept within ranges: the critical level in 0 to 100, the visibility in 0
  // to 1 and the time after a hit in 0 to 300. The values used here lie beyond both ends.
  TSmartPtr<CShieldVisual> high = Make(
      Variant("high", {{"criticalEnergyLevel", 150.0f}, {"defaultVisibility", 2.0f}, {"timeVisibleAfterHit", 400.0f}}));
  EXPECT_EQ(high->m_fCriticalEnergyLevel, 100.0f);
  EXPECT_EQ(high->m_fDefaultVisibility, 1.0f);
  EXPECT_EQ(high->m_fTimeVisibleAfterHit, 300.0f);
  TSmartPtr<CShieldVisual> low = Make(
      Variant("low", {{"criticalEnergyLevel", -5.0f}, {"defaultVisibility", -1.0f}, {"timeVisibleAfterHit", -2.0f}}));
  EXPECT_EQ(low->m_fCriticalEnergyLevel, 0.0f);
  EXPECT_EQ(low->m_fDefaultVisibility, 0.0f);
  EXPECT_EQ(low->m_fTimeVisibleAfterHit, 0.0f);

  // A resource that cannot load fails the set-up.
  CDBNodePtr broken = Variant("broken");
  // The broken entry is an additional resource, not the mesh, so it is enough for any one resource
  // of this kind to be missing for Init to fail.
  CDBNodePtr missing = broken.FindOrCreateChild("res", "extra");
  CDBURL url("url");
  CDBNode::SetStringByURL(missing, url, "file:missing.sg");
  TSmartPtr<CShieldVisual> failed(new CShieldVisual());
  EXPECT_FALSE(failed->Init(broken, m_World.Get()));
  EXPECT_FALSE(failed->Init(CDBNodePtr(), m_World.Get()));
}

TEST_F(ShieldVisualTest, HitsMarkByStrengthAndTheSeventeenthReplacesTheWeakest) {
  TSmartPtr<CShieldVisual> shield = Make(Def("boxman").ResolveChild("shield"));
  // The strength is twice the damage, held between 0.2 and 1: 0.05 would give 0.1 and is raised to
  // 0.2, 0.3 gives 0.6, and 4 is cut to 1. The same number is the mark's remaining time in
  // seconds.
  const float damages[][2] = {{0.05f, 0.2f}, {0.3f, 0.6f}, {0.5f, 1.0f}, {4.0f, 1.0f}};
  for (const auto& [damage, strength] : damages) {
    Hit(*shield, damage);
    EXPECT_FLOAT_EQ(shield->m_aHits[shield->m_iNumHits - 1].m_fTime, strength) << damage;
  }
  EXPECT_EQ(shield->m_fFlashTime, 5.0f);
  EXPECT_TRUE(Played("/fx.shield_hit"));
  EXPECT_FALSE(Played("/fx.shield_gone"));
  // From (1, 0, 0) travelling -x: the mark faces +x on the unrotated mesh.
  ExpectNear(shield->m_aHits[0].m_vDir, {1, 0, 0});

  while (shield->m_iNumHits < CShieldVisual::kMaxHits) Hit(*shield, 0.4f);
  // With no slot free, the new mark of 0.7 takes the place of the weakest, the 0.2 at index 0, and
  // the count stays at 16.
  Hit(*shield, 0.35f);
  EXPECT_EQ(shield->m_iNumHits, 16);
  EXPECT_FLOAT_EQ(shield->m_aHits[0].m_fTime, 0.7f);  // was the one at 0.2

  // Marks age and the last live one fills a finished mark's slot.
  shield->Update(0.65f);
  EXPECT_EQ(shield->m_iNumHits, 15);  // the 0.6 mark is gone
}

// Damage types 5, -1 and 7 leave no mark, no flare-up and no hit effect. The effect for an emptied
// shield is decided separately, by the points left, and so still plays at 0.
TEST_F(ShieldVisualTest, LateTypesMarkNothingButAnEmptyingHitStillPlaysGone) {
  TSmartPtr<CShieldVisual> shield = Make(Def("boxman").ResolveChild("shield"));
  Hit(*shield, 0.5f, 20.0f, 5);
  Hit(*shield, 0.5f, 20.0f, -1);
  EXPECT_EQ(shield->m_iNumHits, 0);
  EXPECT_EQ(shield->m_fFlashTime, 0.0f);
  EXPECT_FALSE(Played("/fx.shield_hit"));
  EXPECT_FALSE(Played("/fx.shield_gone"));
  Hit(*shield, 0.5f, 0.0f, 7);
  EXPECT_TRUE(Played("/fx.shield_gone"));
  EXPECT_FALSE(Played("/fx.shield_hit"));
}

TEST_F(ShieldVisualTest, CalmPulseFlareUpAndSmoothing) {
  TSmartPtr<CShieldVisual> calm = Make(Variant("calm", {{"defaultVisibility", 1.0f}}));
  // A quarter and three quarters into the 3 s period.
  calm->Update(0.75f);
  // The high point is 0.75 squared. Updates add up, so the next one reaches 0.75 + 1.5 = 2.25 s,
  // three quarters of the period, where the low point is 0.25 squared = 0.0625.
  EXPECT_NEAR(calm->m_fPulse, 0.5625f, 1e-3f);
  calm->Update(1.5f);
  EXPECT_NEAR(calm->m_fPulse, 0.0625f, 1e-3f);
  // Critical: a period of 1 s.
  TSmartPtr<CShieldVisual> critical = Make(Variant("critical", {{"defaultVisibility", 1.0f}}));
  // Ten points equal the default critical level, and the level itself already counts as critical.
  // A quarter of the shorter period, 0.25 s, reaches the same high point.
  critical->SetEnergy(10.0f);
  critical->Update(0.25f);
  EXPECT_NEAR(critical->m_fPulse, 0.5625f, 1e-3f);
  // An empty shield has no pulse, even with a calm visibility of 1.
  critical->SetEnergy(0.0f);
  critical->Update(0.25f);
  EXPECT_EQ(critical->m_fPulse, 0.0f);

  TSmartPtr<CShieldVisual> hit = Make(Def("boxman").ResolveChild("shield"));
  Hit(*hit, 0.1f);
  // The pulse jumps to 1 at once, but the visibility closes half of the remaining gap at each of
  // these updates: 0.5, 0.75, 0.875.
  for (float wanted : {0.5f, 0.75f, 0.875f}) {
    hit->Update(0.01f);
    EXPECT_FLOAT_EQ(hit->m_fPulse, 1.0f);
    EXPECT_FLOAT_EQ(hit->m_fVisibility, wanted);
  }
  TSmartPtr<CShieldVisual> brief = Make(Variant("brief", {{"timeVisibleAfterHit", 0.5f}}));
  Hit(*brief, 0.1f);
  brief->Update(0.01f);
  EXPECT_LT(brief->m_fPulse, 0.5f);

  // Placed anew: no marks, the calm visibility.
  hit->SetTransform(kMatrix43Identity);
  EXPECT_EQ(hit->m_iNumHits, 0);
  EXPECT_EQ(hit->m_fVisibility, 0.0f);
  calm->SetTransform(kMatrix43Identity);
  EXPECT_EQ(calm->m_fVisibility, 1.0f);
}

TEST_F(ShieldVisualTest, TheLightNeedsTwoMarksOrVisibilityAndGoesDark) {
  CDBNodePtr def = Variant("lit");
  SetColour(def, "color", kBlue);
  SetColour(def, "colorCriticalEnergyLevel", kRed);
  TSmartPtr<CShieldVisual> shield = Make(def);
  shield->SetEnergy(50.0f);
  Hit(*shield, 0.1f);
  shield->Update(0.05f);
  EXPECT_FALSE(shield->m_pLight);  // one mark, no visibility yet

  // Placing the shell anew removes the first mark and the visibility built up by its update, so
  // the next part begins with exactly two fresh marks.
  shield->SetTransform(kMatrix43Identity);
  Hit(*shield, 0.1f);
  Hit(*shield, 0.1f);
  shield->Update(0.05f);
  ASSERT_TRUE(shield->m_pLight);
  // Each hit of 0.1 makes a mark of 0.2, and 0.05 s leaves 0.15, so the sum is 0.3. The colour
  // factor becomes 0.3 x 0.3 x 0.5 = 0.045 and the radius 1.3.
  const float s = 0.3f;  // two marks of 0.2 aged by 0.05
  const float k = s * s * 0.5f;
  EXPECT_NEAR(shield->m_pLight->m_Color.a, k, 1e-5f);
  EXPECT_NEAR(shield->m_pLight->m_Color.b, k, 1e-5f);
  EXPECT_EQ(shield->m_pLight->m_Color.r, 0.0f);
  EXPECT_NEAR(shield->m_pLight->GetRadius(), s + 1.0f, 1e-5f);
  const auto& attached = m_World->m_spLights->GetAttachedLights();
  ASSERT_EQ(attached.GetCount(), 1u);
  EXPECT_EQ(attached[0].Get(), shield->m_pLight.Get());

  // Critical colour at 10 points.
  shield->SetEnergy(10.0f);
  // An update of zero seconds ages nothing. The change from blue to red therefore comes from the
  // energy alone.
  shield->Update(0.0f);
  EXPECT_GT(shield->m_pLight->m_Color.r, 0.0f);
  EXPECT_EQ(shield->m_pLight->m_Color.b, 0.0f);

  // The pointer is kept to show that going dark does not replace the light: the same object stays,
  // with a colour of zero and the smallest permitted range in place of a radius of 0.
  CDBGameLight* light = shield->m_pLight.Get();
  shield->SetTransform(kMatrix43Identity);
  shield->Update(0.05f);
  EXPECT_EQ(shield->m_pLight.Get(), light);
  EXPECT_EQ(light->m_Color, Color4{});
  EXPECT_EQ(light->GetRadius(), CDBGameLight::kMinRange);
}

// The hit arrives at the +z side of the turned mesh, so its outward direction is world +z. The
// mesh's right axis is world -z, which makes that direction -1 along it, or (-1, 0, 0) in the
// mesh's frame. Without the conversion the mark would appear a quarter turn away.
TEST_F(ShieldVisualTest, MarksTakeTheMeshsOwnFrame) {
  TSmartPtr<CShieldVisual> shield = Make(Def("boxman").ResolveChild("shield"));
  // Turned a quarter about y (its right axis is world -z) and moved to x 5.
  Matrix43 placed = kMatrix43Identity;
  placed.rows[0] = {0, 0, -1};
  placed.rows[2] = {1, 0, 0};
  placed.rows[3] = {5, 0, 0};
  shield->SetTransform(placed);
  // The mesh has to be put in place before the hit, as the mark's direction is worked out from the
  // mesh's transform at that time.
  shield->UpdatePlacement(nullptr);
  Hit(*shield, 0.2f, 50.0f, 0, {5, 0, 1}, {0, 0, -1});
  ExpectNear(shield->m_aHits[0].m_vDir, {-1, 0, 0});
}

TEST_F(ShieldVisualTest, PlacementFollowsTheBodyAndWhereItLooks) {
  TSmartPtr<CGamePuppet> puppet = Build("boxman");
  ASSERT_TRUE(puppet);
  // The bones' world transforms have to be brought up to date first, since both the placement and
  // the expected values below are read from them.
  puppet->GetScene()->UpdateTransformRoot(nullptr, CSGObject::kUpdateForce);
  TSmartPtr<CShieldVisual> shield = Make(Def("boxman").ResolveChild("shield"));
  shield->UpdatePlacement(puppet.Get());
  EXPECT_EQ(shield->m_pAttachNode.Get(), SG::FindByName(puppet->GetScene(), "body"));

  const Vec3 look = puppet->GetLookAtBone()->GetSpatial()->m_World.m_Transform.rows[2];
  const Vec3& p = puppet->GetScene()->GetSpatial()->GetWorldPosition();
  const float bodyY = shield->m_pAttachNode->GetSpatial()->GetWorldPosition().y;
  const Matrix43& local = shield->m_pMesh->m_Spatial.m_Local.m_Transform;
  ExpectNear(local.rows[0], Normalise(Vec3{-look.x, 0, -look.z}));
  ExpectNear(local.rows[1], {0, 1, 0});
  // The centre takes x and z from the puppet's root and y from the body node, then moves 0.15
  // along the look direction. The mesh itself stays upright and turns about y only.
  ExpectNear(local.rows[3], {p.x + 0.15f * look.x, bodyY + 0.15f * look.y, p.z + 0.15f * look.z});
  ExpectNear(shield->m_pMesh->m_Spatial.GetWorldPosition(), local.rows[3]);

  // Aiming: along the aim vector; straight up leaves the ground part empty.
  puppet->m_fAimingTarget = 1.0f;
  // An aim straight up has no part along the ground to normalise, so the right axis falls back to
  // (1, 0, 0).
  puppet->m_vAim = Vec3{0, 1, 0};
  shield->UpdatePlacement(puppet.Get());
  ExpectNear(shield->m_pMesh->m_Spatial.m_Local.m_Transform.rows[0], {1, 0, 0});

  // Nothing while neither shown nor shielded.
  shield->SetEnergy(0.0f);
  // The flag is cleared by hand and must still be clear afterwards, which shows that the call
  // returned without writing a new transform.
  shield->m_pMesh->m_Spatial.m_bDirty = 0;
  puppet->m_fAimingTarget = 0.0f;
  shield->UpdatePlacement(puppet.Get());
  EXPECT_EQ(shield->m_pMesh->m_Spatial.m_bDirty, 0);
}

TEST_F(ShieldVisualTest, RenderFillsTheShieldBlockInTheShieldPass) {
  TSmartPtr<CShieldVisual> shield = Make(Def("boxman").ResolveChild("shield"));
  TSmartPtr<CASInstanceEnv> block(new CASInstanceEnv());
  CSGCullContext context;
  context.m_SubmitRef = block.Get();
  context.m_uiLayerMask = CShieldVisual::kShieldPassLayer;
  // The null pointer serves as the sign that the block was left alone. This call is in the right
  // pass but has no visibility; the next one is visible but lacks the pass's layer bit.
  shield->Render(nullptr, &context);  // visibility 0
  EXPECT_EQ(block->m_pHitDirections, nullptr);

  shield->m_cColorImpact = kRed;
  Hit(*shield, 0.5f);
  shield->Update(0.1f);
  context.m_uiLayerMask = 1;
  shield->Render(nullptr, &context);
  EXPECT_EQ(block->m_pHitDirections, nullptr);

  // Another layer bit is set as well, so the pass must be recognised by testing its bit and not by
  // comparing the whole mask.
  context.m_uiLayerMask = CShieldVisual::kShieldPassLayer | 1;
  shield->SetEnergy(50.0f);
  shield->Render(nullptr, &context);
  EXPECT_EQ(block->m_ShieldColour, kWhite);
  EXPECT_EQ(block->m_ImpactColour, kRed);
  // The block receives a pointer into the shell's own array and not a copy, so the shell has to
  // stay alive, with its marks in place, for as long as the block is read.
  EXPECT_EQ(block->m_pHitDirections, &shield->m_aHits[0].m_vDir.x);
  EXPECT_EQ(block->m_uHitCount, 1u);
  EXPECT_EQ(block->m_fVisibility, shield->m_fVisibility);
  // Each mark is laid out as four floats, the direction and then the strength, so index 3 is the
  // first mark's strength: 1 - 0.1 = 0.9.
  EXPECT_FLOAT_EQ(block->m_pHitDirections[3], 0.9f);  // the mark's strength after 0.1 s

  // At the critical level the critical colour.
  shield->m_cColor = kBlue;
  shield->m_cColorCritical = kRed;
  shield->Render(nullptr, &context);
  EXPECT_EQ(block->m_ShieldColour, kBlue);
  shield->SetEnergy(10.0f);
  shield->Render(nullptr, &context);
  EXPECT_EQ(block->m_ShieldColour, kRed);
}

// Init succeeds although the "mesh" resource holds a texture, which leaves m_pMesh null. Every
// later call has to allow for that: no marks are kept, no light is made and Render fills nothing,
// while visibility and the effect for an emptied shield go on working.
TEST_F(ShieldVisualTest, AShieldWhoseMeshIsATextureNeverCrashes) {
  CDBNodePtr def = Variant("textured", {{"defaultVisibility", 1.0f}});
  TSmartPtr<CTexture> image(new CTexture());
  KindCast<CDBResource>(def.ResolveChild("mesh").Get())->SetObject(image.Get());
  TSmartPtr<CShieldVisual> shield = Make(def);
  EXPECT_FALSE(shield->m_pMesh);
  Hit(*shield, 0.5f, 0.0f);
  EXPECT_EQ(shield->m_iNumHits, 0);
  EXPECT_TRUE(Played("/fx.shield_gone"));
  EXPECT_FALSE(Played("/fx.shield_hit"));
  TSmartPtr<CGamePuppet> puppet = Build("boxman");
  for (int i = 0; i < 3; ++i) shield->Update(0.5f);
  EXPECT_GT(shield->m_fVisibility, 0.0f);
  EXPECT_FALSE(shield->m_pLight);
  shield->UpdatePlacement(puppet.Get());
  shield->SetTransform(kMatrix43Identity);
  TSmartPtr<CASInstanceEnv> block(new CASInstanceEnv());
  CSGCullContext context;
  context.m_SubmitRef = block.Get();
  context.m_uiLayerMask = CShieldVisual::kShieldPassLayer;
  shield->Render(nullptr, &context);
  EXPECT_EQ(block->m_pHitDirections, nullptr);
}

}  // namespace
}  // namespace vost::test
