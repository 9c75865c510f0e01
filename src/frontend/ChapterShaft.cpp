/*
 * Turns a chapter's model into a placed scene object that carries particle emitters. The
 * constructor takes the model, gathers its effect nodes, passes each to AddEmitter and then moves
 * the model along x. The emitters that get made collect in m_aEmitters, which the destructor walks
 * to unlink them. CullAndProject works on the same model and reports no point when there is none.
 */
#include "frontend/ChapterShaft.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"
#include "progress/GameDefs.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"
#include "services/GameServices.h"

namespace vost {

CChapterShaft::CChapterShaft(IGameServices& services, const CDB_chapter_def* chapter, i32 index)
    : m_Services(services) {
  if (chapter) m_spModel = chapter->GetModel();
  // Without a model the constructor adds no emitters and places nothing.
  if (!m_spModel) return;
  TArray<CSGObject*> marked;
  SG::FindAllByPrefix(m_spModel.Get(), "PFX_", marked);
  for (CSGObject* node : marked) AddEmitter(node);
  if (CSGSpatialBlock* spatial = m_spModel->GetSpatial()) {
    Matrix43 local = spatial->m_Local.m_Transform;
    // Only the translation is replaced, so the model's own rotation and scale stay. Index 2 gives
    // x = 24 + 17 * 2 = 58.
    local.Translation() = Vec3{kFirstX + kSpacing * static_cast<float>(index), 0.0f, 0.0f};
    spatial->SetLocalTransform(local);
  }
}

CChapterShaft::~CChapterShaft() {
  CParticleManager* particles = m_Services.GetParticleManager();
  for (const TSmartPtr<CParticleEmitterInstance>& emitter : m_aEmitters) {
    // The emitter's own manager comes first; the services' manager is asked only when the emitter
    // names none.
    CParticleManager* owner = emitter->GetManager();
    if (owner)
      owner->RemoveEmitter(emitter.Get());
    else if (particles)
      particles->RemoveEmitter(emitter.Get());
  }
  m_aEmitters.Clear();
}

void CChapterShaft::AddEmitter(CSGObject* node) {
  CParticleManager* particles = m_Services.GetParticleManager();
  CEngineGameApp* app = m_Services.GetEngineApp();
  if (!node || !particles || !app) return;
  const CDBNodePtr list = GetDBNode(app, "/game.ui.frontend.particles");
  const CDBNodePtr entry = list ? list.ResolveChild(node->GetName().c_str()) : CDBNodePtr();
  if (!entry) return;
  const CDBNodePtr spawn = CDBNode::GetLinkByURL(entry, CDBURL("spawn"), CDBNodePtr());
  // A link to another kind of node is refused before CreateEmitter sees it.
  if (!spawn || !KindCast<CDBParticleEmitter>(spawn.Get())) return;
  TSmartPtr<CParticleEmitterInstance> instance(particles->CreateEmitter(spawn, node));
  if (!instance) return;
  instance->InitLifeTime();
  instance->m_uFlags |= CParticleEmitterInstance::kNeverCulled;
  m_aEmitters.Append(instance);
}

bool CChapterShaft::CullAndProject(CSGCamera* camera, Vec2& point, CSGCullContext* context) {
  if (!m_spModel) return false;
  // The cull runs even with a null camera; only the projection needs one.
  m_spModel->CullFromRoot(camera, context);
  if (!camera) return false;
  const CSGSpatialBlock* spatial = m_spModel->GetSpatial();
  const Vec3 origin = spatial ? spatial->GetWorldPosition() : Vec3{};
  return camera->WorldToScreen(point, origin);
}

}  // namespace vost
