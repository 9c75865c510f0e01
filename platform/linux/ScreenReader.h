#pragma once

// Whether the desktop's screen reader runs, as the accessibility bus's
// status says: the property "ScreenReaderEnabled" of "org.a11y.Status" on
// the object "/org/a11y/bus" of the session bus's name "org.a11y.Bus". The
// question starts no service: on a desktop whose accessibility bus is not
// running the answer is no, and the accessibility launcher stays unstarted.
//
// Waits for the answer at most kScreenReaderTimeoutMs (start-up asks it).
// Main thread only.

#include "foundation/Types.h"

namespace vost {
class CDesktopBus;
}

namespace vost::Platform {

inline constexpr i32 kScreenReaderTimeoutMs = 500;

/// False when the bus is not connected, nobody owns the name, or the
/// answer is not a boolean.
bool AskScreenReader(CDesktopBus& bus);

}  // namespace vost::Platform
