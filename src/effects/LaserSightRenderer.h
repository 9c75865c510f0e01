#pragma once

// CLaserSightRenderer: the player's weapon lamp. The game world keeps one and
// anchors it to the player's model (its object "Lamp", else "head"). It holds
// what the world lights the scene with — a light camera aimed along the lamp
// (the camera of the world's shadow pass), the light's colour, intensity and
// projected texture, its cone and range — and draws the visible beam: ten
// camera-facing quads along the lamp's axis, textured with drifting smoke and
// added to the frame with the flashlight shader ("aFLI"). The equipped weapon
// sets the cone, colour, intensity and light texture.
//
// Beam vertices use the particles' layout (format 0x2121); their normal
// carries the smoke offsets, their colour is packed alpha, red, green, blue
// (bytes B, G, R, A in memory), unlike the particles' R, G, B, A.
//
// Counted. Create returns it without a reference. The anchor is a counted
// scene object of the player's model, the light camera is made on first
// request and kept, the light texture is held weakly and the smoke texture
// counted. The streams are made by Reset or SetFovTilt (device buffers, so a
// render device must be installed) and kept. Main thread only.

#include "foundation/Color.h"
#include "foundation/FourCC.h"
#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "render/IndexStream.h"
#include "render/RenderCall.h"
#include "render/Texture.h"
#include "render/VertexStream.h"

namespace vost {

class CFactoryContext;
class CGameCharacter;
class CSGCamera;
class CSGCullContext;
class CSGObject;

class CLaserSightRenderer : public CRefObject {
 public:
  static constexpr u32 kSegments = 10;
  /// Position, normal (the smoke offsets), packed colour, one UV pair.
  static constexpr u32 kVertexFormat = 0x2121;
  /// The largest tilt either way, radians (90 degrees in the lamp's pi).
  static constexpr float kMaxTilt = 1.57075f;
  /// The light camera's near plane and the first quad's distance.
  static constexpr float kNear = 0.15f;
  static constexpr u32 kShader = FourCC("aFLI");
  static constexpr const char* kSmokeTexture = "data/textures/Laser_smoke.pvr";
  static constexpr u32 kSmokeTextureFlags = 12;

  CLaserSightRenderer() = default;
  ~CLaserSightRenderer() override;

  /// A new lamp at its construction values, without a reference; the owner
  /// takes one and calls Reset. Reset loads the smoke texture through
  /// `factory`'s texture manager (none without).
  static CLaserSightRenderer* Create(CFactoryContext* factory = nullptr);

  /// Smoke and phases to 0, white, no tilt, the light aimed from the origin
  /// along +z, the streams made and the smoke texture loaded through the
  /// factory's texture manager (none when the file is missing).
  virtual void Reset();
  /// Anchors the lamp to the first object of the character's model named
  /// `name` (letter case aside); none when there is no such object. Without
  /// a character nothing changes. Whether an anchor is set now.
  virtual bool SetTarget(CGameCharacter* character, const char* name);
  /// The anchor's world position; (0, 2, 0) without one.
  virtual Vec3 GetPosition() const;
  /// The anchor's world z axis; (0, 0, 1) without one.
  virtual Vec3 GetDirection() const;
  /// Aims the light camera from `position` along `direction` (tilted by the
  /// tilt about up x direction) and applies it to the render device; the
  /// lamp matrix becomes the camera's.
  virtual void UpdateLight(const Vec3& position, const Vec3& direction, const Vec3& up);
  /// The texture the lighting projects, held weakly; null for none.
  virtual void SetLightTexture(CTexture* texture);
  /// The cone's field of view and the tilt, both in degrees (the tilt is
  /// clamped to +-90); the streams are rebuilt only when something changed.
  virtual void SetFovTilt(float fov, float tilt);
  virtual void SetIntensity(float intensity) { m_fIntensity = intensity; }
  /// Alpha, red, green, blue.
  virtual void SetColor(const Color4& color) { m_Color = color; }
  /// The light camera, made on the first request.
  virtual TSmartPtr<CSGCamera> GetCamera();
  virtual float GetIntensity() const { return m_fIntensity; }
  /// The colour times the intensity, every component.
  virtual Color4 GetLightColor() const;
  /// Empty when none is set or it was destroyed.
  virtual TWeakPtr<CTexture> GetLightTexture() const { return m_wpLightTexture; }
  /// The light camera's world z axis: where the light shines.
  virtual Vec3 GetLightForward();
  /// Moves the smoke: the offsets from the phases and the smoke origin, then
  /// the phases turn (once in 360 s, and back once in 300 s).
  virtual void Update(float dt);
  /// Writes the beam's quads as `camera` sees them and draws them at once.
  /// Nothing without a camera.
  virtual void Render(CSGCamera* camera, const CSGCullContext* params);

  // --- State, for the owner and the tests --------------------------------------

  CSGObject* GetTarget() const { return m_spTarget.Get(); }
  const Matrix43& GetLampMatrix() const { return m_Lamp; }
  const Color4& GetColor() const { return m_Color; }
  float GetFov() const { return m_fFov; }
  float GetTilt() const { return m_fTilt; }
  float GetFar() const { return m_fFar; }
  const Vec3& GetSmokeOrigin() const { return m_vSmokeOrigin; }
  const Vec3& GetSmokeOffsets() const { return m_vSmokeOffsets; }
  float GetPhase(u32 index) const { return m_afPhase[index & 1]; }
  CTexture* GetSmokeTexture() const { return m_spSmokeTexture.Get(); }
  const CVertexStream& GetVertexStream() const { return m_VertexStream; }
  const CIndexStream& GetIndexStream() const { return m_IndexStream; }
  const CRenderCall& GetDrawRecord() const { return m_RenderCall; }

 private:
  void BuildBuffers();
  void SetupDrawRecord(CSGCamera& camera, const CSGCullContext* params);

  Matrix43 m_Lamp = kMatrix43Identity;
  Vec3 m_vSmokeOrigin;
  TSmartPtr<CSGCamera> m_spCamera;
  TWeakPtr<CTexture> m_wpLightTexture;
  TSmartPtr<CTexture> m_spSmokeTexture;
  CVertexStream m_VertexStream;
  CIndexStream m_IndexStream;
  CRenderCall m_RenderCall;
  float m_fFov = 130.0f;
  float m_fFar = 10.0f;
  float m_fIntensity = 1.0f;
  float m_fTilt = 0.0f;
  Color4 m_Color{1, 1, 1, 1};
  u32 m_uSegments = kSegments;
  Vec3 m_vSmokeOffsets;
  float m_afPhase[2] = {0, 0};
  TSmartPtr<CSGObject> m_spTarget;
  CFactoryContext* m_pFactory = nullptr;
};

}  // namespace vost
