// Loading a floor into the world: the engine's world file of the
// environment, the slab culler as the scene, the quality tier of the device,
// the light object and the backdrop (Load); then the world node's children
// handed to the containers, the scripts, the level generator's slabs, the
// objectives, the faction relations and the lighting (Read). The level's
// objects: what the locators spawned and the local player leave the world
// together when a level is read again; the scene's animations are collected
// by one walk; and the slab under the player is followed as he moves.

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "floors/LevelGenerator.h"
#include "floors/SlabCuller.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "particles/ParticleManager.h"
#include "render/RenderScale.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"

namespace vost {

namespace {

/// Every layer: what an object drawn on no layer gets.
constexpr u32 kAllLayers = 7;

struct SQualityTier {
  i32 m_iShadowMapSize;
  i32 m_iLightMapSize;
  bool m_bFeatures;
  /// Of the particle pool.
  float m_fParticleShare;
  float m_fParticleRateScale;
};

/// Tier 0 for the devices that cannot afford the detail, tier 1 otherwise.
constexpr SQualityTier kTiers[2] = {{512, 128, false, 0.33333334f, 0.5f}, {1024, 256, true, 0.6666667f, 1.0f}};

CLevelGenerator* AppGenerator(IGameServices* services) { return services ? services->GetLevelGenerator() : nullptr; }

void SetLayerWhenNone(CSGObject* object) {
  if (object && object->m_uiLayerMask == 0) object->m_uiLayerMask = kAllLayers;
}

}  // namespace

bool CGameWorld::Load(const CDBNodePtr& node) {
  m_WorldNode = node;
  CDBNodePtr environment = node.ResolveChild("environment");
  if (!environment || !CWorld::Read(environment)) return false;

  // The slab culler replaces the file's scene: slabs and locators place
  // everything, and spawned objects hang under it.
  TSmartPtr<CSlabCuller> culler = CSlabCuller::Create(GetDatabase());
  if (!culler) return false;
  culler->SetGenerator(AppGenerator(GetServices()));
  m_spSceneRoot = culler.Get();
  m_pSceneGroup = culler.Get();

  ApplyQualityTier();

  m_aSceneAnimations.Clear();
  SG::ForEach(m_spSceneRoot.Get(), CollectAnimation, &m_aSceneAnimations);
  for (u32 i = 0; i < m_spSceneRoot->GetChildCount(); ++i) {
    CSGObject* child = m_spSceneRoot->GetChildObject(i);
    if (CSGCuller* inner = KindCast<CSGCuller>(child)) {
      for (u32 j = 0; j < inner->GetChildCount(); ++j) SetLayerWhenNone(inner->GetChildObject(j));
    } else {
      SetLayerWhenNone(child);
    }
  }

  m_NoiseList.Init(this);
  m_Dialogue.SetWorld(this);
  m_Projectiles.SetWorld(this);

  m_spLightObject = CLaserSightRenderer::Create(GetServices() ? GetServices()->GetFactoryContext() : nullptr);
  if (m_spLightObject) m_spLightObject->Reset();

  Read(node);

  if (const CDBNodePtr backdrop = environment.ResolveChild("backdrop")) {
    IGameServices* app = GetServices();
    backdrop.LoadResources(app ? app->GetFactoryContext() : nullptr, 0);
    const CSGObject* scene = KindCast<CSGObject>(backdrop.GetResource());
    TSmartPtr<CSGObject> copy = scene ? scene->Clone() : TSmartPtr<CSGObject>();
    m_spBackdrop = copy;
  }
  m_aInteractionCandidates.Clear();
  return true;
}

void CGameWorld::ApplyQualityTier() {
  const i32 index = IsHighDetailDevice() ? 1 : 0;
  const SQualityTier& tier = kTiers[index];
  IGameServices* app = GetServices();
  CParticleManager* particles = app ? app->GetParticleManager() : nullptr;
  const i32 pool = particles ? particles->GetMaxParticles() : CParticleManager::kMaxParticles;
  const i32 budget = static_cast<i32>(static_cast<float>(pool) * tier.m_fParticleShare);
  if (m_spRenderEnv) {
    m_spRenderEnv->m_iQualityTier = index;
    m_spRenderEnv->m_iShadowMapSize = tier.m_iShadowMapSize;
    m_spRenderEnv->m_iLightMapSize = tier.m_iLightMapSize;
    for (bool& feature : m_spRenderEnv->m_abFeatures) feature = tier.m_bFeatures;
    m_spRenderEnv->m_iParticleBudget = budget;
    m_spRenderEnv->m_fParticleRateScale = tier.m_fParticleRateScale;
  }
  if (particles) {
    particles->SetParticleLimit(budget);
    particles->m_fRateScale = tier.m_fParticleRateScale;
  }
}

void CGameWorld::Read(const CDBNodePtr& node) {
  RemoveLevelObjects();
  m_WorldNode = node;

  for (u32* counts : {m_auLivingByFaction, m_auKilledByFaction}) {
    for (u32 i = 0; i < kFactionCount; ++i) counts[i] = 0;
  }
  for (u32* counts : {m_auLivingByTier, m_auKilledByTier}) {
    for (u32 i = 0; i < kTierCount; ++i) counts[i] = 0;
  }
  for (u32& count : m_auItems) count = 0;
  for (float& channel : m_afChannels) channel = 0;
  SetDefaultFactionRelations();

  SetContainerSources(CDBNodePtr(), CDBNodePtr(), CDBNodePtr(), CDBNodePtr(), CDBNodePtr());
  m_Dialogue.ClearLines();
  SetContainerSources(node.GetOrAddChild("lights"), node.GetOrAddChild("locators"), node.GetOrAddChild("paths"),
                      node.GetOrAddChild("triggers"), node.GetOrAddChild("effects"));

  const CDBNodePtr script = node.GetOrAddChild("script");
  const CDBNodePtr environment = node.ResolveChild("environment");
  const CDBNodePtr mission = script.GetOrAddChild("mission");
  const CDBNodePtr lightning = CDBNode::GetLinkByURL(environment, CDBURL("lightning"), CDBNodePtr());
  const CDBNodePtr timeOfDay = CDBNode::GetLinkByURL(environment, CDBURL("timeofday"), CDBNodePtr());

  ReadFactionRelations(node.ResolveChild("faction"));

  m_ScriptManager.Start(this, mission, this);
  if (CLevelGenerator* generator = AppGenerator(GetServices())) generator->SpawnSlabs(this);
  m_ObjectiveList.Read(this, script.GetOrAddChild("objectives"));

  const float ambient = environment ? environment->GetReal("ambient_noise_level", 0.0f) : 0.0f;
  m_fBaseAmbientNoise = ambient;
  m_fAmbientNoise = ambient;
  m_WorldLighting.SetLightning(lightning, true);
  m_WorldLighting.SetTimeOfDay(timeOfDay, true);

  m_aInteractionCandidates.Clear();
  if (m_spStageStats) m_spStageStats->OnLevelLoaded();
  m_spObjectiveTracker = CObjectiveTracker::Create(m_ObjectiveList);
}

void CGameWorld::SetContainerSources(const CDBNodePtr& lights, const CDBNodePtr& locators, const CDBNodePtr& paths,
                                     const CDBNodePtr& triggers, const CDBNodePtr& effects) {
  if (m_spLights) m_spLights->SetSourceNode(lights);
  if (m_spLocators) m_spLocators->SetSourceNode(locators);
  if (m_spPaths) m_spPaths->SetSourceNode(paths);
  if (m_spTriggers) m_spTriggers->SetSourceNode(triggers);
  if (m_spEffects) m_spEffects->SetInstanceRoot(effects);
}

void CGameWorld::ReadFactionRelations(const CDBNodePtr& factions) {
  // A name that is no faction reads as "Neutral" and so overwrites its row
  // or column.
  for (u32 i = 0; i < factions.GetChildCount(); ++i) {
    const CDBNodePtr from = factions.GetChild(i);
    const i32 a = FactionFromName(from.GetName());
    for (u32 j = 0; j < from.GetChildCount(); ++j) {
      const CDBNodePtr to = from.GetChild(j);
      const bool aggro = to->GetBool("aggro", false);
      SetFactionRelation(a, FactionFromName(to.GetName()), aggro ? kRelationHostile : kRelationNotHostile);
    }
  }
}

// --- Level objects ------------------------------------------------------------------------------

void CGameWorld::RemoveLocatorObject(CDBGameLocator* locator) {
  if (!locator) return;
  TSmartPtr<CWorldObject> object(locator->m_SpawnedObject.Get());
  if (object) Remove(object);
  locator->m_SpawnedObject.Reset();
}

void CGameWorld::RemoveLevelObjects() {
  const CDBNodePtr locators = m_spLocators ? m_spLocators->GetInstanceRoot() : CDBNodePtr();
  for (u32 i = 0; i < locators.GetChildCount(); ++i) {
    RemoveLocatorObject(KindCast<CDBGameLocator>(locators.GetChild(i).Get()));
  }
  TSmartPtr<CWorldObject> player(m_LocalPlayer.Get());
  if (player) Remove(player);
  m_aInteractionCandidates.Clear();
}

void CGameWorld::CollectAnimation(CSGObject* object, void* list) {
  CSGAnimation* animation = KindCast<CSGAnimation>(object);
  if (animation && list) static_cast<TArray<TWeakPtr<CSGAnimation>>*>(list)->Append(TWeakPtr<CSGAnimation>(animation));
}

void CGameWorld::UpdateCurrentSlab() {
  CGameCharacter* player = m_LocalPlayer.Get();
  IGameServices* app = GetServices();
  CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  if (!player || player->IsDead() || !generator) return;
  CGameSlab* slab = generator->GetSlabAt(player->GetPosition());
  if (!slab || slab == m_CurrentSlab.Get()) return;
  m_CurrentSlab = TWeakPtr<CGameSlab>(slab);
  slab->Arrive();
}

}  // namespace vost
