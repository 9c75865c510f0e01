#pragma once

// CASProjectile_Properties: the per-projectile inputs of the tracer shader,
// reached through the projectile's draw record (m_wpContextObject) and
// recognised by its type record. The projectile writes the fields; the
// shader only reads them. Counted; main thread only.

#include "database/MetaData.h"
#include "foundation/Color.h"
#include "foundation/Vector.h"

namespace vost {

class CASProjectile_Properties : public CMetaData {
  VOST_DECLARE_RTTI()

 public:
  CASProjectile_Properties() = default;

  /// The far end of the tracer, in world space.
  Vec3 m_vPrevPosition;
  /// Alpha, red, green, blue.
  Color4 m_Colour;
  /// The tracer's thickness.
  float m_fScale = 0;
};

}  // namespace vost
