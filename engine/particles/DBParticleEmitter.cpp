/*
 * Binds each key of the emitter node to a field and registers the node's class record, so that a
 * database can make such nodes. The constructor declares the keys with their defaults, and
 * Allocate hands out a fresh node holding those defaults. CopyEmission then carries the emission
 * parameters from the node into an emitter instance, which works on its own copy.
 */
#include "particles/DBParticleEmitter.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBParticleEmitter, "CDBParticleEmitter", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBParticleEmitter, "DBEM", "emitter");

void SParticleEmission::CopyEmission(const SParticleEmission& from) {
  // The whole struct is assigned first and the unused placement set is put back from this copy, so
  // a parameter added to the struct is copied without a change here. The flag tested below is
  // already the one taken from `from`: if that is spherical, the box fields return to their old
  // values.
  const SParticleEmission held = *this;
  *this = from;
  if (m_bSpherical) {
    m_vMinPosition = held.m_vMinPosition;
    m_vMaxPosition = held.m_vMaxPosition;
    m_vMinVelocity = held.m_vMinVelocity;
    m_vMaxVelocity = held.m_vMaxVelocity;
  } else {
    m_vMinYawPitchRadius = held.m_vMinYawPitchRadius;
    m_vMaxYawPitchRadius = held.m_vMaxYawPitchRadius;
    m_vMinYawPitchSpeed = held.m_vMinYawPitchSpeed;
    m_vMaxYawPitchSpeed = held.m_vMaxYawPitchSpeed;
  }
}

void RegisterDBParticleEmitter(CDBManager& database) { database.RegisterClass(&CDBParticleEmitter::ms_ClassRecord); }

// The declaration order is the order a written node lists its keys in.
CDBParticleEmitter::CDBParticleEmitter() {
  SetReal("emit_rate", 0.0f, &m_fEmitRate);
  SetReal("duration", 0.0f, &m_fDuration);
  SetReal("life_time", 0.0f, &m_fLifeTime);
  SetReal("scale_up_time", 0.0f, &m_fScaleUpTime);
  SetReal("scale_down_time", 0.0f, &m_fScaleDownTime);
  SetReal("fade_in_time", 0.0f, &m_fFadeInTime);
  SetReal("fade_out_time", 0.0f, &m_fFadeOutTime);
  SetReal("spin_warmup_start_scale", 1.0f, &m_fSpinWarmupStartScale);
  SetReal("spin_warmup_speed_threshold", 0.0f, &m_fSpinWarmupSpeedThreshold);
  SetReal("width", 0.0f, &m_fWidth);
  SetReal("height", 0.0f, &m_fHeight);
  SetReal("base_width", 0.0f, &m_fBaseWidth);
  SetReal("base_height", 0.0f, &m_fBaseHeight);
  SetReal("gravity", 0.0f, &m_fGravity);
  // The default given here replaces the initialiser in the header, which is 0 for drag. As a
  // multiplier of the velocity, 1 leaves it unchanged.
  SetReal("drag", 1.0f, &m_fDrag);
  SetReal("radius", 0.0f, &m_fRadius);
  SetReal("bounciness", 1.0f, &m_fBounciness);
  SetVec3("local_offset", Vec3{}, &m_vLocalOffset);
  SetBool("spherical", false, &m_bSpherical);
  SetVec3("min_yaw_pitch_radius", Vec3{}, &m_vMinYawPitchRadius);
  SetVec3("max_yaw_pitch_radius", Vec3{}, &m_vMaxYawPitchRadius);
  SetVec3("min_yaw_pitch_speed", Vec3{}, &m_vMinYawPitchSpeed);
  SetVec3("max_yaw_pitch_speed", Vec3{}, &m_vMaxYawPitchSpeed);
  SetVec3("min_position", Vec3{}, &m_vMinPosition);
  SetVec3("max_position", Vec3{}, &m_vMaxPosition);
  SetVec3("min_velocity", Vec3{}, &m_vMinVelocity);
  SetVec3("max_velocity", Vec3{}, &m_vMaxVelocity);
  SetReal("min_angle", 0.0f, &m_fMinAngle);
  SetReal("max_angle", 0.0f, &m_fMaxAngle);
  SetReal("min_angle_velocity", 0.0f, &m_fMinAngleVelocity);
  SetReal("max_angle_velocity", 0.0f, &m_fMaxAngleVelocity);
  SetColor4("color", Color4{1.0f, 1.0f, 1.0f, 1.0f}, &m_Color);
  SetBool("active_when_visible", false, &m_bActiveWhenVisible);
  SetBool("disable_when_culled", false, &m_bDisableWhenCulled);
  SetBool("local", false, &m_bLocal);
  SetBool("size_from_object", false, &m_bSizeFromObject);
  SetBool("rotation_from_velocity", false, &m_bRotationFromVelocity);
  SetBool("spark", false, &m_bSpark);
  SetBool("spark2", false, &m_bSpark2);
  SetBool("spark3", false, &m_bSpark3);
  SetBool("bounce", false, &m_bBounce);
  SetBool("normalup", false, &m_bNormalUp);
  SetBool("align_up", false, &m_bAlignUp);
  SetBool("align_up_world", false, &m_bAlignUpWorld);
  SetString("material", "", &m_strMaterial);
  // An instance reads these in index order and stops at the first name it cannot find: with box0
  // and box2 set but box1 empty, it takes box0 alone. A further tile needs both a key here and a
  // larger kTileKeys.
  SetString("box0", "", &m_astrBox[0]);
  SetString("box1", "", &m_astrBox[1]);
  SetString("box2", "", &m_astrBox[2]);
  SetString("box3", "", &m_astrBox[3]);
}

TSmartPtr<CDBNode> CDBParticleEmitter::Allocate() const {
  // A failed allocation gives a null pointer instead of throwing, so the caller has to check the
  // result.
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBParticleEmitter());
}

}  // namespace vost
