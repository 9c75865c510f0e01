/*
 * Plays one fixed set of up to two emitters, a light and a sound. Start picks the four references,
 * from the key frame its definition names or from its own texts, and replaces what the previous
 * start made. Update then keeps sound and emitters at the effect's place and deals damage at a
 * fixed interval, while Render moves the light and lists it for the frame.
 */
#include "effects/DBGameFXSimple.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "effects/DBGameFXKeyframe.h"
#include "effects/EffectDamage.h"
#include "effects/EffectPlacement.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameWorld.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"

#include <cstring>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGameFX_Simple, "CDBGameFX_Simple", CDBGameFX);
// Stored in reading order: the bytes 64 62 46 58.
VOST_DEFINE_CLASS_RECORD(CDBGameFX_Simple, "dbFX", "gFX");

CDBGameFX_Simple::CDBGameFX_Simple(CGameEffects* owner) : CDBGameFX(owner) {
  SetString("emit", "", &m_sEmit);
  SetReal("emit_Y", 0.0f, &m_fEmitY);
  SetString("emit2", "", &m_sEmit2);
  SetReal("emit2_Y", 0.0f, &m_fEmit2Y);
  SetString("light", "", &m_sLight);
  SetString("sound", "", &m_sSound);
  SetReal("sound_Y", 0.0f, &m_fSoundY);
  SetBool("predef", false, &m_bPredef);
}

CDBGameFX_Simple::~CDBGameFX_Simple() {
  m_pLight.Reset();
  m_Sound.Reset();
  m_pEmitter2.Reset();
  m_pEmitter.Reset();
}

TSmartPtr<CDBNode> CDBGameFX_Simple::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameFX_Simple());
}

void CDBGameFX_Simple::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBGameFX_Simple::Start() {
  CDBGameFX::Start();
  CDBNodePtr emit;
  CDBNodePtr emit2;
  CDBNodePtr sound;
  CDBNodePtr light;
  if (m_bPredef) {
    // The raw pointer stays valid because the base's cached definition holds a count on the node.
    if (CDBGameFX_Keyframe* key = KindCast<CDBGameFX_Keyframe>(GetDef().Get())) {
      emit = key->GetEmit();
      emit2 = key->GetEmit2();
      sound = key->GetSound();
      light = key->GetLight();
      m_fEmitY = key->GetEmitY();
      m_fEmit2Y = key->GetEmit2Y();
      m_fSoundY = key->GetSoundY();
    }
  }
  // Each reference falls back by itself, but the heights do not: with a key frame whose "emit" is
  // empty and "emit_Y" is 2, the node's own emitter is raised by 2.
  if (emit.IsNull()) emit = LookupText(m_sEmit);
  if (emit2.IsNull()) emit2 = LookupText(m_sEmit2);
  if (sound.IsNull()) sound = LookupText(m_sSound);
  if (light.IsNull()) light = LookupText(m_sLight);

  StartEmitter(emit, m_fEmitY, m_pEmitter);
  StartEmitter(emit2, m_fEmit2Y, m_pEmitter2);
  CGameWorld* world = GetWorld();
  if (light.IsValid() && world && world->m_spLights) {
    // Apart from the world's lights: the render lists it frame by frame.
    m_pLight = world->m_spLights->CreateLight(light, true);
    if (m_pLight) m_pLight->SetPosition(GetPosition());
  } else {
    m_pLight.Reset();
  }
  if (sound.IsValid()) {
    const Vec3 at = GetPosition() + Vec3{0, m_fSoundY, 0};
    // False here means not a one-shot, whatever the sound's own "loop" says.
    m_Sound.Play3D(sound, &at, false, CDBNodePtr(), CSoundHandle::kDefaultHoldTime);
  } else {
    m_Sound.Stop();
  }
}

CDBNodePtr CDBGameFX_Simple::LookupText(const String& text) const {
  if (text.IsEmpty() || std::strcmp(text.GetCStr(), "/") == 0) return CDBNodePtr();
  return LookupPath(text.GetCStr());
}

void CDBGameFX_Simple::StartEmitter(const CDBNodePtr& node, float height, TSmartPtr<CParticleEmitterInstance>& slot) {
  CParticleManager* manager = GetWorldParticles();
  if (node.IsNull() || !manager) {
    slot.Reset();
    return;
  }
  // Every start makes a new emitter, even for an unchanged definition.
  slot = TSmartPtr<CParticleEmitterInstance>(manager->CreateEmitterByRef(node, nullptr));
  if (slot) slot->m_Transform = EffectPlacement(GetDir(), GetPosition(), height, EPlacementRule::Emitter);
}

void CDBGameFX_Simple::PlaceEmitter(CParticleEmitterInstance& emitter, float height) {
  emitter.m_Transform = EffectPlacement(GetDir(), GetPosition(), height, EPlacementRule::Emitter);
  emitter.InitLifeTime();
}

bool CDBGameFX_Simple::IsActive() const {
  if (IsPaused()) return false;
  const CGameWorld* world = GetWorld();
  // The negative channel is tested first, so the cast to unsigned only ever sees a channel of 0 or
  // more.
  return GetChannel() < 0 || !world || world->GetChannelValue(static_cast<u32>(GetChannel())) > 0.0f;
}

void CDBGameFX_Simple::Update(float dt) {
  // Runs before the gates, so a paused effect still starts and follows its object.
  CDBGameFX::Update(dt);
  if (m_Sound.IsActive()) m_Sound.Update(dt);
  if (!IsActive()) return;
  const CGameWorld* world = GetWorld();
  // The channel doubles as a volume: a value of 0.5 with a volume scale of 0.8 plays at 0.4.
  const float intensity = world && GetChannel() >= 0 ? world->GetChannelValue(static_cast<u32>(GetChannel())) : 1.0f;
  if (m_Sound.IsActive()) {
    const Vec3 at = GetPosition() + Vec3{0, m_fSoundY, 0};
    m_Sound.PlayAt(&at, -1.0f, 0.0f, intensity * GetScaleFactor(kScaleVolume));
  }
  if (m_pEmitter) PlaceEmitter(*m_pEmitter, m_fEmitY);
  if (m_pEmitter2) PlaceEmitter(*m_pEmitter2, m_fEmit2Y);
  TickDamage(dt);
}

void CDBGameFX_Simple::TickDamage(float dt) {
  m_fDamageTimer += dt;
  if (m_fDamageTimer <= kDamageInterval) return;
  const TSmartPtr<CDBGameFX_Keyframe> key(KindCast<CDBGameFX_Keyframe>(GetDef().Get()));
  if (!key) return;
  // Takes off one interval per update: from 0, a dt of 3.5 intervals hits once now, and the next
  // updates work off the rest, one hit each.
  m_fDamageTimer -= kDamageInterval;
  if (!GetWorld() || !(key->GetDamage() > 0.0f)) return;
  SEffectDamage damage;
  damage.m_fAmount = key->GetDamage() * GetScaleFactor(kScaleDamage);
  damage.m_fRadius = key->GetRadius() * GetScaleFactor(kScaleRadius);
  damage.m_uType = key->GetDamageType();
  damage.m_uContext = key->GetDamageContext();
  damage.m_bIgnoreCollision = key->GetIgnoreCollision();
  DealEffectDamage(*this, damage);
}

void CDBGameFX_Simple::Render(CSGCamera* /*camera*/, u32 /*flag*/) {
  CGameWorld* world = GetWorld();
  if (!world || !m_pLight || !world->m_spLights) return;
  // Update leaves the light where it was, so this is what makes it follow a moving effect.
  m_pLight->SetPosition(GetPosition());
  world->m_spLights->AddFrameLight(m_pLight.Get());
}

}  // namespace vost
