#pragma once

// WMsg_Noise ('wNOI', "WMsg_Noise"): a noise as one listener hears it, sent
// by the noise list's propagation (characters/Noise.h) to each listener: the
// loudness at the listener, the world update's time step, the noise's kind,
// the world id of the object that made it (0xFFFFFFFF when there is none or
// it is gone), its position and its direction. A character hands it to its
// AI, which turns it into perception.
//
// The tag is a most-significant-first word like every world message's
// (FourCC.h): 0x774E4F49, stored as the bytes 49 4F 4E 77. The message is
// delivered here at once and never sent to other peers. Its stream is its
// members from the last declared to the first: direction, position, source
// id, kind, time step, loudness, then the base's target and sender (48
// bytes, reals as 16.16 words).
//
// A plain message object: the propagation builds one per noise on the stack
// and reuses it for every listener. Main thread only.

#include "world/WorldMsg.h"

namespace vost {

class CDBManager;

class WMsg_Noise : public CWorldMsg {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  WMsg_Noise() = default;

  /// Delivered locally only.
  u32 GetFlags() const override { return kDeliver; }

  float GetLoudness() const { return m_Loudness.m_Value; }
  void SetLoudness(float loudness) { m_Loudness.m_Value = loudness; }
  float GetTimeStep() const { return m_TimeStep.m_Value; }
  void SetTimeStep(float dt) { m_TimeStep.m_Value = dt; }
  u32 GetKind() const { return m_Kind.m_Value; }
  void SetKind(u32 kind) { m_Kind.m_Value = kind; }
  u32 GetSourceId() const { return m_SourceId.m_Value; }
  void SetSourceId(u32 id) { m_SourceId.m_Value = id; }
  const Vec3& GetPosition() const { return m_Position.m_Value; }
  void SetPosition(const Vec3& position) { m_Position.m_Value = position; }
  const Vec3& GetDirection() const { return m_Direction.m_Value; }
  void SetDirection(const Vec3& direction) { m_Direction.m_Value = direction; }

 private:
  TAutoMember<float> m_Loudness{*this};
  TAutoMember<float> m_TimeStep{*this};
  TAutoMember<u32> m_Kind{*this};
  TAutoMember<u32> m_SourceId{*this};
  TAutoMember<Vec3> m_Position{*this};
  TAutoMember<Vec3> m_Direction{*this, Vec3{0, 1, 0}};
};

/// Enters WMsg_Noise in the database's "worldmsg" registry.
void RegisterNoiseMessages(CDBManager& database);

}  // namespace vost
