#pragma once

// IRenderProjector: what the back ends read of a projector that a draw record
// names (CRenderCall::m_wpProjector): the projected texture, whether it is a
// drop shadow (a projector that draws its own ground geometry) or a light map
// falling on other records, and its texture matrix with the space that matrix
// maps from.
//
// The projector class lives in a library above the renderer and records hold
// it as a plain counted object, so the back ends reach the interface through
// a resolver that the projector's library installs (its first projector does
// so; a record can only name a projector that exists). Main thread only.

#include "foundation/Matrix.h"
#include "foundation/Types.h"

namespace vost {

class CRefObject;
class CTexture;

class IRenderProjector {
 public:
  /// The object behind a record's projector reference as a projector, or
  /// null when it is none.
  using Resolver = const IRenderProjector* (*)(const CRefObject* object);

  virtual CTexture* GetProjectedTexture() const = 0;
  virtual bool IsDropShadow() const = 0;
  /// 0: the matrix maps the drawn object's model space, so the device puts
  /// the current world matrix in front of it; otherwise it is used as it is.
  virtual u32 GetMatrixMode() const = 0;
  /// Rows right, up, forward and translation, like every engine matrix.
  virtual const Matrix43& GetTextureMatrix() const = 0;

  static void SetResolver(Resolver resolver) { ms_pfnResolver = resolver; }
  /// Null for null, and for every object while no resolver is installed.
  static const IRenderProjector* From(const CRefObject* object) {
    return object && ms_pfnResolver ? ms_pfnResolver(object) : nullptr;
  }

 protected:
  ~IRenderProjector() = default;

 private:
  static inline Resolver ms_pfnResolver = nullptr;
};

}  // namespace vost
