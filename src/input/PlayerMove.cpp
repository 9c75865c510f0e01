#include "input/PlayerMove.h"

#include "foundation/FastMath.h"
#include "input/KeyboardMove.h"

namespace vost {

bool SPlayerMove::Moves(const Vec3& direction) {
  if (direction.LengthSquared() < kMinLength) return false;
  return direction.x * direction.x + direction.z * direction.z > kMinGround;
}

Vec3 SPlayerMove::GroundDirection(const Vec3& direction) {
  const float ground = direction.x * direction.x + direction.z * direction.z;
  return Vec3{direction.x, 0.0f, direction.z} * FastRSqrt(ground);
}

void SPlayerMove::Move(const Vec3& direction, float amount) {
  if (!Moves(direction)) return;
  m_eKind = kMove;
  m_vDirection = direction;
  m_fAmount = amount;
}

void SPlayerMove::Stop() {
  // A move at no speed turns the player as the earlier move would have
  // and leaves it standing.
  if (m_eKind == kMove) {
    m_fAmount = 0.0f;
  } else {
    m_eKind = kStop;
  }
}

void SPlayerMove::MoveByKeys(const SKeyboardMove& keys, const Matrix43* view) {
  if (!keys.IsMoving()) {
    Stop();
    return;
  }
  const Vec3& held = keys.m_vKeys;
  Vec3 direction = held;
  if (view) direction = (*view)[0] * held.x + (*view)[1] * held.y + (*view)[2] * held.z;
  direction.y = 0.0f;
  if (direction.LengthSquared() > SKeyboardMove::kMinMove) Move(direction, keys.m_bHalfSpeed ? kHalfSpeed : 1.0f);
}

Vec3 SPlayerMove::DirectionOr(const Vec3& current) const {
  return m_eKind == kMove ? GroundDirection(m_vDirection) : current;
}

SPlayerMove SPlayerMove::Take() {
  const SPlayerMove move = *this;
  *this = SPlayerMove{};
  return move;
}

}  // namespace vost
