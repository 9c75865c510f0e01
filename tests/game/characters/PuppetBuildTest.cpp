// Building a puppet from a character definition: the boxman as the game
// ships it, every way a definition fails, a link over a child, the aim-yaw
// wrap before binding, the crouching gait's fall-back, a tree without an
// idle, per-puppet copies, drawing with the definition's texture, and the
// body's lit, coloured boxes.

#include "CharacterFixtures.h"
#include "characters/DBFXPuppetInputs.h"
#include "files/DBResource.h"
#include "foundation/FourCC.h"
#include "items/DBGameEquipmentDef.h"
#include "render/RenderTypes.h"
#include "render/Texture.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Each test changes only copies made by these helpers, under a name of its own, so the shipped
// boxman that the other nodes link to keeps its values. The usual path is to copy a definition,
// spoil or set one property of it, build a puppet from it and then look at the puppet's members.
class PuppetBuildTest : public PuppetFixture {
 protected:
  /// A copy of the boxman's definition under "/characters", named `name`.
  CDBNodePtr Variant(const char* name) {
    CDBNodePtr variant = m_App.Root().ResolveChild("characters").InstantiateFromURL("boxman", name);
    // A fatal assertion needs a function that returns void, so this can only note the failure and
    // still return the node.
    EXPECT_TRUE(variant.IsValid());
    return variant;
  }
  /// A copy of the boxman's inputs node under the root, named `name`.
  CDBNodePtr Inputs(const char* name) {
    CDBNodePtr inputs = m_App.Root().InstantiateFromURL("/puppets.boxman", name);
    EXPECT_TRUE(inputs.IsValid());
    return inputs;
  }
  /// Gives the definition's resource `child` the object `object`.
  static void SetResource(const CDBNodePtr& def, const char* child, CRefObject* object) {
    CDBResource* resource = KindCast<CDBResource>(def.ResolveChild(child).Get());
    // A missing child or one of another kind ends this helper but not the test that called it; the
    // trace gives the child's name.
    ASSERT_NE(resource, nullptr) << child;
    // Callers pass the raw pointer of a temporary smart pointer, which lets go at the end of the
    // calling statement. After that the object lives on only through the resource.
    resource->SetObject(object);
  }
};

/// An animation node with the four bones, each a node (with a transform),
/// but for `missing`, which is left out, and `bare`, which is a group.
TSmartPtr<CSGAnimation> Skeleton(const char* missing, const char* bare) {
  // Either argument may be null, meaning no such bone. Null is tested before the string is made,
  // since a string cannot be made from a null pointer, and the strings make the comparison go by
  // text and not by address.
  TSmartPtr<CSGAnimation> scene(new CSGAnimation());
  for (const char* name : {"head", "L_foot", "R_foot", "LookAt"}) {
    if (missing && std::string(missing) == name) continue;
    TSmartPtr<CSGObject> bone;
    if (bare && std::string(bare) == name) {
      bone = new CSGGroup();
    } else {
      bone = new CSGNode();
    }
    bone->SetNameFromCString(name);
    scene->AddChild(bone.Get());
  }
  return scene;
}

TEST_F(PuppetBuildTest, TheBoxmanBuildsWithItsOwnSceneTreeAndInputs) {
  TSmartPtr<CGamePuppet> puppet = Build("boxman");
  ASSERT_TRUE(puppet);
  CSGAnimation* scene = puppet->GetScene();
  ASSERT_NE(scene, nullptr);
  const CSGAnimation* shared =
      KindCast<CSGAnimation>(m_App.Root().ResolveString("/puppets.boxman_scene").GetResource());
  ASSERT_NE(shared, nullptr);
  // The puppet must get a copy of the database's scene, or the clips and poses of one puppet would
  // show in every other one built from it.
  EXPECT_NE(scene, shared);
  // The set's thirty-four clips (sixteen of them falls) and nothing of the
  // scene's own.
  EXPECT_EQ(scene->GetClipCount(), 34u);
  // Clip indices start at 0, so 33 is the last of the thirty-four.
  EXPECT_EQ(scene->FindClip("spawn_other"), 33);
  EXPECT_EQ(puppet->GetHeadBone()->GetName(), "head");
  EXPECT_EQ(puppet->GetLeftFootBone()->GetName(), "L_foot");
  EXPECT_EQ(puppet->GetRightFootBone()->GetName(), "R_foot");
  EXPECT_EQ(puppet->GetLookAtBone()->GetName(), "LookAt");
  // The feet's heights are read from their own blocks, kept.
  EXPECT_EQ(puppet->m_pLeftFootBlock, puppet->GetLeftFootBone()->GetSpatial());
  EXPECT_EQ(puppet->m_pRightFootBlock, puppet->GetRightFootBone()->GetSpatial());
  EXPECT_GE(puppet->m_iMotionTrack, 0);
  // The player's lamp anchors to "Lamp", a node just above the head.
  const CSGNode* lamp = KindCast<CSGNode>(SG::FindByName(scene, "Lamp"));
  ASSERT_NE(lamp, nullptr);
  // Being a child of the head bone, the lamp follows the head, and its local height below is
  // measured from that bone.
  EXPECT_EQ(lamp->GetParentGroup(), puppet->GetHeadBone());
  EXPECT_GT(lamp->m_Spatial.m_Local.m_Transform.Translation().y, 0.0f);

  ASSERT_NE(puppet->GetInputs(), nullptr);
  // The inputs node is a copy as well, and the tree in use is the ROOT child of that copy, bound
  // to the puppet's own scene. A tree taken from the database's node would carry state from one
  // puppet to the next.
  EXPECT_NE(puppet->GetInputs(), m_App.Root().ResolveString("/puppets.boxman").Get());
  EXPECT_EQ(puppet->GetBlendTree(), puppet->m_pBlendTreeDef.ResolveChild("ROOT").Get());
  EXPECT_EQ(puppet->GetBlendTree()->GetAnimation(), scene);
  // An index of 0 or more means the name was found in the tree at build time; -1 stands for a name
  // the tree does not have, which does not fail the build.
  for (i32 input : {puppet->m_iInputInteract, puppet->m_iInputFire, puppet->m_iInputDie, puppet->m_iInputDamageLeft,
                    puppet->m_iInputDamageRight, puppet->m_iInputDamageBack, puppet->m_iInputDamageForward,
                    puppet->m_iInputIdleA, puppet->m_iInputIdleB, puppet->m_iInputIdleC,
                    puppet->m_iInputSpawnedFromNest, puppet->m_iInputSpawnedSomething, puppet->m_iSignalHideWeapon}) {
    EXPECT_GE(input, 0);
  }
  // Named, but not in the boxman's tree.
  EXPECT_EQ(puppet->m_iSignalAiming, -1);
  EXPECT_EQ(puppet->m_iInputMelee, -1);
  EXPECT_EQ(puppet->m_iInputTaskKeyboard, -1);

  EXPECT_EQ(puppet->m_fCrouchAnimVel, 0.8f);
  EXPECT_EQ(puppet->m_fWalkAnimVel, 1.5f);
  EXPECT_EQ(puppet->m_fRunAnimVel, 4.0f);
  EXPECT_EQ(puppet->m_fMovementSpeed, 1.0f);
  EXPECT_TRUE(puppet->IsMobile());
  EXPECT_FALSE(puppet->m_bAimYawWrap);
  EXPECT_EQ(puppet->m_fAimRotLBThreshold, 70.0f);
  EXPECT_EQ(puppet->m_pTexture.Get(), nullptr);
}

TEST_F(PuppetBuildTest, EachFlawOfTheDefinitionFailsTheBuild) {
  const CDBNodePtr blendTree = m_App.Root().ResolveString("/puppets.boxman.ROOT");
  // Two input nodes of the right kind with a wrong root: the first has no ROOT child, the second
  // has one that was added without a kind and so is no blend tree.
  CDBNodePtr bareInputs = m_App.Root().FindOrCreateChild("puppet_input", "bare_inputs");
  CDBNodePtr plainRoot = m_App.Root().FindOrCreateChild("puppet_input", "plain_root");
  plainRoot.GetOrAddChild("ROOT");
  const struct {
    const char* name;
    std::function<void(const CDBNodePtr&)> spoil;
  } cases[] = {
      {"no_scene", [](const CDBNodePtr& def) { def.DetachChild("scene"); }},
      {"group_scene",
       [](const CDBNodePtr& def) { SetResource(def, "scene", TSmartPtr<CSGGroup>(new CSGGroup()).Get()); }},
      {"no_head", [](const CDBNodePtr& def) { SetResource(def, "scene", Skeleton("head", nullptr).Get()); }},
      {"no_left", [](const CDBNodePtr& def) { SetResource(def, "scene", Skeleton("L_foot", nullptr).Get()); }},
      {"no_right", [](const CDBNodePtr& def) { SetResource(def, "scene", Skeleton("R_foot", nullptr).Get()); }},
      {"no_lookat", [](const CDBNodePtr& def) { SetResource(def, "scene", Skeleton("LookAt", nullptr).Get()); }},
      {"bare_head", [](const CDBNodePtr& def) { SetResource(def, "scene", Skeleton(nullptr, "head").Get()); }},
      {"bare_lookat", [](const CDBNodePtr& def) { SetResource(def, "scene", Skeleton(nullptr, "LookAt").Get()); }},
      {"no_tree", [](const CDBNodePtr& def) { def->Remove("blend_tree"); }},
      {"unresolved_tree", [](const CDBNodePtr& def) { def->SetString("blend_tree", "/puppets.nothing"); }},
      {"other_kind", [](const CDBNodePtr& def) { def->SetString("blend_tree", "/puppets.boxman.ROOT"); }},
      {"no_root", [](const CDBNodePtr& def) { def->SetString("blend_tree", "/bare_inputs"); }},
      {"plain_root", [](const CDBNodePtr& def) { def->SetString("blend_tree", "/plain_root"); }},
  };
  // The "other_kind" case links to this node. It has to resolve, or that case would fail for an
  // unresolved link just as "unresolved_tree" does, and the check of the kind would go untested.
  ASSERT_TRUE(blendTree.IsValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new copy for each case keeps the flaws apart, so a build fails through the one flaw its
    // row names.
    CDBNodePtr def = Variant(c.name);
    c.spoil(def);
    TSmartPtr<CGamePuppet> puppet(new CGamePuppet());
    EXPECT_FALSE(puppet->Build(def, m_App.GetFactoryContext()));
  }
  // A skeleton with all four bones builds.
  CDBNodePtr def = Variant("skeleton");
  SetResource(def, "scene", Skeleton(nullptr, nullptr).Get());
  // This is the counterpart to the skeleton cases above: with all four bones as nodes the same
  // bare scene is enough, so those cases fail because of the one bone and not for want of clips or
  // shapes.
  EXPECT_TRUE(Build(def));
}

TEST_F(PuppetBuildTest, ALinkWinsOverAChildAndTheChildServesWithoutOne) {
  CDBNodePtr def = Variant("both");
  CDBNodePtr child = Inputs("blend_tree");
  // The value marks the child: the linked inputs have 0.5 here, so the number in the built puppet
  // tells which of the two was used.
  child->SetReal("slow_walk_t", 0.9f);
  // The copy was made under the root, so it is taken out of there before it is hung below the
  // definition as its "blend_tree" child.
  CDBNodePtr moved = CDBNodePtr::Detach(child);
  def.GetNode()->AttachChild(moved);
  ASSERT_TRUE(def.ResolveChild("blend_tree").IsValid());

  TSmartPtr<CGamePuppet> linked = Build(def);
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->GetInputs()->m_fSlowWalkT, 0.5f);
  // With the link gone the same definition falls back on its child, and the mark changes from 0.5
  // to 0.9.
  def->Remove("blend_tree");
  TSmartPtr<CGamePuppet> own = Build(def);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->GetInputs()->m_fSlowWalkT, 0.9f);
  // A child is copied for the puppet just as a linked node is.
  EXPECT_NE(own->GetInputs(), moved.Get());
}

TEST_F(PuppetBuildTest, TheAimYawWrapIsSetBeforeTheTreeIsBound) {
  // A tree whose root blends by the aim yaw, in a node that does not wrap it.
  CDBNodePtr inputs = Inputs("aiming_inputs");
  // The inputs say no wrap and the definition says wrap, so a wrapping channel can only come from
  // the definition.
  inputs->SetBool("aim_yaw_wrap", false);
  inputs.ResolveChild("ROOT")->SetString("param", "aim_yaw");
  CDBNodePtr def = Variant("wrapping");
  def->SetString("blend_tree", "/aiming_inputs");
  def->SetBool("aim_yaw_wrap", true);
  def->SetReal("aim_rot_lb_threshold", 45.0f);

  TSmartPtr<CGamePuppet> puppet = Build(def);
  ASSERT_TRUE(puppet);
  EXPECT_TRUE(puppet->m_bAimYawWrap);
  EXPECT_EQ(puppet->m_fAimRotLBThreshold, 45.0f);
  EXPECT_EQ(puppet->GetInputs()->GetInt("aim_yaw_type", 0), 1);
  EXPECT_TRUE(puppet->GetInputs()->m_aChannels[kChannelAimYaw].m_bWrap);
  const CDBBlendTreeBlend* root = KindCast<CDBBlendTreeBlend>(puppet->GetBlendTree());
  ASSERT_NE(root, nullptr);
  // The root takes the wrap from its channel when it is bound. Were the definition's setting
  // applied after binding, the channel would wrap but this would still be false.
  EXPECT_TRUE(root->IsWrapping());
  // The database's node is left as it was.
  EXPECT_FALSE(inputs->GetBool("aim_yaw_wrap", true));
  EXPECT_EQ(inputs->GetInt("aim_yaw_type", 0), 0);
}

TEST_F(PuppetBuildTest, TheCrouchingGaitFallsBackOnWalkingAndSpeedOnZero) {
  // Any crouching speed that is not above zero gives way to the walking speed of 1.5. The rows try
  // none at all, 0 and -2, which all give 1.5, and 0.3, which is kept. The number in the first row
  // is not used.
  const struct {
    const char* name;
    bool present;
    float crouch;
    float expected;
  } cases[] = {{"crouch_missing", false, 0, 1.5f},
               {"crouch_zero", true, 0, 1.5f},
               {"crouch_less", true, -2, 1.5f},
               {"crouch_set", true, 0.3f, 0.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDBNodePtr def = Variant(c.name);
    // The copy brings the boxman's 0.8 with it, which has to go for the row without a value to
    // mean anything.
    def->Remove("crouch_anim_vel");
    if (c.present) def->SetReal("crouch_anim_vel", c.crouch);
    TSmartPtr<CGamePuppet> puppet = Build(def);
    ASSERT_TRUE(puppet);
    EXPECT_EQ(puppet->m_fCrouchAnimVel, c.expected);
  }
  CDBNodePtr def = Variant("still");
  // Without the property the speed is 0, not the 1 that the boxman's definition gives. Being
  // mobile is a separate setting, so it is switched off by itself.
  def->Remove("movement_speed");
  def->SetBool("mobile", false);
  TSmartPtr<CGamePuppet> puppet = Build(def);
  ASSERT_TRUE(puppet);
  EXPECT_EQ(puppet->m_fMovementSpeed, 0.0f);
  EXPECT_FALSE(puppet->IsMobile());
}

TEST_F(PuppetBuildTest, ATreeWithoutAnIdleBuildsAndPlaysNothingForIt) {
  CDBNodePtr inputs = Inputs("no_idle_b");
  CDBNodePtr root = inputs.ResolveChild("ROOT");
  CDBNodePtr idle = root.ResolveChild("IDLE_B");
  // Only the copy's tree loses the idle. The puppet's index for it becomes -1, while the idle
  // after it is still found.
  CDBNodePtr::RemoveFromParent(idle);
  CDBNodePtr def = Variant("without_idle_b");
  def->SetString("blend_tree", "/no_idle_b");
  TSmartPtr<CGamePuppet> puppet = Build(def);
  ASSERT_TRUE(puppet);
  EXPECT_EQ(puppet->m_iInputIdleB, -1);
  EXPECT_GE(puppet->m_iInputIdleC, 0);
  // The timer and the random value are set by hand, so the step below depends neither on chance
  // nor on how long the puppet has stood.
  puppet->m_fIdleTimer = 2.0f;
  Random().m_Signed = {16384};
  puppet->Update(1.0f / 60);
  EXPECT_EQ(puppet->m_iIdleInput, -1);
  // Going through all inputs, and not just the idle's index, would also catch a -1 that had
  // started some other input. The count is cast because input indices are signed.
  for (i32 i = 0; i < static_cast<i32>(puppet->GetBlendTree()->GetInputCount()); ++i) {
    EXPECT_FALSE(puppet->GetBlendTree()->IsInputActive(i)) << i;
  }
}

TEST_F(PuppetBuildTest, TwoPuppetsOfOneDefinitionShareNoInputState) {
  TSmartPtr<CGamePuppet> a = Build("boxman");
  TSmartPtr<CGamePuppet> b = Build("boxman");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->GetInputs(), b->GetInputs());
  EXPECT_NE(a->GetBlendTree(), b->GetBlendTree());
  EXPECT_NE(a->GetScene(), b->GetScene());
  // One puppet gets a channel value and a running input; the other must show neither, and the
  // database's node must keep its own aim yaw.
  a->GetInputs()->SetChannel(kChannelAimYaw, 30.0f);
  a->PlayInteract();
  EXPECT_EQ(b->GetInputs()->GetChannel(kChannelAimYaw), 0.0f);
  EXPECT_TRUE(a->GetBlendTree()->IsInputActive(a->m_iInputInteract));
  EXPECT_FALSE(b->GetBlendTree()->IsInputActive(b->m_iInputInteract));
  const CDBNodePtr shared = m_App.Root().ResolveString("/puppets.boxman");
  // The default of -1 differs from the expected 0, so a property that had gone missing would fail
  // here too.
  EXPECT_EQ(shared->GetReal("aim_yaw", -1), 0.0f);
}

TEST_F(PuppetBuildTest, TheArmourlessPlayerIsTheBoxmanWithComboSpecials) {
  m_App.Load(VOST_SOURCE_DIR "/data/db", "player.hxx");
  const CDBNodePtr outfit = CDBGameEquipmentDef::FindOutfit(m_App.GetDBManager(), String("no_armor"));
  ASSERT_NE(KindCast<CDBGameEquipmentDef>(outfit.Get()), nullptr);
  // The outfit is equipment and no character itself; its "def" link leads to the definition that a
  // puppet is built from.
  const CDBNodePtr player = CDBNode::GetLinkByURL(outfit, CDBURL("def"), CDBNodePtr());
  ASSERT_TRUE(player.IsValid());
  // Comparing addresses shows that the link leads to the very node in the database, not to a copy
  // that looks the same.
  EXPECT_EQ(player.Get(), m_App.Root().ResolveString("/game.player.no_armor").Get());
  EXPECT_TRUE(player.ResolveChild("combo_specials").IsValid());
  EXPECT_TRUE(Build(player));
}

/// Notes the first reskin texture of every context it is culled with.
class CRecordingObject : public CSGObject {
 public:
  void Cull(CSGCamera*, CSGCullContext* context) override {
    // A call without a context is noted too, as null, so the number of entries equals the number
    // of times the object was reached. The pointers hold no reference; the textures must outlive
    // the recorder's use.
    m_aSeen.push_back(context ? context->GetReskinTexture(0) : nullptr);
  }
  std::vector<const CTexture*> m_aSeen;
};

TEST_F(PuppetBuildTest, CullingDrawsTheSceneWithTheDefinitionsTexture) {
  CDBNodePtr def = Variant("textured");
  CDBNodePtr texture = def.FindOrCreateChild("res", "texture");
  TSmartPtr<CTexture> image(new CTexture());
  // The image has to be in place before the build, which is when the puppet takes its texture from
  // the definition.
  KindCast<CDBResource>(texture.Get())->SetObject(image.Get());
  TSmartPtr<CGamePuppet> puppet = Build(def);
  ASSERT_TRUE(puppet);
  EXPECT_EQ(puppet->m_pTexture.Get(), image.Get());
  TSmartPtr<CRecordingObject> recorder(new CRecordingObject());
  puppet->GetScene()->AddChild(recorder.Get());

  CSGCullContext context;
  TSmartPtr<CTexture> previous(new CTexture());
  // A different texture in the slot beforehand shows both halves of the rule: the scene sees the
  // definition's texture while it is culled, and the slot has its old content again afterwards.
  context.m_apReskinTextures[0] = previous.Get();
  puppet->Cull(nullptr, &context);
  ASSERT_EQ(recorder->m_aSeen.size(), 1u);
  EXPECT_EQ(recorder->m_aSeen[0], image.Get());
  EXPECT_EQ(context.m_apReskinTextures[0], previous.Get());

  // Without a context the cull stops before it reaches the scene, so the recorder gets no second
  // entry.
  puppet->Cull(nullptr, nullptr);
  EXPECT_EQ(recorder->m_aSeen.size(), 1u);
}

TEST_F(PuppetBuildTest, TheBodyIsLitBoxesFacingOutwardsEachPartInItsOwnColour) {
  TSmartPtr<CGamePuppet> puppet = Build("boxman");
  ASSERT_TRUE(puppet);
  // Equal colours fall together in the set, so its size at the end is the number of different
  // colours over the five parts.
  std::set<u32> colours;
  for (const char* part : {"body", "head", "arms", "L_foot", "R_foot"}) {
    SCOPED_TRACE(part);
    const auto* shape =
        KindCast<CSGPolyShape>(SG::FindByName(puppet->GetScene(), (std::string(part) + "_box").c_str()));
    ASSERT_TRUE(shape && shape->m_spMesh && shape->m_spMesh->m_spMaterials);
    const CRenderMaterial* material = shape->m_spMesh->m_spMaterials->GetEntry(0);
    EXPECT_EQ(material->m_uShaderType, FourCC("aMAT"));
    ASSERT_TRUE(material->m_uFlags & kMaterialUseColor);
    colours.insert(material->m_uColor);

    // Every triangle winds counter-clockwise seen from outside, along its
    // corners' normal: the main pass culls the back faces.
    CVertexStream* vertices = shape->m_spMesh->GetVertexStream(0);
    CIndexStream* indices = shape->m_spMesh->GetIndexStream(0);
    // The reader below copies three floats for a normal, so the stream must hold normals as
    // floats.
    ASSERT_TRUE(vertices && indices && (vertices->m_uFormat & kVertexNormalFloat) &&
                (vertices->m_uFormat & kVertexUV0Float));
    const u8* v = static_cast<const u8*>(vertices->Lock(0, vertices->m_uCount));
    const u16* i = static_cast<const u16*>(indices->Lock(0, indices->m_uCount));
    ASSERT_TRUE(v && i);
    // Attribute 0 is the position and 1 the normal. The vertex starts at its index times the
    // stride, and the bytes are copied out since the locked memory is untyped. It may be called
    // only while the streams are locked.
    const auto read = [&](u16 index, u32 attribute) {
      Vec3 value;
      std::memcpy(&value, v + index * vertices->m_uStride + vertices->GetAttributeOffset(attribute), sizeof value);
      return value;
    };
    u32 outward = 0;
    // Writing the bound as k + 2 leaves out an incomplete last triple and, the count being
    // unsigned, also holds for an empty stream.
    for (u32 k = 0; k + 2 < indices->m_uCount; k += 3) {
      const Vec3 a = read(i[k], 0), b = read(i[k + 1], 0), c = read(i[k + 2], 0), normal = read(i[k], 1);
      // The first product tests the winding, the second that the face points away from the origin,
      // which must lie inside the box. Take corners (1,-1,-1), (1,1,-1), (1,1,1) with normal
      // (1,0,0): the edges (0,2,0) and (0,2,2) cross to (4,0,0), giving 4, and the corners add up
      // to (3,1,-1), giving 3, so the triangle counts. With the last two corners swapped the first
      // product is -4 and it does not.
      if (Dot(Cross(b - a, c - a), normal) > 0.0f && Dot(a + b + c, normal) > 0.0f) ++outward;
    }
    // Six faces of two triangles each make twelve.
    EXPECT_EQ(outward, 12u);
    vertices->Unlock();
    indices->Unlock();
  }
  // Torso, head, sleeves, and the feet alike.
  EXPECT_EQ(colours.size(), 4u);
}

}  // namespace
}  // namespace vost::test
