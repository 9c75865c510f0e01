#pragma once

// CLaserSightRenderer: the player's weapon lamp. The game world keeps one and
// anchors it to the player's model (its object "Lamp", else "head"); its
// light camera, aimed along the lamp, is the camera the world's shadow pass
// lights the scene from. So far the anchor and the light camera: the beam,
// its colour, cone and texture come with the lamp's drawing.
//
// Counted; the anchor is a counted scene object of the player's model, the
// light camera is made on first request and kept. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CGameCharacter;
class CSGCamera;
class CSGObject;

class CLaserSightRenderer : public CRefObject {
 public:
  CLaserSightRenderer() = default;
  ~CLaserSightRenderer() override;

  /// Anchors the lamp to the first object of the character's model named
  /// `name` (letter case aside); none when there is no such object. Without
  /// a character nothing changes. Whether an anchor is set now.
  virtual bool SetTarget(CGameCharacter* character, const char* name);
  /// The light camera, made on the first request.
  virtual TSmartPtr<CSGCamera> GetCamera();

  CSGObject* GetTarget() const { return m_spTarget.Get(); }

 private:
  TSmartPtr<CSGCamera> m_spCamera;
  TSmartPtr<CSGObject> m_spTarget;
};

}  // namespace vost
