#pragma once

// CWorldEvent: the actions of one world event, built from a definition under
// the database's "game_events" node (World.h: BuildEvent, RunEvent) and run
// in order. An event child names its actions by kind (letter case ignored):
// "sound", "sound_3d", "sound_actor" and "particle" take database URLs,
// "hide", "show" and "toggle" scene-object names, "animation" texts of the
// form node "." clip, and "script" runs each of its parameters as a console
// line. Lives for one firing, or as long as an animation event record holds
// it ready; never stored.
//
// Ownership: each action counts its target (a database node or a scene
// object). Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

struct SWorldEventAction {
  u32 m_uKind = 0;
  /// The node or scene object acted on; may be empty for sounds and
  /// particles whose URL found nothing.
  CDBNodePtr m_Target;
  /// The clip index of an animation action (-1: none of that name).
  u32 m_uValue = 0;
};

class CWorldEvent : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  enum EKind : u32 {
    kSound = 0,
    kSound3D = 1,
    kSoundActor = 2,
    kParticle = 3,
    kHide = 4,
    kShow = 5,
    kToggle = 6,
    kAnimation = 7,
    kScript = 8,
  };

  CWorldEvent() = default;
  ~CWorldEvent() override;

  TArray<SWorldEventAction> m_aActions;
};

}  // namespace vost
