#include "input/PlayerMove.h"

#include "foundation/FastMath.h"
#include "input/KeyboardMove.h"

#include <cmath>

namespace vost {

namespace {

/// The ground part of a view's `axis`, turned onto the world axis it lies
/// within SPlayerMove::kSquareSine of, its length kept.
Vec3 SquareOnTheGround(const Vec3& axis) {
  const float x2 = axis.x * axis.x;
  const float z2 = axis.z * axis.z;
  const float limit = SPlayerMove::kSquareSine * SPlayerMove::kSquareSine * (x2 + z2);
  if (z2 <= limit) return Vec3{std::copysign(std::sqrt(x2 + z2), axis.x), 0.0f, 0.0f};
  if (x2 <= limit) return Vec3{0.0f, 0.0f, std::copysign(std::sqrt(x2 + z2), axis.z)};
  return Vec3{axis.x, 0.0f, axis.z};
}

}  // namespace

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
  if (view) {
    direction = SquareOnTheGround((*view)[0]) * held.x + SquareOnTheGround((*view)[1]) * held.y + (*view)[2] * held.z;
  }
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
