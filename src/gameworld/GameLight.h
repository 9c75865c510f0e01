#pragma once

// CDBGameLight ("glight", "dbLI"): a soft blob of light painted into the
// game's light map: an image (by default "LIGHTBLOB_ADD", or "LIGHTBLOB" for
// a dark light) stretched to twice the light's radius around its position
// seen from above and tinted by its colour. Levels place lights under the
// world node's "lights"; weapons, shields and effects make them at run time
// through the lights container (GameLights.h). A light that uses its
// definition ("usedef") shows the definition's child lights as a sequence of
// steps, each shown for a random time between its "duration" x and y and,
// with "lerp", blended into the next: flickering, pulsing and alarm lights.
// Lights in indoor cells follow the world's indoor lighting, and a light
// bound to a channel is scaled by it.
//
// Parameters bound to fields: "pos", "radius" (5), "color" (alpha first,
// white), "dark", "lerp", "usedef", "def" ("/game.lights.default"),
// "duration" and "channel" (-1: none). The definition is resolved again
// whenever the light's change counter has moved since (any change of its
// parameters Touches it), so a changed "def" takes effect on the next draw.
//
// Owns a count on its definition; the blob image is held weakly (the tile
// map owns it) and the container that made it at run time too: a light that
// dies while that container lives leaves its lists. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Color.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GameInstance.h"

namespace vost {

class CDBManager;
class CDrawBase;
class CGameLights;
class CGameWorld;
class CPlateTile;

class CDBGameLight : public IDBGameLocator {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The grid cell class under the light at its last draw.
  enum ECellClass : u32 { kCellUnknown = 0, kCellIndoor = 1, kCellOutdoor = 2 };
  /// The radius SetRange keeps to.
  static constexpr float kMinRange = 0.5f;
  static constexpr float kMaxRange = 5000.0f;

  CDBGameLight();
  /// Leaves the lists of the container that made it, while that lives.
  ~CDBGameLight() override;
  /// A new default light without owner.
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  /// The position; the cell class is worked out again at the next draw.
  void SetPosition(const Vec3& point) override;
  Vec3 GetPosition() const override { return m_vPosition; }
  float GetRadius() const override { return m_fRadius; }
  /// The kept definition while the light has not changed since it was
  /// resolved; otherwise "def" is resolved again from the database root
  /// (which also forgets the blob image). May be null.
  CDBNodePtr GetDef() override;
  /// Paints the light with `drawer` for the light clock `clock` (seconds
  /// since the last second pass): the appearance (its own, or the step of its
  /// definition's sequence the clock reaches), then the intensity of its
  /// cell and channel in `world`; nothing at an intensity of 0 or less. The
  /// blob is centred at (x * scale.x + offset.x, z * scale.y + offset.y),
  /// 2 * radius * scale.x wide, with the canvas's aspect.
  virtual void Draw(float clock, CGameWorld* world, CDrawBase* drawer, const Vec2& scale, const Vec2& offset);

  /// Follows `definition` from its first step: its absolute path becomes
  /// "def", the reference is kept as resolved now and the blob image is
  /// forgotten. Nothing for a node whose path cannot be built.
  void SetDef(const CDBNodePtr& definition);
  /// The radius, kept within [0.5, 5000].
  void SetRange(float radius);

  u32 m_uCellClass = kCellUnknown;
  Vec3 m_vPosition;
  float m_fRadius = 5.0f;
  Color4 m_Color{1.0f, 1.0f, 1.0f, 1.0f};
  bool m_bDark = false;
  bool m_bLerp = false;
  TWeakPtr<CPlateTile> m_Blob;
  bool m_bUseDef = false;
  String m_sDefPath;
  CDBNodePtr m_Def;
  /// The change counter when the definition was resolved.
  u32 m_uDefStamp = 0;
  u32 m_uStep = 0;
  /// A step: (shortest, longest) seconds it is shown. A light that uses its
  /// definition: (time left, length) of its current step.
  Vec2 m_vDuration;
  i32 m_iChannel = -1;
  TWeakPtr<CGameLights> m_Owner;

 private:
  /// Walks the definition's steps by `clock` and takes the appearance of the
  /// step reached.
  void ApplySequence(float clock);
  /// Takes the step's colour, radius (blended toward the next step with
  /// "lerp"), dark flag and image; nothing for a step that is no light.
  void ApplyStep(const CDBNodePtr& definition, CDBNode* step);
  /// The intensity of the light in `world` at its position; sets the cell
  /// class.
  float GetIntensity(CGameWorld& world);
};

}  // namespace vost
