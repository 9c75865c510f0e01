/*
 * Holds the two event sources as function-local statics, each built by the first call to its
 * accessor, so connecting and raising reach the same object whichever comes first.
 */
#include "notices/PlayNotices.h"

namespace vost {

namespace PlayNotices {

TEventHandler<SControlsChanged>& ControlsChanged() {
  static TEventHandler<SControlsChanged> source;
  return source;
}

TEventHandler<SPopupAsked>& PopupAsked() {
  static TEventHandler<SPopupAsked> source;
  return source;
}

void RaiseControlsChanged() { ControlsChanged().Fire(SControlsChanged{}); }

void RaisePopupAsked(const CDBNodePtr& popup, i32 argument) { PopupAsked().Fire(SPopupAsked{popup, argument}); }

}  // namespace PlayNotices

}  // namespace vost
