/*
 * Animates one node by up to three spins and a position along a point list. Attach stores the
 * node's local transform as the rest pose; each Update steps the channels, rebuilds the pose from
 * that rest and passes it to SetLocalTransform, which marks the block for the next transform
 * update. The mask decides which channels are stored and applied, while Play, Pause and Stop set
 * the active byte that lets a channel step.
 */
#include "scenegraph/SimpleAnim.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CSimpleAnim, "CSimpleAnim", CAnimation);
VOST_DEFINE_CLASS_RECORD(CSimpleAnim, "SANI", nullptr);

namespace {

/// Degrees to radians as the controller has always turned: 3.1415, not pi.
constexpr float kDegrees = 3.1415f * 0.0055555557f;
/// Tangents shorter than this (squared) do not turn the node.
constexpr float kMinTangent = 0.0001f;

u32 ClampIndex(float u, u32 n) {
  // Modes that do not fold may leave u below 0.
  if (!(u > 0.0f)) return 0;
  const float last = static_cast<float>(n - 1);
  return u >= last ? n - 1 : static_cast<u32>(u);
}

}  // namespace

// --- Channels --------------------------------------------------------------------

float SSimpleAnimChannel::Fold(float value, float range, u32 mode) {
  // One fold covers an overshoot of up to one range. With range 10, 12 becomes 2 by wrapping and 8
  // by turning back, and -3 becomes 7 or 3. A value equal to the range stays there.
  if (value < 0.0f) {
    if (mode == kModeClamp) return 0.0f;
    if (mode == kModePingPong) return -value;
    if (mode == kModeWrap) return range + value;
    return value;
  }
  if (value > range) {
    if (mode == kModeClamp) return range;
    if (mode == kModePingPong) return range - (value - range);
    if (mode == kModeWrap) return value - range;
  }
  return value;
}

void SSimpleAnimChannel::Step(float dt) {
  if (!m_bActive || m_fRange == 0.0f) return;
  m_fValue += m_fSpeed * dt;
  // Tested before the fold, which would hide the overshoot. With range 10, value 9, speed 4 and dt
  // 0.5 the value reaches 11, the speed becomes -4 and the fold gives 9.
  if (m_uMode == kModePingPong && (m_fValue < 0.0f || m_fValue > m_fRange)) m_fSpeed = -m_fSpeed;
  m_fValue = Fold(m_fValue, m_fRange, m_uMode);
}

// --- Stored form ------------------------------------------------------------------

SSimpleAnimChannel* CSimpleAnim::Channel(u32 index) {
  // The order is that of mask bits 0 to 3. Write keeps its own array in the same order, and the
  // two must agree for stored data to read back.
  SSimpleAnimChannel* channels[4] = {&m_SpinX, &m_SpinY, &m_SpinZ, &m_Path};
  return channels[index];
}

bool CSimpleAnim::Read(CChunkReader& reader) {
  if (!reader.ReadU32(m_uMask)) return false;
  for (u32 i = 0; i < 4; ++i) {
    if (!(m_uMask & (1u << i))) continue;
    SSimpleAnimChannel& channel = *Channel(i);
    u8 active = 0;
    if (!reader.Read(&active, 1) || !reader.ReadReal(channel.m_fValue) || !reader.ReadReal(channel.m_fSpeed) ||
        !reader.ReadReal(channel.m_fRange) || !reader.ReadU32(channel.m_uMode)) {
      return false;
    }
    channel.m_bActive = active ? 1 : 0;
  }
  if (!(m_uMask & kPath)) return true;
  u32 count = 0;
  // Checking `count` alone first keeps the sum below from overflowing. Points are appended to
  // those already held, so the limit applies to the total.
  if (!reader.ReadU32(count) || count > kMaxPathPoints) return false;
  if (m_aPoints.GetCount() + count > kMaxPathPoints || !m_aPoints.Reserve(m_aPoints.GetCount() + count)) return false;
  for (u32 i = 0; i < count; ++i) {
    Vec3 point;
    if (!reader.ReadVec3(point)) return false;
    m_aPoints.Append(point);
  }
  return true;
}

bool CSimpleAnim::Write(CChunkWriter& writer) const {
  if (!writer.WriteU32(m_uMask)) return false;
  const SSimpleAnimChannel* channels[4] = {&m_SpinX, &m_SpinY, &m_SpinZ, &m_Path};
  for (u32 i = 0; i < 4; ++i) {
    if (!(m_uMask & (1u << i))) continue;
    const SSimpleAnimChannel& channel = *channels[i];
    if (!writer.Write(&channel.m_bActive, 1) || !writer.WriteReal(channel.m_fValue) ||
        !writer.WriteReal(channel.m_fSpeed) || !writer.WriteReal(channel.m_fRange) ||
        !writer.WriteU32(channel.m_uMode)) {
      return false;
    }
  }
  if (!(m_uMask & kPath)) return true;
  if (!writer.WriteU32(m_aPoints.GetCount())) return false;
  for (const Vec3& point : m_aPoints) {
    if (!writer.WriteVec3(point)) return false;
  }
  return true;
}

// --- Play controls and attachment ---------------------------------------------------

void CSimpleAnim::Play() {
  // Sets channels without a mask bit too; Update still skips those.
  for (u32 i = 0; i < 4; ++i) Channel(i)->m_bActive = 1;
}

void CSimpleAnim::Stop() {
  for (u32 i = 0; i < 4; ++i) {
    Channel(i)->m_bActive = 0;
    // The node itself moves only at the next Update, which then applies angle 0 and the start of
    // the path.
    Channel(i)->m_fValue = 0;
  }
}

void CSimpleAnim::Pause() {
  for (u32 i = 0; i < 4; ++i) Channel(i)->m_bActive = 0;
}

void CSimpleAnim::Attach(CSGObject* node) {
  // Cleared first, so a failed attach leaves no earlier node bound. Attaching again after an
  // Update takes the animated pose as the new rest.
  m_pNode = nullptr;
  const CSGSpatialBlock* block = node ? node->GetSpatial() : nullptr;
  if (!block) return;
  m_pNode = node;
  m_Rest = block->m_Local.m_Transform;
}

// --- Update ----------------------------------------------------------------------------

void CSimpleAnim::Update(float dt) {
  CSGSpatialBlock* block = m_pNode ? m_pNode->GetSpatial() : nullptr;
  if (!block) return;
  // Starting from the rest each time keeps rounding errors from building up, and overwrites
  // whatever else changed the local transform.
  Vec3 r[3] = {m_Rest.rows[0], m_Rest.rows[1], m_Rest.rows[2]};
  Vec3 translation = m_Rest.rows[3];

  SSimpleAnimChannel* spins[3] = {&m_SpinX, &m_SpinY, &m_SpinZ};
  for (u32 axis = 0; axis < 3; ++axis) {
    SSimpleAnimChannel& spin = *spins[axis];
    if (!(m_uMask & (1u << axis)) || !(spin.m_fRange > 0.0f)) continue;
    // A paused channel does not step, but its value is still applied below, so the pose holds.
    spin.Step(dt);
    const float a = spin.m_fValue * kDegrees;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // The two rows the axis turns into each other.
    const u32 p = axis == 0 ? 1 : 0;
    // The pairs (p, q) are (1, 2) for x, (0, 2) for y and (0, 1) for z.
    const u32 q = axis == 2 ? 1 : 2;
    // Both old rows are copied because each new row needs both.
    const Vec3 rp = r[p];
    const Vec3 rq = r[q];
    // For y the pair runs against the cyclic order z to x, so the signs swap: near 90 degrees
    // forward turns to right, and right to minus forward.
    if (axis == 1) {
      r[p] = rp * c - rq * s;
      r[q] = rp * s + rq * c;
    } else {
      r[p] = rp * c + rq * s;
      r[q] = rq * c - rp * s;
    }
  }

  // ApplyPath divides by the range and indexes point 0, so both must exist. It runs after the
  // spins because it turns the spun rows.
  if ((m_uMask & kPath) && m_Path.m_fRange > 0.0f && m_aPoints.GetCount() > 0) ApplyPath(dt, r, translation);

  block->SetLocalTransform(Matrix43{{r[0], r[1], r[2], translation}});
}

void CSimpleAnim::ApplyPath(float dt, Vec3 r[3], Vec3& translation) {
  m_Path.Step(dt);
  // With 4 points, range 8 and value 5, t is 0.625 and u is 2.5: halfway from point 2 to point 3.
  // At value 7, u is 3.5, and wrapping leads from point 3 back towards point 0.
  float t = m_Path.m_fValue / m_Path.m_fRange;
  if (!(t > 0.0f)) t = 0.0f;
  if (!(t < 1.0f)) t = 1.0f;
  const u32 n = m_aPoints.GetCount();
  const float range = static_cast<float>(n);
  const float u = range * t;
  const u32 i0 = ClampIndex(u, n);
  const u32 i1 = ClampIndex(SSimpleAnimChannel::Fold(u + 1.0f, range, m_Path.m_uMode), n);
  const float f = u - static_cast<float>(i0);
  const Vec3& p0 = m_aPoints[i0];
  const Vec3 point = p0 + (m_aPoints[i1] - p0) * f;
  // Relative paths add the offset from the first point to the rest position, so the node starts
  // where it was attached.
  translation = (m_uMask & kAbsolutePath) ? point : m_Rest.rows[3] + (point - m_aPoints[0]);

  if (!(m_uMask & kTurnAlongPath)) return;
  const u32 ip = ClampIndex(SSimpleAnimChannel::Fold(u - 1.0f, range, m_Path.m_uMode), n);
  const bool forward = !(m_Path.m_fSpeed < 0.0f);
  // Running backwards swaps the neighbours and the weight, so the tangent points the way the node
  // travels. It blends from the step into p0 to the step out of it.
  const Vec3& a = forward ? m_aPoints[ip] : m_aPoints[i1];
  const Vec3& b = forward ? m_aPoints[i1] : m_aPoints[ip];
  const float g = forward ? f : 1.0f - f;
  const Vec3 tangent = (p0 - a) + ((b - p0) - (p0 - a)) * g;
  if (!(tangent.LengthSquared() > kMinTangent)) return;
  const Vec3 front = tangent * (1.0f / tangent.Length());
  const Vec3 side = Normalise(Cross(front, m_Rest.rows[1]));
  // A path along the rest up axis leaves no side to turn by: keep the pose.
  if (side.LengthSquared() == 0.0f) return;
  // Already unit length, since side and front are perpendicular unit vectors.
  const Vec3 up = Cross(side, front);
  for (u32 k = 0; k < 3; ++k) {
    const Vec3 row = r[k];
    // Reads each row as coordinates in the frame side, up, minus front. An unrotated third row (0,
    // 0, 1) becomes minus front, so travel runs along the node's local minus z.
    r[k] = side * row.x + up * row.y - front * row.z;
  }
}

}  // namespace vost
