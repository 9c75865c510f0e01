#pragma once

// CSGCullContext: the record every Cull of one render pass receives, passed by
// pointer down the whole traversal. The caller sets it up for the pass (the
// world keeps one); poly shapes change the tint and alpha around their own
// submission and restore them, and the submitting kinds set m_pSubmitting
// around each submission. The renderer reads it through ICullContext when it
// binds a draw record's shader.
//
// Nothing in it is owned or counted: the textures, the projector, the
// collision world and the objects must outlive the pass. A plain value; main
// thread only.

#include "foundation/Color.h"
#include "foundation/Types.h"
#include "render/CullContext.h"

namespace vost {

class CCollisionWorld;
class CRefObject;
class CSGObject;
class CTexture;

class CSGCullContext : public ICullContext {
 public:
  /// The defaults of SetDefaults.
  CSGCullContext() { SetDefaults(); }

  /// The default builder: white tint and second colour, the third colour
  /// equal to the tint, mask 0 (every layer), alpha and distance scale 1, no
  /// textures, no override (value (0, 0, 1, 1)) and null pointers.
  void SetDefaults();

  // --- ICullContext ----------------------------------------------------------
  const Color4& GetColor() const override { return m_Tint; }
  const Color4& GetColor2() const override { return m_Color2; }
  const Color4& GetColor3() const override { return m_Color3; }
  bool UsesContextColors() const override { return m_bContextColors != 0; }
  u32 GetLayerMask() const override { return m_uiLayerMask; }
  float GetOpacity() const override { return m_fAlpha; }
  CTexture* GetTexture(u32 index) const override { return index < kTextureCount ? m_apTextures[index] : nullptr; }
  CTexture* GetReskinTexture(u32 index) const override {
    return index < kReskinTextureCount ? m_apReskinTextures[index] : nullptr;
  }
  CRefObject* GetLightMapProjector() const override { return m_pLightMapProjector; }

  /// Multiplied into every mesh submitted below.
  Color4 m_Tint;
  /// The renderer's further colours for lit programs.
  Color4 m_Color2;
  Color4 m_Color3;
  /// Layers drawn by this pass; 0 means every layer.
  u32 m_uiLayerMask;
  /// Alpha multiplier for meshes submitted below.
  float m_fAlpha;
  /// Multiplies camera distances for distance bands; at 0 or below bands are
  /// not evaluated.
  float m_fDistanceScale;
  /// The pass's textures, which a material may take by index in place of its
  /// own.
  CTexture* m_apTextures[kTextureCount];
  /// The renderer's state: the pass's reskin textures and whether the three
  /// colours are meant for lighting.
  CTexture* m_apReskinTextures[kReskinTextureCount];
  u8 m_bContextColors;
  /// When set, every draw record made for a mesh below takes m_afOverride.
  u8 m_bOverride;
  float m_afOverride[4];
  /// The light-map projector whose texture falls on this pass's draws.
  CRefObject* m_pLightMapProjector;
  /// The collision world that projectors query for the ground below them.
  CCollisionWorld* m_pCollisionWorld;
  /// The object of which mesh submission takes a weak reference.
  CRefObject* m_SubmitRef;
  /// The object whose mesh is being submitted right now.
  CSGObject* m_pSubmitting;
};

}  // namespace vost
