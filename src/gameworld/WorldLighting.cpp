// The game world's lighting environment set up from the database: the
// lightning node (thunder, the wait between flashes and the flash lightings)
// and the time-of-day node (its keyframes in the old layout, one record per
// keyframe, or the new one, a record per zone). The per-frame advance and the
// blending belong to the world's update and render.

#include "database/DBNode.h"
#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"

namespace vost {

namespace {

/// The zone records' keys in a new-layout keyframe, in zone order.
constexpr const char* kZoneNames[kZoneCount] = {"outdoors", "indoors",        "bloom",
                                                "darken",   "outdoors_alarm", "indoors_alarm"};

/// The platform's random source; null without a platform.
IRandom* PlatformRandom() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetRandom() : nullptr;
}

}  // namespace

void ReadLightingRecord(SLightingRecord& out, const CDBNodePtr& node) {
  out.m_fDuration = CDBNode::GetRealByURL(node, CDBURL("d"), 10.0f);
  out.m_fFocusRange = CDBNode::GetRealByURL(node, CDBURL("r"), 20.0f);
  out.m_fAzimuth = CDBNode::GetRealByURL(node, CDBURL("n"), 10.0f);
  out.m_fAltitude = CDBNode::GetRealByURL(node, CDBURL("a"), 10.0f);
  out.m_Light = CDBNode::GetColor4ByURL(node, CDBURL("l"), Color4{1.0f, 1.0f, 0.75f, 1.0f});
  out.m_Shadow = CDBNode::GetColor4ByURL(node, CDBURL("s"), Color4{1.0f, 0.0f, 0.0f, 0.5f});
  out.m_Fog = CDBNode::GetColor4ByURL(node, CDBURL("fc"), Color4{});
  out.m_fFogStart = CDBNode::GetRealByURL(node, CDBURL("fs"), 0.0f);
  const float span = out.m_fFogStart - CDBNode::GetRealByURL(node, CDBURL("fe"), 0.0f);
  out.m_fFogSpan = span > 0.0f ? span : 0.0f;
}

void CGameWorld::SetLightning(const CDBNodePtr& node, bool start) {
  m_aLightning.Clear();
  if (node.IsNull()) {
    m_fLightningCountdown = 0.0f;
    return;
  }
  // One-shot and attached to nothing: every thunder plays the sample once; a
  // node without "sound" leaves the handle silent.
  m_ThunderSound.PlayAttached(CDBNode::GetLinkByURL(node, CDBURL("sound"), CDBNodePtr()), nullptr, true, CDBNodePtr(),
                              CSoundHandle::kDefaultHoldTime);
  m_fThunderDelay = CDBNode::GetRealByURL(node, CDBURL("sound_delay"), 1.0f);
  m_fThunderNoise = CDBNode::GetRealByURL(node, CDBURL("noise"), 1.0f);
  const Vec2 interval = CDBNode::GetVec2ByURL(node, CDBURL("time"), Vec2{5.0f, 15.0f});
  m_fLightningMin = interval.x;
  m_fLightningMax = interval.y;
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    SLightingRecord record;
    ReadLightingRecord(record, node.GetChild(i));
    m_aLightning.Append(record);
  }
  if (!start) return;
  IRandom* random = PlatformRandom();
  const u32 count = m_aLightning.GetCount();
  m_uFlashRecord = count > 0 && random ? static_cast<u32>(random->RandRange(0, static_cast<i32>(count))) : 0;
  m_fFlashTime = 0.0f;
  m_fLightningCountdown = random ? random->RandRangeF(m_fLightningMin, m_fLightningMax) : m_fLightningMin;
}

void CGameWorld::SetTimeOfDay(const CDBNodePtr& node, bool restart) {
  m_aKeyframes.Clear();
  m_fTimeOfDayClock = 0.0f;
  if (restart) {
    m_iKeyframe = 0;
    m_fZoneBlend = 0.0f;
    m_uPreviousZone = kZoneIndoors;
    m_uCurrentZone = kZoneOutdoors;
  } else {
    // Before keyframe 0: it holds for one duration, then the sequence runs.
    m_iKeyframe = -1;
  }
  if (node.IsNull()) {
    STimeOfDayKeyframe keyframe;
    SLightingRecord record;
    ReadLightingRecord(record, CDBNodePtr());
    record.m_fAzimuth = 35.0f;
    record.m_fAltitude = 45.0f;
    keyframe.m_fDuration = 10.0f;
    for (SLightingRecord& zone : keyframe.m_aZones) zone = record;
    m_aKeyframes.Append(keyframe);
    return;
  }
  m_bLoopTimeOfDay = CDBNode::GetBoolByURL(node, CDBURL("loop"), true);
  m_bFocusOnCamera = CDBNode::GetBoolByURL(node, CDBURL("focus_camera_pos"), false);
  m_fShadowMin = CDBNode::GetRealByURL(node, CDBURL("shadow_min"), -15.0f);
  m_fShadowMax = CDBNode::GetRealByURL(node, CDBURL("shadow_max"), 28.0f);
  if (CDBNode::GetBoolByURL(node, CDBURL("new_format"), false)) {
    const CDBNodePtr anim = node.ResolveChild("anim");
    for (u32 i = 0; i < anim.GetChildCount(); ++i) {
      const CDBNodePtr source = anim.GetChild(i);
      STimeOfDayKeyframe keyframe;
      keyframe.m_fDuration = CDBNode::GetRealByURL(source, CDBURL("duration"), 10.0f);
      for (u32 zone = 0; zone < kZoneCount; ++zone) {
        ReadLightingRecord(keyframe.m_aZones[zone], source.ResolveChild(kZoneNames[zone]));
        // The blend into the next keyframe takes the keyframe's own length.
        keyframe.m_aZones[zone].m_fDuration = keyframe.m_fDuration;
      }
      m_aKeyframes.Append(keyframe);
    }
    return;
  }
  for (u32 i = 0; i < node.GetChildCount(); ++i) {
    STimeOfDayKeyframe keyframe;
    ReadLightingRecord(keyframe.m_aZones[0], node.GetChild(i));
    keyframe.m_fDuration = keyframe.m_aZones[0].m_fDuration;
    for (u32 zone = 1; zone < kZoneCount; ++zone) keyframe.m_aZones[zone] = keyframe.m_aZones[0];
    m_aKeyframes.Append(keyframe);
  }
}

}  // namespace vost
