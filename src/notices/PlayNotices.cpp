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

TEventHandler<SPopupAsked>& PopupAsked() {
  static TEventHandler<SPopupAsked> source;
  return source;
}

void RaiseFloorEnd() { FloorEnd().Fire(SFloorEnd{}); }

void RaiseControlsChanged() { ControlsChanged().Fire(SControlsChanged{}); }

void RaisePopupAsked(const CDBNodePtr& popup, i32 argument) { PopupAsked().Fire(SPopupAsked{popup, argument}); }

}  // namespace PlayNotices

}  // namespace vost
