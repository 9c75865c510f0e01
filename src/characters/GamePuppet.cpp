// The puppet's construction, building from the character definition,
// drawing and destruction.

#include "characters/GamePuppet.h"

#include "characters/DBFXPuppetInputs.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "foundation/MessageText.h"
#include "foundation/Random.h"
#include "platform/Platform.h"
#include "render/Texture.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"
#include "scenegraph/SGUtil.h"

namespace vost {

CGamePuppet::CGamePuppet() {
  // Without a platform or a random source the draw counts as 0 and the timer starts at exactly -2;
  // a draw of 3 gives -5. The spread keeps puppets made together from sharing one idle timing.
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  m_fIdleTimer = -2.0f - (random ? random->RandScale(5.0f) : 0.0f);
}

CGamePuppet::~CGamePuppet() {
  // The tree goes first, as Build bound it to both the definition node and the scene released
  // below. m_pInputs is an uncounted pointer into the node m_pBlendTreeDef holds, so it is cleared
  // before that reference is dropped.
  m_pBlendTree.Reset();
  m_pInputs = nullptr;
  m_pBlendTreeDef.Reset();
  m_pDef.Reset();
  m_pTexture.Reset();
  m_pScene.Reset();
}

TSmartPtr<CSGAnimation> CGamePuppet::CloneScene(const CDBNodePtr& definition, const char* url) {
  const CSGAnimation* source = KindCast<CSGAnimation>(definition.GetResourceByURL(CDBURL(url)));
  // A resource that is no animation node ends here too, which Build reports as a scene that does
  // not load.
  if (!source) return TSmartPtr<CSGAnimation>();
  TSmartPtr<CSGObject> copy = source->Clone();
  // The returned pointer takes its own reference before `copy` drops the one that keeps the clone
  // alive.
  return TSmartPtr<CSGAnimation>(KindCast<CSGAnimation>(copy.Get()));
}

CSGSpatialBlock* CGamePuppet::OwnBlock(CSGObject* bone) {
  // Only these keep their block as a member for their whole life.
  const bool own = KindCast<CSGNode>(bone) || KindCast<CSGSpatial>(bone);
  return own ? bone->GetSpatial() : nullptr;
}

bool CGamePuppet::FailBuild(const char* format, const String& name) {
  // `format` needs exactly one %s. The result is false in every case, so that Build can record the
  // fault and return in a single statement.
  m_sBuildFault.Format(format, MessageText(name.GetCStr()).GetCStr());
  return false;
}

bool CGamePuppet::Build(const CDBNodePtr& definition, CFactoryContext* factory) {
  m_pDef = definition;
  m_sBuildFault = String();
  // This has to precede every GetResourceByURL below, which looks up the scene, the clip set and
  // the texture.
  if (factory) definition.LoadResources(factory, 0);

  m_pScene = CloneScene(definition, "scene");
  if (!m_pScene) {
    const String& url = CDBNode::GetStringByURL(definition.ResolveChild("scene"), CDBURL("url"), String::GetEmpty());
    return FailBuild("its scene '%s' does not load", url.IsEmpty() ? String("scene") : url);
  }
  // The set's clips replace the scene's own.
  if (const CSGAnimation* set = KindCast<CSGAnimation>(definition.GetResourceByURL(CDBURL("anim_set")))) {
    m_pScene->CopyClipsFrom(*set);
  }

  // The two arrays run in parallel and the loop's 4 must match both lengths: a new bone needs an
  // entry in each and a higher count.
  CSGObject** const bones[] = {&m_pHead, &m_pLeftFoot, &m_pRightFoot, &m_pLookAt};
  const char* const boneNames[] = {"head", "L_foot", "R_foot", "LookAt"};
  for (u32 i = 0; i < 4; ++i) {
    *bones[i] = SG::FindByName(m_pScene.Get(), boneNames[i]);
    // The transform is required here, so the OwnBlock calls below never get a null bone. Bones
    // found before the failing one stay set.
    if (!*bones[i] || !(*bones[i])->GetSpatial()) return FailBuild("its scene has no bone '%s'", String(boneNames[i]));
  }
  m_pLeftFootBlock = OwnBlock(m_pLeftFoot);
  m_pRightFootBlock = OwnBlock(m_pRightFoot);
  m_pHeadBlock = OwnBlock(m_pHead);

  CDBNodePtr source = CDBNode::GetLinkByURL(definition, CDBURL("blend_tree"), CDBNodePtr());
  // A linked tree wins over a child node of the same name. Either is cloned, because the puppet
  // writes its own channel values into the node.
  m_pBlendTreeDef = source.Clone();
  if (!m_pBlendTreeDef) m_pBlendTreeDef = definition.ResolveChild("blend_tree").Clone();
  const String& treeName = CDBNode::GetStringByURL(definition, CDBURL("blend_tree"), String::GetEmpty());
  if (!m_pBlendTreeDef) {
    return FailBuild("its blend tree '%s' does not exist", treeName.IsEmpty() ? String("blend_tree") : treeName);
  }
  m_pInputs = KindCast<CDBFXPuppet_BlendTreeInputs>(m_pBlendTreeDef.Get());
  if (!m_pInputs) return FailBuild("its blend tree '%s' is no puppet blend tree", treeName);

  // A missing texture is no build failure: the pointer stays null and Cull puts that null in the
  // reskin slot.
  m_pTexture = KindCast<CTexture>(definition.GetResourceByURL(CDBURL("texture")));

  m_pBlendTree = KindCast<CDBBlendTreeNode>(m_pBlendTreeDef.ResolveChild("ROOT").Get());
  if (!m_pBlendTree) return FailBuild("its blend tree '%s' has no blend tree ROOT", treeName);

  // Before the tree is bound, so that it reads the final values.
  m_bAimYawWrap = CDBNode::GetBoolByURL(definition, CDBURL("aim_yaw_wrap"), false);
  // Without the flag both channels keep the values that came with the cloned node.
  if (m_bAimYawWrap) {
    m_pInputs->SetI32("aim_yaw_type", 1);
    m_pInputs->SetBool("aim_yaw_wrap", true);
  }
  m_fAimRotLBThreshold = CDBNode::GetRealByURL(definition, CDBURL("aim_rot_lb_threshold"), 70.0f);
  m_pBlendTree->Bind(m_pBlendTreeDef, m_pScene.Get());

  m_iMotionTrack = m_pScene->AddMotionTracker(String("motion"), false);

  CDBBlendTreeNode& tree = *m_pBlendTree;
  // Names are resolved to indices once, so that later code can start inputs by number. An input
  // the tree lacks gives -1, which StartInput ignores, so it does not fail the build.
  m_iInputInteract = tree.FindInput("interact");
  m_iInputFire = tree.FindInput("fire");
  m_iInputDie = tree.FindInput("die");
  m_iInputDamageLeft = tree.FindInput("DAMAGE_LEFT");
  m_iInputDamageRight = tree.FindInput("DAMAGE_RIGHT");
  m_iInputDamageBack = tree.FindInput("DAMAGE_BACK");
  m_iInputDamageForward = tree.FindInput("DAMAGE_FORWARD");
  m_iSignalAiming = tree.FindSignal("sig_aiming");
  m_iSignalHideWeapon = tree.FindSignal("sig_hideweapon");
  m_iInputMelee = tree.FindInput("MELEE");
  m_iInputTaskKeyboard = tree.FindInput("TASK_KEYBOARD");
  m_iInputIdleA = tree.FindInput("IDLE_A");
  m_iInputIdleB = tree.FindInput("IDLE_B");
  m_iInputIdleC = tree.FindInput("IDLE_C");
  m_iInputSpawnedFromNest = tree.FindInput("SPAWNED_FROM_NEST");
  m_iInputSpawnedSomething = tree.FindInput("SPAWNED_SOMETHING");

  m_fCrouchAnimVel = CDBNode::GetRealByURL(definition, CDBURL("crouch_anim_vel"), -1.0f);
  m_fWalkAnimVel = CDBNode::GetRealByURL(definition, CDBURL("walk_anim_vel"), 0.0f);
  m_fRunAnimVel = CDBNode::GetRealByURL(definition, CDBURL("run_anim_vel"), 0.0f);
  // This must follow the reading of the walk speed. With no crouch speed given, the default -1 is
  // replaced: a walk speed of 1.5 makes the crouch speed 1.5, and a missing walk speed makes it 0.
  if (m_fCrouchAnimVel <= 0.0f) m_fCrouchAnimVel = m_fWalkAnimVel;
  m_fMovementSpeed = CDBNode::GetRealByURL(definition, CDBURL("movement_speed"), 0.0f);
  m_bMobile = CDBNode::GetBoolByURL(definition, CDBURL("mobile"), true);
  // The skeleton's walks are laid out now rather than in the first update.
  m_pScene->Prepare();
  return true;
}

void CGamePuppet::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (!context || !m_pScene) return;
  CTexture* const previous = context->m_apReskinTextures[0];
  context->m_apReskinTextures[0] = m_pTexture.Get();
  m_pScene->Cull(camera, context);
  // The context is shared with whatever is culled next, so the slot gets its former texture back;
  // otherwise later objects would be drawn with this puppet's.
  context->m_apReskinTextures[0] = previous;
}

}  // namespace vost
