#include "notices/PlayNotices.h"

namespace vost {

namespace PlayNotices {

TEventHandler<SFloorEnd>& FloorEnd() {
  static TEventHandler<SFloorEnd> source;
  return source;
}

TEventHandler<SControlsChanged>& ControlsChanged() {
  static TEventHandler<SControlsChanged> source;
  return source;
}

void RaiseFloorEnd() { FloorEnd().Fire(SFloorEnd{}); }

void RaiseControlsChanged() { ControlsChanged().Fire(SControlsChanged{}); }

}  // namespace PlayNotices

}  // namespace vost
