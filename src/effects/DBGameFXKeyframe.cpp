/*
 * Binds the settings of one effect step to fields and turns its four text references into nodes on
 * demand. The reference getters go through Resolve, each handing it its own text and cache, and
 * Touch empties the caches when the texts may have changed.
 */
#include "effects/DBGameFXKeyframe.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"

#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGameFX_Keyframe, "CDBGameFX_Keyframe", CDBNode);
// Stored in reading order: the bytes 64 62 58 4B.
VOST_DEFINE_CLASS_RECORD(CDBGameFX_Keyframe, "dbXK", "gFX_key");

CDBGameFX_Keyframe::CDBGameFX_Keyframe() {
  SetString("emit", "", &m_sEmit);
  SetReal("emit_Y", 0.0f, &m_fEmitY);
  SetString("emit2", "", &m_sEmit2);
  SetReal("emit2_Y", 0.0f, &m_fEmit2Y);
  SetString("sound", "", &m_sSound);
  SetReal("sound_Y", 0.0f, &m_fSoundY);
  SetReal("sound_duration", 0.1f, &m_fSoundDuration);
  SetString("light", "", &m_sLight);
  // With (1, 3) a sequence draws a time between 1 and 3 for this step; without a random source it
  // takes x, here 1.
  SetVec2("duration", Vec2{}, &m_vDuration);
  SetReal("radius", 0.0f, &m_fRadius);
  // Negative by default: a sequence counts down only from above 0, so the damage falls once, on
  // entry.
  SetReal("damage_tick", -1.0f, &m_fDamageTick);
  SetReal("damage", 0.0f, &m_fDamage);
  SetUI32("damage_type", 0, &m_uDamageType);
  SetUI32("damage_context", 0, &m_uDamageContext);
  SetReal("afflict_dur", 0.0f, &m_fAfflictDuration);
  SetUI32("afflict", 0, &m_uAffliction);
  SetReal("force", 0.0f, &m_fForce);
  SetReal("rumble", 0.0f, &m_fRumble);
  SetReal("noise_r", 0.0f, &m_fNoiseRadius);
  SetUI32("noise_type", 0, &m_uNoiseType);
  SetBool("friendly_fire", true, &m_bFriendlyFire);
  SetBool("ignore_collision", false, &m_bIgnoreCollision);
}

TSmartPtr<CDBNode> CDBGameFX_Keyframe::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameFX_Keyframe());
}

void CDBGameFX_Keyframe::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBGameFX_Keyframe::Touch() {
  CDBNode::Touch();
  m_LightCache.Reset();
  m_SoundCache.Reset();
  m_EmitCache.Reset();
  m_Emit2Cache.Reset();
}

CDBNodePtr CDBGameFX_Keyframe::Resolve(const String& text, CDBNodePtr& cache) const {
  // Tested before the text, so a changed text goes unnoticed until Touch has emptied the cache.
  if (!cache.IsNull()) return cache;
  if (text.IsEmpty() || std::strcmp(text.GetCStr(), "/") == 0) return CDBNodePtr();
  cache = GetDBNodeIn(GetDatabase(), text.GetCStr());
  return cache;
}

}  // namespace vost
