/*
 * Turns collision contacts into up to four remembered contact points and derives from them the
 * push and friction that part a body from the level or from another body. AddContact matches a
 * contact to a slot or hands it to InsertContact, Update carries the slots along with the bodies,
 * and the two solve passes add to m_A and m_B. Depth runs along the normal from world point A to
 * world point B and is positive while the two sides overlap. The position pass ages the slots and
 * a new contact sets the age back to 0, which the other steps use to tell fresh slots from old
 * ones.
 */
#include "world/ContactCluster.h"

#include "world/CollisionWorld.h"
#include "world/PhysicsContacts.h"
#include "world/PhysicsWorld.h"
#include "world/Rigidbody.h"
#include "world/Triangle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CContactCluster, "CContactCluster", CConstraint);

namespace {

/// Blends and refreshes reach a slot this near (squared).
constexpr float kSlotReach = 0.01f;
/// A turned normal this far from the slot's (dot product) ends the slot.
constexpr float kNormalAgreement = 0.8f;

// The part of v across n; it holds only for a unit n, since the dot product is not divided by n's
// length.
Vec3 WithoutPart(const Vec3& v, const Vec3& n) { return v - n * Dot(v, n); }

Vec3 Lerp(const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; }

/// The direction `v` in the frame of `transform`'s axes.
Vec3 DirectionToLocal(const Matrix43& transform, const Vec3& v) {
  // The dot products with the rows undo the rotation only while the rows are perpendicular unit
  // vectors. The translation plays no part for a direction.
  return {Dot(v, transform.rows[0]), Dot(v, transform.rows[1]), Dot(v, transform.rows[2])};
}

// A null body or one outside a physics world counts as inactive, so the solve passes write no
// correction for it.
bool IsActive(const CRigidbody* body) { return body && body->m_pPhysicsWorld && body->m_pPhysicsWorld->IsActive(body); }

/// The rotation response, zero when the body cannot be turned that way.
Vec3 Response(const CRigidbody& body, const Vec3& point, const Vec3& direction, float amount) {
  Vec3 out;
  body.GetRotationResponse(point, direction, out, amount);
  return out;
}

}  // namespace

float CContactCluster::AreaSquared(const Vec3& a, const Vec3& b, const Vec3& c) {
  // The cross product is twice the area long, hence the quarter after squaring: legs of 3 and 4
  // give 12, then 144 * 0.25 = 36, the square of area 6. Comparing squares saves the root.
  return Cross(b - a, c - a).LengthSquared() * 0.25f;
}

void CContactCluster::RecomputeArea() {
  // Slot 0 is left out because it is kept for its depth, not for the spread. All three points must
  // be filled, so callers do this only with four slots in use; with fewer, m_fArea keeps an old
  // value.
  m_fArea = AreaSquared(m_aContacts[1].m_vWorldA, m_aContacts[2].m_vWorldA, m_aContacts[3].m_vWorldA);
}

u32 CContactCluster::WidestReplacement(const Vec3& point, float& area) const {
  const Vec3& p1 = m_aContacts[1].m_vWorldA;
  const Vec3& p2 = m_aContacts[2].m_vWorldA;
  const Vec3& p3 = m_aContacts[3].m_vWorldA;
  const float a1 = AreaSquared(point, p2, p3);
  const float a2 = AreaSquared(p1, point, p3);
  const float a3 = AreaSquared(p1, p2, point);
  // Ties fall through to the tests below, which still find the largest: areas 2, 3, 3 give slot 3,
  // and areas 4, 4, 1 give slot 1.
  if (a2 > a1 && a2 > a3) {
    area = a2;
    return 2;
  }
  if (a3 >= a1) {
    area = a3;
    return 3;
  }
  area = a1;
  return 1;
}

void CContactCluster::StoreNormalInFrames(SContactSlot& slot) const {
  // Against the level the normal does not turn with a body; UpdateWorldSlot takes it from the
  // triangle instead.
  if (!m_pBodyB) return;
  slot.m_vNormalA = DirectionToLocal(m_pBodyA->m_State.m_Transform, slot.m_vNormal);
  slot.m_vNormalB = DirectionToLocal(m_pBodyB->m_State.m_Transform, slot.m_vNormal);
}

void CContactCluster::AnchorInPrevious(SContactSlot& record) const {
  // Anchoring at the previous transforms makes the motion of the current sub-step count as
  // sliding, where InsertContact's first anchors, the current points, start from none.
  record.m_vAnchorA = CRigidbody::ToWorld(m_pBodyA->m_PreviousState.m_Transform, record.m_vLocalA);
  record.m_vAnchorB =
      m_pBodyB ? CRigidbody::ToWorld(m_pBodyB->m_PreviousState.m_Transform, record.m_vLocalB) : record.m_vWorldB;
}

// --- Contacts in -------------------------------------------------------------------

void CContactCluster::AddContact(const SCollisionContact& contact) {
  if (!m_pBodyA) return;
  const Vec3& p = contact.m_vPoint;
  const Vec3& n = contact.m_vNormal;
  const float d = contact.m_fDepth;
  SContactSlot record;
  if (!m_pBodyB) {
    // The contact point lies on the level and A's point lies d behind it. With n = (0, 1, 0), d =
    // 0.2 and p at height 0, A's point is at -0.2, and B minus A along n gives the depth 0.2 back.
    record.m_vWorldA = p - n * d;
    record.m_vWorldB = p;
    record.m_vLocalA = CRigidbody::ToLocal(m_pBodyA->m_State.m_Transform, record.m_vWorldA);
    // A contact whose normal leans away from the triangle's face counts less when two contacts are
    // blended.
    record.m_fWeight = contact.m_pTriangle ? Dot(n, contact.m_pTriangle->m_vNormal) : 1;
  } else {
    // Here the contact point is midway between the surfaces, so each side takes half the depth and
    // B minus A along n is again d.
    record.m_vWorldA = p - n * (d / 2);
    record.m_vWorldB = p + n * (d / 2);
    record.m_vLocalA = CRigidbody::ToLocal(m_pBodyA->m_State.m_Transform, record.m_vWorldA);
    record.m_vLocalB = CRigidbody::ToLocal(m_pBodyB->m_State.m_Transform, record.m_vWorldB);
    record.m_fWeight = 1;
  }
  record.m_vNormal = n;
  record.m_fDepth = d;
  record.m_uAge = 0;
  record.m_pTriangle = contact.m_pTriangle;

  float nearest = FLT_MAX;
  u32 at = 0;
  for (u32 i = 0; i < m_uContactCount; ++i) {
    const SContactSlot& slot = m_aContacts[i];
    float distance;
    if (!m_pBodyB) {
      // Either match will do: the same spot on the body, even if it has slid along the level, or
      // the same spot on the level, even if the body has rolled.
      distance = std::min((record.m_vLocalA - slot.m_vLocalA).LengthSquared(),
                          (record.m_vWorldB - slot.m_vWorldB).LengthSquared());
    } else {
      // For two bodies the gap is taken across the normal from the slot's midpoint, so a change in
      // depth alone does not part a contact from its slot. The other measure needs both local
      // points to be near.
      const Vec3 mid = (slot.m_vWorldA + slot.m_vWorldB) * 0.5f;
      distance =
          std::min(WithoutPart(p - mid, n).LengthSquared(), (record.m_vLocalA - slot.m_vLocalA).LengthSquared() +
                                                                (record.m_vLocalB - slot.m_vLocalB).LengthSquared());
    }
    if (distance < nearest) {
      nearest = distance;
      at = i;
    }
  }
  // The reach is squared, so it is 0.1 units. An empty cluster leaves nearest at FLT_MAX and
  // inserts here.
  if (!(nearest < kSlotReach)) {
    InsertContact(record);
    return;
  }

  SContactSlot& slot = m_aContacts[at];
  // The position pass raises the age, so a nonzero age means this is the first contact to reach
  // the slot since that pass.
  if (slot.m_uAge != 0) {
    // A refresh: the record's points, with the slot's anchors (where sliding
    // is measured from) kept.
    record.m_vAnchorA = slot.m_vAnchorA;
    record.m_vAnchorB = slot.m_vAnchorB;
    slot = record;
  } else {
    // Refreshed twice in one sub-step: blended by weight.
    const float sum = slot.m_fWeight + record.m_fWeight;
    // Weights 1 and 0.5 give f = 1/3, so depths 0.3 and 0.6 blend to 0.4. When the weights nearly
    // cancel, the new contact replaces the old values instead of dividing by almost zero.
    const float f = std::fabs(sum) <= 0.001f ? 1 : record.m_fWeight / sum;
    slot.m_vLocalA = Lerp(slot.m_vLocalA, record.m_vLocalA, f);
    slot.m_vLocalB = Lerp(slot.m_vLocalB, record.m_vLocalB, f);
    slot.m_vWorldA = Lerp(slot.m_vWorldA, record.m_vWorldA, f);
    slot.m_vWorldB = Lerp(slot.m_vWorldB, record.m_vWorldB, f);
    slot.m_vNormal = Normalise(Lerp(slot.m_vNormal, record.m_vNormal, f));
    slot.m_fDepth += (record.m_fDepth - slot.m_fDepth) * f;
    slot.m_fWeight = 1;
    slot.m_pTriangle = record.m_pTriangle;
  }
  // Needed after both branches: the copied record has no local normals yet, and blending has
  // changed the world normal they come from.
  StoreNormalInFrames(slot);
  slot.m_uAge = 0;
}

void CContactCluster::InsertContact(SContactSlot record) {
  record.m_vAnchorA = record.m_vWorldA;
  if (m_pBodyB) record.m_vAnchorB = record.m_vWorldB;
  StoreNormalInFrames(record);

  if (m_uContactCount < kMaxContacts) {
    // The old deepest slot moves to the end before slot 0 is overwritten; the other way round it
    // would be lost.
    if (record.m_fDepth > m_fDeepest) {
      m_aContacts[m_uContactCount] = m_aContacts[0];
      m_aContacts[0] = record;
      m_fDeepest = record.m_fDepth;
    } else {
      m_aContacts[m_uContactCount] = record;
    }
    if (++m_uContactCount == kMaxContacts) RecomputeArea();
    return;
  }

  float area = 0;
  if (record.m_fDepth <= m_fDeepest + 0.001f) {
    // Not deeper: worth a slot only when it widens the spread clearly.
    const u32 slot = WidestReplacement(record.m_vWorldA, area);
    // The gain must exceed a tenth: with a stored squared area of 1.0, a candidate of 1.05 is
    // turned away. Small gains thus do not keep swapping slots.
    if (area <= m_fArea * 1.1f) return;
    AnchorInPrevious(record);
    m_aContacts[slot] = record;
    // WidestReplacement measured the area with this very point in place, so the cached value fits
    // without recomputing.
    m_fArea = area;
    return;
  }
  // Deeper: it takes slot 0, and the old slot 0 stays when it widens the
  // spread.
  const u32 slot = WidestReplacement(m_aContacts[0].m_vWorldA, area);
  // Must run before slot 0 is overwritten below. If the old deepest point does not widen the
  // spread, it is dropped.
  if (area > m_fArea + 0.001f) {
    m_aContacts[slot] = m_aContacts[0];
    m_fArea = area;
  }
  AnchorInPrevious(record);
  m_aContacts[0] = record;
  m_fDeepest = record.m_fDepth;
}

// --- Update --------------------------------------------------------------------------

void CContactCluster::RemoveSlot(u32 i) {
  // The last slot fills the gap, so a loop that removes slot i must look at i again instead of
  // moving on. The count must be above zero.
  m_aContacts[i] = m_aContacts[--m_uContactCount];
  if (i == 0) m_fDeepest = 0;
}

// Equal depths keep the lower slot in front. Only the order changes; m_fDeepest and m_fArea are
// left to the caller.
void CContactCluster::SwapDeepestFirst() {
  u32 deepest = 0;
  for (u32 i = 1; i < m_uContactCount; ++i) {
    if (m_aContacts[i].m_fDepth > m_aContacts[deepest].m_fDepth) deepest = i;
  }
  if (deepest != 0) std::swap(m_aContacts[0], m_aContacts[deepest]);
}

bool CContactCluster::UpdateWorldSlot(SContactSlot& slot) {
  // A contact has set this slot since the last position pass, so its points are current and need
  // no query.
  if (slot.m_uAge == 0) return true;
  if (!slot.m_pTriangle) {
    // Without a triangle to test again, the slot lasts while its age is at most 40 and its two
    // points stay within one unit.
    if (slot.m_uAge >= 41 || (slot.m_vWorldA - slot.m_vWorldB).LengthSquared() > 1.0f) return false;
  } else {
    CCollisionWorld* world = m_pOwner->GetOwner()->GetCollisionWorld();
    if (!world) return false;
    // Estimates the surface point from A's moved point and the stored depth, then probes 0.1 to
    // either side along the normal.
    const Vec3 p = slot.m_vWorldA + slot.m_vNormal * slot.m_fDepth;
    const Vec3 from = p + slot.m_vNormal * 0.1f;
    const Vec3 to = p - slot.m_vNormal * 0.1f;
    const bool onTriangle =
        !(slot.m_pTriangle->m_uFlags & 0x8) && world->SegmentVsTriangle(from, to, *slot.m_pTriangle);
    if (!onTriangle) {
      // The body may have moved onto another triangle, so a cast through the world looks for one.
      // A surface facing against the old normal is refused, since it would push the body the
      // opposite way.
      if (!world->SegmentCast(from, to, true, true)) return false;
      if (Dot(world->GetHitRecord().m_pTriangle->m_vNormal, slot.m_vNormal) < 0) return false;
    }
    // Both the triangle test and the cast leave their result in the world's shared hit record, so
    // it is read before another query can overwrite it.
    const SCollisionContact& hit = world->GetHitRecord();
    slot.m_vWorldB = hit.m_vPoint;
    slot.m_vNormal = hit.m_pTriangle->m_vNormal;
    slot.m_pTriangle = hit.m_pTriangle;
  }
  return Dot(slot.m_vWorldB - slot.m_vWorldA, slot.m_vNormal) >= m_pOwner->GetSeparationLimit();
}

bool CContactCluster::UpdatePairSlot(SContactSlot& slot, float tolerance) {
  // The old point must be saved before the next line moves it. Update has already done the same
  // for A, and the depth below relies on A's point being current.
  slot.m_vAnchorB = slot.m_vWorldB;
  slot.m_vWorldB = CRigidbody::ToWorld(m_pBodyB->m_State.m_Transform, slot.m_vLocalB);
  const Vec3 turnedA = m_pBodyA->m_State.m_Transform.TransformVector(slot.m_vNormalA);
  const Vec3 turnedB = m_pBodyB->m_State.m_Transform.TransformVector(slot.m_vNormalB);
  const Vec3 candidate = Normalise(turnedA * m_fShareA + turnedB * m_fShareB);
  // 0.8 allows a turn of about 37 degrees. The negated comparison also drops the slot when the
  // result is not a number.
  if (!(Dot(candidate, slot.m_vNormal) >= kNormalAgreement)) return false;
  slot.m_vNormal = candidate;
  const Vec3 between = slot.m_vWorldB - slot.m_vWorldA;
  slot.m_fDepth = Dot(between, candidate);
  // A gap of less than 0.1 keeps the slot alive so that a brief parting does not lose it. The
  // tolerance is a squared distance: 0.05 allows about 0.22 units of sideways drift.
  if (!(slot.m_fDepth > -0.1f) || WithoutPart(between, candidate).LengthSquared() > tolerance) return false;
  // A kept gap becomes depth 0, which the solve passes skip.
  slot.m_fDepth = std::max(slot.m_fDepth, 0.0f);
  return true;
}

void CContactCluster::Update() {
  if (!m_pBodyA) return;
  m_fDeepest = 0;
  float tolerance = 0.05f;
  if (m_pBodyB) {
    const Vec3 relative = m_pBodyA->m_State.GetLinearVelocity() - m_pBodyB->m_State.GetLinearVelocity();
    // Fast bodies drift further apart in a sub-step: a relative speed of 4 gives 0.2, and speeds
    // up to 1 give the floor of 0.05.
    tolerance = std::max(0.05f * relative.Length(), 0.05f);
  }
  for (u32 i = 0; i < m_uContactCount;) {
    SContactSlot& slot = m_aContacts[i];
    slot.m_vAnchorA = slot.m_vWorldA;
    slot.m_vWorldA = CRigidbody::ToWorld(m_pBodyA->m_State.m_Transform, slot.m_vLocalA);
    const bool keep = m_pBodyB ? UpdatePairSlot(slot, tolerance) : UpdateWorldSlot(slot);
    // The index stays put because RemoveSlot has moved another slot into this place.
    if (!keep) {
      RemoveSlot(i);
      continue;
    }
    m_fDeepest = std::max(m_fDeepest, slot.m_fDepth);
    ++i;
  }
  // Removal and the new depths have disturbed the order, and the area leaves out slot 0, so the
  // swap comes before the recomputation.
  SwapDeepestFirst();
  if (m_uContactCount == 0) {
    m_pOwner->DestroyCluster(this);  // the cluster is gone from here on
    return;
  }
  if (m_uContactCount == kMaxContacts) RecomputeArea();
}

// --- Solver --------------------------------------------------------------------------

void CContactCluster::SolveRotation() {
  if (!m_pBodyA) return;
  if (m_pBodyB) {
    SolvePairRotation();
  } else {
    SolveWorldRotation();
  }
}

void CContactCluster::SolvePosition() {
  if (!m_pBodyA) return;
  if (m_pBodyB) {
    SolvePairPosition();
  } else {
    SolveWorldPosition();
  }
}

void CContactCluster::SolveWorldRotation() {
  const CRigidbody& body = *m_pBodyA;
  Vec3 sum;
  u32 ages = 0;
  bool counted = false;
  for (u32 i = 0; i < m_uContactCount; ++i) {
    const SContactSlot& slot = m_aContacts[i];
    // The cap limits the turn from one sub-step: a depth of 0.5 counts as 0.1.
    const float e = std::min(slot.m_fDepth, 0.1f);
    if (!(e >= 0.0001f)) continue;
    // Ages add up over the slots that count: one slot reaches full strength at age 3, four slots
    // already at age 1.
    ages += slot.m_uAge;
    sum += Response(body, slot.m_vWorldA, slot.m_vNormal, e);
    const Vec3 sliding = slot.m_vWorldA - CRigidbody::ToWorld(body.m_PreviousState.m_Transform, slot.m_vLocalA);
    const Vec3 t = WithoutPart(sliding, slot.m_vNormal);
    // How far the point moved into the surface. It bounds friction below: sliding 0.3 while
    // sinking 0.05 with friction 0.5 gives 0.025, and a point that is not sinking gets none.
    const float a = std::max(0.0f, -Dot(sliding, slot.m_vNormal));
    const float length = t.Length();
    if (length > 0.0001f) {
      sum +=
          Response(body, slot.m_vWorldA, t * (-1 / length), std::min(length, a) * body.GetFriction(slot.m_pTriangle));
    }
    counted = true;
  }
  // Fresh slots push gently: full strength once they have lasted a while.
  const float k = std::min((static_cast<float>(ages) + 1) * 0.25f, 1.0f);
  if (IsActive(&body) && counted) m_A.m_vRotation += sum * (0.5f * k);
}

void CContactCluster::SolvePairRotation() {
  const CRigidbody& a = *m_pBodyA;
  const CRigidbody& b = *m_pBodyB;
  const float f = -0.5f * (a.m_fFriction + b.m_fFriction);
  const float limit = m_pOwner->GetSlidingLimit();
  Vec3 sumA;
  Vec3 sumB;
  u32 ages = 0;
  for (u32 i = 0; i < m_uContactCount; ++i) {
    const SContactSlot& slot = m_aContacts[i];
    const float e = std::min(slot.m_fDepth, 0.1f);
    if (!(e >= 0.0001f)) continue;
    ages += slot.m_uAge;
    sumA += Response(a, slot.m_vWorldA, slot.m_vNormal, e * m_fShareA);
    sumB += Response(b, slot.m_vWorldB, -slot.m_vNormal, e * m_fShareB);
    // Subtracting B's motion from A's cancels what the bodies share, so two bodies moving together
    // show no sliding.
    const Vec3 t = WithoutPart((slot.m_vWorldA - slot.m_vAnchorA) - (slot.m_vWorldB - slot.m_vAnchorB), slot.m_vNormal);
    const float length = t.Length();
    if (length > 0.0001f) {
      const float m = f * std::min(length, std::max(limit, e));
      const Vec3 u = t * (1 / length);
      sumA += Response(a, slot.m_vWorldA, -u, m * m_fShareA);
      sumB += Response(b, slot.m_vWorldB, u, m * m_fShareB);
    }
  }
  const float k = std::min((static_cast<float>(ages) + 1) * 0.25f, 1.0f);
  // Each body is checked by itself, so an inactive one gets no rotation while its partner still
  // does.
  if (IsActive(&a)) m_A.m_vRotation += sumA * (0.5f * k);
  if (IsActive(&b)) m_B.m_vRotation += sumB * (0.5f * k);
}

void CContactCluster::SolveWorldPosition() {
  CRigidbody& body = *m_pBodyA;
  m_fDeepest = 0;
  Vec3 weighted;
  float weights = 0;
  bool counted = false;
  for (u32 i = 0; i < m_uContactCount; ++i) {
    SContactSlot& slot = m_aContacts[i];
    // Counted before the skip below, so a slot that no longer touches ages too.
    ++slot.m_uAge;
    // The body may have moved since Update, so the point and its separation are taken afresh.
    slot.m_vWorldA = CRigidbody::ToWorld(body.m_State.m_Transform, slot.m_vLocalA);
    const float separation = Dot(slot.m_vWorldB - slot.m_vWorldA, slot.m_vNormal);
    // Within a sub-step the depth can only shrink: 0.2 stored and 0.05 measured leaves 0.05.
    slot.m_fDepth = std::min(slot.m_fDepth, separation);
    m_fDeepest = std::max(m_fDeepest, slot.m_fDepth);
    if (separation <= 0.0001f) {
      slot.m_vAnchorA = slot.m_vWorldA;
      continue;
    }
    const Vec3 motion = slot.m_vWorldA - CRigidbody::ToWorld(body.m_PreviousState.m_Transform, slot.m_vLocalA);
    const float along = Dot(motion, slot.m_vNormal);
    Vec3 t = WithoutPart(motion, slot.m_vNormal);
    const float mu = body.GetFriction(slot.m_pTriangle);
    const float a = std::max(0.0f, -along);
    const float length = t.Length();
    // Sliding counts no further than the point sank: 0.3 across and 0.1 in leaves 0.1, which
    // friction 0.5 turns into 0.05. The margin also keeps length above zero for the division.
    if (length > 0.0001f + a) t *= a / length;
    if (along < 0 && slot.m_pTriangle && (slot.m_pTriangle->m_uFlags & 0x2)) {
      // Motion straight into the surface scales by mu, and a nearly parallel glide by almost 1.
      // The factors of several slots multiply. The motion has length here because along is
      // negative.
      body.m_fContactScale *= std::clamp(1 + along * (1 - mu) / motion.Length(), 0.0f, 1.0f);
    }
    const Vec3 c = slot.m_vNormal * separation - t * mu;
    const float weight = c.Length();
    // Weighting each correction by its own length favours the larger ones: 0.1 and 0.3 in one
    // direction give 0.1 / 0.4 = 0.25, where a plain average gives 0.2.
    weighted += c * weight;
    weights += weight;
    counted = true;
  }
  SwapDeepestFirst();
  if (m_uContactCount == kMaxContacts) RecomputeArea();
  if (IsActive(&body) && counted && weights > 0.0001f) m_A.m_vPosition += weighted * (1 / weights);
}

void CContactCluster::SolvePairPosition() {
  // The loop below can remove the last slot; the emptied cluster then stays until Update has it
  // destroyed.
  if (m_uContactCount == 0) return;
  CRigidbody& a = *m_pBodyA;
  CRigidbody& b = *m_pBodyB;
  const float f = -0.5f * (a.m_fFriction + b.m_fFriction);
  const float limit = m_pOwner->GetSlidingLimit();
  Vec3 c;
  u32 counted = 0;
  for (u32 i = 0; i < m_uContactCount;) {
    SContactSlot& slot = m_aContacts[i];
    slot.m_vWorldA = CRigidbody::ToWorld(a.m_State.m_Transform, slot.m_vLocalA);
    slot.m_vWorldB = CRigidbody::ToWorld(b.m_State.m_Transform, slot.m_vLocalB);
    const Vec3 candidate = a.m_State.m_Transform.TransformVector(slot.m_vNormalA) * m_fShareA +
                           b.m_State.m_Transform.TransformVector(slot.m_vNormalB) * m_fShareB;
    // The length test comes first because two turned normals that nearly cancel have no usable
    // direction to normalise.
    if (candidate.LengthSquared() <= 0.0001f || Dot(Normalise(candidate), slot.m_vNormal) < kNormalAgreement) {
      RemoveSlot(i);
      continue;
    }
    slot.m_vNormal = Normalise(candidate);
    slot.m_fDepth = std::min(slot.m_fDepth, Dot(slot.m_vWorldB - slot.m_vWorldA, slot.m_vNormal));
    if (slot.m_fDepth > 0.0001f) {
      Vec3 t = WithoutPart((slot.m_vWorldA - slot.m_vAnchorA) - (slot.m_vWorldB - slot.m_vAnchorB), slot.m_vNormal);
      const float reach = std::max(limit, slot.m_fDepth);
      const float squared = t.LengthSquared();
      if (squared > reach * reach) {
        t *= reach / std::sqrt(squared);
        // Beyond five times the reach the anchors restart at the current points. This pass still
        // uses the slide cut to the reach.
        if (squared > 25 * reach * reach) {
          slot.m_vAnchorA = slot.m_vWorldA;
          slot.m_vAnchorB = slot.m_vWorldB;
        }
      }
      // f is negative, so the sliding part pulls A back against its motion relative to B, while
      // the normal part pushes A out.
      c += t * f + slot.m_vNormal * slot.m_fDepth;
      ++counted;
    }
    ++slot.m_uAge;
    ++i;
  }
  if (counted == 0) return;
  c *= 1.0f / static_cast<float>(counted);
  const bool activeA = IsActive(&a);
  const bool activeB = IsActive(&b);
  // With both bodies active the push is split by mass share; otherwise the single active body
  // takes all of it, as the other will not move.
  if (activeA && activeB) {
    m_A.m_vPosition += c * m_fShareA;
    m_B.m_vPosition -= c * m_fShareB;
    const float length = c.Length();
    if (length * length > 0.0001f) {
      // Each body's energy with the part of the other's approach that the
      // push passes on; the body left with more receives the difference.
      const Vec3 u = c * (1 / length);
      const float dA = Dot(u, a.m_State.m_vPosition - a.m_PreviousState.m_vPosition);
      const float dB = Dot(u, b.m_State.m_vPosition - b.m_PreviousState.m_vPosition);
      // B's motion towards A counts up to the distance A is pushed: with a push of 0.2 and a share
      // of 0.5, a motion of 0.3 counts as 0.1. B's line mirrors this with the sign turned.
      const float energyA = a.GetKineticEnergy(u * std::min(std::max(0.0f, dB), length * m_fShareA));
      const float energyB = b.GetKineticEnergy(-u * std::min(std::max(0.0f, -dA), length * m_fShareB));
      if (energyA > energyB) {
        a.m_fEnergyReceived += energyA - energyB;
      } else {
        b.m_fEnergyReceived += energyB - energyA;
      }
    }
  } else if (activeA) {
    m_A.m_vPosition += c;
  } else if (activeB) {
    m_B.m_vPosition -= c;
  }
}

}  // namespace vost
