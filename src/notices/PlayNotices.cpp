#include "notices/PlayNotices.h"

namespace vost {

namespace PlayNotices {

TEventHandler<SControlsChanged>& ControlsChanged() {
  static TEventHandler<SControlsChanged> source;
  return source;
}

void RaiseControlsChanged() { ControlsChanged().Fire(SControlsChanged{}); }

}  // namespace PlayNotices

}  // namespace vost
