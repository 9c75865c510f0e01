/*
 * Plays key frames in turn against a clock that Update advances. Update lets the base start and
 * move the effect, checks the gates, enters the next key frame when the current one's time is up,
 * then places emitters, light and noise and counts down to the next damage. EnterKeyFrame does the
 * work of a step and leaves behind the index, duration, heights and slots that later updates use.
 * Start only rewinds this state, so the first key frame waits for the stepping in Update.
 */
#include "effects/DBGameFXSequence.h"

#include "database/DBManager.h"
#include "effects/DBGameFXKeyframe.h"
#include "effects/EffectDamage.h"
#include "effects/EffectPlacement.h"
#include "effects/GameEffects.h"
#include "foundation/Random.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameWorld.h"
#include "particles/ParticleEmitterInstance.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "world/WorldLocator.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGameFX_Sequence, "CDBGameFX_Sequence", CDBGameFX);
// Stored in reading order: the bytes 64 62 51 58.
VOST_DEFINE_CLASS_RECORD(CDBGameFX_Sequence, "dbQX", "gFX_seq");

namespace {

/// Affliction times up to this carry no affliction.
constexpr float kNoAffliction = 0.0001f;

bool DefinitionFlag(const CDBNodePtr& definition, const char* name) {
  return definition.IsValid() && definition.GetNode()->GetBool(name, false);
}

}  // namespace

CDBGameFX_Sequence::CDBGameFX_Sequence(CGameEffects* owner) : CDBGameFX(owner) {}

CDBGameFX_Sequence::~CDBGameFX_Sequence() {
  // Released here, ahead of the base destructor, which has the owner forget the node.
  m_Sound.Reset();
  m_pLight.Reset();
  m_pEmitter2.Reset();
  m_pEmitter.Reset();
}

TSmartPtr<CDBNode> CDBGameFX_Sequence::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameFX_Sequence());
}

void CDBGameFX_Sequence::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBGameFX_Sequence::Start() {
  CDBGameFX::Start();
  m_bDone = false;
  m_fKeyDuration = 0.0f;
  m_fKeyTime = 0.0f;
  m_iKeyFrame = -1;
  m_fEmitY = 0.0f;
  m_fEmit2Y = 0.0f;
  m_fDamageTimer = 0.0f;
  const CDBNodePtr definition = GetDef();
  m_bLoop = DefinitionFlag(definition, "loop");
  m_bEndingLight = DefinitionFlag(definition, "ending_light");
}

void CDBGameFX_Sequence::Update(float dt) {
  // A held sound runs out even while nothing else moves.
  if (m_Sound.IsActive()) m_Sound.Update(dt);
  if (IsDone()) return;
  // May run Start, which sets the index to -1 and the clock to 0, so it has to come before the
  // stepping below reads them.
  CDBGameFX::Update(dt);
  if (IsPaused()) return;
  CGameWorld* world = GetWorld();
  // A closed gate stops the clock as well: the key frame resumes where it stood, although the base
  // step has already moved the position.
  if (GetChannel() >= 0 && world && world->GetChannelValue(static_cast<u32>(GetChannel())) <= 0.0f) return;
  // A first child that is no key frame still sets the index to 0. This update then ends, and the
  // next one, with a duration still 0, goes on to child 1.
  if (m_iKeyFrame < 0 && !EnterKeyFrame(0, m_pParticles)) return;

  m_fKeyTime += dt;
  if (m_fKeyTime >= m_fKeyDuration) {
    // Keeps the excess: at time 0.95 of a duration of 1.0, a dt of 0.1 gives 1.05 and starts the
    // next key frame at 0.05.
    m_fKeyTime -= m_fKeyDuration;
    if (!EnterKeyFrame(m_iKeyFrame + 1, m_pParticles)) {
      if (m_bLoop) {
        EnterKeyFrame(0, m_pParticles);
      } else {
        m_bDone = true;
        // From here on updates return early, so PlaceEmitter no longer re-arms these emitters.
        if (m_pEmitter) m_pEmitter->ResetLifeTime();
        if (m_pEmitter2) m_pEmitter2->ResetLifeTime();
        return;
      }
    }
  }

  if (m_pEmitter) PlaceEmitter(*m_pEmitter, m_fEmitY);
  if (m_pEmitter2) PlaceEmitter(*m_pEmitter2, m_fEmit2Y);
  if (m_pLight) m_pLight->SetPosition(GetPosition());
  if (GetNoise().m_fRadius > 0.0f) GetNoise().m_vPosition = GetPosition();
  if (m_fDamageTimer > 0.0f) {
    // The entering update counts too: with a tick of 0.5 and a dt of 0.2 the timer runs 0.3, 0.1,
    // -0.1, and the third update deals the damage. The timer then restarts at 0.5, without
    // carrying the 0.1 over.
    m_fDamageTimer -= dt;
    if (m_fDamageTimer <= 0.0f) ApplyKeyFrameDamage();
  }
}

void CDBGameFX_Sequence::PlaceEmitter(CParticleEmitterInstance& emitter, float height) {
  emitter.m_Transform = EffectPlacement(GetDir(), GetPosition(), height, EPlacementRule::Emitter);
  emitter.InitLifeTime();
}

CDBGameFX_Keyframe* CDBGameFX_Sequence::KeyFrameAt(i32 index) {
  const CDBNodePtr definition = GetDef();
  // The sign is tested before the cast, since -1 would become a huge unsigned index.
  if (index < 0 || definition.IsNull() || static_cast<u32>(index) >= definition.GetChildCount()) return nullptr;
  return KindCast<CDBGameFX_Keyframe>(definition.GetChild(static_cast<u32>(index)).Get());
}

bool CDBGameFX_Sequence::EnterKeyFrame(i32 index, CParticleManager* manager) {
  // Set first because ApplyKeyFrameDamage finds the key frame through this index.
  m_iKeyFrame = index;
  if (!manager) manager = GetWorldParticles();
  // Counted for the entry: a hit it deals may reach back into the tree.
  const TSmartPtr<CDBGameFX_Keyframe> key(KeyFrameAt(index));
  if (!key) return false;
  m_fDamageTimer = 0.0f;
  const Vec2& duration = key->GetDuration();
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  m_fKeyDuration = random ? random->RandRangeF(duration.x, duration.y) : duration.x;

  m_fEmitY = key->GetEmitY();
  m_fEmit2Y = key->GetEmit2Y();
  m_fSoundY = key->GetSoundY();
  EnterSound(*key);
  EnterLight(*key);
  EnterSlot(key->GetEmit(), m_fEmitY, m_pEmitter, manager);
  EnterSlot(key->GetEmit2(), m_fEmit2Y, m_pEmitter2, manager);
  ApplyKeyFrameDamage();
  CGameWorld* world = GetWorld();
  if (world && world->m_spChaseCamera) world->m_spChaseCamera->AddShake(key->GetRumble(), GetPosition());
  EnterNoise(*key);
  return true;
}

void CDBGameFX_Sequence::EnterSound(CDBGameFX_Keyframe& key) {
  const CDBNodePtr sound = key.GetSound();
  if (sound.IsNull()) {
    // A held loop of a looping sequence runs out by its own hold time.
    if (m_Sound.IsOneShot() || !m_bLoop) m_Sound.Stop();
    return;
  }
  const Vec3 at = GetPosition() + Vec3{0, m_fSoundY, 0};
  const bool looping = sound.GetNode()->GetBool("loop", false);
  m_Sound.Play3D(sound, &at, !looping, CDBNodePtr(), key.GetSoundDuration());
  // The call above is given no volume, so the effect's scale is applied here, right after the
  // sound starts.
  m_Sound.PlayAt(&at, -1.0f, 0.0f, GetScaleFactor(kScaleVolume));
}

void CDBGameFX_Sequence::EnterLight(CDBGameFX_Keyframe& key) {
  CGameWorld* world = GetWorld();
  const CDBNodePtr light = key.GetLight();
  if (world && world->m_spLights && light.IsValid()) {
    m_pLight = world->m_spLights->CreateLight(light, false);
  } else if (m_bEndingLight) {
    m_pLight.Reset();
  }
}

void CDBGameFX_Sequence::EnterSlot(const CDBNodePtr& node, float height, TSmartPtr<CParticleEmitterInstance>& slot,
                                   CParticleManager* manager) {
  if (node.IsNull()) {
    slot.Reset();
    return;
  }
  if (const CDBParticleEmitter* emitter = KindCast<CDBParticleEmitter>(node.Get())) {
    // Two key frames in a row that name the same emitter share one instance, which is only moved;
    // another definition replaces it.
    if (!slot || slot->GetDefinition() != emitter) {
      slot = TSmartPtr<CParticleEmitterInstance>(manager ? manager->CreateEmitterByRef(node, nullptr) : nullptr);
    }
    if (slot) slot->m_Transform = EffectPlacement(GetDir(), GetPosition(), height, EPlacementRule::Emitter);
    return;
  }
  // Any other definition is a world object, left to the world once made;
  // the slot's emitter runs on.
  CGameWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
  // The world comes from the owner rather than GetWorld, so an effect without an owner spawns
  // nothing even when its own world is set.
  if (!world) return;
  TSmartPtr<CWorldLocator> spawn(new (std::nothrow) CWorldLocator());
  if (!spawn) return;
  spawn->m_Transform = EffectPlacement(GetDir(), GetPosition(), height, EPlacementRule::SpawnedObject);
  spawn->m_uiInstanceFlags &= ~CWorldLocator::kInstanceRuntime;
  CDBNodePtr definition(node);
  world->CreateObject(definition, spawn.Get(), CWorld::kNewId, 0);
}

void CDBGameFX_Sequence::EnterNoise(CDBGameFX_Keyframe& key) {
  CNoiseSource& noise = GetNoise();
  const float radius = key.GetNoiseRadius() * GetScaleFactor(kScaleNoise);
  if (radius <= 0.0f) {
    // A radius of 0 also stops Update from moving the noise along.
    noise.m_fRadius = 0.0f;
    return;
  }
  noise.m_fRadius = radius;
  noise.m_fLoudness = 1.0f;
  // Heard once, at 1 - 0.5 x 0.1 x 2 = 0.9 of its loudness and radius.
  noise.m_fDuration = 0.5f;
  noise.m_fDecayRate = 2.0f;
  noise.m_fDecayFactor = 0.1f;
  noise.m_uKind = key.GetNoiseType();
  noise.m_vDirection = GetDir();
  // Placed here as well as by the update: an instant last key frame ends
  // the sequence in the update that enters it, before that placement.
  noise.m_vPosition = GetPosition();
  if (CGameWorld* world = GetWorld()) world->m_NoiseList.Add(noise);
}

void CDBGameFX_Sequence::ApplyKeyFrameDamage() {
  const TSmartPtr<CDBGameFX_Keyframe> key(KeyFrameAt(m_iKeyFrame));
  if (!key) return;
  const float tick = key->GetDamageTick();
  const float amount = key->GetDamage() * GetScaleFactor(kScaleDamage);
  // An affliction counts by itself: a key frame with damage 0 still hits when it has an affliction
  // and a time above the threshold.
  const bool afflicts = key->GetAffliction() != 0 && key->GetAfflictionDuration() > kNoAffliction;
  if (GetWorld() && (amount > 0.0f || afflicts)) {
    SEffectDamage damage;
    damage.m_fAmount = amount;
    damage.m_fRadius = key->GetRadius() * GetScaleFactor(kScaleRadius);
    damage.m_uType = key->GetDamageType();
    damage.m_uContext = key->GetDamageContext();
    damage.m_bIgnoreCollision = key->GetIgnoreCollision();
    damage.m_bFriendlyFire = key->GetFriendlyFire();
    damage.m_uAffliction = key->GetAffliction();
    damage.m_fAfflictionTime = key->GetAfflictionDuration();
    DealEffectDamage(*this, damage);
  }
  // Set even when nothing was dealt. A tick of 0 or less leaves the countdown off until another
  // key frame is entered.
  m_fDamageTimer = tick;
}

}  // namespace vost
