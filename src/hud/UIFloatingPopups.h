#pragma once

// UIFloatingPopups: the popups that float over characters (points, pickups)
// and the weapon panel. The HUD page holds one, made with it, and updates
// and draws it last of its widgets; the popups themselves are not built,
// so it shows nothing.
//
// Counted, held by the HUD page. Main thread only.

#include "foundation/RefObject.h"

namespace vost {

struct SUIDrawContext;
struct SUIUpdateContext;

class UIFloatingPopups : public CRefObject {
 public:
  virtual void Draw(SUIDrawContext& context);
  virtual void Update(SUIUpdateContext& context);
};

}  // namespace vost
