#pragma once

// ICullContext: what a draw record's shader binding reads of the scene
// graph's per-pass render context (the scene graph's cull context implements
// it; the renderer sits below the scene graph and knows only this face).
// Nothing here is owned by the caller; the context outlives the binding.

#include "foundation/Color.h"
#include "foundation/Types.h"

namespace vost {

class CRefObject;
class CTexture;

class ICullContext {
 public:
  static constexpr u32 kTextureCount = 10;
  static constexpr u32 kReskinTextureCount = 8;

  virtual ~ICullContext() = default;

  /// The colour multiplier of the pass (alpha, red, green, blue).
  virtual const Color4& GetColor() const = 0;
  /// The two further colours the lighting programs use with the first.
  virtual const Color4& GetColor2() const = 0;
  virtual const Color4& GetColor3() const = 0;
  /// Whether the three colours are meant for lighting.
  virtual bool UsesContextColors() const = 0;
  /// The pass's layer mask (0: every layer).
  virtual u32 GetLayerMask() const = 0;
  /// Opacity multiplier of what is drawn below; 1 is opaque.
  virtual float GetOpacity() const = 0;
  /// Texture `index` (0 to 9) of the pass, or null.
  virtual CTexture* GetTexture(u32 index) const = 0;
  /// Reskin texture `index` (0 to 7), or null when the pass sets none.
  virtual CTexture* GetReskinTexture(u32 index) const = 0;
  /// The light-map projector whose projected texture falls on this pass's
  /// draws, or null.
  virtual CRefObject* GetLightMapProjector() const = 0;
};

}  // namespace vost
