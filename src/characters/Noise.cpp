#include "characters/Noise.h"

#include "characters/NoiseMessage.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <cmath>

namespace vost {

// --- Sources ---------------------------------------------------------------------

CNoiseSource::~CNoiseSource() {
  Leave();
  m_Source.Reset();
}

void CNoiseSource::Leave() {
  // A propagation that was to visit this source next goes on with the one
  // after it. Noise sources are only ever in noise lists.
  if (CNoiseList* list = static_cast<CNoiseList*>(GetList())) {
    if (list->m_pCursor == this) list->m_pCursor = GetNext();
  }
  Unlink();
}

bool CNoiseSource::Tick() {
  if (m_fAge < m_fDuration) {
    m_fAge = m_fDuration;
    return true;
  }
  Leave();
  return false;
}

// --- The list --------------------------------------------------------------------

void CNoiseList::Init(CGameWorld* world) {
  Clear();
  m_pWorld = world;
}

void CNoiseList::Clear() {
  m_pCursor = nullptr;
  UnlinkAll();
}

void CNoiseList::Add(CNoiseSource& source) {
  source.m_fAge = 0.0f;
  // A propagation that was to visit this source next meets it at the end
  // instead (where it stays when it is the last already).
  if (m_pCursor == &source && source.GetNext()) m_pCursor = source.GetNext();
  Append(&source);
}

void CNoiseList::DrawAll(CSGCamera* camera) {
  for (CNoiseSource* source = GetFirst(); source; source = source->GetNext()) source->Draw(camera);
}

void CNoiseList::Propagate(float dt, float threshold) {
  CNoiseSource* source = GetFirst();
  while (source) {
    m_pCursor = source->GetNext();
    if (source->Tick()) Deliver(*source, dt, threshold);
    source = m_pCursor;
  }
  m_pCursor = nullptr;
}

void CNoiseList::Deliver(const CNoiseSource& source, float dt, float threshold) {
  const float f = 1.0f - source.m_fAge * source.m_fDecayFactor * source.m_fDecayRate;
  const float loudness = source.m_fLoudness * f;
  if (loudness < threshold) return;
  const float radius = source.m_fRadius * f;
  if (!(radius > 0.0001f)) return;
  CGameCollisionWorld* collision = m_pWorld ? m_pWorld->GetCollisionWorld() : nullptr;
  if (!collision) return;

  // Taken before any listener hears anything: a listener may remove objects,
  // this source among them.
  const Vec3 position = source.m_vPosition;
  const CWorldObject* own = source.m_Source.Get();
  m_apFound.Clear();
  m_auListeners.Clear();
  collision->CollectObjectsInRadius(position, kHearingMask, m_apFound, radius);
  for (const CWorldObject* found : m_apFound) {
    if (found != own) m_auListeners.Append(found->GetId());
  }
  m_apFound.Clear();

  WMsg_Noise message;
  message.SetKind(source.m_uKind);
  message.SetPosition(position);
  message.SetDirection(source.m_vDirection);
  message.SetTimeStep(dt);
  message.SetSourceId(own ? own->GetId() : kNoSource);

  const Vec3 raise{0, kEarHeight, 0};
  for (const u32 id : m_auListeners) {
    // Found again by id: an earlier listener may have removed this one.
    CWorldObject* listener = m_pWorld->FindWorldObjectById(id);
    const CSGSpatialBlock* spatial = listener ? listener->GetSpatial() : nullptr;
    if (!spatial) continue;
    const Vec3 centre = spatial->GetWorldPosition();
    const Vec3 offset = centre - position;
    const float squared = Dot(offset, offset);
    const float distance = squared < 0.0001f ? 0.0f : std::sqrt(squared);
    const float heard = std::clamp(1.0f - distance / radius, 0.0f, 1.0f) * loudness;
    if (heard < threshold) continue;
    if (m_pWorld->m_GridQueries.LineOfSight(position + raise, centre + raise, kGridMaskSight)) continue;
    message.SetLoudness(heard);
    message.SetTarget(id);
    m_pWorld->DispatchMessage(&message);
  }
}

}  // namespace vost
