#pragma once

// CRenderCall: the unit of drawing. One plain record says what to draw (the
// vertex and index streams; the range is given at submission), how (shader,
// texture slots, render-state flags, colours, UV and matrix parameters) and
// where (the model matrix). Meshes, the drawers, particles, projectors and
// the full-screen copies fill records and hand them to the render device,
// which draws them at once or copies them into its queues.
//
// A record owns nothing but its three weak references; copies take their own
// (the counts rise). Everything it points at (streams, matrices, textures,
// shader) must stay alive until the device has drawn it or its queue has been
// flushed; projectors may vanish (an expired reference reads as empty). Main
// thread only.

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Object.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CIndexStream;
class CShader;
class CTexture;
class CVertexStream;
class ICullContext;

/// The flag word of a record (m_uFlags).
enum ERenderCallFlags : u32 {
  /// Lit by the dynamic lights (program choice).
  RCF_LIT = 0x1,
  /// The first UV set moves by m_vUVOffset and m_vUVScale (program choice).
  RCF_UVANIM = 0x2,
  /// The model matrix's second axis gets m_vBend added (x and z) while drawn.
  RCF_BEND = 0x4,
  /// Submitted with selector 0: the ordered queue.
  RCF_ORDERED = 0x10,
  /// Blended with m_eBlendMode; submitted with selector 0: the sorted queue.
  RCF_TRANSPARENT = 0x20,
  RCF_NO_DEPTH_TEST = 0x40,
  RCF_NO_DEPTH_WRITE = 0x80,
  /// Red, green and blue writes off while drawn.
  RCF_NO_COLOR_WRITE = 0x100,
  RCF_NO_ALPHA_WRITE = 0x200,
  /// The model matrix's axes are scaled by m_fScale while drawn.
  RCF_SCALED = 0x400,
  /// No face culling while drawn.
  RCF_TWO_SIDED = 0x1000,
  /// Queued in the late queue whenever it has room.
  RCF_LATE = 0x2000,
  /// Options the material hands to the game's shaders.
  RCF_MATERIAL_OPTION_A = 0x4000,
  RCF_MATERIAL_OPTION_B = 0x8000,
  /// Marks the copies the device puts in its sorted and ordered queues.
  RCF_IN_SORTED_QUEUE = 0x10000000,
  RCF_IN_ORDERED_QUEUE = 0x20000000,
};

class CRenderCall {
 public:
  static constexpr u32 kTextureSlots = 8;

  /// Every field at its default; the shader is the installed shader
  /// manager's type 0 ("Default").
  CRenderCall();

  /// Binds `shader` and fills the texture slots it asks for. The device's
  /// shader override, when one is set, takes the place of `shader`. Without
  /// a cull context the slots whose semantic is not 1 to 10 are cleared; with
  /// one, the context's layer mask, textures, light-map projector, colours
  /// and opacity are taken in as well (an opacity below 1 makes an opaque
  /// record blend). A null shader (and no override) clears every slot.
  void SetShader(CShader* shader, const ICullContext* context);
  /// SetShader with the installed shader manager's shader for `shaderType`.
  void SetShaderFromMaterial(u32 shaderType, const ICullContext* context);

  u32 m_uFlags = 0;
  /// For shaders; a queued copy whose pointer is still null gets the
  /// device's model matrix of the moment it was queued.
  const Matrix43* m_pAuxMatrix0 = nullptr;
  /// For shaders: the lit programs' point light; projectors' camera.
  const Matrix43* m_pAuxMatrix1;
  /// The model matrix; the device makes it current before drawing.
  const Matrix43* m_pWorld;
  /// Nothing is drawn without one.
  CVertexStream* m_pVertexStream = nullptr;
  /// Null draws without indices.
  CIndexStream* m_pIndexStream = nullptr;
  /// Not counted.
  CTexture* m_apTextures[kTextureSlots] = {};
  Vec2 m_vUVOffset{0, 0};
  Vec2 m_vUVScale{1, 1};
  Vec2 m_vBend{0, 0};
  float m_fScale = 1.0f;
  /// Up to two projectors whose textures (light map, drop shadow) fall on
  /// this draw.
  TWeakPtr<CRefObject> m_wpProjector[2];
  /// The object that owns the record, not counted.
  IObject* m_pOwner = nullptr;
  /// An object projectors take from the cull context.
  TWeakPtr<CRefObject> m_wpContextObject;
  float m_fFactor = 1.0f;
  /// 0 vertex colours, 1 vertex colours added, 2 the record's colour only.
  u32 m_eColorMode = 2;
  Color4 m_Color{1, 1, 1, 1};
  /// Copied from the cull context: m_aContextColors hold its colours for the
  /// lighting programs.
  u8 m_bContextColors = 0;
  Color4 m_aContextColors[3] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
  u32 m_eBlendMode = 0;
  /// The cull context's layer mask when the shader was bound.
  u32 m_uPassMask = 0;
  /// The material's parameter block (or a skinned mesh's bone list); the
  /// game's shaders read it.
  const void* m_pMaterialParams = nullptr;
  u32 m_uShaderParam = 0;
  CShader* m_pShader;
};

}  // namespace vost
